#pragma once

#include "calibrationedit.h"

#include <QList>
#include <QObject>
#include <QPair>

class QDoubleSpinBox;
class QWidget;

namespace Ui
{
class ContourAnalisisWidget;
}

// The calibration mode's form of a contour window: the parameter group filled from the
// settings (the probe arm's values from the current console's stored set when there is one),
// every editor's change handed to the widget-free `ContourCalibrationEdit` (the settings and the
// shown contour traces, which are reprocessed; `tracesReprocessed` then lets the window redraw
// them and refresh every view of its measurements); save under the current or a chosen console
// (the console question is asked here), and discard.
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
    void setTraces(const QVector<TraceRef>& shown);

    // No edit since the start or the last save or discard.
    bool isSaved() const { return edit.isSaved(); }
    // Stores the console vector under the current console (asking for one when there is none
    // to store under, or always when `askForConsole`) and saves the settings, asking the
    // instrument to take changed coefficients; false when no console was chosen (nothing stored).
    bool store(bool askForConsole);
    // The settings take the starting values back.
    void discard();

signals:
    void tracesReprocessed();

private:
    // Every value's editor with the value it edits.
    QList<QPair<QDoubleSpinBox*, ContourCalibrationEdit::Field>> fields() const;
    void connectFields();
    // One value (null: a switch) and the form's switches into the edit.
    void edited(ContourCalibrationEdit::Field field, double value);

    Ui::ContourAnalisisWidget* ui;
    QWidget* window;
    ContourCalibrationEdit edit;
};
