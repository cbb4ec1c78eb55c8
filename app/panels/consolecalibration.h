#pragma once

#include <QString>

class Settings;

// Copies the five stored calibration values of the named probe arm (tool-head radius down
// and up, double-sided probe height, needle bias, roughness ratio) into the current
// calibration fields. Returns false, changing nothing, when the arm has no complete record.
// The caller holds the settings lock (Settings::changeAndSave or Settings::changeUnsaved).
bool applyConsoleCalibration(Settings& settings, const QString& console);
