// Guards the comparison with a drawing: a shifted copy of the trace's drawing fitted back after
// the two clicks, one drawing store per plot (another window's import or deletion leaves this
// one alone), damaged or missing files refused with a message and nothing imported, the
// drawing kept in the display unit after a unit change, and clicks after the fit ignored.
#include "measurementtestkit.h"

#include "compareplanedxf.h"
#include "drawingstore.h"
#include "emeasurements.h"
#include "reperpoint.h"

#include <QDir>
#include <QSignalSpy>
#include <QtTest>

#include <cmath>

using namespace MeasurementTest;

namespace {

// A stepped outline in mm.
const QVector<QPointF> corners{{0, 0}, {10, 0}, {10, 4}, {20, 4}, {20, 0}, {30, 0}};

QVector<QPointF> outline()
{
    QVector<QPointF> all;
    for (int i = 0; i + 1 < corners.size(); ++i)
        for (const QPointF& p : linePoints(corners[i], corners[i + 1], 41))
            if (all.isEmpty() || all.last() != p)
                all << p;
    return all;
}

// The outline as DXF lines, shifted by (dx, dy).
QString writeDrawing(const QString& name, double dx, double dy)
{
    QByteArray text = "  0\nSECTION\n  2\nENTITIES\n";
    for (int i = 0; i + 1 < corners.size(); ++i) {
        text += "  0\nLINE\n100\nAcDbEntity\n  8\n0\n100\nAcDbLine\n";
        text += " 10\n" + QByteArray::number(corners[i].x() + dx) + "\n 20\n" + QByteArray::number(corners[i].y() + dy) + "\n";
        text += " 11\n" + QByteArray::number(corners[i + 1].x() + dx) + "\n 21\n" +
                QByteArray::number(corners[i + 1].y() + dy) + "\n";
    }
    text += "  0\nENDSEC\n  0\nEOF\n";
    QFile f(QDir::current().absoluteFilePath(name));
    f.open(QIODevice::WriteOnly);
    f.write(text);
    return f.fileName();
}

// Answers the drawing comparison's file dialog with a fixed name (empty: cancelled).
class ChooseFile
{
public:
    explicit ChooseFile(const QString& name)
    {
        previous = ComparePlaneDXF::setFileChooser([name](QWidget*, const QString& caption, const QString&,
                                                          const QString& filter) {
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
    Scene() : c(outline(), QRectF(-5, -5, 45, 20)) {}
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
        ComparePlaneDXF m(nullptr, &s.c.plot, 1);
        QVERIFY(m.importError().isEmpty());
        QCOMPARE(m.type(), int(M_COMPARE_PLANE_DXF));
        QCOMPARE(m.name(), QString("Чертёж DXF"));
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
        QCOMPARE(s.c.curve->selectable(), QCP::stDataRange);

        double worst = 0;
        for (const QPointF& p : outline())
            worst = std::max(worst, distanceToDrawing(&s.c.plot, p.x(), p.y()));
        QVERIFY2(worst < 1e-6, qPrintable(QString::number(worst)));
        // The items show the fitted drawing.
        auto* first = qobject_cast<QCPItemLine*>(store->item(0));
        QVERIFY(first);
        QVERIFY(std::abs(first->end->coords().x() - 10) < 1e-6);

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
        const int itemsOnA = a.c.plot.itemCount();
        {
            ComparePlaneDXF onB(nullptr, &b.c.plot, 1);
            QCOMPARE(DrawingStore::find(&b.c.plot)->size(), 5);
            QCOMPARE(DrawingStore::find(&a.c.plot)->size(), 5);
        }
        QCOMPARE(DrawingStore::find(&b.c.plot)->size(), 0);
        QCOMPARE(DrawingStore::find(&a.c.plot)->size(), 5);
        QCOMPARE(a.c.plot.itemCount(), itemsOnA);
        QCOMPARE(distanceToDrawing(&a.c.plot, 10, 5), 1.0);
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
        QVERIFY(s.c.plot.itemCount() > items);
        delete m;
        QCOMPARE(s.c.plot.itemCount(), items);
        QCOMPARE(s.c.plot.plottableCount(), plottables);
        QCOMPARE(distanceToDrawing(&s.c.plot, 10, 5), 1e100);
    }

    void refusedFiles_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("exists");
        QTest::newRow("truncated") << QByteArray("  0\nSECTION\n  2\nENTITIES\n  0\nLINE\n 10\n1\n 20\n") << true;
        QTest::newRow("not a drawing") << QByteArray("hello\nworld\n") << true;
        QTest::newRow("missing") << QByteArray() << false;
    }
    void refusedFiles()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, exists);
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
        LogTail log;
        ComparePlaneDXF m(nullptr, &s.c.plot, 1);
        QSignalSpy status(&m, &Measurement::statusText);
        QVERIFY(m.importError().startsWith("Чертёж не прочитан: "));
        QCOMPARE(s.c.plot.itemCount(), items);
        QCOMPARE(distanceToDrawing(&s.c.plot, 0, 0), 1e100);
        QTRY_COMPARE_WITH_TIMEOUT(status.count(), 1, 10000);
        QCOMPARE(status.at(0).at(0).toString(), m.importError());
        QVERIFY(log.lines().join('\n').contains("WARNING: Чертёж не прочитан"));
        s.c.click(s.c.pixelOf(10, 4));
        QCOMPARE(m.stepIndex(), 0);
    }

    void cancelledDialog()
    {
        ChooseFile file{QString()};
        Scene s;
        const int items = s.c.plot.itemCount();
        ComparePlaneDXF m(nullptr, &s.c.plot, 1);
        QVERIFY(m.importError().isEmpty());
        QCOMPARE(s.c.plot.itemCount(), items);
        s.c.click(s.c.pixelOf(10, 4));
        QCOMPARE(m.stepIndex(), 0);
        QVERIFY(!m.isFinished());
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
