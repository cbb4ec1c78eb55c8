#pragma once

#include "contourreportdata.h"
#include "levelling.h"

#include <displayunit.h>
#include <drawingset.h>

#include <QPointF>
#include <QString>
#include <QVector>

class AbstractTrace;

// A trace's points as a view draws them: in the display unit, levelled.
struct ViewPoints {
    QVector<double> x, y;
};

// What one contour tab knows, free of widgets: its traces (held by the window for the profile
// window's store, read here), the drawings imported with their fit, the levelling, the display
// unit in force and the part name. Facts stay in the trace's own frame in millimetres (the
// traces in their stored micrometres, the levelling as one transform of that frame, the
// drawings in a `DrawingSet`); the display unit is only how a view draws and writes them, so
// every view derives what it shows from here and no order of refreshes can mix two units. The
// measurements read the drawings through `drawings()`.
class ContourSession
{
public:
    void setTraces(const QVector<const AbstractTrace*>& traces) { shown = traces; }
    const QVector<const AbstractTrace*>& traces() const { return shown; }

    DisplayUnit unit() const { return displayUnit; }
    void setUnit(DisplayUnit unit);

    // The levelling as one transform of the traces' frame (micrometres).
    const LevellingTransform& levelling() const { return levellingTransform; }
    // Its whole turn, radians counter-clockwise.
    double levellingAngle() const { return levellingTransform.rotation; }
    // One more turn by `angle` (radians) about `centre`, given in the view (display unit, as
    // the levelled curves are drawn).
    void level(double angle, QPointF centreInView);
    void resetLevelling();

    // The working points of trace i (its lock held while they are copied) as the view draws
    // them: levelled, in the display unit; empty for a trace without two columns or no trace.
    ViewPoints viewPoints(int i) const;
    // The same for a trace and a copy of the levelling and the unit: callable on any thread
    // (the trace's lock is held while its columns are copied).
    static ViewPoints viewPointsOf(const AbstractTrace* trace, const LevellingTransform& levelling,
                                   DisplayUnit unit);
    // A point of the view in the traces' frame in millimetres, and back.
    QPointF toFrame(QPointF view) const;
    QPointF toView(QPointF millimetres) const;

    // The drawings imported, kept in millimetres, seen through this session's unit and levelling.
    DrawingSet& drawings() { return drawingSet; }
    const DrawingSet& drawings() const { return drawingSet; }

    const QString& partName() const { return part; }
    void setPartName(const QString& name) { part = name; }

    // The radius a given-radius tool was given (display unit), kept in the settings for the
    // next question; the tool's parameter text ("2.500").
    QString takeInscribedRadius(double radius);

    // What the contour report is made of now: this tab's part name and traces, the
    // instrument's and the factory's names of the settings, the `comment` and the rows of the
    // measurement tree (`groups`, its export).
    ContourReportInput reportInput(const QString& comment, std::vector<MeasurementGroup> groups) const;

private:
    // The drawings' view follows the unit and the levelling.
    void updateDrawingView();

    QVector<const AbstractTrace*> shown;
    DisplayUnit displayUnit;
    LevellingTransform levellingTransform;
    DrawingSet drawingSet;
    QString part;
};
