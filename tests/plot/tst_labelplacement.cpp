// Guards the label-against-line geometry that keeps value labels readable: a text standing on an
// arrow's head counted as clear ("1.4800мм" read as ".4800мм"), touching or distant shapes
// miscounted, a placer that keeps a covered spot while a clear one is offered, and labels of
// different measurements lying on each other, on another measurement's line or on the trace; a
// label pushed off the plot or cut at its edge ("1.8410мм" read as "8410мм"), and one left under
// the lines of a measurement drawn after it.
#include "labelplacement.h"
#include "plottesthelpers.h"
#include "plotwidget.h"

#include <QtTest>

#include <cmath>

class TestLabelPlacement : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia)); }

    // A unit square against strokes: inside, crossing, beside, and wide strokes reaching it.
    void clearanceOfShapes_data()
    {
        QTest::addColumn<QPointF>("from");
        QTest::addColumn<QPointF>("to");
        QTest::addColumn<double>("halfWidth");
        QTest::addColumn<double>("expected");
        QTest::newRow("inside") << QPointF(2, 2) << QPointF(3, 3) << 0.5 << -0.5;
        QTest::newRow("crossing") << QPointF(-5, 2.5) << QPointF(15, 2.5) << 0.5 << -0.5;
        QTest::newRow("3 px to the right") << QPointF(13, -5) << QPointF(13, 15) << 0.5 << 2.5;
        QTest::newRow("diagonal corner") << QPointF(13, 13) << QPointF(20, 20) << 0.0 << std::hypot(3.0, 3.0);
        QTest::newRow("wide stroke reaches") << QPointF(12, -5) << QPointF(12, 15) << 4.0 << -2.0;
    }
    void clearanceOfShapes()
    {
        QFETCH(QPointF, from);
        QFETCH(QPointF, to);
        QFETCH(double, halfWidth);
        QFETCH(double, expected);
        const QPolygonF square({QPointF(0, 0), QPointF(10, 0), QPointF(10, 10), QPointF(0, 10)});
        QVERIFY(std::abs(strokeClearance(square, {{from, to, halfWidth}}) - expected) < 1e-9);
        QVERIFY(std::isinf(strokeClearance(square, {})));
    }

    // The fault as seen: a label centred over the cursor just right of an arrow's tip stands on
    // the head; the placer, offered the corners around the cursor, takes one clear of it.
    void labelOffTheArrowHead()
    {
        PlotWidget plot;
        PlotTest::layOut(plot);
        plot.xAxis->setRange(0, 10);
        plot.yAxis->setRange(0, 10);
        plot.replot();
        auto* arrow = new QCPItemLine(&plot);
        arrow->setHead(QCPLineEnding(QCPLineEnding::esSpikeArrow, 8, 10, false));
        arrow->start->setCoords(2, 5);
        arrow->end->setCoords(6, 5);
        auto* label = new QCPItemText(&plot);
        label->setText("\n1.4800мм");
        const QPointF cursor(6.1, 5);
        label->position->setCoords(cursor);
        label->setPositionAlignment(Qt::AlignHCenter | Qt::AlignBottom);
        QVERIFY(labelClearance(label, {arrow}) < 0);

        LabelPlacer placer(label, {arrow});
        const QPointF away = arrow->end->pixelPosition() - arrow->start->pixelPosition();
        QVector<LabelSpot> spots{{cursor, Qt::AlignHCenter | Qt::AlignBottom, QPointF()}};
        spots += cornerSpotsAway(cursor, away, 4);
        placer.setSpots(spots);
        QVERIFY(placer.chosenSpot() > 0);
        QVERIFY(labelClearance(label, {arrow}) >= LabelPlacer::kLabelGap);
        // The corner facing away from the arrow: the text to the right of the cursor, above it.
        QCOMPARE(placer.chosenSpot(), 1);
        QCOMPARE(label->positionAlignment(), Qt::AlignLeft | Qt::AlignBottom);
        // A hidden line covers nothing.
        arrow->setVisible(false);
        QVERIFY(itemStrokes(arrow).isEmpty());
    }

    // Two rectangles: apart, touching, overlapping, one holding the other.
    void clearanceOfPolygons_data()
    {
        QTest::addColumn<QRectF>("other");
        QTest::addColumn<double>("expected");
        QTest::newRow("3 px right") << QRectF(13, 0, 5, 10) << 3.0;
        QTest::newRow("overlapping") << QRectF(8, 2, 5, 5) << -1.0;
        QTest::newRow("inside") << QRectF(2, 2, 3, 3) << -1.0;
        QTest::newRow("around") << QRectF(-5, -5, 30, 30) << -1.0;
    }
    void clearanceOfPolygons()
    {
        QFETCH(QRectF, other);
        QFETCH(double, expected);
        const QPolygonF square({QPointF(0, 0), QPointF(10, 0), QPointF(10, 10), QPointF(0, 10)});
        const QPolygonF b({other.topLeft(), other.topRight(), other.bottomRight(), other.bottomLeft()});
        QVERIFY(std::abs(polygonClearance(square, b) - expected) < 1e-9);
    }

    // The first spot, clear of the label's own line, lies on another measurement's label, the
    // next on another measurement's line, the next on the trace: the placer passes all three
    // by and the label ends clear of everything.
    void labelClearOfOtherItemsAndCurves()
    {
        PlotWidget plot;
        PlotTest::layOut(plot);
        plot.xAxis->setRange(0, 10);
        plot.yAxis->setRange(0, 10);
        auto* trace = new QCPCurve(plot.xAxis, plot.yAxis);
        trace->setData({0, 1}, {0, 10}, {3, 3});
        plot.replot();
        auto* own = new QCPItemLine(&plot);
        own->start->setCoords(1, 8);
        own->end->setCoords(1, 9);
        auto* label = new QCPItemText(&plot);
        label->setText("30.0000°");
        auto* other = new QCPItemText(&plot);
        other->setText("60.0000°");
        other->setPositionAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        other->position->setCoords(5, 8);
        auto* otherLine = new QCPItemLine(&plot);
        otherLine->start->setCoords(4.5, 6.5);
        otherLine->end->setCoords(8, 6.5);
        const Qt::Alignment left = Qt::AlignLeft | Qt::AlignVCenter;
        const QVector<LabelSpot> spots{{QPointF(5, 8), left, QPointF()},
                                       {QPointF(5, 6.5), left, QPointF()},
                                       {QPointF(5, 3), left, QPointF()},
                                       {QPointF(5, 4.8), left, QPointF()}};
        LabelPlacer placer(label, {own});
        placer.setSpots(spots);
        QCOMPARE(placer.chosenSpot(), 3);
        const PlotObstacles everything = plotObstacles(&plot, label, {own}, QRectF(0, 0, 2000, 2000));
        QCOMPARE(everything.texts.size(), 1);
        QVERIFY(obstacleClearance(textItemCorners(label), everything) >= LabelPlacer::kLabelGap);

        // Nowhere clear among the spots: moved off by text heights until it is.
        placer.setSpots({spots.at(0)});
        QVERIFY(placer.chosenSpot() > 0);
        QVERIFY(obstacleClearance(textItemCorners(label),
                                  plotObstacles(&plot, label, {own}, QRectF(0, 0, 2000, 2000))) >=
                LabelPlacer::kLabelGap);
        // A hidden label is no obstacle.
        other->setVisible(false);
        QVERIFY(plotObstacles(&plot, label, {own}, QRectF(0, 0, 2000, 2000)).texts.isEmpty());
    }

    // A dimension at each edge of the plot, its spots off the plot first (an empty place there
    // used to win): after every replot and zoom the text stands whole inside the axis rectangle,
    // clear where a place inside is free, and marked as overlapping where none is.
    void labelsStayWholeInsideTheAxisRect_data()
    {
        QTest::addColumn<QPointF>("from");
        QTest::addColumn<QPointF>("to");
        QTest::newRow("left edge") << QPointF(0.5, 2) << QPointF(0.5, 8);
        QTest::newRow("right edge") << QPointF(99.5, 2) << QPointF(99.5, 8);
        QTest::newRow("top edge") << QPointF(40, 99.5) << QPointF(60, 99.5);
        QTest::newRow("bottom left corner") << QPointF(0.2, 0.2) << QPointF(3, 0.2);
    }
    void labelsStayWholeInsideTheAxisRect()
    {
        QFETCH(QPointF, from);
        QFETCH(QPointF, to);
        PlotWidget plot;
        PlotTest::layOut(plot);
        auto* dimension = new QCPItemLine(&plot);
        dimension->start->setCoords(from);
        dimension->end->setCoords(to);
        auto* label = new QCPItemText(&plot);
        label->setText("Высота\n1.8410мм");
        const QPointF middle = (from + to) / 2;
        const Qt::Alignment sides[] = {Qt::AlignRight | Qt::AlignVCenter, Qt::AlignLeft | Qt::AlignVCenter,
                                       Qt::AlignHCenter | Qt::AlignBottom, Qt::AlignHCenter | Qt::AlignTop};
        QVector<LabelSpot> spots;
        for (Qt::Alignment a : sides)
            spots.append({middle, a, QPointF()});
        LabelPlacer placer(label, {dimension});
        placer.setSpots(spots);
        auto inside = [&] {
            return QRectF(plot.axisRect()->rect())
                .adjusted(-0.5, -0.5, 0.5, 0.5)
                .contains(textItemCorners(label).boundingRect());
        };
        QVERIFY2(inside(), qPrintable(QString::number(placer.chosenSpot())));
        QVERIFY(!placer.overlapping());
        QVERIFY(labelClearance(label, {dimension}) >= LabelPlacer::kLabelGap);
        // Zoomed out and in about the dimension, resized: placed again, still inside.
        for (double factor : {4.0, 0.5, 0.1}) {
            plot.xAxis->scaleRange(factor, middle.x());
            plot.yAxis->scaleRange(factor, middle.y());
            plot.replot();
            QVERIFY2(inside(), qPrintable(QString::number(factor)));
        }
        plot.xAxis->setRange(0, 100);
        plot.yAxis->setRange(0, 100);
        plot.setViewport(QRect(0, 0, 300, 500));
        plot.replot();
        QVERIFY(inside());

        // A plot with no free place inside: the text still inside, marked as overlapping.
        auto* blocker = new QCPItemText(&plot);
        blocker->setText(QString(40, QChar('W')) + QString("\nW\nW\nW\nW\nW\nW\nW\nW\nW\nW\nW"));
        blocker->setFont(QFont(blocker->font().family(), 60));
        blocker->position->setType(QCPItemPosition::ptAxisRectRatio);
        blocker->position->setCoords(0.5, 0.5);
        plot.replot();
        QVERIFY(inside());
        QVERIFY(placer.overlapping());
    }

    // A measurement zoomed out of view keeps its label out of view (not cut at the plot's edge,
    // not pinned there), and it comes back beside its line when the view returns.
    void labelOfAMeasurementOutOfView()
    {
        PlotWidget plot;
        PlotTest::layOut(plot);
        auto* dimension = new QCPItemLine(&plot);
        dimension->start->setCoords(50, 40);
        dimension->end->setCoords(50, 60);
        auto* label = new QCPItemText(&plot);
        label->setText("L_13\n20.0000мм");
        LabelPlacer placer(label, {dimension});
        placer.setSpots({{QPointF(50, 50), Qt::AlignLeft | Qt::AlignVCenter, QPointF(4, 0)},
                         {QPointF(50, 50), Qt::AlignRight | Qt::AlignVCenter, QPointF(-4, 0)}});
        const QRectF rect(plot.axisRect()->rect());
        for (double lower : {50.2, 49.0 - 25.0, 52.0}) {
            plot.xAxis->setRange(lower, lower + 25);
            plot.replot();
            const QRectF box = textItemCorners(label).boundingRect();
            const bool whole = rect.adjusted(-0.5, -0.5, 0.5, 0.5).contains(box);
            QVERIFY2(whole || !box.intersects(rect), qPrintable(QString::number(lower)));
        }
        plot.xAxis->setRange(0, 100);
        plot.replot();
        QVERIFY(rect.contains(textItemCorners(label).boundingRect()));
        QVERIFY(labelClearance(label, {dimension}) >= LabelPlacer::kLabelGap);
    }

    // A label placed first, then another measurement's line drawn over it (its items made
    // before, only moved now): the next replot places the label again, clear of that line.
    void laterStrokesOverALabelPlaceItAgain()
    {
        PlotWidget plot;
        PlotTest::layOut(plot);
        auto* own = new QCPItemLine(&plot);
        own->start->setCoords(20, 50);
        own->end->setCoords(40, 50);
        auto* label = new QCPItemText(&plot);
        label->setText("Длина\n20.0000мм");
        LabelPlacer placer(label, {own});
        placer.setSpots({{QPointF(30, 50), Qt::AlignHCenter | Qt::AlignBottom, QPointF(0, -4)},
                         {QPointF(30, 50), Qt::AlignHCenter | Qt::AlignTop, QPointF(0, 4)}});
        QCOMPARE(placer.chosenSpot(), 0);
        auto* later = new QCPItemLine(&plot);
        later->setHead(QCPLineEnding::esSpikeArrow);
        later->start->setCoords(0, 0);
        later->end->setCoords(0, 1);
        plot.replot();
        QCOMPARE(placer.chosenSpot(), 0);
        // The later dimension line now runs through the label's text.
        const QRectF box = textItemCorners(label).boundingRect();
        const QPointF centre(plot.xAxis->pixelToCoord(box.center().x()),
                             plot.yAxis->pixelToCoord(box.center().y()));
        later->start->setCoords(0, centre.y());
        later->end->setCoords(100, centre.y());
        QVERIFY(labelClearance(label, {later}) < 0);
        plot.replot();
        QVERIFY(labelClearance(label, {later}) >= LabelPlacer::kLabelGap);
        QVERIFY(labelClearance(label, {own}) >= LabelPlacer::kLabelGap);
        QCOMPARE(placer.chosenSpot(), 1);
        // The selection marker, which follows the pointer, is nothing to keep clear of.
        plot.setInteractions(PlotWidget::iRangeSelection);
        QVERIFY(plot.selectionMarker());
        plot.selectionMarker()->start->setCoords(0, 45);
        plot.selectionMarker()->end->setCoords(100, 45);
        plot.selectionMarker()->setVisible(true);
        plot.replot();
        placer.place();
        QCOMPARE(placer.chosenSpot(), 1);
    }
};

QTEST_MAIN(TestLabelPlacement)
#include "tst_labelplacement.moc"
