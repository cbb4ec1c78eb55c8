// Guards the measurement base: ids across plots never reused, selection records (a stray release
// before any selection, a drag whose first change already holds the final range), freezing and
// finishing cutting the mouse, the cursor in millimetres, reference points, the type table, and
// a measured point keeping its coordinates, and a selection step letting go of its curve, once
// that curve goes.
#include "measurementtestkit.h"

#include "curvepoints.h"
#include "emeasurements.h"
#include "measurement.h"
#include "reperpoint.h"
#include "reperpointcontroller.h"

#include <QSignalSpy>
#include <QtTest>

using namespace MeasurementTest;

namespace
{

// The smallest concrete measurement: counts recalculations.
class ProbeMeasurement : public Measurement
{
public:
    ProbeMeasurement(PlotWidget* plot, int points = 2) : Measurement(M_MEAN_HEIGHT, plot, points) {}
    QString name() const override { return QStringLiteral("probe"); }
    QString valueText() const override { return QString(); }
    double value() const override { return 0.0; }
    void recalculate() override { ++recalculations; }
    QString groupName() const override { return QString(); }
    void setLabelLarge(bool) override {}
    void updateLabel() override {}
    void setHighlighted(bool on) override { highlighted = on; }
    int recalculations = 0;
    bool highlighted = true;
};

} // namespace

class TestMeasurementBase : public QObject
{
    Q_OBJECT

private slots:
    void idsAreProcessWideAndNeverReused()
    {
        ContourPlot a, b;
        const int before = Measurement::lastIssuedId();
        const int live = Measurement::liveCount();
        auto* m1 = new ProbeMeasurement(&a.plot);
        auto* m2 = new ProbeMeasurement(&b.plot);
        QCOMPARE(m1->id(), before + 1);
        QCOMPARE(m2->id(), before + 2);
        QCOMPARE(Measurement::liveCount(), live + 2);
        delete m1;
        delete m2;
        ProbeMeasurement m3(&a.plot);
        QCOMPARE(m3.id(), before + 3);
        QCOMPARE(Measurement::liveCount(), live + 1);
    }

    void recordsWithoutSelection()
    {
        ContourPlot p;
        ProbeMeasurement m(&p.plot);
        QCOMPARE(m.selectionCount(), 0);
        QVERIFY(!m.selection(0));
        QVERIFY(!m.selection(-1));
        QVERIFY(!m.allStepsSelected());
    }

    // A release before any selection starts a step; the next drag must fill that record, not
    // append a second one behind an empty first.
    void strayReleaseThenDragFillsTheStartedRecord()
    {
        ContourPlot p(linePoints({0, 5}, {10, 5}, 101));
        p.curve->setSelectable(QCP::stDataRange);
        p.plot.setInteractions(QCP::iRangeZoom | QCP::iSelectPlottables | PlotWidget::iRangeSelection);
        p.plot.setSelectionRectMode(PlotWidget::srmSelectRealtime);
        ProbeMeasurement m(&p.plot);
        m.nextStep(); // what a family does on a release before any selection
        QCOMPARE(m.selectionCount(), 1);
        QVERIFY(!m.allStepsSelected());
        p.drag(p.pixelOf(2, 5), p.pixelOf(6, 4));
        QCOMPARE(m.selectionCount(), 1);
        QVERIFY(m.allStepsSelected());
        QCOMPARE(m.selection(0)->plottable, p.curve);
        QVERIFY(m.selection(0)->begin >= 19 && m.selection(0)->begin <= 21);
        QVERIFY(m.selection(0)->end >= 60 && m.selection(0)->end <= 62);
        // The next step goes into a new record, the first stays.
        m.nextStep();
        QCOMPARE(m.currentStepIndex(), 1);
        p.drag(p.pixelOf(7, 5), p.pixelOf(9, 4));
        QCOMPARE(m.selectionCount(), 2);
        QVERIFY(m.selection(0)->end <= 62);
        QVERIFY(m.selection(1)->begin >= 69);
    }

