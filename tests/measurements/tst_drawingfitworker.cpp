// Guards the drawing comparison's fit run on a pool thread: the same placement and error as the
// fit on the window thread, the old placement (and no finish, no moves, no further clicks) until
// the result is in, a deletion during the fit that drops the result and moves no drawing, a
// levelling or unit change during the fit that lands the drawing where a fit on the window
// thread would, and a tool change that stops the fit and leaves the drawing where it was.
#include "measurementtestkit.h"
#include "steppedoutline.h"

#include "compareplanedxf.h"
#include "drawingset.h"
#include "drawingstore.h"

#include <QDir>
#include <QSignalSpy>
#include <QThreadPool>
#include <QtTest>

#include <cmath>
#include <memory>

using namespace MeasurementTest;

namespace
{

// Where the drawing has a point p of the outline: turned a little about the origin and shifted,
// so the fit has both searches to do.
QPointF drawnAt(QPointF p)
{
    const double a = 0.02, c = std::cos(a), s = std::sin(a);
    return QPointF(c * p.x() - s * p.y() + 5, s * p.x() + c * p.y() + 3);
}

// The outline so placed, as DXF lines.
QString writeDrawing(const QString& name)
{
    return SteppedOutline::writeDrawing(name, drawnAt);
}

// Answers the file dialog with one name and sends every fit to the worker (or none) while it
// lives.
class Setup
{
public:
    Setup(const QString& file, bool onWorker)
    {
        previousChooser = ComparePlaneDXF::setFileChooser(
            [file](QWidget*, const QString&, const QString&, const QString&) { return file; });
        previousThreshold =
            ComparePlaneDXF::setFitOnWorkerFrom(onWorker ? 0 : std::numeric_limits<qint64>::max());
    }
    ~Setup()
    {
        ComparePlaneDXF::setFileChooser(previousChooser);
        ComparePlaneDXF::setFitOnWorkerFrom(previousThreshold);
    }

private:
    ComparePlaneDXF::FileChooser previousChooser;
    qint64 previousThreshold;
};

struct Scene {
    Scene() : c(SteppedOutline::points(), QRectF(-5, -5, 45, 20)) {}
    DrawingSet& drawings() { return DrawingStore::forPlot(&c.plot).drawings(); }
    // The two clicks: the trace's corner, then the drawing's corresponding corner.
    void clickBoth(ComparePlaneDXF& m)
    {
        c.click(c.pixelOf(10, 4));
        QCOMPARE(m.stepIndex(), 1);
        c.click(c.pixelOf(drawnAt(QPointF(10, 4))));
        QCOMPARE(m.stepIndex(), 2);
    }
    ContourPlot c;
};

struct Fitted {
    Drawing mm; // in the trace's frame
    double distance = 0;
};

// The drawing fitted on the window thread, as the reference.
Fitted fitInPlace(const QString& file)
{
    Setup setup(file, false);
    Scene s;
    ComparePlaneDXF m(nullptr, &s.c.plot, 1);
    s.clickBoth(m);
    Fitted f;
    if (!m.isFinished() || m.isFitting())
        return f;
    f.mm = s.drawings().drawingOf(m.id());
    f.distance = distanceToDrawing(&s.c.plot, 15, 4);
    return f;
}

void compareDrawings(const Drawing& a, const Drawing& b)
{
    QCOMPARE(a.size(), b.size());
    for (int i = 0; i < a.size(); ++i)
        QCOMPARE(a.entities[i].params, b.entities[i].params);
}

bool waitForFit(const ComparePlaneDXF& m)
{
    return QTest::qWaitFor([&] { return !m.isFitting(); }, zn::test::waitLimit(60000));
}

} // namespace

