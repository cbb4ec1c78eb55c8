// Guards the radius and circle measurements driven by the mouse: the fitted radius and its text
// in each unit, two arcs fitted together, the circle elements finishing with the drag, the
// given-radius circle resting on the profile and following unit changes, and degenerate
// selections (a straight stretch, no drag) that must neither hang nor draw at NaN; and a value
// label read under its own arrowhead ("1.4800мм" as ".4800мм") wherever the cursor puts it.
#include "angletestkit.h"

#include "arcsradiusmeasurement.h"
#include "circumfagmeasurement.h"
#include "circumfagspecified.h"
#include "curvaturesearch.h"
#include "labelplacement.h"
#include "regularradiusmeasurement.h"
#include "reperpoint.h"

#include <constants.h>

#include <QSignalSpy>
#include <QtTest>

#include <cmath>

using namespace MeasurementTest;
using namespace AngleTest;

namespace
{
const double pi = 3.141592653589793;

// Points of the circle (cx, cy, r) from angle a to angle b (degrees), n of them.
QVector<QPointF> arc(double cx, double cy, double r, double a, double b, int n)
{
    QVector<QPointF> pts;
    for (int i = 0; i < n; ++i) {
        const double t = (a + (b - a) * i / (n - 1)) * pi / 180;
        pts << QPointF(cx + r * std::cos(t), cy + r * std::sin(t));
    }
    return pts;
}

QPointF onCircle(double cx, double cy, double r, double deg, double scale = 1)
{
    return QPointF(cx + r * std::cos(deg * pi / 180), cy + r * std::sin(deg * pi / 180)) * scale;
}

QVector<QPointF> scaled(const QVector<QPointF>& pts, double k)
{
    QVector<QPointF> out;
    for (const QPointF& p : pts)
        out << p * k;
    return out;
}

bool near(QPointF a, QPointF b, double tol)
{
    return std::abs(a.x() - b.x()) < tol && std::abs(a.y() - b.y()) < tol;
}

} // namespace

class TestRadiusMeasurement : public QObject
{
    Q_OBJECT

private slots:
    // An arc of radius 5 mm (or 5000 µm) around (5, 1) mm.
    void regularRadius_data()
    {
        QTest::addColumn<int>("unit");
        QTest::addColumn<double>("scale");
        QTest::addColumn<QString>("text");
        QTest::newRow("millimetres") << 0 << 1.0 << "5.0000мм";
        QTest::newRow("micrometres") << 1 << 1000.0 << "5000.0мкм";
    }
    void regularRadius()
    {
        QFETCH(int, unit);
        QFETCH(double, scale);
        QFETCH(QString, text);
        ScopedSettings units(unit, false);
        ContourPlot p(scaled(arc(5, 1, 5, 170, 10, 161), scale), QRectF(0, 0, 10 * scale, 10 * scale));
        const int itemsBefore = p.plot.itemCount();
        LogTail log;
        auto* m = new RegularRadiusMeasurement(&p.plot, 1);
        QSignalSpy status(m, &Measurement::statusText);
        QCOMPARE(m->valueText(), noValueText);

        dragAlong(p, onCircle(5, 1, 5, 150, scale), onCircle(5, 1, 5, 30, scale));
        QVERIFY(m->isLabelPending());
        QCOMPARE(status.last().first().toString(), QStringLiteral("Расположите значение"));
        p.settle(p.pixelOf(QPointF(5, 9) * scale));
        QCOMPARE(m->valueText(), text);
        QVERIFY(std::abs(m->value() - 5 * scale) < 1e-6 * scale);
        QVERIFY(near(m->circleItem()->topLeft->coords(), QPointF(0, -4) * scale, 1e-6 * scale));
        QVERIFY(near(m->circleItem()->bottomRight->coords(), QPointF(10, 6) * scale, 1e-6 * scale));
        // The radius line: from the centre, one radius long, towards the cursor (straight up).
        QVERIFY(near(m->radiusLineItem()->start->coords(), QPointF(5, 1) * scale, 1e-4 * scale));
        QVERIFY(near(m->radiusLineItem()->end->coords(), QPointF(5, 6) * scale, 1e-2 * scale));
        QVERIFY(near(m->reperPointList().first()->position(), QPointF(5, 1) * scale, 1e-6 * scale));
        QCOMPARE(m->valueLabelItem()->text(), "\n" + text);
        QVERIFY(m->valueLabelItem()->visible() && m->radiusLineItem()->visible());
        QCOMPARE(m->radiusLineItem()->pen(), greenPen);

        p.click(p.pixelOf(QPointF(5, 9) * scale));
        QVERIFY(m->isFinished());
        QCOMPARE(status.last().first().toString(), "Радиус: " + text);
        QCOMPARE(m->circleItem()->pen(), blackPen);
        const QString deleted = QString("Delete measurment #%1 Радиус with value: ").arg(m->id()) + text;
        Measurement::destroy(m);
        QCOMPARE(p.plot.itemCount(), itemsBefore);
        const QStringList lines = log.infoTexts();
        QCOMPARE(lines.value(0), QStringLiteral("RegularRadiusMeasurement started"));
        QVERIFY2(lines.contains("finished") && lines.contains("Result - Радиус: " + text) &&
                     lines.contains(deleted),
                 qPrintable(lines.join('|')));
    }

