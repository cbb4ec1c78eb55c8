// Guards the click geometry and the thread line: coefficient layouts and names the pairing
// reads, the points taken from the marker, the two-click flow and its status text (the second
// point's prompt going once done), lines built
// from coefficients (equidistants), lines that are not a number (same point twice, a trace of
// one point) never drawn, lines placed in double precision, and items removed with the element.
#include "measurementtestkit.h"

#include "clicklines.h"
#include "clickpoint.h"
#include "constants.h"
#include "emeasurements.h"
#include "middlepoint.h"
#include "reperpoint.h"
#include "threadmeasurement.h"

#include <QSignalSpy>
#include <QtTest>

#include <cmath>

using namespace MeasurementTest;

namespace
{

// Points far enough apart for the marker to tell them apart.
const QVector<QPointF> scattered{{0, 1}, {2, 5}, {3, 2}, {0.5, 0.5}, {4, 2}, {8, 8}};

// Gives the plot coordinates of the line's first anchor for index 0 and of its second for any
// other index, so the tests can check where a line was placed without caring how it was set up.
QPointF linePoint(QCPItemStraightLine* l, int i)
{
    return (i == 0 ? l->point1 : l->point2)->coords();
}

} // namespace

// A QtTest object: each private slot runs as one test, and a slot ending in _data fills the rows
// that the slot of the same name then runs once each.
class TstClickGeometry : public QObject
{
    Q_OBJECT
private slots:
    // Runs once before the other slots, so the locale set here holds for every expected name and
    // prompt compared below.
    void initTestCase() { useRussianLocale(); }

