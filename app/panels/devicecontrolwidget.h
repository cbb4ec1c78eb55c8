#pragma once

#include "constants.h"
#include "device.h"
#include "progressbar.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

class DataProvider;
class KeyReceiver;
class QAbstractButton;
class QPushButton;

namespace Ui
{
class DeviceControlWidget;
}

// The instrument panel ("УПРАВЛЕНИЕ"): it holds the application's one Device and lets the
// operator jog the three axes, choose speed, cut-off and trace length, calibrate, and start
// and stop traces. A started trace leaves the panel as a new live trace source in newTrace.
class DeviceControlWidget : public QWidget
{
    Q_OBJECT
public:
    explicit DeviceControlWidget(QWidget* parent = nullptr);
    // Tests and special set-ups: the Device lists its ports with `enumerator` and uses `timing`.
    DeviceControlWidget(QWidget* parent, PortEnumerator enumerator, DeviceTiming timing);
    ~DeviceControlWidget() override;

    Device* device() { return &m_device; }

    // Stores the cut-off index, sends it to the instrument, saves, and shows it in the selector.
    void setFilterIndex(int index);
    // The selected trace speed in mm/s; 0 when nothing is selected.
    double currentSpeed() const;
    // Sends the pressing direction and force, then the resolution scaling.
    void applyPressingSettings(int needlePressing, int power);
    // Shows the controls of the current instrument type.
    void updateInterface();

    // Creates the panel's key filter; setupKeyboardControl places the y and z buttons and
    // gives it the key map of "device/alternative_managment". The panel owns the filter.
    KeyReceiver* createKeyReceiver();
    KeyReceiver* setupKeyboardControl();
    KeyReceiver* keyReceiver() const { return m_keyReceiver; }

    // Disables / enables the eighteen controls a running trace must not change.
    void lockControls();
    void unlockControls();

    bool isTraceRunning() const { return m_traceRunning; }
    bool isCalibrationPending() const { return m_calibrationPending; }
    // The progress dialog of a running instrument operation, or null.
    ProgressBar* loader() const { return m_loader; }

    Ui::DeviceControlWidget* form() const { return ui; }

signals:
    void newTrace(DataProvider* p, E_ANALISIS_TYPE type);
    void lockButtons();
    void unlockButtons();
    void statusBarText(QString txt);
    void deleteAllTrace();
    void setStatusProgressBar(int status, int maxValue, QString processName, QString statusName);
    void enableFastSettings(bool enable);
    void newDeviceType(int type);

public slots:
    void setDeviceType(int type);
    void changePressingPower(MovementSettings::E_NEEDLE_PRESSING needlePressing, int pressingPorwer);
    void setMMPerRotation(double value);
    void setEnableAdditionalTraceButton(bool enabled);

private:
    void init();
    void connectJogButton(QPushButton* button, const char* pressedIcon, const char* releasedIcon,
                          void (Device::*move)(int), int direction);
    void connectDevice();
    void connectTraceButtons();
    void onSpeedChanged(int index);
    void onTraceLengthChanged(int value);
    void onStatusTimer();
    void onDeviceOpened();
    void onDeviceLost();
    void onBarValue(int value);
    void onOpenLoader();
    void closeLoader();
    void sendTraceChoices();
    void startTrace(E_ANALISIS_TYPE type);
    void onStartReleased();
    void onAdditionalTraceReleased();
    void onStopReleased();
    void onPrepareTrace();
    void onPushButtonStopTrace();
    void onNormalStatus();
    void onNeedCalibration();
    void onCalibSensorReleased();
    QList<QWidget*> lockedWidgets(bool withSpeed) const;

    Ui::DeviceControlWidget* ui = nullptr;
    Device m_device;
    bool m_traceRunning = false;
    bool m_calibrationPending = false;
    KeyReceiver* m_keyReceiver = nullptr;
    QTimer m_statusTimer;
    QPointer<ProgressBar> m_loader;
};