    // The label follows the cursor around the circle and just outside it, inside it and on it:
    // its text never lies under the radius line, its head or the circle.
    void labelClearOfItsArrow_data()
    {
        QTest::addColumn<double>("angle");    // degrees, from the centre
        QTest::addColumn<double>("distance"); // from the centre, in radii
        for (double a : {0.0, 30.0, 90.0, 135.0, 180.0, 250.0, 315.0})
            for (double d : {1.0, 1.02, 1.3, 0.6})
                QTest::newRow(qPrintable(QString("%1°, %2 r").arg(a).arg(d))) << a << d;
    }
    void labelClearOfItsArrow()
    {
        QFETCH(double, angle);
        QFETCH(double, distance);
        // An arc of radius 1.48 about (5, 1), seen whole.
        ContourPlot p(arc(5, 1, 1.48, 200, 340, 141), QRectF(1, -3, 8, 8));
        RegularRadiusMeasurement m(&p.plot, 1);
        dragAlong(p, onCircle(5, 1, 1.48, 210), onCircle(5, 1, 1.48, 330));
        QVERIFY(m.isLabelPending());
        const QPointF cursor = onCircle(5, 1, 1.48 * distance, angle);
        p.settle(p.pixelOf(cursor));
        p.plot.replot();
        QCOMPARE(m.valueText(), QStringLiteral("1.4800мм"));
        const double room = labelClearance(m.valueLabelItem(), {m.radiusLineItem(), m.circleItem()});
        QVERIFY2(room >= LabelPlacer::kLabelGap, qPrintable(QString::number(room)));
        // Outside the circle the label keeps to the cursor: a corner within a few pixels of it.
        if (distance > 1.0) {
            const QPolygonF corners = textItemCorners(m.valueLabelItem());
            const QPointF at = p.pixelOf(cursor);
            double nearest = 1e9;
            for (const QPointF& c : corners)
                nearest = std::min(nearest, std::hypot(c.x() - at.x(), c.y() - at.y()));
            QVERIFY2(nearest < 8, qPrintable(QString::number(nearest)));
        }
        // Zoomed out the arrow shrinks, the text does not: still clear after the replot.
        p.plot.xAxis->scaleRange(4);
        p.plot.yAxis->scaleRange(4);
        p.plot.replot();
        QVERIFY(labelClearance(m.valueLabelItem(), {m.radiusLineItem(), m.circleItem()}) >= 0);
    }

    // Two arcs of one circle with a flat top between them: fitted together they give it back.
    void arcsRadius()
    {
        ContourPlot p(
            joined({arc(5, 1, 5, 165, 110, 56), linePoints(onCircle(5, 1, 5, 110), onCircle(5, 1, 5, 70), 31),
                    arc(5, 1, 5, 70, 15, 56)}));
        LogTail log;
        ArcsRadiusMeasurement m(&p.plot, 1);
        QSignalSpy status(&m, &Measurement::statusText);
        dragAlong(p, onCircle(5, 1, 5, 160), onCircle(5, 1, 5, 112));
        p.settle(p.pixelOf(5, 9));
        QCOMPARE(status.last().first().toString(), QStringLiteral("Выделите две арки"));
        QVERIFY(!m.circleItem()->visible());

        dragAlong(p, onCircle(5, 1, 5, 68), onCircle(5, 1, 5, 20));
        p.settle(p.pixelOf(5, 9));
        QCOMPARE(m.valueText(), QStringLiteral("5.0000мм"));
        QVERIFY(near(m.reperPointList().first()->position(), QPointF(5, 1), 1e-6));
        p.click(p.pixelOf(5, 9));
        QVERIFY(m.isFinished());
        QVERIFY(log.infoTexts().contains("Result - Радиус (A): 5.0000мм"));
        QCOMPARE(m.name(), QStringLiteral("Радиус (A)"));
    }

