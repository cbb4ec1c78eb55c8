// Guards the deviation measurements driven through the plot: the selection hand-shake (drag,
// freeze, placing click, right button ignored), the worked values (a three-point stretch with
// spread 1.000000, an exact circle with 0), the band under or mirrored below the stretch with
// one set of ticks, perfect shapes drawn as a flat band, too narrow filtered stretches that draw
// no band and show no number that was not measured, an empty drawing, the radius following the
// display unit, a long stretch of a given radius dragged with quick searches and measured
// exactly once released, several selections across a flat, and every item gone with the
// measurement; the value moving after the release with no prompt for the placing click, and the
// band's scale labels piled up on a short band or cut by its guide line, and the designation
// under the trace; a scale whose unit thinning removed or whose labels the plot's edge cut
// ("0.") or the band's own curve crossed, and a perfect circle's rounding noise drawn as a
// full-height band; a long stretch's value and band, kept per pixel column, against the whole
// series measured from scratch, before and after a zoom.
#include "deviationtestkit.h"

#include "curveindex.h"
#include "deviationmath.h"
#include "deviationplot.h"
#include "drawingstore.h"
#include "errorplane.h"
#include "labelplacement.h"
#include "pixeljudge.h"
#include "radiusdisplacementbytwosegment.h"
#include "rdemeasurement.h"
#include "rdemspecified.h"
#include "rmsemeasurement.h"

#include <constants.h>

#include <QSignalSpy>
#include <QtTest>

#include <QSemaphore>
#include <QThreadPool>

#include <atomic>
#include <cmath>
#include <memory>

using namespace MeasurementTest;

namespace
{

const double pi = 3.141592653589793;

// Points of the circle about (cx, cy) with radius r, from angle a0 to a1 (radians), n of them.
QVector<QPointF> arcPoints(double cx, double cy, double r, double a0, double a1, int n)
{
    QVector<QPointF> pts;
    for (int i = 0; i < n; ++i) {
        const double a = a0 + (a1 - a0) * i / (n - 1);
        pts << QPointF(cx + r * std::cos(a), cy + r * std::sin(a));
    }
    return pts;
}

// y = 5 at x = 0 … 10 (unit steps) with a bump to 6 at x = 3.
QVector<QPointF> bumpedLine()
{
    QVector<QPointF> pts;
    for (int x = 0; x <= 10; ++x)
        pts << QPointF(x, x == 3 ? 6.0 : 5.0);
    return pts;
}

QStringList tickTexts(const DeviationPlot* band)
{
    QStringList out;
    for (QCPItemText* t : band->labels())
        out << t->text();
    return out;
}

} // namespace

