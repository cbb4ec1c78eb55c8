// Guards against the settings dialog writing the wrong fields, showing the wrong widgets for an
// instrument, storing the developer code, letting the service functions past a wrong, empty or
// cancelled password, refusing a password or a calibration without saying why, or calibrating
// on a trace deleted while the dialog was open, or opening the service-password window too
// narrow for its title.
#include "contourtrace.h"
#include "devicecontrolwidget.h"
#include "paneltestrig.h"
#include "profileanalisiswidget.h"
#include "prompts.h"
#include "referenceradialog.h"
#include "sessioninsides.h"
#include "settings.h"
#include "settingsdialog.h"
#include "shellservices.h"
#include "termitedialog.h"
#include "testfiles.h"
#include "ui_settingsdialog.h"
#include "usersdialog.h"

#include <QDir>
#include <QInputDialog>
#include <QLineEdit>
#include <QSettings>
#include <QTimer>
#include <QtTest>

// Each test drives a real SettingsDialog with the prompts() seam swapped for recorders, so nested
// dialogs, message boxes and password prompts are logged instead of shown. init() resets that
// seam, the shell services and the stored settings before every test and every data row.
class TestSettingsDialog : public QObject
{
    Q_OBJECT

    QList<QDialog*> m_runs; // dialogs run through the exec seam (valid while their owner lives)
    // Filled by the exec seam alongside m_runs but cleared only in init(), so it keeps every
    // dialog class run in a test even after a test clears m_runs or installs an exec seam that
    // records only here.
    QStringList m_kinds;    // their class names
    // The warning and critical seams write here in the same form, so a test checks the text
    // without telling the two kinds of box apart.
    QStringList m_messages; // warnings and critical boxes, as "title|text"
    // One title per prompt call. An empty list means the dialog refused before asking.
    QStringList m_asked;    // password prompts, by title

    // The fake prompt writes text into the output argument even when it returns false. The
    // "cancelled with the right text" rows therefore check that the dialog obeys the return value
    // and not only the typed text.
    void answerPassword(bool accept, const QString& text)
    {
        prompts().password = [this, accept, text](QWidget*, const QString& title, const QString&,
                                                  Qt::WindowFlags, QString* typed) {
            m_asked << title;
            *typed = text;
            return accept;
        };
    }

    // Takes scaleXResolutionSpinBox as the reference and compares six more developer-only widgets
    // against it. isHidden() reads each widget's own hidden flag, so the check works on a dialog
    // that is never shown. It returns true only when all seven are visible and false when all
    // seven are hidden.
    static bool developerWidgetsShown(SettingsDialog& d)
    {
        auto* ui = d.form();
        const bool shown = ui->scaleXResolutionSpinBox->isHidden() == false;
        for (QWidget* w :
             {static_cast<QWidget*>(ui->scaleZResolutionSpinBox),
              static_cast<QWidget*>(ui->scaleRResolutionSpinBox),
              static_cast<QWidget*>(ui->scaleXResolutionLabel), static_cast<QWidget*>(ui->demoCheckBox),
              static_cast<QWidget*>(ui->termitePushButton), static_cast<QWidget*>(ui->termteLabel)})
            if (w->isHidden() == shown) // this one differs from the first
                return !shown;          // mixed: report the opposite so the caller's check fails
        return shown;
    }

private slots:
    // Runs once before all tests and sets the default locale that every dialog built later
    // inherits.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia)); }

    void init()
    {
        m_runs.clear();
        m_kinds.clear();
        m_messages.clear();
        m_asked.clear();
        // Clears any seam a previous test installed before setting the recorders below.
        prompts().reset();
        // Every nested dialog is recorded and reported as rejected at once, so no modal loop
        // starts. Tests that need an accepted dialog replace this seam themselves.
        prompts().exec = [this](QDialog* d) {
            m_runs << d;
            m_kinds << d->metaObject()->className();
            return int(QDialog::Rejected);
        };
        prompts().warning = [this](QWidget*, const QString& t, const QString& x) {
            m_messages << t + "|" + x;
        };
        prompts().critical = [this](QWidget*, const QString& t, const QString& x) {
            m_messages << t + "|" + x;
        };
        // Restores the default services, so a device or openContourCalibration seam set by one
        // test does not reach the next.
        shellServices() = ShellServices();
        // Written through changeAndSave, so the ini file also starts from these values. Tests that
        // read the file compare against this baseline, for example graph_color "#0048ba" and
        // factory_name "Завод".
        Settings::instance().changeAndSave([](Settings& s) {
            s.device_type = AT_CONTOUR;
            s.is_developer_mode = false;
            s.factory_name = "Завод";
            s.power_pressing = 1;
            s.axis_unit = 0;
            s.graph_color = "#0048ba";
        });
    }

