// Every label of a crowded contour tab at 1024x768 (some at 1600x1000 and 800x600), as a reader sees it:
// clear of every stroke (curve, measurement lines, arcs, leaders, bands, axes) and of every other label, and
// next to its own element or joined to it by a leader, in the situations an operator meets: many measurements
// made with the mouse on a long smooth trace and on a rough trace with a crowded V, after a unit change, zoom
// steps and a tab switch, and in the protocol's picture (large designations, more than the plot holds at that
// size). The judge walks the curves point by point (labeljudge.h).
#include "contouranalisiswidget.h"
#include "contourreport.h"
#include "contourtrace.h"
#include "crowdedtab.h"
#include "deviationplot.h"
#include "labeljudge.h"
#include "measurement.h"
#include "measurementsmanager.h"
#include "plotwidget.h"
#include "settings.h"
#include "ui_contouranalisiswidget.h"

#include <QElapsedTimer>
#include <QHash>
#include <QSignalSpy>
#include <QTabWidget>
#include <QWheelEvent>
#include <QtTest>

#include <algorithm>
#include <functional>
#include <memory>
#include <random>

namespace
{

// A part with a V groove: flat at 0 to x = 25 mm, down to -30 mm at 50, up again to 0 at 75,
// flat to 100 (mm).
double vHeight(double x)
{
    if (x <= 25 || x >= 75)
        return 0.0;
    return x <= 50 ? -30.0 * (x - 25) / 25 : -30.0 * (75 - x) / 25;
}

// The V of `points` points, each raised or lowered at random by up to `rough` mm (a rough
// surface: at 1024x768 0.2 mm is about a pixel).
std::unique_ptr<ContourTrace> vTrace(int points, double rough)
{
    auto t = std::make_unique<ContourTrace>();
    t->preparedPoints = true;
    std::mt19937 random(7);
    std::uniform_real_distribution<double> noise(-rough, rough);
    for (int i = 0; i < points; ++i) {
        const double x = 100.0 * i / (points - 1);
        QVector<double> row = {x * 1000.0, (vHeight(x) + noise(random)) * 1000.0, 0.0};
        t->appendPoint(row);
    }
    t->postProcess();
    return t;
}

enum Situation { Adds, RoughV, UnitChange, Zoom, TabSwitch, Protocol, ProtocolRoughV };

class Tab : public CrowdedTab
{
public:
    Tab(ContourTrace* trace, bool crowded, QWidget* parent = nullptr, QSize size = QSize(1024, 768))
        : CrowdedTab(trace, size, parent, crowded)
    {
    }
    void choose(E_MEASUREMENTS tool) { manager->setMode(tool, true, false, QString()); }
    QPoint v(double x, double y) const { return pixelOf(x, y); }
    QPoint onV(double x) const { return pixelOf(x, vHeight(x)); }

    // 27 measurements in and around the V, made with the mouse.
    void crowdTheV()
    {
        // The angle between the flanks, placed inside the V, then each flank's angles.
        choose(M_REGULAR_ANGLE);
        dragBetween(onV(30), onV(45));
        dragBetween(onV(55), onV(70));
        click(v(50, -14));
        choose(M_VERTICAL_ANGLE);
        dragBetween(onV(28), onV(47));
        click(v(33, -20));
        choose(M_VERTICAL_ANGLE);
        dragBetween(onV(53), onV(72));
        click(v(67, -20));
        choose(M_HORIZONTAL_ANGLE);
        dragBetween(onV(30), onV(44));
        click(v(43, -7));
        choose(M_HORIZONTAL_ANGLE);
        dragBetween(onV(56), onV(70));
        click(v(57, -7));
        // Widths across the V, their values in the middle.
        for (double depth : {-5.0, -10.0, -15.0, -20.0, -25.0}) {
            const double left = 25 - depth * 25 / 30;
            const double right = 75 + depth * 25 / 30;
            choose(M_HORIZONTAL_DISTANCE);
            click(v(left, depth));
            click(v(right, depth));
            click(v(50, depth + 1));
        }
        // Depths from the bottom to both flanks, and heights along the flats.
        for (double x : {31.0, 37.0, 43.0, 57.0, 63.0, 69.0}) {
            choose(M_VERTICAL_DISTANCE);
            click(onV(50));
            click(onV(x));
            click(v((x + 50) / 2 + 2, -12));
        }
        for (double x : {4.0, 11.0, 18.0, 78.0, 85.0, 92.0}) {
            choose(M_VERTICAL_DISTANCE);
            click(onV(x));
            click(onV(x + 4));
            click(v(x + 5, 1));
        }
        // Each flank's length, its value outside the V.
        for (double x : {27.0, 52.0}) {
            choose(M_DIRECT_DISTANCE);
            click(onV(x));
            click(onV(x + 21));
            click(v(x < 50 ? x + 4 : x + 17, -8));
        }
        // A deviation from a line along the left flat, its band under it; two vertical lines.
        choose(M_RMSE);
        dragBetween(onV(2), onV(23));
        click(v(12, -6));
        choose(M_CLICK_VERTICAL_LINE);
        click(onV(50));
        choose(M_CLICK_VERTICAL_LINE);
        click(onV(1));
        choose(M_NONE);
        QApplication::processEvents();
    }

