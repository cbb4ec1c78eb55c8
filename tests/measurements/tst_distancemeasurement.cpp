// Guards the distance tools driven by real mouse events on an offscreen plot: values, label place
// and alignment, click and drag modes, points picked right to left, clicks without a trace point
// ignored, mean height and diameter over dragged runs, the frozen value after finishing, the log
// lines and the items removed with the measurement; the label's text never under its own lines
// or arrows, and the prompt to place it staying until the click.
#include "measurementtestkit.h"

#include "avgdiametertmeasurement.h"
#include "directdistancemeasurement.h"
#include "horisontaldistancemeasurment.h"
#include "labelplacement.h"
#include "meanheightmeasurement.h"
#include "reperpoint.h"
#include "verticaldistancemeasurment.h"

#include <constants.h>

#include <QSignalSpy>
#include <QtTest>

#include <cmath>
#include <memory>

using namespace MeasurementTest;

namespace
{

// A contour whose vertices are the points the tools pick: (1, 2) and (4.5, 3) among them.
QVector<QPointF> pointContour()
{
    return {{0, 2}, {1, 2}, {2, 2.6}, {3, 2.9}, {4.5, 3}, {6, 3.4}, {8, 1}};
}

// Two level runs at 1.0 (x 0…4) and 1.25 (x 6…10) joined by a ramp.
QVector<QPointF> stepContour()
{
    return joined({linePoints({0, 1.0}, {4, 1.0}, 81), linePoints({4, 1.0}, {6, 1.25}, 41),
                   linePoints({6, 1.25}, {10, 1.25}, 81)});
}

// y = 1 + 0.1 x over 0…4 and y = 3 − 0.05 x over 6…10, joined.
QVector<QPointF> tiltedContour()
{
    return joined({linePoints({0, 1.0}, {4, 1.4}, 81), linePoints({4, 1.4}, {6, 2.7}, 41),
                   linePoints({6, 2.7}, {10, 2.5}, 81)});
}

enum Tool { Vertical, Horizontal, Direct, MeanHeight, AvgDiameter };

DistanceMeasurement* create(Tool tool, PlotWidget* plot)
{
    switch (tool) {
    case Vertical:
        return new VerticalDistanceMeasurment(plot);
    case Horizontal:
        return new HorisontalDistanceMeasurment(plot);
    case Direct:
        return new DirectDistanceMeasurement(plot);
    case MeanHeight:
        return new MeanHeightMeasurement(plot, 1);
    case AvgDiameter:
        return new AvgDiametertMeasurement(plot);
    }
    return nullptr;
}

// Creates the measurement on the next left press, as the measurements manager does.
struct PressFactory {
    PressFactory(ContourPlot& p, Tool tool)
    {
        QObject::connect(&p.plot, &QCustomPlot::mousePress, &p.plot, [this, &p, tool](QMouseEvent* e) {
            if (!m && e->button() == Qt::LeftButton)
                m.reset(create(tool, &p.plot));
        });
    }
    std::unique_ptr<DistanceMeasurement> m;
};

// Picks two trace points and places the label at `labelAt`, in the chosen mode.
void pickPoints(ContourPlot& p, QPointF a, QPointF b, QPointF labelAt, bool dragMode)
{
    if (dragMode) {
        p.drag(p.pixelOf(a), p.pixelOf(b));
    } else {
        p.click(p.pixelOf(a));
        p.click(p.pixelOf(b));
    }
    p.move(p.pixelOf(labelAt));
    p.click(p.pixelOf(labelAt));
}

QPointF labelPos(DistanceMeasurement* m)
{
    return m->valueLabel()->position->coords();
}

// Pixels between two points of the plot.
double pixelsApart(ContourPlot& p, QPointF a, QPointF b)
{
    const QPointF d = QPointF(p.plot.xAxis->coordToPixel(a.x()), p.plot.yAxis->coordToPixel(a.y())) -
                      QPointF(p.plot.xAxis->coordToPixel(b.x()), p.plot.yAxis->coordToPixel(b.y()));
    return std::hypot(d.x(), d.y());
}

// The label's text keeps clear of the measurement's three lines and their arrows.
double labelRoom(DistanceMeasurement* m)
{
    return labelClearance(m->valueLabel(), {m->extensionLine1(), m->extensionLine2(), m->dimensionLine()});
}

// The label stands a few pixels off the middle of the dimension line, or past one of its ends
// where the text is longer than the line.
bool labelByItsLine(ContourPlot& p, DistanceMeasurement* m, QPointF middle)
{
    const QPointF at = labelPos(m);
    return pixelsApart(p, at, middle) < 12.5 ||
           pixelsApart(p, at, m->dimensionLine()->start->coords()) < 12.5 ||
           pixelsApart(p, at, m->dimensionLine()->end->coords()) < 12.5;
}

} // namespace

