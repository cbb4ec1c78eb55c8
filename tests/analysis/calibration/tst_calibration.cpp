// Guards the contour calibration: each edit reaching the settings and the shown traces, save,
// save as and discard, the upload flag only for a changed instrument coefficient, the console
// question for an empty list or an unknown current console, the unsaved-changes question, and
// the calibration values read and written by name (no field taken for its neighbour).
#include "calibrationvalues.h"
#include "consoleselectdialog.h"
#include "constants.h"
#include "contouranalisiswidget.h"
#include "contourtrace.h"
#include "dialogcalibration.h"
#include "settings.h"
#include "ui_contouranalisiswidget.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QSettings>
#include <QtTest>

#include <memory>

namespace
{

// Builds a trace of 51 points, x from 0 to 5000 in steps of 100 and y = x/10, then postProcesses
// it so the widget can show it. The count of 51 is what the curve check expects.
std::unique_ptr<ContourTrace> makeTrace()
{
    auto t = std::make_unique<ContourTrace>();
    t->preparedPoints = true;
    t->setType(AT_CONTOUR);
    for (int i = 0; i <= 50; ++i) {
        QVector<double> row = {i * 100.0, i * 10.0, 0.0};
        t->appendPoint(row);
    }
    t->postProcess();
    return t;
}

// Gives every listed console the defaults and puts the edited fields at known values (both radii
// 20, bias 0, ratio 1, no upload). Saving puts the same values into the file, so a later test can
// see that nothing more reached it.
void resetSettings(const QStringList& consoles, const QString& current)
{
    Settings& s = Settings::instance();
    s.consoles = consoles;
    s.consoleCalibrations.clear();
    for (const QString& c : consoles)
        s.consoleCalibrations[c] = defaultConsoleCalibration();
    s.current_console = current;
    s.tool_head_radius_down = 20.0;
    s.tool_head_radius_up = 20.0;
    s.needle_bias = 0.0;
    s.x_axis_compression_ratio = 1.0;
    s.upload_device_settings = false;
    s.save();
}

// Members are destroyed in reverse order, so the dialog and the widget it holds go before the
// trace they point at.
struct Fixture {
    std::unique_ptr<ContourTrace> trace = makeTrace();
    DialogCalibration dialog;
    ContourAnalisisWidget* window = nullptr;
    Ui::ContourAnalisisWidget* ui = nullptr;

    Fixture()
    {
        auto* layout = new QVBoxLayout;
        // Once the layout is set on the dialog, the widget is parented to the dialog and deleted
        // with it.
        window = new ContourAnalisisWidget(&dialog, true);
        window->setTraces({trace.get()});
        layout->addWidget(window);
        dialog.setWidget(window);
        dialog.setLayout(layout);
        // form() exposes the widget's generated controls, so the tests change values through the
        // spin boxes and check boxes as a user would.
        ui = window->form();
        dialog.show();
    }
};

int chooserCalls = 0;
// Replaces the console chooser with a stub and resets the call count. An empty name acts as a
// cancelled dialog and returns false. Any other name is appended to the list and handed back as
// the choice.
void answerConsole(const QString& name)
{
    chooserCalls = 0;
    consoleChooser() = [name](QWidget*, QString* chosen) {
        ++chooserCalls;
        if (name.isEmpty())
            return false;
        Settings::instance().consoles << name; // as the real dialog leaves the list
        *chosen = name;
        return true;
    };
}

} // namespace

class TestCalibration : public QObject
{
    Q_OBJECT

private slots:
    // Set once for every test. It makes the spin boxes format numbers with the Russian decimal
    // comma.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia)); }

    void valuesByName()
    {
        Settings& s = Settings::instance();
        const ContourCalibrationValues saved = ContourCalibrationValues::fromSettings(s);
        // Distinct values, so a field written into its neighbour shows.
        ContourCalibrationValues v;
        // Each field gets its value after a step of 1.0, so the list yields 2.5, 3.5 and so on up
        // to 12.5 in order. This puts rackPerpendicular at 9.5 and roughnessRatio at 12.5.
        double next = 1.5;
        for (double* f :
             {&v.toolHeadRadiusDown, &v.toolHeadRadiusUp, &v.doubleSidedProbeHigh, &v.needleBias,
              &v.xAxisCompressionRatio, &v.yAxisCompressionRatio, &v.displacementCoefficient,
              &v.rackPerpendicular, &v.referenceBallRadius, &v.roughnessReferenceValue, &v.roughnessRatio})
            *f = (next += 1.0);
        v.gaussFilterDisabled = false;
        v.radiusEliminationDisabled = true;
        v.writeTo(s);
        QCOMPARE(s.tool_head_radius_down, 2.5);
        QCOMPARE(s.rack_prpendicular, 9.5);
        QCOMPARE(s.roughness_ratio, 12.5);
        QVERIFY(!s.is_disabled_gauss_filter);
        const ContourCalibrationValues back = ContourCalibrationValues::fromSettings(s);
        // The console set is the down and up radii, the double-sided probe height, the needle bias
        // and the roughness ratio, in that order.
        QCOMPARE(back.consoleVector(), (QVector<double>{2.5, 3.5, 4.5, 5.5, 12.5}));
        QVERIFY(!back.instrumentCoefficientsDiffer(v));

        // Only the instrument's own coefficients ask for an upload.
        ContourCalibrationValues w = v;
        w.needleBias = 0;
        w.referenceBallRadius = 0;
        // Needle bias and reference ball radius are not instrument coefficients, so changing them
        // asks for no upload. A change of 0.001 in rackPerpendicular does.
        QVERIFY(!w.instrumentCoefficientsDiffer(v));
        w.rackPerpendicular += 0.001;
        QVERIFY(w.instrumentCoefficientsDiffer(v));

        // A console set of fewer than five values is not taken.
        QVERIFY(!w.takeConsoleVector({1, 2, 3}));
        QCOMPARE(w.toolHeadRadiusDown, 2.5);
        // Six values are accepted: the first five are taken and the sixth is ignored.
        QVERIFY(w.takeConsoleVector({1, 2, 3, 4, 5, 6}));
        QCOMPARE(w.consoleVector(), (QVector<double>{1, 2, 3, 4, 5}));
        // Restoring the saved values keeps this test's numbers out of the tests that follow.
        saved.writeTo(s);
    }

