// Guards the outlines of a drawing drawn as one plottable: segments and arcs where they belong
// (also through the cached picture of a replot, which must follow every change of the shapes
// and of the axes), and outlines far beyond the painter's range drawn by their visible part.
#include "outlineshapes.h"
#include "plottesthelpers.h"
#include "plotwidget.h"

#include <QtTest>

using namespace PlotTest;

namespace
{

bool dark(const QImage& img, const QCustomPlot& plot, double x, double y)
{
    const QPoint c = pixelOf(plot, x, y);
    for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy)
            if (qGray(img.pixel(c.x() + dx, c.y() + dy)) < 128)
                return true;
    return false;
}

OutlineShape segment(QPointF a, QPointF b)
{
    OutlineShape s;
    s.a = a;
    s.b = b;
    return s;
}

OutlineShape arc(QPointF centre, double r, int startDeg, int spanDeg)
{
    OutlineShape s;
    s.kind = OutlineShape::Arc;
    s.a = centre + QPointF(-r, r);
    s.b = centre + QPointF(r, -r);
    s.startAngle = startDeg * 16;
    s.spanAngle = spanDeg * 16;
    return s;
}

} // namespace

class TestOutlineShapes : public QObject
{
    Q_OBJECT
private slots:
    void drawn_data()
    {
        QTest::addColumn<bool>("screen");
        QTest::newRow("replot") << true;
        QTest::newRow("export") << false;
    }
    void drawn()
    {
        QFETCH(bool, screen);
        PlotWidget plot;
        layOut(plot);
        plot.xAxis->grid()->setVisible(false);
        plot.yAxis->grid()->setVisible(false);
        auto* outlines = new OutlineShapes(&plot);
        QCOMPARE(outlines->layer()->name(), QString("overlay"));
        QCOMPARE(plot.curveCount(), 0); // the marker never rests on it
        QCOMPARE(outlines->selectTest(QPointF(300, 200), false), -1.0);
        outlines->append(segment({10, 10}, {40, 10}));
        outlines->append(arc({70, 50}, 20, 0, 90)); // the upper right quarter
        QImage img = shown(plot, screen);
        QVERIFY(dark(img, plot, 25, 10));
        QVERIFY(dark(img, plot, 70 + 20 * std::cos(M_PI / 4), 50 + 20 * std::sin(M_PI / 4)));
        QVERIFY(!dark(img, plot, 70 - 20 * std::cos(M_PI / 4), 50 - 20 * std::sin(M_PI / 4)));
        QVERIFY(!dark(img, plot, 25, 30));

        outlines->setShape(0, segment({10, 30}, {40, 30}));
        img = shown(plot, screen);
        QVERIFY(!dark(img, plot, 25, 10));
        QVERIFY(dark(img, plot, 25, 30));

        plot.yAxis->setRange(-100, 100);
        img = shown(plot, screen);
        QVERIFY(dark(img, plot, 25, 30));

        outlines->setShapes({});
        img = shown(plot, screen);
        QVERIFY(!dark(img, plot, 25, 30));
    }

    // A circle of radius 2·10^9 whose top passes through the middle of the plot, and a segment
    // from -10^12 to 10^12: both show their visible part.
    void farBeyondThePainter()
    {
        PlotWidget plot;
        layOut(plot);
        plot.xAxis->grid()->setVisible(false);
        plot.yAxis->grid()->setVisible(false);
        auto* outlines = new OutlineShapes(&plot);
        outlines->append(arc({50, 50 - 2e9}, 2e9, 0, 360));
        outlines->append(segment({-1e12, 20}, {1e12, 20}));
        for (bool screen : {true, false}) {
            const QImage img = shown(plot, screen);
            for (double x : {5.0, 50.0, 95.0}) {
                QVERIFY(dark(img, plot, x, 50));
                QVERIFY(dark(img, plot, x, 20));
                QVERIFY(!dark(img, plot, x, 35));
            }
        }
    }
};

QTEST_MAIN(TestOutlineShapes)
#include "tst_outlineshapes.moc"