class TstDrawingFitWorker : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { useRussianLocale(); }

    void sameFitAsInPlaceAndOldPlacementUntilThen()
    {
        ScopedSettings unit(0, false);
        const QString file = writeDrawing("turned.dxf");
        const Fitted reference = fitInPlace(file);
        QVERIFY(!reference.mm.isEmpty());
        QVERIFY2(reference.distance < 1e-2, qPrintable(QString::number(reference.distance)));

        Setup setup(file, true);
        Scene s;
        ComparePlaneDXF m(nullptr, &s.c.plot, 1);
        QSignalSpy finished(&m, &Measurement::measumentFinished);
        QSignalSpy status(&m, &Measurement::statusText);
        const Drawing placed = s.drawings().drawingOf(m.id());
        s.clickBoth(m);
        // Nothing of the fit shows before its result is taken on the window thread.
        QVERIFY(m.isFitting());
        QVERIFY(!m.isFinished());
        QVERIFY(!s.drawings().isFitted(m.id()));
        compareDrawings(s.drawings().drawingOf(m.id()), placed);
        // Input that would change the drawing meanwhile is held back.
        m.translateDrawing(1, 1);
        m.rotateDrawing(10);
        m.scaleDrawing(2);
        s.c.click(s.c.pixelOf(20, 4));
        compareDrawings(s.drawings().drawingOf(m.id()), placed);
        QCOMPARE(finished.count(), 0);

        QVERIFY(waitForFit(m));
        QVERIFY(m.isFinished());
        QCOMPARE(finished.count(), 1);
        QCOMPARE(status.last().at(0).toString(), QString());
        QVERIFY(s.drawings().isFitted(m.id()));
        compareDrawings(s.drawings().drawingOf(m.id()), reference.mm);
        QCOMPARE(distanceToDrawing(&s.c.plot, 15, 4), reference.distance);
        // Once fitted, a move is the operator's again.
        m.translateDrawing(1, 0);
        QVERIFY(s.drawings().drawingOf(m.id()).entities[0].params != reference.mm.entities[0].params);
    }

    // A levelling or a unit change while the fit runs: the fit is of the trace as it was shown
    // at the second click, so the drawing lands in the trace's frame where a fit on the window
    // thread put it.
    void viewChangedDuringTheFit_data()
    {
        QTest::addColumn<bool>("levelling");
        QTest::newRow("levelling") << true;
        QTest::newRow("unit") << false;
    }
    void viewChangedDuringTheFit()
    {
        QFETCH(bool, levelling);
        ScopedSettings unit(0, false);
        const QString file = writeDrawing("turned.dxf");
        const Fitted reference = fitInPlace(file);
        QVERIFY(!reference.mm.isEmpty());

        Setup setup(file, true);
        Scene s;
        ComparePlaneDXF m(nullptr, &s.c.plot, 1);
        s.clickBoth(m);
        QVERIFY(m.isFitting());
        if (levelling) {
            DrawingView view = s.drawings().view();
            view.rotation = 0.1;
            view.shift = QPointF(2, -1);
            s.drawings().setView(view);
        } else {
            Settings::instance().axis_unit = 1;
            m.recalculate();
            QCOMPARE(s.drawings().view().perMillimetre, 1000.0);
        }
        QVERIFY(waitForFit(m));
        QVERIFY(m.isFinished());
        compareDrawings(s.drawings().drawingOf(m.id()), reference.mm);
    }

    // Deleting the comparison during its fit (or clearing the tab, which deletes every one):
    // the result is dropped, its drawing goes, another drawing stays where it was.
    void deletedDuringTheFit()
    {
        ScopedSettings unit(0, false);
        const QString file = writeDrawing("turned.dxf");
        Setup setup(file, true);
        Scene s;
        ComparePlaneDXF other(nullptr, &s.c.plot, 1);
        QVERIFY(other.finishAsItStands()); // kept unfitted: it takes no clicks
        const Drawing otherPlaced = s.drawings().drawingOf(other.id());
        auto m = std::make_unique<ComparePlaneDXF>(nullptr, &s.c.plot, 1);
        const int id = m->id();
        s.clickBoth(*m);
        QVERIFY(m->isFitting());
        m.reset();
        QVERIFY(!s.drawings().contains(id));
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(s.drawings().owners(), QList<int>{other.id()});
        compareDrawings(s.drawings().drawingOf(other.id()), otherPlaced);
        QVERIFY(!s.drawings().isFitted(other.id()));
    }

    // A tool change (or Esc) during the fit: nothing waits for it; the fit stops and the drawing
    // stays where it was before the second click, unfitted, the comparison finished and kept.
    void keptAsItStandsDuringTheFit()
    {
        ScopedSettings unit(0, false);
        const QString file = writeDrawing("turned.dxf");
        Setup setup(file, true);
        Scene s;
        ComparePlaneDXF m(nullptr, &s.c.plot, 1);
        QSignalSpy finished(&m, &Measurement::measumentFinished);
        QSignalSpy status(&m, &Measurement::statusText);
        const Drawing placed = s.drawings().drawingOf(m.id());
        s.clickBoth(m);
        QVERIFY(m.isFitting());
        // The status says that a fit runs, no longer asking for the drawing's point.
        QVERIFY(status.last().at(0).toString().startsWith(QStringLiteral("Подгонка чертежа")));
        QVERIFY(m.finishAsItStands());
        QVERIFY(!m.isFitting());
        QVERIFY(m.isFinished());
        QCOMPARE(status.last().at(0).toString(), QString());
        QVERIFY(!s.drawings().isFitted(m.id()));
        compareDrawings(s.drawings().drawingOf(m.id()), placed);
        // The task's end, whenever it comes, changes nothing.
        QThreadPool::globalInstance()->waitForDone();
        QTest::qWait(50);
        QCOMPARE(finished.count(), 0);
        QVERIFY(!s.drawings().isFitted(m.id()));
        compareDrawings(s.drawings().drawingOf(m.id()), placed);
        QVERIFY(!m.finishAsItStands());
        // Once kept, a move is the operator's again.
        m.translateDrawing(1, 0);
        QVERIFY(s.drawings().drawingOf(m.id()).entities[0].params != placed.entities[0].params);
    }

    // A stopped fit ends early and its result is never applied; one that runs to its end reports
    // its whole progress, never going back.
    void stoppedFitChangesNothing()
    {
        ScopedSettings unit(0, false);
        DrawingSet set;
        Drawing d;
        d.entities << makeLine(0, 0, 10, 0) << makeLine(10, 0, 10, 5);
        set.place(1, d);
        QVector<QPointF> trace;
        for (int i = 0; i < 200; ++i)
            trace << QPointF(i * 0.05, 0.3);
        DrawingFitJob stopped = set.prepareFit(1, QPointF(5, 0.3), QPointF(5, 0), trace);
        stopped.control->stop = true;
        DrawingSet::runFit(stopped);
        QVERIFY(std::isnan(set.applyFit(stopped)));
        QVERIFY(!set.isFitted(1));
        compareDrawings(set.drawingOf(1), d);

        DrawingFitJob job = set.prepareFit(1, QPointF(5, 0.3), QPointF(5, 0), trace);
        QCOMPARE(job.control->permille.load(), 0);
        DrawingSet::runFit(job);
        QCOMPARE(job.control->permille.load(), 1000);
        QVERIFY(std::isfinite(set.applyFit(job)));
        QVERIFY(set.isFitted(1));
    }
};

QTEST_MAIN(TstDrawingFitWorker)
#include "tst_drawingfitworker.moc"
