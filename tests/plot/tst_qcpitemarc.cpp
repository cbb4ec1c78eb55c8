// Guards the arc item: hit testing of the whole ellipse outline (ends, across 0°, uncovered part, filled
// inside), the drawn part, and circles far larger than the plot, whose pixel positions leave the int
// range (they must draw their visible part, not overflow).
#include "plottesthelpers.h"
#include "plotwidget.h"
#include "qcpitemarc.h"

#include <QtTest>
#include <cmath>

using namespace PlotTest;

class TestItemArc : public QObject
{
    Q_OBJECT

private:
    // Pixel point at `deg` degrees (counter-clockwise on screen from three o'clock) on the
    // circle of radius r pixels about c, pushed outwards by `off` pixels.
    static QPointF onCircle(const QPointF& c, double r, double deg, double off = 0)
    {
        const double a = deg * M_PI / 180.0;
        return QPointF(c.x() + (r + off) * std::cos(a), c.y() - (r + off) * std::sin(a));
    }

private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia)); }

    void defaults()
    {
        PlotWidget plot;
        QCPItemArc& arc = *new QCPItemArc(&plot); // the plot owns its items
        QCOMPARE(arc.topLeft->coords(), QPointF(0, 1));
        QCOMPARE(arc.bottomRight->coords(), QPointF(1, 0));
        QCOMPARE(arc.startAngle, 0);
        QCOMPARE(arc.spanAngle, 5760);
        QCOMPARE(arc.pen(), QPen(Qt::black));
        QCOMPARE(arc.selectedPen().color(), QColor(Qt::blue));
        QCOMPARE(arc.selectedPen().widthF(), 2.0);
        QCOMPARE(arc.brush().style(), Qt::NoBrush);
        QCOMPARE(arc.positions().size(), 2);
        QVERIFY(arc.anchors().size() == 2); // the positions only, no extra anchors
        QCOMPARE(QString(arc.metaObject()->className()), QString("QCPItemArc"));
        QVERIFY(arc.setProperty("pen", QPen(Qt::red)));
        QCOMPARE(arc.pen().color(), QColor(Qt::red));
    }

    void hitTest_data()
    {
        QTest::addColumn<int>("start"); // sixteenths of a degree
        QTest::addColumn<int>("span");
        QTest::addColumn<double>("angle");  // where the click is, degrees
        QTest::addColumn<double>("offset"); // pixels outwards from the outline
        QTest::addColumn<bool>("hit");
        QTest::newRow("start end") << 30 * 16 << 60 * 16 << 30.0 << 0.0 << true;
        QTest::newRow("span end") << 30 * 16 << 60 * 16 << 90.0 << 2.0 << true;
        QTest::newRow("across 0°, below") << -30 * 16 << 60 * 16 << -15.0 << -2.0 << true;
        QTest::newRow("across 0°, at 0°") << -30 * 16 << 60 * 16 << 0.0 << 0.0 << true;
        QTest::newRow("across 0°, above") << -30 * 16 << 60 * 16 << 20.0 << 1.0 << true;
        // The hit test is the whole ellipse's: the uncovered part hits as well.
        QTest::newRow("uncovered part") << 0 << 90 * 16 << 225.0 << 0.0 << true;
        QTest::newRow("far outside") << 0 << 5760 << 45.0 << 40.0 << false;
        QTest::newRow("centre region") << 0 << 5760 << 45.0 << -60.0 << false;
    }
    void hitTest()
    {
        QFETCH(int, start);
        QFETCH(int, span);
        QFETCH(double, angle);
        QFETCH(double, offset);
        QFETCH(bool, hit);
        PlotWidget plot;
        layOut(plot);
        QCPItemArc& arc = *new QCPItemArc(&plot); // the plot owns its items
        arc.topLeft->setPixelPosition(QPointF(200, 100));
        arc.bottomRight->setPixelPosition(QPointF(400, 300));
        arc.startAngle = start;
        arc.spanAngle = span;
        const double d = arc.selectTest(onCircle(QPointF(300, 200), 100, angle, offset), false);
        QVERIFY2(d >= 0, qPrintable(QString::number(d)));
        QCOMPARE(d < plot.selectionTolerance(), hit);
        QVERIFY(std::abs(d - std::abs(offset)) < 0.5);
    }

    void filledInsideAndSelectability()
    {
        PlotWidget plot;
        layOut(plot);
        QCPItemArc& arc = *new QCPItemArc(&plot); // the plot owns its items
        arc.topLeft->setPixelPosition(QPointF(200, 100));
        arc.bottomRight->setPixelPosition(QPointF(400, 300));
        const QPointF inside(310, 190);
        QVERIFY(arc.selectTest(inside, false) > plot.selectionTolerance());
        arc.setBrush(QColor(0, 0, 255, 0)); // fully transparent: still not filled
        QVERIFY(arc.selectTest(inside, false) > plot.selectionTolerance());
        arc.setBrush(QColor(0, 0, 255, 100));
        QCOMPARE(arc.selectTest(inside, false), plot.selectionTolerance() * 0.99);
        arc.setSelectable(false);
        QCOMPARE(arc.selectTest(inside, true), -1.0);
    }

    void drawsOnlyTheSpan()
    {
        PlotWidget plot;
        layOut(plot);
        auto* arc = new QCPItemArc(&plot);
        arc->setPen(QPen(Qt::red, 3));
        arc->topLeft->setPixelPosition(QPointF(200, 100));
        arc->bottomRight->setPixelPosition(QPointF(400, 300));
        QImage img = plot.toPixmap().toImage();
        auto red = [&](const QPointF& p) {
            const QColor c = img.pixelColor(p.toPoint());
            return c.red() > 200 && c.green() < 100 && c.blue() < 100;
        };
        // A new item draws the whole ellipse.
        for (double deg : {45.0, 135.0, 225.0, 315.0})
            QVERIFY(red(onCircle(QPointF(300, 200), 100, deg)));

        arc->spanAngle = 1440; // from three o'clock to twelve o'clock
        img = plot.toPixmap().toImage();
        QVERIFY(red(onCircle(QPointF(300, 200), 100, 45)));
        QVERIFY(!red(onCircle(QPointF(300, 200), 100, 135)));
        QVERIFY(!red(onCircle(QPointF(300, 200), 100, 225)));
        QVERIFY(!red(onCircle(QPointF(300, 200), 100, 315)));

        // Positions that coincide in whole pixels draw nothing.
        arc->spanAngle = 5760;
        arc->bottomRight->setPixelPosition(QPointF(200.2, 100.3));
        const QImage none = plot.toPixmap().toImage();
        for (int x = 190; x < 210; ++x)
            for (int y = 90; y < 110; ++y)
                QVERIFY(none.pixelColor(x, y).red() < 200 || none.pixelColor(x, y).green() > 100);
    }

    // A circle of radius 2·10^9 through the middle of a plot of 0 … 100: its pixel positions
    // are far beyond the int range. It draws the visible part (nearly straight), stays visible
    // and hits like any arc.
    void hugeCircle_data()
    {
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("span");
        QTest::addColumn<bool>("drawn");
        QTest::newRow("full circle") << 0 << 5760 << true;
        QTest::newRow("upper half, the top in view") << 0 << 2880 << true;
        QTest::newRow("lower half, nothing in view") << 2880 << 2880 << false;
        QTest::newRow("span of many turns") << -5760 * 1000 << 5760 * 3000 << true;
    }
    void hugeCircle()
    {
        QFETCH(int, start);
        QFETCH(int, span);
        QFETCH(bool, drawn);
        PlotWidget plot;
        layOut(plot);
        auto* arc = new QCPItemArc(&plot);
        arc->setPen(QPen(Qt::red, 3));
        const double r = 2e9;
        arc->topLeft->setCoords(50 - r, 50);
        arc->bottomRight->setCoords(50 + r, 50 - 2 * r);
        arc->startAngle = start;
        arc->spanAngle = span;
        const QImage img = plot.toPixmap().toImage();
        QVERIFY(arc->visible());
        const QPoint top = pixelOf(plot, 50, 50);
        int red = 0;
        for (int x = top.x() - 200; x <= top.x() + 200; x += 20) {
            const QColor c = img.pixelColor(x, top.y());
            red += c.red() > 200 && c.green() < 100 && c.blue() < 100;
        }
        QCOMPARE(red > 15, drawn);
        QCOMPARE(red == 0, !drawn);
        // Drawn to the screen buffer too (the path of every replot).
        plot.replot();
        QVERIFY(arc->visible());
        QVERIFY(std::abs(arc->selectTest(QPointF(top.x(), top.y() + 2), false) - 2) < 0.5);
    }
};

QTEST_MAIN(TestItemArc)
#include "tst_qcpitemarc.moc"
