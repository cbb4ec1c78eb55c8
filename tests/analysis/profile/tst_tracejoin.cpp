// Guards against a join that doubles or loses the overlapping stretch, misplaces the right trace, keeps a
// trace locked while the receivers delete it, or changes anything when it cannot be made.
#include "constants.h"
#include "contourtrace.h"
#include "geometry.h"
#include "joindialog.h"
#include "profiletrace.h"
#include "settings.h"
#include "tracejoin.h"
#include "traceregistry.h"

#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTreeWidget>
#include <QtTest>

#include <cmath>
#include <functional>
#include <memory>

namespace
{

// A surface without repeats over the joins' few millimetres (µm).
double surface(double x)
{
    return 30 * std::sin(x / 170.0) + 12 * std::sin(x / 53.0 + 1) + 0.002 * x;
}

// Points x = from, from + step, … to, height surface(x), then translated by (dx, dy).
TraceData scan(double from, double to, double step, double dx = 0, double dy = 0)
{
    TraceData d(2);
    for (int i = 0; from + i * step <= to + 1e-9; ++i) {
        const double x = from + i * step;
        d[0].append(x + dx);
        d[1].append(surface(x) + dy);
    }
    return d;
}

TraceData columns(const QVector<double>& x, const QVector<double>& y)
{
    return TraceData{x, y};
}

std::unique_ptr<ContourTrace> contourTrace(const TraceData& d, int type = AT_CONTOUR)
{
    auto t = std::make_unique<ContourTrace>();
    t->setType(type);
    t->setFilePath(QStringLiteral("contour_%1.txt").arg(t->id));
    for (int i = 0; i < d[0].size(); ++i) {
        QVector<double> p{d[0][i], d[1][i], 0.0};
        t->appendPoint(p);
    }
    return t;
}

// Answers every prompt of the list without a window; records the warnings.
struct PromptRecorder {
    QStringList warnings;
    QList<double> overlaps; // answers to the overlap question; empty: cancelled
    std::function<void(QDialog*)> onDialog;

    TraceListPrompts prompts()
    {
        TraceListPrompts p;
        p.warning = [this](QWidget*, const QString& title, const QString& text) {
            warnings << title + ": " + text;
        };
        p.askOverlap = [this](QWidget*, double* mm) {
            if (overlaps.isEmpty())
                return false;
            *mm = overlaps.takeFirst();
            return true;
        };
        p.execMenu = [](QMenu*, const QPoint&) { return nullptr; };
        p.execDialog = [this](QDialog* d) {
            if (onDialog)
                onDialog(d);
            return int(d->result());
        };
        p.showInFileManager = [](const QString&) { return true; };
        return p;
    }
};

} // namespace

