#pragma once

#include "plotwidget.h"

#include <QObject>
#include <QVector>

#include <functional>
#include <memory>

class AbstractTrace;
class ContourSession;
class ContourUnitChange;
class HeldInput;
class MeasurementsManager;
class QCPCurve;

// The contour window's trace curves, one per trace, drawn from its `ContourSession` (the unit
// and the levelling in force), and how a unit change in steps (`ContourUnitChange`) is shown on
// them: the plot's replots and its mouse input held from its start, the curves taking the
// points converted on a worker, the measurements taking the unit, then the view fitted and
// drawn and the held input handed on, so a click during a change is mapped onto the curves and
// through the axes of one unit.
class ContourCurves : public QObject
{
public:
    // `fit` fits the view and draws it (the window's `resetScale`) at a change's end.
    ContourCurves(PlotWidget* plot, const ContourSession* session, std::function<void()> fit,
                  QObject* parent);
    ~ContourCurves() override;

    // The manager whose kept measurements take a changed unit.
    void setManager(MeasurementsManager* manager) { this->manager = manager; }
    // One curve for each trace (named in the legend), then drawn from the session.
    void create(const QVector<AbstractTrace*>& shown);
    // Every curve takes its trace's points again as the session has them in the view, and so
    // do the drawings' outlines.
    void reload();
    const QVector<QCPCurve*>& curves() const { return list; }

    // A change to the session's unit (already set), taken in steps.
    void changeUnit();
    // What is left of a change under way done at once (a report shows the unit in force).
    void settleUnit();
    // The unit set and drawn whole by the caller: a change under way is given up. Call
    // `releaseInput` once the view is shown again.
    void dropUnitChange();
    void releaseInput();
    bool unitPending() const;

private:
    void createUnitChange();

    PlotWidget* plot;
    const ContourSession* session;
    std::function<void()> fit;
    MeasurementsManager* manager = nullptr;
    QVector<QCPCurve*> list;
    ContourUnitChange* unitChange = nullptr;
    std::unique_ptr<PlotWidget::ReplotBatch> unitBatch; // the replots held while a change runs
    HeldInput* heldInput = nullptr;                     // the plot's input held meanwhile
};
