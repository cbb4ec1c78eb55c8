// Guards the operator's roads through a contour tab against work lost or values misread: a
// second Delete removing a row nobody chose, the part name taking the keyboard focus (with its
// text selected) after a view action, the status bar showing an older measurement or another
// unit, the extra geometry showing nothing or a stale unit, "Сохранить трассы" saying nothing,
// and the tab's close question not naming the tab; a click that measured nothing leaving a row;
// a long trace's new tab measuring before its curve is there, or losing the trace.
#include "compareplanedxf.h"
#include "constants.h"
#include "contouranalisiswidget.h"
#include "contourcurves.h"
#include "contourquestions.h"
#include "contourtab.h"
#include "contourtrace.h"
#include "emeasurements.h"
#include "measurement.h"
#include "measurementsmanager.h"
#include "measurementtreewidget.h"
#include "plotwidget.h"
#include "settings.h"
#include "ui_contouranalisiswidget.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <memory>

namespace
{

// A shown, active contour tab with the roof, driven by mouse events on its plot.
struct Tab : ContourTab {
    Tab() : ContourTab(contourTrace(roofMm())) { QApplication::setActiveWindow(&w); }
    // A horizontal line through the roof's point at x.
    Measurement* horizontalLine(double x)
    {
        choose(ui()->actionLineAdditionalGeometry, ui()->pushButtonAddGeomHorizontalLine);
        clickAt({x, x <= 5 ? 0.4 * x : 0.4 * (10 - x)});
        Measurement* m = manager()->current();
        return m && m->isFinished() ? m : nullptr;
    }
};

} // namespace