    // Selection changes written straight into the slot: the first change may already carry the
    // final range; an empty selection records 0..0 of the sender; frozen changes are ignored.
    void selectionChangesFillTheCurrentRecord()
    {
        ContourPlot p(linePoints({0, 5}, {10, 5}, 101));
        ProbeMeasurement m(&p.plot);
        emit p.curve->selectionChanged(QCPDataSelection(QCPDataRange(10, 40)));
        QCOMPARE(m.selectionCount(), 1);
        QCOMPARE(m.selection(0)->begin, 10);
        QCOMPARE(m.selection(0)->end, 40);
        emit p.curve->selectionChanged(QCPDataSelection());
        QCOMPARE(m.selectionCount(), 1);
        QCOMPARE(m.selection(0)->begin, 0);
        QCOMPARE(m.selection(0)->end, 0);
        QCOMPARE(m.selection(0)->plottable, p.curve);
        m.freezeSelection();
        emit p.curve->selectionChanged(QCPDataSelection(QCPDataRange(3, 5)));
        QCOMPARE(m.selection(0)->end, 0);
    }

    // Plottables added after the measurement (its own reference-point curves) are not followed.
    void laterPlottablesAreNotConnected()
    {
        ContourPlot p(linePoints({0, 5}, {10, 5}, 11));
        ProbeMeasurement m(&p.plot);
        QCPCurve* later = p.addCurve(linePoints({0, 1}, {10, 1}, 11));
        emit later->selectionChanged(QCPDataSelection(QCPDataRange(1, 2)));
        QCOMPARE(m.selectionCount(), 0);
    }

    void cursorIsKeptInMillimetres_data()
    {
        QTest::addColumn<int>("unit");
        QTest::addColumn<double>("plotX");
        QTest::addColumn<double>("mmX");
        QTest::newRow("mm") << 0 << 5.0 << 5.0;
        QTest::newRow("um") << 1 << 1500.0 << 1.5;
        QTest::newRow("nm") << 2 << 2000000.0 << 2.0;
    }
    void cursorIsKeptInMillimetres()
    {
        QFETCH(int, unit);
        QFETCH(double, plotX);
        QFETCH(double, mmX);
        ScopedSettings s(unit, false);
        ContourPlot p({}, QRectF(0, 0, plotX * 2, plotX * 2));
        ProbeMeasurement m(&p.plot);
        QSignalSpy changed(&m, &Measurement::measumentChanged);
        const QPoint px = p.pixelOf(plotX, plotX);
        p.move(px);
        const QPointF exact = p.coordOf(px); // the pixel's own coordinate
        QCOMPARE(m.recalculations, 1);
        QCOMPARE(changed.count(), 1);
        QVERIFY(std::abs(m.cursorInMillimetres().x() - mmX) < mmX * 0.01);
        QVERIFY(std::abs(m.cursorInDisplayUnits().x() - exact.x()) <= std::abs(exact.x()) * 1e-6);
        QVERIFY(std::abs(m.cursorInDisplayUnits().y() - exact.y()) <= std::abs(exact.y()) * 1e-6);
    }

    void finishCutsTheMouse()
    {
        ContourPlot p(linePoints({0, 5}, {10, 5}, 11));
        ProbeMeasurement m(&p.plot);
        p.move(p.pixelOf(3, 3));
        const QPointF before = m.cursorInMillimetres();
        m.finish();
        QVERIFY(m.isFinished());
        QVERIFY(!m.highlighted);
        p.move(p.pixelOf(7, 7));
        QCOMPARE(m.cursorInMillimetres(), before);
        QCOMPARE(m.recalculations, 1);
        emit p.curve->selectionChanged(QCPDataSelection(QCPDataRange(1, 2)));
        QCOMPARE(m.selectionCount(), 0);
    }

    void reperPointsAnnouncedAndRemoved()
    {
        ContourPlot p;
        const int curves = p.plot.curveCount();
        auto* m = new ProbeMeasurement(&p.plot, 2);
        QCOMPARE(p.plot.curveCount(), curves + 2);
        QSignalSpy changed(m, &Measurement::reperPointChanged);
        QSignalSpy removed(m, &Measurement::reperPointRemoved);
        ReperPoint* first = m->reperPointList().at(0);
        QVERIFY(!first->isVisible());
        QCOMPARE(first->curve()->selectable(), QCP::stNone);
        m->setReperPoint(0, QPointF(1.5, 2.5));
        QCOMPARE(changed.count(), 1);
        QVERIFY(first->isVisible());
        QCOMPARE(first->position(), QPointF(1.5, 2.5));
        m->setReperPoint(0, QPointF(3, 4));
        QCOMPARE(first->curve()->data()->size(), 1);
        QCOMPARE(first->curve()->data()->at(0)->key, 3.0);
        m->enableReperPointSelection();
        QCOMPARE(first->curve()->selectable(), QCP::stWhole);
        m->disableReperPointSelection();
        QCOMPARE(first->curve()->selectable(), QCP::stNone);
        m->removeLastReperPoint();
        QCOMPARE(removed.count(), 1);
        QCOMPARE(m->reperPointList().size(), 1);
        QCOMPARE(p.plot.curveCount(), curves + 1);
        const int items = p.plot.itemCount();
        delete m;
        QCOMPARE(removed.count(), 2);
        QCOMPARE(p.plot.curveCount(), curves);
        QCOMPARE(p.plot.itemCount(), items - 1);
    }

