#pragma once

#include "measurement.h"

#include <displayunit.h>

#include <memory>
#include <vector>

class LabelPlacer;
class QCPItemEllipse;
class QCPItemLine;
class QCPItemText;
class QMouseEvent;

// The radius and circle family: circles fitted to dragged stretches of a trace (one or two
// arcs), and a circle of a given radius placed against the profile. The radii draw the circle,
// a radius line towards the cursor and a value label placed by a last click; the circles draw
// the circle alone and finish with the drag. The centre is reference point 0.
class CurvatureMeasurement : public Measurement
{
    Q_OBJECT
public:
    CurvatureMeasurement(int type, PlotWidget* plot, const QString& name, int curveCount, int stepsNeeded);
    ~CurvatureMeasurement() override;

    QString name() const override;
    // The value with four decimals and the unit suffix ("5.0000мм"); "неизвестно" before a
    // selection, and for the radii until a radius has been drawn.
    QString valueText() const override;
    // radiusValue once a selection exists, else 0.0.
    double value() const override;
    QString groupName() const override;
    void setLabelLarge(bool large) override;
    void updateLabel() override;
    void setupSelectionMarker() override;
    void setHighlighted(bool on) override;
    // The display unit from "view/axis_unit".
    void applySettings() override;
    QString valueUnit() const override { return displayUnit.suffix(); }
    // The placing click of a fixed radius: the label stays where it is.
    bool finishAsItStands() override;

    QString unitSuffixText() const { return displayUnit.suffix(); }
    bool isLabelPending() const { return pendingLabel; }
    QCPItemLine* radiusLineItem() const { return radiusLine; }
    QCPItemEllipse* circleItem() const { return circle; }
    QCPItemText* valueLabelItem() const { return valueLabel; }

protected:
    void createItems();
    // Radii: reference point 0 at the centre, the circle, the value label at the cursor and
    // the radius line from the centre towards it; stores r as the value.
    void drawRadius(QPointF centre, double r);
    void drawCircle(QPointF centre, double r);
    void setLabel(const QString& text, QPointF position, double rotation, int alignment);
    void setItemsVisible(bool visible);
    void setCircleVisible(bool visible);
    void setName(const QString& name) { measurementName = name; }
    // The unit rule of applySettings without a subclass's additions.
    void renewDisplayUnit();
    // Circle fit of the points of the given steps taken together; false when a step has no
    // curve, all ranges are empty, or the centre or radius is not finite.
    bool fitCircle(const std::vector<int>& steps, QPointF* centre, double* r) const;
    // The finite points of step `step` in plot coordinates (empty without a curve).
    std::vector<QPointF> selectedPoints(int step) const;
    // True when step `step` exists, has a curve and a non-empty range.
    bool stepHasPoints(int step) const;

    double radiusValue = 0.0;
    bool pendingLabel = false;
    QString measurementName;
    DisplayUnit displayUnit;
    int curveCount = 0;
    bool radiusDrawn = false;

private:
    void onMouseRelease(QMouseEvent* event, int stepsNeeded);

    QCPItemLine* radiusLine = nullptr;
    QCPItemEllipse* circle = nullptr;
    QCPItemText* valueLabel = nullptr;
    // Keeps the value label off the radius line, its head and the circle.
    std::unique_ptr<LabelPlacer> labelPlacer;
};
