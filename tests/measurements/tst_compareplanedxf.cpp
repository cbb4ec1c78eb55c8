// Guards the comparison with a drawing: a shifted copy of the trace's drawing fitted back after
// the two clicks, one drawing store per plot (another window's import or deletion leaves this
// one alone), damaged, missing or empty files (also single damaged entities) refused with the
// file and their reason and nothing imported, the drawing kept in the display unit after a unit
// change (its snap points too while it is not fitted), clicks after the fit ignored, the
// drawing's reference points sharing one plottable that goes with them, two drawings on one
// plot each moved and deleted alone, and an unfitted drawing kept as it stands.
#include "measurementtestkit.h"
#include "steppedoutline.h"

#include "compareplanedxf.h"
#include "drawingstore.h"
#include "emeasurements.h"
#include "outlineshapes.h"
#include "reperpoint.h"

#include <QDir>
#include <QSignalSpy>
#include <QtTest>

#include <cmath>
#include <memory>

using namespace MeasurementTest;

namespace
{

// The outline as DXF lines, shifted by (dx, dy).
QString writeDrawing(const QString& name, double dx, double dy)
{
    return SteppedOutline::writeDrawing(name, [dx, dy](QPointF p) { return p + QPointF(dx, dy); });
}

// Answers the drawing comparison's file dialog with a fixed name (empty: cancelled).
class ChooseFile
{
public:
    explicit ChooseFile(const QString& name)
    {
        previous = ComparePlaneDXF::setFileChooser(
            [name](QWidget*, const QString& caption, const QString&, const QString& filter) {
                if (caption != "Импортировать чертёж" || filter != "Чертёж (*.dxf)")
                    return QString();
                return name;
            });
    }
    ~ChooseFile() { ComparePlaneDXF::setFileChooser(previous); }

private:
    ComparePlaneDXF::FileChooser previous;
};

struct Scene {
    Scene() : c(SteppedOutline::points(), QRectF(-5, -5, 45, 20)) {}
    ContourPlot c;
};

} // namespace

