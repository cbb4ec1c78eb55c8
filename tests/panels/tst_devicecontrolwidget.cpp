// Guards against the instrument panel sending the wrong commands, or locking, unlocking and reporting the
// instrument wrongly.
#include "fastsettingswidget.h"
#include "paneltestrig.h"
#include "progressbar.h"
#include "signalcounter.h"
#include "ui_devicecontrolwidget.h"
#include "ui_fastsettingswidget.h"

#include <QFile>
#include <QLocale>
#include <QPushButton>

using Kind = SimulatedInstrument::Kind;

namespace
{
// Reads the settings file raw, so a test can tell whether anything was written to it; if the file
// can't be opened the read yields an empty array.
QByteArray settingsFile()
{
    QFile f(Settings::instance().filePath());
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

// Sends a left-button press or release straight to the widget's centre, so the button's own
// pressed and released handling runs as under a real mouse.
void mouse(QWidget* w, QEvent::Type type)
{
    const QPoint pos = w->rect().center();
    // The buttons state is the left button on a press and none on a release, as Qt reports it
    // after the button has gone up.
    QMouseEvent ev(type, pos, w->mapToGlobal(pos), Qt::LeftButton,
                   type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &ev);
}

// A point packet that carries the alarm byte `code` and the status byte `status`.
QByteArray alarm(int code, int status = 0)
{
    return SimulatedInstrument::contourPacket(0, 100, 0, status, code);
}

// Renders every icon at one fixed size, so two icons compare pixel by pixel rather than by
// identity.
QImage iconImage(const QIcon& icon)
{
    return icon.pixmap(64, 48).toImage();
}

// The eighteen widgets a trace locks, in the lock order.
QList<QWidget*> lockable(Ui::DeviceControlWidget* ui)
{
    // During a contour trace only the speed selector, its label and the stop button are expected
    // enabled among these; after the stop, all but the stop button.
    return {ui->startTraceButton,      ui->additionalTracePushButton,
            ui->xminusButton,          ui->xplusButton,
            ui->yplusButton,           ui->yminusButton,
            ui->zminusButton,          ui->zplusButton,
            ui->autoMinMaxCalibButton, ui->stopTraceButton,
            ui->traceLengthSpinBox,    ui->traceLengthLabel,
            ui->filterComboBox,        ui->filterLabel,
            ui->speedComboBox,         ui->speedLabel,
            ui->calibSensorPushButton, ui->calibrationPushButton};
}
} // namespace

class TestDeviceControlWidget : public QObject
{
    Q_OBJECT
private slots:
    // The expected status texts and units are Russian, so every test runs under this locale; the
    // speed item text is still expected with a dot as decimal separator.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia)); }

    // Before each test the stored speed, filter and length indices are reset to 2, 3 and 5, which
    // is why the start road reads "SX2PF4PL5" throughout.
    void init() { PanelRig::storeSettings(2, 3, 5); }

    // The empty port list keeps the panel from finding an instrument, so only what construction
    // itself does is seen.
    void constructionSendsAndSavesNothing()
    {
        const QByteArray before = settingsFile();
        DeviceControlWidget panel(
            nullptr, [] { return std::vector<PortDescription>{}; }, PanelRig::fastTiming());
        auto* ui = panel.form();
        // Index 2 of the four speed items maps to 1.0 through currentSpeed, while index 0 reads
        // 0.25 mm/s.
        QCOMPARE(ui->speedComboBox->currentIndex(), 2);
        QCOMPARE(ui->speedComboBox->count(), 4);
        QCOMPARE(ui->speedComboBox->itemText(0), QString("0.25 мм/c"));
        QCOMPARE(ui->speedComboBox->itemData(3).toInt(), 3);
        QCOMPARE(ui->filterComboBox->currentIndex(), 3);
        QCOMPARE(ui->traceLengthSpinBox->value(), 5);
        QCOMPARE(panel.currentSpeed(), 1.0);
        QVERIFY(!ui->stopTraceButton->isEnabled());
        QVERIFY(!ui->additionalTracePushButton->isEnabled());
        // The file bytes must be unchanged: loading the stored choices into the selectors must not
        // write them back.
        QCOMPARE(settingsFile(), before);
    }

