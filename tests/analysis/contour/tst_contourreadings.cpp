// Guards the contour window against views of one measurement drifting apart: after levelling,
// a change of the display unit, its reference drawing deleted, another tool chosen and the tab
// closed, the tree row, the group row, the value label, the status bar and the protocol row
// show the one current value, the plot stays at equal scale, and nothing that has a value
// vanishes unasked; the protocol's picture showing only some of the designations its table
// lists (three angles, only α_3 drawn).
#include "abstracttrace.h"
#include "compareplanedxf.h"
#include "constants.h"
#include "contouranalisiswidget.h"
#include "contourreport.h"
#include "contourtab.h"
#include "contourtrace.h"
#include "drawingstore.h"
#include "labelplacement.h"
#include "measurement.h"
#include "measurementsmanager.h"
#include "measurementtreewidget.h"
#include "plotwidget.h"
#include "settings.h"
#include "ui_contouranalisiswidget.h"

#include <QPushButton>
#include <QRegularExpression>
#include <QStatusBar>
#include <QtTest>

#include <cmath>
#include <memory>

namespace
{

// A tilted line y = 0.05·x (mm) over 0 … 10 mm with a small ripple, so a line deviation is
// not zero.
QVector<QPointF> tiltedLine()
{
    QVector<QPointF> pts;
    for (int i = 0; i <= 400; ++i) {
        const double x = i * 0.025;
        pts.append({x, 0.05 * x + 0.002 * std::sin(x * 7.0)});
    }
    return pts;
}

// A flat run, an upper half circle of radius 1.5 mm about (5, 0), a flat run.
QVector<QPointF> arcProfile()
{
    QVector<QPointF> pts;
    for (int i = 0; i <= 140; ++i)
        pts.append({i * 0.025, 0.0});
    for (int i = 1; i < 180; ++i) {
        const double a = M_PI - i * M_PI / 180;
        pts.append({5 + 1.5 * std::cos(a), 1.5 * std::sin(a)});
    }
    for (int i = 0; i <= 140; ++i)
        pts.append({6.5 + i * 0.025, 0.0});
    return pts;
}

// Pixels per unit along x and along y.
QPointF scaleOf(PlotWidget* plot)
{
    return QPointF(std::abs(plot->xAxis->coordToPixel(1) - plot->xAxis->coordToPixel(0)),
                   std::abs(plot->yAxis->coordToPixel(1) - plot->yAxis->coordToPixel(0)));
}

// One DXF line in millimetres.
QString writeLine(const QString& name, QPointF a, QPointF b)
{
    QByteArray text = "  0\nSECTION\n  2\nENTITIES\n  0\nLINE\n  8\n0\n";
    text += " 10\n" + QByteArray::number(a.x()) + "\n 20\n" + QByteArray::number(a.y()) + "\n";
    text += " 11\n" + QByteArray::number(b.x()) + "\n 21\n" + QByteArray::number(b.y()) + "\n";
    text += "  0\nENDSEC\n  0\nEOF\n";
    QFile f(QDir::current().absoluteFilePath(name));
    f.open(QIODevice::WriteOnly);
    f.write(text);
    return f.fileName();
}

class ScopedSettings
{
public:
    ScopedSettings()
        : unit(Settings::instance().axis_unit), alternative(Settings::instance().alternative_measurement),
          degrees(Settings::instance().angles_in_deg)
    {
    }
    ~ScopedSettings()
    {
        Settings::instance().axis_unit = unit;
        Settings::instance().alternative_measurement = alternative;
        Settings::instance().angles_in_deg = degrees;
    }

private:
    int unit;
    bool alternative;
    bool degrees;
};

// A shown contour window with one trace, driven by real mouse events on its plot.
struct Window : ContourTab {
    explicit Window(const QVector<QPointF>& mm) : ContourTab(contourTrace(mm)) {}
};

// The texts of the visible text items of the plot.
QStringList shownTexts(PlotWidget* plot)
{
    QStringList out;
    for (int i = 0; i < plot->itemCount(); ++i)
        if (auto* t = qobject_cast<QCPItemText*>(plot->item(i)))
            if (t->visible())
                out << t->text();
    return out;
}

// The tree row, the protocol row and, where they name it, the label and the status show the
// measurement's current reading; a group row averages only what it may.
void checkAgreement(Window& win, Measurement* m, bool labelShowsValue, const char* step)
{
    const QString where = QString::fromLatin1(step);
    MeasurementTreeWidget* tree = win.w.tree();
    const MeasurementReading r = m->reading();
    QTreeWidgetItem* row = rowOf(tree, m->id());
    QVERIFY2(row, qPrintable(where + ": no row"));
    QCOMPARE(row->text(1), r.text);

    // The protocol prints every row's text, designations from the group table.
    const nlohmann::json data = win.w.reportData();
    for (const MeasurementGroup& g : tree->exportGroups()) {
        if (g.reportKey.empty() || g.rows.empty())
            continue;
        const nlohmann::json& list = data.at(g.reportKey).at(0).at("measurements");
        QCOMPARE(int(list.size()), int(g.rows.size()));
        for (size_t i = 0; i < g.rows.size(); ++i) {
            QCOMPARE(QString::fromStdString(list.at(i).at("value").get<std::string>()),
                     QString::fromStdString(g.rows[i].value));
            QCOMPARE(QString::fromStdString(list.at(i).at("name").get<std::string>()),
                     QString(" %1_%2").arg(QString::fromStdString(g.letter)).arg(i + 1));
        }
    }

    const QStringList texts = shownTexts(win.plot());
    bool labelled = false;
    for (const QString& t : texts)
        labelled = labelled || (r.known && t.contains(r.text));
    if (labelShowsValue && r.known)
        QVERIFY2(labelled, qPrintable(where + ": no label shows " + r.text + " in " + texts.join("|")));

    const QString status = win.status();
    if (status.startsWith(m->name() + QStringLiteral(": ")))
        QCOMPARE(status.mid(m->name().size() + 2), r.text);

    // A lone measurement of its kind: its group row shows its value as the row does (the same
    // decimals and unit), or none.
    QTreeWidgetItem* group = row->parent();
    if (group->childCount() == 1 && r.known)
        QCOMPARE(group->text(1), r.text);
    if (!r.known)
        QCOMPARE(group->text(1), QString());
}

enum Family { Height, LineDeviation, Radius, DrawingDeviation, Angle };

} // namespace