    void editReachesSettingsAndTraces()
    {
        resetSettings({"A"}, "A");
        Fixture f;
        QVERIFY(f.window->isCalibrationSaved());
        f.ui->downHeadRadiusSpinBox->setValue(25.0);
        f.ui->xAxisCompressionRatioSpinBox->setValue(1.25);
        f.ui->referenceBallRadiusSpinBox->setValue(10.0);
        f.ui->enableGaussFilterCheckBox->setChecked(!f.ui->enableGaussFilterCheckBox->isChecked());
        const Settings& s = Settings::instance();
        // Each edit goes straight to the settings and to the trace, but marks the calibration
        // unsaved.
        QVERIFY(!f.window->isCalibrationSaved());
        QCOMPARE(s.tool_head_radius_down, 25.0);
        QCOMPARE(f.trace->toolHeadRadiusDown, 25.0);
        QCOMPARE(s.x_axis_compression_ratio, 1.25);
        QCOMPARE(f.trace->xAxisCompressionRatio, 1.25);
        QCOMPARE(s.reference_ball_radius, 10.0);
        QCOMPARE(s.is_disabled_gauss_filter, f.ui->enableGaussFilterCheckBox->isChecked());
        // Nothing reached the file.
        QSettings file("settings.ini", QSettings::IniFormat);
        // resetSettings wrote 20, so the file still holding 20 shows the edit was not saved.
        QCOMPARE(file.value("calibration/tool_head_radius_down").toDouble(), 20.0);
        // The curve was redrawn from the reprocessed trace.
        QCOMPARE(f.window->traceCurves().at(0)->dataCount(), 51);
    }

    void discardRestoresSettingsKeepsTraces()
    {
        resetSettings({"A"}, "A");
        Fixture f;
        const bool gauss = Settings::instance().is_disabled_gauss_filter;
        f.ui->downHeadRadiusSpinBox->setValue(30.0);
        f.ui->enableGaussFilterCheckBox->setChecked(!f.ui->enableGaussFilterCheckBox->isChecked());
        bool asked = false;
        // The stub answers "Не сохранять". The settings then roll back, while the trace keeps the
        // edited 30 and is not restored.
        DialogCalibration::askSaveChanges = [&]() {
            asked = true;
            return false; // "Не сохранять"
        };
        f.dialog.reject();
        QVERIFY(asked);
        QVERIFY(!f.dialog.isVisible());
        const Settings& s = Settings::instance();
        QCOMPARE(s.tool_head_radius_down, 20.0);
        QCOMPARE(s.is_disabled_gauss_filter, gauss);
        QCOMPARE(f.trace->toolHeadRadiusDown, 30.0);
        QVERIFY(f.window->isCalibrationSaved());
    }

    void closingUneditedAsksNothing()
    {
        resetSettings({"A"}, "A");
        Fixture f;
        // Without edits, closing must not ask. qFatal aborts the run if the question appears.
        DialogCalibration::askSaveChanges = []() {
            qFatal("asked");
            return false;
        };
        f.dialog.reject();
        QVERIFY(!f.dialog.isVisible());
    }

