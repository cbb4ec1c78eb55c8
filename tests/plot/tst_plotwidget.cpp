// Guards the curve registry and the selection marker: order, removal, misuse, snapping, dangling
// pointers, a marker drawn at its default place before it ever pointed at a curve, and an arrow
// left frozen where the pointer was once it left the plot or pointed at nothing.
#include "curvehit.h"
#include "plottesthelpers.h"
#include "plotwidget.h"
#include "rangeselectionrect.h"

#include <QRegularExpression>
#include <QWheelEvent>
#include <QtTest>

#include <memory>

using namespace PlotTest;

class TestPlotWidget : public QObject
{
    Q_OBJECT

private:
    // A curve of one point per given coordinate pair, drawn as scatter points only, so its hit
    // distance is the pixel distance to the nearest point.
    static QCPCurve* pointCurve(PlotWidget& plot, const QVector<QPointF>& points)
    {
        auto* c = new QCPCurve(plot.xAxis, plot.yAxis);
        for (const QPointF& p : points)
            c->addData(p.x(), p.y());
        c->setLineStyle(QCPCurve::lsNone);
        c->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssCircle, 4));
        c->setSelectable(QCP::stDataRange);
        return c;
    }

private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia)); }

    void layersAndDefaults()
    {
        PlotWidget plot;
        QCPLayer* overlay = plot.layer("overlay");
        QCPLayer* overlay2 = plot.layer("overlay2");
        QVERIFY(overlay2);
        QCOMPARE(overlay2->index(), overlay->index() + 1);
        QCOMPARE(plot.layerCount(), 7);
        QCOMPARE(overlay2->mode(), QCPLayer::lmBuffered);
        QCOMPARE(plot.currentLayer()->name(), QString("main"));
        QVERIFY(plot.rangeSelectionRect());
        QCOMPARE(plot.selectionRect()->layer()->name(), QString("overlay"));
        QCOMPARE(plot.curveCount(), 0);
        QVERIFY(!plot.selectionMarker());
        QCOMPARE(plot.selectionMarkerIndex(), qint64(-1));
        QVERIFY(!plot.selectionMarkerCurve());
    }

    void registryFollowsCreationAndRemoval()
    {
        PlotWidget plot;
        QCPCurve* a = new QCPCurve(plot.xAxis, plot.yAxis);
        plot.addGraph(); // graphs are not curves
        QCPCurve* b = new QCPCurve(plot.xAxis, plot.yAxis);
        QCPCurve* c = new QCPCurve(plot.xAxis, plot.yAxis);
        QCOMPARE(plot.curveCount(), 3);
        QCOMPARE(plot.curve(0), a);
        QCOMPARE(plot.curve(1), b);
        QCOMPARE(plot.curve(2), c);

        QTest::ignoreMessage(
            QtDebugMsg,
            "bool QCustomPlot::registerCurve(QCPCurve*) graph already registered with this QCustomPlot");
        QVERIFY(!plot.registerCurve(b));
        QTest::ignoreMessage(QtDebugMsg, "bool QCustomPlot::registerCurve(QCPCurve*) passed graph is zero");
        QVERIFY(!plot.registerCurve(nullptr));
        QCOMPARE(plot.curveCount(), 3);

        QVERIFY(plot.removePlottable(b));
        QCOMPARE(plot.curveCount(), 2);
        QCOMPARE(plot.curve(1), c);
        // Removal through the library's own base function is seen too.
        QVERIFY(static_cast<QCustomPlot&>(plot).removePlottable(a));
        QCOMPARE(plot.curveCount(), 1);
        QCOMPARE(plot.curve(0), c);

        QCPCurve* d = new QCPCurve(plot.xAxis, plot.yAxis);
        QCOMPARE(plot.curve(1), d);
        plot.clearPlottables();
        QCOMPARE(plot.curveCount(), 0);
    }

    void curveOutOfBounds_data()
    {
        QTest::addColumn<int>("index");
        QTest::newRow("negative") << -1;
        QTest::newRow("count") << 2;
        QTest::newRow("far") << 100;
    }
    void curveOutOfBounds()
    {
        QFETCH(int, index);
        PlotWidget plot;
        new QCPCurve(plot.xAxis, plot.yAxis);
        new QCPCurve(plot.xAxis, plot.yAxis);
        QTest::ignoreMessage(
            QtDebugMsg,
            qPrintable(
                QString("QCPCurve* QCustomPlot::curve(int) const index out of bounds: %1").arg(index)));
        QVERIFY(!plot.curve(index));
    }

    void curveOfAnotherPlotIsRefused()
    {
        PlotWidget plot, other;
        QCPCurve* foreign = new QCPCurve(other.xAxis, other.yAxis);
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("graph belongs to another QCustomPlot"));
        QVERIFY(!plot.registerCurve(foreign));
        QCOMPARE(plot.curveCount(), 0);
        QCOMPARE(other.curveCount(), 1);
    }

    void systemFlagsStayOutOfTheLibrary()
    {
        PlotWidget plot;
        QTest::ignoreMessage(QtDebugMsg, "created selection marker");
        plot.setInteractions(QCP::iRangeZoom | QCP::iSelectPlottables | PlotWidget::iRangeSelection);
        QCOMPARE(int(plot.interactions()), 0x20A);
        QCOMPARE(int(static_cast<QCustomPlot&>(plot).interactions()), 0x0A);
        QVERIFY(plot.selectionMarker());
        QCOMPARE(plot.selectionMarker()->layer()->name(), QString("overlay2"));
        QVERIFY(!plot.selectionMarker()->selectable());
        const QPen pen = plot.selectionMarker()->pen();
        QCOMPARE(pen.color(), QColor(Qt::gray));
        QCOMPARE(pen.widthF(), 1.0);
        QCOMPARE(pen.style(), Qt::DashDotLine);
        QCOMPARE(pen.capStyle(), Qt::SquareCap);
        QCOMPARE(pen.joinStyle(), Qt::BevelJoin);
        const QCPLineEnding head = plot.selectionMarker()->head();
        QCOMPARE(head.style(), QCPLineEnding::esLineArrow);
        QCOMPARE(head.width(), 8.0);
        QCOMPARE(head.length(), 10.0);
        QVERIFY(!head.inverted());
        QCOMPARE(plot.selectionMarker()->tail().style(), QCPLineEnding::esNone);
        // Before the first snap the line sits at its default end points, so it is not drawn
        // (no stray arrow from (0, 0) to (1, 1) on a new plot), even when asked to show.
        QCOMPARE(plot.selectionMarker()->start->coords(), QPointF(0, 0));
        QCOMPARE(plot.selectionMarker()->end->coords(), QPointF(1, 1));
        QVERIFY(!plot.selectionMarker()->visible());
        plot.setSelectionMarkerVisible(true);
        QVERIFY(!plot.selectionMarker()->visible());
        QVERIFY(!plot.rangeSelectionRect()->isRectVisible());

        plot.setInteraction(PlotWidget::iKeepSelections, true);
        QCOMPARE(int(plot.interactions()), 0x30A);
        QVERIFY(
            !static_cast<QCustomPlot&>(plot).interactions().testFlag(QCP::iSelectPlottablesBeyondAxisRect));
        QVERIFY(plot.hasInteraction(PlotWidget::iKeepSelections));

        QPointer<QCPItemLine> marker = plot.selectionMarker();
        QTest::ignoreMessage(QtDebugMsg, "deleted selection marker");
        plot.setInteraction(PlotWidget::iRangeSelection, false);
        QVERIFY(marker.isNull());
        QVERIFY(plot.rangeSelectionRect()->isRectVisible());
        QCOMPARE(int(plot.interactions()), 0x10A);
    }

    void markerSnapsToNearestPoint()
    {
        PlotWidget plot;
        layOut(plot);
        QVector<QPointF> points;
        for (int i = 0; i <= 20; ++i)
            points << QPointF(i * 5, 40);
        QCPCurve* c = pointCurve(plot, points);
        QCPCurve* hidden = pointCurve(plot, {QPointF(50, 60)});
        hidden->setSelectable(QCP::stNone); // never carries the marker even when nearest
        plot.replot();
        QTest::ignoreMessage(QtDebugMsg, "created selection marker");
        plot.setInteractions(QCP::iSelectPlottables | PlotWidget::iRangeSelection);

        QVERIFY(!plot.selectionMarker()->visible()); // not yet pointing at anything
        plot.setSelectionMarkerVisible(false);
        move(&plot, pixelOf(plot, 49, 42));
        QVERIFY(!plot.selectionMarker()->visible()); // snapped, but hidden on request
        plot.setSelectionMarkerVisible(true);
        QVERIFY(plot.selectionMarker()->visible());

        QPoint cursor = pixelOf(plot, 51, 58);
        move(&plot, cursor);
        QCOMPARE(plot.selectionMarkerCurve(), c);
        QCOMPARE(plot.selectionMarkerIndex(), qint64(10));
        QCOMPARE(plot.selectionMarker()->end->coords(), QPointF(50, 40));
        QCOMPARE(plot.selectionMarker()->start->coords().x(), plot.xAxis->pixelToCoord(cursor.x()));

        // Removing the curve clears the marker's curve instead of leaving it dangling.
        QVERIFY(plot.removePlottable(c));
        QVERIFY(!plot.selectionMarkerCurve());
        // No selectable curve left: moves keep the marker where it was, no longer drawn.
        move(&plot, pixelOf(plot, 10, 10));
        QVERIFY(!plot.selectionMarker()->visible());
        QVERIFY(!plot.selectionMarkerCurve());
        QCOMPARE(plot.selectionMarkerIndex(), qint64(10));
        QCOMPARE(plot.selectionMarker()->end->coords(), QPointF(50, 40));
    }

    void markerGoesWithThePointer()
    {
        PlotWidget plot;
        layOut(plot);
        QCPCurve* c = pointCurve(plot, {QPointF(20, 40), QPointF(50, 40), QPointF(80, 40)});
        plot.replot();
        QTest::ignoreMessage(QtDebugMsg, "created selection marker");
        plot.setInteractions(QCP::iSelectPlottables | PlotWidget::iRangeSelection);
        move(&plot, pixelOf(plot, 48, 50));
        QVERIFY(plot.selectionMarker()->visible());

        // The pointer leaves the plot: no arrow is left behind, and asking for the marker (a
        // tool chosen on a button off the plot) draws none from the old place.
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(&plot, &leave);
        QVERIFY(!plot.selectionMarker()->visible());
        plot.setSelectionMarkerVisible(true);
        QVERIFY(!plot.selectionMarker()->visible());
        move(&plot, pixelOf(plot, 78, 45));
        QVERIFY(plot.selectionMarker()->visible());
        QCOMPARE(plot.selectionMarker()->start->coords().x(),
                 plot.xAxis->pixelToCoord(pixelOf(plot, 78, 45).x()));

        // Off the axis rectangle nothing is pointed at: hidden, the last point kept.
        move(&plot, QPoint(2, 2));
        QVERIFY(!plot.selectionMarker()->visible());
        QCOMPARE(plot.selectionMarkerCurve(), c);
        QCOMPARE(plot.selectionMarkerIndex(), qint64(2));
        // Hidden on request stays hidden over the curve, and comes back when asked.
        plot.setSelectionMarkerVisible(false);
        move(&plot, pixelOf(plot, 22, 45));
        QVERIFY(!plot.selectionMarker()->visible());
        plot.setSelectionMarkerVisible(true);
        QVERIFY(plot.selectionMarker()->visible());
    }

    void markerTruncatedDistanceRule_data()
    {
        QTest::addColumn<double>("first");
        QTest::addColumn<double>("second");
        QTest::addColumn<int>("winner");
        QTest::newRow("2.7 then 2.5: first stays") << 2.7 << 2.5 << 0;
        QTest::newRow("2.7 then 1.9: second wins") << 2.7 << 1.9 << 1;
        QTest::newRow("3.0 then 2.9: second wins") << 3.0 << 2.9 << 1;
        QTest::newRow("1.5 then 1.2: first stays") << 1.5 << 1.2 << 0;
        QTest::newRow("1.5 then 0.9: second wins") << 1.5 << 0.9 << 1;
    }
    void markerTruncatedDistanceRule()
    {
        QFETCH(double, first);
        QFETCH(double, second);
        QFETCH(int, winner);
        QCOMPARE(curveHitReplacesBest(std::trunc(first), second), winner == 1);

        PlotWidget plot;
        layOut(plot);
        const QPoint cursor(300, 200);
        // One point to the right of the cursor at the first distance, one below at the second.
        auto coord = [&](double px, double py) {
            return QPointF(plot.xAxis->pixelToCoord(px), plot.yAxis->pixelToCoord(py));
        };
        QCPCurve* a = pointCurve(plot, {coord(cursor.x() + first, cursor.y())});
        QCPCurve* b = pointCurve(plot, {coord(cursor.x(), cursor.y() + second)});
        plot.replot();
        QTest::ignoreMessage(QtDebugMsg, "created selection marker");
        plot.setInteractions(QCP::iSelectPlottables | PlotWidget::iRangeSelection);
        move(&plot, cursor);
        QCOMPARE(plot.selectionMarkerCurve(), winner == 0 ? a : b);
        QCOMPARE(plot.selectionMarkerIndex(), qint64(0));
    }

    void clearingItemsLeavesNoDanglingMarker()
    {
        PlotWidget plot;
        layOut(plot);
        QCPCurve* c = pointCurve(plot, {QPointF(20, 20), QPointF(80, 80)});
        QTest::ignoreMessage(QtDebugMsg, "created selection marker");
        plot.setInteractions(QCP::iSelectPlottables | PlotWidget::iRangeSelection);
        plot.clearItems();
        QVERIFY(!plot.selectionMarker());
        plot.setSelectionMarkerVisible(false); // no marker: nothing happens
        // The mode is still on, so the next move brings a fresh marker back.
        QTest::ignoreMessage(QtDebugMsg, "created selection marker");
        move(&plot, pixelOf(plot, 78, 78));
        QVERIFY(plot.selectionMarker());
        QCOMPARE(plot.selectionMarkerCurve(), c);
        QCOMPARE(plot.selectionMarkerIndex(), qint64(1));
        plot.setSelectionMarkerVisible(false);
        QVERIFY(!plot.selectionMarker()->visible());
        plot.replot(); // must not touch a deleted item
    }

    // A batch leaves out every replot asked for while it lives, however it is asked for (a
    // call, a resize, a queued replot), and the outermost batch replots once at its end.
    void replotBatchDrawsOnceAtItsEnd()
    {
        PlotWidget a, b;
        layOut(a);
        a.show();
        QVERIFY(QTest::qWaitForWindowExposed(&a));
        QCoreApplication::processEvents();
        const int widthBefore = a.axisRect()->width();
        int replotsOfA = 0, replotsOfB = 0;
        connect(&a, &QCustomPlot::afterReplot, [&] { ++replotsOfA; });
        connect(&b, &QCustomPlot::afterReplot, [&] { ++replotsOfB; });
        {
            PlotWidget::ReplotBatch outer({&a, &b});
            QVERIFY(a.replotsHeld());
            {
                PlotWidget::ReplotBatch inner({&a});
                a.xAxis->setRange(0, 50);
                a.replot();
                a.resize(a.width() + 40, a.height());
                a.replot(QCustomPlot::rpQueuedReplot);
            }
            // The inner batch was not the outermost one: still nothing drawn.
            QCOMPARE(replotsOfA, 0);
            QVERIFY(a.replotsHeld());
            b.replot();
            QCOMPARE(replotsOfB, 0);
        }
        QCOMPARE(replotsOfA, 1);
        QCOMPARE(replotsOfB, 1);
        QVERIFY(!a.replotsHeld());
        // What was asked for meanwhile shows: the layout has the new width.
        QCOMPARE(a.axisRect()->width(), widthBefore + 40);
        // Replots go on as before afterwards (the queued one asked for in the batch included).
        a.replot();
        QCOMPARE(replotsOfA, 2);
        QCoreApplication::processEvents();
        a.replot(QCustomPlot::rpQueuedReplot);
        QTRY_VERIFY(replotsOfA >= 4);

        // A plot that goes while a batch holds it is simply left out at the end.
        auto* gone = new PlotWidget;
        {
            PlotWidget::ReplotBatch batch({gone, &a});
            delete gone;
        }
        QVERIFY(!a.replotsHeld());
    }

    // A batch held across events (a tab's curves made on a worker, a unit change in steps):
    // a queued replot that comes due meanwhile is left out, and once the batch ends, dismissed
    // or not, a queued replot asked for draws the plot (it was dropped as already queued, and a
    // new tab stayed blank until a wheel step).
    void queuedReplotDrawsAfterABatchHeldAcrossEvents()
    {
        for (const bool dismissed : {true, false}) {
            PlotWidget plot;
            layOut(plot);
            plot.show();
            QVERIFY(QTest::qWaitForWindowExposed(&plot));
            QCoreApplication::processEvents();
            int replots = 0;
            const QMetaObject::Connection counted =
                connect(&plot, &QCustomPlot::afterReplot, [&] { ++replots; });
            auto batch = std::make_unique<PlotWidget::ReplotBatch>(std::initializer_list<PlotWidget*>{&plot});
            plot.resize(plot.width() + 30, plot.height()); // queues a replot
            plot.replot(QCustomPlot::rpQueuedReplot);
            for (int i = 0; i < 5; ++i)
                QCoreApplication::processEvents(); // it comes due while held
            QCOMPARE(replots, 0);
            if (dismissed)
                batch->dismiss();
            batch.reset();
            const int atEnd = replots;
            plot.replot(QCustomPlot::rpQueuedReplot);
            QTRY_VERIFY2(replots > atEnd, dismissed ? "dismissed" : "ended");
            disconnect(counted);
        }
    }

    // Wheel steps in, then as many out, with the pointer left in place: each step zooms both axes
    // and the steps out give the view back, also with the pointer on an axis's tick marks inside
    // the rectangle, over the tick labels beside it, and where a step in widens the tick labels
    // past the pointer (the library zooms the axis under the pointer alone: a step in over the
    // rectangle and a step out over the labels left x zoomed out one step too far).
    void wheelInThenOutGivesTheViewBack_data()
    {
        QTest::addColumn<QPointF>("at"); // pixels from the axis rectangle's bottom left corner
        QTest::addColumn<int>("steps");
        QTest::newRow("inside, away from the axes") << QPointF(200, -150) << 3;
        QTest::newRow("on the left axis's tick marks") << QPointF(2, -150) << 1;
        QTest::newRow("over the left tick labels") << QPointF(-12, -150) << 2;
        QTest::newRow("over the bottom tick labels") << QPointF(200, 10) << 2;
        QTest::newRow("5 px inside the left edge, three steps") << QPointF(5, -150) << 3;
    }
    void wheelInThenOutGivesTheViewBack()
    {
        QFETCH(QPointF, at);
        QFETCH(int, steps);
        PlotWidget plot;
        layOut(plot);
        plot.setInteractions(QCP::iRangeZoom);
        // Narrow ticks at first: a few steps in give y tick labels with more digits.
        plot.xAxis->setRange(0, 100);
        plot.yAxis->setRange(0, 100);
        plot.replot();
        plot.replot();
        const QRect rect = plot.axisRect()->rect();
        const QPoint pointer = (QPointF(rect.bottomLeft()) + at).toPoint();
        const QCPRange x0 = plot.xAxis->range(), y0 = plot.yAxis->range();
        auto wheel = [&](int delta) {
            QWheelEvent e(QPointF(pointer), QPointF(plot.mapToGlobal(pointer)), QPoint(), QPoint(0, delta),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(&plot, &e);
        };
        for (int i = 0; i < steps; ++i) {
            const double xSize = plot.xAxis->range().size(), ySize = plot.yAxis->range().size();
            wheel(120);
            QVERIFY2(std::abs(plot.xAxis->range().size() / xSize - 0.85) < 1e-9,
                     qPrintable(
                         QStringLiteral("step %1: x by %2").arg(i).arg(plot.xAxis->range().size() / xSize)));
            QVERIFY2(std::abs(plot.yAxis->range().size() / ySize - 0.85) < 1e-9,
                     qPrintable(
                         QStringLiteral("step %1: y by %2").arg(i).arg(plot.yAxis->range().size() / ySize)));
        }
        for (int i = 0; i < steps; ++i)
            wheel(-120);
        QVERIFY2(std::abs(plot.xAxis->range().size() - x0.size()) < 1e-9 * x0.size(),
                 qPrintable(QStringLiteral("x %1 … %2 from %3 … %4")
                                .arg(plot.xAxis->range().lower)
                                .arg(plot.xAxis->range().upper)
                                .arg(x0.lower)
                                .arg(x0.upper)));
        QVERIFY(std::abs(plot.yAxis->range().size() - y0.size()) < 1e-9 * y0.size());
    }

    // Laid out without drawing: the after-layout work is done (labels placed), nothing is drawn;
    // while replots are held, not even that.
    void layOutWithoutDrawing()
    {
        PlotWidget plot;
        plot.setViewport(QRect(0, 0, 400, 300));
        plot.replot();
        int layouts = 0, replots = 0;
        connect(&plot, &QCustomPlot::afterLayout, [&] { ++layouts; });
        connect(&plot, &QCustomPlot::afterReplot, [&] { ++replots; });
        const int widthBefore = plot.axisRect()->width();
        plot.setViewport(QRect(0, 0, 480, 300));
        plot.layOutWithoutDrawing();
        QCOMPARE(layouts, 1);
        QCOMPARE(replots, 0);
        QCOMPARE(plot.axisRect()->width(), widthBefore + 80);
        {
            PlotWidget::ReplotBatch batch({&plot});
            plot.layOutWithoutDrawing();
            QCOMPARE(layouts, 1);
        }
        QCOMPARE(replots, 1);
    }
};

QTEST_MAIN(TestPlotWidget)
#include "tst_plotwidget.moc"
