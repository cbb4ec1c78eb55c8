// Guards the label-against-line geometry that keeps value labels readable: a text standing on an
// arrow's head counted as clear ("1.4800мм" read as ".4800мм"), touching or distant shapes
// miscounted, a placer that keeps a covered spot while a clear one is offered, and labels of
// different measurements lying on each other, on another measurement's line or on the trace; a
// label pushed off the plot or cut at its edge ("1.8410мм" read as "8410мм"), and one left under
// the lines of a measurement drawn after it; straight lines run through labels; replots that
// place every label again for a change far from it (or for an item standing nowhere), labels
// placing each other in turn; a label far from its element with nothing joining them; a rough
// long curve seen only in part by a label's region, a curve's change missed between two sampled
// points, and a label standing nearer another measurement's element than its own; labels searched
// a place at every move of a drag; a large text with no room drawn over lines instead of smaller.
#include "curveindex.h"
#include "labelboard.h"
#include "labelplacement.h"
#include "outlineshapes.h"
#include "plottesthelpers.h"
#include "plotwidget.h"
#include "tracecurve.h"

#include <QtTest>

#include <random>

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

    // The quick test of room answers as the full measure does, for rotated texts among strokes
    // and texts at every distance (near the threshold too), also with no room asked.
    void clearOfAgreesWithTheClearance()
    {
        std::mt19937 random(7);
        std::uniform_real_distribution<double> at(0.0, 120.0), turn(0.0, 6.3), width(0.0, 3.0);
        auto box = [&](QPointF c) {
            const double a = turn(random), w = 4 + width(random) * 5, h = 3 + width(random) * 2;
            QPolygonF p;
            for (QPointF k : {QPointF(-w, -h), QPointF(w, -h), QPointF(w, h), QPointF(-w, h)})
                p << c + QPointF(k.x() * std::cos(a) - k.y() * std::sin(a),
                                 k.x() * std::sin(a) + k.y() * std::cos(a));
            return p;
        };
        int clear = 0, notClear = 0;
        for (int round = 0; round < 400; ++round) {
            const QPolygonF text = box(QPointF(60, 60));
            PlotObstacles around;
            for (int i = 0; i < 3; ++i)
                around.strokes.append(
                    {QPointF(at(random), at(random)), QPointF(at(random), at(random)), width(random)});
            for (int i = 0; i < 1; ++i)
                around.texts.append(box(QPointF(at(random), at(random))));
            for (double room : {0.0, 2.5, 8.0}) {
                const bool expected = obstacleClearance(text, around) >= room;
                QCOMPARE(clearOf(text, around, room), expected);
                (expected ? clear : notClear)++;
            }
        }
        QVERIFY2(clear > 50 && notClear > 50,
                 qPrintable(QString("%1 clear, %2 not").arg(clear).arg(notClear)));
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

    // While a selection is dragged no label looks for a place (each move would cost the search
    // for every label near what moved); the drag's end places them among all it changed, and a
    // drag called off does too.
    void labelsWaitForTheEndOfADrag()
    {
        for (bool cancelled : {false, true}) {
            PlotWidget plot;
            PlotTest::layOut(plot);
            plot.setInteractions(QCP::iSelectPlottables);
            plot.setSelectionRectMode(int(PlotWidget::srmSelectRealtime));
            auto* label = new QCPItemText(&plot);
            label->setText("Длина\n20.0000мм");
            LabelPlacer placer(label, {});
            const QVector<LabelSpot> spots{
                {QPointF(30, 50), Qt::AlignHCenter | Qt::AlignBottom, QPointF(0, -4)},
                {QPointF(30, 50), Qt::AlignHCenter | Qt::AlignTop, QPointF(0, 4)}};
            placer.setSpots(spots);
            QCOMPARE(placer.chosenSpot(), 0);
            LabelBoard* board = LabelBoard::of(&plot);
            const QPoint from = PlotTest::pixelOf(plot, 60, 20);
            PlotTest::press(&plot, from);
            PlotTest::move(&plot, from + QPoint(30, 10), Qt::LeftButton);
            QVERIFY(board->isHeld());
            // A line drawn meanwhile through the label's first place: the label stays there.
            const QRectF box = textItemCorners(label).boundingRect();
            auto* line = new QCPItemLine(&plot);
            const double y = plot.yAxis->pixelToCoord(box.center().y());
            line->start->setCoords(0, y);
            line->end->setCoords(100, y);
            plot.replot();
            QCOMPARE(placer.chosenSpot(), 0);
            placer.place(); // as a measurement moved by the drag asks: its first place, for now
            QCOMPARE(placer.chosenSpot(), -1);
            QVERIFY(labelClearance(label, {line}) < 0);
            if (cancelled)
                plot.setSelectionRectMode(int(PlotWidget::srmNone));
            else
                PlotTest::release(&plot, from + QPoint(30, 10));
            QVERIFY(!board->isHeld());
            QTRY_COMPARE(placer.chosenSpot(), 1);
            QVERIFY(labelClearance(label, {line}) >= LabelPlacer::kLabelGap);
        }
    }

    // Where the placer computes a text's corners without moving it, they are where the library
    // puts them, for every alignment and a turned text.
    void textBoxShapeAsTheLibraryLaysItOut_data()
    {
        QTest::addColumn<int>("alignment");
        QTest::addColumn<double>("rotation");
        const int aligns[] = {int(Qt::AlignLeft | Qt::AlignTop), int(Qt::AlignHCenter | Qt::AlignBottom),
                              int(Qt::AlignRight | Qt::AlignVCenter),
                              int(Qt::AlignHCenter | Qt::AlignVCenter)};
        for (int a : aligns)
            for (double r : {0.0, 90.0, -33.0})
                QTest::addRow("alignment %d, %g°", a, r) << a << r;
    }
    void textBoxShapeAsTheLibraryLaysItOut()
    {
        QFETCH(int, alignment);
        QFETCH(double, rotation);
        PlotWidget plot;
        PlotTest::layOut(plot);
        auto* label = new QCPItemText(&plot);
        label->setText("Высота\n1.8410мм");
        label->setRotation(rotation);
        label->setPositionAlignment(Qt::Alignment(alignment));
        label->position->setCoords(40.3, 61.7);
        const QPolygonF expected = textItemCorners(label);
        const QPolygonF corners =
            TextBoxShape(label).cornersAt(label->position->pixelPosition(), Qt::Alignment(alignment));
        QCOMPARE(corners.size(), 4);
        for (int i = 0; i < 4; ++i)
            QVERIFY2(QLineF(corners.at(i), expected.at(i)).length() < 1e-6, qPrintable(QString::number(i)));
    }

    // The pieces of a long wavy line with gaps near a place: every segment of the line that
    // passes there lies inside a piece, however the index groups the points; far fewer pieces
    // than points; nothing for a place the line misses.
    void curvePiecesCoverTheLineNearAPlace()
    {
        QVector<QPointF> points;
        for (int i = 0; i < 20000; ++i)
            points.append(i == 5003 ? QPointF(qQNaN(), 0)
                                    : QPointF(i * 0.005, std::sin(i * 0.01) + 0.2 * std::sin(i * 0.7)));
        const CurveIndex index(points);
        auto toPixel = [](QPointF p) { return QPointF(p.x() * 10, 300 - p.y() * 100); };
        const QRectF region(240, 150, 30, 250); // pixels: x 24 … 27
        const QRectF plotRegion(24, -1.0, 3, 2.5);
        QVector<CurveIndex::Piece> pieces;
        index.pieces(plotRegion, toPixel, 2.0, [&](const CurveIndex::Piece& p) { pieces.append(p); });
        QVERIFY(!pieces.isEmpty());
        QVERIFY2(pieces.size() < 1000, qPrintable(QString::number(pieces.size())));
        auto covered = [&](QPointF q) {
            for (const CurveIndex::Piece& p : pieces) {
                const QPointF ab = p.to - p.from;
                const double len2 = QPointF::dotProduct(ab, ab);
                const double t =
                    len2 > 0 ? std::clamp(QPointF::dotProduct(q - p.from, ab) / len2, 0.0, 1.0) : 0.0;
                if (QLineF(q, p.from + ab * t).length() <= p.radius + 1e-6)
                    return true;
            }
            return false;
        };
        for (int i = 1; i < points.size(); ++i) {
            const QPointF a = points.at(i - 1), b = points.at(i);
            if (std::isnan(a.x()) || std::isnan(b.x()))
                continue;
            for (double t : {0.0, 0.5, 1.0}) {
                const QPointF q = toPixel(a + (b - a) * t);
                if (region.contains(q))
                    QVERIFY2(covered(q), qPrintable(QString::number(i)));
            }
        }
        int none = 0;
        index.pieces(QRectF(24, 5, 3, 1), toPixel, 2.0, [&](const CurveIndex::Piece&) { ++none; });
        QCOMPARE(none, 0);
    }

    // A horizontal, a vertical and a slanting straight line through the spot a label would take
    // first: it takes one clear of all three; the line is a stroke across the axis rectangle.
    void straightLinesAreObstacles()
    {
        PlotWidget plot;
        PlotTest::layOut(plot);
        auto* own = new QCPItemLine(&plot);
        own->start->setCoords(40, 50);
        own->end->setCoords(60, 50);
        auto* label = new QCPItemText(&plot);
        label->setText("Длина\n20.0000мм");
        QList<QCPAbstractItem*> straight;
        for (const QLineF& l : {QLineF(0, 54, 1, 54), QLineF(50, 0, 50, 1), QLineF(30, 40, 70, 60)}) {
            auto* line = new QCPItemStraightLine(&plot);
            line->point1->setCoords(l.p1());
            line->point2->setCoords(l.p2());
            straight.append(line);
        }
        const QVector<StrokeShape> strokes = itemStrokes(straight.first());
        QCOMPARE(strokes.size(), 1);
        const QRectF rect(plot.axisRect()->rect());
        QVERIFY(std::abs(QLineF(strokes.first().from, strokes.first().to).length() - rect.width()) < 2.0);
        LabelPlacer placer(label, {own});
        placer.setSpots({{QPointF(50, 50), Qt::AlignHCenter | Qt::AlignBottom, QPointF(0, -4)},
                         {QPointF(50, 50), Qt::AlignHCenter | Qt::AlignTop, QPointF(0, 4)},
                         {QPointF(20, 80), Qt::AlignHCenter | Qt::AlignTop, QPointF(0, 4)}});
        QCOMPARE(placer.chosenSpot(), 2);
        QVERIFY(labelClearance(label, straight) >= LabelPlacer::kLabelGap);
    }

    // A drawing's outlines are lines to keep clear of: a segment and an arc through the spots a
    // label would take first, it takes the one clear of both.
    void drawingOutlinesAreObstacles()
    {
        PlotWidget plot;
        PlotTest::layOut(plot);
        auto* own = new QCPItemLine(&plot);
        own->start->setCoords(40, 50);
        own->end->setCoords(60, 50);
        auto* outlines = new OutlineShapes(&plot);
        OutlineShape segment;
        segment.a = QPointF(30, 54);
        segment.b = QPointF(70, 54);
        OutlineShape arc;
        arc.kind = OutlineShape::Arc;
        arc.a = QPointF(40, 40);
        arc.b = QPointF(60, 48); // an ellipse whose lower half runs under the line
        outlines->setShapes({segment, arc});
        plot.replot();
        auto* label = new QCPItemText(&plot);
        label->setText("Длина\n20.0000мм");
        LabelPlacer placer(label, {own});
        placer.setSpots({{QPointF(50, 50), Qt::AlignHCenter | Qt::AlignBottom, QPointF(0, -4)},
                         {QPointF(50, 50), Qt::AlignHCenter | Qt::AlignTop, QPointF(0, 4)},
                         {QPointF(20, 80), Qt::AlignHCenter | Qt::AlignTop, QPointF(0, 4)}});
        QCOMPARE(placer.chosenSpot(), 2);
        const QVector<StrokeShape> strokes = outlineStrokes(outlines, QRectF(plot.axisRect()->rect()));
        QVERIFY(strokes.size() > 2);
        QVERIFY(strokeClearance(textItemCorners(label), strokes) >= LabelPlacer::kLabelGap);
    }

    // A value by the plot's edge (a height measured at the plot's left end, its label put
    // between the line and the axis) never stands on the axis's tick marks: they would read as
    // part of it, and it as the axis's.
    void labelByTheEdgeOffTheTicks()
    {
        PlotWidget plot;
        PlotTest::layOut(plot);
        const double edge = plot.axisRect()->left();
        // The line 24 px from the axis: the text between them reaches the axis's edge.
        const double x = plot.xAxis->pixelToCoord(edge + 24);
        auto* dimension = new QCPItemLine(&plot);
        dimension->start->setCoords(x, 40);
        dimension->end->setCoords(x, 60);
        auto* label = new QCPItemText(&plot);
        label->setText("20.0000мм");
        label->setRotation(-90);
        LabelPlacer placer(label, {dimension});
        placer.setSpots({{QPointF(x, 50), Qt::AlignHCenter | Qt::AlignBottom, QPointF(0, -3)}});
        plot.replot();
        QVERIFY(!placer.overlapping());
        const QPolygonF text = textItemCorners(label);
        QVERIFY2(text.boundingRect().left() < edge + 6, qPrintable(QStringLiteral("%1 %2 %3 spot %4")
                                                                       .arg(text.boundingRect().left())
                                                                       .arg(text.boundingRect().right())
                                                                       .arg(edge)
                                                                       .arg(placer.chosenSpot())));
        const QCPAxis* axis = plot.yAxis;
        QVector<StrokeShape> ticks;
        for (double at : axis->tickVector())
            ticks.append({QPointF(edge - axis->tickLengthOut(), axis->coordToPixel(at)),
                          QPointF(edge + axis->tickLengthIn(), axis->coordToPixel(at)), 0.5});
        QVERIFY(!ticks.isEmpty());
        QVERIFY2(strokeClearance(text, ticks) > 0.0,
                 qPrintable(QString::number(strokeClearance(text, ticks))));
    }

    // No label stands in a region kept out (a deviation band's box: a value there reads as the
    // band's) unless its element lies there (the band's own values).
    void labelsKeepOutOfKeptOutRegions()
    {
        PlotWidget plot;
        PlotTest::layOut(plot);
        const QRectF box(plot.xAxis->coordToPixel(30), plot.yAxis->coordToPixel(60),
                         plot.xAxis->coordToPixel(70) - plot.xAxis->coordToPixel(30),
                         plot.yAxis->coordToPixel(40) - plot.yAxis->coordToPixel(60));
        const int key = LabelBoard::of(&plot)->addKeepOut([box] { return box; });
        auto* other = new QCPItemText(&plot);
        other->setText("Длина\n1.7000мм");
        LabelPlacer otherPlacer(other, {});
        otherPlacer.setElement(QPointF(50, 52));
        otherPlacer.setSpots({{QPointF(50, 52), Qt::AlignHCenter | Qt::AlignBottom, QPointF()}});
        // Its element in the box: it stands where it was put.
        QCOMPARE(otherPlacer.chosenSpot(), 0);
        auto* outside = new QCPItemText(&plot);
        outside->setText("Длина\n5.5208мм");
        LabelPlacer outsidePlacer(outside, {});
        outsidePlacer.setElement(QPointF(50, 35));
        outsidePlacer.setSpots({{QPointF(50, 45), Qt::AlignHCenter | Qt::AlignVCenter, QPointF()}});
        QVERIFY(!outsidePlacer.overlapping());
        QVERIFY2(!textItemCorners(outside).boundingRect().intersects(box),
                 qPrintable(QString::number(outsidePlacer.chosenSpot())));
        LabelBoard::of(&plot)->removeKeepOut(key);
    }

    // Replots place only what changed: none for a replot alone (with an item standing nowhere
    // on the plot), the one label near an item moved, every label once after a zoom (and none
    // again at the replot after it), and a label moved by its own placing never makes the
    // others be placed again.
    void replotsPlaceOnlyWhatChanged()
    {
        PlotWidget plot;
        PlotTest::layOut(plot);
        auto* trace = new QCPCurve(plot.xAxis, plot.yAxis);
        QVector<double> xs, ys;
        for (int i = 0; i <= 2000; ++i) {
            xs.append(i * 0.05);
            ys.append(50 + 30 * std::sin(i * 0.01));
        }
        trace->setData(xs, ys);
        auto* nowhere = new QCPItemLine(&plot);
        nowhere->start->setCoords(qQNaN(), 3);
        nowhere->end->setCoords(4, qInf());
        std::vector<std::unique_ptr<LabelPlacer>> placers;
        QList<QCPItemLine*> lines;
        for (int i = 0; i < 4; ++i) {
            const double x = 10 + 25 * i;
            auto* line = new QCPItemLine(&plot);
            line->start->setCoords(x, 20);
            line->end->setCoords(x, 40);
            auto* label = new QCPItemText(&plot);
            label->setText(QString("L_%1\n20.0000мм").arg(i));
            label->setRotation(90);
            label->position->setCoords(x, 30);
            placers.push_back(std::make_unique<LabelPlacer>(label, QList<QCPAbstractItem*>{line}));
            placers.back()->setSpots(dimensionLabelSpots(label, line, 4));
            lines.append(line);
        }
        plot.replot();
        auto counts = [&] {
            QVector<int> c;
            for (const auto& p : placers)
                c.append(p->placements());
            return c;
        };
        const QVector<int> settled = counts();
        for (int i = 0; i < 3; ++i)
            plot.replot();
        QCOMPARE(counts(), settled);

        // Another measurement's line drawn over the second label alone.
        auto* later = new QCPItemLine(&plot);
        later->start->setCoords(30, 30);
        later->end->setCoords(40, 30);
        plot.replot();
        QVector<int> expected = settled;
        expected[1] += 1;
        QCOMPARE(counts(), expected);

        plot.xAxis->scaleRange(0.8, 50);
        plot.replot();
        for (int& c : expected)
            c += 1;
        QCOMPARE(counts(), expected);
        plot.replot();
        QCOMPARE(counts(), expected);
    }

    // Every spot beside the line is covered (the trace runs along it): the label takes the
    // nearest free place around the line's middle instead of one far off, joined to it by a
    // leader line; the leader goes when a place beside the line is free again, and shows only
    // with its label.
    void labelStaysNearItsElement()
    {
        PlotWidget plot;
        PlotTest::layOut(plot);
        auto* dimension = new QCPItemLine(&plot);
        dimension->start->setCoords(30, 50);
        dimension->end->setCoords(70, 50);
        auto* band = new QCPItemLine(&plot); // a wide stroke over both sides of the line
        band->setPen(QPen(Qt::gray, 40));
        band->start->setCoords(0, 50);
        band->end->setCoords(100, 50);
        auto* label = new QCPItemText(&plot);
        label->setText("Длина\n40.0000мм");
        label->position->setCoords(50, 50);
        label->setPositionAlignment(Qt::AlignHCenter | Qt::AlignBottom);
        LabelPlacer placer(label, {dimension});
        placer.setElement(QPointF(50, 50));
        placer.setSpots(dimensionLabelSpots(label, dimension, 4));
        QVERIFY(!placer.overlapping());
        QVERIFY(labelClearance(label, {band, dimension}) >= LabelPlacer::kLabelGap);
        const QPointF middle = dimension->start->pixelPosition() / 2 + dimension->end->pixelPosition() / 2;
        const QRectF box = textItemCorners(label).boundingRect();
        const double away = std::max({box.left() - middle.x(), middle.x() - box.right(),
                                      box.top() - middle.y(), middle.y() - box.bottom(), 0.0});
        QVERIFY2(away <= LabelPlacer::kLeaderReach, qPrintable(QString::number(away)));
        QCPItemLine* leader = placer.leaderLine();
        QVERIFY(leader);
        QVERIFY(QLineF(leader->start->pixelPosition(), middle).length() < 1.0);
        QVERIFY(
            QLineF(leader->end->pixelPosition(), textItemCorners(label).boundingRect().center()).length() <
            QLineF(middle, textItemCorners(label).boundingRect().center()).length());
        label->setVisible(false);
        plot.replot();
        QVERIFY(!placer.leaderLine());
        label->setVisible(true);
        plot.replot();
        QVERIFY(placer.leaderLine());

        band->setVisible(false);
        plot.replot();
        QCOMPARE(placer.chosenSpot(), 0);
        QVERIFY(!placer.leaderLine());
    }

    // A rough curve of 3·10^5 points across the plot (its points a few pixels up and down from
    // each other): the places on it at the right of a region spanning the whole plot are seen as
    // taken, the label stands clear of every segment near it, and the region's obstacles stay
    // bounded by its pixel columns, not by the points.
    void roughLongCurveSeenWholeInARegion()
    {
        PlotWidget plot;
        PlotTest::layOut(plot);
        const int n = 300000;
        QVector<double> xs(n), ys(n);
        for (int i = 0; i < n; ++i) {
            xs[i] = 100.0 * i / (n - 1);
            ys[i] = 50 + (qint64(i) * 7919 % 13 - 6) * 0.2; // ±1.2: about ±4 px
        }
        auto* trace = new QCPCurve(plot.xAxis, plot.yAxis);
        trace->setData(xs, ys);
        plot.replot();
        auto* own = new QCPItemLine(&plot);
        own->start->setCoords(50, 90);
        own->end->setCoords(51, 90);
        auto* label = new QCPItemText(&plot);
        label->setText("Высота\n1.0000мм");
        const Qt::Alignment centre = Qt::AlignHCenter | Qt::AlignVCenter;
        QVector<LabelSpot> spots;
        for (double x : {92.0, 85.0, 78.0, 70.0, 8.0})
            spots.append({QPointF(x, 50), centre, QPointF()});
        spots.append({QPointF(50, 80), centre, QPointF()});
        LabelPlacer placer(label, {own});
        placer.setSpots(spots);
        QVERIFY(!placer.overlapping());
        QCOMPARE(placer.chosenSpot(), spots.size() - 1);
        const QPolygonF text = textItemCorners(label);
        const QRectF box = text.boundingRect();
        QVector<StrokeShape> segments;
        for (int i = 1; i < n; ++i) {
            const QPointF a(plot.xAxis->coordToPixel(xs[i - 1]), plot.yAxis->coordToPixel(ys[i - 1]));
            const QPointF b(plot.xAxis->coordToPixel(xs[i]), plot.yAxis->coordToPixel(ys[i]));
            if (std::max(a.x(), b.x()) >= box.left() - 5 && std::min(a.x(), b.x()) <= box.right() + 5)
                segments.append({a, b, 0.5});
        }
        QVERIFY(strokeClearance(text, segments) >= LabelPlacer::kLabelGap);
        const QRectF wide(plot.axisRect()->rect());
        const int strokes = plotObstacles(&plot, label, {own}, wide).strokes.size();
        QVERIFY2(strokes < 8 * wide.width(), qPrintable(QString::number(strokes)));
    }

    // Points changed in place between any two of a sample (a bump of 40 points of 10^5) and
    // marked by their owner: the hit test finds the bump, and a label the bump now covers moves.
    void curveChangeMarkedByItsOwnerIsFollowed()
    {
        PlotWidget plot;
        PlotTest::layOut(plot);
        const int n = 100000;
        QVector<double> xs(n), ys(n);
        for (int i = 0; i < n; ++i) {
            xs[i] = 100.0 * i / (n - 1);
            ys[i] = 20;
        }
        auto* trace = new TraceCurve(plot.xAxis, plot.yAxis);
        trace->setData(xs, ys);
        markPointsChanged(trace);
        auto* own = new QCPItemLine(&plot);
        own->start->setCoords(60, 40);
        own->end->setCoords(61, 40);
        auto* label = new QCPItemText(&plot);
        label->setText("Высота\n1.0000мм");
        LabelPlacer placer(label, {own});
        const Qt::Alignment centre = Qt::AlignHCenter | Qt::AlignVCenter;
        placer.setSpots({{QPointF(60.5, 50), centre, QPointF()}, {QPointF(60.5, 80), centre, QPointF()}});
        plot.replot();
        QCOMPARE(placer.chosenSpot(), 0);
        const QPoint onBump = PlotTest::pixelOf(plot, 60.5, 50);
        QVERIFY(trace->selectTest(onBump, false) > 20);

        const int from = int(60.48 / 100.0 * (n - 1));
        for (auto it = trace->data()->begin() + from; it != trace->data()->begin() + from + 40; ++it)
            it->value = 50;
        markPointsChanged(trace);
        plot.replot();
        QVERIFY(trace->selectTest(onBump, false) < 2);
        QCOMPARE(placer.chosenSpot(), 1);
        QVERIFY(!placer.overlapping());
    }

    // Two measurements side by side: the second one's first spot would stand nearer the first
    // one's element than its own; it takes the next, and its label reads as its own.
    void labelNeverNearerAnotherElement()
    {
        PlotWidget plot;
        PlotTest::layOut(plot);
        auto* firstLine = new QCPItemLine(&plot);
        firstLine->start->setCoords(30, 50);
        firstLine->end->setCoords(30, 60);
        auto* secondLine = new QCPItemLine(&plot);
        secondLine->start->setCoords(40, 50);
        secondLine->end->setCoords(40, 60);
        auto* firstLabel = new QCPItemText(&plot);
        firstLabel->setText("A");
        auto* secondLabel = new QCPItemText(&plot);
        secondLabel->setText("Высота\n10.0000мм");
        LabelPlacer first(firstLabel, {firstLine});
        first.setElement(QPointF(30, 55));
        first.setSpots({{QPointF(30, 70), Qt::AlignHCenter | Qt::AlignBottom, QPointF()}});
        LabelPlacer second(secondLabel, {secondLine});
        second.setElement(QPointF(40, 55));
        second.setSpots({{QPointF(40, 55), Qt::AlignRight | Qt::AlignVCenter, QPointF(-4, 0)},
                         {QPointF(40, 55), Qt::AlignLeft | Qt::AlignVCenter, QPointF(4, 0)}});
        QCOMPARE(second.chosenSpot(), 1);
        QVERIFY(!second.overlapping());
    }

    // A large text (a picture's designation) between lines closer than its height: drawn smaller
    // where a smaller size fits, never over a line; back at its size once there is room; and
    // where no size fits, at its own size, marked as overlapping. Lines `spacing` pixels apart.
    void largeTextShrinksWhereNothingElseIsFree_data()
    {
        QTest::addColumn<int>("spacing");
        QTest::addColumn<bool>("fits");
        QTest::newRow("room for a smaller size") << 26 << true;
        QTest::newRow("room for none") << 7 << false;
    }
    void largeTextShrinksWhereNothingElseIsFree()
    {
        QFETCH(int, spacing);
        QFETCH(bool, fits);
        PlotWidget plot;
        PlotTest::layOut(plot);
        const QRectF rect(plot.axisRect()->rect());
        QList<QCPAbstractItem*> lines;
        for (double y = rect.top() + spacing / 2.0; y < rect.bottom(); y += spacing) {
            auto* line = new QCPItemStraightLine(&plot);
            line->point1->setCoords(0, plot.yAxis->pixelToCoord(y));
            line->point2->setCoords(100, plot.yAxis->pixelToCoord(y));
            lines.append(line);
        }
        const double middle =
            plot.yAxis->pixelToCoord(rect.top() + spacing / 2.0 + 4 * spacing + spacing / 2.0);
        auto* label = new QCPItemText(&plot);
        label->setText("L_12");
        const QFont large(label->font().family(), 20);
        label->setFont(large);
        LabelPlacer placer(label, {});
        placer.setElement(QPointF(50, middle));
        placer.setSpots({{QPointF(50, middle), Qt::AlignHCenter | Qt::AlignVCenter, QPointF()}});
        plot.replot();
        // It looks thoroughly once the plot rests.
        QTRY_VERIFY_WITH_TIMEOUT(!LabelBoard::of(&plot)->isSettling(), 10000);
        if (!fits) {
            QVERIFY(placer.overlapping());
            QCOMPARE(label->font(), large);
            return;
        }
        QVERIFY(!placer.overlapping());
        QVERIFY2(label->font().pointSizeF() < 20 &&
                     label->font().pointSizeF() >= LabelPlacer::kSmallestPoints,
                 qPrintable(QString::number(label->font().pointSizeF())));
        QVERIFY(labelClearance(label, lines) >= 0.0);
        // The lines gone, it stands at its own size again.
        for (QCPAbstractItem* line : lines)
            plot.removeItem(line);
        plot.replot();
        QCOMPARE(label->font(), large);
        QVERIFY(!placer.overlapping());
    }
};

QTEST_MAIN(TestLabelPlacement)
#include "tst_labelplacement.moc"
