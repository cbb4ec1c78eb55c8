#pragma once

#include "measurement.h"

#include <displayunit.h>

#include <QPointF>
#include <QString>
#include <QVector>
#include <functional>
#include <memory>
#include <optional>

struct DeviationSeries;
struct LineResiduals;
class DeviationPlot;
class LabelPlacer;
class QCPCurve;
class QCPItemEllipse;
class QCPItemText;
class QMouseEvent;
struct CurveRange;

// Base of the deviation measurements: how far a selected stretch (or several) departs from a
// reference shape. It holds the result and its unit, the selection hand-shake (one or several
// data-range drags, then a click that fixes the band), the designation label, the optional
// compared circle, and the deviation band drawn under the stretch with its own tick scale.
// Values are in the plot's display unit and shown with six decimals and the unit right after
// them ("0.012346мкм").
class ErrorMeasurement : public Measurement
{
    Q_OBJECT
public:
    // Removes the label, the circle and the band from the plot (the owner logged the deletion,
    // Measurement::destroy).
    ~ErrorMeasurement() override;

    QString name() const override { return measurementName; }
    // Six decimals and the unit suffix once a value was measured, else "неизвестно".
    QString valueText() const override;
    double value() const override;
    void setLabelLarge(bool large) override;
    void updateLabel() override;
    void setupSelectionMarker() override;
    // The circle's pen (when there is one) and the band's guide lines.
    void setHighlighted(bool on) override;
    // The display unit from "view/axis_unit".
    void applySettings() override;
    double deviationFactor() const override { return 5.0; }
    QString valueUnit() const override { return displayUnit.suffix(); }
    // The placing click of a fixed band: the label stays where it is.
    bool finishAsItStands() override;

    // For the window and the tests.
    DeviationPlot* deviationPlot() const { return band.get(); }
    QCPItemText* labelItem() const { return label; }
    QCPItemEllipse* circleItem() const { return circle; }
    bool isLabelPending() const { return labelPending; }
    int segments() const { return segmentCount; }
    QString unit() const { return displayUnit.suffix(); }
    QPointF bandBaseStart() const { return baseStart; }
    QPointF bandBaseEnd() const { return baseEnd; }

protected:
    // Steps shared by every deviation measurement: the base with segmentCount reference points,
    // the release handler, range selection on the first curveCount curves, the unit suffix and
    // the status text "<name>: выделите участок измерения".
    ErrorMeasurement(int type, PlotWidget* plot, const QString& name, int curveCount, int segmentCount);

    // The concrete class's construction tail: log its start line, create the label (and the
    // circle when withCircle), hide them and highlight the measurement.
    void finishConstruction(const char* startLine, bool withCircle);

    // The stretch's end points (data points first and last of curve) and the band's base under
    // it at the cursor's height; returns the band's height. `lowest`, when given, is the lowest
    // value of the points first … last, found already.
    double updateAnchors(QCPCurve* curve, qint64 first, qint64 last, std::optional<double> lowest = {});
    // Label text with the designation under it (or above it for a bottom alignment).
    void placeLabel(const QString& text, QPointF position, double rotation, Qt::Alignment alignment);
    // What the label says above the designation (the drawing a deviation is measured against);
    // empty by default.
    virtual QString labelCaption() const { return QString(); }
    // What the label says above the designation on the plot once a value is shown: the caption
    // by default.
    virtual QString resultCaption() const { return labelCaption(); }
    // Label at the middle of the base line, status text with the value, label shown.
    void showResult();
    // Draws the series into the band with its scale. All-equal deviations (an exactly straight
    // stretch) or a spread below the value's last decimal draw a flat band on the base with no
    // scale; empty deviations draw no band.
    void showDeviations(const QVector<double>& xs, const QVector<double>& deviations, double height);
    // Places and shows the compared circle, then showResult.
    void showCircle(QPointF centre, double radius);

    // Step i's points, or an empty range when the step is missing or has no curve.
    CurveRange stepRange(int i) const;
    // Step 0's points for a deviation from a line: the marker hidden and the anchors moved onto
    // the stretch, *height the band's height; an empty range, nothing touched, while the step is
    // missing or has no curve. `lowest` as for updateAnchors.
    CurveRange lineStretch(double* height, std::optional<double> lowest = {});
    // The value as the result, the series drawn into the band, label and status text shown.
    void showLineResult(double value, const DeviationSeries& series, double height);
    // The same for a line's residuals on `curve`'s points, drawn from the points without a
    // series of their own.
    void showLineResult(double value, const LineResiduals& residuals, QCPCurve* curve, double height);

    // Sets the result (a measured value: the value text shows it from now on).
    void setResult(double value);
    // No result any more (its reference went): label, circle, band and guide lines hidden, the value text
    // "неизвестно" and the status saying so.
    void clearResult();

    double deviationValue = 0.0;
    bool hasResult = false; // a value was measured; until then the value text is "неизвестно"
    QString measurementName;
    QPointF baseStart, baseEnd, curveStart, curveEnd;
    std::unique_ptr<DeviationPlot> band;
    // Keeps the designation label off the trace, the band and the other labels.
    std::unique_ptr<LabelPlacer> labelPlacer;
    DisplayUnit displayUnit;
    QCPItemText* label = nullptr;
    QCPItemEllipse* circle = nullptr;
    bool labelPending = false;
    int curveCount = 0;
    int segmentCount = 1;

private slots:
    void onMouseRelease(QMouseEvent* event);

private:
    // showDeviations for any series that tells its count, each point's x and deviation, and its
    // range (errormeasurement.cpp).
    // `current`: whether the points the series reads still stand (DeviationPlot::setCurve).
    template <class Series>
    void drawBand(const Series& series, double height, std::function<bool()> current = {});
};