    // Types "9567" one key at a time into the cleared organisation field and traces the state
    // after each key. After "9" and "95" developer mode is off and the text is saved as the name.
    // After "956" developer mode turns on and the file keeps "Завод". After "9567" developer mode
    // is off again and "9567" is stored.
    void typingTheDeveloperCode()
    {
        SettingsDialog d(nullptr, {});
        d.form()->facoryNameLineEdit->clear();
        QVERIFY(!developerWidgetsShown(d));
        // One entry per keystroke: only the third prefix, "956", turns developer mode on.
        const QList<bool> expected{false, false, true, false};
        const QString typed = "9567";
        for (int i = 0; i < typed.size(); ++i) {
            QTest::keyClick(d.form()->facoryNameLineEdit, typed[i].toLatin1());
            QCOMPARE(Settings::instance().is_developer_mode, expected[i]);
            QCOMPARE(developerWidgetsShown(d), expected[i]);
            // Every keystroke is saved at once; the developer code itself never is.
            QSettings ini(Settings::instance().filePath(), QSettings::IniFormat);
            QCOMPARE(ini.value("servise/is_developer_mode").toBool(), expected[i]);
            const QString stored = ini.value("servise/factory_name").toString();
            // When developer mode is on, the stored name is the one read when the dialog opened,
            // not the typed prefix.
            QCOMPARE(stored, expected[i] ? QString("Завод") : typed.left(i + 1));
        }
        // Back to the code and OK: the organisation name stays what it was when the dialog opened.
        QTest::keyClick(d.form()->facoryNameLineEdit, Qt::Key_Backspace);
        // Backspace turns "9567" back into "956", which re-enables developer mode before
        // accepting.
        QVERIFY(Settings::instance().is_developer_mode);
        d.accept();
        QCOMPARE(Settings::instance().factory_name, QString("Завод"));
        QVERIFY(Settings::instance().is_developer_mode);
        QSettings ini(Settings::instance().filePath(), QSettings::IniFormat);
        // Guards the loop below against passing on an empty file.
        QVERIFY(!ini.allKeys().isEmpty());
        for (const QString& k : ini.allKeys())
            QVERIFY2(ini.value(k).toString() != "956", qPrintable(k));
    }

    void developerModeStoredShowsWidgetsAtOnce()
    {
        // changeUnsaved changes only the in-memory settings. The dialog reads those when it is
        // built, so the widgets appear without any typing.
        Settings::instance().changeUnsaved([](Settings& s) { s.is_developer_mode = true; });
        SettingsDialog d(nullptr, {});
        QVERIFY(developerWidgetsShown(d));
        // The field shows the stored organisation name, not a code.
        QCOMPARE(d.form()->facoryNameLineEdit->text(), QString("Завод"));
    }

    // Only AT_PROFILE turns the first button into "Калибровка" and hides the contour rows. Both
    // contour kinds behave the same way.
    void instrumentKindDecidesWidgets_data()
    {
        QTest::addColumn<int>("deviceType");
        QTest::addColumn<QString>("firstButton");
        QTest::addColumn<bool>("contourRows");
        QTest::newRow("profile") << int(AT_PROFILE) << "Калибровка" << false;
        QTest::newRow("contour") << int(AT_CONTOUR) << "Настройка консоли" << true;
        QTest::newRow("contour profile") << int(AT_CONTOUR_PROFILE) << "Настройка консоли" << true;
    }
    void instrumentKindDecidesWidgets()
    {
        QFETCH(int, deviceType);
        QFETCH(QString, firstButton);
        QFETCH(bool, contourRows);
        Settings::instance().changeUnsaved([&](Settings& s) { s.device_type = deviceType; });
        SettingsDialog d(nullptr, {});
        auto* ui = d.form();
        QCOMPARE(ui->consoleSettingsButton->text(), firstButton);
        QCOMPARE(ui->consoleButton->isHidden() == false, contourRows);
        QCOMPARE(ui->alternativeControlCheckBox->isHidden() == false, contourRows);
        QCOMPARE(ui->pressingPowerComboBox->isHidden() == false, contourRows);
        QCOMPARE(ui->pressingPowerLabel->isHidden() == false, contourRows);
        QCOMPARE(ui->askBeforeChangeFilterCheckBox->isHidden() == false, !contourRows);
        QCOMPARE(ui->paramsSettingsPushButton->isHidden() == false, !contourRows);
        QVERIFY(ui->openUsersDialog->isHidden() == false);
        // The dialog opens on the second toolbox page whatever the instrument.
        QCOMPARE(ui->toolBox->currentIndex(), 1);
    }