    // Snapping within 5 px (Manhattan) onto points of finished measurements only.
    void snapping_data()
    {
        QTest::addColumn<QPoint>("offset");
        QTest::addColumn<bool>("finished");
        QTest::addColumn<bool>("snaps");
        QTest::newRow("4 px right, finished") << QPoint(4, 0) << true << true;
        QTest::newRow("on the point, finished") << QPoint(0, 0) << true << true;
        QTest::newRow("3 + 2 px, finished") << QPoint(3, 2) << true << false;
        QTest::newRow("2 + 2 px above left, finished") << QPoint(-2, -2) << true << true;
        QTest::newRow("4 px right, being made") << QPoint(4, 0) << false << false;
    }
    void snapping()
    {
        QFETCH(QPoint, offset);
        QFETCH(bool, finished);
        QFETCH(bool, snaps);
        ContourPlot p;
        ReperPointController controller(&p.plot);
        connect(&p.plot, &QCustomPlot::mouseMove, &controller, &ReperPointController::mouseMove);
        ProbeMeasurement m(&p.plot, 1);
        connect(&m, &Measurement::reperPointChanged, &controller, &ReperPointController::reperPointChanged);
        m.setReperPoint(0, QPointF(5, 5));
        QCOMPARE(controller.pointCount(), 1);
        if (finished)
            m.finish();
        QSignalSpy snapped(&controller, &ReperPointController::cursorSnapped);
        const QPoint at(int(p.plot.xAxis->coordToPixel(5)), int(p.plot.yAxis->coordToPixel(5)));
        p.move(at + offset);
        ReperPoint* point = m.reperPointList().at(0);
        QCOMPARE(point->isHighlighted(), snaps);
        QCOMPARE(point->tracerItem()->style(), snaps ? QCPItemTracer::tsCircle : QCPItemTracer::tsPlus);
        QCOMPARE(snapped.count(), snaps ? 1 : 0);
        if (snaps)
            QCOMPARE(snapped.at(0).at(0).toPoint(), at);
    }

    void snappingReplotsOnlyOnChangeAndForgetsRemovedPoints()
    {
        ContourPlot p;
        ReperPointController controller(&p.plot);
        connect(&p.plot, &QCustomPlot::mouseMove, &controller, &ReperPointController::mouseMove);
        auto* m = new ProbeMeasurement(&p.plot, 2);
        connect(m, &Measurement::reperPointChanged, &controller, &ReperPointController::reperPointChanged);
        connect(m, &Measurement::reperPointRemoved, &controller, &ReperPointController::reperPointRemoved);
        m->setReperPoint(0, QPointF(5, 5));
        m->setReperPoint(1, QPointF(2, 2));
        m->finish();
        QSignalSpy replots(&p.plot, &QCustomPlot::afterReplot);
        p.move(p.pixelOf(5, 5));
        QVERIFY(m->reperPointList().at(0)->isHighlighted());
        QVERIFY(!m->reperPointList().at(1)->isHighlighted());
        const int afterSnap = replots.count();
        QVERIFY(afterSnap >= 1);
        p.move(p.pixelOf(8, 8)); // leaves: one replot for the change
        QVERIFY(!m->reperPointList().at(0)->isHighlighted());
        const int afterLeave = replots.count();
        QVERIFY(afterLeave > afterSnap);
        p.move(p.pixelOf(8.5, 8)); // nothing changes: no replot
        QCOMPARE(replots.count(), afterLeave);
        // During a drag the change is drawn by the replot the move queues, not within the move.
        p.move(p.pixelOf(5, 5), Qt::LeftButton);
        QVERIFY(m->reperPointList().at(0)->isHighlighted());
        QCOMPARE(replots.count(), afterLeave);
        QTRY_VERIFY(replots.count() > afterLeave);
        p.move(p.pixelOf(8, 8));
        // A removed point is no longer snapped to; deleting the owner announces the rest.
        ReperPoint* second = m->reperPointList().at(1);
        m->removeLastReperPoint();
        QVERIFY(!controller.contains(second));
        QSignalSpy snapped(&controller, &ReperPointController::cursorSnapped);
        p.move(p.pixelOf(2, 2));
        QCOMPARE(snapped.count(), 0);
        delete m;
        QCOMPARE(controller.pointCount(), 0);
        p.move(p.pixelOf(5, 5));
    }