    // Wheel steps at the plot's pixel `at`, in (`delta` > 0) or out.
    void wheel(QPoint at, int delta)
    {
        QWheelEvent e(QPointF(at), QPointF(plot->mapToGlobal(at)), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(plot, &e);
        QApplication::processEvents();
    }

    bool unitSettled() const { return !window->unitPending(); }

    // Whether the labels came to rest (their board says so), waiting for it generously.
    bool rests()
    {
        LabelBoard* board = LabelBoard::of(plot);
        return QTest::qWaitFor([board] { return board->isResting(); }, zn::test::waitLimit(60000));
    }

    // The plot drawn and judged as the operator sees it once its labels rest.
    LabelJudgement judge()
    {
        plot->replot();
        QApplication::processEvents();
        LabelJudgement j;
        // A long band is made on a worker: the labels are judged beside the band it shows, once
        // they have made room for it.
        if (!QTest::qWaitFor([this] { return DeviationPlot::bandsReady(plot); },
                             zn::test::waitLimit(60000))) {
            j.overlaps << QStringLiteral("a band was never made");
            return j;
        }
        plot->replot();
        QApplication::processEvents();
        if (!rests()) {
            j.overlaps << QStringLiteral("the labels never came to rest");
            return j;
        }
        return judgeLabels(plot);
    }
    // The judgement less the faults of labels that their board said found no clear place (a
    // smaller window need not hold them all clear): each fault left names no such label.
    LabelJudgement unexplained(LabelJudgement j) const
    {
        QStringList unclear;
        for (const LabelPlacer* p : LabelBoard::of(plot)->labels())
            if (p->text() && p->text()->visible() && p->overlapping())
                unclear << QStringLiteral("\"%1\"").arg(p->text()->text().simplified());
        auto explained = [&](const QString& fault) {
            return std::any_of(unclear.cbegin(), unclear.cend(),
                               [&](const QString& name) { return fault.contains(name); });
        };
        for (QStringList* list : {&j.overlaps, &j.strays})
            list->erase(std::remove_if(list->begin(), list->end(), explained), list->end());
        return j;
    }

    // Where each shown label that found a clear place stands (pixels), and its element (none:
    // 0, 0): a label moves as its element moves on screen.
    struct Place {
        QRectF box;
        QPointF element;
        QPointF fromElement() const { return box.topLeft() - element; }
    };
    QHash<const LabelPlacer*, Place> places() const
    {
        QHash<const LabelPlacer*, Place> out;
        for (const LabelPlacer* p : LabelBoard::of(plot)->labels()) {
            // The values of a scale stand at their ticks, as the scale lays them out.
            if (!p->text() || !p->text()->visible() || p->text()->text().trimmed().isEmpty() ||
                p->overlapping() || p->groupKey())
                continue;
            Place place{TextBoxShape::corners(p->text()).boundingRect(), QPointF()};
            p->elementPixel(&place.element);
            out.insert(p, place);
        }
        return out;
    }

    // How many placings the labels have had so far.
    int placements() const
    {
        int n = 0;
        for (const LabelPlacer* p : LabelBoard::of(plot)->labels())
            n += p->placements();
        return n;
    }
};

// The worst of several judgements, and what each found.
struct Worst {
    int faults = 0;
    int labels = 0;
    QString found;
    QStringList counts;
    std::function<LabelJudgement(const LabelJudgement&)> judge;
    void take(LabelJudgement j, const QString& when)
    {
        if (judge)
            j = judge(j);
        counts << QStringLiteral("%1 %2").arg(when).arg(j.faults());
        labels = std::max(labels, j.labels);
        if (j.faults() > 0)
            found += QStringLiteral("%1 (%2):\n%3\n").arg(when).arg(j.faults()).arg(j.describe());
        faults = std::max(faults, j.faults());
    }
};

} // namespace

class TestLabelsClear : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        CrowdedTab::startSettings();
        smooth = makeWaveTrace(100000);
        rough = vTrace(300000, 0.2);
    }
    void cleanup() { Settings::instance().axis_unit = 0; }

    void everyLabelClearAndNearItsElement_data()
    {
        QTest::addColumn<int>("situation");
        QTest::addColumn<QSize>("size");
        const QSize usual(1024, 768);
        const QSize large(1600, 1000);
        const QSize small(800, 600);
        QTest::newRow("10^5 smooth, 27 added, a line and a wide band added and deleted")
            << int(Adds) << usual;
        QTest::newRow("3*10^5 rough, a crowded V") << int(RoughV) << usual;
        QTest::newRow("10^5 smooth, mm to micrometres") << int(UnitChange) << usual;
        QTest::newRow("10^5 smooth, zoom steps in and out") << int(Zoom) << usual;
        QTest::newRow("10^5 smooth, micrometres in a hidden tab, then shown") << int(TabSwitch) << usual;
        QTest::newRow("10^5 smooth, protocol picture") << int(Protocol) << usual;
        QTest::newRow("3*10^5 rough V, protocol picture") << int(ProtocolRoughV) << usual;
        QTest::newRow("1600x1000, 27 added, a line and a wide band") << int(Adds) << large;
        QTest::newRow("1600x1000, a crowded V") << int(RoughV) << large;
        QTest::newRow("800x600, 27 added, a line and a wide band") << int(Adds) << small;
        QTest::newRow("800x600, a crowded V") << int(RoughV) << small;
        QTest::newRow("800x600, mm to micrometres") << int(UnitChange) << small;
    }

    void everyLabelClearAndNearItsElement()
    {
        QFETCH(int, situation);
        QFETCH(QSize, size);
        const bool onV = situation == RoughV || situation == ProtocolRoughV;
        QTabWidget tabs;
        tabs.resize(size);
        std::unique_ptr<Tab> other;
        if (situation == TabSwitch) {
            tabs.show();
            QVERIFY(QTest::qWaitForWindowExposed(&tabs));
        }
        Tab tab(onV ? rough.get() : smooth.get(), !onV, situation == TabSwitch ? &tabs : nullptr, size);
        if (onV)
            tab.crowdTheV();
        QVERIFY2(tab.manager->kept().size() >= 27, qPrintable(QString::number(tab.manager->kept().size())));
        Worst worst;
        // A smaller window: the labels the board says found no clear place are all it may get
        // wrong, and it must have said so.
        const bool roomy = size.width() >= 1024;
        worst.judge = [&tab, roomy](const LabelJudgement& j) {
            if (!roomy && LabelBoard::of(tab.plot)->isResting() &&
                LabelBoard::of(tab.plot)->unclearLabels() > 0)
                return tab.unexplained(j);
            return j;
        };
        worst.take(tab.judge(), "made");

        switch (Situation(situation)) {
        case Adds: {
            tab.choose(M_CLICK_VERTICAL_LINE);
            tab.click(tab.pixelOf(11, traceHeight(11)));
            worst.take(tab.judge(), "a vertical line added");
            tab.choose(M_RMSE);
            tab.drag(5, 95);
            tab.click(tab.pixelOf(50, -4.5));
            worst.take(tab.judge(), "a wide band added");
            tab.removeCurrent();
            worst.take(tab.judge(), "the wide band deleted");
            break;
        }
        case UnitChange:
            tab.setUnit(1);
            QTRY_VERIFY_WITH_TIMEOUT(tab.unitSettled(), 30000);
            worst.take(tab.judge(), "in micrometres");

            tab.setUnit(0);
            QTRY_VERIFY_WITH_TIMEOUT(tab.unitSettled(), 30000);
            worst.take(tab.judge(), "in millimetres again");
            break;
        case Zoom: {
            tab.window->form()->actionScale->setChecked(true);
            tab.window->form()->pushButtonPAN->click();
            const QVector<QPointF> at{{50, traceHeight(50)}, {30, 2.0}, {70, -2.0}};
            for (int i = 0; i < at.size(); ++i) {
                tab.wheel(tab.pixelOf(at[i].x(), at[i].y()), 120);
                worst.take(tab.judge(), QStringLiteral("zoomed in %1").arg(i + 1));
            }
            for (int i = 0; i < at.size(); ++i) {
                tab.wheel(tab.pixelOf(at[i].x(), at[i].y()), -120);
                worst.take(tab.judge(), QStringLiteral("zoomed out %1").arg(i + 1));
            }
            tab.wheel(tab.pixelOf(20, 0), -120);
            worst.take(tab.judge(), "zoomed out past the start");
            break;
        }
        case TabSwitch: {
            other = std::make_unique<Tab>(smooth.get(), false, &tabs);
            tabs.addTab(tab.window, "1");
            tabs.addTab(other->window, "2");
            tabs.setCurrentIndex(1);
            QApplication::processEvents();
            tab.setUnit(1);
            other->window->recalcAllMeasurements();
            QTRY_VERIFY_WITH_TIMEOUT(other->unitSettled(), 30000);
            // The hidden tab takes the unit once shown again.
            tabs.setCurrentIndex(0);
            QTRY_VERIFY_WITH_TIMEOUT(tab.unitSettled(), 30000);
            QApplication::processEvents();
            worst.take(tab.judge(), "shown again in micrometres");
            break;
        }
        case Protocol:
        case ProtocolRoughV: {
            // The picture as the report takes it: the designations large, drawn at the plot's size.
            tab.window->enterReportMode();
            const QPixmap picture = contourReportImage(tab.plot);
            QVERIFY(!picture.isNull());
            worst.take(judgeLabels(tab.plot), "in the protocol's picture");
            // Every designation is drawn, those with no room at the large size smaller.
            int designations = 0;
            int smaller = 0;
            for (const LabelPlacer* p : LabelBoard::of(tab.plot)->labels()) {
                if (!p->text()->visible() || !p->text()->text().contains(QRegularExpression("[LEαRr]_\\d+")))
                    continue;
                ++designations;
                if (p->text()->font().pointSizeF() < Measurement::labelFont(true).pointSizeF())
                    ++smaller;
            }
            int expected = 0;
            for (const Measurement* m : tab.manager->kept())
                expected += m->type() == M_CLICK_VERTICAL_LINE ? 0 : 1;
            QCOMPARE(designations, expected);
            worst.counts << QStringLiteral("%1 of %2 designations smaller").arg(smaller).arg(designations);
            tab.window->leaveReportMode();
            worst.take(tab.judge(), "after the protocol");
            break;
        }
        case RoughV:
            break;
        }
        qInfo("%s: %d labels, faults: %s", QTest::currentDataTag(), worst.labels,
              qPrintable(worst.counts.join(", ")));
        QVERIFY2(worst.faults == 0, qPrintable(worst.found));
    }

    // A label keeps its place while that place stays clear: after a change that touches no
    // label (a vertical line far from them all, a switch to another tab and back, a protocol's
    // picture taken and the report mode left) every label stands where it stood, to the pixel.
    void labelsKeepTheirPlaceAfterAnUnrelatedChange_data()
    {
        QTest::addColumn<int>("situation");
        QTest::newRow("a vertical line far off") << int(Adds);
        QTest::newRow("a tab switch") << int(TabSwitch);
        QTest::newRow("a protocol's picture") << int(Protocol);
    }
    void labelsKeepTheirPlaceAfterAnUnrelatedChange()
    {
        QFETCH(int, situation);
        QTabWidget tabs;
        tabs.resize(1024, 768);
        tabs.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tabs));
        Tab tab(smooth.get(), true, &tabs);
        Tab other(smooth.get(), false, &tabs);
        tabs.addTab(tab.window, "1");
        tabs.addTab(other.window, "2");
        tabs.setCurrentIndex(0);
        QApplication::processEvents();
        tab.plot->replot();
        QVERIFY(tab.rests());
        const QHash<const LabelPlacer*, Tab::Place> before = tab.places();
        QVERIFY2(before.size() >= 26, qPrintable(QString::number(before.size())));
        QRectF touched;
        switch (Situation(situation)) {
        case Adds: {
            tab.choose(M_CLICK_VERTICAL_LINE);
            const QPoint at = tab.pixelOf(3, traceHeight(3));
            tab.click(at);
            tab.choose(M_NONE);
            // The line's own label, and whatever stands within a label's width of the line.
            touched = QRectF(at.x() - 120, 0, 240, 10000);
            break;
        }
        case TabSwitch:
            tabs.setCurrentIndex(1);
            QApplication::processEvents();
            QVERIFY(other.rests());
            tabs.setCurrentIndex(0);
            QApplication::processEvents();
            break;
        case Protocol:
            tab.window->enterReportMode();
            QVERIFY(!contourReportImage(tab.plot).isNull());
            tab.window->leaveReportMode();
            break;
        default:
            break;
        }
        tab.plot->replot();
        QVERIFY(tab.rests());
        const QHash<const LabelPlacer*, Tab::Place> after = tab.places();
        QStringList moved;
        for (auto it = before.constBegin(); it != before.constEnd(); ++it) {
            if (it->box.intersects(touched) || !after.contains(it.key()))
                continue;
            // A text is laid out at whole pixels: within a pixel it is the same place.
            const QPointF d = after.value(it.key()).fromElement() - it->fromElement();
            if (std::abs(d.x()) > 1.0 || std::abs(d.y()) > 1.0)
                moved << QStringLiteral("\"%1\" moved by (%2, %3) from its element")
                             .arg(it.key()->text()->text().simplified())
                             .arg(d.x())
                             .arg(d.y());
        }
        QVERIFY2(moved.isEmpty(), qPrintable(moved.join(QStringLiteral("\n"))));
    }

    // A crowded tab in a smaller window, left alone: its labels come to rest (placing ends,
    // however many of them find no clear place), say once how many found none, and place
    // nothing more while nothing changes.
    void crowdedSmallWindowComesToRest_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("800x600") << QSize(800, 600);
        QTest::newRow("700x500") << QSize(700, 500);
        QTest::newRow("560x420") << QSize(560, 420);
    }
    void crowdedSmallWindowComesToRest()
    {
        QFETCH(QSize, size);
        Tab tab(smooth.get(), true, nullptr, size);
        LabelBoard* board = LabelBoard::of(tab.plot);
        tab.plot->replot();
        QVERIFY2(tab.rests(), "the labels never came to rest");
        const int placed = tab.placements();
        QSignalSpy told(board, &LabelBoard::unclear);
        QSignalSpy rested(board, &LabelBoard::rested);
        // Left alone a while: nothing looks for a place again, and nothing is said again.
        QTest::qWait(1500);
        QVERIFY(board->isResting());
        QCOMPARE(tab.placements(), placed);
        QCOMPARE(told.size(), 0);
        QCOMPARE(rested.size(), 0);
        qInfo("%dx%d: %d labels, %d without a clear place", size.width(), size.height(),
              int(board->labels().size()), board->unclearLabels());
    }

    // Where the labels end depends on what they meet, never on the machine's speed: after a
    // resize that leaves labels of a crowded tab without a free place, passes made one step a
    // slice and stopped again and again by a change elsewhere (as a loaded machine meets the
    // operator's input among them) leave every label where passes run in whole slices do, and
    // a label that stood clear when the passes began stands there still unless the passes
    // cleared more labels than stood clear before them.
    void placingIsTheSameWhateverTheSlices()
    {
        struct End {
            QVector<QRectF> boxes;
            QStringList clearMoved;
            int stops = 0;
            bool cleared = false; // the passes left fewer labels without a clear place
        };
        auto run = [this](qint64 sliceMs, int stops) {
            End end;
            Tab tab(smooth.get(), true, nullptr, QSize(1024, 768));
            LabelBoard* board = LabelBoard::of(tab.plot);
            tab.plot->replot();
            if (!tab.rests())
                return end;
            // A small text at the plot's top left corner, of no measurement: its change makes
            // the board look at it, which stops any passes under way.
            auto* other = new QCPItemText(tab.plot);
            other->setClipToAxisRect(true);
            other->setText(QStringLiteral("1"));
            LabelPlacer otherPlacer(other, {});
            otherPlacer.setSpots({{QPointF(tab.plot->xAxis->range().lower, tab.plot->yAxis->range().upper),
                                   Qt::AlignLeft | Qt::AlignTop, QPointF(4, 4)}});
            tab.plot->replot();
            if (!tab.rests())
                return end;
            LabelSettling::setSliceMs(sliceMs);
            tab.window->resize(800, 600);
            QApplication::processEvents();
            tab.plot->replot();
            QHash<const LabelPlacer*, QRectF> clear;
            int unclear = 0;
            for (const LabelPlacer* p : board->labels())
                unclear += p->text() && p->text()->visible() && p->overlapping() ? 1 : 0;
            for (const LabelPlacer* p : board->labels())
                if (p->text() && p->text()->visible() && !p->overlapping() && p != &otherPlacer)
                    clear.insert(p, TextBoxShape::corners(p->text()).boundingRect());
            QElapsedTimer waited;
            waited.start();
            // The k-th stop comes k·110 slices into the passes, so the stops reach every pass.
            for (int seen = 0; !board->isResting() && waited.elapsed() < zn::test::waitLimit(120000);) {
                QCoreApplication::processEvents();
                if (board->settlingState() != LabelSettling::State::Placing || end.stops >= stops ||
                    ++seen < 110 * (end.stops + 1))
                    continue;
                seen = 0;
                for (const QString& text : {QStringLiteral("2"), QStringLiteral("1")}) {
                    other->setText(text);
                    tab.plot->replot();
                }
                ++end.stops;
            }
            LabelSettling::setSliceMs(LabelSettling::kSliceMs);
            if (!tab.rests())
                return end;
            end.cleared = board->unclearLabels() < unclear;
            for (const LabelPlacer* p : board->labels()) {
                const QRectF box = p->text() && p->text()->visible()
                                       ? TextBoxShape::corners(p->text()).boundingRect()
                                       : QRectF();
                end.boxes << box;
                if (!end.cleared && clear.contains(p) && clear.value(p) != box)
                    end.clearMoved << QStringLiteral("\"%1\"").arg(p->text()->text().simplified());
            }
            return end;
        };
        const End whole = run(LabelSettling::kSliceMs, 0);
        const End steps = run(0, 8);
        QVERIFY(!whole.boxes.isEmpty());
        QCOMPARE(steps.boxes.size(), whole.boxes.size());
        QVERIFY2(steps.stops > 0, "the passes were never under way");
        QVERIFY2(whole.clearMoved.isEmpty(), qPrintable(whole.clearMoved.join(", ") + " moved"));
        QVERIFY2(steps.clearMoved.isEmpty(), qPrintable(steps.clearMoved.join(", ") + " moved"));
        QStringList differ;
        for (int i = 0; i < whole.boxes.size(); ++i)
            if (steps.boxes.at(i) != whole.boxes.at(i))
                differ << QStringLiteral("label %1 at (%2, %3), not (%4, %5)")
                              .arg(i)
                              .arg(steps.boxes.at(i).left())
                              .arg(steps.boxes.at(i).top())
                              .arg(whole.boxes.at(i).left())
                              .arg(whole.boxes.at(i).top());
        QVERIFY2(differ.isEmpty(), qPrintable(differ.join("\n")));
    }

private:
    std::unique_ptr<ContourTrace> smooth;
    std::unique_ptr<ContourTrace> rough;
};

QTEST_MAIN(TestLabelsClear)
#include "tst_labelsclear.moc"