class TestDistanceMeasurement : public QObject
{
    Q_OBJECT

private slots:
    void pointTools_data()
    {
        QTest::addColumn<int>("tool");
        QTest::addColumn<bool>("dragMode");
        QTest::addColumn<QPointF>("first");
        QTest::addColumn<QPointF>("second");
        QTest::addColumn<QPointF>("cursor");
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("alignment");
        QTest::addColumn<QString>("className");
        const QPointF a(1, 2), b(4.5, 3);
        QTest::newRow("horizontal, click") << int(Horizontal) << false << a << b << QPointF(2, 5) << 3.5 << 68
                                           << "HorisontalDistanceMeasurment";
        QTest::newRow("horizontal, drag") << int(Horizontal) << true << a << b << QPointF(2, 5) << 3.5 << 68
                                          << "HorisontalDistanceMeasurment";
        QTest::newRow("horizontal, right to left, below")
            << int(Horizontal) << false << b << a << QPointF(2, 0.5) << 3.5 << 36
            << "HorisontalDistanceMeasurment";
        // A 1 mm line is shorter than its text: the label still stands by its middle.
        QTest::newRow("vertical, cursor left") << int(Vertical) << false << a << b << QPointF(0.5, 7) << 1.0
                                               << 36 << "VerticalDistanceMeasurment";
        QTest::newRow("vertical, drag, cursor right")
            << int(Vertical) << true << a << b << QPointF(7, 7) << 1.0 << 68 << "VerticalDistanceMeasurment";
        QTest::newRow("direct, click") << int(Direct) << false << a << b << QPointF(2, 8)
                                       << std::hypot(3.5, 1.0) << 68 << "DirectDistanceMeasurement";
        // The cursor near the plot's edge: the text stays by the line's middle, inside the plot.
        QTest::newRow("direct, drag, other side")
            << int(Direct) << true << b << a << QPointF(6, 0.5) << std::hypot(3.5, 1.0) << 36
            << "DirectDistanceMeasurement";
    }
    void pointTools()
    {
        QFETCH(int, tool);
        QFETCH(bool, dragMode);
        QFETCH(QPointF, first);
        QFETCH(QPointF, second);
        QFETCH(QPointF, cursor);
        QFETCH(double, value);
        QFETCH(int, alignment);
        QFETCH(QString, className);
        ScopedSettings settings(0, dragMode);
        ContourPlot p(pointContour());
        PressFactory f(p, Tool(tool));
        LogTail log;
        pickPoints(p, first, second, cursor, dragMode);
        DistanceMeasurement* m = f.m.get();
        QVERIFY(m);
        QVERIFY(m->isFinished());
        QVERIFY(std::abs(m->value() - value) < 1e-5);
        QCOMPARE(m->valueText(), QString::number(value, 'f', 4) + "мм");
        QCOMPARE(m->alignment(), alignment);
        // Ends ordered by x whichever was picked first.
        QCOMPARE(m->reperPointList().at(0)->position(), QPointF(1, 2));
        QCOMPARE(m->reperPointList().at(1)->position(), QPointF(4.5, 3));
        const QPointF k = m->cursorInDisplayUnits();
        QVERIFY(std::abs(k.x() - cursor.x()) < 0.05 && std::abs(k.y() - cursor.y()) < 0.05);
        p.plot.replot();
        // The label stands a few pixels off the dimension line's middle, for every row: never at
        // one of its ends. The text of a sloping line turns by its angle in plot coordinates,
        // steeper on this plot than the line on screen: it may stand a little further off, and so
        // may a text longer than its line by the plot's edge (it keeps off the axis drawn there),
        // which may then come nearer an end than the middle.
        const QPointF start = m->dimensionLine()->start->coords();
        const QPointF end = m->dimensionLine()->end->coords();
        const double fromMiddle = pixelsApart(p, labelPos(m), (start + end) / 2);
        QVERIFY2(fromMiddle < 14.5, qPrintable(QString::number(fromMiddle)));
        const QRectF box = textItemCorners(m->valueLabel()).boundingRect();
        const bool longerThanLine = std::max(box.width(), box.height()) > pixelsApart(p, start, end);
        if (!longerThanLine)
            QVERIFY(fromMiddle < pixelsApart(p, labelPos(m), start) &&
                    fromMiddle < pixelsApart(p, labelPos(m), end));
        if (tool == Horizontal) {
            QVERIFY(pixelsApart(p, labelPos(m), QPointF(2.75, float(k.y()))) < 4.5);
            QCOMPARE(m->valueLabel()->rotation(), 0.0);
        } else if (tool == Vertical) {
            QCOMPARE(m->valueLabel()->rotation(), 90.0);
        }
        // Whole inside the plot, never cut at its edge.
        QVERIFY(QRectF(p.plot.axisRect()->rect())
                    .adjusted(-0.5, -0.5, 0.5, 0.5)
                    .contains(textItemCorners(m->valueLabel()).boundingRect()));
        QVERIFY2(labelRoom(m) >= LabelPlacer::kLabelGap, qPrintable(QString::number(labelRoom(m))));
        QCOMPARE(m->valueLabel()->text(), m->valueText());
        QVERIFY(m->valueLabel()->visible() && m->dimensionLine()->visible());
        QCOMPARE(m->dimensionLine()->pen(), blackPen);

        const QStringList lines = log.infoTexts();
        QVERIFY2(lines.size() >= 3, qPrintable(lines.join('\n')));
        // At its creation both points are the first one picked.
        QCOMPARE(lines.at(0), className + QString::asprintf(" started in (%f,%f)", first.x(), first.y()));
        QCOMPARE(lines.at(lines.size() - 2),
                 QString::asprintf("Finished in (%f,%f)", second.x(), second.y()));
        QCOMPARE(lines.last(), "Result - " + m->name() + ": " + m->valueText());

        // Finished: the mouse no longer moves anything.
        const QPointF before = labelPos(m);
        p.move(p.pixelOf(9, 9));
        QCOMPARE(labelPos(m), before);
    }

