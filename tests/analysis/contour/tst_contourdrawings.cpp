// Guards the deviation from a drawing on the contour window's roads against wrong numbers: an
// exact drawing of arc.txt fitted at (1.6; 0) reads the arc's analytic deviation (0) in every
// unit; a second import of it, the first one deleted and the unit switched never measure against
// a copy in another unit; a deviation whose drawing is deleted reads "неизвестно" everywhere and
// leaves no band or guide line, never its distance from another drawing; levelling turns a
// fitted drawing with its trace; a drawing file refused (empty, nothing to draw, damaged,
// binary, missing) is told in a box naming the file and the line, and leaves no row, also when
// read on a pool thread; a read or fit on a pool thread is shown and stopped by Esc or a tool.
#include "compareplanedxf.h"
#include "constants.h"
#include "contouranalisiswidget.h"
#include "contourreport.h"
#include "contourtab.h"
#include "contourtrace.h"
#include "deviationplot.h"
#include "drawingstore.h"
#include "errorplane.h"
#include "logger.h"
#include "measurementsmanager.h"
#include "measurementtreewidget.h"
#include "plotwidget.h"
#include "settings.h"
#include "ui_contouranalisiswidget.h"

#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QPushButton>
#include <QScopeGuard>
#include <QStatusBar>
#include <QThreadPool>
#include <QtTest>

#include <cmath>
#include <memory>

namespace
{

QString fixture(const QString& name)
{
    return qEnvironmentVariable("ZN_SOURCE_DIR") + "/tests/analysis/contour/fixtures/" + name;
}

// arc.txt: the upper half circle of radius 0.9 mm about (2.5; 0), x y in mm.
std::unique_ptr<ContourTrace> arcTrace()
{
    auto t = std::make_unique<ContourTrace>();
    t->preparedPoints = true;
    QFile f(fixture("arc.txt"));
    if (!f.open(QIODevice::ReadOnly))
        return t;
    for (const QByteArray& line : f.readAll().split('\n')) {
        const QList<QByteArray> v = line.simplified().split(' ');
        if (line.startsWith('#') || v.size() < 2)
            continue;
        QVector<double> row = {v[0].toDouble() * 1000.0, v[1].toDouble() * 1000.0, 0.0};
        t->appendPoint(row);
    }
    t->postProcess();
    return t;
}

// The arc's height at x (mm).
double arcY(double x)
{
    return std::sqrt(std::max(0.0, 0.81 - (x - 2.5) * (x - 2.5)));
}

// A shown contour window with arc.txt, driven by mouse events on its plot; the drawing file
// dialog answers arc.dxf (the exact arc moved by (0.4; 0.5) mm).
struct Window : ContourTab {
    Window() : ContourTab(arcTrace())
    {
        previous = ComparePlaneDXF::setFileChooser(
            [](QWidget*, const QString&, const QString&, const QString&) { return fixture("arc.dxf"); });
    }
    ~Window() override { ComparePlaneDXF::setFileChooser(previous); }
    double k() const { return w.displayUnit().perMillimetre(); }
    // Positions in millimetres, whatever the display unit.
    QPoint px(QPointF mm) const { return ContourTab::px(mm * k()); }
    void clickAt(QPointF mm) { clickPx(px(mm)); }
    // A drag from the arc's point at x = a to x = b (mm) at the height it started, in steps of
    // 4 px or more: the range runs over the points of x a … b.
    void dragAlong(double a, double b) { dragPx(px({a, arcY(a)}), px({b, arcY(a)}), 12); }