    // Speed index 9 is past the four items and falls back to 0 (0.25); filter index -1 falls back
    // to 1.
    void storedIndexOutOfRangeFallsBack()
    {
        // A hand-edited settings file must not leave the selectors empty.
        PanelRig::storeSettings(9, -1, 5);
        DeviceControlWidget panel(
            nullptr, [] { return std::vector<PortDescription>{}; }, PanelRig::fastTiming());
        QCOMPARE(panel.form()->speedComboBox->currentIndex(), 0);
        QCOMPARE(panel.form()->filterComboBox->currentIndex(), 1);
        QCOMPARE(panel.currentSpeed(), 0.25);
        // The blocker keeps clear() from emitting an index change, so no save or command follows;
        // with no items left currentSpeed reads 0.0.
        const QSignalBlocker quiet(panel.form()->speedComboBox); // nothing to save or send here
        panel.form()->speedComboBox->clear();
        QCOMPARE(panel.currentSpeed(), 0.0);
    }

    void openingSendsSpeedZeroAndStatusTexts()
    {
        PanelRig rig;
        // Spies are attached before connecting so the first "connected" text and the first
        // quick-settings enable are captured at index 0.
        QSignalSpy texts(rig.panel.get(), &DeviceControlWidget::statusBarText);
        QSignalSpy fast(rig.panel.get(), &DeviceControlWidget::enableFastSettings);
        QVERIFY(rig.connect(AT_CONTOUR));
        const QString port = QString::fromStdString(rig.sim.portPath());
        QVERIFY(port.startsWith("/dev/"));
        QCOMPARE(texts.at(0).at(0).toString(), "Устройство " + port + " соединено");
        QCOMPARE(fast.at(0).at(0).toBool(), true);

        // The live line, once a second while the reader runs.
        rig.sim.send(SimulatedInstrument::contourPacket(250, 3000000, 5000, 0, 0));
        // The live line is expected to carry the x, z1 and z2 readings the panel takes from the
        // packet just sent.
        const QString live = "Устройство " + port + " с показателями x: 5мм , z1: 0.25 мм, z2: 3 мм";
        QTRY_VERIFY_WITH_TIMEOUT(!texts.isEmpty() && texts.last().at(0).toString() == live, 3000);

        // Losing the instrument during a trace disables the panel and the quick settings.
        emit rig.panel->form()->startTraceButton->released();
        // Exactly one data source is made for the started trace; the later checks prove the unplug
        // and replug make no second one.
        QCOMPARE(rig.providers.count(), 1);
        rig.sim.unplug();
        QTRY_VERIFY_WITH_TIMEOUT(!rig.panel->isEnabled(), 5000);
        QVERIFY(texts.contains(QVariantList{"Устройство не найдено"}));
        QCOMPARE(fast.last().at(0).toBool(), false);
        // ...and the instrument is found again, with the trace still counted as running: the
        // start button only repeats the choices.
        QVERIFY(rig.sim.replug());
        QTRY_VERIFY_WITH_TIMEOUT(rig.panel->isEnabled(), 8000);
        QVERIFY(rig.panel->isTraceRunning());
        // Waiting for the start-up exchange to end and then 300 ms more, before clearing, keeps
        // late start-up bytes out of what the repeated start is checked against.
        QVERIFY(rig.expect("CO", 5000)); // the start-up exchange is over
        QTest::qWait(300);
        rig.sim.clearReceived();
        emit rig.panel->form()->startTraceButton->released();
        // The choices are resent as speed 2, filter code 4 and length 5, but no trace start, since
        // the panel still counts the trace as running.
        QVERIFY(rig.expect("SX2PF4PL5"));
        QVERIFY(!rig.received("CS"));
        QCOMPARE(rig.providers.count(), 1);
    }