    // Points so close that the text is longer than the dimension line: the arrows would cover
    // it at the middle, so it stands past an end; and the prompt stays while it is placed.
    void shortDistanceLabelClearOfArrows_data()
    {
        QTest::addColumn<int>("tool");
        QTest::addColumn<QPointF>("cursor");
        QTest::newRow("horizontal, above") << int(Horizontal) << QPointF(1.3, 3.5);
        QTest::newRow("horizontal, below") << int(Horizontal) << QPointF(1.3, 1.2);
        QTest::newRow("vertical, right") << int(Vertical) << QPointF(3, 2.2);
        QTest::newRow("direct, above") << int(Direct) << QPointF(1.2, 3.5);
    }
    void shortDistanceLabelClearOfArrows()
    {
        QFETCH(int, tool);
        QFETCH(QPointF, cursor);
        ScopedSettings settings(0, false);
        ContourPlot p({{0, 2}, {1, 2}, {1.25, 2.1}, {1.5, 2.2}, {8, 1}});
        PressFactory f(p, Tool(tool));
        p.click(p.pixelOf(1, 2));
        DistanceMeasurement* m = f.m.get();
        QVERIFY(m);
        QSignalSpy status(m, &Measurement::statusText);
        p.click(p.pixelOf(1.5, 2.2));
        QVERIFY(m->isLabelPending());
        p.settle(p.pixelOf(cursor));
        QCOMPARE(status.last().first().toString(), QStringLiteral("Расположите значение"));
        p.plot.replot();
        QVERIFY2(labelRoom(m) >= LabelPlacer::kLabelGap, qPrintable(QString::number(labelRoom(m))));
        const QPointF mid = (m->dimensionLine()->start->coords() + m->dimensionLine()->end->coords()) / 2;
        // By its line, unless the trace runs there: then a few text heights further, clear of it.
        const PlotObstacles others =
            plotObstacles(&p.plot, m->valueLabel(), {m->dimensionLine()}, QRectF(-1e5, -1e5, 2e5, 2e5));
        QVERIFY2(obstacleClearance(textItemCorners(m->valueLabel()), others) >= LabelPlacer::kLabelGap,
                 qPrintable(m->valueLabel()->text()));
        QVERIFY(labelByItsLine(p, m, mid) || pixelsApart(p, labelPos(m), mid) < 60);
        p.click(p.pixelOf(cursor));
        QVERIFY(m->isFinished());
        QCOMPARE(status.last().first().toString(), m->name() + ": " + m->valueText());
    }