    // Imports arc.dxf; fitted at (1.6; 0) to the drawing's corresponding end unless `fit` is
    // false (then another tool keeps it unfitted).
    Measurement* importDrawing(bool fit)
    {
        choose(ui()->actionDXF, ui()->pushButtonDXFPlane);
        clickAt({2.5, 0.9}); // the press that imports
        Measurement* d = manager()->current();
        if (!d || d->type() != M_COMPARE_PLANE_DXF)
            return nullptr;
        if (fit) {
            clickAt({1.6, 0});
            clickAt({2.0, 0.5});
        } else {
            // Another tool keeps it where it is, unfitted.
            choose(ui()->actionDistance, ui()->pushButtonVerticalDistance);
            ui()->actionScale->setChecked(true);
        }
        return d;
    }
    // The deviation from the drawing over x 1.7 … 3.3 mm, finished by another tool; null when
    // it was not kept.
    ErrorPlane* measureDeviation()
    {
        choose(ui()->actionDXF, ui()->pushButtonErrorPlane);
        dragAlong(1.7, 3.3);
        const int id = manager()->current() ? manager()->current()->id() : -1;
        ui()->actionScale->setChecked(true);
        return qobject_cast<ErrorPlane*>(manager()->findMeasurement(id));
    }
    void switchUnit(int unit)
    {
        Settings::instance().axis_unit = unit;
        w.recalcAllMeasurements();
        QTRY_VERIFY_WITH_TIMEOUT(!w.unitPending(), 30000);
    }

    ComparePlaneDXF::FileChooser previous;
};

// The deviation's value in mm, checked to be the analytic 0 to well under 1e-6 mm.
void checkOnArc(Window& win, ErrorPlane* m, const char* step)
{
    const MeasurementReading r = m->reading();
    QVERIFY2(r.known, step);
    const double mm = r.number / win.k();
    QVERIFY2(mm >= 0 && mm < 1e-6, qPrintable(QString(step) + ": " + r.text));
    QCOMPARE(rowOf(win.w.tree(), m->id())->text(1), r.text);
}

// "неизвестно" in the tree, its group, the protocol and the status; no band, label or guide.
void checkUnknown(Window& win, ErrorPlane* m, const char* step)
{
    const QString where(step);
    QCOMPARE(m->reading().text, noValueText);
    QTreeWidgetItem* row = rowOf(win.w.tree(), m->id());
    QVERIFY2(row, step);
    QCOMPARE(row->text(1), noValueText);
    if (row->parent()->childCount() == 1)
        QCOMPARE(row->parent()->text(1), QString());
    const QString status = win.ui()->statusbar->currentMessage();
    QVERIFY2(!status.startsWith(m->name() + ": ") || status == m->name() + ": " + noValueText,
             qPrintable(where + ": " + status));
    bool printed = false;
    const nlohmann::json data = win.w.reportData();
    for (const auto& group : data.items())
        if (group.value().is_array())
            for (const auto& entry : group.value())
                if (entry.is_object() && entry.contains("measurements"))
                    for (const auto& row : entry.at("measurements"))
                        printed = printed ||
                                  QString::fromStdString(row.at("value").get<std::string>()) == noValueText;
    QVERIFY2(printed, step);
    DeviationPlot* band = m->deviationPlot();
    QVERIFY2(!band->startGuideLine()->visible() && !band->endGuideLine()->visible(), step);
    QVERIFY2(band->curve()->data()->isEmpty() && band->labels().isEmpty(), step);
    QVERIFY2(!m->labelItem()->visible(), step);
}

} // namespace