class TstComparePlaneDxf : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { useRussianLocale(); }

    void shiftedCopyFittedBack()
    {
        ScopedSettings unit(0, false);
        ChooseFile file(writeDrawing("shifted.dxf", 5, 3));
        Scene s;
        const int plottables = s.c.plot.plottableCount();
        ComparePlaneDXF m(nullptr, &s.c.plot, 1);
        QVERIFY(m.importError().isEmpty());
        // One plottable for the outlines, one for the 60 points; no items.
        QCOMPARE(s.c.plot.plottableCount(), plottables + 2);
        QCOMPARE(m.type(), int(M_COMPARE_PLANE_DXF));
        QCOMPARE(m.name(), QString("Чертёж «shifted.dxf»"));
        QCOMPARE(m.groupName(), QString("Сравнение с чертежём"));
        QVERIFY(m.placesValueLabel());
        const DrawingStore* store = DrawingStore::find(&s.c.plot);
        QVERIFY(store);
        QCOMPARE(store->size(), 5);
        QCOMPARE(m.reperPointList().size(), 5 * 12);
        QCOMPARE(m.drawingReperPointCount(), 60);

        QSignalSpy status(&m, &Measurement::statusText);
        QSignalSpy finished(&m, &Measurement::measumentFinished);
        s.c.click(s.c.pixelOf(10, 4));
        QCOMPARE(m.stepIndex(), 1);
        QCOMPARE(m.tracePointAt(), QPointF(10, 4));
        QCOMPARE(s.c.curve->selectable(), QCP::stNone);
        QCOMPARE(status.last().at(0).toString(), QString("Выберите соответствующую ей точку на чертеже"));

        s.c.click(s.c.pixelOf(15, 7));
        QCOMPARE(m.drawingPointAt(), QPointF(15, 7));
        QCOMPARE(m.stepIndex(), 2);
        QVERIFY(m.isFinished());
        QCOMPARE(finished.count(), 1);
        QCOMPARE(status.last().at(0).toString(), QString());
        QVERIFY(m.reperPointList().isEmpty());
        QCOMPARE(s.c.plot.plottableCount(), plottables + 1);
        QCOMPARE(s.c.curve->selectable(), QCP::stDataRange);

        double worst = 0;
        for (const QPointF& p : SteppedOutline::points())
            worst = std::max(worst, distanceToDrawing(&s.c.plot, p.x(), p.y()));
        QVERIFY2(worst < 1e-6, qPrintable(QString::number(worst)));
        // The outlines show the fitted drawing.
        const OutlineShapes* outlines = store->outlines();
        QVERIFY(outlines);
        QCOMPARE(outlines->shapeCount(), 5);
        QVERIFY(std::abs(outlines->shape(0).b.x() - 10) < 1e-6);

        // A third click changes nothing.
        const Drawing before = store->drawing();
        s.c.click(s.c.pixelOf(20, 4));
        QCOMPARE(store->drawing().entities[1].params, before.entities[1].params);
    }

    void oneStorePerPlot()
    {
        ScopedSettings unit(0, false);
        ChooseFile file(writeDrawing("plain.dxf", 0, 0));
        Scene a, b;
        ComparePlaneDXF onA(nullptr, &a.c.plot, 1);
        QCOMPARE(distanceToDrawing(&a.c.plot, 10, 5), 1.0);
        QCOMPARE(distanceToDrawing(&b.c.plot, 10, 5), 1e100);
        const int plottablesOnA = a.c.plot.plottableCount();
        {
            ComparePlaneDXF onB(nullptr, &b.c.plot, 1);
            QCOMPARE(DrawingStore::find(&b.c.plot)->size(), 5);
            QCOMPARE(DrawingStore::find(&a.c.plot)->size(), 5);
        }
        QCOMPARE(DrawingStore::find(&b.c.plot)->size(), 0);
        QCOMPARE(DrawingStore::find(&a.c.plot)->size(), 5);
        QCOMPARE(a.c.plot.plottableCount(), plottablesOnA);
        QCOMPARE(distanceToDrawing(&a.c.plot, 10, 5), 1.0);
    }

    // An arc outline's angles in sixteenths: the start within one turn, the span at most a
    // turn, whatever the file's angles (a start near -2^31 degrees once overflowed the span).
    void arcOutlineAngles_data()
    {
        QTest::addColumn<double>("start");
        QTest::addColumn<double>("end");
        QTest::addColumn<int>("startAngle");
        QTest::addColumn<int>("spanAngle");
        QTest::newRow("plain") << 30.0 << 120.0 << 480 << 1440;
        QTest::newRow("across 0°") << 315.0 << 45.0 << 5040 << 1440;
        QTest::newRow("start near -2^31 degrees") << -2147483000.0 << -2147482900.0 << 2560 << 1600;
        QTest::newRow("start near -2^31 sixteenths, end positive") << -134217700.0 << 100.0 << 320 << 5760;
        QTest::newRow("start below -2^31 degrees") << -4e9 << -4e9 + 90 << 5120 << 1440;
        QTest::newRow("start of many turns") << 3600030.0 << 3600120.0 << 480 << 1440;
        QTest::newRow("span over a turn") << 10.0 << 1000.0 << 160 << 5760;
    }
    void arcOutlineAngles()
    {
        QFETCH(double, start);
        QFETCH(double, end);
        QFETCH(int, startAngle);
        QFETCH(int, spanAngle);
        const OutlineShape arc = DrawingStore::outlineOf(makeArc(5, 5, 2, start, end));
        QCOMPARE(arc.kind, OutlineShape::Arc);
        QCOMPARE(arc.a, QPointF(3, 7));
        QCOMPARE(arc.b, QPointF(7, 3));
        QCOMPARE(arc.startAngle, startAngle);
        QCOMPARE(arc.spanAngle, spanAngle);
        // Painted, to the screen and to an export.
        Scene s;
        DrawingStore::forPlot(&s.c.plot).append(makeArc(5, 5, 2, start, end));
        s.c.plot.replot();
        s.c.plot.toPixmap();
    }

    // A closed window's plot takes its store along; its address may come back for a new plot.
    void storeGoesWithItsPlot()
    {
        auto* plot = new PlotWidget;
        DrawingStore::forPlot(plot).append(makeLine(0, 0, 1, 0));
        QCOMPARE(distanceToDrawing(plot, 0, 1), 1.0);
        const PlotWidget* gone = plot;
        delete plot;
        QCOMPARE(DrawingStore::find(gone), nullptr);
        QCOMPARE(distanceToDrawing(gone, 0, 1), 1e100);
    }

    void deletionRemovesTheDrawing()
    {
        ScopedSettings unit(0, false);
        ChooseFile file(writeDrawing("plain.dxf", 0, 0));
        Scene s;
        const int items = s.c.plot.itemCount();
        const int plottables = s.c.plot.plottableCount();
        auto* m = new ComparePlaneDXF(nullptr, &s.c.plot, 1);
        QVERIFY(s.c.plot.plottableCount() > plottables);
        delete m;
        QCOMPARE(s.c.plot.itemCount(), items);
        QCOMPARE(s.c.plot.plottableCount(), plottables);
        QCOMPARE(distanceToDrawing(&s.c.plot, 10, 5), 1e100);
    }

    void refusedFiles_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("exists");
        QTest::addColumn<QString>("reason");
        QTest::newRow("truncated") << QByteArray("  0\nSECTION\n  2\nENTITIES\n  0\nLINE\n 10\n1\n 20\n")
                                   << true << "строка 9: файл обрывается после кода группы 20";
        QTest::newRow("not a drawing")
            << QByteArray("hello\nworld\n") << true << "строка 1: не код группы DXF: файл не текстовый DXF";
        QTest::newRow("missing") << QByteArray() << false << "файл не найден";
        QTest::newRow("empty") << QByteArray() << true << "файл пуст";
        QTest::newRow("nothing to draw") << QByteArray("  0\nSECTION\n  2\nENTITIES\n  0\nENDSEC\n  0\nEOF\n")
                                         << true << "раздел ENTITIES пуст: чертить нечего";
        // An arc that lost its centre and radius beside a line from (5, 5) to (10, 5): read as
        // an arc of radius 0 at the origin, the distance from (0, 0) would read 0, not 7.07.
        QTest::newRow("arc with only its angles")
            << QByteArray("  0\nSECTION\n  2\nENTITIES\n  0\nARC\n100\nAcDbArc\n 50\n0\n 51\n90\n"
                          "  0\nLINE\n 10\n5\n 20\n5\n 11\n10\n 21\n5\n  0\nENDSEC\n  0\nEOF\n")
            << true << "строка 6: объект ARC без кодов 10, 20, 40";
        QTest::newRow("polyline count far above its vertices")
            << QByteArray("  0\nSECTION\n  2\nENTITIES\n  0\nLWPOLYLINE\n 90\n2000000000\n 70\n0\n"
                          " 10\n0\n 20\n0\n 10\n1\n 20\n0\n 10\n2\n 20\n1\n  0\nENDSEC\n  0\nEOF\n")
            << true << "строка 6: число вершин полилинии (код 90) 2000000000, а прочитано 3";
    }
    void refusedFiles()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, exists);
        QFETCH(QString, reason);
        const QString name = QDir::current().absoluteFilePath("damaged.dxf");
        QFile::remove(name);
        if (exists) {
            QFile f(name);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content);
        }
        ChooseFile file(name);
        Scene s;
        const int items = s.c.plot.itemCount();
        const int plottables = s.c.plot.plottableCount();
        LogTail log;
        ComparePlaneDXF m(nullptr, &s.c.plot, 1);
        QVERIFY(!m.isImported());
        // The file and why, as a box shows it; the log carries the reason.
        QCOMPARE(m.importError(),
                 "Чертёж «" + QDir::toNativeSeparators(name) + "» не импортирован: " + reason + ".");
        QCOMPARE(s.c.plot.itemCount(), items);
        QCOMPARE(s.c.plot.plottableCount(), plottables);
        QCOMPARE(distanceToDrawing(&s.c.plot, 0, 0), 1e100);
        QVERIFY2(log.lines().contains("ERROR: Can't import drawing " + name + ": " + reason),
                 qPrintable(log.lines().join('\n')));
        s.c.click(s.c.pixelOf(10, 4));
        QCOMPARE(m.stepIndex(), 0);
    }

    void cancelledDialog()
    {
        ChooseFile file{QString()};
        Scene s;
        const int items = s.c.plot.itemCount();
        const int plottables = s.c.plot.plottableCount();
        ComparePlaneDXF m(nullptr, &s.c.plot, 1);
        QVERIFY(m.importError().isEmpty());
        QCOMPARE(s.c.plot.itemCount(), items);
        QCOMPARE(s.c.plot.plottableCount(), plottables);
        s.c.click(s.c.pixelOf(10, 4));
        QCOMPARE(m.stepIndex(), 0);
        QVERIFY(!m.isFinished());
    }

    void twoDrawingsOnOnePlot()
    {
        ScopedSettings unit(0, false);
        Scene s;
        std::unique_ptr<ComparePlaneDXF> first, second;
        {
            ChooseFile file(writeDrawing("plain.dxf", 0, 0));
            first = std::make_unique<ComparePlaneDXF>(nullptr, &s.c.plot, 1);
        }
        s.c.click(s.c.pixelOf(10, 4));
        s.c.click(s.c.pixelOf(10, 4));
        QVERIFY(first->isFinished());
        {
            ChooseFile file(writeDrawing("shifted.dxf", 5, 3));
            second = std::make_unique<ComparePlaneDXF>(nullptr, &s.c.plot, 1);
        }
        const DrawingStore* store = DrawingStore::find(&s.c.plot);
        QCOMPARE(store->size(), 10);
        const QVector<double> firstBefore = store->drawing().entities[2].params;
        // Fitting the second moves only the second.
        s.c.click(s.c.pixelOf(10, 4));
        s.c.click(s.c.pixelOf(15, 7));
        QVERIFY(second->isFinished());
        QCOMPARE(store->drawing().entities[2].params, firstBefore);
        // Deleting the first leaves the second with its outlines.
        first.reset();
        QCOMPARE(store->size(), 5);
        QVERIFY(store->outlines());
        QCOMPARE(store->outlines()->shapeCount(), 5);
        QVERIFY(distanceToDrawing(&s.c.plot, 10, 4) < 1e-6);
        second.reset();
        QCOMPARE(store->size(), 0);
    }

    void unfittedDrawingFollowsTheUnitAndStaysWhenKept()
    {
        ScopedSettings unit(0, false);
        ChooseFile file(writeDrawing("plain.dxf", 0, 0));
        Scene s;
        ComparePlaneDXF m(nullptr, &s.c.plot, 1);
        QCOMPARE(m.stepIndex(), 0);
        const QPointF snap = m.reperPointList().last()->position();
        Settings::instance().axis_unit = 1;
        m.recalculate();
        m.recalculate();
        const QPointF moved = m.reperPointList().last()->position();
        QVERIFY2(QLineF(moved, snap * 1000).length() < 1e-6,
                 qPrintable(QString("%1 %2").arg(moved.x()).arg(moved.y())));
        // Kept unfitted: the drawing stays, its snap points go, the clicks are over.
        const int entities = DrawingStore::find(&s.c.plot)->size();
        QVERIFY(m.finishAsItStands());
        QVERIFY(m.isFinished());
        QVERIFY(m.reperPointList().isEmpty());
        QCOMPARE(DrawingStore::find(&s.c.plot)->size(), entities);
        QCOMPARE(s.c.curve->selectable(), QCP::stDataRange);
        QVERIFY(!m.finishAsItStands());
    }

    // After a change from mm to µm the contour is redrawn 1000 times larger; the drawing
    // follows once, and a second recalculation leaves it.
    void unitChange()
    {
        ScopedSettings unit(0, false);
        ChooseFile file(writeDrawing("plain.dxf", 0, 0));
        Scene s;
        ComparePlaneDXF m(nullptr, &s.c.plot, 1);
        s.c.click(s.c.pixelOf(10, 4));
        s.c.click(s.c.pixelOf(10, 4));
        QVERIFY(m.isFinished());
        const DrawingStore* store = DrawingStore::find(&s.c.plot);
        const QVector<double> mm = store->drawing().entities[2].params;
        Settings::instance().axis_unit = 1;
        m.recalculate();
        m.recalculate();
        const QVector<double> um = store->drawing().entities[2].params;
        for (int i = 0; i < 4; ++i)
            QVERIFY(std::abs(um[i] - 1000 * mm[i]) < 1e-9 * std::max(1.0, std::abs(um[i])));
        QCOMPARE(m.tracePointAt(), QPointF(10000, 4000));
    }
};

QTEST_MAIN(TstComparePlaneDxf)
#include "tst_compareplanedxf.moc"