    // The circle element finishes with the drag and carries centre and radius for the
    // intersections; its value is the radius.
    void fittedCircleElement()
    {
        ContourPlot p(arc(5, 1, 5, 170, 10, 161));
        LogTail log;
        CircumfAGMeasurement m(&p.plot, 1);
        QSignalSpy finished(&m, &Measurement::measumentFinished);
        QSignalSpy status(&m, &Measurement::statusText);
        QVERIFY(!m.placesValueLabel());
        dragAlong(p, onCircle(5, 1, 5, 150), onCircle(5, 1, 5, 30));
        QVERIFY(m.isFinished());
        QCOMPARE(finished.count(), 1);
        QCOMPARE(status.last().first().toString(), QStringLiteral("Окружность"));
        QVERIFY(std::abs(m.centreX - 5) < 1e-6 && std::abs(m.centreY - 1) < 1e-6 &&
                std::abs(m.radius - 5) < 1e-6);
        double cx = 0, cy = 0, r = 0;
        QVERIFY(circleOfElement(&m, &cx, &cy, &r));
        QCOMPARE(cx, m.centreX);
        QCOMPARE(r, m.radius);
        QVERIFY(m.circleItem()->visible());
        QVERIFY(!m.radiusLineItem()->visible() && !m.valueLabelItem()->visible());
        QVERIFY(std::abs(m.value() - 5) < 1e-6);
        QCOMPARE(m.valueText(), QStringLiteral("5.0000мм"));
        QCOMPARE(p.curve->selectable(), QCP::stSingleData);
        QCOMPARE(m.name(), QStringLiteral("Окружность"));
        const QStringList lines = log.infoTexts();
        QCOMPARE(lines, QStringList{"CircumfAGMeasurement started"});
    }

    // A bump of radius 2 on a flat: a circle of radius 1 ends against it, clear of every
    // selected point and touching the nearest one.
    void givenRadiusRestsOnTheProfile()
    {
        ContourPlot p(joined(
            {linePoints({0.5, 2}, {3, 2}, 26), arc(5, 2, 2, 180, 0, 181), linePoints({7, 2}, {9.5, 2}, 26)}));
        CircumfAGSpecified m(&p.plot, 1, 1.0);
        QSignalSpy finished(&m, &Measurement::measumentFinished);
        dragAlong(p, onCircle(5, 2, 2, 170), onCircle(5, 2, 2, 10));
        QVERIFY(m.isFinished());
        QCOMPARE(finished.count(), 1);
        QVERIFY(std::isfinite(m.centreX) && std::isfinite(m.centreY));
        QCOMPARE(m.radius, 1.0);
        const SelectionStep* s = m.selection(0);
        QVERIFY(s && s->end - s->begin > 100);
        std::vector<QPointF> pts;
        for (qint64 i = s->begin; i < s->end; ++i)
            pts.emplace_back(p.curve->data()->at(int(i))->key, p.curve->data()->at(int(i))->value);
        const QPointF c(m.centreX, m.centreY);
        QVERIFY(CurvatureSearch::allPointsOutside(pts, c, 1.0));
        double nearest = 1e300;
        for (const QPointF& q : pts)
            nearest = std::min(nearest, std::hypot(q.x() - c.x(), q.y() - c.y()));
        QVERIFY2(nearest - 1.0 < 1e-3, qPrintable(QString::number(nearest)));
        // Under the bump (top at (5, 4)), not beside or above it.
        QVERIFY2(std::abs(c.x() - 5) < 0.5 && c.y() < 3.01,
                 qPrintable(QString("%1 %2").arg(c.x()).arg(c.y())));
        QVERIFY(near(m.reperPointList().first()->position(), c, 1e-12));
        QVERIFY(near(m.circleItem()->topLeft->coords(), c - QPointF(1, 1), 1e-12));
        QVERIFY(m.circleItem()->visible());
    }

