// Guards the end of a measurement of every family: deleted after its plot went first (a window
// tearing down its plot before its measurements) it never reaches the plot again, and deleted
// while the plot lives it takes every item and curve it put there with it.
#include "measurementtestkit.h"

#include "agtextplacement.h"
#include "anglemeasurement.h"
#include "circumfagspecified.h"
#include "clicklines.h"
#include "clickpoint.h"
#include "compareplanedxf.h"
#include "errorplane.h"
#include "findmaxpoint.h"
#include "layflatmeasurement.h"
#include "meanheightmeasurement.h"
#include "middlepoint.h"
#include "radiusdisplacementbytwosegment.h"
#include "rameasurement.h"
#include "rdemeasurement.h"
#include "regularradiusmeasurement.h"
#include "rmsemeasurement.h"
#include "threadmeasurement.h"
#include "verticaldistancemeasurment.h"

#include <QDir>
#include <QtTest>

#include <cstring>
#include <new>

using namespace MeasurementTest;

namespace
{

QVector<QPointF> sawtooth()
{
    return joined(
        {linePoints({0, 2}, {3, 8}, 61), linePoints({3, 8}, {6, 2}, 61), linePoints({6, 2}, {10, 6}, 81)});
}

// A drawing of two lines across the plot, written into the scratch directory.
QString writeDrawing()
{
    const QByteArray text = "  0\nSECTION\n  2\nENTITIES\n"
                            "  0\nLINE\n  8\n0\n 10\n1\n 20\n1\n 11\n9\n 21\n1\n"
                            "  0\nLINE\n  8\n0\n 10\n9\n 20\n1\n 11\n9\n 21\n9\n"
                            "  0\nENDSEC\n  0\nEOF\n";
    QFile f(QDir::current().absoluteFilePath(QStringLiteral("lifetime.dxf")));
    f.open(QIODevice::WriteOnly);
    f.write(text);
    return f.fileName();
}

using Make = Measurement* (*)(PlotWidget*);

struct Family {
    const char* name;
    Make make;
};

const Family families[] = {
    {"height", [](PlotWidget* p) -> Measurement* { return new VerticalDistanceMeasurment(p); }},
    {"mean height", [](PlotWidget* p) -> Measurement* { return new MeanHeightMeasurement(p, 1); }},
    {"angle", [](PlotWidget* p) -> Measurement* { return new RegularAngleMeasurement(p, 1); }},
    {"radius", [](PlotWidget* p) -> Measurement* { return new RegularRadiusMeasurement(p, 1); }},
    {"circle of a given radius",
     [](PlotWidget* p) -> Measurement* { return new CircumfAGSpecified(p, 1, 2.0); }},
    {"horizontal line", [](PlotWidget* p) -> Measurement* { return new ClickHorizontalLine(p, 1); }},
    {"line through two points", [](PlotWidget* p) -> Measurement* { return new ClickDoubleLine(p, 1); }},
    {"point on the trace", [](PlotWidget* p) -> Measurement* { return new ClickPoint(p, 1); }},
    {"middle point", [](PlotWidget* p) -> Measurement* { return new MiddlePoint(p, 1); }},
    {"thread", [](PlotWidget* p) -> Measurement* { return new Thread(p, 1); }},
    {"highest point", [](PlotWidget* p) -> Measurement* { return new FindMaxPoint(p, 1); }},
    {"text", [](PlotWidget* p) -> Measurement* { return new Agtextplacement(nullptr, p); }},
    {"line deviation", [](PlotWidget* p) -> Measurement* { return new RMSEMeasurement(p, 1); }},
    {"circle deviation", [](PlotWidget* p) -> Measurement* { return new RDEMeasurement(p, 1); }},
    {"deviation over two selections",
     [](PlotWidget* p) -> Measurement* {
         return new RadiusDisplacementErrorMeasurementByTwoSegment(p, 1, 2);
     }},
    {"deviation from the drawing", [](PlotWidget* p) -> Measurement* { return new ErrorPlane(p, 1); }},
    {"levelling", [](PlotWidget* p) -> Measurement* { return new LayFlatMeasurement(p, 1); }},
    {"roughness", [](PlotWidget* p) -> Measurement* { return new RAMeasurement(p, 1); }},
    {"drawing", [](PlotWidget* p) -> Measurement* { return new ComparePlaneDXF(nullptr, p, 1); }},
};

// The operator's hand on the plot: a drag along the rising flank, moves, a click on the
// falling flank and a last move, so every family has drawn what it draws.
void work(ContourPlot& cp)
{
    cp.drag(cp.pixelOf(0.5, 3), cp.pixelOf(2.5, 7));
    cp.move(cp.pixelOf(2, 4));
    cp.click(cp.pixelOf(4.5, 5));
    cp.move(cp.pixelOf(5, 3));
    cp.click(cp.pixelOf(8, 4));
    cp.move(cp.pixelOf(7, 7));
}

// A contour plot in memory the test owns: once the plot is destroyed its bytes are
// overwritten, so whatever still reaches the plot reads a garbage pointer and fails here
// instead of reading freed memory unnoticed.
class DisposablePlot
{
public:
    DisposablePlot() : storage(new unsigned char[sizeof(ContourPlot)])
    {
        plot = new (storage.get()) ContourPlot(sawtooth());
    }
    ~DisposablePlot() { destroy(); }
    void destroy()
    {
        if (!plot)
            return;
        plot->~ContourPlot();
        plot = nullptr;
        std::memset(storage.get(), 0xA5, sizeof(ContourPlot));
    }
    ContourPlot* plot = nullptr;

private:
    std::unique_ptr<unsigned char[]> storage;
};

} // namespace

class TestMeasurementLifetime : public QObject
{
    Q_OBJECT

    static void familyRows()
    {
        QTest::addColumn<int>("family");
        for (int i = 0; i < int(std::size(families)); ++i)
            QTest::newRow(families[i].name) << i;
    }

private slots:
    void initTestCase()
    {
        useRussianLocale();
        Agtextplacement::setTextPrompt([](QWidget*, QString* text) {
            *text = QStringLiteral("A");
            return true;
        });
        const QString drawing = writeDrawing();
        ComparePlaneDXF::setFileChooser(
            [drawing](QWidget*, const QString&, const QString&, const QString&) { return drawing; });
    }

    void deletedAfterItsPlot_data() { familyRows(); }
    void deletedAfterItsPlot()
    {
        QFETCH(int, family);
        ScopedSettings settings(0, false);
        DisposablePlot holder;
        std::unique_ptr<Measurement> m(families[family].make(&holder.plot->plot));
        work(*holder.plot);
        holder.destroy();
        QVERIFY(!m->plotAlive());
        m.reset(); // must not touch the plot's (overwritten) memory
        QCOMPARE(Measurement::liveCount(), 0);
    }

    void deletedWithItsPlotAlive_data() { familyRows(); }
    void deletedWithItsPlotAlive()
    {
        QFETCH(int, family);
        ScopedSettings settings(0, false);
        ContourPlot cp(sawtooth());
        // The selection marker is the plot's own item, there while a tool asks for it.
        auto foreignItems = [&cp]() { return cp.plot.itemCount() - (cp.plot.selectionMarker() ? 1 : 0); };
        const int items = foreignItems();
        const int plottables = cp.plot.plottableCount();
        std::unique_ptr<Measurement> m(families[family].make(&cp.plot));
        work(cp);
        m.reset();
        QCOMPARE(foreignItems(), items);
        QCOMPARE(cp.plot.plottableCount(), plottables);
    }
};

QTEST_MAIN(TestMeasurementLifetime)
#include "tst_measurementlifetime.moc"