    // Two points of finished measurements within reach of each other: the nearer is highlighted
    // and the pointer goes once, onto it; it never goes back and forth between them (each move
    // of the pointer comes back as a mouse move, which held the window for ever).
    void snappingBetweenTwoPointsEnds()
    {
        ContourPlot p;
        p.plot.show();
        QVERIFY(QTest::qWaitForWindowExposed(&p.plot));
        ReperPointController controller(&p.plot);
        connect(&p.plot, &QCustomPlot::mouseMove, &controller, &ReperPointController::mouseMove);
        ProbeMeasurement m(&p.plot, 2);
        connect(&m, &Measurement::reperPointChanged, &controller, &ReperPointController::reperPointChanged);
        const QPoint a = p.pixelOf(5, 5);
        m.setReperPoint(0, QPointF(5, 5));
        m.setReperPoint(1, QPointF(p.plot.xAxis->pixelToCoord(a.x() + 3), 5));
        m.finish();
        QSignalSpy snapped(&controller, &ReperPointController::cursorSnapped);
        p.move(a + QPoint(1, 0));
        QTest::qWait(300); // the window system's moves, if any, come meanwhile
        // One of the two, the nearer in whole pixels.
        QVERIFY(m.reperPointList().at(0)->isHighlighted() != m.reperPointList().at(1)->isHighlighted());
        QVERIFY2(snapped.count() >= 1 && snapped.count() <= 3, qPrintable(QString::number(snapped.count())));
    }

    void removeLastReperPointWithoutPoints()
    {
        ContourPlot p;
        ProbeMeasurement m(&p.plot, 0);
        m.removeLastReperPoint();
        QCOMPARE(m.reperPointList().size(), 0);
    }

    // A measured point follows its curve while the curve holds it and keeps the coordinates
    // read last once the curve is deleted or no longer holds the index.
    void measuredPointOutlivesItsCurve()
    {
        ContourPlot p(linePoints({0, 1}, {4, 5}, 5));
        QCPCurve* other = p.addCurve({QPointF(7, 8), QPointF(9, 10)});
        const CurvePointRef onOther = curvePointRef(other, 1);
        const CurvePointRef onTrace = curvePointRef(p.curve, 3);
        QVERIFY(isOnCurve(onOther));
        other->data()->clear();
        other->addData(7.5, 8.5);
        other->addData(9.5, 10.5);
        QCOMPARE(curvePoint(onOther), QPointF(9.5, 10.5)); // follows the moved point
        QVERIFY(p.plot.removePlottable(other));
        QVERIFY(!isOnCurve(onOther));
        QVERIFY(hasPosition(onOther));
        QCOMPARE(curvePoint(onOther), QPointF(9.5, 10.5));
        // New curves where the old one was are never read through it.
        for (int i = 0; i < 4; ++i)
            p.addCurve({QPointF(50, 50), QPointF(60, 60)});
        QCOMPARE(curvePoint(onOther), QPointF(9.5, 10.5));

        p.curve->data()->remove(2.5, 10); // the trace shrinks below the index
        QVERIFY(!isOnCurve(onTrace));
        QCOMPARE(curvePoint(onTrace), QPointF(3, 4));
    }