    void speedIsSavedAndSentAtOpen()
    {
        PanelRig rig;
        QSignalSpy texts(rig.panel.get(), &DeviceControlWidget::statusBarText);
        // Speed 0 is sent as the port opens even though the selector shows index 2, and before the
        // instrument is identified.
        QVERIFY(rig.expect("SX0", 8000)); // sent on opening, whatever the selector shows
        QVERIFY(rig.connect(AT_CONTOUR));
        // Identification alone sends no filter command.
        QCOMPARE(rig.sim.countReceived("PF"), 0);
        QComboBox* speed = rig.panel->form()->speedComboBox;
        // The window has to be shown and active for the selector to take focus, which the test
        // needs to see it lose focus after the change.
        rig.panel->show();
        QVERIFY(QTest::qWaitForWindowActive(rig.panel.get()));
        speed->setFocus();
        QVERIFY(speed->hasFocus());
        speed->setCurrentIndex(1);
        // The new index is stored at once and sent as "SX1".
        QCOMPARE(Settings(Settings::instance().filePath()).current_speed, 1);
        QVERIFY(rig.expect("SX1"));
        QVERIFY(!speed->hasFocus());
    }

    void filterAndLengthCommands()
    {
        PanelRig rig;
        QVERIFY(rig.connect(AT_CONTOUR));
        // The filter command code is the index plus one: index 1 gives "PF2", index 3 gives "PF4".
        rig.panel->form()->filterComboBox->setCurrentIndex(1);
        QVERIFY(rig.expect("PF2"));
        rig.sim.clearReceived();
        // A new index runs the handler twice (the selector follows), the same index once.
        rig.panel->setFilterIndex(3);
        // Two "PF4" are expected here because the handler runs once for the call and once more
        // when the selector follows the new index.
        QVERIFY(rig.expect("PF4", 3000, 2));
        QCOMPARE(rig.panel->form()->filterComboBox->currentIndex(), 3);
        QCOMPARE(Settings(Settings::instance().filePath()).spinbox_filter_length_index, 3);
        rig.sim.clearReceived();
        rig.panel->setFilterIndex(3);
        QVERIFY(rig.expect("PF4"));
        // Setting the index the selector already shows sends "PF4" only once.
        QVERIFY(!rig.received("PF4PF4"));
        rig.panel->setFilterIndex(7); // no such cut-off: nothing sent, nothing stored
        QCOMPARE(Settings(Settings::instance().filePath()).spinbox_filter_length_index, 3);

        // The length goes out unchanged, 7 becoming "PL7", and is stored.
        rig.panel->form()->traceLengthSpinBox->setValue(7);
        QVERIFY(rig.expect("PL7"));
        QCOMPARE(Settings(Settings::instance().filePath()).trace_length, 7);
    }