class TstDeviationMeasurements : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { Settings::instance().axis_unit = 0; }

    // The worked example driven by the mouse from the first drag to the placing click.
    void lineDeviationByMouse()
    {
        ContourPlot p(bumpedLine());
        LogTail log;
        const int itemsBefore = p.plot.itemCount();
        auto* m = new RMSEMeasurement(&p.plot, 1);
        QSignalSpy status(m, &Measurement::statusText);
        QCOMPARE(p.curve->selectable(), QCP::stDataRange);
        QCOMPARE(m->valueText(), QString("неизвестно"));
        QCOMPARE(m->deviationFactor(), 5.0);

        p.drag(p.pixelOf(2, 5), p.pixelOf(5, 5)); // the point under the cursor ends the range
        QCOMPARE(m->selection(0)->begin, 2);
        QCOMPARE(m->selection(0)->end, 5);
        QVERIFY(m->isLabelPending());
        QCOMPARE(m->valueText(), QString("1.000000мм"));
        QVERIFY(!p.plot.selectionMarker()->visible());

        // Cursor below the stretch: the band's base is at the cursor.
        p.move(p.pixelOf(3, 2));
        QVERIFY(std::abs(m->bandBaseStart().y() - 2) < 0.05);
        QCOMPARE(m->bandBaseStart().x(), 2.0);
        QCOMPARE(m->bandBaseEnd().x(), 4.0);
        const DeviationPlot* band = m->deviationPlot();
        QCOMPARE(band->curve()->data()->size(), 3);
        QVERIFY(std::abs(band->curve()->data()->at(1)->value - 5) < 0.05); // the top of the band
        QCOMPARE(tickTexts(band), (QStringList{"-0.2", "0.0", "0.2", "0.4", "0.6"}));
        QVERIFY(band->unitLabel());
        QCOMPARE(band->unitLabel()->text(), QString("мм"));
        // The scale labels stand clear of the guides, the ticks and the trace (the band's top
        // touches it), each within reach of its tick: no line runs through their digits.
        p.plot.replot();
        QVector<StrokeShape> lines = itemStrokes(band->startGuideLine()) + itemStrokes(band->endGuideLine());
        for (QCPItemLine* tick : band->ticks())
            lines += itemStrokes(tick);
        auto tracePixel = [&](int i) {
            return QPointF(p.plot.xAxis->coordToPixel(p.curve->data()->at(i)->key),
                           p.plot.yAxis->coordToPixel(p.curve->data()->at(i)->value));
        };
        for (int i = 0; i + 1 < p.curve->data()->size(); ++i)
            lines << StrokeShape{tracePixel(i), tracePixel(i + 1)};
        for (int i = 0; i < band->labels().size(); ++i) {
            QCPItemText* t = band->labels().at(i);
            QVERIFY2(t->visible() && strokeClearance(textItemCorners(t), lines) >= 1.0,
                     qPrintable(t->text()));
            const QRectF box = textItemCorners(t).boundingRect();
            const QPointF tick = band->ticks().at(i)->start->pixelPosition();
            const double dx = std::max({box.left() - tick.x(), tick.x() - box.right(), 0.0});
            const double dy = std::max({box.top() - tick.y(), tick.y() - box.bottom(), 0.0});
            QVERIFY2(std::hypot(dx, dy) <= LabelPlacer::kLeaderReach, qPrintable(t->text()));
        }
        const int itemsAfterFirstDraw = p.plot.itemCount();
        // Cursor above: mirrored as far below the lowest point (5).
        p.move(p.pixelOf(3, 7));
        QVERIFY(std::abs(m->bandBaseStart().y() - 3) < 0.05);
        QCOMPARE(band->ticks().size(), 5);
        QCOMPARE(p.plot.itemCount(), itemsAfterFirstDraw); // one set of ticks
        QCOMPARE(band->startGuideLine()->end->coords(), m->bandBaseStart());

        // A right-button release changes nothing; the left one finishes.
        p.release(p.pixelOf(3, 7), Qt::RightButton);
        QVERIFY(!m->isFinished());
        p.click(p.pixelOf(3, 7));
        QVERIFY(m->isFinished());
        QVERIFY(p.plot.selectionMarker()->visible());
        QCOMPARE(status.last().first().toString(), QString("Отклонение от прямой: 1.000000мм"));
        QCOMPARE(band->startGuideLine()->pen(), blackPen);

        // The designation (report mode) stands above the curves and off a trace running where
        // it would stand.
        auto* crossing = new QCPCurve(p.plot.xAxis, p.plot.yAxis);
        crossing->setData({0, 1}, {0, 10}, {2.6, 2.6});
        m->setLabelText("E_1");
        m->updateLabel();
        p.plot.replot();
        QCOMPARE(m->labelItem()->layer()->name(), QString("overlay"));
        QVERIFY(m->labelItem()->text().contains("E_1"));
        const PlotObstacles around = plotObstacles(&p.plot, m->labelItem(), {}, QRectF(-1e5, -1e5, 2e5, 2e5));
        QVERIFY2(obstacleClearance(textItemCorners(m->labelItem()), around) >= LabelPlacer::kLabelGap,
                 qPrintable(m->labelItem()->text()));
        p.plot.removePlottable(crossing);

        const int curves = p.plot.curveCount();
        const int id = m->id();
        Measurement::destroy(m);
        QCOMPARE(p.plot.itemCount(), itemsBefore);
        QCOMPARE(p.plot.curveCount(), curves - 2); // the band's curve and the reference point's
        QVERIFY(log.infoTexts().contains("RMSEMeasurement started"));
        QVERIFY(log.infoTexts().contains(
            QString("Delete measurment #%1 Отклонение от прямой with value: 1.000000мм").arg(id)));
    }

    // A perfect line keeps its value 0 and draws its band flat on the base, its scale the one
    // value with the value's decimals and the unit; one point measures 0 too.
    void perfectLineDrawsAFlatBand_data()
    {
        QTest::addColumn<int>("begin");
        QTest::addColumn<int>("end");
        QTest::newRow("straight stretch") << 5 << 11;
        QTest::newRow("two points") << 5 << 7;
        QTest::newRow("one point") << 6 << 7;
    }
    void perfectLineDrawsAFlatBand()
    {
        QFETCH(int, begin);
        QFETCH(int, end);
        ScopedSettings unit(1, false);
        ContourPlot p(bumpedLine());
        RMSEMeasurement m(&p.plot, 1);
        selectRange(p.curve, begin, end);
        p.move(p.pixelOf(7, 1));
        QCOMPARE(m.valueText(), QString("0.000мкм"));
        const QCPCurve* band = m.deviationPlot()->curve();
        QCOMPARE(band->data()->size(), end - begin);
        for (auto it = band->data()->constBegin(); it != band->data()->constEnd(); ++it) {
            QCOMPARE(it->value, m.bandBaseStart().y());
            QVERIFY(it->key >= begin && it->key <= end - 1);
        }
        QCOMPARE(m.deviationPlot()->ticks().size(), 1);
        QCOMPARE(m.deviationPlot()->ticks().first()->start->coords().y(), m.bandBaseStart().y());
        QCOMPARE(m.deviationPlot()->labels().first()->text(), QString("0.000мкм"));
        QVERIFY(m.deviationPlot()->labels().first()->visible());
        QVERIFY(m.deviationPlot()->startGuideLine()->visible());
        QVERIFY(m.labelItem()->visible());
    }

    // An empty range changes nothing of the value.
    void emptyRangeKeepsTheValue()
    {
        ContourPlot p(bumpedLine());
        RMSEMeasurement m(&p.plot, 1);
        selectRange(p.curve, 2, 5);
        m.recalculate();
        selectRange(p.curve, 4, 4);
        m.recalculate();
        QCOMPARE(m.valueText(), QString("1.000000мм"));
    }

    void drawingDeviation()
    {
        QVector<QPointF> contour = linePoints({0, 5}, {10, 5}, 11);
        contour[5].ry() = 4; // on the drawing's line
        ContourPlot p(contour);
        DrawingStore::forPlot(&p.plot).append(makeLine(0, 4, 10, 4));
        DrawingStore::forPlot(&p.plot).append(makeArc(5, 20, 3, 0, 180)); // far above: never nearest
        ErrorPlane m(&p.plot, 1);
        QCOMPARE(m.groupName(), QString("Отклонения от графика"));
        selectRange(p.curve, 3, 8); // x 3 … 7: distances 1, 1, 0, 1, 1
        p.move(p.pixelOf(5, 1));
        QCOMPARE(m.valueText(), QString("0.800000мм"));
        QCOMPARE(m.deviationPlot()->curve()->data()->size(), 5);
        DrawingStore::forPlot(&p.plot).clear();
    }

    // After the release the value is the one the click keeps, and the status asks for the click
    // until it comes (the band still follows the pointer).
    void drawingDeviationPromptsForThePlacingClick()
    {
        QVector<QPointF> contour;
        for (int i = 0; i <= 100; ++i)
            contour << QPointF(i * 0.1, 5 + 0.3 * std::sin(i * 0.37));
        ContourPlot p(contour);
        DrawingStore::forPlot(&p.plot).append(makeLine(0, 4.5, 10, 4.5));
        ErrorPlane m(&p.plot, 1);
        QSignalSpy status(&m, &Measurement::statusText);
        dragAlong(p, QPointF(1, contour[10].y()), QPointF(7, contour[70].y()));
        QVERIFY(m.isLabelPending());
        QCOMPARE(status.last().first().toString(), QString("Расположите значение"));
        const QString fixed = m.valueText();
        for (const QPointF& at : {QPointF(3, 2), QPointF(8, 1), QPointF(2, 8), QPointF(5, 3.5)}) {
            p.settle(p.pixelOf(at));
            QCOMPARE(m.valueText(), fixed);
            QCOMPARE(status.last().first().toString(), QString("Расположите значение"));
        }
        p.click(p.pixelOf(5, 3.5));
        QVERIFY(m.isFinished());
        QCOMPARE(status.last().first().toString(), "Отклонение от чертежа: " + fixed);
        DrawingStore::forPlot(&p.plot).clear();
    }

    // A band a few pixels high: its scale labels would lie on top of each other; the ones that
    // would are hidden (the tick lines stay), and zooming in brings them back.
    void shortBandThinsItsScaleLabels()
    {
        ContourPlot p(bumpedLine());
        RMSEMeasurement m(&p.plot, 1);
        selectRange(p.curve, 1, 9);
        p.move(p.pixelOf(5, 4.6)); // the band 0.4 high, about 16 px
        p.plot.replot();
        const DeviationPlot* band = m.deviationPlot();
        QVERIFY(band->labels().size() >= 5);
        auto shownRects = [&] {
            QVector<QRectF> rects;
            for (QCPItemText* t : band->labels())
                if (t->visible())
                    rects << textItemCorners(t).boundingRect();
            return rects;
        };
        auto apart = [](const QVector<QRectF>& rects) {
            for (int i = 0; i < rects.size(); ++i)
                for (int j = i + 1; j < rects.size(); ++j)
                    if (rects[i].intersects(rects[j]))
                        return false;
            return true;
        };
        const QVector<QRectF> shortBand = shownRects();
        QVERIFY(!shortBand.isEmpty());
        QVERIFY(shortBand.size() < band->labels().size());
        QVERIFY(apart(shortBand));
        QCOMPARE(band->ticks().size(), band->labels().size());
        // The top and the bottom value stay: the scale is read from them.
        QVERIFY(band->labels().first()->visible());
        QVERIFY(band->labels().last()->visible());
        // Zoomed in twentyfold, every label has room.
        p.plot.yAxis->scaleRange(0.05, 4.8);
        p.plot.replot();
        QCOMPARE(shownRects().size(), band->labels().size());
        QVERIFY(apart(shownRects()));
    }

    // A band whose right end stands at the plot's right edge, at both heights where thinning
    // used to take the unit away: every shown label whole inside the axis rectangle (on the
    // band's other side when the right has no room), the unit always shown, above the labels
    // or, with no room there, below them.
    void bandScaleWholeWithItsUnit_data()
    {
        QTest::addColumn<double>("cursorY");
        QTest::addColumn<double>("zoom");
        QTest::newRow("tall band") << 1.0 << 1.0;
        QTest::newRow("short band, thinned") << 4.6 << 1.0;
        QTest::newRow("zoomed out") << 1.0 << 3.0;
        QTest::newRow("zoomed in on the scale") << 1.0 << 0.2;
    }
    void bandScaleWholeWithItsUnit()
    {
        QFETCH(double, cursorY);
        QFETCH(double, zoom);
        QVector<QPointF> pts;
        for (int i = 0; i <= 50; ++i)
            pts << QPointF(i * 0.2, 5 + 0.001 * std::sin(i * 0.9));
        ContourPlot p(pts);
        RMSEMeasurement m(&p.plot, 1);
        selectRange(p.curve, 20, 51); // to the trace's end at the plot's right edge
        p.move(p.pixelOf(7, cursorY));
        p.plot.xAxis->scaleRange(zoom, 10.0);
        p.plot.yAxis->scaleRange(zoom, cursorY);
        p.plot.replot();
        const DeviationPlot* band = m.deviationPlot();
        QVERIFY(!band->labels().isEmpty());
        const QRectF rect = QRectF(p.plot.axisRect()->rect()).adjusted(-0.5, -0.5, 0.5, 0.5);
        int shown = 0;
        for (QCPItemText* t : band->labels()) {
            QVERIFY2(!t->text().contains(QLatin1Char('\n')), qPrintable(t->text()));
            if (!t->visible())
                continue;
            ++shown;
            QVERIFY2(rect.contains(textItemCorners(t).boundingRect()), qPrintable(t->text()));
        }
        QVERIFY(band->unitLabel());
        QCOMPARE(band->unitLabel()->text(), QString("мм"));
        QVERIFY(band->unitLabel()->visible());
        const QRectF unitBox = textItemCorners(band->unitLabel()).boundingRect();
        QVERIFY(rect.contains(unitBox));
        for (QCPItemText* t : band->labels())
            if (t->visible())
                QVERIFY2(!textItemCorners(t).boundingRect().intersects(unitBox), qPrintable(t->text()));
        if (zoom >= 1.0)
            QVERIFY(shown >= 1);
    }

    // Two bands on one stretch, one under the other: each scale stands beside its own band and
    // the values of the two never share a column (reading down, one band's values and then the
    // other's, never mixed), also where the plot's edge leaves no room on the band's other side.
    void twoBandsKeepTheirScalesApart_data()
    {
        QTest::addColumn<double>("start");
        QTest::newRow("room on both sides") << 1.0;
        QTest::newRow("at the plot's right edge") << 4.0;
    }
    void twoBandsKeepTheirScalesApart()
    {
        QFETCH(double, start);
        QVector<QPointF> pts;
        for (int i = 0; i <= 50; ++i)
            pts << QPointF(start + i * 0.12, 7 + 0.3 * std::sin(i * 0.9));
        ContourPlot p(pts);
        RMSEMeasurement first(&p.plot, 1);
        const int end = start > 1.0 ? 51 : 45;
        selectRange(p.curve, 5, end);
        p.click(p.pixelOf(start + 3, 4.5));
        RMSEMeasurement second(&p.plot, 2);
        selectRange(p.curve, 5, end);
        p.click(p.pixelOf(start + 3, 3.2));
        p.plot.replot();
        QApplication::processEvents();
        auto column = [&](const DeviationPlot* band) {
            QRectF box;
            for (QCPItemText* t : band->labels())
                if (t->visible())
                    box = box.united(textItemCorners(t).boundingRect());
            return box;
        };
        const QRectF a = column(first.deviationPlot());
        const QRectF b = column(second.deviationPlot());
        QVERIFY(a.isValid() && b.isValid());
        // The columns overlap in height: sharing a side they would interleave.
        QVERIFY(a.bottom() > b.top() && b.bottom() > a.top());
        const QRectF inside = QRectF(p.plot.axisRect()->rect()).adjusted(-0.5, -0.5, 0.5, 0.5);
        QVERIFY(inside.contains(a) && inside.contains(b));
        QVERIFY2(!a.intersects(b), qPrintable(QStringLiteral("%1 %2 %3 %4 and %5 %6 %7 %8")
                                                  .arg(a.x())
                                                  .arg(a.y())
                                                  .arg(a.width())
                                                  .arg(a.height())
                                                  .arg(b.x())
                                                  .arg(b.y())
                                                  .arg(b.width())
                                                  .arg(b.height())));
    }

    // Other measurements' lines and arcs where the scale would stand (an angle's legs and arc
    // beside the band): the top and the bottom value and the unit still stand beside the band's
    // own ticks, clear of every stroke and of each other, on a side or a little further out where
    // that is clear, never pushed off among the strokes on a leader.
    void bandValuesBesideTheirScaleAmongStrokes_data()
    {
        QTest::addColumn<QVector<QLineF>>("strokes");
        // The band spans x 3 … 7 and y 3 … 5.3 (600 x 400 pixels over 0 … 10).
        const QVector<QLineF> rightLegs{{7.15, 1.5, 8.4, 6.5}, {7.1, 6.2, 8.8, 2.0}, {7.5, 1.0, 7.5, 7.0}};
        const QVector<QLineF> leftLegs{{2.85, 1.5, 1.6, 6.5}, {2.9, 6.2, 1.2, 2.0}, {2.5, 1.0, 2.5, 7.0}};
        QTest::newRow("an angle right of the band") << rightLegs;
        QTest::newRow("angles on both sides") << (rightLegs + leftLegs);
        QVector<QLineF> arc; // an arc about (7, 4.2) of radius 0.6 on the band's right
        for (int i = 0; i < 12; ++i) {
            const double a = -pi / 2 + pi * i / 12, b = -pi / 2 + pi * (i + 1) / 12;
            arc << QLineF(7 + 0.6 * std::cos(a), 4.2 + 0.6 * std::sin(a), 7 + 0.6 * std::cos(b),
                          4.2 + 0.6 * std::sin(b));
        }
        QTest::newRow("an arc at the band's right edge") << (arc + leftLegs);
    }
    void bandValuesBesideTheirScaleAmongStrokes()
    {
        QFETCH(QVector<QLineF>, strokes);
        QVector<QPointF> pts;
        for (int i = 0; i <= 40; ++i)
            pts << QPointF(3 + i * 0.1, 5 + 0.3 * std::sin(i * 0.9));
        ContourPlot p(pts);
        for (const QLineF& s : strokes) {
            auto* line = new QCPItemLine(&p.plot);
            line->start->setCoords(s.p1());
            line->end->setCoords(s.p2());
        }
        RMSEMeasurement m(&p.plot, 1);
        selectRange(p.curve, 0, pts.size());
        p.click(p.pixelOf(5, 3));
        p.plot.replot();
        QApplication::processEvents();
        const DeviationPlot* band = m.deviationPlot();
        QVERIFY(band->labels().size() >= 2);
        const PixelJudgement seen = judgeLabelPixels(&p.plot);
        QStringList faults;
        // Beside its tick's end: the unit above the top one or below the bottom one.
        auto judge = [&](QCPItemText* t, QVector<QPointF> ticks, const QString& what) {
            const QString name = QStringLiteral("%1 \"%2\"").arg(what, t->text());
            if (!t->visible()) {
                faults << name + QStringLiteral(" not shown");
                return;
            }
            const QRectF box = textItemCorners(t).boundingRect();
            double nearest = 1e9;
            for (QPointF tick : ticks) {
                const double dx = std::max({box.left() - tick.x(), tick.x() - box.right(), 0.0});
                const double dy = std::max({box.top() - tick.y(), tick.y() - box.bottom(), 0.0});
                nearest = std::min(nearest, std::hypot(dx, dy));
            }
            if (nearest > LabelPlacer::kNearPixels)
                faults << QStringLiteral("%1 %2 px from its tick").arg(name).arg(qRound(nearest));
            for (const QString& fault : seen.overlaps)
                if (fault.startsWith(QStringLiteral("\"%1\"").arg(t->text())) ||
                    fault.contains(QStringLiteral("over \"%1\"").arg(t->text())))
                    faults << fault;
        };
        auto tickEnd = [&](int i) { return band->ticks().at(i)->start->pixelPosition(); };
        const QPointF bottom = tickEnd(0), top = tickEnd(band->ticks().size() - 1);
        judge(band->labels().first(), {bottom}, QStringLiteral("bottom"));
        judge(band->labels().last(), {top}, QStringLiteral("top"));
        judge(band->unitLabel(), {top, bottom}, QStringLiteral("unit"));
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("\n"))));
    }

    // The band's own lines (its curve, its guide lines) never run through a scale label: a
    // stretch that runs back past its end or its start has its scale past the outermost point,
    // and a band across the whole plot still shows its top and bottom values and its unit, each
    // moved to a clear place.
    void bandLinesClearOfScaleLabels_data()
    {
        QTest::addColumn<QVector<QPointF>>("contour");
        QTest::addColumn<int>("begin");
        QTest::addColumn<int>("end");
        QTest::addColumn<bool>("labelsShown");
        QVector<QPointF> backPastEnd; // out to x = 8, back to 6
        for (int i = 0; i <= 16; ++i)
            backPastEnd << QPointF(i * 0.5, 5 + 0.3 * std::sin(i * 1.3));
        for (int i = 1; i <= 4; ++i)
            backPastEnd << QPointF(8 - i * 0.5, 5.2 + 0.2 * std::sin(i * 1.7));
        QVector<QPointF> backPastStart{{3, 5}, {2.5, 5.3}, {2, 5.1}}; // back to 2, then to the edge
        for (int i = 1; i <= 16; ++i)
            backPastStart << QPointF(2 + i * 0.5, 5 + 0.3 * std::sin(i * 1.1));
        QVector<QPointF> acrossThePlot;
        for (int i = 0; i <= 40; ++i)
            acrossThePlot << QPointF(i * 0.25, 5 + 0.3 * std::sin(i * 0.7));
        QTest::newRow("back past its end") << backPastEnd << 4 << backPastEnd.size() << true;
        QTest::newRow("back past its start, end at the edge")
            << backPastStart << 0 << backPastStart.size() << true;
        QTest::newRow("across the whole plot") << acrossThePlot << 0 << acrossThePlot.size() << true;
    }
    void bandLinesClearOfScaleLabels()
    {
        QFETCH(QVector<QPointF>, contour);
        QFETCH(int, begin);
        QFETCH(int, end);
        QFETCH(bool, labelsShown);
        ContourPlot p(contour);
        RMSEMeasurement m(&p.plot, 1);
        selectRange(p.curve, begin, end);
        p.move(p.pixelOf(5, 1.5));
        p.plot.replot();
        const DeviationPlot* band = m.deviationPlot();
        QVERIFY(band->ticks().size() >= 3);
        QVector<StrokeShape> lines = itemStrokes(band->startGuideLine()) + itemStrokes(band->endGuideLine());
        const QCPCurve* curve = band->curve();
        for (int i = 1; i < curve->data()->size(); ++i) {
            auto pixel = [&](int k) {
                return QPointF(p.plot.xAxis->coordToPixel(curve->data()->at(k)->key),
                               p.plot.yAxis->coordToPixel(curve->data()->at(k)->value));
            };
            lines << StrokeShape{pixel(i - 1), pixel(i)};
        }
        int shown = 0;
        for (QCPItemText* t : band->labels()) {
            if (!t->visible())
                continue;
            ++shown;
            QVERIFY2(strokeClearance(textItemCorners(t), lines) >= 1.0, qPrintable(t->text()));
        }
        if (labelsShown) {
            QVERIFY(shown >= 2);
            QVERIFY(strokeClearance(textItemCorners(band->unitLabel()), lines) >= 1.0);
        }
    }

    // A band under a tilted stretch across the whole plot, placed from just under it to deep
    // below: its top and bottom values in view and its unit always show, whole inside the plot,
    // clear of every stroke (guides, ticks, the band's curve, the trace) and of each other.
    void bandScaleReadAtEveryDepth_data()
    {
        QTest::addColumn<int>("depth"); // pixels under the stretch's lowest point
        for (int depth : {20, 60, 120, 200})
            QTest::newRow(qPrintable(QString("%1 px").arg(depth))) << depth;
    }
    void bandScaleReadAtEveryDepth()
    {
        QFETCH(int, depth);
        QVector<QPointF> pts;
        for (int i = 0; i <= 200; ++i)
            pts << QPointF(i * 0.05, 8 - 0.3 * i * 0.05 + 0.04 * std::sin(i * 0.37));
        ContourPlot p(pts);
        RMSEMeasurement m(&p.plot, 1);
        selectRange(p.curve, 0, pts.size());
        const QPoint lowest = p.pixelOf(10, 5);
        p.move(lowest + QPoint(-280, depth));
        p.plot.replot();
        p.plot.replot();
        const DeviationPlot* band = m.deviationPlot();
        QVERIFY(band->ticks().size() >= 3);
        const QRectF rect = QRectF(p.plot.axisRect()->rect()).adjusted(-0.5, -0.5, 0.5, 0.5);
        QVector<StrokeShape> lines = itemStrokes(band->startGuideLine()) + itemStrokes(band->endGuideLine());
        for (QCPItemLine* tick : band->ticks())
            lines += itemStrokes(tick);
        for (const QCPCurve* c :
             {static_cast<const QCPCurve*>(p.curve), static_cast<const QCPCurve*>(band->curve())})
            for (int i = 0; i + 1 < c->data()->size(); ++i) {
                auto pixel = [&](int k) {
                    return QPointF(p.plot.xAxis->coordToPixel(c->data()->at(k)->key),
                                   p.plot.yAxis->coordToPixel(c->data()->at(k)->value));
                };
                lines << StrokeShape{pixel(i), pixel(i + 1)};
            }
        QVector<QPolygonF> shown;
        int ticksInView = 0;
        for (int i = 0; i < band->labels().size(); ++i) {
            QCPItemText* t = band->labels().at(i);
            const bool inView = rect.contains(band->ticks().at(i)->start->pixelPosition());
            ticksInView += inView ? 1 : 0;
            if (!t->visible())
                continue;
            QVERIFY2(inView, qPrintable(t->text()));
            shown << textItemCorners(t);
        }
        QVERIFY2(shown.size() >= std::min(2, ticksInView), qPrintable(QString::number(shown.size())));
        QVERIFY(band->unitLabel() && band->unitLabel()->visible());
        shown << textItemCorners(band->unitLabel());
        for (int i = 0; i < shown.size(); ++i) {
            QVERIFY2(rect.contains(shown.at(i).boundingRect()), qPrintable(QString::number(i)));
            QVERIFY2(strokeClearance(shown.at(i), lines) >= 1.0, qPrintable(QString::number(i)));
            for (int j = i + 1; j < shown.size(); ++j)
                QVERIFY(polygonClearance(shown.at(i), shown.at(j)) >= 0.0);
        }
    }

    // No drawing: nothing to measure, and no 1e100 anywhere.
    void drawingDeviationWithoutDrawing()
    {
        ContourPlot p(linePoints({0, 5}, {10, 5}, 11));
        ErrorPlane m(&p.plot, 1);
        QSignalSpy status(&m, &Measurement::statusText);
        selectRange(p.curve, 3, 8);
        p.move(p.pixelOf(5, 1));
        QCOMPARE(m.valueText(), QString("неизвестно"));
        // Named apart from the line deviation, as its tool button is.
        QCOMPARE(m.name(), QString("Отклонение от чертежа"));
        QCOMPARE(status.last().first().toString(), QString("Отклонение от чертежа: неизвестно"));
        QVERIFY(!m.labelItem()->visible());
        QCOMPARE(m.deviationPlot()->curve()->data()->size(), 0);
    }

    // The least-squares circle through an exact arc, by the mouse.
    void circleDeviationByMouse()
    {
        ContourPlot p(arcPoints(5, 6, 4, 1.1 * pi, 1.9 * pi, 201));
        RDEMeasurement m(&p.plot, 1);
        QCOMPARE(m.type(), 12);
        dragAlong(p, QPointF(p.curve->data()->at(20)->key, p.curve->data()->at(20)->value),
                  QPointF(p.curve->data()->at(180)->key, p.curve->data()->at(180)->value));
        QVERIFY(m.isLabelPending());
        p.move(p.pixelOf(5, 0.5));
        QCOMPARE(m.valueText(), QString("0.000000мм"));
        QVERIFY(m.circleItem()->visible());
        QVERIFY(std::abs(m.circleItem()->topLeft->coords().x() - 1) < 1e-9);
        QVERIFY(std::abs(m.circleItem()->bottomRight->coords().y() - 10) < 1e-9);
        QCOMPARE(m.deviationPlot()->ticks().size(), 1);
        QCOMPARE(m.deviationPlot()->labels().first()->text(), QString("0.000000мм"));
        // The rounding noise of the fit lies below the last decimal shown: the band is flat.
        const QCPCurve* noise = m.deviationPlot()->curve();
        for (const QCPCurveData& d : *noise->data())
            QCOMPARE(d.value, m.bandBaseStart().y());
        p.click(p.pixelOf(5, 0.5));
        QVERIFY(m.isFinished());
        QCOMPARE(m.circleItem()->pen(), blackPen);
    }

    // Collinear points have no circle: no value, no NaN.
    void circleDeviationOnAStraightStretch()
    {
        ContourPlot p(linePoints({0, 5}, {10, 5}, 11));
        RDEMeasurement m(&p.plot, 1);
        selectRange(p.curve, 2, 8);
        p.move(p.pixelOf(5, 1));
        QCOMPARE(m.valueText(), QString("неизвестно"));
        QVERIFY(!m.circleItem()->visible());
    }

    void givenRadiusFollowsTheUnit()
    {
        ScopedSettings mm(0, false);
        ContourPlot p(arcPoints(5, 6, 4, 1.1 * pi, 1.9 * pi, 101));
        RDEMSpecified m(&p.plot, 1, 4.0);
        selectRange(p.curve, 0, 101);
        m.recalculate();
        QVERIFY(m.value() < 1e-4); // the searches stop at steps of 1e-5 of the radius
        Settings::instance().axis_unit = 1;
        m.applySettings();
        QCOMPARE(m.radius(), 4000.0);
        QCOMPARE(m.unit(), QString("мкм"));
        Settings::instance().axis_unit = 0;
        m.applySettings();
        QCOMPARE(m.radius(), 4.0);
    }

    // A smaller radius rests in the hollow with every point outside it; the value is the spread
    // of the points' distances from the final centre.
    void givenSmallerRadiusRestsInTheHollow()
    {
        const QVector<QPointF> pts = arcPoints(5, 6, 4, 1.25 * pi, 1.75 * pi, 101);
        ContourPlot p(pts);
        RDEMSpecified m(&p.plot, 1, 3.0);
        selectRange(p.curve, 0, 101);
        m.recalculate();
        const QPointF c = (m.circleItem()->topLeft->coords() + m.circleItem()->bottomRight->coords()) / 2;
        double lo = 1e9, hi = -1e9;
        for (const QPointF& q : pts) {
            const double d = std::hypot(q.x() - c.x(), q.y() - c.y());
            QVERIFY(d > 3.0);
            lo = std::min(lo, d);
            hi = std::max(hi, d);
        }
        QVERIFY(std::abs(m.value() - (hi - lo)) < 1e-9);
        QVERIFY(lo - 3.0 < 1e-3); // it touches
    }

    // While a long stretch is dragged each move gets a short search; the release runs the full
    // one: the value, and the circle, are then exactly those of the stretch measured directly,
    // and that value is announced.
    void givenRadiusLongDragEndsWithTheFullSearch()
    {
        ScopedSettings mm(0, false);
        const int n = RDEMSpecified::kQuickSearchPoints + 10000;
        QVector<QPointF> pts = arcPoints(5, 6, 4, 1.1 * pi, 1.9 * pi, n);
        for (int i = 0; i < n; ++i)
            pts[i] += QPointF(1e-4 * std::sin(i * 0.01), 1e-4 * std::cos(i * 0.013));
        ContourPlot p(pts);
        RDEMSpecified m(&p.plot, 1, 3.9);
        const QPoint a = p.pixelOf(pts[n / 10]);
        const QPoint b = p.pixelOf(pts[n - n / 10]);
        p.settle(a);
        p.press(a);
        for (int i = 1; i <= 6; ++i)
            p.move(a + (b - a) * i / 6, Qt::LeftButton);
        p.move(b + QPoint(0, 1), Qt::LeftButton);
        p.move(b, Qt::LeftButton);
        QVERIFY(m.isValueApproximate());
        // The views hear of the exact value: the last change announced carries it.
        double announced = std::nan("");
        connect(&m, &Measurement::measumentChanged, &m, [&]() { announced = m.value(); });
        p.release(b);
        QVERIFY(m.isSelectionFrozen());
        QVERIFY(!m.isValueApproximate());
        QCOMPARE(announced, m.value());
        const SelectionStep* step = m.selection(0);
        QVERIFY(step && step->end - step->begin >= RDEMSpecified::kQuickSearchPoints);

        ContourPlot q(pts);
        RDEMSpecified direct(&q.plot, 1, 3.9);
        selectRange(q.curve, int(step->begin), int(step->end));
        direct.recalculate();
        QVERIFY(!direct.isValueApproximate());
        QVERIFY2(m.value() == direct.value(),
                 qPrintable(QString("%1 vs %2").arg(m.value(), 0, 'g', 17).arg(direct.value(), 0, 'g', 17)));
        QCOMPARE(m.circleItem()->topLeft->coords(), direct.circleItem()->topLeft->coords());
        // Placing the band keeps that value.
        p.move(b + QPoint(0, 30));
        QVERIFY(m.value() == direct.value());
    }

    // 0.3 mm is narrower than 1.5 windows of 0.25 mm: no filtered value, no band.
    void filteredTooNarrowHasNoValue()
    {
        ScopedSettings mm(0, false);
        ContourPlot p(arcPoints(0.5, 1.4, 1, 1.45 * pi, 1.55 * pi, 61), QRectF(0, -0.5, 1, 1));
        RadiusDisplacementFilterErrorMeasurement m(&p.plot, 1);
        QVERIFY(p.curve->data()->at(60)->key - p.curve->data()->at(0)->key < 0.375);
        selectRange(p.curve, 0, 61);
        p.move(p.pixelOf(0.25, -0.4));
        QCOMPARE(m.valueText(), QString("неизвестно"));
        QCOMPARE(m.deviationPlot()->curve()->data()->size(), 0);
        QVERIFY(m.deviationPlot()->ticks().isEmpty());
    }

    void filteredWideStretchMeasures()
    {
        ScopedSettings mm(0, false);
        QVector<QPointF> pts = arcPoints(5, 6, 4, 1.1 * pi, 1.9 * pi, 801);
        pts[400].ry() += 0.5; // one spike: the median removes it
        ContourPlot p(pts);
        RadiusDisplacementFilterErrorMeasurement unfilteredTwin(&p.plot, 1);
        RDEMeasurement plain(&p.plot, 1);
        selectRange(p.curve, 0, 801);
        plain.recalculate();
        unfilteredTwin.recalculate();
        QVERIFY(plain.value() > 0.4);
        QVERIFY(unfilteredTwin.value() < 0.05);
        // Each filtered value is drawn at its x shifted by the window.
        const auto* data = unfilteredTwin.deviationPlot()->curve()->data().data();
        QVERIFY(data->size() > 0);
        QCOMPARE(data->at(0)->key, pts[0].x() + 0.25);
    }

    // Two selections on the two arcs around a flat cut, by the mouse: the circle fits the arcs,
    // the flat lies inside it and makes up the value (its sagitta).
    void twoSelectionsAcrossAFlat()
    {
        const double r = 4;
        const QVector<QPointF> left = arcPoints(5, 6, r, 1.1 * pi, 1.4 * pi, 61);
        const QVector<QPointF> right = arcPoints(5, 6, r, 1.6 * pi, 1.9 * pi, 61);
        const QVector<QPointF> contour = joined({left, linePoints(left.last(), right.first(), 41), right});
        ContourPlot p(contour);
        RadiusDisplacementErrorMeasurementByTwoSegment m(&p.plot, 1, 2);
        QSignalSpy status(&m, &Measurement::statusText);
        QCOMPARE(m.reperPointList().size(), 2);

        // Right to left: the second arc first.
        dragAlong(p, right[5], right[55]);
        QCOMPARE(status.last().first().toString(), QString("Продолжите выделения"));
        QVERIFY(!m.isLabelPending());
        dragAlong(p, left[5], left[55]);
        QVERIFY(m.isLabelPending());
        p.move(p.pixelOf(5, 0.5));
        const double sagitta = r * (1 - std::cos(0.1 * pi));
        QVERIFY2(std::abs(m.value() - sagitta) < 1e-3, qPrintable(QString::number(m.value())));
        // The band spans from the leftmost to the rightmost selected point.
        // (the point under the cursor ends a range without belonging to it)
        QVERIFY(std::abs(m.bandBaseStart().x() - left[5].x()) < 1e-5);
        QVERIFY(std::abs(m.bandBaseEnd().x() - right[54].x()) < 1e-5);
        const auto band = m.deviationPlot()->curve()->data();
        for (int i = 1; i < band->size(); ++i)
            QVERIFY(band->at(i)->key > band->at(i - 1)->key);
        p.click(p.pixelOf(5, 0.5));
        QVERIFY(m.isFinished());
        QCOMPARE(status.last().first().toString(), "Отклонение от окружности: " + m.valueText());
        QVERIFY(m.valueText().startsWith("0.19"));
    }

    // Runs on different curves: each read from its own curve, no gap walked across curves.
    void selectionsOnDifferentCurves()
    {
        ContourPlot p(arcPoints(5, 6, 4, 1.1 * pi, 1.4 * pi, 11));
        QCPCurve* second = p.addCurve(arcPoints(5, 6, 4, 1.6 * pi, 1.9 * pi, 1001));
        RDEMFiterByTwoSegment filtered(&p.plot, 2, 2);
        RadiusDisplacementErrorMeasurementByTwoSegment m(&p.plot, 2, 2);
        selectRange(p.curve, 0, 11);
        m.nextStep();
        filtered.nextStep();
        selectRange(second, 900, 1001);
        m.recalculate();
        filtered.recalculate();
        // An exact circle: its band flat on the base, every point of both runs in it.
        QCOMPARE(m.deviationPlot()->curve()->data()->size(), 11 + 101);
        for (const QCPCurveData& d : *m.deviationPlot()->curve()->data())
            QCOMPARE(d.value, m.bandBaseStart().y());
        QCOMPARE(m.valueText(), QString("0.000000мм"));
        QVERIFY(m.circleItem()->visible());
        QVERIFY(std::isfinite(filtered.value()));
    }

    // A long stretch dragged out, back and out again: its value is the stretch's measured from
    // scratch, and its band, kept as a few points per pixel column, strokes exactly the line of
    // every residual's point; so again once the plot is zoomed. The same where long bands are
    // made on a worker: once made, and after the zoom made again.
    void longBandIsTheWholeSeries_data()
    {
        QTest::addColumn<bool>("away");
        QTest::newRow("at once") << false;
        QTest::newRow("on a worker") << true;
    }
    void longBandIsTheWholeSeries()
    {
        QFETCH(bool, away);
        // Long enough for the band to be scanned on several threads.
        const int n = 320000;
        QVector<QPointF> wave;
        for (int i = 0; i < n; ++i) {
            const double x = 10.0 * i / (n - 1);
            wave << QPointF(x, 5 + 2 * std::sin(x) + 0.01 * std::sin(x * 300));
        }
        ContourPlot p(wave);
        if (away)
            DeviationPlot::makeBandsAway(&p.plot);
        RMSEMeasurement m(&p.plot, 1);
        p.move(p.pixelOf(5, 1));
        for (int end : {100000, 250000, 150000, 300001})
            selectRange(p.curve, 20000, end);
        p.move(p.pixelOf(5, 1)); // below the stretch: the band's base at the cursor

        const QCPCurveData* first = &*p.curve->data()->constBegin() + 20000;
        const QCPCurveData* last = first + 280001;
        const DeviationSeries s = lineDeviations(first, last);
        double spread = 0;
        QVERIFY(deviationSpread(s.ds, &spread));
        QCOMPARE(m.value(), spread);
        const double baseY = m.bandBaseStart().y();
        const QVector<double> ys = bandHeights(s.ds, baseY, lowestValue(first, last) - baseY);

        const DeviationPlot* band = m.deviationPlot();
        auto strokes = [&](const QVector<double>& xs, const QVector<double>& heights) {
            const QCPAxis* x = p.plot.xAxis;
            const QCPAxis* y = p.plot.yAxis;
            const double x0 = x->coordToPixel(0), xs1 = x->coordToPixel(1) - x0;
            const double y0 = y->coordToPixel(0), ys1 = y->coordToPixel(1) - y0;
            const QRect clip = x->axisRect()->rect();
            return PolylineDecimation::decimate(
                0, xs.size(), [&](int i) { return QPointF(x0 + xs[i] * xs1, y0 + heights[i] * ys1); }, false,
                clip.left() - 1, clip.right() + 1);
        };
        for (int zoom = 0; zoom < 2; ++zoom) {
            QTRY_VERIFY_WITH_TIMEOUT(!band->building(), 60000);
            const auto data = band->curve()->data();
            QVERIFY2(data->size() > 100 && data->size() < 5000, qPrintable(QString::number(data->size())));
            QVector<double> keptX, keptY;
            for (const QCPCurveData& d : *data) {
                const int i = int(d.t);
                QVERIFY(i >= 0 && i < ys.size());
                QCOMPARE(d.key, s.xs[i]);
                QCOMPARE(d.value, ys[i]);
                keptX << d.key;
                keptY << d.value;
            }
            QCOMPARE(strokes(keptX, keptY), strokes(s.xs, ys));
            p.plot.xAxis->setRange(3.1, 4.2);
            p.plot.replot();
        }

        // The trace's points changed since the band was set (and so marked): at the next scale
        // the band shows none, made on a worker or not, until the stretch is measured again.
        markPointsChanged(p.curve);
        p.plot.xAxis->setRange(2, 8);
        p.plot.replot();
        QTRY_VERIFY_WITH_TIMEOUT(!band->building(), 60000);
        QCOMPARE(band->curve()->data()->size(), 0);
        m.recalculate();
        QTRY_VERIFY_WITH_TIMEOUT(!band->building(), 60000);
        QVERIFY(band->curve()->data()->size() > 100);
    }

    // Where long bands are made on a worker, a short band is made at once; a long one off the
    // window's thread, one build at a time: the bands asked for while one is made (a drag's
    // moves) cost one more build, of the newest, whose points stay; the older build's points are
    // dropped. The plot's bands are ready, and its waiters told, once the last build ends. A band
    // whose input changed while it was made shows none.
    void longBandTakesItsNewestBuild()
    {
        ContourPlot p({{0, 0}, {10, 1}});
        DeviationPlot::makeBandsAway(&p.plot);
        DeviationPlot band(&p.plot);
        band.setAnchors({0, -2}, {10, -2}, {0, 0}, {10, 1});
        auto pointsAt = [](double y) {
            DeviationPlot::Points made;
            made.points = {QCPCurveData(0, 0, y), QCPCurveData(1, 10, y)};
            made.minX = 0;
            made.maxX = 10;
            return made;
        };
        const auto shownValue = [&band] {
            return band.curve()->data()->isEmpty() ? std::nan("") : band.curve()->data()->constBegin()->value;
        };
        QThread* window = QThread::currentThread();
        QThread* shortOn = nullptr;
        band.setCurve([&](const DeviationPlot::View&) {
            shortOn = QThread::currentThread();
            return pointsAt(-1);
        });
        QCOMPARE(shortOn, window);
        QCOMPARE(band.curve()->data()->size(), 2);
        QCOMPARE(shownValue(), -1.0);
        QVERIFY(DeviationPlot::bandsReady(&p.plot));

        auto olderMayEnd = std::make_shared<QSemaphore>();
        band.setCurve(
            [olderMayEnd, pointsAt](const DeviationPlot::View&) {
                olderMayEnd->acquire();
                return pointsAt(-3);
            },
            DeviationPlot::kAwayFrom);
        QVERIFY(band.building());
        QVERIFY(!DeviationPlot::bandsReady(&p.plot));
        int told = 0;
        QObject waiter;
        DeviationPlot::whenBandsReady(&p.plot, &waiter, [&told] { ++told; });
        auto gone = std::make_unique<QObject>();
        DeviationPlot::whenBandsReady(&p.plot, gone.get(), [] { QFAIL("a waiter gone is not told"); });
        gone.reset();

        auto newerBuilds = std::make_shared<std::atomic<int>>(0);
        auto newerOn = std::make_shared<std::atomic<QThread*>>(nullptr);
        for (double y : {-5.0, -6.0, -4.0})
            band.setCurve(
                [newerBuilds, newerOn, pointsAt, y](const DeviationPlot::View&) {
                    ++*newerBuilds;
                    newerOn->store(QThread::currentThread());
                    return pointsAt(y);
                },
                DeviationPlot::kAwayFrom);
        QCOMPARE(shownValue(), -1.0); // the last points while the new ones are made
        QCOMPARE(newerBuilds->load(), 0);
        olderMayEnd->release();
        QTRY_VERIFY_WITH_TIMEOUT(!band.building(), 60000);
        QCOMPARE(newerBuilds->load(), 1);
        QVERIFY(newerOn->load() && newerOn->load() != window);
        QCOMPARE(band.curve()->data()->size(), 2);
        QCOMPARE(shownValue(), -4.0);
        QVERIFY(DeviationPlot::bandsReady(&p.plot));
        QCOMPARE(told, 1);

        // Its input changed while the band was made: the points made are not shown.
        bool stands = true;
        auto mayEnd = std::make_shared<QSemaphore>();
        band.setCurve(
            [mayEnd, pointsAt](const DeviationPlot::View&) {
                mayEnd->acquire();
                return pointsAt(-7);
            },
            DeviationPlot::kAwayFrom, [&stands] { return stands; });
        QVERIFY(band.building());
        stands = false;
        mayEnd->release();
        QTRY_VERIFY_WITH_TIMEOUT(!band.building(), 60000);
        QCOMPARE(band.curve()->data()->size(), 0);
        // Nor is a band made of it again at another scale, at once or on a worker.
        p.plot.xAxis->setRange(1, 9);
        p.plot.replot();
        QVERIFY(!band.building());
        QCOMPARE(band.curve()->data()->size(), 0);
        QThreadPool::globalInstance()->waitForDone();
    }

    // A selection count that is not a number (0) never freezes and keeps asking.
    void zeroSelectionsKeepAsking()
    {
        ContourPlot p(arcPoints(5, 6, 4, 1.1 * pi, 1.9 * pi, 101));
        RadiusDisplacementErrorMeasurementByTwoSegment m(&p.plot, 1, 0);
        QSignalSpy status(&m, &Measurement::statusText);
        dragAlong(p, QPointF(p.curve->data()->at(10)->key, p.curve->data()->at(10)->value),
                  QPointF(p.curve->data()->at(90)->key, p.curve->data()->at(90)->value));
        QVERIFY(m.selection(0)->plottable);
        QVERIFY(!m.isLabelPending());
        QCOMPARE(status.last().first().toString(), QString("Продолжите выделения"));
        QCOMPARE(m.valueText(), QString("неизвестно"));
    }
};

QTEST_MAIN(TstDeviationMeasurements)
#include "tst_deviationmeasurements.moc"
