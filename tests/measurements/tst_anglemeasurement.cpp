// Guards the angle measurements driven by the mouse: the sector chosen by the cursor, the texts
// in both formats, the log and status lines, an angle never computed reported as unknown (not
// 0°), a drag that selected nothing using up a step, parallel legs leaving the drawing alone,
// nothing moving once the label is placed, the prompt to place the label staying until the
// click, and a value label under its own arc or legs wherever the cursor puts it.
#include "angletestkit.h"

#include "anglemeasurement.h"
#include "labelplacement.h"
#include "qcpitemarc.h"
#include "reperpoint.h"

#include <constants.h>

#include <QSignalSpy>
#include <QtTest>

#include <cmath>
#include <memory>
#include <vector>

using namespace MeasurementTest;
using namespace AngleTest;

namespace
{

AngleMeasurement* create(int type, PlotWidget* plot)
{
    switch (type) {
    case 3:
        return new VerticalAngleMeasurement(plot, 1);
    case 4:
        return new HorizontalAngleMeasurement(plot, 1);
    default:
        return new RegularAngleMeasurement(plot, 1);
    }
}

// A roof: y = x up to the vertex (5, 5), then y = 10 − x.
QVector<QPointF> roof()
{
    return joined({linePoints({1, 1}, {5, 5}, 41), linePoints({5, 5}, {9, 1}, 41)});
}

// Slope 2 down to the vertex (1, 4), then slope 0.5 away from it.
QVector<QPointF> wedge()
{
    return joined({linePoints({3, 8}, {1, 4}, 41), linePoints({1, 4}, {9, 8}, 81)});
}

QVector<QPointF> flat()
{
    return linePoints({1, 5}, {9, 5}, 81);
}

QVector<QPointF> diagonal()
{
    return linePoints({1, 1}, {9, 9}, 81);
}

using Drag = QPair<QPointF, QPointF>;

} // namespace

Q_DECLARE_METATYPE(Drag)

class TestAngleMeasurement : public QObject
{
    Q_OBJECT

private slots:
    void measuredByMouse_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QVector<QPointF>>("contour");
        QTest::addColumn<QVector<Drag>>("drags");
        QTest::addColumn<QPointF>("cursor");
        QTest::addColumn<bool>("inDegrees");
        QTest::addColumn<double>("angle");
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("nominal");