    // Each row gives the tool type, its expected name and the two coefficients it should report
    // for a click on (3, 2): the horizontal line keeps the y of 2, the vertical one the x of 3.
    void singleClickLines_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QVector<double>>("coefficients");
        QTest::newRow("horizontal") << int(M_CLICK_HORIZONTAL_LINE) << "Горизонтальная прямая"
                                    << QVector<double>{0, 2};
        QTest::newRow("vertical") << int(M_CLICK_VERTICAL_LINE) << "Вертикальная прямая"
                                  << QVector<double>{0, 3};
    }
    void singleClickLines()
    {
        QFETCH(int, type);
        QFETCH(QString, name);
        QFETCH(QVector<double>, coefficients);
        ContourPlot c(scattered);
        const int items = c.plot.itemCount();
        // One base pointer for both tools, so the same checks and the delete below run whichever
        // subclass the row picked.
        ClickDistaceMeasurement* m = nullptr;
        if (type == M_CLICK_HORIZONTAL_LINE)
            m = new ClickHorizontalLine(&c.plot, 1);
        else
            m = new ClickVerticalLine(&c.plot, 1);
        // While the tool waits for its click, the curve offers single data points to pick.
        QCOMPARE(c.curve->selectable(), QCP::stSingleData);
        QSignalSpy finished(m, &Measurement::measumentFinished);
        // A right click must leave the tool waiting; only the left click below finishes it, and
        // the spy then counts exactly one finish.
        c.click(c.pixelOf(3, 2), Qt::RightButton);
        QVERIFY(!m->isFinished());
        c.click(c.pixelOf(3, 2));
        QVERIFY(m->isFinished());
        QCOMPARE(finished.count(), 1);
        QCOMPARE(m->lineCoefficients(), coefficients);
        QCOMPARE(m->type(), type);
        QCOMPARE(m->name(), name);
        QCOMPARE(m->groupName(), QString("Доп геометрия Линии"));
        // What it measured: its position, in the unit in force.
        QCOMPARE(m->valueText(),
                 type == M_CLICK_HORIZONTAL_LINE ? QString("y = 2.0000мм") : QString("x = 3.0000мм"));
        // The numeric value stays 0 and no value label is placed; what was measured appears only
        // in the value text.
        QCOMPARE(m->value(), 0.0);
        QVERIFY(!m->placesValueLabel());
        QVERIFY(m->lineItem()->visible());
        QCOMPARE(m->lineItem()->pen(), blackPen);
        // The anchors sit one unit apart along the line: (0, 2) and (1, 2) for y = 2, (3, 0) and
        // (3, 1) for x = 3.
        if (type == M_CLICK_HORIZONTAL_LINE) {
            QCOMPARE(linePoint(m->lineItem(), 0), QPointF(0, 2));
            QCOMPARE(linePoint(m->lineItem(), 1), QPointF(1, 2));
        } else {
            QCOMPARE(linePoint(m->lineItem(), 0), QPointF(3, 0));
            QCOMPARE(linePoint(m->lineItem(), 1), QPointF(3, 1));
        }
        m->setHighlighted(true);
        QCOMPARE(m->lineItem()->pen(), greenPen);
        // Deleting the tool must take all its items off the plot, bringing the count back to what
        // it was before the tool was built.
        delete m;
        QCOMPARE(c.plot.itemCount(), items);
    }

    void twoPointLine()
    {
        ContourPlot c(scattered);
        ClickDoubleLine m(&c.plot, 1);
        QSignalSpy finished(&m, &Measurement::measumentFinished);
        QSignalSpy status(&m, &Measurement::statusText);
        c.click(c.pixelOf(0, 1));
        QCOMPARE(m.clicks(), 1);
        QVERIFY(!m.isFinished());
        // The line follows the marker before the second click.
        c.settle(c.pixelOf(4, 2));
        QVERIFY(m.lineItem()->visible());
        // With only (0, 1) fixed and the marker on (4, 2), the slope is (2 − 1) / (4 − 0) = 0.25,
        // so the anchor at x = 1 lies at y = 1 + 0.25 = 1.25.
        QCOMPARE(linePoint(m.lineItem(), 1), QPointF(1, 1.25));
        c.click(c.pixelOf(2, 5));
        QVERIFY(m.isFinished());
        QCOMPARE(finished.count(), 1);
        // The two-click line emits no status text at all.
        QCOMPARE(status.count(), 0);
        // From (0, 1) and (2, 5) the slope is 4 / 2 = 2 and the intercept 1, hence the anchors (0,
        // 1) and (1, 3) below.
        QCOMPARE(m.lineCoefficients(), QVector<double>({2, 1}));
        QVERIFY(m.hasFiniteLine());
        QCOMPARE(linePoint(m.lineItem(), 0), QPointF(0, 1));
        QCOMPARE(linePoint(m.lineItem(), 1), QPointF(1, 3));
    }

    void samePointTwiceIsNoLine()
    {
        ContourPlot c(scattered);
        ClickDoubleLine m(&c.plot, 1);
        c.click(c.pixelOf(3, 2));
        c.click(c.pixelOf(3, 2));
        QVERIFY(m.isFinished());
        // With both points equal the slope has no finite value, so the line counts as broken and
        // is hidden.
        QVERIFY(!std::isfinite(m.lineCoefficients()[0]));
        QVERIFY(!m.hasFiniteLine());
        QVERIFY(!m.lineItem()->visible());
        c.plot.replot(); // nothing fails drawing it
    }

    // Micrometre coordinates a fraction of a micrometre apart keep their slope.
    void twoPointLineInDoublePrecision()
    {
        // The points differ by 0.0002 in x and 0.0004 in y, a slope of 2; the axis ranges below
        // are narrowed to 0.0004 and 0.0008 so the two clicks land on separate pixels.
        const QPointF a(5000.0001, 1000.0), b(5000.0003, 1000.0004);
        ContourPlot c({a, b}, QRectF(4999.9, 999.9, 0.2, 0.2));
        c.plot.xAxis->setRange(5000, 5000.0004);
        c.plot.yAxis->setRange(999.9998, 1000.0006);
        c.plot.replot();
        ClickDoubleLine m(&c.plot, 1);
        c.click(c.pixelOf(a));
        c.click(c.pixelOf(b));
        QVERIFY(std::abs(m.lineCoefficients()[0] - 2) < 1e-6);
        const QPointF p0 = linePoint(m.lineItem(), 0), p1 = linePoint(m.lineItem(), 1);
        QVERIFY(std::abs((p1.y() - p0.y()) / (p1.x() - p0.x()) - 2) < 1e-6);
    }

    void middlePoint()
    {
        ContourPlot c(scattered);
        MiddlePoint m(&c.plot, 1);
        QSignalSpy status(&m, &Measurement::statusText);
        QSignalSpy finished(&m, &Measurement::measumentFinished);
        c.click(c.pixelOf(0.5, 0.5));
        // After the first point exactly one prompt has been sent, asking for the second.
        QCOMPARE(status.count(), 1);
        QCOMPARE(status.at(0).at(0).toString(), QString("Укажите вторую точку"));
        c.click(c.pixelOf(4, 2));
        QVERIFY(m.isFinished());
        QCOMPARE(finished.count(), 1);
        // Done: the second point's prompt goes; the tool waits for a new first point.
        QCOMPARE(status.last().at(0).toString(), measurementToolPrompt(M_MIDDLE_POINT));
        QCOMPARE(m.name(), QString("Средняя точка"));
        QCOMPARE(m.lineCoefficients(), QVector<double>({0, 0}));
        QCOMPARE(m.reperPointList().size(), 1);
        // The midpoint of (0.5, 0.5) and (4, 2) is (2.25, 1.25).
        QCOMPARE(m.reperPointList()[0]->position(), QPointF(2.25, 1.25));
        QCOMPARE(m.reperPointList()[0]->curve()->selectable(), QCP::stWhole);
        QVERIFY(!m.lineItem()->visible());
    }

    void pointOnTrace()
    {
        ContourPlot c(scattered);
        ClickPoint m(&c.plot, 1);
        QCOMPARE(m.reperPointList().size(), 1);
        // Before the click the point follows the marker; after it, the settle below must leave it
        // at (8, 8).
        c.settle(c.pixelOf(2, 5));
        QCOMPARE(m.reperPointList()[0]->position(), QPointF(2, 5));
        c.click(c.pixelOf(8, 8));
        QVERIFY(m.isFinished());
        QCOMPARE(m.reperPointList()[0]->position(), QPointF(8, 8));
        QVERIFY(m.lineCoefficients().isEmpty());
        QCOMPARE(m.name(), QString("Точка на трассе"));
        c.settle(c.pixelOf(2, 5)); // finished: no longer follows
        QCOMPARE(m.reperPointList()[0]->position(), QPointF(8, 8));
    }

    void linesFromCoefficients()
    {
        ContourPlot c(MeasurementTest::linePoints(QPointF(1, 0), QPointF(4, 0), 4));
        // A tool built from coefficients is finished at once, with no clicks.
        ClickHorizontalLine h(&c.plot, QVector<double>{0, 2.5});
        QVERIFY(h.isFinished());
        QCOMPARE(linePoint(h.lineItem(), 0), QPointF(0, 2.5));
        QVERIFY(h.lineItem()->visible());

        ClickVerticalLine v(&c.plot, QVector<double>{0, 1.5});
        // A vertical line is anchored at y = −1e6 and y = 1e6, at the x given by the second
        // coefficient.
        QCOMPARE(linePoint(v.lineItem(), 0), QPointF(1.5, -1e6));
        QCOMPARE(linePoint(v.lineItem(), 1), QPointF(1.5, 1e6));

        ClickDoubleLine d(&c.plot, QVector<double>{2, 1});
        QVERIFY(d.isFinished());
        QCOMPARE(d.lineCoefficients(), QVector<double>({2, 1}));
        const double e = 100 * 3; // the curve spans 3
        // With e = 300, the line y = 2x + 1 is anchored at (300, 601) and (−300, −599).
        QCOMPARE(linePoint(d.lineItem(), 0), QPointF(e, 2 * e + 1));
        QCOMPARE(linePoint(d.lineItem(), 1), QPointF(-e, -2 * e + 1));

        ClickDoubleLine broken(&c.plot, QVector<double>{std::nan(""), 1});
        QVERIFY(!broken.lineItem()->visible());
        QVERIFY(!broken.hasFiniteLine());
    }

    void threadLine()
    {
        QVector<QPointF> pts;
        // 401 points with x from 0 to 10 trace ten whole periods of a sine of amplitude 2 around
        // 5, so the fitted line should come out close to slope 0 and intercept 5.
        for (int i = 0; i <= 400; ++i) {
            const double x = i * 0.025;
            pts << QPointF(x, 5 + 2 * std::sin(x * 2 * 3.141592653589793));
        }
        ContourPlot c(pts);
        const int items = c.plot.itemCount();
        auto* t = new Thread(&c.plot, 1);
        QSignalSpy finished(t, &Measurement::measumentFinished);
        QCOMPARE(t->name(), QString("Средний диаметр"));
        QCOMPARE(t->type(), int(M_THREAD));
        c.click(c.pixelOf(pts[100]), Qt::RightButton);
        QVERIFY(!t->isFinished());
        c.click(c.pixelOf(pts[100]));
        QVERIFY(t->isFinished());
        QCOMPARE(finished.count(), 1);
        QCOMPARE(t->lineCoefficients().size(), 2);
        QVERIFY(std::abs(t->lineCoefficients()[0]) < 0.05);
        QVERIFY(std::abs(t->lineCoefficients()[1] - 5) < 0.1);
        // The thread shows its fitted line and keeps the ordinary line item hidden.
        QVERIFY(t->fitLineItem()->visible());
        QVERIFY(!t->lineItem()->visible());
        delete t;
        QCOMPARE(c.plot.itemCount(), items);
    }

    void threadOnOnePoint()
    {
        // A single point still yields two coefficients, but no finite line, so nothing is drawn.
        ContourPlot c({QPointF(5, 5)});
        Thread t(&c.plot, 1);
        c.click(c.pixelOf(5, 5));
        QVERIFY(t.isFinished());
        QCOMPARE(t.lineCoefficients().size(), 2);
        QVERIFY(!t.hasFiniteLine());
        QVERIFY(!t.fitLineItem()->visible());
    }
};

// Builds the test program's main; the class's Q_OBJECT code comes from the moc file included
// below, because the class is declared in this source file.
QTEST_MAIN(TstClickGeometry)
#include "tst_clickgeometry.moc"