    void jogButtons_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QByteArray>("onPress");
        QTest::addColumn<QByteArray>("onRelease");
        QTest::addColumn<QString>("redIcon");
        // The x buttons send the opposite sign (x+ sends "DX-", x- sends "DX+"), while y and z
        // send their own sign; every release sends the axis with 0.
        QTest::newRow("x+") << "xplusButton" << QByteArray("DX-") << QByteArray("DX0") << "Spine_right_red";
        QTest::newRow("x-") << "xminusButton" << QByteArray("DX+") << QByteArray("DX0") << "Spine_left_red";
        QTest::newRow("y+") << "yplusButton" << QByteArray("DY+") << QByteArray("DY0") << "table_fwd_red";
        QTest::newRow("y-") << "yminusButton" << QByteArray("DY-") << QByteArray("DY0") << "table_back_red";
        QTest::newRow("z+") << "zplusButton" << QByteArray("DZ+") << QByteArray("DZ0") << "kontur_up_red";
        QTest::newRow("z-") << "zminusButton" << QByteArray("DZ-") << QByteArray("DZ0") << "kontur_down_red";
    }
    void jogButtons()
    {
        QFETCH(QString, button);
        QFETCH(QByteArray, onPress);
        QFETCH(QByteArray, onRelease);
        QFETCH(QString, redIcon);
        PanelRig rig;
        QVERIFY(rig.connect(AT_CONTOUR));
        auto* b = rig.panel->findChild<QPushButton*>(button);
        QVERIFY(b);
        const QImage black = iconImage(b->icon());
        QVERIFY(!black.isNull());
        // The red icon must differ from the resting one, or the checks that the icon turns red and
        // back would prove nothing.
        QVERIFY(black != iconImage(QIcon(":/icons/icons/" + redIcon + ".png")));
        mouse(b, QEvent::MouseButtonPress);
        QVERIFY(rig.expect(onPress));
        QCOMPARE(iconImage(b->icon()), iconImage(QIcon(":/icons/icons/" + redIcon + ".png")));
        mouse(b, QEvent::MouseButtonRelease);
        // What is received accumulates, so after the release both the press and the release bytes
        // are expected in order.
        QVERIFY(rig.expect(onPress + onRelease));
        // The release brings back the exact resting icon.
        QCOMPARE(iconImage(b->icon()), black);
    }

    void quickSettingsReachTheInstrument()
    {
        // Wired as the profile window wires them.
        Settings::instance().changeUnsaved([](Settings& s) {
            s.needle_pressing = MovementSettings::NP_UP;
            s.power_pressing = 3;
        });
        PanelRig rig;
        QVERIFY(rig.connect(AT_CONTOUR));
        FastSettingsWidget fast;
        // The quick-settings widget reaches the panel only through these two connections.
        QObject::connect(&fast, &FastSettingsWidget::changePressingPower, rig.panel.get(),
                         &DeviceControlWidget::changePressingPower);
        QObject::connect(&fast, &FastSettingsWidget::setMMPerRotation, rig.panel.get(),
                         &DeviceControlWidget::setMMPerRotation);
        fast.form()->needlePressingComboBox->setCurrentIndex(MovementSettings::NP_DOWN);
        // Choosing pressing down sends "Pd3", taking the power 3 stored above.
        QVERIFY(rig.expect("Pd3"));
        fast.form()->mmPerRotationSpinBox->setValue(2.5);
        // 2.5 mm per rotation is sent as "R0250", following the earlier "Pd3" in the received
        // bytes.
        QVERIFY(rig.expect("Pd3R0250"));
    }

    void autoMinMaxOnPress()
    {
        PanelRig rig;
        QVERIFY(rig.connect(AT_CONTOUR));
        // The automatic calibration command goes out on press, not on release.
        emit rig.panel->form()->autoMinMaxCalibButton->pressed();
        QVERIFY(rig.expect("CV"));
    }

    void contourTraceRoad()
    {
        PanelRig rig;
        QVERIFY(rig.connect(AT_CONTOUR));
        auto* ui = rig.panel->form();
        QSignalSpy lock(rig.panel.get(), &DeviceControlWidget::lockButtons);
        QSignalSpy unlock(rig.panel.get(), &DeviceControlWidget::unlockButtons);
        const QList<DataProvider*>& traces = rig.providers;
        ui->speedComboBox->setCurrentIndex(3);
        QVERIFY(rig.expect("SX3"));
        rig.sim.clearReceived();

        emit ui->startTraceButton->released();
        // The start road sends the choices, speed 3, filter code 4 and length 5, and then "CS"; a
        // single data source of contour type is made and the buttons are locked once.
        QVERIFY(rig.expect("SX3PF4PL5CS"));
        QCOMPARE(traces.count(), 1);
        QVERIFY(traces.at(0) != nullptr);
        QCOMPARE(rig.traceTypes.at(0), AT_CONTOUR);
        QCOMPARE(lock.count(), 1);
        QVERIFY(rig.panel->isTraceRunning());
        for (QWidget* w : lockable(ui)) {
            // Only these three widgets stay usable while the trace runs.
            const bool speed = w == ui->speedComboBox || w == ui->speedLabel || w == ui->stopTraceButton;
            QVERIFY2(w->isEnabled() == speed, qPrintable(w->objectName()));
        }
        // A second start while running only repeats the choices.
        rig.sim.clearReceived();
        emit ui->startTraceButton->released();
        QVERIFY(rig.expect("SX3PF4PL5"));
        // No second "CS" and no second source while the trace runs.
        QVERIFY(!rig.received("CS"));
        QCOMPARE(traces.count(), 1);

        emit ui->stopTraceButton->released();
        // The stop sends "CC" then "CA" and unlocks the buttons once.
        QVERIFY(rig.expect("CCCA"));
        QCOMPARE(unlock.count(), 1);
        QVERIFY(!rig.panel->isTraceRunning());
        for (QWidget* w : lockable(ui))
            QVERIFY2(w->isEnabled() == (w != ui->stopTraceButton), qPrintable(w->objectName()));
    }