    // The given radius is in the unit of its construction and follows later unit changes.
    void givenRadiusFollowsTheUnit_data()
    {
        QTest::addColumn<int>("unitAtStart");
        QTest::addColumn<double>("given");
        QTest::addColumn<int>("unitLater");
        QTest::addColumn<double>("radius");
        QTest::addColumn<QString>("suffix");
        QTest::newRow("µm to mm") << 1 << 500.0 << 0 << 0.5 << "мм";
        QTest::newRow("mm to nm") << 0 << 2.0 << 2 << 2e6 << "нм";
        QTest::newRow("nm to µm") << 2 << 3000.0 << 1 << 3.0 << "мкм";
        QTest::newRow("unchanged") << 1 << 7.0 << 1 << 7.0 << "мкм";
        QTest::newRow("unknown unit keeps all") << 0 << 2.0 << 5 << 2.0 << "мм";
    }
    void givenRadiusFollowsTheUnit()
    {
        QFETCH(int, unitAtStart);
        QFETCH(double, given);
        QFETCH(int, unitLater);
        QFETCH(double, radius);
        QFETCH(QString, suffix);
        ScopedSettings units(unitAtStart, false);
        ContourPlot p(linePoints({1, 1}, {9, 1}, 9));
        CircumfAGSpecified m(&p.plot, 1, given);
        Settings::instance().axis_unit = unitLater;
        m.applySettings();
        QCOMPARE(m.radius, radius);
        QCOMPARE(m.unitSuffixText(), suffix);
    }

    // A straight stretch has no finite fitted circle: the radius draws nothing and reports no
    // result, the fitted circle is not placed, and the given-radius circle rests on the line.
    void straightStretch()
    {
        const QVector<QPointF> line = linePoints({1, 3}, {9, 3}, 81);
        {
            ContourPlot p(line);
            LogTail log;
            auto* m = new RegularRadiusMeasurement(&p.plot, 1);
            dragAlong(p, {2, 3}, {8, 3});
            p.settle(p.pixelOf(5, 8));
            QVERIFY(!m->circleItem()->visible() && !m->radiusLineItem()->visible());
            QCOMPARE(m->valueText(), noValueText);
            p.click(p.pixelOf(5, 8));
            QVERIFY(m->isFinished());
            delete m;
            for (const QString& l : log.infoTexts())
                QVERIFY2(!l.startsWith("Result - "), qPrintable(l));
        }
        {
            ContourPlot p(line);
            CircumfAGMeasurement m(&p.plot, 1);
            dragAlong(p, {2, 3}, {8, 3});
            QVERIFY(m.isFinished());
            QVERIFY(!m.circleItem()->visible());
            QCOMPARE(QPointF(m.centreX, m.centreY), QPointF(0, 0));
        }
        {
            ContourPlot p(line);
            CircumfAGSpecified m(&p.plot, 1, 1.0);
            dragAlong(p, {2, 3}, {8, 3});
            QVERIFY(m.isFinished());
            QVERIFY(m.circleItem()->visible());
            QVERIFY2(std::abs(std::abs(m.centreY - 3) - 1) < 1e-3, qPrintable(QString::number(m.centreY)));
            QVERIFY(m.centreX > 1.5 && m.centreX < 8.5);
        }
    }

    // Releases that selected nothing use up no step; nothing is drawn.
    void releaseWithoutSelection()
    {
        ContourPlot p(arc(5, 1, 5, 170, 10, 161));
        RegularRadiusMeasurement m(&p.plot, 1);
        p.click(p.pixelOf(9, 9));
        p.click(p.pixelOf(9, 9));
        QCOMPARE(m.currentStepIndex(), 0);
        QVERIFY(!m.currentStepSelected());
        QVERIFY(!m.isLabelPending());
        p.settle(p.pixelOf(8, 9));
        QVERIFY(!m.circleItem()->visible());
        QCOMPARE(m.value(), 0.0);
        // Other buttons do nothing at all.
        p.press(p.pixelOf(9, 9), Qt::RightButton);
        p.release(p.pixelOf(9, 9), Qt::RightButton);
        QCOMPARE(m.currentStepIndex(), 0);
        QVERIFY(!m.isLabelPending());

        const QFont own = m.valueLabelItem()->font();
        m.setLabelLarge(true);
        QCOMPARE(m.valueLabelItem()->font().pointSize(), 20);
        m.setLabelLarge(false);
        QCOMPARE(m.valueLabelItem()->font(), own);
        QCOMPARE(m.groupName(), QStringLiteral("Радиусы"));

        // The first drag that selects the arc is the measurement's one step.
        dragAlong(p, onCircle(5, 1, 5, 150), onCircle(5, 1, 5, 30));
        QVERIFY(m.isLabelPending());
    }
};

QTEST_MAIN(TestRadiusMeasurement)
#include "tst_radiusmeasurement.moc"
