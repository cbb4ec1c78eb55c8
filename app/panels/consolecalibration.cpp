/*
 * Looks up the arm's stored calibration record. A missing record, or one with fewer than five
 * values, leaves the settings untouched, and any values past five are ignored.
 */
#include "consolecalibration.h"

#include "settings.h"

bool applyConsoleCalibration(Settings& settings, const QString& console)
{
    auto it = settings.consoleCalibrations.constFind(console);
    if (it == settings.consoleCalibrations.constEnd() || it->size() < 5)
        return false;
    const QVector<double>& v = *it;
    settings.tool_head_radius_down = v[0];
    settings.tool_head_radius_up = v[1];
    settings.double_sided_probe_high = v[2];
    settings.needle_bias = v[3];
    settings.roughness_ratio = v[4];
    return true;
}