        const QVector<Drag> roofDrags = {{{1.5, 1.5}, {4.5, 4.5}}, {{5.5, 4.5}, {8.5, 1.5}}};
        QTest::newRow("slopes 1/-1, cursor above")
            << 5 << roof() << roofDrags << QPointF(5, 8) << false << 90.0 << "90° 0' 0''" << 90.0;
        const QVector<Drag> wedgeDrags = {{{2, 4.5}, {8, 7.5}}, {{2.8, 7.6}, {1.4, 4.8}}};
        QTest::newRow("slopes 0.5/2, cursor between")
            << 5 << wedge() << wedgeDrags << QPointF(4, 7) << true << 36.869897645844 << "36.8699°" << 45.0;
        QTest::newRow("slopes 0.5/2, beyond a line") << 5 << wedge() << wedgeDrags << QPointF(4, 1.6) << true
                                                     << 143.130102354156 << "143.1301°" << 135.0;
        const QVector<Drag> flatDrag = {{{2, 5}, {8, 5}}};
        QTest::newRow("flat, horizontal angle")
            << 4 << flat() << flatDrag << QPointF(5, 7) << false << 0.0 << "0° 0' 0''" << 0.0;
        QTest::newRow("flat, vertical angle")
            << 3 << flat() << flatDrag << QPointF(5, 7) << false << 90.0 << "90° 0' 0''" << 90.0;
        const QVector<Drag> diagonalDrag = {{{2, 2}, {6, 6}}};
        QTest::newRow("slope 1, horizontal angle")
            << 4 << diagonal() << diagonalDrag << QPointF(8, 5) << false << 45.0 << "45° 0' 0''" << 45.0;
        QTest::newRow("slope 1, vertical angle, far side")
            << 3 << diagonal() << diagonalDrag << QPointF(2, 8) << false << 135.0 << "135° 0' 0''" << 135.0;
    }
    void measuredByMouse()
    {
        QFETCH(int, type);
        QFETCH(QVector<QPointF>, contour);
        QFETCH(QVector<Drag>, drags);
        QFETCH(QPointF, cursor);
        QFETCH(bool, inDegrees);
        QFETCH(double, angle);
        QFETCH(QString, text);
        QFETCH(double, nominal);

        ScopedSettings units(0, false);
        ScopedAngleFormat format(inDegrees);
        ContourPlot p(contour);
        const int itemsBefore = p.plot.itemCount();
        LogTail log;
        AngleMeasurement* m = create(type, &p.plot);
        QSignalSpy status(m, &Measurement::statusText);
        QCOMPARE(m->valueText(), noValueText);
        QCOMPARE(m->value(), 0.0);

        for (const Drag& d : drags)
            dragAlong(p, d.first, d.second);
        QVERIFY(m->isLabelPending());
        QCOMPARE(status.last().first().toString(), QStringLiteral("Расположите значение"));

        p.settle(p.pixelOf(cursor));
        QVERIFY2(std::abs(m->value() - angle) < 1e-5, qPrintable(QString::number(m->value(), 'g', 15)));
        QCOMPARE(m->valueText(), text);
        QCOMPARE(m->nominalValue(), nominal);
        QVERIFY(m->arcItem()->visible() && m->firstLeg()->visible() && m->valueLabelItem()->visible());
        QCOMPARE(m->valueLabelItem()->text(), "\n" + text);
        QCOMPARE(m->firstLeg()->pen(), greenPen);

        p.click(p.pixelOf(cursor));
        QVERIFY(m->isFinished());
        const QString result = m->name() + ": " + text;
        QCOMPARE(status.last().first().toString(), result);
        QCOMPARE(m->firstLeg()->pen(), blackPen);
        QCOMPARE(m->arcItem()->pen(), blackPen);

        // Once placed, the mouse moves nothing.
        const QPointF labelAt = m->valueLabelItem()->position->coords();
        p.settle(p.pixelOf(1, 9));
        QCOMPARE(m->valueLabelItem()->position->coords(), labelAt);
        QVERIFY(std::abs(m->value() - angle) < 1e-5);

        const QString deleted = m->name() + " delete with value: " + text;
        delete m;
        QCOMPARE(p.plot.itemCount(), itemsBefore);
        const QStringList lines = log.infoTexts();
        const QString started = QString(type == 5   ? "Regular"
                                        : type == 4 ? "Horizontal"
                                                    : "Vertical") +
                                "AngleMeasurement started";
        QCOMPARE(lines.value(0), started);
        QVERIFY2(lines.contains("Finish"), qPrintable(lines.join('|')));
        QVERIFY2(lines.contains("Result - " + result), qPrintable(lines.join('|')));
        QVERIFY2(lines.contains(deleted), qPrintable(lines.join('|')));
    }

    // Step by step through the regular angle: the status asks for two segments until both are
    // dragged, and the drawing follows the cursor's sector.
    void statusAndSectorWhileSelecting()
    {
        ContourPlot p(roof());
        RegularAngleMeasurement m(&p.plot, 1);
        QSignalSpy status(&m, &Measurement::statusText);
        dragAlong(p, {1.5, 1.5}, {4.5, 4.5});
        p.settle(p.pixelOf(3, 8));
        QCOMPARE(status.last().first().toString(), QStringLiteral("Выделите два отрезка данных"));
        QVERIFY(!m.hasAngle());
        QVERIFY(!m.arcItem()->visible());

        dragAlong(p, {5.5, 4.5}, {8.5, 1.5});
        // Below the vertex, between the legs: the lower sector, also 90°; to the right the
        // right-hand sector of 90° as well, drawn from the first leg clockwise.
        p.settle(p.pixelOf(5, 2));
        QVERIFY(std::abs(m.value() - 90) < 1e-5);
        QCOMPARE(m.reperPointList().first()->position(), QPointF(5, 5));
        p.settle(p.pixelOf(8, 5));
        QVERIFY(std::abs(m.value() - 90) < 1e-5);
        const QPointF tl = m.arcItem()->topLeft->coords();
        const QPointF br = m.arcItem()->bottomRight->coords();
        QVERIFY(std::abs((br.x() - tl.x()) / 2 - QLineF(QPointF(5, 5), p.coordOf(p.pixelOf(8, 5))).length()) <
                1e-3);
    }

    // The arc runs through the cursor and the legs run past it: the label's text keeps clear
    // of all three wherever the cursor is, and stays by the cursor. After the last drag the
    // status asks for the label until the click fixes the angle.
    void labelClearOfArcAndLegs_data()
    {
        QTest::addColumn<QPointF>("cursor");
        QTest::newRow("below, between the legs") << QPointF(5, 2);
        QTest::newRow("right, sideways sector") << QPointF(8, 5);
        QTest::newRow("above the vertex") << QPointF(5, 8);
        QTest::newRow("next to the right leg") << QPointF(7.2, 2.9);
        QTest::newRow("close to the vertex") << QPointF(5.2, 4.6);
        QTest::newRow("far left") << QPointF(1, 5);
    }
    void labelClearOfArcAndLegs()
    {
        QFETCH(QPointF, cursor);
        ContourPlot p(roof());
        RegularAngleMeasurement m(&p.plot, 1);
        QSignalSpy status(&m, &Measurement::statusText);
        dragAlong(p, {1.5, 1.5}, {4.5, 4.5});
        dragAlong(p, {5.5, 4.5}, {8.5, 1.5});
        QVERIFY(m.isLabelPending());
        p.settle(p.pixelOf(cursor));
        p.settle(p.pixelOf(cursor + QPointF(0.05, 0.05)));
        QCOMPARE(status.last().first().toString(), QStringLiteral("Расположите значение"));
        p.plot.replot();
        const double room = labelClearance(m.valueLabelItem(), {m.firstLeg(), m.secondLeg(), m.arcItem()});
        QVERIFY2(room >= 0, qPrintable(QString::number(room)));
        const QPointF at = p.pixelOf(cursor + QPointF(0.05, 0.05));
        double nearest = 1e9;
        for (const QPointF& c : textItemCorners(m.valueLabelItem()))
            nearest = std::min(nearest, std::hypot(c.x() - at.x(), c.y() - at.y()));
        // A corner by the cursor (further off where a leg passes close by).
        QVERIFY2(nearest < 18, qPrintable(QString::number(nearest)));
        p.click(p.pixelOf(cursor + QPointF(0.05, 0.05)));
        QVERIFY(m.isFinished());
        QCOMPARE(status.last().first().toString(), "Угол: " + m.valueText());
    }

    // Three angles of one roof, their labels put close together below the vertex: each label
    // stays next to the point on its arc where it was put (or is joined to it by a leader line),
    // clear of the other labels, also after a zoom; the angles can be told apart.
    void anglesAtOneVertexKeepTheirLabelsApart()
    {
        ContourPlot p(roof());
        std::vector<std::unique_ptr<RegularAngleMeasurement>> angles;
        const QPointF cursors[] = {QPointF(5, 3.2), QPointF(5.15, 3.1), QPointF(4.85, 3.1)};
        for (const QPointF& cursor : cursors) {
            angles.push_back(std::make_unique<RegularAngleMeasurement>(&p.plot, 1));
            dragAlong(p, {1.5, 1.5}, {4.5, 4.5});
            dragAlong(p, {5.5, 4.5}, {8.5, 1.5});
            p.click(p.pixelOf(cursor));
            QVERIFY(angles.back()->isFinished());
        }
        auto check = [&](const char* when) {
            p.plot.replot();
            for (int i = 0; i < 3; ++i) {
                QCPItemText* label = angles.at(i)->valueLabelItem();
                const QPolygonF corners = textItemCorners(label);
                const QPointF at = p.pixelOf(cursors[i]);
                double nearest = 1e9;
                for (int c = 0; c < 4; ++c) {
                    const QLineF edge(corners.at(c), corners.at((c + 1) % 4));
                    for (double t = 0; t <= 1.0; t += 0.05)
                        nearest = std::min(nearest, QLineF(edge.pointAt(t), at).length());
                }
                const QString what = QString("%1, angle %2: %3 px").arg(when).arg(i).arg(nearest);
                QVERIFY2(nearest <= LabelPlacer::kLeaderReach + 2, qPrintable(what));
                if (nearest > LabelPlacer::kNearPixels + 2) {
                    QCPItemLine* leader = nullptr;
                    for (int k = 0; k < p.plot.itemCount(); ++k) {
                        auto* line = qobject_cast<QCPItemLine*>(p.plot.item(k));
                        if (line && line->visible() && QLineF(line->start->pixelPosition(), at).length() < 2)
                            leader = line;
                    }
                    QVERIFY2(leader, qPrintable(what));
                }
                for (int j = 0; j < i; ++j)
                    QVERIFY2(polygonClearance(corners, textItemCorners(angles.at(j)->valueLabelItem())) > 0,
                             qPrintable(what));
            }
        };
        check("placed");
        p.plot.xAxis->scaleRange(0.5, 5);
        p.plot.yAxis->scaleRange(0.5, 3.2);
        check("zoomed in");
    }

    // Releases that selected nothing use up no step: clicks beside the curves, and a drag that
    // starts diagonally off a flank, so that no curve is picked. The measurement keeps waiting
    // (its angle unknown), and the two segments dragged afterwards give the angle.
    void emptyDragsAreNoSteps()
    {
        ContourPlot p(roof());
        RegularAngleMeasurement m(&p.plot, 1);
        for (int i = 0; i < 3; ++i)
            p.click(p.pixelOf(8, 9));
        QVERIFY(!m.isLabelPending() && !m.isFinished());
        QCOMPARE(m.valueText(), noValueText);

        dragAlong(p, {1.5, 1.5}, {4.5, 4.5});
        // On the right flank, the first move goes 30 px up and right: the corner point (the
        // press's x, the move's y) lies beside the curve, so this drag picks nothing.
        const QPoint a = p.pixelOf(6.5, 3.5);
        p.settle(a);
        p.press(a);
        for (int i = 1; i <= 6; ++i)
            p.move(a + QPoint(30, -30) * i, Qt::LeftButton);
        p.release(a + QPoint(180, -180));
        QVERIFY(!m.isLabelPending());
        QCOMPARE(m.currentStepIndex(), 1);
        QVERIFY(!m.currentStepSelected());

        dragAlong(p, {5.5, 4.5}, {8.5, 1.5});
        QVERIFY(m.isLabelPending());
        p.settle(p.pixelOf(5, 8));
        QVERIFY2(std::abs(m.value() - 90) < 1e-5, qPrintable(QString::number(m.value())));
        p.click(p.pixelOf(5, 8));
        QVERIFY(m.isFinished());
        QCOMPARE(m.valueText(), QStringLiteral("90° 0' 0''"));
    }

    // Parallel segments meet nowhere: nothing is drawn and the angle stays unknown.
    void parallelLegsDrawNothing()
    {
        ContourPlot p(joined({linePoints({1, 1}, {4, 4}, 31), linePoints({4, 4}, {5, 7}, 11),
                              linePoints({5, 7}, {7, 9}, 21)}));
        RegularAngleMeasurement m(&p.plot, 1);
        dragAlong(p, {1.5, 1.5}, {3.5, 3.5});
        dragAlong(p, {5.3, 7.3}, {6.8, 8.8});
        p.settle(p.pixelOf(2, 8));
        QVERIFY(!m.hasAngle());
        QVERIFY(!m.arcItem()->visible() && !m.firstLeg()->visible());
        QCOMPARE(m.valueText(), noValueText);
        QVERIFY(!m.reperPointList().first()->isVisible());

        // Finished so, the angle stays unknown (not 0°) and no result is logged.
        LogTail log;
        p.click(p.pixelOf(2, 8));
        QVERIFY(m.isFinished());
        QCOMPARE(m.valueText(), noValueText);
        QCOMPARE(m.value(), 0.0);
        const QStringList lines = log.infoTexts();
        QVERIFY(lines.contains("Finish"));
        for (const QString& l : lines)
            QVERIFY2(!l.startsWith("Result - "), qPrintable(l));
    }

    void otherButtonsAndSettings()
    {
        ContourPlot p(flat());
        HorizontalAngleMeasurement m(&p.plot, 1);
        dragAlong(p, {2, 5}, {8, 5});
        QCOMPARE(m.selectionCount(), 1);
        QVERIFY(m.isLabelPending());
        // A right release does not finish.
        p.press(p.pixelOf(5, 7), Qt::RightButton);
        p.release(p.pixelOf(5, 7), Qt::RightButton);
        QVERIFY(!m.isFinished());

        // The format follows the setting once applied.
        ScopedAngleFormat format(true);
        p.settle(p.pixelOf(5, 7));
        QCOMPARE(m.valueText(), QStringLiteral("0° 0' 0''"));
        m.applySettings();
        QCOMPARE(m.valueText(), QStringLiteral("0.0000°"));

        const QFont own = m.valueLabelItem()->font();
        m.setLabelLarge(true);
        QCOMPARE(m.valueLabelItem()->font().pointSize(), 20);
        QCOMPARE(m.valueLabelItem()->font().family(), QStringLiteral("MS Shell Dlg 2"));
        m.setLabelLarge(false);
        QCOMPARE(m.valueLabelItem()->font(), own); // its own font back, not a smaller other one
        m.setLabelText("A1");
        m.updateLabel();
        QCOMPARE(m.valueLabelItem()->text(), QStringLiteral("A1"));
        m.recalculate();
        QCOMPARE(m.valueLabelItem()->text(), QStringLiteral("A1\n0.0000°"));
        QCOMPARE(m.groupName(), QStringLiteral("Углы"));
        QCOMPARE(m.name(), QStringLiteral("Угол (Г)"));
        QCOMPARE(m.metaObject()->className(), "HorizontalAngleMeasurement");
    }
};

QTEST_MAIN(TestAngleMeasurement)
#include "tst_anglemeasurement.moc"
