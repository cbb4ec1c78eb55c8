#pragma once

#include "constants.h"

#include <QWidget>

namespace Ui
{
class FastSettingsWidget;
}

// Quick settings beside the instrument panel: trace file name, needle pressing direction,
// current probe arm (console), measurement mode, inspector and millimetres per rotation.
// Every control writes its setting and saves at once; three also tell the instrument panel.
class FastSettingsWidget : public QWidget
{
    Q_OBJECT
public:
    explicit FastSettingsWidget(QWidget* parent = nullptr);
    ~FastSettingsWidget() override;

    // Rebuilds the inspector and console lists from the settings store, keeping the current names.
    void refillLists();

    Ui::FastSettingsWidget* form() const { return ui; }

signals:
    void setDeviceType(int type);
    void changePressingPower(MovementSettings::E_NEEDLE_PRESSING needlePressing, int pressingPorwer);
    void setMMPerRotation(double value);

public slots:
    void lockAllButtons();
    void unlockAllButtons();
    void enableFastSettings(bool enable);
    // Shows the controls that fit the instrument type (an E_ANALISIS_TYPE value).
    void setInerface(int type);

private:
    void loadSettings();
    void connectSignals();
    void setLocked(bool locked);
    void onNeedlePressingChanged(int index);
    void onMmPerRotationChanged(double value);
    void onMeasurementModeChanged(int mode);
    void onTraceFileNameChanged(const QString& text);
    void onControllerChanged(int index);
    void onConsoleChanged(int index);

    Ui::FastSettingsWidget* ui;
};