    // The upload flag follows only whether an instrument coefficient differs from the stored one
    // at save time. The radius alone does not set it. Moving the ratio to 1.5 and back to 1.0 sets
    // nothing, because values are compared, not the edit history.
    void saveUnderCurrentConsole_data()
    {
        QTest::addColumn<bool>("changeCoefficient");
        QTest::addColumn<bool>("changeBack");
        QTest::addColumn<bool>("upload");
        QTest::newRow("radius only") << false << false << false;
        QTest::newRow("x ratio") << true << false << true;
        QTest::newRow("x ratio changed back") << true << true << false;
    }
    void saveUnderCurrentConsole()
    {
        QFETCH(bool, changeCoefficient);
        QFETCH(bool, changeBack);
        QFETCH(bool, upload);
        resetSettings({"A", "B"}, "B");
        // The stub would cancel if it were called. chooserCalls staying 0 shows that a valid
        // current console is used without asking.
        answerConsole(QString());
        Fixture f;
        f.ui->downHeadRadiusSpinBox->setValue(21.0);
        if (changeCoefficient)
            f.ui->xAxisCompressionRatioSpinBox->setValue(1.5);
        if (changeBack)
            f.ui->xAxisCompressionRatioSpinBox->setValue(1.0);
        f.ui->savePushButton->click();
        QCOMPARE(chooserCalls, 0);
        QVERIFY(!f.dialog.isVisible());
        const Settings& s = Settings::instance();
        QCOMPARE(s.consoleCalibrations.value("B").value(0), 21.0);
        QCOMPARE(s.consoleCalibrations.value("A").value(0), 20.0);
        QCOMPARE(s.upload_device_settings, upload);
        QSettings file("settings.ini", QSettings::IniFormat);
        // "B" is second in the list, so it is written under p_1.
        QCOMPARE(file.value("consoles/p_1/tool_head_radius_down").toDouble(), 21.0);
        QCOMPARE(file.value("calibration/upload_device_settings").toBool(), upload);
    }

    // No console, or a current console that is not in the list: the console is asked for;
    // cancelling keeps the dialog open with its changes unsaved.
    void saveAsksForConsole_data()
    {
        QTest::addColumn<QStringList>("consoles");
        QTest::addColumn<QString>("current");
        QTest::newRow("empty list") << QStringList() << "No console";
        QTest::newRow("current not listed") << QStringList{"A"} << "Z";
    }
    void saveAsksForConsole()
    {
        QFETCH(QStringList, consoles);
        QFETCH(QString, current);
        resetSettings(consoles, current);
        Fixture f;
        f.ui->needleBiasSpinBox->setValue(0.5);

        // A cancelled choice leaves the dialog open and the edits unsaved.
        answerConsole(QString());
        f.ui->savePushButton->click();
        QCOMPARE(chooserCalls, 1);
        QVERIFY(f.dialog.isVisible());
        QVERIFY(!f.window->isCalibrationSaved());

        answerConsole("K");
        f.ui->savePushButton->click();
        // answerConsole reset the count, so 1 means one question for this second save.
        QCOMPARE(chooserCalls, 1);
        QVERIFY(!f.dialog.isVisible());
        const Settings& s = Settings::instance();
        QCOMPARE(s.current_console, QString("K"));
        // Index 3 of a console set is the needle bias.
        QCOMPARE(s.consoleCalibrations.value("K").value(3), 0.5);
        QSettings file("settings.ini", QSettings::IniFormat);
        QCOMPARE(file.value("consoles/current_console").toString(), QString("K"));
    }

    void saveAsAlwaysAsks()
    {
        resetSettings({"A"}, "A");
        Fixture f;
        f.ui->upperHeadRadiusSpinBox->setValue(18.0);
        answerConsole(QString());
        // "Сохранить как" asks even though "A" is a valid current console. Cancelling keeps the
        // dialog open.
        f.ui->saveAsPushButton->click();
        QCOMPARE(chooserCalls, 1);
        QVERIFY(f.dialog.isVisible());
        answerConsole("B");
        f.ui->saveAsPushButton->click();
        QVERIFY(!f.dialog.isVisible());
        QCOMPARE(Settings::instance().consoleCalibrations.value("B").value(1), 18.0);
        QCOMPARE(Settings::instance().consoleCalibrations.value("A").value(1), 20.0);
    }

    void rejectWithSaveAnswerSaves()
    {
        resetSettings({"A"}, "A");
        Fixture f;
        f.ui->downHeadRadiusSpinBox->setValue(22.0);
        // Answering "save" saves under the current console "A" without asking; the stub would
        // cancel if it were called.
        DialogCalibration::askSaveChanges = []() { return true; };
        answerConsole(QString());
        f.dialog.reject();
        QVERIFY(!f.dialog.isVisible());
        QCOMPARE(Settings::instance().consoleCalibrations.value("A").value(0), 22.0);
    }

    void openRefusesWithoutTraces()
    {
        bool opened = false;
        calibrationDialogOpened = [&](DialogCalibration*) { opened = true; };
        // With no traces the dialog is never opened, so the hook is not called.
        openContourCalibrationDialog(nullptr, {});
        QVERIFY(!opened);
        auto trace = makeTrace();
        calibrationDialogOpened = [&](DialogCalibration* d) {
            opened = true;
            QCOMPARE(d->windowTitle(), QString("Калибровка"));
            // The zero-delay timer rejects the dialog once events are processed, letting the open
            // call return.
            QTimer::singleShot(0, d, [d]() { d->reject(); });
        };
        openContourCalibrationDialog(nullptr, {trace.get()});
        QVERIFY(opened);
        // Clearing the hook keeps it from firing in later tests.
        calibrationDialogOpened = nullptr;
    }
};

QTEST_MAIN(TestCalibration)
#include "tst_calibration.moc"
