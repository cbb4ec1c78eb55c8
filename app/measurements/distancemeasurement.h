#pragma once

#include "curvepoints.h"
#include "distancegeometry.h"
#include "measurement.h"

#include <displayunit.h>

#include <memory>
#include <optional>

class LabelPlacer;
class QCPItemLine;
class QCPItemText;

// The distance family: a length drawn like a drawing's dimension (two extension lines, a
// dimension line with arrows at both ends and the value label). The point tools take two
// trace points under the selection marker; the region tools take two selected runs.
//
// Mouse handling ("preferenses/alternative_measurement"): in click mode a click on the first
// point (or run), a click on the second and a click that places the value; in drag mode a press
// on the first point, a drag to the second with release, and a click that places the value.
// A release without a trace point under the marker (a point tool) or without a selected run of
// at least two points (a region tool) is ignored: the measurement waits for one.
class DistanceMeasurement : public Measurement
{
public:
    DistanceMeasurement(int type, PlotWidget* plot, const QString& name, int stepsNeeded);
    ~DistanceMeasurement() override;

    QString name() const override { return measurementName; }
    // The value with four decimals followed directly by the unit suffix.
    QString valueText() const override;
    double value() const override { return distanceValue; }
    QString groupName() const override { return QStringLiteral("Длины"); }
    void setLabelLarge(bool large) override;
    void updateLabel() override;
    void setupSelectionMarker() override;
    void setHighlighted(bool on) override;
    void applySettings() override;
    QString valueUnit() const override { return displayUnit.suffix(); }
    // True once both points (or both runs) gave a distance.
    bool hasValue() const override { return measured; }
    // The placing click of fixed points: the label stays where it is.
    bool finishAsItStands() override;

    // The point under the plot's selection marker for the point tools, with its coordinates
    // (index -1 and no curve while the marker has not snapped to a curve); {0, null} for the
    // region tools. A point taken keeps its coordinates once its curve is gone.
    CurvePointRef pointUnderMarker() const;

    void setLabel(const QString& text, QPointF position, double rotation, int alignment);
    void setItemsVisible(bool visible);

    // Left: the one of smaller x (the first when equal, the set one when one is missing);
    // right: the one of larger x (the second when equal). Null while neither is set.
    const CurvePointRef* leftPoint() const;
    const CurvePointRef* rightPoint() const;
    const CurvePointRef* firstPointRef() const { return firstPoint ? &*firstPoint : nullptr; }
    const CurvePointRef* secondPointRef() const { return secondPoint ? &*secondPoint : nullptr; }
    bool isLabelPending() const { return pendingLabel; }
    int alignment() const { return labelAlignment; }
    QString unit() const { return displayUnit.suffix(); }

    QCPItemLine* extensionLine1() const { return extension1; }
    QCPItemLine* extensionLine2() const { return extension2; }
    QCPItemLine* dimensionLine() const { return dimension; }
    QCPItemText* valueLabel() const { return label; }

protected:
    void setFirstPoint(const CurvePointRef& ref);
    void setSecondPoint(const CurvePointRef& ref);
    // Draws a point tool's dimension from its two points and the cursor (both points needed).
    void drawPointDimension(Dimension (*geometry)(QPointF, QPointF, QPointF));
    // True when the step being selected holds a run of at least two points (region tools).
    bool currentRunSelected() const;
    // Region tools: interactions 0x20A, realtime rectangle selection, and the first curveCount
    // curves of the plot selectable as data ranges.
    void prepareRunSelection(int curveCount);
    // Region tools: while a recorded step has no curve, only the status text asking for two
    // runs; else the run of each step drawn with `runOf`, and with two runs the connecting line,
    // the value and its label. A run whose line is not finite stops the drawing there.
    void recalculateRuns(RunLine (*runOf)(const QCPCurveData*, const QCPCurveData*, double));

    int labelAlignment = 0;
    bool measured = false; // a distance was computed from the points or runs taken
    DisplayUnit displayUnit;
    int pointClicks = 0;
    std::optional<CurvePointRef> firstPoint;
    std::optional<CurvePointRef> secondPoint;
    QCPItemLine* extension1 = nullptr;
    QCPItemLine* extension2 = nullptr;
    QCPItemLine* dimension = nullptr;
    QCPItemText* label = nullptr;
    double distanceValue = 0;
    int releaseClicks = 0;
    bool pendingLabel = false;
    QString measurementName;
    int stepsNeeded = 1;

private:
    void createItems();
    void onMove(QMouseEvent* event);
    void onRelease(QMouseEvent* event);
    // Takes the point under the marker as the first or second point; false (nothing taken)
    // when a point tool has no trace point under the marker.
    bool takeFirstPoint();
    bool takeSecondPoint();
    bool isRegionTool() const { return stepsNeeded > 1; }
    void placeLabel();
    void finishMeasurement();
    // Places the value label clear of the three lines: on the side the cursor chose, else on
    // the other, else past one end of the dimension line.
    void keepLabelClear();

    std::unique_ptr<LabelPlacer> labelPlacer;
};