class TestContourRoads : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
        qRegisterMetaType<Measurement*>("Measurement*");
        Settings::instance().axis_unit = 0;
    }

    // Delete removes the chosen row and chooses none in its place: a second Delete removes nothing.
    void deleteTwiceRemovesOnlyTheChosenRow()
    {
        Tab tab;
        QVERIFY(QTest::qWaitForWindowActive(&tab.w));
        Measurement* first = tab.horizontalLine(2);
        QVERIFY(first);
        tab.w.addMeasurement(first->id(), M_CLICK_HORIZONTAL_LINE, 0.5);
        tab.w.addMeasurement(first->id(), M_CLICK_HORIZONTAL_LINE, 1.0);
        QTreeWidgetItem* extra = tab.w.tree()->extraGeometryGroup;
        QCOMPARE(extra->childCount(), 3);
        const int chosen = extra->child(1)->data(0, Qt::UserRole).toInt();
        tab.w.tree()->setCurrentItem(extra->child(1));
        QVERIFY(extra->child(1)->isSelected());

        QTest::keyClick(&tab.w, Qt::Key_Delete);
        QTRY_COMPARE(tab.manager()->kept().size(), 2);
        QVERIFY(!tab.manager()->findMeasurement(chosen));
        QVERIFY(tab.w.tree()->selectedItems().isEmpty());
        QVERIFY(!tab.w.tree()->currentItem());

        QTest::keyClick(&tab.w, Qt::Key_Delete);
        QCoreApplication::processEvents();
        QCOMPARE(tab.manager()->kept().size(), 2);
        QCOMPARE(extra->childCount(), 2);
    }

    // Only a click puts the focus into "Деталь": never a view action, a Delete or a new tab.
    void partNameTakesFocusOnlyByClick()
    {
        Tab tab;
        QVERIFY(QTest::qWaitForWindowActive(&tab.w));
        Ui::ContourAnalisisWidget* ui = tab.ui();
        QLineEdit* part = ui->detailNameEdit;
        const auto notInPart = [&](const char* after) {
            QCoreApplication::processEvents();
            QVERIFY2(QApplication::focusWidget() != part, after);
            QVERIFY2(QApplication::focusWidget() != ui->commentTextEdit, after);
            QVERIFY2(part->selectedText().isEmpty(), after);
        };
        notInPart("new tab");
        // Clicked as the operator does: the button takes the focus, then its panel hides.
        const auto press = [&](QAction* panel, QPushButton* button) {
            panel->setChecked(true);
            QTRY_VERIFY(button->isVisible());
            QTest::mouseClick(button, Qt::LeftButton);
        };
        press(ui->actionScale, ui->pushButtonPAN);
        notInPart("Перемещение");
        press(ui->actionScale, ui->pushButtonScaleX);
        notInPart("Масштабировать");
        press(ui->actionScale, ui->pushButtonResetScale);
        notInPart("Сбросить масштаб");
        press(ui->actionLayFlat, ui->pushButtonRST);
        notInPart("Сбросить укладку");
        Measurement* line = tab.horizontalLine(2);
        QVERIFY(line);
        tab.w.tree()->setCurrentItem(tab.w.tree()->extraGeometryGroup->child(0));
        tab.w.tree()->setFocus();
        QTest::keyClick(&tab.w, Qt::Key_Delete);
        QTRY_VERIFY(tab.manager()->kept().isEmpty());
        notInPart("Delete");

        QTest::mouseClick(part, Qt::LeftButton);
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(part));
    }

    // The status bar shows the current reading of the current measurement: in the unit in
    // force, and not an older measurement's after a protocol's report mode.
    void statusShowsTheCurrentReading()
    {
        ScopedUnit mm(0);
        Tab tab;
        QVERIFY(QTest::qWaitForWindowExposed(&tab.w));
        Ui::ContourAnalisisWidget* ui = tab.ui();
        // An older measurement that speaks whenever it is measured again.
        tab.choose(ui->actionLineAdditionalGeometry, ui->pushButtonFindMaxPoint);
        tab.drag({4, 1.6}, {6, 1.6});
        Measurement* peak = tab.manager()->current();
        QVERIFY(peak && peak->isFinished());
        QCOMPARE(peak->reading().text, QString("5.0000; 2.0000мм"));
        Measurement* line = tab.horizontalLine(2.5);
        QVERIFY(line);
        QCOMPARE(tab.status(), QString("Горизонтальная прямая: y = 1.0000мм"));
        // The tree shows what each measured.
        QTreeWidgetItem* extra = tab.w.tree()->extraGeometryGroup;
        QCOMPARE(extra->childCount(), 2);
        QCOMPARE(extra->child(0)->text(1), QString("5.0000; 2.0000мм"));
        QCOMPARE(extra->child(1)->text(1), QString("y = 1.0000мм"));

        tab.w.enterReportMode();
        tab.w.leaveReportMode();
        QCOMPARE(tab.status(), QString("Горизонтальная прямая: y = 1.0000мм"));

        Settings::instance().axis_unit = 1;
        tab.w.recalcAllMeasurements();
        QTRY_VERIFY_WITH_TIMEOUT(!tab.w.unitPending(), 30000);
        QCOMPARE(tab.status(), QString("Горизонтальная прямая: y = 1000.0мкм"));
        QCOMPARE(extra->child(1)->text(1), QString("y = 1000.0мкм"));
        QCOMPARE(extra->child(0)->text(1), QString("5000.0; 2000.0мкм"));
        QCOMPARE(line->reading().text, QString("y = 1000.0мкм"));
        QCOMPARE(peak->reading().text, QString("5000.0; 2000.0мкм"));

        // A line made in micrometres is carried back to millimetres.
        tab.w.addMeasurement(line->id(), M_CLICK_HORIZONTAL_LINE, 500);
        Measurement* moved = tab.manager()->current();
        QVERIFY(moved && moved != line);
        QCOMPARE(moved->reading().text, QString("y = 1500.0мкм"));
        Settings::instance().axis_unit = 0;
        tab.w.recalcAllMeasurements();
        QTRY_VERIFY_WITH_TIMEOUT(!tab.w.unitPending(), 30000);
        QCOMPARE(moved->reading().text, QString("y = 1.5000мм"));
        QCOMPARE(tab.status(), QString("Горизонтальная прямая: y = 1.5000мм"));

        // Gone: its value is nobody's reading.
        tab.w.deleteMeasurement(moved->id());
        QVERIFY(!tab.status().contains("1.5000"));
    }

    // A unit change is taken in steps after the settings' signal returns: a second change
    // before the first is done ends in the second's unit (curves, tick labels, every
    // measurement), a protocol made meanwhile finds it done, and a tab closed meanwhile goes
    // without waiting for it.
    void unitChangeInStepsEndsInTheLastUnit()
    {
        ScopedUnit mm(0);
        Tab tab;
        QVERIFY(QTest::qWaitForWindowExposed(&tab.w));
        std::vector<Measurement*> lines;
        for (double x : {2.0, 2.5, 3.0, 7.5})
            lines.push_back(tab.horizontalLine(x));
        QVERIFY(std::all_of(lines.begin(), lines.end(), [](Measurement* m) { return m != nullptr; }));
        Settings::instance().axis_unit = 1;
        tab.w.recalcAllMeasurements();
        QVERIFY(tab.w.unitPending());
        Settings::instance().axis_unit = 2;
        tab.w.recalcAllMeasurements();
        QTRY_VERIFY_WITH_TIMEOUT(!tab.w.unitPending(), 30000);
        QCOMPARE(lines[0]->reading().text, QString("y = 800000нм"));
        QCOMPARE(lines[3]->reading().text, QString("y = 1000000нм"));
        QCOMPARE(tab.w.tree()->extraGeometryGroup->child(0)->text(1), QString("y = 800000нм"));
        const QCPCurve* curve = tab.w.traceCurves().at(0);
        QCOMPARE((curve->data()->constEnd() - 1)->key, 10000000.0);
        QCOMPARE(curve->data()->size(), 201);
        QVERIFY(tab.plot()->xAxis->tickVectorLabels().last().endsWith(" нм"));
        // The plot was fitted to the curves in their new unit.
        QVERIFY(tab.plot()->xAxis->range().upper > 10000000.0 && tab.plot()->xAxis->range().lower < 0.0);

        // A protocol made right after a change shows the new unit.
        Settings::instance().axis_unit = 1;
        tab.w.recalcAllMeasurements();
        tab.w.enterReportMode();
        QVERIFY(!tab.w.unitPending());
        QCOMPARE(lines[0]->reading().text, QString("y = 800.0мкм"));
        QCOMPARE((curve->data()->constEnd() - 1)->key, 10000.0);
        tab.w.leaveReportMode();

        auto closing = std::make_unique<Tab>();
        QVERIFY(closing->horizontalLine(2.0));
        Settings::instance().axis_unit = 0;
        closing->w.recalcAllMeasurements();
        QVERIFY(closing->w.unitPending());
        closing.reset();
        QTest::qWait(50); // the steps it had asked for find nothing to do
    }

    // A click during a unit change waits until the curves and the measurements are in the new
    // unit: it is then mapped through the axes and onto the curve of that unit alike, and
    // measures the point of the part that was under it.
    void clickDuringUnitChangeMeasuresInTheNewUnit()
    {
        ScopedUnit mm(0);
        Tab tab;
        QVERIFY(QTest::qWaitForWindowExposed(&tab.w));
        Measurement* before = tab.horizontalLine(7.5);
        QVERIFY(before);
        tab.choose(tab.ui()->actionLineAdditionalGeometry, tab.ui()->pushButtonAddGeomHorizontalLine);
        const QPoint at = tab.px({2.5, 1.0});
        Settings::instance().axis_unit = 1;
        tab.w.recalcAllMeasurements();
        QVERIFY(tab.w.unitPending());
        tab.clickPx(at);
        // Held: nothing was measured through the axes of one unit onto curves of another.
        QCOMPARE(tab.manager()->kept().size(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(!tab.w.unitPending(), 30000);
        QTRY_COMPARE(tab.manager()->kept().size(), 2);
        Measurement* line = tab.manager()->current();
        QVERIFY(line && line != before && line->isFinished());
        QCOMPARE(line->reading().text, QString("y = 1000.0мкм"));
        QCOMPARE(before->reading().text, QString("y = 1000.0мкм"));
        QCOMPARE((tab.w.traceCurves().at(0)->data()->constEnd() - 1)->key, 10000.0);

        // Two changes in a row: the click lands on the point under it in the last unit.
        tab.choose(tab.ui()->actionLineAdditionalGeometry, tab.ui()->pushButtonAddGeomHorizontalLine);
        const QPoint onPeak = tab.px({5000.0, 2000.0});
        Settings::instance().axis_unit = 2;
        tab.w.recalcAllMeasurements();
        Settings::instance().axis_unit = 0;
        tab.w.recalcAllMeasurements();
        tab.clickPx(onPeak);
        QCOMPARE(tab.manager()->kept().size(), 2);
        QTRY_VERIFY_WITH_TIMEOUT(!tab.w.unitPending(), 30000);
        QTRY_COMPARE(tab.manager()->kept().size(), 3);
        QCOMPARE(tab.manager()->current()->reading().text, QString("y = 2.0000мм"));

        // A change given up for a unit set whole drops the click held meanwhile: what it was
        // aimed at is drawn anew.
        tab.choose(tab.ui()->actionLineAdditionalGeometry, tab.ui()->pushButtonAddGeomHorizontalLine);
        Settings::instance().axis_unit = 1;
        tab.w.recalcAllMeasurements();
        tab.clickPx(tab.px({2.5, 1.0}));
        tab.w.applyAxisUnit();
        QVERIFY(!tab.w.unitPending());
        QTest::qWait(50);
        QCOMPARE(tab.manager()->kept().size(), 3);
    }

    // A long trace sent to a tab: the tab is there at once, its curve once a worker made it. A
    // click before that is dropped (no curve was under it), one after measures; a unit change or
    // a report meanwhile ends with the curve whole in the last unit; a tab closed meanwhile waits
    // for the worker reading its trace.
    void longTraceTabTakesClicksOnceItsCurveShows()
    {
        ScopedUnit mm(0);
        const int n = ContourCurves::kPreparedAtOnce * 3;
        ContourTab tab(contourTrace(roofMm(n)));
        const QCPCurve* curve = tab.w.traceCurves().at(0);
        QVERIFY(tab.w.unitPending());
        QCOMPARE(curve->data()->size(), 0);
        tab.choose(tab.ui()->actionLineAdditionalGeometry, tab.ui()->pushButtonAddGeomHorizontalLine);
        tab.clickPx(QPoint(600, 400));
        QTRY_VERIFY_WITH_TIMEOUT(!tab.w.unitPending(), 30000);
        QCOMPARE(curve->data()->size(), n + 1);
        QCOMPARE((curve->data()->constEnd() - 1)->key, 10.0);
        QVERIFY(QTest::qWaitForWindowExposed(&tab.w));
        QTest::qWait(50);
        QVERIFY(tab.manager()->kept().isEmpty());
        QVERIFY(tab.plot()->xAxis->range().lower < 0.0 && tab.plot()->xAxis->range().upper > 10.0);
        tab.clickAt({2.5, 1.0});
        QCOMPARE(tab.manager()->kept().size(), 1);
        // The curve's point under the pixel.
        const QString text = tab.manager()->current()->reading().text;
        const QRegularExpressionMatch height = QRegularExpression("^y = (\\d\\.\\d{4})мм$").match(text);
        QVERIFY2(height.hasMatch() && std::abs(height.captured(1).toDouble() - 1.0) < 0.02, qPrintable(text));

        ContourTab changed(contourTrace(roofMm(n)));
        Settings::instance().axis_unit = 1;
        changed.w.recalcAllMeasurements();
        QTRY_VERIFY_WITH_TIMEOUT(!changed.w.unitPending(), 30000);
        QCOMPARE(changed.w.traceCurves().at(0)->data()->size(), n + 1);
        QCOMPARE((changed.w.traceCurves().at(0)->data()->constEnd() - 1)->key, 10000.0);

        ContourTab reported(contourTrace(roofMm(n)));
        reported.w.enterReportMode();
        QVERIFY(!reported.w.unitPending());
        QCOMPARE(reported.w.traceCurves().at(0)->data()->size(), n + 1);
        reported.w.leaveReportMode();

        // Closed as the main window closes a tab, and gone with its trace right after.
        auto trace = contourTrace(roofMm(n));
        QTabWidget tabs;
        auto* closing = new ContourAnalisisWidget(nullptr, false);
        closing->setTraces({trace.get()});
        tabs.addTab(closing, QStringLiteral("ИЗМЕРЕНИЯ #1"));
        tabs.show();
        QVERIFY(closing->unitPending());
        QVERIFY(closing->close());
        closing->deleteLater();
        tabs.removeTab(0);
        QPointer<ContourAnalisisWidget> gone(closing);
        QTRY_VERIFY_WITH_TIMEOUT(!gone, 5000);
        trace.reset();
        auto* dropped = new ContourAnalisisWidget(nullptr, false);
        dropped->setTraces({tab.trace.get()});
        delete dropped;
        QTest::qWait(50);
    }

    // After a drawing's fit the status bar names the drawing (it was left blank); a levelling's
    // text follows a unit change (it went blank).
    void statusAfterFitAndLevelling()
    {
        ScopedUnit mm(0);
        QFile dxf(QDir::current().absoluteFilePath("side.dxf"));
        QVERIFY(dxf.open(QIODevice::WriteOnly));
        dxf.write("  0\nSECTION\n  2\nENTITIES\n  0\nLINE\n  8\n0\n 10\n0\n 20\n0.5\n 11\n5\n 21\n2.5\n"
                  "  0\nENDSEC\n  0\nEOF\n");
        dxf.close();
        const QString file = dxf.fileName();
        const ComparePlaneDXF::FileChooser previous = ComparePlaneDXF::setFileChooser(
            [file](QWidget*, const QString&, const QString&, const QString&) { return file; });
        Tab tab;
        QVERIFY(QTest::qWaitForWindowExposed(&tab.w));
        Ui::ContourAnalisisWidget* ui = tab.ui();
        tab.choose(ui->actionDXF, ui->pushButtonDXFPlane);
        tab.clickAt({8, 0.8}); // imports
        Measurement* drawing = tab.manager()->current();
        QVERIFY(drawing && drawing->type() == M_COMPARE_PLANE_DXF);
        tab.clickAt({2, 0.8});
        QCOMPARE(tab.status(), QString("Выберите соответствующую ей точку на чертеже"));
        tab.clickAt({5, 2.5});
        QVERIFY(drawing->isFinished());
        QCOMPARE(tab.status(), drawing->name());
        ComparePlaneDXF::setFileChooser(previous);

        tab.choose(ui->actionLayFlat, ui->pushButtonlayFlat);
        tab.drag({0.5, 0.2}, {4, 1.6});
        const QString levelledMm = tab.status();
        QVERIFY2(levelledMm.startsWith("Укладка готова") && levelledMm.contains("мм,"),
                 qPrintable(levelledMm));
        // The last action was the levelling: a unit change says its text again in the new unit.
        Settings::instance().axis_unit = 1;
        tab.w.recalcAllMeasurements();
        QTRY_VERIFY_WITH_TIMEOUT(!tab.w.unitPending(), 30000);
        const QString levelledUm = tab.status();
        const QRegularExpression shift("сдвиг (-?[0-9.]+)(мм|мкм), (наклон .*)$");
        const QRegularExpressionMatch before = shift.match(levelledMm), after = shift.match(levelledUm);
        QVERIFY2(before.hasMatch() && after.hasMatch(), qPrintable(levelledMm + " | " + levelledUm));
        QCOMPARE(after.captured(2), QString("мкм"));
        QVERIFY2(std::abs(after.captured(1).toDouble() - 1000 * before.captured(1).toDouble()) < 0.1,
                 qPrintable(levelledMm + " | " + levelledUm));
        QCOMPARE(after.captured(3), before.captured(3));
    }

    // A single click with the straightness tool measured nothing: no row reading "неизвестно"
    // and no "E_1 неизвестно" in the protocol, before another tool is chosen too; the drag after
    // it is E_1.
    void clickWithoutDragLeavesNoRow()
    {
        Tab tab;
        QVERIFY(QTest::qWaitForWindowExposed(&tab.w));
        tab.choose(tab.ui()->actionErrors, tab.ui()->pushButtonRMSE);
        tab.clickAt({2, 0.8});
        QTreeWidgetItem* deviations = tab.w.tree()->topLevelItem(1);
        QCOMPARE(deviations->childCount(), 0);
        QVERIFY(!tab.w.reportData().contains("errors"));
        QCOMPARE(tab.status(), measurementToolPrompt(M_RMSE));

        tab.drag({1, 0.4}, {4, 1.6});
        QCOMPARE(deviations->childCount(), 1);
        tab.w.enterReportMode();
        const nlohmann::json data = tab.w.reportData();
        tab.w.leaveReportMode();
        const nlohmann::json& rows = data.at("errors").at(0).at("measurements");
        QCOMPARE(rows.size(), std::size_t(1));
        QCOMPARE(QString::fromStdString(rows[0].at("name")), QString(" E_1"));
        QVERIFY(QString::fromStdString(rows[0].at("value")) != noValueText);
    }

    void saveSaysWhatIsKeptWhere()
    {
        Tab tab;
        QStringList notices;
        const ContourAnalisisWidget::Notice previous = ContourAnalisisWidget::showNotice;
        ContourAnalisisWidget::showNotice = [&](QWidget*, const QString& title, const QString& text) {
            notices << title + "|" + text;
        };
        tab.w.saveData();
        ContourAnalisisWidget::showNotice = previous;
        QCOMPARE(notices.size(), 1);
        QVERIFY(notices[0].startsWith("Сохранить трассы|На этой вкладке ничего не записано."));
        QVERIFY(notices[0].contains("их сохраняет вкладка «ПРОФИЛЬ»"));
        QVERIFY(notices[0].contains("в протоколе («Отчет → Сохранить», Ctrl+P)"));
    }

    void closeQuestionNamesTheTab()
    {
        QCOMPARE(
            discardQuestionText("ИЗМЕРЕНИЯ #4", 2),
            QString("Измерения вкладки «ИЗМЕРЕНИЯ #4» (2) нигде не сохранены и будут потеряны. Закрыть?"));
        QCOMPARE(discardQuestionText(QString(), 1),
                 QString("Измерения этой вкладки (1) нигде не сохранены и будут потеряны. Закрыть?"));

        Tab tab;
        tab.w.setWindowTitle("ИЗМЕРЕНИЯ #4");
        QVERIFY(tab.horizontalLine(2));
        QStringList asked;
        const ContourAnalisisWidget::DiscardQuestion previous = ContourAnalisisWidget::askDiscardMeasurements;
        ContourAnalisisWidget::askDiscardMeasurements = [&](QWidget*, const QString& name, int count) {
            asked << discardQuestionText(name, count);
            return false;
        };
        QVERIFY(!tab.w.close());
        QCOMPARE(asked, QStringList{discardQuestionText("ИЗМЕРЕНИЯ #4", 1)});
        // Agreed already (the program's one question on quitting): no second question.
        tab.w.agreeToDiscard();
        QVERIFY(tab.w.close());
        QCOMPARE(asked.size(), 1);
        ContourAnalisisWidget::askDiscardMeasurements = previous;
    }
};

QTEST_MAIN(TestContourRoads)
#include "tst_contourroads.moc"
