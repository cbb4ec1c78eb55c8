/*
 * Connects the instrument panel to the quick settings, the processing controls and the status bar.
 * Lock and unlock reach the quick settings' buttons and the chain controls together, and a new
 * device type adapts both. The quick settings' device, pressing and rotation changes go back to
 * the panel.
 */
#include "profilepanels.h"

#include "devicecontrolwidget.h"
#include "fastsettingswidget.h"
#include "processingcontrolsbar.h"

#include <QStatusBar>

void wireProfilePanels(DeviceControlWidget* panel, FastSettingsWidget* quick,
                       ProcessingControlsBar* processing, QStatusBar* status)
{
    // The quick settings are the context object, so these connections end when that object is
    // destroyed; `processing` is only captured, not tracked.
    QObject::connect(panel, &DeviceControlWidget::lockButtons, quick, [quick, processing] {
        quick->lockAllButtons();
        processing->setChainControlsEnabled(false);
    });
    QObject::connect(panel, &DeviceControlWidget::unlockButtons, quick, [quick, processing] {
        quick->unlockAllButtons();
        processing->setChainControlsEnabled(true);
    });
    QObject::connect(panel, &DeviceControlWidget::enableFastSettings, quick,
                     &FastSettingsWidget::enableFastSettings);
    QObject::connect(panel, &DeviceControlWidget::newDeviceType, quick, [quick, processing](int type) {
        quick->setInerface(type);
        processing->adaptToDeviceType(type);
    });
    QObject::connect(quick, &FastSettingsWidget::setDeviceType, panel, &DeviceControlWidget::setDeviceType);
    QObject::connect(quick, &FastSettingsWidget::changePressingPower, panel,
                     &DeviceControlWidget::changePressingPower);
    QObject::connect(quick, &FastSettingsWidget::setMMPerRotation, panel,
                     &DeviceControlWidget::setMMPerRotation);
    // The status bar is the context object, so its messages stop once the status bar is gone.
    QObject::connect(panel, &DeviceControlWidget::statusBarText, status,
                     [status](const QString& text) { status->showMessage(text); });
}