class TestContourDrawings : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
        qRegisterMetaType<Measurement*>("Measurement*");
        QVERIFY(QFile::exists(fixture("arc.txt")));
    }

    // The fit comes out on the arc in every unit: the deviation is 0 to well under 1e-6 mm.
    void exactDrawingFittedInEveryUnit_data()
    {
        QTest::addColumn<int>("unit");
        QTest::newRow("mm") << 0;
        QTest::newRow("µm") << 1;
        QTest::newRow("nm") << 2;
    }
    void exactDrawingFittedInEveryUnit()
    {
        QFETCH(int, unit);
        ScopedUnit scoped(unit);
        Window win;
        QVERIFY(QTest::qWaitForWindowExposed(&win.w));
        Measurement* drawing = win.importDrawing(true);
        QVERIFY(drawing && drawing->isFinished());
        const Drawing fitted = win.w.contourSession().drawings().drawingOf(drawing->id());
        QCOMPARE(fitted.size(), 1);
        const QPointF centre(fitted.entities[0].params[0], fitted.entities[0].params[1]);
        QVERIFY2(QLineF(centre, QPointF(2.5, 0)).length() < 1e-6,
                 qPrintable(QString("%1 %2").arg(centre.x(), 0, 'g', 12).arg(centre.y(), 0, 'g', 12)));
        ErrorPlane* m = win.measureDeviation();
        QVERIFY(m);
        checkOnArc(win, m, "fitted");
    }

    // Imported twice and fitted alike, the first deleted, the unit switched: the deviation
    // measured against the first reads "неизвестно" in every unit; one measured against the
    // second reads the arc's 0 after any chain of unit changes, as a fresh one does.
    void importTwiceDeleteFirstSwitchMicrometres()
    {
        ScopedUnit scoped(0);
        Window win;
        QVERIFY(QTest::qWaitForWindowExposed(&win.w));
        Measurement* first = win.importDrawing(true);
        QVERIFY(first);
        ErrorPlane* m = win.measureDeviation();
        QVERIFY(m);
        checkOnArc(win, m, "first drawing");
        QCOMPARE(m->drawingOwner(), first->id());
        Measurement* second = win.importDrawing(true);
        QVERIFY(second && second != first);
        const int firstId = first->id();
        win.w.deleteMeasurement(firstId);
        QVERIFY(!win.manager()->findMeasurement(firstId));
        checkUnknown(win, m, "first deleted");
        win.switchUnit(1);
        checkUnknown(win, m, "first deleted, µm");
        win.switchUnit(0);
        checkUnknown(win, m, "first deleted, mm again");

        ErrorPlane* again = win.measureDeviation();
        QVERIFY(again && again != m);
        QCOMPARE(again->drawingOwner(), second->id());
        checkOnArc(win, again, "second drawing");
        for (int unit : {1, 0, 2, 1, 1, 0, 2}) {
            win.switchUnit(unit);
            const QByteArray step = "chain, unit " + QByteArray::number(unit);
            checkOnArc(win, again, step.constData());
            checkUnknown(win, m, step.constData());
        }
        ErrorPlane* fresh = win.measureDeviation();
        QVERIFY(fresh);
        checkOnArc(win, fresh, "fresh, nm");
        QVERIFY(std::abs(fresh->reading().number - again->reading().number) < 1e-6 * win.k());
    }

    // One file imported twice and fitted alike, and another file: each drawing row names its file
    // (the second import of a name numbered), each deviation names the drawing it was measured
    // against in its row, label, report label and protocol line; a deviation measured after the
    // second import belongs to it (the tie between the identical drawings goes to the one placed
    // last). Deleting a drawing turns only its own deviations to "неизвестно", still named.
    void drawingsAndDeviationsNamed()
    {
        ScopedUnit scoped(0);
        Window win;
        QVERIFY(QTest::qWaitForWindowExposed(&win.w));
        QFile::copy(fixture("arc.dxf"), QDir::current().absoluteFilePath("втулка.dxf"));
        MeasurementTreeWidget* tree = win.w.tree();

        Measurement* first = win.importDrawing(true);
        QVERIFY(first);
        QCOMPARE(first->name(), QString("Чертёж «arc.dxf»"));
        ErrorPlane* e1 = win.measureDeviation();
        QVERIFY(e1);
        Measurement* second = win.importDrawing(true);
        QVERIFY(second && second != first);
        QCOMPARE(second->name(), QString("Чертёж «arc.dxf» (2)"));
        ErrorPlane* e2 = win.measureDeviation();
        QVERIFY(e2);
        QCOMPARE(e1->drawingOwner(), first->id());
        QCOMPARE(e2->drawingOwner(), second->id());

        const QString other = QDir::current().absoluteFilePath("втулка.dxf");
        ComparePlaneDXF::setFileChooser(
            [other](QWidget*, const QString&, const QString&, const QString&) { return other; });
        Measurement* third = win.importDrawing(false);
        QVERIFY(third);
        QCOMPARE(third->name(), QString("Чертёж «втулка.dxf»"));

        const QList<QPair<Measurement*, QString>> all = {{first, "Чертёж «arc.dxf»"},
                                                         {second, "Чертёж «arc.dxf» (2)"},
                                                         {third, "Чертёж «втулка.dxf»"},
                                                         {e1, "Отклонение от чертежа «arc.dxf»"},
                                                         {e2, "Отклонение от чертежа «arc.dxf» (2)"}};
        for (const auto& n : all) {
            QCOMPARE(n.first->name(), n.second);
            QCOMPARE(rowOf(tree, n.first->id())->text(0), n.second);
        }
        // On the plot, the drawing's name with the value beside it.
        QVERIFY2(e1->labelItem()->text().startsWith("«arc.dxf» " + e1->valueText() + "\n"),
                 qPrintable(e1->labelItem()->text()));
        QVERIFY2(e2->labelItem()->text().startsWith("«arc.dxf» (2) " + e2->valueText() + "\n"),
                 qPrintable(e2->labelItem()->text()));

        // The report's labels and the protocol name the drawing beside the designation.
        win.w.enterReportMode();
        QCOMPARE(e1->labelItem()->text(), QString("«arc.dxf»\nE_1"));
        QCOMPARE(e2->labelItem()->text(), QString("«arc.dxf» (2)\nE_2"));
        const nlohmann::json data = win.w.reportData();
        win.w.leaveReportMode();
        const nlohmann::json& rows = data.at("errors").at(0).at("measurements");
        QCOMPARE(rows.size(), std::size_t(2));
        QCOMPARE(QString::fromStdString(rows[0].at("measurement")),
                 QString("Отклонение от чертежа «arc.dxf»"));
        QCOMPARE(QString::fromStdString(rows[1].at("measurement")),
                 QString("Отклонение от чертежа «arc.dxf» (2)"));
        QCOMPARE(rowOf(tree, e2->id())->text(0), QString("Отклонение от чертежа «arc.dxf» (2)"));

        // Deleting the second leaves the first's deviation measured, on the outline still there.
        win.w.deleteMeasurement(second->id());
        checkOnArc(win, e1, "second deleted, first's deviation");
        checkUnknown(win, e2, "second deleted");
        QCOMPARE(rowOf(tree, e2->id())->text(0), QString("Отклонение от чертежа «arc.dxf» (2)"));
        QCOMPARE(e2->drawingTitle(), QString("«arc.dxf» (2)"));
        win.w.deleteMeasurement(first->id());
        checkUnknown(win, e1, "first deleted too");
        QCOMPARE(rowOf(tree, e1->id())->text(0), QString("Отклонение от чертежа «arc.dxf»"));

        // A number is never given twice: the next import of arc.dxf is the third.
        ComparePlaneDXF::setFileChooser(
            [](QWidget*, const QString&, const QString&, const QString&) { return fixture("arc.dxf"); });
        Measurement* again = win.importDrawing(true);
        QVERIFY(again);
        QCOMPARE(again->name(), QString("Чертёж «arc.dxf» (3)"));
        checkUnknown(win, e1, "arc.dxf imported again");
        checkUnknown(win, e2, "arc.dxf imported again");
    }

    // A fitted drawing A and an unfitted B: A deleted, its deviation reads "неизвестно", never
    // its distance from B.
    void deleteFittedWithUnfittedLeft()
    {
        ScopedUnit scoped(1);
        Window win;
        QVERIFY(QTest::qWaitForWindowExposed(&win.w));
        Measurement* a = win.importDrawing(true);
        ErrorPlane* m = win.measureDeviation();
        QVERIFY(a && m);
        checkOnArc(win, m, "A fitted");
        Measurement* b = win.importDrawing(false);
        QVERIFY(b && b->isFinished());
        QVERIFY(!win.w.contourSession().drawings().isFitted(b->id()));
        const int aId = a->id();
        win.w.deleteMeasurement(aId);
        QVERIFY(!win.manager()->findMeasurement(aId));
        QVERIFY(win.manager()->findMeasurement(b->id()));
        checkUnknown(win, m, "A deleted");
        QVERIFY(DrawingStore::find(win.plot())->outlines());
        win.switchUnit(0);
        checkUnknown(win, m, "A deleted, mm");
    }

    // A file with nothing to draw, a damaged one, a binary one or one that is gone: a warning
    // box names the file and why (the line to blame), quotes none of its bytes, and the log says
    // why; no row, no drawing, the deviation from a drawing not offered. A cancelled dialog
    // leaves nothing either, without a box.
    void refusedDrawingLeavesNoRow_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("exists");
        QTest::addColumn<QString>("why");
        QTest::addColumn<bool>("onWorker"); // read on a pool thread, as a long file is
        const QByteArray damaged("  0\nSECTION\n  2\nENTITIES\n  0\nLINE\n 10\n0\n 20\nnull\n 11\n1\n 21\n1\n"
                                 "  0\nENDSEC\n  0\nEOF\n");
        QTest::newRow("empty") << QByteArray() << true << "файл пуст" << false;
        QTest::newRow("no entities") << QByteArray("  0\nSECTION\n  2\nENTITIES\n  0\nENDSEC\n  0\nEOF\n")
                                     << true << "раздел ENTITIES пуст: чертить нечего" << false;
        QTest::newRow("damaged value") << damaged << true << "строка 10: значение кода 20 не число" << false;
        QTest::newRow("damaged value, on a worker")
            << damaged << true << "строка 10: значение кода 20 не число" << true;
        QTest::newRow("binary") << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\xff\xfe", 18) << true
                                << "строка 1: не код группы DXF: файл не текстовый DXF" << false;
        QTest::newRow("missing") << QByteArray() << false << "файл не найден" << false;
        QTest::newRow("missing, on a worker") << QByteArray() << false << "файл не найден" << true;
        QTest::newRow("cancelled") << QByteArray() << false << QString() << false;
    }
    void refusedDrawingLeavesNoRow()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, exists);
        QFETCH(QString, why);
        QFETCH(bool, onWorker);
        const qint64 previousThreshold =
            ComparePlaneDXF::setImportOnWorkerFrom(onWorker ? 0 : ComparePlaneDXF::kImportOnWorkerFrom);
        const auto restore =
            qScopeGuard([previousThreshold] { ComparePlaneDXF::setImportOnWorkerFrom(previousThreshold); });
        const QString path = QDir::current().absoluteFilePath("drawing.dxf");
        QFile::remove(path);
        if (exists) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content);
        }
        Window win;
        QVERIFY(QTest::qWaitForWindowExposed(&win.w));
        const QString chosen = why.isEmpty() ? QString() : path;
        ComparePlaneDXF::setFileChooser(
            [chosen](QWidget*, const QString&, const QString&, const QString&) { return chosen; });
        QStringList warnings;
        const ContourAnalisisWidget::Notice previous = ContourAnalisisWidget::showWarning;
        ContourAnalisisWidget::showWarning = [&](QWidget*, const QString& title, const QString& text) {
            warnings << title + "|" + text;
        };
        const QString logName = QString::fromStdString(logger.fileName());
        const qint64 logStart = QFileInfo(logName).size();

        win.choose(win.ui()->actionDXF, win.ui()->pushButtonDXFPlane);
        win.clickAt({2.5, 0.9});
        if (!why.isEmpty())
            QTRY_COMPARE_WITH_TIMEOUT(warnings.size(), 1, 10000);
        QTest::qWait(50);
        ContourAnalisisWidget::showWarning = previous;
        QCOMPARE(warnings.size(), why.isEmpty() ? 0 : 1);
        if (!why.isEmpty())
            QCOMPARE(warnings[0], "Чертёж не импортирован|Чертёж «" + QDir::toNativeSeparators(path) +
                                      "» не импортирован: " + why + ".");
        QVERIFY(!win.manager()->current());
        QVERIFY(win.manager()->kept().isEmpty());
        QCOMPARE(win.w.tree()->exportGroups().back().rows.size(), std::size_t(0));
        QVERIFY(win.w.contourSession().drawings().isEmpty());
        QVERIFY(!win.ui()->pushButtonErrorPlane->isEnabled());
        QCOMPARE(win.manager()->currentTool(), int(M_NONE));
        QVERIFY(win.ui()->statusbar->currentMessage().isEmpty());
        QFile log(logName);
        QVERIFY(log.open(QIODevice::ReadOnly));
        log.seek(logStart);
        const QString written = QString::fromUtf8(log.readAll());
        if (!why.isEmpty())
            QVERIFY2(written.contains("ERROR: Can't import drawing " + path + ": " + why),
                     qPrintable(written));
        QVERIFY2(!written.contains("Delete measurment"), qPrintable(written));
    }

    // A drawing of many entities in a file small enough to be read at the press is placed by
    // its work: it shows at once and its snap points follow in later pieces of work (the press
    // costs its parse), then the first point is asked for as after any import.
    void manyEntitiesOfASmallFilePlacedInSteps()
    {
        ScopedUnit scoped(0);
        const int lines = ComparePlaneDXF::kPlaceAtOnceUpTo * 3;
        QByteArray text = "  0\nSECTION\n  2\nENTITIES\n";
        for (int i = 0; i < lines; ++i)
            text += "  0\nLINE\n  8\n0\n 10\n" + QByteArray::number(i * 0.001) + "\n 20\n0\n 11\n" +
                    QByteArray::number(i * 0.001 + 0.0005) + "\n 21\n0.5\n";
        text += "  0\nENDSEC\n  0\nEOF\n";
        QVERIFY(text.size() < ComparePlaneDXF::kImportOnWorkerFrom);
        const QString path = QDir::current().absoluteFilePath("many.dxf");
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(text);
        }
        Window win;
        QVERIFY(QTest::qWaitForWindowExposed(&win.w));
        ComparePlaneDXF::setFileChooser(
            [path](QWidget*, const QString&, const QString&, const QString&) { return path; });
        win.choose(win.ui()->actionDXF, win.ui()->pushButtonDXFPlane);
        win.clickAt({2.5, 0.9});
        auto* d = qobject_cast<ComparePlaneDXF*>(win.manager()->current());
        QVERIFY(d);
        QVERIFY(d->isImporting());
        QCOMPARE(win.w.contourSession().drawings().drawingOf(d->id()).size(), lines);
        QTRY_VERIFY_WITH_TIMEOUT(!d->isImporting(), 10000);
        QVERIFY(d->isImported());
        QTRY_COMPARE_WITH_TIMEOUT(win.ui()->statusbar->currentMessage(),
                                  QStringLiteral("Выберите первую точку на трассе"), 10000);
    }

    // A long file is read on a pool thread: the status says so and no click is taken until
    // the drawing is placed (its row then named after the file). A fit on a pool thread says so;
    // Esc stops it, the drawing stays where it was before the second click, unfitted, and its
    // row stays; Esc with no such work changes nothing. Another tool during a read drops it.
    void importAndFitOnWorkersStopped()
    {
        ScopedUnit scoped(0);
        const qint64 previousImport = ComparePlaneDXF::setImportOnWorkerFrom(0);
        const qint64 previousFit = ComparePlaneDXF::setFitOnWorkerFrom(0);
        const auto restore = qScopeGuard([=] {
            ComparePlaneDXF::setImportOnWorkerFrom(previousImport);
            ComparePlaneDXF::setFitOnWorkerFrom(previousFit);
        });
        Window win;
        QVERIFY(QTest::qWaitForWindowExposed(&win.w));
        const auto escape = [&win] {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(win.w.plot(), &press);
        };

        // Another tool while the file is read: nothing of it stays.
        win.choose(win.ui()->actionDXF, win.ui()->pushButtonDXFPlane);
        win.clickAt({2.5, 0.9});
        auto* dropped = qobject_cast<ComparePlaneDXF*>(win.manager()->current());
        QVERIFY(dropped && dropped->isImporting());
        QCOMPARE(win.ui()->statusbar->currentMessage(),
                 QStringLiteral("Импорт чертежа «arc.dxf»… (Esc — отменить)"));
        win.choose(win.ui()->actionDistance, win.ui()->pushButtonVerticalDistance);
        QVERIFY(win.manager()->kept().isEmpty());
        QTest::qWait(100);
        QVERIFY(win.w.contourSession().drawings().isEmpty());

        win.choose(win.ui()->actionDXF, win.ui()->pushButtonDXFPlane);
        win.clickAt({2.5, 0.9});
        auto* d = qobject_cast<ComparePlaneDXF*>(win.manager()->current());
        QVERIFY(d && d->isImporting());
        win.clickAt({1.6, 0}); // taken by nothing while the file is read
        QTRY_VERIFY_WITH_TIMEOUT(!d->isImporting(), 10000);
        QVERIFY(d->isImported());
        QCOMPARE(d->stepIndex(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(win.ui()->statusbar->currentMessage(),
                                  QStringLiteral("Выберите первую точку на трассе"), 10000);
        QTRY_COMPARE(rowOf(win.w.tree(), d->id())->text(0), QStringLiteral("Чертёж «arc.dxf»"));
        QVERIFY(win.ui()->pushButtonErrorPlane->isEnabled());
        const Drawing placed = win.w.contourSession().drawings().drawingOf(d->id());

        win.clickAt({1.6, 0});
        win.clickAt({2.0, 0.5});
        QVERIFY(d->isFitting());
        QVERIFY(win.ui()->statusbar->currentMessage().startsWith(QStringLiteral("Подгонка чертежа")));
        escape();
        QVERIFY(!d->isFitting());
        QVERIFY(d->isFinished());
        QVERIFY(!win.w.contourSession().drawings().isFitted(d->id()));
        const Drawing kept = win.w.contourSession().drawings().drawingOf(d->id());
        QCOMPARE(kept.entities[0].params, placed.entities[0].params);
        QCOMPARE(win.manager()->kept().size(), 1);
        QVERIFY(rowOf(win.w.tree(), d->id()));
        QVERIFY(!win.ui()->statusbar->currentMessage().startsWith(QStringLiteral("Подгонка")));
        QThreadPool::globalInstance()->waitForDone();
        QTest::qWait(50);
        QVERIFY(!win.w.contourSession().drawings().isFitted(d->id()));
        escape(); // nothing runs: nothing changes
        QCOMPARE(win.manager()->kept().size(), 1);
    }

    // Levelling over x 1.7 … 2.1 turns the fitted drawing with the trace: the deviation stays the
    // arc's 0; the reset brings both back.
    void levellingTurnsTheFittedDrawing()
    {
        ScopedUnit scoped(0);
        Window win;
        QVERIFY(QTest::qWaitForWindowExposed(&win.w));
        Measurement* drawing = win.importDrawing(true);
        ErrorPlane* m = win.measureDeviation();
        QVERIFY(drawing && m);
        checkOnArc(win, m, "fitted");
        const Drawing before = win.w.contourSession().drawings().inView(drawing->id());

        win.choose(win.ui()->actionLayFlat, win.ui()->pushButtonlayFlat);
        win.dragAlong(1.7, 2.1);
        QVERIFY(win.w.levellingAngle() != 0.0);
        QVERIFY(win.w.contourSession().drawings().inView(drawing->id()).entities[0].params !=
                before.entities[0].params);
        checkOnArc(win, m, "levelled");
        win.switchUnit(1);
        checkOnArc(win, m, "levelled, µm");
        win.switchUnit(0);

        win.choose(win.ui()->actionLayFlat, win.ui()->pushButtonRST);
        QCOMPARE(win.w.levellingAngle(), 0.0);
        checkOnArc(win, m, "reset");
        const Drawing after = win.w.contourSession().drawings().inView(drawing->id());
        for (int i = 0; i < 3; ++i)
            QVERIFY(std::abs(after.entities[0].params[i] - before.entities[0].params[i]) < 1e-9);
    }
};

QTEST_MAIN(TestContourDrawings)
#include "tst_contourdrawings.moc"