class TestTraceJoin : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia)); }

    void windowsAndProbe()
    {
        // Tail: every k ≥ 1 within the overlap of the last x, not only a closing run; point 0 never.
        const TraceData left = columns({0, 5, 1, 6, 7}, {10, 11, 12, 13, 14});
        const TraceData t = TraceJoin::tail(left, 2.5);
        QCOMPARE(t[0], (QVector<double>{5, 6, 7}));
        QCOMPARE(t[1], (QVector<double>{11, 13, 14}));
        // An overlap longer than the trace takes everything but the first point.
        QCOMPARE(TraceJoin::tail(left, 1e6)[0], (QVector<double>{5, 1, 6, 7}));

        const TraceData h = TraceJoin::head(columns({3, 4, 5.9, 6, 4.5}, {1, 2, 3, 4, 5}), 3);
        QCOMPARE(h[0], (QVector<double>{3, 4, 5.9, 4.5}));

        // The threshold grows by overlap/100 per taken point, not from the taken point's x.
        const TraceData head = columns({0, 0.5, 1, 1.5, 2, 2.5, 4, 4.2, 4.5}, {0, 1, 2, 3, 4, 5, 6, 7, 8});
        const TraceData probe = TraceJoin::thinnedProbe(head, 100);
        QCOMPARE(probe[0], (QVector<double>{0, 1, 2, 4, 4.2}));
        QCOMPARE(probe[1], (QVector<double>{0, 2, 4, 6, 7}));
    }

    void indexedTailGivesTheSameErrorAsTheDirectSum()
    {
        // The search indexes the tail once; the sums must equal the numeric library's direct ones.
        const TraceData tail = columns({0, 1, std::nan(""), 3, 4}, {0, 2, 1, std::nan(""), 5});
        const Algos::NearestPoints index(tail);
        for (const TraceData& probe : {columns({0.5, 3.2, -7}, {1, 4, 2}), TraceData(2), columns({2}, {2})})
            QCOMPARE(index.sumOfDistances(probe), Algos::sumOfNearestDistances(tail, probe));
        QCOMPARE(Algos::NearestPoints(TraceData(2)).sumOfDistances(columns({1}, {1})),
                 Algos::sumOfNearestDistances(TraceData(2), columns({1}, {1})));
    }

    void probeOfADenseHeadHasAboutAHundredPoints()
    {
        const TraceData head = TraceJoin::head(scan(0, 5000, 1), 2000);
        const int n = TraceJoin::thinnedProbe(head, 2000)[0].size();
        QVERIFY2(n >= 99 && n <= 101, qPrintable(QString::number(n)));
    }

    void searchFindsAnOffsetOfTheProbe()
    {
        // A tail sampled densely and the probe taken from it, then moved away: the search brings it back.
        const TraceData t = scan(8000, 10000, 0.5);
        TraceData probe = TraceJoin::thinnedProbe(TraceJoin::head(scan(8000, 10000, 20), 2000), 2000);
        TraceJoin::shift(probe, 37.3, -12.6);
        const TraceJoin::SearchResult s = TraceJoin::searchShift(t, probe);
        QVERIFY2(std::abs(s.tx + 37.3) < 0.5 && std::abs(s.ty - 12.6) < 0.5,
                 qPrintable(QString("%1 %2").arg(s.tx).arg(s.ty)));
        QVERIFY(s.error < 30);
    }

    void joinOfOverlappingScans_data()
    {
        QTest::addColumn<double>("rightFrom");
        QTest::addColumn<int>("leftKeptMin");
        QTest::addColumn<double>("tolerance");
        // The right trace starts on the tail's first point: the initial offset is already exact.
        QTest::newRow("head on the tail") << 8005.0 << 1601 << 1e-6;
        // The operator's workpiece: left 0–10 mm, right 8–20 mm; both scans start on the same 5 µm
        // grid, so the tail begins one sample after the head and the search may stay on that grid.
        QTest::newRow("right from 8 mm") << 8000.0 << 1600 << 5.0 + 1e-6;
    }
    void joinOfOverlappingScans()
    {
        QFETCH(double, rightFrom);
        QFETCH(int, leftKeptMin);
        QFETCH(double, tolerance);
        // Left 0–10 mm; right to 20 mm of the same surface, every point moved by (+5000, +200) µm.
        const TraceData left = scan(0, 10000, 5);
        const TraceData right = scan(rightFrom, 20000, 5, 5000, 200);
        const TraceJoin::Result r = TraceJoin::join(left, right, 2.0);
        QVERIFY(r.ok);
        QVERIFY2(std::abs(r.dx + 5000) <= tolerance, qPrintable(QString::number(r.dx, 'f', 6)));
        // Heights follow the x error at the surface's steepest slope (below 0.5).
        QVERIFY2(std::abs(r.dy + 200) <= 0.5 * tolerance + 1e-6, qPrintable(QString::number(r.dy, 'f', 6)));

        const QVector<double>& x = r.joined[0];
        const QVector<double>& y = r.joined[1];
        QCOMPARE(y.size(), x.size());
        const int leftKept = x.size() - right[0].size();
        // Points 0 … 8 mm (1601), or one fewer when the right trace starts exactly at 8 mm.
        QVERIFY2(leftKept >= leftKeptMin && leftKept <= 1601, qPrintable(QString::number(leftKept)));
        // The left trace's points below where the shifted right trace starts, then all of it.
        QCOMPARE(x.mid(0, leftKept), left[0].mid(0, leftKept));
        QCOMPARE(y.mid(0, leftKept), left[1].mid(0, leftKept));
        QVERIFY(x[leftKept - 1] < right[0][0] + r.dx);
        for (int j = 0; j < right[0].size(); ++j) {
            QCOMPARE(x[leftKept + j], right[0][j] + r.dx);
            QCOMPARE(y[leftKept + j], right[1][j] + r.dy);
        }
        QCOMPARE(x.first(), 0.0);
        QVERIFY(std::abs(x.last() - 20000) <= tolerance);
        // No doubled stretch: x only grows.
        for (int i = 1; i < x.size(); ++i)
            QVERIFY2(x[i] > x[i - 1], qPrintable(QString("x falls back at %1").arg(x[i])));
    }

    void refusedJoins_data()
    {
        QTest::addColumn<TraceData>("left");
        QTest::addColumn<TraceData>("right");
        QTest::addColumn<double>("overlapMm");
        QTest::newRow("left without points") << TraceData(2) << scan(0, 100, 1) << 1.0;
        QTest::newRow("left with one point") << columns({5}, {1}) << scan(0, 100, 1) << 1.0;
        QTest::newRow("right without points") << scan(0, 100, 1) << TraceData(2) << 1.0;
        QTest::newRow("no columns") << TraceData() << TraceData() << 1.0;
        QTest::newRow("zero overlap") << scan(0, 100, 1) << scan(50, 150, 1) << 0.0;
        QTest::newRow("nan overlap") << scan(0, 100, 1) << scan(50, 150, 1) << std::nan("");
        QTest::newRow("nan tail") << columns({0, std::nan("")}, {0, 1}) << scan(0, 100, 1) << 1.0;
    }
    void refusedJoins()
    {
        QFETCH(TraceData, left);
        QFETCH(TraceData, right);
        QFETCH(double, overlapMm);
        const TraceJoin::Result r = TraceJoin::join(left, right, overlapMm);
        QVERIFY(!r.ok);
        QVERIFY(!r.error.isEmpty());
        QVERIFY(r.joined.isEmpty());
    }

    void listJoinEmitsColumnsThenRemovesRightThenLeft()
    {
        TraceRegistry reg;
        TraceList& list = reg.list;
        PromptRecorder rec;
        list.setPrompts(rec.prompts());
        auto* left = reg.own(contourTrace(scan(0, 10000, 5)));
        auto* right = reg.own(contourTrace(scan(8000, 20000, 5, 5000, 200), AT_CONTOUR_PROFILE));
        auto* other = reg.own(contourTrace(scan(0, 100, 5)));
        list.addMainTrace(left);
        list.addMainTrace(right);
        list.addMainTrace(other);

        QStringList events;
        QVector<QVector<double>> joined;
        connect(&list, &TraceList::createTrace, [&](QVector<QVector<double>> data) {
            // Both sources must be free: the window takes their locks and deletes them next.
            QVERIFY(left->mutex.try_lock());
            left->mutex.unlock();
            QVERIFY(right->mutex.try_lock());
            right->mutex.unlock();
            QCOMPARE(reg.store.traces().size(), 3);
            joined = data;
            events << "create";
        });
        const int leftId = left->id, rightId = right->id;
        connect(&list, &TraceList::traceDeleted, [&](int id) {
            events << (id == rightId ? "right" : id == leftId ? "left" : "other");
        });

        QVERIFY(list.joinTraces(left, right, 2.0));
        QCOMPARE(events, (QStringList{"create", "right", "left"}));
        QCOMPARE(joined.size(), 2);
        QVERIFY(std::abs(joined[0].last() - 20000) <= 5.0 + 1e-6);
        QCOMPARE(reg.store.traces().keys(), (QList<int>{other->id}));
        QCOMPARE(list.findChild<QTreeWidget*>("tracesListTreeWidget")->topLevelItemCount(), 1);
        QVERIFY(rec.warnings.isEmpty());
    }

    void refusedListJoinChangesNothing()
    {
        TraceRegistry reg;
        TraceList& list = reg.list;
        PromptRecorder rec;
        list.setPrompts(rec.prompts());
        auto* left = reg.own(contourTrace(columns({0}, {0})));
        auto* right = reg.own(contourTrace(scan(0, 100, 5)));
        list.addMainTrace(left);
        list.addMainTrace(right);
        QSignalSpy created(&list, &TraceList::createTrace);
        QSignalSpy deleted(&list, &TraceList::traceDeleted);

        QVERIFY(!list.joinTraces(left, right, 1.0));
        QCOMPARE(rec.warnings.size(), 1);
        QVERIFY(rec.warnings.first().startsWith("Ошибка: "));
        QCOMPARE(created.count(), 0);
        QCOMPARE(deleted.count(), 0);
        QCOMPARE(reg.store.traces().size(), 2);
        // Neither trace was left locked.
        QVERIFY(left->mutex.try_lock());
        left->mutex.unlock();
    }

    void joinDialogCandidatesAndRefusals()
    {
        TraceRegistry reg;
        TraceList& list = reg.list;
        PromptRecorder rec;
        list.setPrompts(rec.prompts());
        auto* a = reg.own(contourTrace(scan(0, 10000, 5)));
        auto* b = reg.own(contourTrace(scan(8000, 20000, 5, 5000, 200)));
        auto* c = reg.own(contourTrace(scan(0, 50, 5), AT_CONTOUR_PROFILE));
        for (auto* t : {a, b, c})
            list.addMainTrace(t);
        const int cId = c->id;
        QSignalSpy created(&list, &TraceList::createTrace);

        QStringList offered;
        int step = 0;
        rec.onDialog = [&](QDialog* d) {
            auto* dialog = qobject_cast<JoinDialog*>(d);
            QVERIFY(dialog);
            QCOMPARE(dialog->windowTitle(), QString("Соединить трассы"));
            for (QRadioButton* r : dialog->candidateButtons())
                offered << r->text();
            // Nothing chosen.
            dialog->joinButton()->click();
            QCOMPARE(rec.warnings.value(0), QString("Ошибка: Ни одна трасса не выбрана!"));
            // The chosen trace has left the list meanwhile.
            dialog->candidateButtons().last()->setChecked(true);
            reg.store.remove(cId);
            dialog->joinButton()->click();
            QCOMPARE(rec.warnings.value(1), QString("Ошибка: Выбранная трасса не найдена!"));
            // Overlap question cancelled: nothing happens, the dialog stays.
            dialog->candidateButtons().first()->setChecked(true);
            dialog->joinButton()->click();
            QCOMPARE(created.count(), 0);
            QCOMPARE(dialog->result(), int(QDialog::Rejected));
            // Overlap 2 mm: joined, the dialog is accepted.
            rec.overlaps << 2.0;
            dialog->joinButton()->click();
            QCOMPARE(created.count(), 1);
            QCOMPARE(dialog->result(), int(QDialog::Accepted));
            ++step;
        };
        const int bId = b->id;
        list.showJoinDialog(a->id);
        QCOMPARE(step, 1);
        QCOMPARE(offered,
                 (QStringList{QString("Трасса %1").arg(bId + 1), QString("Трасса %1").arg(cId + 1)}));
        QCOMPARE(rec.warnings.size(), 2);
        // The joined pair left; the third trace had gone before.
        QVERIFY(reg.store.traces().isEmpty());
    }

    void joinDialogNeverOffersProfileTraces()
    {
        TraceRegistry reg;
        TraceList& list = reg.list;
        PromptRecorder rec;
        list.setPrompts(rec.prompts());
        auto* a = reg.own(contourTrace(scan(0, 100, 5)));
        auto* p = reg.own(std::make_unique<ProfileTrace>());
        p->setType(AT_PROFILE);
        auto* extra = reg.own(std::make_unique<ProfileTrace>());
        extra->setType(AT_ADDITIONAL_TRACE);
        list.addMainTrace(a);
        list.addMainTrace(p);
        list.addAdditionalTrace(extra, false);
        QStringList offered;
        rec.onDialog = [&](QDialog* d) {
            for (QRadioButton* r : qobject_cast<JoinDialog*>(d)->candidateButtons())
                offered << r->text();
        };
        list.showJoinDialog(a->id);
        QVERIFY(offered.isEmpty());
    }
};

QTEST_MAIN(TestTraceJoin)
#include "tst_tracejoin.moc"