    // A false "normal" alarm in the middle of a running trace, then the start alarm again: the
    // instrument's trace still runs, so no second source is made to take the rest of it. The
    // alarm that ends the trace then ends it on the instrument too.
    void falseAlarmsMakeNoSecondSource()
    {
        PanelRig rig;
        QVERIFY(rig.connect(AT_CONTOUR));
        auto* ui = rig.panel->form();
        emit ui->startTraceButton->released();
        // The source count is polled, since starting the trace does not make the source at once.
        QTRY_COMPARE_WITH_TIMEOUT(rig.providers.count(), 1, 5000);
        // The start's bytes are in before the received bytes are cleared, also on a loaded machine.
        QVERIFY(rig.sim.waitForReceived("CS", 5000));
        // Both alarms go out in one write, so the panel sees the start alarm followed at once by
        // the normal one and counts its trace as ended.
        rig.sim.send(alarm(2) + alarm(0));
        QTRY_VERIFY_WITH_TIMEOUT(!rig.panel->isTraceRunning(), 5000);
        rig.sim.clearReceived();
        // Counting the device's alarm signals tells when the repeated start alarm has been handled
        // at all, which the checks after it rely on.
        SignalCounter alarms(rig.panel->device(), &Device::alarmChanged);
        rig.sim.send(alarm(2));
        QTRY_VERIFY_WITH_TIMEOUT(alarms.count() > 0, 5000);
        QTest::qWait(300); // the alarm's queued signals reach the panel
        QCOMPARE(rig.providers.count(), 1);
        QVERIFY(!rig.received("CS"));
        // The device itself still holds the trace as started, so the repeated start alarm must not
        // start a new one.
        QVERIFY(rig.panel->device()->isTraceStarted());
        rig.sim.send(alarm(1));
        // The ending alarm ends the trace on the device too.
        QTRY_VERIFY_WITH_TIMEOUT(!rig.panel->device()->isTraceStarted(), 5000);
    }

    void instrumentStates()
    {
        PanelRig rig;
        QVERIFY(rig.connect(AT_CONTOUR));
        auto* ui = rig.panel->form();
        // Preparation by the instrument holds the panel.
        rig.sim.send(alarm(6));
        // Preparation on the instrument locks the start button without starting a trace.
        QTRY_VERIFY_WITH_TIMEOUT(!ui->startTraceButton->isEnabled(), 3000);
        QVERIFY(!rig.panel->isTraceRunning());
        // The instrument's start button starts a trace as the panel's would.
        rig.sim.send(alarm(2));
        QTRY_COMPARE_WITH_TIMEOUT(rig.providers.count(), 1, 3000);
        // An instrument start runs the panel's full start road, "CS" included.
        QVERIFY(rig.expect("SX2PF4PL5CS"));
        QVERIFY(ui->stopTraceButton->isEnabled());
        // A preparation alarm during a running trace changes nothing.
        rig.sim.send(alarm(6, 1));
        QTest::qWait(300);
        QVERIFY(rig.panel->isTraceRunning());
        QVERIFY(ui->stopTraceButton->isEnabled());
        // The instrument's start button during a running trace repeats the choices only.
        rig.sim.clearReceived();
        rig.sim.send(alarm(2, 1));
        QVERIFY(rig.expect("SX2PF4PL5"));
        QVERIFY(!rig.received("CS"));
        QCOMPARE(rig.providers.count(), 1);
        // The instrument's stop runs the stop road before unlocking.
        rig.sim.clearReceived();
        rig.sim.send(alarm(1));
        // The instrument's stop is answered with "CA" first and then the panel's own stop road,
        // "CCCA", before the start button comes back.
        QVERIFY(rig.expect("CACCCA"));
        QTRY_VERIFY_WITH_TIMEOUT(ui->startTraceButton->isEnabled(), 3000);
        QVERIFY(!ui->stopTraceButton->isEnabled());
        QVERIFY(!rig.panel->isTraceRunning());
    }