class TestContourReadings : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
        qRegisterMetaType<Measurement*>("Measurement*");
    }

    void oneValueThroughEveryChange_data()
    {
        QTest::addColumn<int>("family");
        QTest::addColumn<double>("expected"); // millimetres, before levelling
        QTest::addColumn<double>("tolerance");
        QTest::addColumn<bool>("labelShowsValue");
        QTest::addColumn<bool>("length"); // scales with the display unit
        QTest::newRow("height") << int(Height) << 0.3 << 0.01 << true << true;
        // The ripple's peak to peak.
        QTest::newRow("line deviation") << int(LineDeviation) << 0.004 << 0.0005 << false << true;
        QTest::newRow("radius") << int(Radius) << 1.5 << 0.01 << true << true;
        QTest::newRow("drawing deviation") << int(DrawingDeviation) << 0.1 << 0.01 << false << true;
        // Degrees between the lines of the roof's two sides, decimal degrees shown.
        QTest::newRow("angle") << int(Angle) << 2 * std::atan(0.4) * 180 / M_PI << 0.5 << true << false;
    }

    void oneValueThroughEveryChange()
    {
        QFETCH(int, family);
        QFETCH(double, expected);
        QFETCH(double, tolerance);
        QFETCH(bool, labelShowsValue);
        QFETCH(bool, length);
        ScopedSettings scoped;
        Settings::instance().angles_in_deg = true;
        Settings::instance().axis_unit = 0; // millimetres
        Settings::instance().alternative_measurement = false;
        const ComparePlaneDXF::FileChooser previous =
            ComparePlaneDXF::setFileChooser([](QWidget*, const QString&, const QString&, const QString&) {
                return writeLine("line.dxf", QPointF(0, 0.1), QPointF(10, 0.6));
            });

        Window win(family == Radius ? arcProfile() : family == Angle ? roofMm() : tiltedLine());
        QVERIFY(QTest::qWaitForWindowExposed(&win.w));
        Ui::ContourAnalisisWidget* ui = win.w.form();
        MeasurementsManager* mgr = win.manager();

        // Made up to the click that places its label.
        Measurement* drawing = nullptr;
        switch (Family(family)) {
        case Height:
            win.choose(ui->actionDistance, ui->pushButtonVerticalDistance);
            win.clickAt({1, 0.05});
            win.clickAt({7, 0.35});
            break;
        case LineDeviation:
            win.choose(ui->actionErrors, ui->pushButtonRMSE);
            win.drag({2, 0.1}, {8, 0.4});
            break;
        case Radius:
            win.choose(ui->actionRadius, ui->pushButtonRadius);
            win.drag({3.8, 0.9}, {6.2, 0.9});
            break;
        case Angle:
            win.choose(ui->actionAngle, ui->pushButtonDirectAngle);
            win.drag({1, 0.4}, {4, 1.6});
            win.drag({6, 1.6}, {9, 0.4});
            break;
        case DrawingDeviation:
            // The drawing is imported; choosing the deviation before fitting keeps it unfitted.
            win.choose(ui->actionDXF, ui->pushButtonDXFPlane);
            win.clickAt({1, 0.05});
            drawing = mgr->current();
            QVERIFY(drawing && drawing->type() == M_COMPARE_PLANE_DXF);
            win.choose(ui->actionDXF, ui->pushButtonErrorPlane);
            QVERIFY(mgr->kept().contains(drawing));
            QVERIFY(drawing->isFinished());
            QVERIFY(rowOf(win.w.tree(), drawing->id()));
            win.drag({2, 0.1}, {8, 0.4});
            break;
        }
        // The keys went to the plot with the tool, never to the part name.
        QCOMPARE(win.w.focusWidget(), static_cast<QWidget*>(win.plot()));
        Measurement* m = mgr->current();
        QVERIFY(m && !m->isFinished());
        QVERIFY(mgr->kept().contains(m));
        MeasurementReading released = m->reading();
        QVERIFY2(released.known, qPrintable(released.text));
        QVERIFY2(std::abs(released.number - expected) < tolerance, qPrintable(released.text));
        checkAgreement(win, m, labelShowsValue, "released");
        // The value shown at the release is the one kept: moves before the placing click
        // change nothing (an angle faces the cursor: the side it is placed on chooses it).
        win.hover({5, 1.2});
        win.hover({5.01, 1.21});
        if (family == Angle)
            released = m->reading();
        QCOMPARE(m->reading().text, released.text);
        checkAgreement(win, m, labelShowsValue, "moved");

        // Another tool: the measurement with its value stays, finished where it is.
        const int id = m->id();
        ui->actionScale->setChecked(true);
        QCOMPARE(mgr->findMeasurement(id), m);
        QVERIFY(m->isFinished());
        QCOMPARE(m->reading().text, released.text);
        checkAgreement(win, m, labelShowsValue, "tool changed");
        // A report's designations come and go; the labels show the value again.
        win.w.enterReportMode();
        win.w.leaveReportMode();
        QCOMPARE(m->reading().text, released.text);
        checkAgreement(win, m, labelShowsValue, "after report mode");

        // The display unit: micrometres, then millimetres again.
        Settings::instance().axis_unit = 1;
        win.w.recalcAllMeasurements();
        QTRY_VERIFY_WITH_TIMEOUT(!win.w.unitPending(), 30000);
        const MeasurementReading micro = m->reading();
        QVERIFY2(micro.known, qPrintable(micro.text));
        const double factor = length ? 1000 : 1;
        QVERIFY2(!length || micro.text.endsWith(QStringLiteral("мкм")), qPrintable(micro.text));
        QVERIFY2(std::abs(micro.number - released.number * factor) <=
                     std::abs(released.number) * factor * 1e-3 + 1e-3,
                 qPrintable(micro.text + " vs " + released.text));
        // Still at equal scale in the new unit.
        const QPointF scale = scaleOf(win.plot());
        QVERIFY2(std::abs(scale.x() - scale.y()) <= 0.01 * scale.x(),
                 qPrintable(QString("%1 %2").arg(scale.x()).arg(scale.y())));
        checkAgreement(win, m, labelShowsValue, "micrometres");
        Settings::instance().axis_unit = 0;
        win.w.recalcAllMeasurements();
        QTRY_VERIFY_WITH_TIMEOUT(!win.w.unitPending(), 30000);
        QVERIFY2(std::abs(m->reading().number - released.number) <= std::abs(released.number) * 1e-3,
                 qPrintable(m->reading().text + " vs " + released.text));
        checkAgreement(win, m, labelShowsValue, "millimetres again");

        // Levelling along the start of the line: every view follows at once.
        if (family != Radius) {
            win.choose(ui->actionLayFlat, ui->pushButtonlayFlat);
            win.drag({0.2, 0.01}, {1.8, 0.09});
            QVERIFY(win.w.levellingAngle() != 0.0);
            checkAgreement(win, m, labelShowsValue, "levelled");
            if (family == Height)
                QVERIFY2(std::abs(m->reading().number) < 0.02, qPrintable(m->reading().text));
        }

        // Its reference drawing deleted: "неизвестно" everywhere, through a unit change too.
        if (drawing) {
            win.w.deleteMeasurement(drawing->id());
            QCOMPARE(mgr->findMeasurement(id), m);
            QCOMPARE(m->reading().text, noValueText);
            checkAgreement(win, m, labelShowsValue, "drawing deleted");
            // The status bar belongs to the current measurement (here the levelling); it never
            // shows this one's old value.
            if (win.status().startsWith(m->name() + QStringLiteral(": ")))
                QCOMPARE(win.status(), m->name() + QStringLiteral(": ") + noValueText);
            Settings::instance().axis_unit = 1;
            win.w.recalcAllMeasurements();
            QTRY_VERIFY_WITH_TIMEOUT(!win.w.unitPending(), 30000);
            QCOMPARE(m->reading().text, noValueText);
            checkAgreement(win, m, labelShowsValue, "drawing deleted, micrometres");
        }

        // Closing the tab asks; kept, nothing goes; let go, the tab closes.
        int asked = 0;
        const ContourAnalisisWidget::DiscardQuestion previousQuestion =
            ContourAnalisisWidget::askDiscardMeasurements;
        ContourAnalisisWidget::askDiscardMeasurements = [&asked](QWidget*, const QString&, int count) {
            ++asked;
            return count < 0; // keep
        };
        QVERIFY(!win.w.close());
        QCOMPARE(asked, 1);
        QCOMPARE(mgr->findMeasurement(id), m);
        ContourAnalisisWidget::askDiscardMeasurements = [&asked](QWidget*, const QString&, int) {
            ++asked;
            return true;
        };
        QVERIFY(win.w.close());
        QCOMPARE(asked, 2);
        ContourAnalisisWidget::askDiscardMeasurements = previousQuestion;
        ComparePlaneDXF::setFileChooser(previous);
    }

    // Two drawings in a tab: deleting one leaves the other's row and outline; the deviation
    // belongs to the drawing it was measured against (the near one) and, that one gone, reads
    // "неизвестно" everywhere, never its distance from the other; unit switches bring its value
    // back while its drawing is there.
    void twoDrawingsOneDeleted()
    {
        ScopedSettings scoped;
        Settings::instance().axis_unit = 0;
        QStringList files{writeLine("near.dxf", QPointF(0, 0.1), QPointF(10, 0.6)),
                          writeLine("far.dxf", QPointF(0, 0.3), QPointF(10, 0.8))};
        const ComparePlaneDXF::FileChooser previous = ComparePlaneDXF::setFileChooser(
            [&files](QWidget*, const QString&, const QString&, const QString&) { return files.takeFirst(); });
        Window win(tiltedLine());
        QVERIFY(QTest::qWaitForWindowExposed(&win.w));
        Ui::ContourAnalisisWidget* ui = win.w.form();
        MeasurementsManager* mgr = win.manager();
        win.choose(ui->actionDXF, ui->pushButtonDXFPlane);
        win.clickAt({1, 0.05});
        Measurement* near = mgr->current();
        win.choose(ui->actionDXF, ui->pushButtonDXFPlane);
        win.clickAt({1, 0.05});
        Measurement* far = mgr->current();
        QVERIFY(near && far && near != far);
        win.choose(ui->actionDXF, ui->pushButtonErrorPlane);
        QVERIFY(near->isFinished() && far->isFinished());
        win.drag({2, 0.1}, {8, 0.4});
        Measurement* m = mgr->current();
        QVERIFY(m && m->type() == M_ERROR_PLANE);
        ui->actionScale->setChecked(true);
        const MeasurementReading both = m->reading();
        QVERIFY2(both.known && std::abs(both.number - 0.1) < 0.01, qPrintable(both.text));
        checkAgreement(win, m, false, "two drawings");

        Settings::instance().axis_unit = 1;
        win.w.recalcAllMeasurements();
        QTRY_VERIFY_WITH_TIMEOUT(!win.w.unitPending(), 30000);
        Settings::instance().axis_unit = 0;
        win.w.recalcAllMeasurements();
        QTRY_VERIFY_WITH_TIMEOUT(!win.w.unitPending(), 30000);
        QVERIFY2(std::abs(m->reading().number - both.number) < 1e-9, qPrintable(m->reading().text));

        // The near one goes: the far one stays, row and outline; the deviation has nothing to
        // measure against.
        win.w.deleteMeasurement(near->id());
        QCOMPARE(mgr->findMeasurement(far->id()), far);
        QVERIFY(rowOf(win.w.tree(), far->id()));
        const DrawingStore* store = DrawingStore::find(win.plot());
        QVERIFY(store && store->size() == 1 && store->outlines());
        QCOMPARE(m->reading().text, noValueText);
        checkAgreement(win, m, false, "its drawing deleted");
        Settings::instance().axis_unit = 1;
        win.w.recalcAllMeasurements();
        QTRY_VERIFY_WITH_TIMEOUT(!win.w.unitPending(), 30000);
        QCOMPARE(m->reading().text, noValueText);
        checkAgreement(win, m, false, "its drawing deleted, micrometres");
        ComparePlaneDXF::setFileChooser(previous);
    }

    void emptyTabClosesWithoutQuestion()
    {
        const ContourAnalisisWidget::DiscardQuestion previous = ContourAnalisisWidget::askDiscardMeasurements;
        int asked = 0;
        ContourAnalisisWidget::askDiscardMeasurements = [&asked](QWidget*, const QString&, int) {
            ++asked;
            return false;
        };
        Window win(tiltedLine());
        QVERIFY(win.w.close());
        QCOMPARE(asked, 0);
        ContourAnalisisWidget::askDiscardMeasurements = previous;
    }

    // Three angles at the corners of a trapezoid, a height and a length: in the protocol's
    // picture every measurement's designation is drawn whole inside the plot, none on another,
    // also after a tab switch.
    void everyDesignationInTheProtocolPicture()
    {
        ScopedSettings scoped;
        Settings::instance().axis_unit = 0;
        Settings::instance().alternative_measurement = false;
        QVector<QPointF> mm;
        for (int i = 0; i <= 200; ++i) {
            const double x = i * 0.05;
            const double y = x < 2 ? 0.0 : x < 4 ? (x - 2) / 2 : x < 6 ? 1.0 : x < 8 ? (8 - x) / 2 : 0.0;
            mm.append({x, y});
        }
        Window win(mm);
        QVERIFY(QTest::qWaitForWindowExposed(&win.w));
        Ui::ContourAnalisisWidget* ui = win.w.form();
        const QVector<QPair<QPointF, QPointF>> legs{{{0.3, 0}, {1.7, 0}},
                                                    {{2.3, 0.15}, {3.7, 0.85}},
                                                    {{4.3, 1}, {5.7, 1}},
                                                    {{6.3, 0.85}, {7.7, 0.15}}};
        const QPointF places[] = {{2.2, -0.4}, {4.0, 1.4}, {6.0, 1.4}};
        for (int a = 0; a < 3; ++a) {
            win.choose(ui->actionAngle, ui->pushButtonDirectAngle);
            win.drag(legs[a].first, legs[a].second);
            win.drag(legs[a + 1].first, legs[a + 1].second);
            win.hover(places[a]);
            win.clickAt(places[a]);
        }
        win.choose(ui->actionDistance, ui->pushButtonVerticalDistance);
        win.clickAt({1, 0});
        win.clickAt({5, 1});
        win.clickAt({0.4, 0.5});
        win.choose(ui->actionDistance, ui->pushButtonHorisontalDistance);
        win.clickAt({1, 0});
        win.clickAt({9, 0});
        win.clickAt({5, -0.6});
        const int count = win.manager()->kept().size();
        QCOMPARE(count, 5);

        for (int round = 0; round < 2; ++round) {
            win.w.enterReportMode();
            const QPixmap picture = contourReportImage(win.w.plot());
            QVERIFY(!picture.isNull());
            const QRectF rect = QRectF(win.plot()->axisRect()->rect()).adjusted(-0.5, -0.5, 0.5, 0.5);
            QVector<QPolygonF> designations;
            QStringList texts;
            for (int i = 0; i < win.plot()->itemCount(); ++i) {
                auto* text = qobject_cast<QCPItemText*>(win.plot()->item(i));
                if (!text || !text->visible() || !text->text().contains('_'))
                    continue;
                const QPolygonF corners = textItemCorners(text);
                QVERIFY2(rect.contains(corners.boundingRect()), qPrintable(text->text()));
                for (int j = 0; j < designations.size(); ++j)
                    QVERIFY2(polygonClearance(corners, designations[j]) >= 0,
                             qPrintable(text->text() + " on " + texts[j]));
                designations << corners;
                texts << text->text();
            }
            QCOMPARE(designations.size(), count);
            QVERIFY(texts.contains("α_1") && texts.contains("α_2") && texts.contains("α_3"));
            win.w.leaveReportMode();
            // A tab switch: the window hidden and shown again (the full view is set anew).
            win.w.hide();
            win.w.show();
            QVERIFY(QTest::qWaitForWindowExposed(&win.w));
        }
    }
};

QTEST_MAIN(TestContourReadings)
#include "tst_contourreadings.moc"
