// Guards range selection by dragging: the picked curve, the index range, realtime updates, kept selections,
// mode switching.
#include "plottesthelpers.h"
#include "plotwidget.h"
#include "rangeselectionrect.h"

#include <QSignalSpy>
#include <QtTest>

#include <utility>

using namespace PlotTest;

namespace QTest
{
// Lets QCOMPARE print a QCPDataRange as the half-open interval [begin, end) on failure; QTest
// takes the qstrdup copy and frees it.
template <> inline char* toString(const QCPDataRange& r)
{
    return qstrdup(QByteArray("[" + QByteArray::number(r.begin()) + ", " + QByteArray::number(r.end()) + ")")
                       .constData());
}
} // namespace QTest

// Each test builds its own PlotWidget with horizontal line curves at different heights, so the
// height of a drag's press point decides which curve it picks; presses, moves and releases go
// through the PlotTest helpers.
class TestRangeSelection : public QObject
{
    Q_OBJECT

private:
    // Horizontal line curve with points at x = 0, 1, … 100 and height y.
    static QCPCurve* lineCurve(PlotWidget& plot, double y)
    {
        auto* c = new QCPCurve(plot.xAxis, plot.yAxis);
        for (int i = 0; i <= 100; ++i)
            c->addData(i, y);
        // stDataRange lets a selection hold one contiguous index range, which selectedRange reads
        // back.
        c->setSelectable(QCP::stDataRange);
        return c;
    }

    // Lays the plot out with one line curve at height y and draws it once.
    static QCPCurve* layOutWithLine(PlotWidget& plot, double y)
    {
        layOut(plot);
        QCPCurve* c = lineCurve(plot, y);
        // Replots after laying out so the curve is drawn before any drag reaches it.
        plot.replot();
        return c;
    }

    // The same with two line curves, created in this order.
    static std::pair<QCPCurve*, QCPCurve*> layOutWithLines(PlotWidget& plot, double y1, double y2)
    {
        QCPCurve* first = layOutWithLine(plot, y1);
        // The second curve is made after the first replot; tests unpack the pair in creation
        // order.
        return {first, lineCurve(plot, y2)};
    }

    static void setUpRangeMode(PlotWidget& plot, int extraFlags, int mode = PlotWidget::srmSelectRealtime)
    {
        // Turning on range selection logs this debug line; QTest fails the test if it is not
        // logged, so each call also checks that the marker is made.
        QTest::ignoreMessage(QtDebugMsg, "created selection marker");
        plot.setInteractions(QCP::iSelectPlottables | PlotWidget::iRangeSelection | extraFlags);
        plot.setSelectionRectMode(mode);
    }

