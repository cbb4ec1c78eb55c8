// Guards the reference points that share one plottable (a drawing's): they must snap, highlight,
// hide, move, take the selection marker and go away with their measurement exactly like points
// with their own tracer and curve, without leaving marks or plottables behind; and snapping that
// must pass over points whose pixels lie beyond the int range, or bounce the cursor between two
// near points.
#include "measurementtestkit.h"

#include "emeasurements.h"
#include "measurement.h"
#include "pointmarks.h"
#include "reperpoint.h"
#include "reperpointcontroller.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QtTest>

using namespace MeasurementTest;

namespace
{

// A measurement whose points are shared marks, made as a drawing makes them.
class SharedPointsMeasurement : public Measurement
{
public:
    SharedPointsMeasurement(PlotWidget* plot, const QVector<QPointF>& positions)
        : Measurement(M_MEAN_HEIGHT, plot, 0)
    {
        for (ReperPoint* p : ReperPoint::createShared(plot, this, positions)) {
            reperPoints.append(p);
            emit reperPointChanged(p);
        }
    }
    QString name() const override { return QStringLiteral("shared"); }
    QString valueText() const override { return QString(); }
    double value() const override { return 0.0; }
    void recalculate() override {}
    QString groupName() const override { return QString(); }
    void setLabelLarge(bool) override {}
    void updateLabel() override {}
    void setHighlighted(bool) override {}
};

} // namespace

class TestSharedReperPoints : public QObject
{
    Q_OBJECT
private slots:
    void behaveLikeOwnPoints()
    {
        ContourPlot p;
        const int plottables = p.plot.plottableCount();
        const int items = p.plot.itemCount();
        const int curves = p.plot.curveCount();
        auto* m = new SharedPointsMeasurement(&p.plot, {{2, 2}, {5, 5}, {8, 3}});
        QCOMPARE(m->reperPointList().size(), 3);
        QCOMPARE(p.plot.plottableCount(), plottables + 1); // one plottable for all
        QCOMPARE(p.plot.itemCount(), items);
        QCOMPARE(p.plot.curveCount(), curves + 1);
        ReperPoint* second = m->reperPointList().at(1);
        QVERIFY(second->isVisible());
        QVERIFY(!second->tracerItem());
        QCOMPARE(second->markIndex(), 1);
        QVERIFY(qobject_cast<PointMarks*>(second->curve()));
        QCOMPARE(second->curve()->data()->at(second->markIndex())->key, 5.0);
        QCOMPARE(second->position(), QPointF(5, 5));

        second->setPosition(QPointF(6, 5));
        QCOMPARE(second->position(), QPointF(6, 5));
        QVERIFY(!second->setHighlighted(true));
        QVERIFY(second->isHighlighted());
        QVERIFY(!m->reperPointList().at(0)->isHighlighted());
        QVERIFY(second->setHighlighted(false));
        second->setVisible(false);
        QVERIFY(!second->isVisible());
        QVERIFY(m->reperPointList().at(2)->isVisible());
        second->setVisible(true);

        QCOMPARE(second->curve()->selectable(), QCP::stNone);
        m->enableReperPointSelection();
        QVERIFY(second->curve()->selectable() != QCP::stNone);
        m->disableReperPointSelection();
        QCOMPARE(second->curve()->selectable(), QCP::stNone);

        QSignalSpy removed(m, &Measurement::reperPointRemoved);
        m->removeLastReperPoint();
        QCOMPARE(removed.count(), 1);
        QCOMPARE(m->reperPointList().size(), 2);
        QCOMPARE(second->position(), QPointF(6, 5));
        delete m;
        QCOMPARE(removed.count(), 3);
        QCOMPARE(p.plot.plottableCount(), plottables);
        QCOMPARE(p.plot.curveCount(), curves);
    }

    // The controller's snapping over shared points: the same 5 px rule, only for finished
    // measurements, one replot per change, removed points forgotten.
    void snapping_data()
    {
        QTest::addColumn<QPoint>("offset");
        QTest::addColumn<bool>("finished");
        QTest::addColumn<bool>("snaps");
        QTest::newRow("4 px right, finished") << QPoint(4, 0) << true << true;
        QTest::newRow("3 + 2 px, finished") << QPoint(3, 2) << true << false;
        QTest::newRow("on the point, being made") << QPoint(0, 0) << false << false;
    }
    void snapping()
    {
        QFETCH(QPoint, offset);
        QFETCH(bool, finished);
        QFETCH(bool, snaps);
        ContourPlot p;
        ReperPointController controller(&p.plot);
        connect(&p.plot, &QCustomPlot::mouseMove, &controller, &ReperPointController::mouseMove);
        // Points announced after construction reach the controller through the manager's wiring;
        // here they are handed over directly.
        SharedPointsMeasurement m(&p.plot, {{2, 2}, {5, 5}});
        for (ReperPoint* pt : m.reperPointList())
            controller.reperPointChanged(pt);
        connect(&m, &Measurement::reperPointRemoved, &controller, &ReperPointController::reperPointRemoved);
        QCOMPARE(controller.pointCount(), 2);
        if (finished)
            m.finish();
        QSignalSpy snapped(&controller, &ReperPointController::cursorSnapped);
        QSignalSpy replots(&p.plot, &QCustomPlot::afterReplot);
        const QPoint at(int(p.plot.xAxis->coordToPixel(5)), int(p.plot.yAxis->coordToPixel(5)));
        p.move(at + offset);
        ReperPoint* point = m.reperPointList().at(1);
        QCOMPARE(point->isHighlighted(), snaps);
        QVERIFY(!m.reperPointList().at(0)->isHighlighted());
        QCOMPARE(snapped.count(), snaps ? 1 : 0);
        if (!snaps)
            return;
        QCOMPARE(snapped.at(0).at(0).toPoint(), at);
        const int afterSnap = replots.count();
        p.move(at + QPoint(30, 30));
        QVERIFY(!point->isHighlighted());
        const int afterLeave = replots.count();
        QVERIFY(afterLeave > afterSnap);
        p.move(at + QPoint(31, 30));
        QCOMPARE(replots.count(), afterLeave);
        m.removeLastReperPoint();
        QVERIFY(!controller.contains(point));
        p.move(at);
        QCOMPARE(snapped.count(), 1);
    }

