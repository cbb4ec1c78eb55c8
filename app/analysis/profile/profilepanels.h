#pragma once

class DeviceControlWidget;
class FastSettingsWidget;
class ProcessingControlsBar;
class QStatusBar;

// The profile window's instrument panel, quick settings and processing controls wired to each
// other: while a trace runs the quick settings and the chain's controls are locked, a new
// instrument type reaches both, the quick settings reach the instrument and the panel's status
// texts the status bar.
void wireProfilePanels(DeviceControlWidget* panel, FastSettingsWidget* quick,
                       ProcessingControlsBar* processing, QStatusBar* status);