    void calibrationPendingRoad()
    {
        PanelRig rig;
        QVERIFY(rig.connect(AT_CONTOUR));
        auto* ui = rig.panel->form();
        const QList<DataProvider*>& traces = rig.providers;
        rig.sim.send(alarm(3));
        // The calibration-needed alarm sets the pending state and relabels the start button.
        QTRY_VERIFY_WITH_TIMEOUT(rig.panel->isCalibrationPending(), 3000);
        QCOMPARE(ui->startTraceButton->text(), QString("Калибровка"));
        rig.sim.clearReceived();

        // The additional trace ignores the pending calibration.
        emit ui->additionalTracePushButton->released();
        QVERIFY(rig.expect("SX2PF4PL5CS"));
        QCOMPARE(traces.count(), 1);
        QCOMPARE(rig.traceTypes.at(0), AT_ADDITIONAL_TRACE);
        emit ui->stopTraceButton->released();
        QVERIFY(rig.expect("CCCA"));
        rig.sim.clearReceived();

        emit ui->startTraceButton->released();
        // With calibration pending, start sends "CK" in place of "CS", makes no source and takes
        // back the trace label.
        QVERIFY(rig.expect("SX2PF4PL5CK"));
        QCOMPARE(ui->startTraceButton->text(), QString("Трасса"));
        QCOMPARE(traces.count(), 1);
        emit ui->startTraceButton->released();
        // The next start is a normal trace and makes the second source.
        QVERIFY(rig.expect("CS"));
        QCOMPARE(traces.count(), 2);

        rig.sim.clearReceived();
        emit ui->calibrationPushButton->released();
        // The calibration button sends "CK" directly.
        QVERIFY(rig.expect("CK"));
    }

    void profileInstrument()
    {
        // The profile type is stored unsaved so the panel lays itself out for the profile
        // instrument.
        Settings::instance().changeUnsaved([](Settings& s) { s.device_type = AT_PROFILE; });
        PanelRig rig(Kind::Profile);
        QVERIFY(rig.connect(AT_PROFILE));
        auto* ui = rig.panel->form();
        // The profile layout hides the jog and calibration buttons and shows the sensor
        // calibration and the filter.
        QVERIFY(ui->xplusButton->isHidden());
        QVERIFY(ui->calibrationPushButton->isHidden());
        QVERIFY(!ui->calibSensorPushButton->isHidden());
        QVERIFY(!ui->filterComboBox->isHidden());
        QSignalSpy texts(rig.panel.get(), &DeviceControlWidget::statusBarText);
        rig.sim.send(SimulatedInstrument::indicatorFrame(1234));
        const QString live =
            "Устройство " + QString::fromStdString(rig.sim.portPath()) + " с показателем z: 1234";
        QTRY_VERIFY_WITH_TIMEOUT(!texts.isEmpty() && texts.last().at(0).toString() == live, 3000);
        // A profile indicator frame sets the progress bar's maximum to 65535.
        QTRY_COMPARE_WITH_TIMEOUT(ui->progressBar->maximum(), 65535, 3000);

        rig.sim.clearReceived();
        emit ui->startTraceButton->released();
        // The profile instrument takes speed with "PS" in place of "SX"; the rest of the road is
        // the contour one.
        QVERIFY(rig.expect("PS2PF4PL5CS"));
        // The speed is locked too on the profile instrument.
        QVERIFY(!ui->speedComboBox->isEnabled());
        emit ui->stopTraceButton->released();
        // Its stop ends with "CV" where the contour road ends with "CA".
        QVERIFY(rig.expect("CCCV"));
        // Ending: locked with the stop button disabled until the instrument delivers the trace.
        QVERIFY(!ui->startTraceButton->isEnabled());
        QVERIFY(!ui->stopTraceButton->isEnabled());
        // A bulk transfer of the trace ends the wait and unlocks everything but the stop button.
        rig.sim.send(SimulatedInstrument::bulkTransfer({100, 200}, 10, 2));
        QTRY_VERIFY_WITH_TIMEOUT(ui->startTraceButton->isEnabled(), 3000);
        QVERIFY(!ui->stopTraceButton->isEnabled());
    }