    // Two finished points 4 px apart, the pointer between them: the nearer one alone takes the
    // cursor. Snapping to each in turn moved the cursor back and forth between them without end
    // (each move's own pointer event came back within reach of the other point).
    void nearPointsSnapToTheNearerOnly()
    {
        ContourPlot p;
        p.plot.show();
        ReperPointController controller(&p.plot);
        connect(&p.plot, &QCustomPlot::mouseMove, &controller, &ReperPointController::mouseMove);
        const QPoint a = p.pixelOf(5, 5);
        const QPointF second = p.coordOf(a + QPoint(4, 0));
        SharedPointsMeasurement m(&p.plot, {p.coordOf(a), second});
        for (ReperPoint* pt : m.reperPointList())
            controller.reperPointChanged(pt);
        m.finish();
        QSignalSpy snapped(&controller, &ReperPointController::cursorSnapped);
        p.move(a + QPoint(3, 0));
        // The snap comes; a few more moments show that no flood of them follows.
        QTRY_VERIFY(snapped.count() >= 1);
        QTest::qWait(300);
        QVERIFY2(snapped.count() >= 1 && snapped.count() <= 3, qPrintable(QString::number(snapped.count())));
        QVERIFY(m.reperPointList().at(1)->isHighlighted());
        QVERIFY(!m.reperPointList().at(0)->isHighlighted());
    }

    // Points whose pixels lie far beyond the int range (a fitted centre of a nearly straight
    // run, a drawing of kilometres) and a point without a position are passed over.
    void farPointsPassedOver()
    {
        ContourPlot p;
        ReperPointController controller(&p.plot);
        connect(&p.plot, &QCustomPlot::mouseMove, &controller, &ReperPointController::mouseMove);
        SharedPointsMeasurement m(&p.plot, {{2e12, 5}, {5, -3e15}, {qQNaN(), 5}, {5, 5}});
        for (ReperPoint* pt : m.reperPointList())
            controller.reperPointChanged(pt);
        m.finish();
        QSignalSpy snapped(&controller, &ReperPointController::cursorSnapped);
        p.move(p.pixelOf(5, 5) + QPoint(1, 1));
        QCOMPARE(snapped.count(), 1);
        QVERIFY(m.reperPointList().at(3)->isHighlighted());
        for (int i = 0; i < 3; ++i)
            QVERIFY(!m.reperPointList().at(i)->isHighlighted());
        p.plot.replot();
    }

    // With selection enabled the plot's marker rests on the nearest shared point and reads its
    // coordinates through the curve and index, as tools read any curve.
    void markerRestsOnSharedPoint()
    {
        ContourPlot p;
        SharedPointsMeasurement m(&p.plot, {{2, 2}, {5, 5}, {8, 3}});
        m.enableReperPointSelection();
        p.settle(p.pixelOf(5.1, 4.9));
        QCPCurve* curve = p.plot.selectionMarkerCurve();
        QCOMPARE(curve, m.reperPointList().at(1)->curve());
        const qint64 index = p.plot.selectionMarkerIndex();
        QCOMPARE(index, qint64(1));
        QCOMPARE(curve->data()->at(int(index))->key, 5.0);
        QCOMPARE(curve->data()->at(int(index))->value, 5.0);
        // A hidden point is passed over.
        m.reperPointList().at(1)->setVisible(false);
        p.settle(p.pixelOf(5.1, 4.9));
        QVERIFY(p.plot.selectionMarkerIndex() != 1);
    }

    // A plot closed before its measurement: the points leave the gone plot alone.
    void plotGoneFirst()
    {
        auto* p = new ContourPlot;
        auto* m = new SharedPointsMeasurement(&p->plot, {{2, 2}, {5, 5}});
        delete p;
        delete m;
    }
};

QTEST_MAIN(TestSharedReperPoints)
#include "tst_sharedreperpoints.moc"