    // Plot in micrometres: the cursor goes through millimetres and back, the value is in µm.
    void micrometres()
    {
        ScopedSettings settings(1, false);
        QVector<QPointF> contour = pointContour();
        for (QPointF& q : contour)
            q *= 1000;
        ContourPlot p(contour, QRectF(0, 0, 10000, 10000));
        PressFactory f(p, Horizontal);
        LogTail log;
        pickPoints(p, {1000, 2000}, {4500, 3000}, {2000, 5000}, false);
        DistanceMeasurement* m = f.m.get();
        QVERIFY(m && m->isFinished());
        QCOMPARE(m->valueText(), QStringLiteral("3500.0мкм"));
        QVERIFY(std::abs(m->cursorInMillimetres().y() - 5.0) < 0.05);
        QVERIFY(pixelsApart(p, labelPos(m), QPointF(2750.0, m->cursorInDisplayUnits().y())) < 4.5);
        QCOMPARE(m->alignment(), 68);
        QVERIFY(log.infoTexts().contains(QStringLiteral("Finished in (4500.000000,3000.000000)")));
    }

    void namesGroupsAndUnits()
    {
        ContourPlot p(pointContour());
        {
            ScopedSettings s(1, false);
            VerticalDistanceMeasurment v(&p.plot);
            QCOMPARE(v.name(), QStringLiteral("Высота"));
            QCOMPARE(v.type(), 0);
            QCOMPARE(v.groupName(), QStringLiteral("Длины"));
            QCOMPARE(v.valueText(), QStringLiteral("0.0мкм")); // before any computation
        }
        ScopedSettings s(2, false);
        HorisontalDistanceMeasurment h(&p.plot);
        QCOMPARE(h.name(), QStringLiteral("Длина"));
        QCOMPARE(h.valueText(), QStringLiteral("0нм"));
        QCOMPARE(int(p.plot.interactions()), 0x202);
        Settings::instance().axis_unit = 7; // an unknown unit is the setting's default
        h.applySettings();
        QCOMPARE(h.unit(), QStringLiteral("мм"));
        DirectDistanceMeasurement d(&p.plot);
        QCOMPARE(d.name(), QStringLiteral("Прямая"));
        MeanHeightMeasurement mh(&p.plot, 1);
        AvgDiametertMeasurement ad(&p.plot);
        QCOMPARE(mh.name(), QStringLiteral("Ср. Высота"));
        QCOMPARE(ad.name(), QStringLiteral("Ср. Высота"));
        QCOMPARE(mh.type(), 10);
        QCOMPARE(ad.type(), 17);
    }

