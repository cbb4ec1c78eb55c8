// Guards the measurements manager: the factory makes the right class per tool on a left press
// only, tool changes drop an unfinished selection but finish and keep a measurement whose value
// waits only for its label's place, every kept measurement is announced again when the values
// are refreshed, an element finishing without a word still takes the status bar, levelling is
// never kept, changes are
// forwarded for the measurement that made them, finished geometry elements get their
// intersection points (by the kind of element, whatever name it shows), equidistant lines are
// made and kept, every tool's prompt shows from its choice and goes with what it asked for, and
// the deviation from a drawing
// is offered only while the window holds a drawing; a point taken on another measurement's
// reference point keeps its coordinates when that measurement is deleted (no read of the
// reference point's freed curve by a later recalculation).
#include "agtextplacement.h"
#include "angletestkit.h"
#include "circumfagmeasurement.h"
#include "clicklines.h"
#include "compareplanedxf.h"
#include "curvepoints.h"
#include "distancemeasurement.h"
#include "emeasurements.h"
#include "geometryofmeasurement.h"
#include "measurement.h"
#include "measurementfactory.h"
#include "measurementsmanager.h"
#include "measurementtestkit.h"
#include "reperpoint.h"
#include "reperpointcontroller.h"

#include <QSignalSpy>
#include <QtTest>

using namespace MeasurementTest;

namespace
{

QVector<QPointF> sawtooth()
{
    return joined(
        {linePoints({0, 2}, {3, 8}, 61), linePoints({3, 8}, {6, 2}, 61), linePoints({6, 2}, {10, 6}, 81)});
}

QList<QPointF> pointsOf(Measurement* m)
{
    QList<QPointF> out;
    for (ReperPoint* p : m->reperPointList())
        out << p->position();
    return out;
}

bool samePoints(const QList<QPointF>& a, const QList<QPointF>& b)
{
    if (a.size() != b.size())
        return false;
    for (int i = 0; i < a.size(); ++i)
        if (std::abs(a[i].x() - b[i].x()) > 1e-9 || std::abs(a[i].y() - b[i].y()) > 1e-9)
            return false;
    return true;
}

// Geometry elements showing another label than their tool's.
class RenamedCircle : public CircumfAGMeasurement
{
public:
    using CircumfAGMeasurement::CircumfAGMeasurement;
    QString name() const override { return QStringLiteral("Круг"); }
};

class HorizontalNamedVertical : public ClickHorizontalLine
{
public:
    using ClickHorizontalLine::ClickHorizontalLine;
    QString name() const override { return QStringLiteral("Вертикальная прямая"); }
};

} // namespace

