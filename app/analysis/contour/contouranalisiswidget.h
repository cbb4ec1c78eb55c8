#pragma once

#include "analisyswidget.h"
#include "contoursession.h"
#include "contourtools.h"
#include "emeasurements.h"

#include "plotwidget.h"

#include <QStringList>
#include <QVector>

#include <functional>
#include <memory>

namespace Ui
{
class ContourAnalisisWidget;
}

class AbstractTrace;
class Measurement;
class ContourCalibration;
class ContourCurves;
class ContourViewControl;
class MeasurementRows;
class MeasurementTreeWidget;
class MeasurementsManager;
class QAction;
class QCPCurve;
class QFrame;
class QProgressBar;
class ToolPanelPlacer;

// The window of one contour tab, and in calibration mode the window inside the calibration
// dialog: the traces handed over by the profile window as one curve each, the tool bar with its
// ten tool panels, the measurements manager and the measurement tree, the part name and comment
// of the report, view control and levelling.
class ContourAnalisisWidget : public AnalisysWidget
{
    Q_OBJECT

public:
    // The parent is not used: the caller places the window (a tab, the calibration dialog).
    ContourAnalisisWidget(QWidget* parent, bool calibrationMode);
    ~ContourAnalisisWidget() override;

    using ToolBinding = ContourToolBinding;

    void setTraces(const QVector<TraceRef>& shown);
    void redrawTraces();
    void applyAxisUnit();
    // The curves' full view at equal scale, drawn now (or in an event of its own: `drawLater`).
    // Until it was fitted in sight, a window shown (a tab) is fitted; then it keeps its view.
    void resetScale(bool drawLater = false);
    void hideToolPanels();
    // The ten tool panels (frames over the plot), in the form's order.
    QList<QFrame*> toolPanels() const;
    void resetToolPanels(QAction* keep);

    void enterReportMode() override;
    void leaveReportMode() override;
    void saveReport(QWidget* parent) override;
    // The contour report data of this tab as it stands (the session's, with the comment and the
    // tree's rows).
    nlohmann::json reportData() const;

    bool isCalibrationMode() const { return calibrationMode; }
    bool isCalibrationSaved() const;
    PlotWidget* plot() const;
    MeasurementTreeWidget* tree() const;
    MeasurementsManager* measurementsManager() const { return manager; }
    const QVector<const AbstractTrace*>& shownTraces() const { return session.traces(); }
    const QVector<QCPCurve*>& traceCurves() const;
    // A unit change is still being taken by the curves and the measurements, or the first
    // curves of long traces are still being made, or a hidden tab waits to take it when shown.
    bool unitPending() const;
    QString partName() const;
    QString comment() const;
    // The unit the traces are drawn in (micrometres times its factor).
    DisplayUnit displayUnit() const { return session.unit(); }
    // The whole turn of the levelling in force, radians.
    double levellingAngle() const { return session.levellingAngle(); }
    // What the tab knows: traces, drawings, levelling, unit, part name.
    const ContourSession& contourSession() const { return session; }
    const QList<ToolBinding>& toolBindings() const { return bindings; }
    Ui::ContourAnalisisWidget* form() const { return ui; }

    // The parameter questions of the tools; tests replace them. Each returns false when the
    // operator cancelled.
    using CountQuestion = std::function<bool(QWidget* parent, int* count)>;
    using RadiusQuestion = std::function<bool(QWidget* parent, const QString& unitSuffix, double* radius)>;
    static CountQuestion askSelectionCount;
    static RadiusQuestion askInscribedRadius;
    // Asked before the tab `tabName` (its window title; empty outside a tab) holding `count`
    // measurements or drawings (which exist nowhere else) is closed: true lets them go. Tests
    // replace it.
    using DiscardQuestion = std::function<bool(QWidget* parent, const QString& tabName, int count)>;
    static DiscardQuestion askDiscardMeasurements;
    // Tells the operator something that needs no answer (what "Сохранить трассы" keeps). Tests
    // replace it.
    using Notice = std::function<void(QWidget* parent, const QString& title, const QString& text)>;
    static Notice showNotice;
    // Warns the operator (a drawing file refused, named with why). Tests replace it.
    static Notice showWarning;

    // The measurements and drawings kept (none in calibration mode).
    int unsavedWorkCount() const override;
    bool workInProtocol() const override;

signals:
    void closeDialogCalibration();

public slots:
    void saveData() override;
    void deleteMeasurement(int index);
    void addMeasurement(int index, E_MEASUREMENTS type, double distance);
    void recalcAllMeasurements();
    void delButtonPress(MeasurementTreeWidget* tree);

    // Calibration mode: the values of the parameter group written to the settings and the
    // shown traces, and kept, saved under another console or thrown away.
    void saveCalibration();
    void saveCalibrationAs();
    void discardCalibration();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    // A tab with measurements closes only when the operator lets them go.
    void closeEvent(QCloseEvent* event) override;

private slots:
    void processMeasurementSelection();

private:
    // A settings change taken now (the unit and the tick labels at once, the rest in steps).
    void takeSettings();
    // A settings change came while the tab, shown before, was hidden (another tab in front): it
    // is taken when the tab shows again, or before a report is made of it.
    bool settingsWaiting = false;
    bool shownOnce = false;
    void takeWaitingSettings();

    void createPlot();
    void onPanelToggled(QAction* action, QFrame* panel, bool checked);
    void onToolActionToggled(QAction* action, E_MEASUREMENTS type, bool checked);
    void onToolClicked(const ToolBinding& binding, bool checked);
    void resetLevelling();
    // Every curve takes its trace's points again as the session has them in the view (the unit
    // and the levelling in force), and so do the drawings' outlines.
    void reloadCurves();
    Ui::ContourAnalisisWidget* ui = nullptr;
    QProgressBar* workProgress = nullptr; // in the status bar while a drawing's read or fit runs
    ContourSession session;
    MeasurementsManager* manager = nullptr;
    MeasurementRows* rows = nullptr;
    ContourCalibration* calibration = nullptr; // calibration mode only
    ContourViewControl* view = nullptr;
    bool viewFitted = false;   // fitted once in sight; from then on the view is the operator's
    bool unitViewOwed = false; // a unit change ended out of sight: its view is shown at the show
    QStringList protocolWork;  // the measurements (number and reading) the last protocol took
    bool calibrationMode = false;
    bool savedAnglesInDeg = false;
    ContourCurves* curves = nullptr; // the trace curves and the unit change on them
    QList<ToolBinding> bindings;
    ToolPanelPlacer* panels = nullptr;
};