    // An empty selection becomes (-1, -1) so tests can compare nothing selected like any range;
    // otherwise only the first range is returned.
    static QCPDataRange selectedRange(QCPCurve* c)
    {
        return c->selection().isEmpty() ? QCPDataRange(-1, -1) : c->selection().dataRange(0);
    }

private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia)); }

    void realtimeDragSelectsIndexRange_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<int>("begin");
        QTest::addColumn<int>("end");
        QTest::newRow("forward 10 to 20") << 10 << 20 << 10 << 20;
        // A backward drag is reported in index order, and the end index is excluded: 40 to 41
        // selects the single point 40.
        QTest::newRow("backward 20 to 10") << 20 << 10 << 10 << 20;
        QTest::newRow("one step") << 40 << 41 << 40 << 41;
    }
    void realtimeDragSelectsIndexRange()
    {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(int, begin);
        QFETCH(int, end);
        PlotWidget plot;
        // The drag runs along height 50, so it must pick c, the second curve, and leave other at
        // 80 untouched.
        const auto [other, c] = layOutWithLines(plot, 80, 50);
        setUpRangeMode(plot, 0);
        QSignalSpy changes(c, SIGNAL(selectionChanged(QCPDataSelection)));

        // false keeps the button held, so the selection is checked mid-drag and the release comes
        // later.
        drag(&plot, pixelOf(plot, from, 50), pixelOf(plot, to, 50), false);
        // Realtime: the range is there before the button is released, and followed every move.
        QCOMPARE(selectedRange(c), QCPDataRange(begin, end));
        QVERIFY(changes.count() >= 1);
        QCOMPARE(plot.rangeSelectionRect()->pickedCurve(), c);
        release(&plot, pixelOf(plot, to, 50));
        QCOMPARE(selectedRange(c), QCPDataRange(begin, end));
        QVERIFY(other->selection().isEmpty());
    }

    void dragOnOnePointLeavesNoSelection()
    {
        PlotWidget plot;
        const auto [a, b] = layOutWithLines(plot, 20, 60);
        setUpRangeMode(plot, 0);
        drag(&plot, pixelOf(plot, 10, 20), pixelOf(plot, 30, 20));
        QCOMPARE(selectedRange(a), QCPDataRange(10, 30));
        // Both ends on point 50 of b: b stays unselected, a loses its range (no kept selections).
        drag(&plot, pixelOf(plot, 50, 60), pixelOf(plot, 50.4, 61)); // a drag, not a click
        // b is still picked, but a range of zero width selects nothing on it.
        QCOMPARE(plot.rangeSelectionRect()->pickedCurve(), b);
        QCOMPARE(selectedRange(b), QCPDataRange(-1, -1));
        QVERIFY(a->selection().isEmpty());
    }

    void keptSelections_data()
    {
        QTest::addColumn<bool>("keep");
        QTest::newRow("iKeepSelections") << true;
        QTest::newRow("without") << false;
    }
    void keptSelections()
    {
        QFETCH(bool, keep);
        PlotWidget plot;
        const auto [a, b] = layOutWithLines(plot, 30, 70);
        setUpRangeMode(plot, keep ? PlotWidget::iKeepSelections : 0);
        // The second drag, on curve b at height 70, decides whether a's earlier range survives:
        // only with iKeepSelections does it stay.
        drag(&plot, pixelOf(plot, 10, 30), pixelOf(plot, 20, 30));
        drag(&plot, pixelOf(plot, 60, 70), pixelOf(plot, 75, 70));
        QCOMPARE(selectedRange(b), QCPDataRange(60, 75));
        if (keep)
            QCOMPARE(selectedRange(a), QCPDataRange(10, 20));
        else
            QVERIFY(a->selection().isEmpty());
    }

    void nothingPickedNothingChanges()
    {
        PlotWidget plot;
        QCPCurve* a = layOutWithLine(plot, 30);
        setUpRangeMode(plot, 0);
        drag(&plot, pixelOf(plot, 10, 30), pixelOf(plot, 20, 30));
        // The spy starts after the first drag, so it counts only what the drag away from the
        // curves changes.
        QSignalSpy byUser(&plot, SIGNAL(selectionChangedByUser()));
        // Far from any curve at the corner (press x, cursor y): no pick, no change.
        drag(&plot, pixelOf(plot, 40, 90), pixelOf(plot, 60, 85));
        // No curve picked: a keeps the range of the first drag and no user selection signal is
        // sent.
        QVERIFY(!plot.rangeSelectionRect()->pickedCurve());
        QCOMPARE(selectedRange(a), QCPDataRange(10, 20));
        QCOMPARE(byUser.count(), 0);
    }

    void leavingTheAxisRectRunsToIndexZero()
    {
        PlotWidget plot;
        QCPCurve* c = layOutWithLine(plot, 50);
        setUpRangeMode(plot, 0);
        const QPoint start = pixelOf(plot, 30, 50);
        // A short drag first, so a curve is picked while the cursor is still on it.
        drag(&plot, start, start + QPoint(5, 0), false);
        QCOMPARE(plot.rangeSelectionRect()->pickedCurve(), c);
        const QPoint outside(plot.axisRect()->rect().right() + 5, start.y()); // right of the axis rect
        move(&plot, outside, Qt::LeftButton);
        // Past the right edge of the axis rect the far end of the range falls to index 0, giving
        // [0, 30) from the press at point 30.
        QCOMPARE(selectedRange(c), QCPDataRange(0, 30));
        release(&plot, outside);
    }

    void selectModeSelectsOnReleaseOnly()
    {
        PlotWidget plot;
        QCPCurve* c = layOutWithLine(plot, 50);
        setUpRangeMode(plot, 0, PlotWidget::srmSelectRealtime);
        // Switching from realtime to plain select after setup; both the widget's mode and the
        // QCustomPlot base mode must then read srmSelect.
        plot.setSelectionRectMode(PlotWidget::srmSelect); // realtime connections must go
        QCOMPARE(plot.selectionRectMode(), PlotWidget::srmSelect);
        QCOMPARE(static_cast<QCustomPlot&>(plot).selectionRectMode(), QCP::srmSelect);
        drag(&plot, pixelOf(plot, 10, 50), pixelOf(plot, 20, 50), false);
        // Nothing is selected while the button is held; the range appears only on release.
        QVERIFY(c->selection().isEmpty());
        release(&plot, pixelOf(plot, 20, 50));
        QCOMPARE(selectedRange(c), QCPDataRange(10, 20));

        // The library's own custom mode stays custom: no handler at all.
        plot.setSelectionRectMode(QCP::srmCustom);
        QCOMPARE(plot.selectionRectMode(), PlotWidget::srmCustom);
        // Cleared first, so any range after this drag could only come from the custom mode.
        c->setSelection(QCPDataSelection());
        drag(&plot, pixelOf(plot, 30, 50), pixelOf(plot, 40, 50));
        QVERIFY(c->selection().isEmpty());
        plot.setSelectionRectMode(3);
        QCOMPARE(plot.selectionRectMode(), PlotWidget::srmSelectRealtime);
    }

    void noneModeCancelsRunningDrag()
    {
        PlotWidget plot;
        QCPCurve* c = layOutWithLine(plot, 50);
        setUpRangeMode(plot, 0);
        drag(&plot, pixelOf(plot, 10, 50), pixelOf(plot, 20, 50), false);
        // The drag is still running when the mode goes to srmNone, which must end it at once.
        QVERIFY(plot.selectionRect()->isActive());
        plot.setSelectionRectMode(PlotWidget::srmNone);
        QVERIFY(!plot.selectionRect()->isActive());
        // Cleared so that any selection made by the later move and release would show.
        c->setSelection(QCPDataSelection());
        move(&plot, pixelOf(plot, 30, 50), Qt::LeftButton);
        release(&plot, pixelOf(plot, 30, 50));
        QVERIFY(c->selection().isEmpty());
    }

    void rectangleNotDrawnWhileMarkerShows_data()
    {
        QTest::addColumn<bool>("marker");
        QTest::newRow("range mode: marker, no rectangle") << true;
        QTest::newRow("plain selection: rectangle drawn") << false;
    }
    void rectangleNotDrawnWhileMarkerShows()
    {
        QFETCH(bool, marker);
        PlotWidget plot;
        layOutWithLine(plot, 50);
        if (marker) {
            setUpRangeMode(plot, 0);
        } else {
            // Without iRangeSelection the plain selection rectangle is drawn as usual.
            plot.setInteractions(QCP::iSelectPlottables);
            plot.setSelectionRectMode(PlotWidget::srmSelectRealtime);
        }
        plot.selectionRect()->setPen(QPen(Qt::red, 3));
        const QPoint from = pixelOf(plot, 20, 80), to = pixelOf(plot, 60, 20);
        drag(&plot, from, to, false);
        QVERIFY(plot.selectionRect()->isActive());
        const QImage img = plot.toPixmap().toImage();
        // A point on the rectangle's left edge at height 65, away from the curve at 50: red there
        // means the rectangle was drawn.
        const QColor edge = img.pixelColor(from.x(), pixelOf(plot, 20, 65).y()); // left edge, off the curve
        QCOMPARE(edge.red() > 200 && edge.green() < 100 && edge.blue() < 100, !marker);
        release(&plot, to);
    }

    void plainRectangleSelectionWithoutRangeMode()
    {
        PlotWidget plot;
        QCPCurve* c = layOutWithLine(plot, 50);
        plot.setInteractions(QCP::iSelectPlottables);
        plot.setSelectionRectMode(PlotWidget::srmSelect);
        // Without the range interaction the rectangle stays visible and selects by area.
        QVERIFY(plot.rangeSelectionRect()->isRectVisible());
        drag(&plot, pixelOf(plot, 20.5, 60), pixelOf(plot, 40.5, 40));
        // The box from x 20.5 to 40.5 holds points 21 … 40, reported as [21, 41).
        QCOMPARE(selectedRange(c), QCPDataRange(21, 41));
    }
};

QTEST_MAIN(TestRangeSelection)
#include "tst_rangeselection.moc"
