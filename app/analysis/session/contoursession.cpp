/*
 * Holds one contour tab's state, with the display unit and the levelling kept apart from the
 * traces' own micrometre data. Every change to the unit or the levelling refreshes the drawings'
 * view, so the drawings follow both. `viewPointsOf` converts a trace's columns for drawing on any
 * thread, and `reportInput` gathers the report's parts from the session and the settings.
 */
#include "contoursession.h"

#include <abstracttrace.h>
#include <settings.h>

#include <algorithm>

void ContourSession::setUnit(DisplayUnit unit)
{
    displayUnit = unit;
    updateDrawingView();
}

void ContourSession::level(double angle, QPointF centreInView)
{
    // The centre is converted from the display unit to micrometres, because the levelling works in
    // the traces' frame.
    levellingTransform =
        composeLevelling(levellingTransform, angle, centreInView * displayUnit.micrometresPer());
    updateDrawingView();
}

void ContourSession::resetLevelling()
{
    levellingTransform = LevellingTransform();
    updateDrawingView();
}

void ContourSession::updateDrawingView()
{
    DrawingView view;
    view.perMillimetre = displayUnit.perMillimetre();
    view.rotation = levellingTransform.rotation;
    // The shift goes from micrometres to millimetres: 2500 µm becomes 2.5 mm.
    view.shift = levellingTransform.shift * 0.001;
    drawingSet.setView(view);
}

ViewPoints ContourSession::viewPoints(int i) const
{
    // An index outside the list gives null and so empty points.
    return viewPointsOf(shown.value(i, nullptr), levellingTransform, displayUnit);
}

ViewPoints ContourSession::viewPointsOf(const AbstractTrace* trace, const LevellingTransform& levelling,
                                        DisplayUnit unit)
{
    ViewPoints out;
    if (!trace)
        return out;
    {
        // The data view lives only in this block, so the trace is released before the conversion
        // loop runs.
        ConstTraceDataView data = trace->getData();
        if (data->size() >= 2) {
            out.x = (*data)[0];
            out.y = (*data)[1];
        }
    }
    // Both columns are cut to the shorter length, so the pairs stay aligned.
    const int n = std::min(out.x.size(), out.y.size());
    out.x.resize(n);
    out.y.resize(n);
    const double factor = unit.perMicrometre();
    // The identity levelling is skipped, and then only the unit factor is applied.
    const bool level = !levelling.isIdentity();
    for (int j = 0; j < n; ++j) {
        QPointF p(out.x[j], out.y[j]);
        if (level)
            p = applyLevelling(levelling, p);
        out.x[j] = p.x() * factor;
        out.y[j] = p.y() * factor;
    }
    return out;
}

QPointF ContourSession::toFrame(QPointF view) const
{
    return drawingSet.view().fromView(view, true);
}

QPointF ContourSession::toView(QPointF millimetres) const
{
    return drawingSet.view().toView(millimetres, true);
}

QString ContourSession::takeInscribedRadius(double radius)
{
    // Saved at once, so the next question offers this radius.
    Settings::instance().changeAndSave(
        [radius](Settings& s) { s.inscribed_circle_radius_measurement = radius; });
    // Three decimals: 2.5 gives "2.500".
    return QString::number(radius, 'f', 3);
}

ContourReportInput ContourSession::reportInput(const QString& comment,
                                               std::vector<MeasurementGroup> groups) const
{
    const Settings& s = Settings::instance();
    ContourReportInput in;
    in.date = QDateTime::currentDateTime();
    in.partName = part;
    in.comment = comment;
    in.controllerName = s.current_controller_name;
    in.factoryName = s.factory_name;
    // Null entries are skipped, so the report can list fewer traces than the tab holds.
    for (const AbstractTrace* t : shown)
        if (t)
            in.traces.push_back(reportTraceInfo(t));
    in.groups = std::move(groups);
    return in;
}