class TestMeasurementsManager : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        qRegisterMetaType<Measurement*>("Measurement*");
        useRussianLocale();
        // No modal dialog may open: the file chooser and the text prompt are answered.
        ComparePlaneDXF::setFileChooser(
            [](QWidget*, const QString&, const QString&, const QString&) { return QString(); });
        Agtextplacement::setTextPrompt([](QWidget*, QString* text) {
            *text = "A";
            return true;
        });
    }

    void parameters_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("radius");
        QTest::addColumn<int>("count");
        QTest::newRow("point") << "2.5" << 2.5 << 0;
        QTest::newRow("comma") << "2,5" << 2.5 << 0;
        QTest::newRow("integer") << "3" << 3.0 << 3;
        QTest::newRow("empty") << "" << 0.0 << 0;
        QTest::newRow("text") << "abc" << 0.0 << 0;
        QTest::newRow("negative") << "-2" << -2.0 << 0;
        QTest::newRow("nan") << "nan" << 0.0 << 0;
        QTest::newRow("inf") << "inf" << 0.0 << 0;
    }
    void parameters()
    {
        QFETCH(QString, text);
        QFETCH(double, radius);
        QFETCH(int, count);
        QCOMPARE(toolRadius(text), radius);
        QCOMPARE(toolSelectionCount(text), count);
    }

    void factoryMakesEveryTool()
    {
        ContourPlot cp(sawtooth());
        QWidget window;
        double angle = 0;
        QPointF centre;
        for (int code = 0; code <= 32; ++code) {
            MeasurementContext c{&cp.plot, 1, &window, "3", &angle, &centre};
            std::unique_ptr<Measurement> m(createMeasurementOfType(code, c));
            QVERIFY2(m, qPrintable(QString("tool %1").arg(code)));
            const int expected = (code >= 13 && code <= 16) ? 12 : code;
            QCOMPARE(m->type(), expected);
            QCOMPARE(m->name(), measurementTypeName(code));
        }
        MeasurementContext c{&cp.plot, 1, &window, QString(), &angle, &centre};
        QVERIFY(!createMeasurementOfType(M_NONE, c));
    }

    void leftPressCreatesRightPressDoesNot()
    {
        ContourPlot cp(sawtooth());
        QWidget window;
        MeasurementsManager manager(&cp.plot, &window);
        manager.setTraces({nullptr});
        QSignalSpy changed(&manager, &MeasurementsManager::measurementChanged);
        manager.setMode(M_REGULAR_RADIUS, true, false, QString());
        QCOMPARE(manager.currentTool(), int(M_REGULAR_RADIUS));

        cp.press(cp.pixelOf(2, 5), Qt::RightButton);
        QVERIFY(!manager.current());

        cp.press(cp.pixelOf(2, 5));
        QVERIFY(manager.current());
        QCOMPARE(manager.current()->type(), int(M_REGULAR_RADIUS));
        QCOMPARE(manager.kept().size(), 1);
        QCOMPARE(changed.count(), 1); // the tree shows the row from the first press
        // A second press belongs to the measurement in progress.
        Measurement* first = manager.current();
        cp.press(cp.pixelOf(3, 5));
        QCOMPARE(manager.current(), first);
        QCOMPARE(manager.kept().size(), 1);
    }

    void toolChangeDropsUnfinished()
    {
        ContourPlot cp(sawtooth());
        QWidget window;
        MeasurementsManager manager(&cp.plot, &window);
        manager.setTraces({nullptr});
        // The window removes the row and the kept measurement, as the contour window does.
        QList<int> dropped;
        connect(&manager, &MeasurementsManager::deleteMeasurement, &manager, [&](Measurement* m) {
            dropped << m->id();
            manager.removeMeasurement(m->id());
        });
        manager.setMode(M_REGULAR_ANGLE, true, false, QString());
        cp.press(cp.pixelOf(2, 5));
        const int id = manager.current()->id();
        manager.setMode(M_NONE, false, false, QString());
        QCOMPARE(dropped, QList<int>({id}));
        QVERIFY(!manager.current());
        QVERIFY(manager.kept().isEmpty());
        QVERIFY(!manager.findMeasurement(id));

        // An unkept measurement is deleted by the manager itself.
        manager.setMode(M_LAY_FLAT, false, false, QString());
        cp.press(cp.pixelOf(2, 5));
        QPointer<Measurement> levelling = manager.current();
        QVERIFY(levelling);
        manager.setMode(M_REGULAR_RADIUS, true, false, QString());
        QVERIFY(!levelling);
    }

    // A tool says what it waits for as soon as it is chosen (before any press), the DXF import
    // that a click opens its file dialog; a measurement that goes takes its prompt with it, and
    // no tool leaves none behind.
    void promptsFollowTheTool()
    {
        ContourPlot cp(sawtooth());
        QWidget window;
        MeasurementsManager manager(&cp.plot, &window);
        manager.setTraces({nullptr});
        QSignalSpy status(&manager, &MeasurementsManager::statusText);
        connect(&manager, &MeasurementsManager::deleteMeasurement, &manager,
                [&](Measurement* m) { manager.removeMeasurement(m->id()); });
        for (int code = 0; code < M_NONE; ++code) {
            const QString prompt = measurementToolPrompt(code);
            QVERIFY2(prompt.startsWith(measurementTypeName(code) + QStringLiteral(": ")), qPrintable(prompt));
            QVERIFY(prompt.size() > measurementTypeName(code).size() + 6);
        }
        QVERIFY(measurementToolPrompt(M_COMPARE_PLANE_DXF).contains(QStringLiteral("файл")));
        QVERIFY(measurementToolPrompt(M_NONE).isEmpty());

        manager.setMode(M_REGULAR_ANGLE, true, false, QString());
        QCOMPARE(status.last().first().toString(), measurementToolPrompt(M_REGULAR_ANGLE));
        cp.press(cp.pixelOf(2, 5));
        QVERIFY(manager.current());
        status.clear();
        // Deleted half-way (the tree's Delete key): its prompt goes, the tool's own is back.
        manager.removeMeasurement(manager.current()->id());
        QVERIFY(!status.isEmpty());
        QCOMPARE(status.last().first().toString(), measurementToolPrompt(M_REGULAR_ANGLE));

        manager.setMode(M_TEXT_PLACEMENT, true, false, QString());
        QCOMPARE(status.last().first().toString(), measurementToolPrompt(M_TEXT_PLACEMENT));
        manager.setMode(M_NONE, false, false, QString());
        QCOMPARE(status.last().first().toString(), QString());
    }

    void toolChangeKeepsAValueWaitingForItsLabel()
    {
        ScopedSettings settings(0, false); // millimetres, a click for each point
        ContourPlot cp(sawtooth());
        QWidget window;
        MeasurementsManager manager(&cp.plot, &window);
        manager.setTraces({nullptr});
        QSignalSpy dropped(&manager, &MeasurementsManager::deleteMeasurement);
        QSignalSpy changed(&manager, &MeasurementsManager::measurementChanged);
        manager.setMode(M_VERTICAL_DISTANCE, true, true, QString());
        cp.click(cp.pixelOf(1, 4));
        // One point is no distance yet: no number for the tree or the group mean.
        QVERIFY(manager.current() && !manager.current()->reading().known);
        cp.click(cp.pixelOf(4.5, 5));
        Measurement* height = manager.current();
        QVERIFY(height && !height->isFinished());
        const MeasurementReading before = height->reading();
        QVERIFY(before.known);
        QVERIFY2(std::abs(before.number - 1.0) < 0.05, qPrintable(before.text));

        changed.clear();
        manager.setMode(M_NONE, false, false, QString());
        QCOMPARE(dropped.count(), 0);
        QVERIFY(height->isFinished());
        QCOMPARE(manager.findMeasurement(height->id()), height);
        QCOMPARE(height->reading().text, before.text);
        QCOMPARE(changed.count(), 1);

        // One refresh announces every kept measurement once.
        changed.clear();
        manager.refreshAll(true);
        QCOMPARE(changed.count(), manager.kept().size());
        QCOMPARE(height->reading().text, before.text);
    }

    // A line finishes without a status text of its own: the previous measurement's text goes,
    // the line's position takes its place.
    void silentElementTakesTheStatusBar()
    {
        ContourPlot cp(sawtooth());
        QWidget window;
        MeasurementsManager manager(&cp.plot, &window);
        manager.setTraces({nullptr});
        QSignalSpy status(&manager, &MeasurementsManager::statusText);
        manager.setMode(M_CLICK_HORIZONTAL_LINE, true, true, QString());
        cp.click(cp.pixelOf(3, 8));
        QVERIFY(manager.current() && manager.current()->isFinished());
        QVERIFY(!status.isEmpty());
        QCOMPARE(status.last().at(0).toString(), QStringLiteral("Горизонтальная прямая: y = 8.0000мм"));
    }

    void finishedLevellingIsDeletedAtNextPress()
    {
        ContourPlot cp(sawtooth());
        QWidget window;
        MeasurementsManager manager(&cp.plot, &window);
        manager.setTraces({nullptr});
        QSignalSpy changed(&manager, &MeasurementsManager::measurementChanged);
        QSignalSpy rotated(&manager, &MeasurementsManager::setNewAngleAndCenterRot);
        manager.setMode(M_LAY_FLAT, false, false, QString());
        // Drag over the rising flank and release: the levelling finishes by itself.
        AngleTest::dragAlong(cp, {0.5, 3}, {2.5, 7});
        QPointer<Measurement> levelling = manager.current();
        QVERIFY(levelling);
        QTRY_VERIFY_WITH_TIMEOUT(levelling->isFinished(), 5000);
        QCOMPARE(rotated.count(), 1);
        QCOMPARE(changed.count(), 0);
        manager.setMode(M_NONE, false, false, QString());
        cp.press(cp.pixelOf(5, 5));
        QVERIFY(!levelling);
        QVERIFY(!manager.current());
    }

    // A single click with a tool that selects stretches (on the trace or beside it) measured
    // nothing: the measurement and its row go at the release, the tool's prompt is back, and the
    // next drag measures as the first would have.
    void clickWithARangeToolLeavesNothing_data()
    {
        QTest::addColumn<int>("tool");
        for (int code = 0; code < M_NONE; ++code) {
            const MeasurementTypeInfo* info = measurementTypeInfo(code);
            if (info->selects == MeasurementSelects::DataRanges)
                QTest::newRow(qPrintable(QString("%1 %2").arg(code).arg(info->name))) << code;
        }
    }
    void clickWithARangeToolLeavesNothing()
    {
        QFETCH(int, tool);
        const QString parameter = "2"; // a radius of 2 mm, or two selections
        ContourPlot cp(sawtooth());
        QWidget window;
        MeasurementsManager manager(&cp.plot, &window);
        manager.setTraces({nullptr});
        QList<int> rows;
        connect(&manager, &MeasurementsManager::measurementChanged, &manager, [&](Measurement* m) {
            if (!rows.contains(m->id()))
                rows << m->id();
        });
        connect(&manager, &MeasurementsManager::deleteMeasurement, &manager, [&](Measurement* m) {
            rows.removeAll(m->id());
            manager.removeMeasurement(m->id());
        });
        QSignalSpy status(&manager, &MeasurementsManager::statusText);
        const bool kept = tool != M_LAY_FLAT && tool != M_LAY_FLAT_BY_TWO;
        manager.setMode(tool, kept, false, parameter);
        for (const QPointF& at : {QPointF(1.5, 5), QPointF(5, 9)}) { // on the trace, beside it
            cp.click(cp.pixelOf(at));
            QVERIFY(!manager.current());
            QVERIFY(manager.kept().isEmpty());
            QVERIFY(rows.isEmpty());
            QCOMPARE(status.last().first().toString(), measurementToolPrompt(tool));
        }
        // The next drag starts a measurement of its own and selects.
        AngleTest::dragAlong(cp, {6.5, 2.5}, {9.5, 5});
        QVERIFY(manager.current());
        QVERIFY(manager.current()->anyStepSelected());
        QCOMPARE(rows.size(), kept ? 1 : 0);
    }

    // Every deletion, one by one or with the manager, logs the measurement's number and the value
    // its row shows (a midpoint's and a trace point's coordinates, not what their family base
    // would say).
    void deletionsLogNumberAndValue()
    {
        ScopedSettings settings(0, false);
        ContourPlot cp(sawtooth());
        QWidget window;
        auto manager = std::make_unique<MeasurementsManager>(&cp.plot, &window);
        manager->setTraces({nullptr});
        manager->setMode(M_MIDDLE_POINT, true, true, QString());
        cp.click(cp.pixelOf(0, 2));
        cp.click(cp.pixelOf(6, 2));
        Measurement* middle = manager->current();
        manager->setMode(M_CLICK_POINT, true, false, QString());
        cp.click(cp.pixelOf(3, 8));
        Measurement* point = manager->current();
        manager->setMode(M_CLICK_HORIZONTAL_LINE, true, false, QString());
        cp.click(cp.pixelOf(3, 8));
        Measurement* line = manager->current();
        QVERIFY(middle && point && line && middle != point && point != line);
        QStringList expected;
        for (Measurement* m : {middle, point, line}) {
            QVERIFY(m->isFinished() && !m->reading().text.isEmpty());
            expected << QString("Delete measurment #%1 %2 with value: %3")
                            .arg(m->id())
                            .arg(m->name(), m->reading().text);
        }
        QVERIFY2(expected[0].endsWith("3.0000; 2.0000мм"), qPrintable(expected[0]));

        LogTail log;
        manager->removeMeasurement(middle->id());
        manager->removeMeasurement(point->id());
        manager.reset(); // the tab closes with the line still on it
        const QStringList deletions = log.infoTexts().filter("Delete measurment");
        QCOMPARE(deletions, expected);

        // One dropped before it had a value (a middle point after its first click) says so.
        MeasurementsManager again(&cp.plot, &window);
        again.setTraces({nullptr});
        again.setMode(M_MIDDLE_POINT, true, true, QString());
        cp.click(cp.pixelOf(0, 2));
        Measurement* half = again.current();
        QVERIFY(half && !half->isFinished());
        const QString dropped =
            QString("Delete measurment #%1 %2 with value: неизвестно").arg(half->id()).arg(half->name());
        LogTail dropLog;
        again.setMode(M_NONE, false, false, QString());
        QVERIFY2(dropLog.infoTexts().contains(dropped), qPrintable(dropLog.infoTexts().join(" | ")));
    }

    void changesForwardedForTheirMeasurement()
    {
        ContourPlot cp(sawtooth());
        QWidget window;
        MeasurementsManager manager(&cp.plot, &window);
        manager.setTraces({nullptr});
        manager.setMode(M_CLICK_POINT, true, false, QString());
        cp.click(cp.pixelOf(3, 8));
        Measurement* first = manager.current();
        QVERIFY(first && first->isFinished());
        cp.press(cp.pixelOf(6, 2));
        Measurement* second = manager.current();
        QVERIFY(second && second != first);
        QSignalSpy changed(&manager, &MeasurementsManager::measurementChanged);
        emit first->measumentChanged();
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.at(0).at(0).value<Measurement*>(), first);
    }

    void intersections_data()
    {
        QTest::addColumn<QString>("pair");
        QTest::addColumn<QList<QPointF>>("points");
        QTest::newRow("vertical x=3 and circle (0,0,5)")
            << "vertical-circle" << QList<QPointF>({{3, 4}, {3, -4}});
        QTest::newRow("circle (0,0,5) and vertical x=3")
            << "circle-vertical" << QList<QPointF>({{3, 4}, {3, -4}});
        QTest::newRow("circles (0,0,5) and (8,0,5)") << "circles" << QList<QPointF>({{4, -3}, {4, 3}});
        QTest::newRow("two horizontals") << "horizontals" << QList<QPointF>();
        QTest::newRow("horizontal y=1 and vertical x=2") << "horizontal-vertical" << QList<QPointF>({{2, 1}});
        QTest::newRow("y=x and y=-x+2") << "lines" << QList<QPointF>({{1, 1}});
    }
    void intersections()
    {
        QFETCH(QString, pair);
        QFETCH(QList<QPointF>, points);
        ContourPlot cp(sawtooth(), QRectF(-10, -10, 20, 20));
        QWidget window;
        MeasurementsManager manager(&cp.plot, &window);
        auto circle = [&](double x, double y, double r) {
            auto* c = new CircumfAGMeasurement(&cp.plot, 1);
            c->centreX = x;
            c->centreY = y;
            c->radius = r;
            return c;
        };
        std::unique_ptr<Measurement> a, b;
        if (pair == "vertical-circle") {
            a.reset(new ClickVerticalLine(&cp.plot, QVector<double>{0, 3}));
            b.reset(circle(0, 0, 5));
        } else if (pair == "circle-vertical") {
            a.reset(circle(0, 0, 5));
            b.reset(new ClickVerticalLine(&cp.plot, QVector<double>{0, 3}));
        } else if (pair == "circles") {
            a.reset(circle(0, 0, 5));
            b.reset(circle(8, 0, 5));
        } else if (pair == "horizontals") {
            a.reset(new ClickHorizontalLine(&cp.plot, QVector<double>{0, 1}));
            b.reset(new ClickHorizontalLine(&cp.plot, QVector<double>{0, 2}));
        } else if (pair == "horizontal-vertical") {
            a.reset(new ClickHorizontalLine(&cp.plot, QVector<double>{0, 1}));
            b.reset(new ClickVerticalLine(&cp.plot, QVector<double>{0, 2}));
        } else {
            a.reset(new ClickDoubleLine(&cp.plot, QVector<double>{1, 0}));
            b.reset(new ClickDoubleLine(&cp.plot, QVector<double>{-1, 2}));
        }
        const int before = b->reperPointList().size();
        manager.pairGeometry(a.get(), b.get());
        const QList<QPointF> all = pointsOf(b.get());
        QCOMPARE(all.size(), before + points.size());
        QVERIFY2(samePoints(all.mid(before), points), qPrintable(pair));
    }

    // The intersections an element gets follow its kind: a label shown differently (a tool
    // renamed) neither loses intersections nor gains another kind's.
    void labelsDoNotDecideIntersections_data()
    {
        QTest::addColumn<QString>("pair");
        QTest::addColumn<QList<QPointF>>("points");
        QTest::newRow("circle labelled Круг, vertical x=3")
            << "renamed circle" << QList<QPointF>({{3, 4}, {3, -4}});
        QTest::newRow("horizontal y=1 labelled vertical, vertical x=2")
            << "horizontal named vertical" << QList<QPointF>({{2, 1}});
        QTest::newRow("horizontal y=1 labelled vertical, horizontal y=2")
            << "two horizontals, one named vertical" << QList<QPointF>();
    }
    void labelsDoNotDecideIntersections()
    {
        QFETCH(QString, pair);
        QFETCH(QList<QPointF>, points);
        ContourPlot cp(sawtooth(), QRectF(-10, -10, 20, 20));
        QWidget window;
        MeasurementsManager manager(&cp.plot, &window);
        std::unique_ptr<Measurement> a, b;
        if (pair == "renamed circle") {
            auto* c = new RenamedCircle(&cp.plot, 1);
            c->centreX = 0;
            c->centreY = 0;
            c->radius = 5;
            a.reset(c);
            b.reset(new ClickVerticalLine(&cp.plot, QVector<double>{0, 3}));
        } else if (pair == "horizontal named vertical") {
            a.reset(new HorizontalNamedVertical(&cp.plot, QVector<double>{0, 1}));
            b.reset(new ClickVerticalLine(&cp.plot, QVector<double>{0, 2}));
        } else {
            a.reset(new HorizontalNamedVertical(&cp.plot, QVector<double>{0, 1}));
            b.reset(new ClickHorizontalLine(&cp.plot, QVector<double>{0, 2}));
        }
        QVERIFY(a->name() != measurementTypeName(a->type()));
        const int before = b->reperPointList().size();
        manager.pairGeometry(a.get(), b.get());
        const QList<QPointF> all = pointsOf(b.get());
        QCOMPARE(all.size(), before + points.size());
        QVERIFY2(samePoints(all.mid(before), points), qPrintable(pair));
    }

    void nonFiniteLineTakesNoPart()
    {
        ContourPlot cp(sawtooth());
        QWidget window;
        MeasurementsManager manager(&cp.plot, &window);
        std::unique_ptr<Measurement> bad(new ClickDoubleLine(&cp.plot, QVector<double>{qQNaN(), 1}));
        std::unique_ptr<Measurement> v(new ClickVerticalLine(&cp.plot, QVector<double>{0, 2}));
        QVERIFY(intersectionPoints(bad.get(), v.get()).isEmpty());
    }

    void equidistantLine()
    {
        ContourPlot cp(sawtooth());
        QWidget window;
        MeasurementsManager manager(&cp.plot, &window);
        manager.setTraces({nullptr});
        manager.setMode(M_CLICK_HORIZONTAL_LINE, true, true, QString());
        cp.click(cp.pixelOf(3, 8));
        Measurement* line = manager.current();
        QVERIFY(line && line->isFinished());
        double k = 0, b = 0;
        QVERIFY(lineCoefficientsOf(line, &k, &b));
        // A vertical line to cross.
        manager.setMode(M_CLICK_VERTICAL_LINE, true, true, QString());
        cp.click(cp.pixelOf(6, 2));
        Measurement* vertical = manager.current();
        QVERIFY(vertical && vertical->isFinished());
        // A measurement in progress is dropped, never orphaned.
        manager.setMode(M_REGULAR_RADIUS, true, false, QString());
        cp.press(cp.pixelOf(5, 5));
        QPointer<Measurement> inProgress = manager.current();
        QVERIFY(inProgress && !inProgress->isFinished());
        connect(&manager, &MeasurementsManager::deleteMeasurement, &manager,
                [&](Measurement* m) { manager.removeMeasurement(m->id()); });

        QSignalSpy changed(&manager, &MeasurementsManager::measurementChanged);
        manager.addEquidistant(line->id(), M_CLICK_HORIZONTAL_LINE, -0.5);
        QVERIFY(!inProgress);
        Measurement* eq = manager.current();
        QVERIFY(eq && eq != line && eq->isFinished());
        double k2 = 0, b2 = 0;
        QVERIFY(lineCoefficientsOf(eq, &k2, &b2));
        QCOMPARE(k2, 0.0);
        QVERIFY(std::abs(b2 - (b - 0.5)) < 1e-12);
        QVERIFY(manager.kept().contains(eq));
        QVERIFY(changed.count() >= 1);
        QCOMPARE(changed.last().at(0).value<Measurement*>(), eq);
        // Paired with the vertical line: one reference point at the crossing.
        const QList<QPointF> pts = pointsOf(eq);
        QVERIFY(!pts.isEmpty());
        double vk = 0, vx = 0;
        QVERIFY(lineCoefficientsOf(vertical, &vk, &vx));
        QVERIFY(std::abs(pts.last().x() - vx) < 1e-9 && std::abs(pts.last().y() - b2) < 1e-9);

        // Unknown ids and types that are not lines change nothing.
        const int keptBefore = manager.kept().size();
        manager.addEquidistant(99999, M_CLICK_HORIZONTAL_LINE, 1.0);
        manager.addEquidistant(line->id(), M_REGULAR_RADIUS, 1.0);
        QCOMPARE(manager.kept().size(), keptBefore);
    }

    // A height whose first point was snapped onto a middle point: deleting the middle point
    // (its reference point and that point's curve go with it) leaves the height as measured,
    // through the recalculation after a settings change and the one after a levelling.
    void snappedPointOutlivesItsOwner()
    {
        ScopedSettings settings(0, false);
        ContourPlot cp(sawtooth());
        QWidget window;
        MeasurementsManager manager(&cp.plot, &window);
        manager.setTraces({nullptr});
        manager.setMode(M_MIDDLE_POINT, true, true, QString());
        cp.click(cp.pixelOf(0, 2));
        cp.click(cp.pixelOf(6, 2));
        QPointer<Measurement> middle = manager.current();
        QVERIFY(middle && middle->isFinished());
        QVERIFY(samePoints(pointsOf(middle), {QPointF(3, 2)})); // off the trace

        manager.setMode(M_VERTICAL_DISTANCE, true, true, QString());
        cp.click(cp.pixelOf(3, 2)); // the press starts the height, the release takes the point
        auto* height = dynamic_cast<DistanceMeasurement*>(manager.current());
        QVERIFY(height && height != middle);
        QVERIFY(height->firstPointRef());
        QCOMPARE(curvePoint(*height->firstPointRef()), QPointF(3, 2)); // on the middle point
        cp.click(cp.pixelOf(8, 4));
        cp.click(cp.pixelOf(9, 7)); // places the value
        QVERIFY(height->isFinished());
        QVERIFY(std::abs(height->value() - 2.0) < 1e-6);
        const QList<QPointF> ends = pointsOf(height);

        manager.removeMeasurement(middle->id());
        QVERIFY(!middle);
        // New curves take the freed memory: a point still pointing there would read them.
        for (int i = 0; i < 4; ++i)
            cp.addCurve({QPointF(50 + i, 60), QPointF(51 + i, 61)});

        manager.recalculateAll(); // as after the settings dialog
        QVERIFY(std::abs(height->value() - 2.0) < 1e-6);
        QVERIFY(samePoints(pointsOf(height), ends));
        QCOMPARE(curvePoint(*height->firstPointRef()), QPointF(3, 2));

        // A levelling turns the trace and recalculates every kept measurement: the point on
        // the trace follows it, the point whose curve went keeps its coordinates.
        manager.setMode(M_LAY_FLAT, false, false, QString());
        AngleTest::dragAlong(cp, {0.5, 3}, {2.5, 7});
        QTRY_VERIFY_WITH_TIMEOUT(manager.current() && manager.current()->isFinished(), 5000);
        QVERIFY(manager.kept().contains(height));
        QCOMPARE(curvePoint(*height->firstPointRef()), QPointF(3, 2));
        const CurvePointRef* second = height->secondPointRef();
        QVERIFY(second && second->curve == cp.curve);
        const auto onTrace = cp.curve->data()->at(second->index);
        QCOMPARE(curvePoint(*second), QPointF(onTrace->key, onTrace->value));
        QVERIFY(std::abs(onTrace->value - 4.0) > 0.1); // the trace was turned under it
        QVERIFY(std::abs(height->value() - std::abs(onTrace->value - 2.0)) < 1e-4);
    }

    void drawingButtonFollowsTheDrawing()
    {
        ContourPlot cp(sawtooth());
        QWidget window;
        MeasurementsManager manager(&cp.plot, &window);
        manager.setTraces({nullptr});
        QSignalSpy enable(&manager, &MeasurementsManager::enableButton);
        // A failed (cancelled) import does not offer the deviation from a drawing.
        manager.setMode(M_COMPARE_PLANE_DXF, true, false, QString());
        cp.press(cp.pixelOf(5, 5));
        QCOMPARE(enable.count(), 1);
        QCOMPARE(enable.at(0).at(0).toBool(), false);
        QCOMPARE(manager.currentTool(), int(M_NONE));
        QVERIFY(!plotHoldsDrawing(&cp.plot));
    }
};

QTEST_MAIN(TestMeasurementsManager)
#include "tst_measurementsmanager.moc"
