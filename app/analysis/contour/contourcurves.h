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
// them: the plot's replots and its mouse input held from its start and its axes' ranges taking
// the new unit (the same view: a pixel stays on the same point of the part), the curves taking
// the points converted on a worker, the measurements taking the unit, then the held input
// handed on and the view fitted and drawn. A click during a change is so mapped through the
// axes and onto the curves of one unit, at the point of the part the operator saw under it.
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
    void create(const QVector<const AbstractTrace*>& shown);
    // Every curve takes its trace's points again as the session has them in the view, and so
    // do the drawings' outlines.
    void reload();
    const QVector<QCPCurve*>& curves() const { return list; }

    // A change to the session's unit (already set), taken in steps.
    void changeUnit();
    // What is left of a change under way done at once (a report shows the unit in force).
    void settleUnit();
    // The unit set and drawn whole by the caller: a change under way is given up, and the input
    // it held dropped.
    void dropUnitChange();
    // The axes' ranges scaled from the unit they were last in to the session's (first: only
    // that unit noted).
    void axesTakeUnit();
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
    double axesPerMicrometre = 0.0;                     // the unit the axes' ranges are in
};