    void labelModesAndHighlight()
    {
        ContourPlot p(pointContour());
        HorisontalDistanceMeasurment h(&p.plot);
        QCOMPARE(h.dimensionLine()->pen(), greenPen); // highlighted while being made
        QCOMPARE(h.valueLabel()->font(), plotFont);
        h.setLabelLarge(true);
        QCOMPARE(h.valueLabel()->font().pointSize(), 20);
        QCOMPARE(h.valueLabel()->font().family(), QStringLiteral("MS Shell Dlg 2"));
        h.setLabelLarge(true); // twice large: the own font is still the one kept
        h.setLabelLarge(false);
        QCOMPARE(h.valueLabel()->font(), plotFont);
        h.setLabelLarge(false); // never large again: unchanged
        QCOMPARE(h.valueLabel()->font(), plotFont);
        h.setLabelText(QStringLiteral("L3"));
        h.updateLabel();
        QCOMPARE(h.valueLabel()->text(), QStringLiteral("L3"));
        QCOMPARE(h.dimensionLine()->head().style(), QCPLineEnding::esLineArrow);
        QCOMPARE(h.dimensionLine()->layer()->name(), QStringLiteral("overlay"));
    }

    // No trace point under the marker (it never snapped): the press that created the tool and
    // the clicks take nothing, so no (0, 0) point enters the measurement.
    void clickWithoutTracePointIsIgnored()
    {
        ScopedSettings s(0, false);
        ContourPlot p; // no curve: the marker never snaps
        HorisontalDistanceMeasurment m(&p.plot);
        QVERIFY(!m.firstPointRef());
        p.click(p.pixelOf(3, 3));
        p.click(p.pixelOf(5, 5));
        QVERIFY(!m.firstPointRef());
        QVERIFY(!m.isLabelPending());
        QVERIFY(!m.valueLabel()->visible());
        QCOMPARE(m.value(), 0.0);
        // A trace appears: the next clicks measure as usual.
        p.addCurve(pointContour());
        p.click(p.pixelOf(1, 2));
        p.click(p.pixelOf(4.5, 3));
        QVERIFY(m.isLabelPending());
        QCOMPARE(m.value(), 3.5);
    }

    void runTools_data()
    {
        QTest::addColumn<int>("tool");
        QTest::addColumn<bool>("dragMode");
        QTest::addColumn<bool>("tilted");
        QTest::addColumn<bool>("higherFirst");
        QTest::newRow("mean height, parallel, click") << int(MeanHeight) << false << false << false;
        QTest::newRow("mean height, parallel, drag, higher first")
            << int(MeanHeight) << true << false << true;
        QTest::newRow("diameter, parallel") << int(AvgDiameter) << false << false << false;
        QTest::newRow("mean height, tilted") << int(MeanHeight) << false << true << false;
        QTest::newRow("diameter, tilted") << int(AvgDiameter) << true << true << true;
    }
    void runTools()
    {
        QFETCH(int, tool);
        QFETCH(bool, dragMode);
        QFETCH(bool, tilted);
        QFETCH(bool, higherFirst);
        ScopedSettings settings(0, dragMode);
        ContourPlot p(tilted ? tiltedContour() : stepContour());
        PressFactory f(p, Tool(tool));
        QSignalSpy status(&p.plot, &QCustomPlot::mouseMove); // keeps the event count visible on failure
        LogTail log;
        auto line = [tilted](double x) {
            return tilted ? (x < 5 ? 1 + 0.1 * x : 3 - 0.05 * x) : (x < 5 ? 1.0 : 1.25);
        };
        QPair<double, double> low(0.5, 3.5), high(6.5, 9.5);
        if (higherFirst)
            std::swap(low, high);
        p.drag(p.pixelOf(low.first, line(low.first)), p.pixelOf(low.second, line(low.second)));
        DistanceMeasurement* m = f.m.get();
        QVERIFY(m);
        QCOMPARE(m->selectionCount(), 2); // the first run and the started second step
        QVERIFY(m->extensionLine1()->visible());
        QVERIFY(!m->valueLabel()->visible());
        p.drag(p.pixelOf(high.first, line(high.first)), p.pixelOf(high.second, line(high.second)));
        QVERIFY(m->isLabelPending());
        QCOMPARE(m->selectionCount(), 2);

        // The value: levels at the runs' middles (mean height) or the lines at the cursor (diameter).
        auto runMiddle = [m](int i) {
            const CurveRange r = curveRange(*m->selection(i));
            return (r.front().key + r.back().key) / 2;
        };
        for (double cx : {2.0, 8.0}) {
            p.move(p.pixelOf(cx, 2));
            const double x = m->cursorInDisplayUnits().x();
            const double expected =
                tool == MeanHeight ? std::abs(line(runMiddle(1)) - line(runMiddle(0)))
                                   : std::abs((tilted ? 3 - 0.05 * x : 1.25) - (tilted ? 1 + 0.1 * x : 1.0));
            QVERIFY2(std::abs(m->value() - expected) < 1e-4,
                     qPrintable(QString("%1 vs %2").arg(m->value()).arg(expected)));
            QCOMPARE(m->valueLabel()->rotation(), 90.0);
            QCOMPARE(m->alignment(), 68);
            QCOMPARE(m->dimensionLine()->start->coords().x(), x); // the cursor is kept in single precision
            QCOMPARE(double(float(x)), x);
        }
        if (!tilted)
            QVERIFY(std::abs(m->value() - 0.25) < 1e-5);
        p.click(p.pixelOf(8, 2));
        QVERIFY(m->isFinished());
        const QStringList lines = log.infoTexts();
        QVERIFY(lines.size() >= 2);
        QCOMPARE(lines.at(lines.size() - 2), QStringLiteral("Finished"));
        QCOMPARE(lines.last(), "Result - Ср. Высота: " + m->valueText());
        if (tool == MeanHeight)
            QCOMPARE(lines.first(), QStringLiteral("MeanHeightMeasurement started"));
    }

