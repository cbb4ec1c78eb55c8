/*
 * Keeps a contour calibration edit between the settings and the shown traces. The constructor
 * takes the settings' values as the baseline. Each `edit` writes into the settings without saving,
 * carries values that traces also hold into the shown contour traces, and reprocesses every shown
 * trace. `store` saves the probe-arm vector under a console and asks for an upload only when
 * instrument coefficients differ from that baseline. `discard` writes the baseline back unsaved.
 * `edit` clears `saved`, and `store` and `discard` set it again.
 */
#include "calibrationedit.h"

#include <constants.h>
#include <contourtrace.h>
#include <settings.h>

namespace
{

using TraceField = double ContourTrace::*;

// The trace field a calibration value is carried into; null for the reference values.
TraceField traceFieldOf(ContourCalibrationEdit::Field field)
{
    using V = ContourCalibrationValues;
    // Maps each calibration field to the trace field with the same meaning. The reference values
    // have no row, so they get null and stay in the settings only.
    const struct {
        ContourCalibrationEdit::Field value;
        TraceField trace;
    } rows[] = {
        {&V::toolHeadRadiusDown, &ContourTrace::toolHeadRadiusDown},
        {&V::toolHeadRadiusUp, &ContourTrace::toolHeadRadiusUp},
        {&V::doubleSidedProbeHigh, &ContourTrace::doubleSidedProbeHigh},
        {&V::needleBias, &ContourTrace::needleBias},
        {&V::rackPerpendicular, &ContourTrace::rackPerpendicular},
        {&V::roughnessRatio, &ContourTrace::roughnessRatio},
        {&V::xAxisCompressionRatio, &ContourTrace::xAxisCompressionRatio},
        {&V::yAxisCompressionRatio, &ContourTrace::yAxisCompressionRatio},
        {&V::displacementCoefficient, &ContourTrace::displacementCoefficient},
    };
    for (const auto& row : rows)
        if (row.value == field)
            return row.trace;
    return nullptr;
}

} // namespace

// The baseline is read once, here. Both `discard` and `store`'s coefficient check compare against
// it.
ContourCalibrationEdit::ContourCalibrationEdit()
    : baseline(ContourCalibrationValues::fromSettings(Settings::instance()))
{
}

ContourCalibrationValues ContourCalibrationEdit::shownValues()
{
    const Settings& s = Settings::instance();
    ContourCalibrationValues v = ContourCalibrationValues::fromSettings(s);
    // When the current console's stored vector holds fewer than five values (or none is stored),
    // nothing is taken and the settings' probe-arm values show.
    v.takeConsoleVector(s.consoleCalibrations.value(s.current_console));
    return v;
}

void ContourCalibrationEdit::edit(Field field, double value, bool gaussFilterDisabled,
                                  bool radiusEliminationDisabled)
{
    // Cleared first, so even a switch-only edit (`field` null) counts as unsaved.
    saved = false;
    Settings& s = Settings::instance();
    // Read anew on each edit, so earlier unsaved edits stay in place.
    ContourCalibrationValues values = ContourCalibrationValues::fromSettings(s);
    if (field) {
        values.*field = value;
        if (const TraceField traceField = traceFieldOf(field)) {
            for (const TraceRef& ref : traces) {
                AbstractTrace* t = ref.writable();
                // Null references and non-contour traces are skipped before the cast.
                if (!t || (t->getType() != AT_CONTOUR && t->getType() != AT_CONTOUR_PROFILE))
                    continue;
                if (auto* c = dynamic_cast<ContourTrace*>(t))
                    c->*traceField = value;
            }
        }
    }
    // The switches are copied on every edit.
    values.gaussFilterDisabled = gaussFilterDisabled;
    values.radiusEliminationDisabled = radiusEliminationDisabled;
    // Unsaved: the file keeps its old values until `store`.
    s.changeUnsaved([&values](Settings& changed) { values.writeTo(changed); });

    // Every non-null shown trace is reprocessed, also when only a switch or a reference value
    // changed.
    for (const TraceRef& t : traces)
        if (t)
            t.writable()->reprocess();
}

bool ContourCalibrationEdit::needsConsole(bool askForConsole)
{
    const Settings& s = Settings::instance();
    return askForConsole || s.consoles.isEmpty() || !s.consoles.contains(s.current_console);
}

void ContourCalibrationEdit::store(const QString& console)
{
    Settings& settings = Settings::instance();
    const ContourCalibrationValues now = ContourCalibrationValues::fromSettings(settings);
    // Compared against the construction-time baseline, so a coefficient changed and then changed
    // back raises no upload.
    const bool coefficientsChanged = now.instrumentCoefficientsDiffer(baseline);
    settings.changeAndSave([&](Settings& s) {
        if (!console.isEmpty()) {
            s.current_console = console;
            if (!s.consoles.contains(console))
                s.consoles << console;
        }
        // With `console` empty, the vector goes under the current console as it stands.
        s.consoleCalibrations[s.current_console] = now.consoleVector();
        if (coefficientsChanged)
            s.upload_device_settings = true;
    });
    // The baseline is not renewed here, so a later `discard` still returns to the
    // construction-time values.
    saved = true;
}

void ContourCalibrationEdit::discard()
{
    // A local copy is captured by reference in the change callback.
    const ContourCalibrationValues start = baseline;
    Settings::instance().changeUnsaved([&start](Settings& s) { start.writeTo(s); });
    saved = true;
}
