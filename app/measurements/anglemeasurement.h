#pragma once

#include "measurement.h"

#include <QVector2D>

#include <memory>

class LabelPlacer;
class QCPItemLine;
class QCPItemText;
class QCPItemArc;
class QMouseEvent;

// The angle family: the angle between two fitted segments of a trace, or of one segment
// against the horizontal or the vertical. Each segment is dragged as a data range and replaced
// by its least-squares line; while the value label is placed the cursor picks the sector
// measured. Drawn as two legs, an arc and a value label; the vertex is reference point 0.
class AngleMeasurement : public Measurement
{
    Q_OBJECT
public:
    AngleMeasurement(int type, PlotWidget* plot, const QString& name, int curveCount, int segmentsNeeded);
    ~AngleMeasurement() override;

    QString name() const override;
    // "неизвестно" until an angle has been computed; then degrees-minutes-seconds, or decimal
    // degrees with "view/angles_in_deg".
    QString valueText() const override;
    // The angle in degrees, 0.0 until one has been computed.
    double value() const override;
    QString groupName() const override;
    void setLabelLarge(bool large) override;
    void updateLabel() override;
    void setupSelectionMarker() override;
    void setHighlighted(bool on) override;
    void applySettings() override;
    double nominalValue() const override;
    // "°" for decimal degrees, "dms" for degrees, minutes and seconds.
    QString valueUnit() const override;
    // The placing click of a fixed angle: the label stays where it is.
    bool finishAsItStands() override;

    bool hasAngle() const { return angleComputed; }
    bool isLabelPending() const { return labelPending; }
    QCPItemLine* firstLeg() const { return firstLine; }
    QCPItemLine* secondLeg() const { return secondLine; }
    QCPItemArc* arcItem() const { return arc; }
    QCPItemText* valueLabelItem() const { return valueLabel; }

protected:
    void createItems();
    void setItemsVisible(bool visible);
    void setArc(QPointF corner1, QPointF corner2, int startAngle, int spanAngle);
    void setValueLabel(const QString& valueText, QPointF position, double rotation, Qt::Alignment alignment);
    // Draws the angle at vertex between the two directions and stores it; a non-finite vertex
    // or direction leaves everything as it was.
    void showAngle(QPointF vertex, QVector2D first, QVector2D second);
    // Least-squares line of selection step `step` (slope, intercept); false when the step has
    // no curve or the fit is not finite (fewer than two distinct keys).
    bool fitStepLine(int step, double* slope, double* intercept) const;
    // The one-segment angles: step 0's fitted line against `second`, with the vertex on the
    // line above the last selected point (its key, or 0 when there is no such point).
    void recalculateAgainst(QVector2D second);

private:
    void onMouseRelease(QMouseEvent* event, int segmentsNeeded);

    QCPItemLine* firstLine = nullptr;
    QCPItemLine* secondLine = nullptr;
    QCPItemArc* arc = nullptr;
    QCPItemText* valueLabel = nullptr;
    // Keeps the value label off the legs and the arc.
    std::unique_ptr<LabelPlacer> labelPlacer;
    double angle = 0.0;
    bool anglesInDeg = false;
    bool labelPending = false;
    QString measurementName;
    int curveCount = 0;
    bool angleComputed = false;
};

// "Угол": the angle between the fitted lines of two dragged segments.
class RegularAngleMeasurement : public AngleMeasurement
{
    Q_OBJECT
public:
    RegularAngleMeasurement(PlotWidget* plot, int curveCount);
    void recalculate() override;
};

// "Угол (Г)": one dragged segment against the horizontal.
class HorizontalAngleMeasurement : public AngleMeasurement
{
    Q_OBJECT
public:
    HorizontalAngleMeasurement(PlotWidget* plot, int curveCount);
    void recalculate() override;
};

// "Угол (В)": one dragged segment against the vertical.
class VerticalAngleMeasurement : public AngleMeasurement
{
    Q_OBJECT
public:
    VerticalAngleMeasurement(PlotWidget* plot, int curveCount);
    void recalculate() override;
};