    void okWritesFieldsCancelWritesNothing()
    {
        Settings& s = Settings::instance();
        // Power 3 corresponds to the combo entry "30 мН (3 грамм)" checked below.
        s.changeUnsaved([](Settings& c) { c.power_pressing = 3; });
        const auto power = [&s] { return s.read([](const Settings& c) { return c.power_pressing; }); };
        // The log is shared across tests, so the count before this test is the base for the
        // exactly-one-more check at the end.
        const int acceptedBefore = logLines().filter("INFO: Accept settings").size();
        {
            SettingsDialog d(nullptr, {});
            QCOMPARE(d.form()->pressingPowerComboBox->currentText(), QString("30 мН (3 грамм)"));
            d.form()->pressingPowerComboBox->setCurrentIndex(0);
            d.form()->axisUnit->setCurrentIndex(2);
            d.form()->anglesInDoubleCB->setChecked(true);
            // Rejecting must drop all three edits: power stays 3, the axis unit stays 0, and the
            // angle format stays off.
            d.reject();
        }
        QCOMPARE(power(), 3);
        QCOMPARE(s.axis_unit, 0);
        QVERIFY(!s.angles_in_deg);
        {
            SettingsDialog d(nullptr, {});
            d.form()->pressingPowerComboBox->setCurrentIndex(0);
            d.form()->axisUnit->setCurrentIndex(1);
            d.form()->standartisationComboBox->setCurrentIndex(1);
            // Index 0 of the pressing combo maps to power 1 and index 1 of axisUnit to unit 1.
            // Both are checked in memory and in the file.
            d.accept();
        }
        QCOMPARE(power(), 1);
        QCOMPARE(s.axis_unit, 1);
        QCOMPARE(s.standartisation_value, 1);
        QSettings ini(s.filePath(), QSettings::IniFormat);
        QCOMPARE(ini.value("device/power_pressing").toInt(), 1);
        // Changes are logged when they happen.
        QVERIFY(logLines().filter("INFO: axisUnit change value to микрометрах").size() >= 1);
        QVERIFY(logLines().filter("INFO: needlePressingComboBox change value to 10 мН (1 грамм)").size() >=
                1);
        // The two dialogs add exactly one accept entry: the rejected dialog logs none.
        QVERIFY(logLines().filter("INFO: Accept settings").size() == acceptedBefore + 1);
    }