    // A selection recorded on a curve that is deleted afterwards (another measurement's
    // reference point, selectable for snapping) holds no curve and gives no points, instead
    // of a pointer to the freed curve.
    void selectionOnDeletedCurve()
    {
        ContourPlot p(linePoints({0, 1}, {4, 5}, 5));
        QCPCurve* other = p.addCurve({QPointF(7, 8), QPointF(9, 10)});
        ProbeMeasurement m(&p.plot);
        emit other->selectionChanged(QCPDataSelection(QCPDataRange(0, 2)));
        QVERIFY(m.allStepsSelected());
        QCOMPARE(curveRange(*m.selection(0)).size(), 2);
        QVERIFY(p.plot.removePlottable(other));
        for (int i = 0; i < 4; ++i)
            p.addCurve({QPointF(50, 50), QPointF(60, 60), QPointF(70, 70)});
        QVERIFY(!m.selection(0)->plottable);
        QVERIFY(!m.allStepsSelected());
        QVERIFY(curveRange(*m.selection(0)).isEmpty());
    }

    void curvePointFunctions()
    {
        ContourPlot p(linePoints({0, 1}, {4, 5}, 5));
        QCPCurve* c = p.curve;
        QCOMPARE(curvePointKey(c, 4), 4.0);
        QCOMPARE(curvePointValue(c, 4), 5.0);
        QCOMPARE(curvePointKey(c, 5), 0.0);
        QCOMPARE(curvePointValue(c, -1), 0.0);
        QCOMPARE(curvePointKey(nullptr, 0), 0.0);
        QCOMPARE(curvePoint(curvePointRef(c, 2)), QPointF(2, 3));
        QCOMPARE(curvePoint(curvePointRef(nullptr, 2)), QPointF(0, 0));
        QVERIFY(!isOnCurve(curvePointRef(c, 5)));
        QVERIFY(!hasPosition(curvePointRef(c, 5)));
        // Selection indexes are limited to the points: a step's end reads the last point.
        QCOMPARE(curveDataAt(c, 5).key, 4.0);
        QCOMPARE(curveDataAt(c, -3).key, 0.0);
        QCOMPARE(curveDataAt(nullptr, 0).key, 0.0);
        const CurveRange r = curveRange(SelectionStep{1, 9, c});
        QCOMPARE(r.size(), 4);
        QCOMPARE(r.back().key, 4.0);
        QVERIFY(curveRange(SelectionStep{3, 2, c}).isEmpty());
        QVERIFY(curveRange(SelectionStep{0, 2, nullptr}).isEmpty());
    }

    void typeTable()
    {
        for (int code = 0; code < M_NONE; ++code) {
            const MeasurementTypeInfo* info = measurementTypeInfo(code);
            QVERIFY(info);
            QCOMPARE(int(info->code), code);
            QVERIFY(!info->name.isEmpty());
        }
        QVERIFY(!measurementTypeInfo(M_NONE));
        QVERIFY(!measurementTypeInfo(-1));
        QCOMPARE(measurementTypeName(M_VERTICAL_DISTANCE), QStringLiteral("Высота"));
        QCOMPARE(measurementTypeName(M_AVG_DIAMETER), QStringLiteral("Ср. Высота"));
        QCOMPARE(measurementTypeName(M_ARCS_RADIUS), QStringLiteral("Радиус (A)"));  // Latin A
        QCOMPARE(measurementTypeName(M_VERTICAL_ANGLE), QStringLiteral("Угол (В)")); // Cyrillic В
        QCOMPARE(measurementTypeInfo(M_RDE_FILTER)->reportedType, 12);
        QCOMPARE(measurementTypeInfo(M_RDE_BY_TWO_SEGMENT)->reperPoints, -1);
        QCOMPARE(measurementTypeInfo(M_CLICK_POINT)->placesValueLabel, false);
        QCOMPARE(treeGroupForType(M_RZ), TreeGroup::Roughness);
        QCOMPARE(treeGroupForType(M_LAY_FLAT), TreeGroup::Lengths);
        QCOMPARE(treeGroupForType(99), TreeGroup::Lengths);
        QCOMPARE(treeGroupTitle(treeGroupForType(M_THREAD)), QStringLiteral("ДОП. ГЕОМЕТРИИ"));
        // One group per code: 13 is a deviation like the other radial deviations.
        bool known = false;
        QCOMPARE(treeGroupForType(M_RDE_SPECIFIED, &known), TreeGroup::Deviations);
        QVERIFY(known);
        QCOMPARE(treeGroupForType(M_LAY_FLAT_BY_TWO, &known), TreeGroup::Lengths);
        QVERIFY(!known);
    }
};

QTEST_MAIN(TestMeasurementBase)
#include "tst_measurementbase.moc"
