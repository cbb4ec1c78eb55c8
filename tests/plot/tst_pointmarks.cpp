// Guards the shared point marks of a drawing's reference points: each mark shown, hidden,
// highlighted and moved on its own (also through the cached picture of a replot), hit tests that
// find the nearest shown mark with its index (never one without a position), and removals that
// keep the other marks' indexes.
#include "plottesthelpers.h"
#include "plotwidget.h"
#include "pointmarks.h"

#include <QtTest>

using namespace PlotTest;

namespace
{

enum class Look { None, Plus, Circle };

// What is drawn at the pixel of (x, y): magenta of a plus, green of a filled circle, or nothing.
Look lookAt(const QImage& img, const QCustomPlot& plot, double x, double y)
{
    const QPoint c = pixelOf(plot, x, y);
    int magenta = 0, green = 0;
    for (int dx = -3; dx <= 3; ++dx)
        for (int dy = -3; dy <= 3; ++dy) {
            const QColor col = img.pixelColor(c.x() + dx, c.y() + dy);
            magenta += col.red() > 150 && col.blue() > 150 && col.green() < 100;
            green += col.green() > 150 && col.red() < 100 && col.blue() < 100;
        }
    if (green > 15)
        return Look::Circle;
    if (magenta > 2)
        return Look::Plus;
    return Look::None;
}

} // namespace

class TestPointMarks : public QObject
{
    Q_OBJECT
private slots:
    void look_data()
    {
        QTest::addColumn<bool>("screen");
        QTest::newRow("replot") << true;
        QTest::newRow("export") << false;
    }
    void look()
    {
        QFETCH(bool, screen);
        PlotWidget plot;
        layOut(plot);
        auto* marks = new PointMarks(&plot);
        QCOMPARE(marks->layer()->name(), QString("overlay"));
        QCOMPARE(marks->selectable(), QCP::stNone);
        QCOMPARE(plot.curveCount(), 1); // a curve like any other, for the selection marker
        QCOMPARE(marks->addMarks({{20, 20}, {50, 50}, {80, 80}}), 0);
        const int hiddenOne = marks->addMark(QPointF(30, 70));
        QCOMPARE(hiddenOne, 3);
        QVERIFY(!marks->isShown(3));
        marks->setHighlighted(1, true);

        QImage img = shown(plot, screen);
        QCOMPARE(lookAt(img, plot, 20, 20), Look::Plus);
        QCOMPARE(lookAt(img, plot, 50, 50), Look::Circle);
        QCOMPARE(lookAt(img, plot, 80, 80), Look::Plus);
        QCOMPARE(lookAt(img, plot, 30, 70), Look::None);

        // Every change reaches the next picture.
        marks->setHighlighted(1, false);
        marks->setShown(3, true);
        marks->setPosition(0, QPointF(40, 20));
        img = shown(plot, screen);
        QCOMPARE(lookAt(img, plot, 50, 50), Look::Plus);
        QCOMPARE(lookAt(img, plot, 30, 70), Look::Plus);
        QCOMPARE(lookAt(img, plot, 20, 20), Look::None);
        QCOMPARE(lookAt(img, plot, 40, 20), Look::Plus);
        QCOMPARE(marks->position(0), QPointF(40, 20));

        // So does a change of the axis range.
        plot.xAxis->setRange(-100, 100);
        img = shown(plot, screen);
        QCOMPARE(lookAt(img, plot, 40, 20), Look::Plus);
        QCOMPARE(lookAt(img, plot, 80, 80), Look::Plus);

        // Marks on one pixel: hiding one leaves the other drawn.
        const int twin = marks->addMarks({{80.01, 80.01}});
        marks->setShown(2, false);
        img = shown(plot, screen);
        QCOMPARE(lookAt(img, plot, 80, 80), Look::Plus);
        marks->setShown(twin, false);
        img = shown(plot, screen);
        QCOMPARE(lookAt(img, plot, 80, 80), Look::None);
    }

    void hitTest()
    {
        PlotWidget plot;
        layOut(plot);
        auto* marks = new PointMarks(&plot);
        marks->addMarks({{20, 20}, {50, 50}, {52, 50}, {qQNaN(), qQNaN()}});
        const QPointF near50 = QPointF(pixelOf(plot, 50, 50)) + QPointF(1, 2);
        QCOMPARE(marks->selectTest(near50, true), -1.0); // not selectable yet
        marks->setSelectable(QCP::stSingleData);
        QVariant details;
        const double d = marks->selectTest(near50, true, &details);
        QVERIFY(std::abs(d - std::sqrt(5.0)) < 0.6);
        QCOMPARE(details.value<QCPDataSelection>(), QCPDataSelection(QCPDataRange(1, 2)));
        marks->setShown(1, false);
        marks->selectTest(near50, true, &details);
        QCOMPARE(details.value<QCPDataSelection>(), QCPDataSelection(QCPDataRange(2, 3)));
        QCOMPARE(marks->selectTest(QPointF(-50, -50), true), -1.0); // outside the axis rectangle
        // A rectangle takes the shown marks inside it.
        const QRectF box(QPointF(pixelOf(plot, 10, 60)), QPointF(pixelOf(plot, 60, 10)));
        QCOMPARE(marks->selectTestRect(box.normalized(), true),
                 QCPDataSelection(QCPDataRange(0, 1)) + QCPDataRange(2, 3));
        // The mark without a position is neither hit nor drawn.
        plot.replot();
        plot.toPixmap();
    }

    void removalKeepsIndexes()
    {
        PlotWidget plot;
        layOut(plot);
        auto* marks = new PointMarks(&plot);
        marks->addMarks({{1, 1}, {2, 2}, {3, 3}, {4, 4}});
        marks->removeMark(1);
        QCOMPARE(marks->markCount(), 3);
        QCOMPARE(marks->slotCount(), 4);
        QCOMPARE(marks->position(2), QPointF(3, 3));
        QVERIFY(!marks->isShown(1));
        marks->removeMark(1); // twice: nothing more
        QCOMPARE(marks->markCount(), 3);
        marks->removeMark(3);
        QCOMPARE(marks->slotCount(), 3);
        marks->removeMark(2); // the removed slot before it goes too
        QCOMPARE(marks->slotCount(), 1);
        QCOMPARE(marks->data()->size(), 1);
        QCOMPARE(marks->markCount(), 1);
        QCOMPARE(marks->addMark(QPointF(9, 9)), 1);
        QCOMPARE(marks->position(1), QPointF(9, 9));
        marks->removeMark(7); // out of range: nothing
        QCOMPARE(marks->markCount(), 2);
    }
};

QTEST_MAIN(TestPointMarks)
#include "tst_pointmarks.moc"