    void colourGoesToStoreAtOnceFileAtNextSave()
    {
        // The colour picker seam returns a fixed colour instead of opening a picker.
        prompts().color = [](const QColor&, QWidget*, const QString&) { return QColor("#AABBCC"); };
        {
            SettingsDialog d(nullptr, {});
            QCOMPARE(d.form()->graphColorWidget->color, QColor("#0048ba"));
            QMouseEvent e(QEvent::MouseButtonPress, QPointF(5, 5), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
            // A left press on the colour widget opens the picker. The new colour is stored in
            // memory at once, even though the dialog is then rejected.
            QApplication::sendEvent(d.form()->graphColorWidget, &e);
            d.reject();
        }
        // Stored in lower case, as QColor::name() gives it.
        QCOMPARE(Settings::instance().graph_color, QString("#aabbcc"));
        QSettings ini(Settings::instance().filePath(), QSettings::IniFormat);
        // The file still holds the baseline from init(), because nothing saved since the pick.
        QCOMPARE(ini.value("preferenses/graph_color").toString(), QString("#0048ba"));
    }

    // Only an accepted prompt with the exact text opens the users dialog. A cancelled prompt fails
    // even with the right text.
    void usersDialogPasswordGate_data()
    {
        QTest::addColumn<bool>("accept");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("opens");
        QTest::newRow("right") << true << "9306" << true;
        QTest::newRow("wrong") << true << "9305" << false;
        QTest::newRow("empty") << true << "" << false;
        QTest::newRow("cancelled with the right text") << false << "9306" << false;
        QTest::newRow("cancelled with a wrong text") << false << "1" << false;
    }
    void usersDialogPasswordGate()
    {
        QFETCH(bool, accept);
        QFETCH(QString, typed);
        QFETCH(bool, opens);
        answerPassword(accept, typed);
        SettingsDialog d(nullptr, {});
        // On a contour instrument the console button asks for the service password first.
        d.form()->consoleButton->click();
        QCOMPARE(m_asked, QStringList{"Сервис-пароль"});
        QCOMPARE(m_runs.size(), opens ? 1 : 0);
        // A refused password says why nothing opened; a cancelled prompt says nothing.
        const QStringList refused{"Неверный пароль|Пароль указан в руководстве по эксплуатации"};
        // The refusal box appears only for an accepted prompt with a wrong or empty text.
        QCOMPARE(m_messages, accept && !opens ? refused : QStringList());
        if (opens) {
            auto* users = qobject_cast<UsersDialog*>(m_runs.first());
            QVERIFY(users);
            // The console button opens the users dialog in mode 0, as a child of the settings
            // dialog, without a help button in its title bar.
            QCOMPARE(users->mode(), 0);
            QCOMPARE(users->parent(), &d);
            QVERIFY(!(users->windowFlags() & Qt::WindowContextHelpButtonHint));
        }
        m_runs.clear();
        // The same fake answer still applies, so this button is gated the same way and opens mode
        // 1 only when the password is right.
        d.form()->openUsersDialog->click();
        QCOMPARE(m_runs.size(), opens ? 1 : 0);
        if (opens)
            QCOMPARE(qobject_cast<UsersDialog*>(m_runs.first())->mode(), 1);
    }

    void passwordWindowWideEnoughForItsTitle()
    {
        // The toolkit's own prompt, shown and answered by a timer.
        Prompts defaults;
        // Takes only the default password prompt, so exec, warning and critical stay recorded.
        defaults.reset();
        prompts().password = defaults.password;
        SettingsDialog d(nullptr, {});
        // Shown so the prompt opens over a visible parent and can be found as the active modal
        // widget.
        d.show();
        QString title;
        int width = 0, titleRoom = 0;
        bool masked = false;
        // The click below blocks inside the prompt's own loop. A zero-delay timer therefore fires
        // while the prompt is open, reads it and cancels it.
        QTimer::singleShot(0, [&]() {
            auto* prompt = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
            QVERIFY(prompt);
            QTRY_VERIFY(prompt->isVisible());
            title = prompt->windowTitle();
            width = prompt->width();
            QFont bold = prompt->font();
            bold.setBold(true);
            // The title in a bold title-bar font beside the title bar's icon and three buttons.
            titleRoom = QFontMetrics(bold).horizontalAdvance(title) + 3 * 24 + 24;
            masked = prompt->textEchoMode() == QLineEdit::Password;
            prompt->reject();
        });
        d.form()->openUsersDialog->click();
        QCOMPARE(title, QString("Сервис-пароль"));
        QVERIFY(masked);
        QVERIFY2(width >= titleRoom, qPrintable(QString("%1 < %2").arg(width).arg(titleRoom)));
        QVERIFY(m_runs.isEmpty()); // cancelled: nothing opened
    }

    void contourCalibrationGate_data()
    {
        QTest::addColumn<bool>("withTrace");
        QTest::addColumn<bool>("accept");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("opens");
        const QString noTrace = "Ошибка|Нет трассы для калибровки. Откройте или запишите хотя бы одну трассу";
        // With no trace the dialog refuses before asking for the password.
        QTest::newRow("no trace") << false << true << "9306" << false << noTrace << false;
        QTest::newRow("right") << true << true << "9306" << true << "" << true;
        QTest::newRow("wrong") << true << true << "1111" << true
                               << "Неверный пароль|Пароль указан в руководстве по эксплуатации" << false;
        QTest::newRow("empty") << true << true << "" << true
                               << "Неверный пароль|Пароль указан в руководстве по эксплуатации" << false;
        QTest::newRow("cancelled") << true << false << "9306" << true << "" << false;
    }
    void contourCalibrationGate()
    {
        QFETCH(bool, withTrace);
        QFETCH(bool, accept);
        QFETCH(QString, typed);
        QFETCH(bool, asked);
        QFETCH(QString, message);
        QFETCH(bool, opens);
        ContourTrace trace;
        QList<TraceRef> traces;
        if (withTrace)
            traces << &trace;
        QList<QList<TraceRef>> calibrations;
        // Records each call's traces, then stands in for the calibration writing axis_unit 2
        // itself, so the test can see whether the dialog re-reads the stored settings.
        shellServices().openContourCalibration = [&](QWidget*, const QList<TraceRef>& t) {
            calibrations << t;
            // The calibration saves its own values; the dialog shows what is stored afterwards.
            Settings::instance().changeUnsaved([](Settings& s) { s.axis_unit = 2; });
        };
        answerPassword(accept, typed);
        // The lookup lambda captures traces by reference, so the dialog sees the list as it is at
        // click time.
        SettingsDialog d(nullptr, [&] { return traces; });
        // An edit that has not been accepted.
        d.form()->axisUnit->setCurrentIndex(1); // not yet accepted
        QTest::mouseClick(d.form()->consoleSettingsButton, Qt::LeftButton);
        QCOMPARE(m_asked.size(), asked ? 1 : 0);
        if (asked)
            QCOMPARE(m_asked.first(), QString("Система безопасности"));
        QCOMPARE(m_messages, message.isEmpty() ? QStringList() : QStringList{message});
        QCOMPARE(calibrations.size(), opens ? 1 : 0);
        if (opens) {
            QCOMPARE(calibrations.first(), traces);
            // After a calibration the dialog shows the stored value 2, which replaces the
            // unaccepted index 1.
            QCOMPARE(d.form()->axisUnit->currentIndex(), 2);
        } else {
            // Without a calibration the unaccepted edit stays in the combo box.
            QCOMPARE(d.form()->axisUnit->currentIndex(), 1);
        }
    }

    // The demonstration cycle removes the oldest trace while the dialog is open (here: while it
    // asks for the password). The calibration gets the traces still there, each read through its
    // pointer; with none left, the no-trace warning.
    void calibrationOnTheTracesStillThere()
    {
        DeviceTiming quiet;
        // A one-hour first search keeps the device from probing ports during the test. The port
        // list is empty anyway.
        quiet.firstSearchMs = 3600000;
        ProfileAnalisisWidget window(
            nullptr, [] { return std::vector<PortDescription>{}; }, quiet);
        // Two traces of 200 points each. The point count lets the calibration seam show that it
        // read live trace data.
        QVector<double> x, y;
        for (int i = 0; i < 200; ++i) {
            x << i * 10.0;
            y << 100.0 + (i % 20);
        }
        window.addJoinedTrace({x, y});
        window.addJoinedTrace({x, y});
        const QList<int> ids = SessionInsides::traces(window.session()).keys();
        QList<int> calibrated;
        // Records each trace's id and point count, read through the reference at calibration time.
        shellServices().openContourCalibration = [&](QWidget*, const QList<TraceRef>& t) {
            for (const TraceRef& trace : t)
                calibrated << trace->id << int(trace->getData()->at(0).size());
        };
        // Emitting deleteAllTrace during the prompt removes one trace while the password is being
        // asked. The dialog must look the traces up again after the prompt.
        prompts().password = [&](QWidget*, const QString&, const QString&, Qt::WindowFlags, QString* typed) {
            emit window.deviceControlWidget()->deleteAllTrace();
            *typed = "9306";
            return true;
        };

        // visibleTraceLookup gives the dialog the window's current traces at each call.
        SettingsDialog d(nullptr, window.visibleTraceLookup());
        QTest::mouseClick(d.form()->consoleSettingsButton, Qt::LeftButton);
        QCOMPARE(SessionInsides::traces(window.session()).keys(), QList<int>{ids.at(1)});
        // Only the second trace, with all 200 points, reaches the calibration, and no warning is
        // shown.
        QCOMPARE(calibrated, (QList<int>{ids.at(1), 200}));
        QVERIFY(m_messages.isEmpty());

        calibrated.clear();
        // The second click starts with one trace, so the prompt is asked. The prompt then deletes
        // that trace, and the lookup after it finds none and shows the no-trace warning.
        QTest::mouseClick(d.form()->consoleSettingsButton, Qt::LeftButton);
        QVERIFY(SessionInsides::traces(window.session()).isEmpty());
        QVERIFY(calibrated.isEmpty());
        QCOMPARE(m_messages,
                 QStringList{"Ошибка|Нет трассы для калибровки. Откройте или запишите хотя бы одну трассу"});
    }

    void referenceRaReachesInstrument()
    {
        PanelRig::storeSettings(0, 1, 1);
        // A simulated profile instrument whose device the dialog reaches through the device seam
        // set below.
        PanelRig rig(SimulatedInstrument::Kind::Profile);
        QVERIFY(rig.connect(AT_PROFILE));
        Settings& s = Settings::instance();
        s.changeUnsaved([](Settings& c) {
            c.device_type = AT_PROFILE;
            c.calibration_Ra_value = 1.0;
        });
        shellServices().device = [&] { return rig.panel->device(); };

        SettingsDialog d(nullptr, {});
        QCOMPARE(d.form()->consoleSettingsButton->text(), QString("Калибровка"));
        // "Отмена": nothing changes, nothing is sent.
        QTest::mouseClick(d.form()->consoleSettingsButton, Qt::LeftButton);
        QCOMPARE(m_kinds, QStringList{"ReferenceRaDialog"});
        QCOMPARE(s.calibration_Ra_value, 1.0);

        // "Принять" with 2,5 µm: stored, saved and the calibration command goes out.
        prompts().exec = [](QDialog* dialog) {
            auto* ra = qobject_cast<ReferenceRaDialog*>(dialog);
            ra->valueSpinBox->setValue(2.5);
            ra->acceptButton->click();
            return dialog->result();
        };
        // Clears earlier traffic, so the wait below sees only what this calibration sends.
        rig.sim.clearReceived();
        QTest::mouseClick(d.form()->consoleSettingsButton, Qt::LeftButton);
        QCOMPARE(s.calibration_Ra_value, 2.5);
        QSettings ini(s.filePath(), QSettings::IniFormat);
        QCOMPARE(ini.value("calibration/calibration_Ra_value").toDouble(), 2.5);
        QTRY_VERIFY_WITH_TIMEOUT(!rig.sim.received().isEmpty(), 5000);
        QVERIFY(logLines().filter("INFO: Calibration").size() >= 1);

        // The command console opens on the same instrument in developer mode.
        s.is_developer_mode = true;
        SettingsDialog dev(nullptr, {});
        m_runs.clear();
        // Records only the kind, so the list keeps "ReferenceRaDialog" from the first click and
        // adds the console dialog.
        prompts().exec = [this](QDialog* dialog) {
            m_kinds << dialog->metaObject()->className();
            return int(QDialog::Rejected);
        };
        QTest::mouseClick(dev.form()->termitePushButton, Qt::LeftButton);
        QCOMPARE(m_kinds, (QStringList{"ReferenceRaDialog", "TermiteDialog"}));
    }

    // A profile calibration with no instrument (none known, or one not connected) keeps the
    // reference Ra and says that the calibration did not start.
    void referenceRaWithoutInstrument()
    {
        Settings& s = Settings::instance();
        s.changeUnsaved([](Settings& c) {
            c.device_type = AT_PROFILE;
            c.calibration_Ra_value = 1.0;
        });
        // The accepted value 3.2 must be stored even though no calibration starts.
        prompts().exec = [](QDialog* dialog) {
            auto* ra = qobject_cast<ReferenceRaDialog*>(dialog);
            ra->valueSpinBox->setValue(3.2);
            ra->acceptButton->click();
            return dialog->result();
        };
        const QString told = "Калибровка не запущена|Прибор не подключён. Эталонное значение Ra сохранено; "
                             "калибровку можно начать после подключения прибора";
        {
            // The default services give no device here.
            SettingsDialog d(nullptr, {});
            QTest::mouseClick(d.form()->consoleSettingsButton, Qt::LeftButton);
            QCOMPARE(m_messages, QStringList{told});
            QCOMPARE(s.calibration_Ra_value, 3.2);
        }
        m_messages.clear();
        DeviceTiming quiet = PanelRig::fastTiming();
        quiet.firstSearchMs = 3600000;
        // A device that never finds a port stays disconnected, which gives the same message as
        // having no device.
        Device absent([] { return std::vector<PortDescription>{}; }, quiet); // no port is ever opened
        shellServices().device = [&] { return &absent; };
        SettingsDialog d(nullptr, {});
        QTest::mouseClick(d.form()->consoleSettingsButton, Qt::LeftButton);
        QCOMPARE(m_messages, QStringList{told});
    }
};

// Builds the application object and runs every private slot in order, with init() before each.
QTEST_MAIN(TestSettingsDialog)
#include "tst_settingsdialog.moc"
