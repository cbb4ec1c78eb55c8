#pragma once

#include "calibrationvalues.h"
#include "traceref.h"

#include <QString>
#include <QVector>

// The edit of a contour calibration, free of widgets: every value changed is written into the
// settings (unsaved) and into the shown contour traces it concerns, which are reprocessed; the
// vector of the probe arm is stored under a console and saved, or the settings take the values
// they held at the start back.
class ContourCalibrationEdit
{
public:
    using Field = double ContourCalibrationValues::*;

    // The starting values are the settings' now.
    ContourCalibrationEdit();

    // The values a calibration shows: the settings', the probe arm's from the current console's
    // stored set when there is one.
    static ContourCalibrationValues shownValues();

    // The shown traces an edit reaches.
    void setTraces(const QVector<TraceRef>& shown) { traces = shown; }
    const QVector<TraceRef>& shownTraces() const { return traces; }

    // One value edited (`field` null: only a switch), the two switches as they stand: into the
    // settings (unsaved) and, for a value the traces carry, into the shown contour traces; every
    // shown trace is reprocessed.
    void edit(Field field, double value, bool gaussFilterDisabled, bool radiusEliminationDisabled);

    // No edit since the start or the last store or discard.
    bool isSaved() const { return saved; }
    // Whether storing needs a console chosen first: asked for, none listed, or the current one
    // not in the list (it would never reach the file).
    static bool needsConsole(bool askForConsole);
    // Stores the probe arm's vector under `console` (made current and listed; empty: the current
    // one) and saves the settings, asking the instrument to take changed coefficients.
    void store(const QString& console);
    // The settings take the starting values back.
    void discard();

private:
    QVector<TraceRef> traces;
    ContourCalibrationValues baseline;
    bool saved = true;
};