    void referenceRaDialog_data()
    {
        QTest::addColumn<bool>("accept");
        QTest::newRow("accept") << true;
        QTest::newRow("cancel") << false;
    }
    void referenceRaDialog()
    {
        QFETCH(bool, accept);
        Settings::instance().changeUnsaved([](Settings& s) { s.device_type = AT_PROFILE; });
        PanelRig rig(Kind::Profile);
        QVERIFY(rig.connect(AT_PROFILE));
        bool seen = false;
        // The released signal below opens the dialog modally and returns only once it closes, so
        // this timer runs inside the dialog's loop and drives it.
        QTimer::singleShot(100, rig.panel.get(), [&] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            seen = dialog->windowTitle() == "Калибровка";
            auto* spin = dialog->findChild<QDoubleSpinBox*>();
            // The dialog must open showing 1.0 with the " мкм" suffix.
            seen = seen && qFuzzyCompare(spin->value(), 1.0) && spin->suffix() == " мкм";
            spin->setValue(0.25);
            dialog->findChild<QPushButton*>(accept ? "acceptButton" : "cancelButton")->click();
        });
        // A fallback that rejects any modal dialog still open, so a missing button ends the test
        // instead of hanging it.
        QTimer::singleShot(zn::test::waitLimit(3000), rig.panel.get(), [] {
            if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
                d->reject();
        });
        emit rig.panel->form()->calibSensorPushButton->released();
        QVERIFY(seen);
        const Settings stored(Settings::instance().filePath());
        if (accept) {
            // Accepting sends 0.25 as "Ka00250" and stores it; cancelling sends nothing and keeps
            // the stored 1.0.
            QVERIFY(rig.expect("Ka00250"));
            QCOMPARE(stored.calibration_Ra_value, 0.25);
        } else {
            QVERIFY(!rig.received("Ka"));
            QCOMPARE(stored.calibration_Ra_value, 1.0);
        }
    }

    void layoutFollowsIdentifiedType()
    {
        // Stored as the profile instrument, identified as a contour instrument.
        Settings::instance().changeUnsaved([](Settings& s) { s.device_type = AT_PROFILE; });
        PanelRig rig;
        auto* ui = rig.panel->form();
        // Before connecting, the layout follows the stored profile type: jog buttons hidden,
        // length shown.
        QVERIFY(ui->xplusButton->isHidden());
        QVERIFY(!ui->traceLengthSpinBox->isHidden());
        QSignalSpy types(rig.panel.get(), &DeviceControlWidget::newDeviceType);
        // Once identified as a contour instrument, the layout switches to the contour one whatever
        // was stored.
        QVERIFY(rig.connect(AT_CONTOUR));
        for (QWidget* w : {static_cast<QWidget*>(ui->xplusButton), static_cast<QWidget*>(ui->zminusButton),
                           static_cast<QWidget*>(ui->autoMinMaxCalibButton),
                           static_cast<QWidget*>(ui->calibrationPushButton)})
            QVERIFY2(!w->isHidden(), qPrintable(w->objectName()));
        for (QWidget* w :
             {static_cast<QWidget*>(ui->traceLengthSpinBox), static_cast<QWidget*>(ui->filterLabel),
              static_cast<QWidget*>(ui->additionalTracePushButton),
              static_cast<QWidget*>(ui->calibSensorPushButton)})
            QVERIFY2(w->isHidden(), qPrintable(w->objectName()));
    }

    void consoleBarOnlyGrows()
    {
        PanelRig rig;
        QVERIFY(rig.connect(AT_CONTOUR));
        auto* bar = rig.panel->form()->progressBar;
        rig.sim.send(SimulatedInstrument::contourPacket(0, 500, 0, 0, 0));
        // The bar shows each packet's reading; a smaller one lowers the value while the maximum
        // stays at the largest seen, 500.
        QTRY_COMPARE_WITH_TIMEOUT(bar->value(), 500, 3000);
        rig.sim.send(SimulatedInstrument::contourPacket(0, 200, 0, 0, 0));
        QTRY_COMPARE_WITH_TIMEOUT(bar->value(), 200, 3000);
        QCOMPARE(bar->maximum(), 500);
    }

    void loaderCloses_data()
    {
        QTest::addColumn<QByteArray>("closer");
        QTest::addColumn<bool>("unplug");
        using S = SimulatedInstrument;
        // Every row is a packet, or the unplug, that must close the search loader once it is open.
        QTest::newRow("operation complete") << S::contourPacket(0, 100, 0, 100, 8) << false;
        QTest::newRow("normal status") << S::contourPacket(0, 100, 0, 0, 0) << false;
        QTest::newRow("needs calibration") << S::contourPacket(0, 100, 0, 0, 3) << false;
        QTest::newRow("other alarm") << S::contourPacket(0, 100, 0, 0, 6) << false;
        QTest::newRow("alarm without a signal of its own") << S::contourPacket(0, 100, 0, 0, 4) << false;
        QTest::newRow("instrument lost") << QByteArray() << true;
    }
    void loaderCloses()
    {
        QFETCH(QByteArray, closer);
        QFETCH(bool, unplug);
        PanelRig rig;
        QVERIFY(rig.connect(AT_CONTOUR));
        QSignalSpy progress(rig.panel.get(), &DeviceControlWidget::setStatusProgressBar);
        bool seenOpen = false;
        QString shownProcess;
        // Runs inside the dialog's own loop.
        QTimer::singleShot(600, rig.panel.get(), [&] {
            if (ProgressBar* loader = rig.panel->loader()) {
                seenOpen = loader->isVisible();
                shownProcess = loader->processNameLabel->text();
            }
            if (unplug)
                rig.sim.unplug();
            else
                rig.sim.send(closer);
        });
        QTimer::singleShot(zn::test::waitLimit(6000), rig.panel.get(), [&] {
            if (rig.panel->loader())
                rig.panel->loader()->done(42); // a hang becomes a failure below
        });
        // These two packets open the loader; the status-40 one also moves its progress, so at
        // least two progress signals are expected.
        rig.sim.send(SimulatedInstrument::contourPacket(0, 100, 0, 0, 8));
        rig.sim.send(SimulatedInstrument::contourPacket(0, 100, 0, 40, 8));
        // Both conditions are needed: the loader was seen open and is gone afterwards.
        QTRY_VERIFY_WITH_TIMEOUT(seenOpen && !rig.panel->loader(), 5000);
        QCOMPARE(shownProcess, QString("Идёт поиск максимума на поверхности"));
        QVERIFY(progress.count() >= 2);
    }
};

// A full application object is needed, since the tests show widgets and dialogs.
QTEST_MAIN(TestDeviceControlWidget)
#include "tst_devicecontrolwidget.moc"
