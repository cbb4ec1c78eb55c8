#pragma once

#include "calibrationvalues.h"

#include <QObject>

class AbstractTrace;
class QWidget;

namespace Ui
{
class ContourAnalisisWidget;
}

// The calibration mode of a contour window: the form's parameter group filled from the
// settings (the probe arm's values from the current console's stored set when there is one),
// every edit written into the settings (unsaved) and into the shown contour traces, which are
// reprocessed (`tracesReprocessed` then lets the window redraw them and refresh every view of
// its measurements); save under the current or a chosen console, and discard, which gives the
// settings back the values the window started with.
class ContourCalibration : public QObject
{
    Q_OBJECT

public:
    // `window` parents the console question and this object; the form must be set up.
    ContourCalibration(QWidget* window, Ui::ContourAnalisisWidget* form);

    // The parameter group as calibration shows it: the instrument's coefficients and switches
    // only in developer mode, the probe arm's rows hidden until traces are set; filled from the
    // settings and its editors connected.
    void setUpForm(bool developerMode);
    void fillFields();
    // The shown traces an edit reaches; the probe arm's rows they need are shown (a tip radius
    // per needle side, the double-sided rows for both sides, the roughness ratio for a contour
    // with profile).
    void setTraces(const QVector<AbstractTrace*>& shown);

    // No edit since the start or the last save or discard.
    bool isSaved() const { return saved; }
    // Stores the console vector under the current console (asking for one when there is none
    // to store under, or always when `askForConsole`) and saves the settings, asking the
    // instrument to take changed coefficients; false when no console was chosen (nothing stored).
    bool store(bool askForConsole);
    // The settings take the starting values back.
    void discard();

signals:
    void tracesReprocessed();

private:
    void connectFields();
    // The form's values (the check boxes included) into the settings and the traces.
    void edited(QObject* editor);

    Ui::ContourAnalisisWidget* ui;
    QWidget* window;
    QVector<AbstractTrace*> traces;
    ContourCalibrationValues baseline;
    bool saved = true;
};