    // A release with no run selected (a click beside the trace) does not count as a run.
    void runToolWaitsForARun()
    {
        ScopedSettings settings(0, false);
        ContourPlot p(stepContour());
        MeanHeightMeasurement m(&p.plot, 1);
        QSignalSpy status(&m, &Measurement::statusText);
        p.click(p.pixelOf(5, 8)); // beside the trace
        QCOMPARE(m.selectionCount(), 0);
        p.move(p.pixelOf(5, 7));
        QVERIFY(!status.isEmpty());
        QCOMPARE(status.last().at(0).toString(), QStringLiteral("Выделите две области для расчета"));
        p.drag(p.pixelOf(0.5, 1), p.pixelOf(3.5, 1));
        QCOMPARE(m.selectionCount(), 2);
        p.click(p.pixelOf(5, 8));
        QVERIFY(!m.isLabelPending());
        p.drag(p.pixelOf(6.5, 1.25), p.pixelOf(9.5, 1.25));
        QVERIFY(m.isLabelPending());
        QVERIFY(std::abs(m.value() - 0.25) < 1e-5);
    }

    void destructionLogsAndRemovesItems()
    {
        ScopedSettings settings(0, false);
        ContourPlot p(pointContour());
        const int items = p.plot.itemCount();
        const int curves = p.plot.curveCount();
        auto* m = new VerticalDistanceMeasurment(&p.plot);
        QVERIFY(p.plot.itemCount() > items);
        LogTail log;
        const int id = m->id();
        Measurement::destroy(m);
        QCOMPARE(p.plot.itemCount(), items);
        QCOMPARE(p.plot.curveCount(), curves);
        // Never measured: the log says what every view says.
        QCOMPARE(log.infoTexts().value(0),
                 QString("Delete measurment #%1 Высота with value: неизвестно").arg(id));
    }

    // A window may destroy its plot before the measurements: their items went with it.
    void plotDestroyedFirst()
    {
        auto* p = new ContourPlot(pointContour());
        auto* m = new DirectDistanceMeasurement(&p->plot);
        m->setReperPoint(0, QPointF(1, 2));
        delete p;
        QVERIFY(!m->plotAlive());
        delete m;
    }
};

QTEST_MAIN(TestDistanceMeasurement)
#include "tst_distancemeasurement.moc"
