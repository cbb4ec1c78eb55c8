// Guards the label-against-line geometry that keeps value labels readable: a text standing on an
// arrow's head counted as clear ("1.4800мм" read as ".4800мм"), touching or distant shapes
// miscounted, and a placer that keeps a covered spot while a clear one is offered.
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
};

QTEST_MAIN(TestLabelPlacement)
#include "tst_labelplacement.moc"
