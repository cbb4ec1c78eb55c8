#pragma once

#include "measurement.h"
#include "roughnesssearch.h"

#include <memory>

class LabelPlacer;
class QCPItemLine;
class QCPItemText;
class QMouseEvent;

// Roughness of one selected stretch (Ra, Rz): the stretch is filtered with a cut-off that the
// measurement chooses itself by the selected standard (from 800 µm on), and a dimension bracket
// over the stretch at the cursor's height shows the value; a click fixes it. The cut-off search
// is the costly part, so its result is kept while the stretch, its data and the standard stay
// the same: moving the bracket only moves items.
class RoughnessMeasurement : public Measurement
{
    Q_OBJECT
public:
    // Removes the four items (the owner logged the deletion, Measurement::destroy).
    ~RoughnessMeasurement() override;

    QString name() const override { return measurementName; }
    // Four decimals and "мкм" right after them; "неизвестно" until a value was measured.
    QString valueText() const override;
    double value() const override { return roughness; }
    void recalculate() override;
    QString valueUnit() const override { return unitText; }
    // The placing click of a fixed stretch: the label stays where it is.
    bool finishAsItStands() override;
    QString groupName() const override { return QStringLiteral("Шероховатости"); }
    void setLabelLarge(bool large) override;
    void updateLabel() override;
    void setupSelectionMarker() override;
    void setHighlighted(bool on) override;

    // The parameter of a profile (µm) for a cut-off (µm).
    virtual double calculateParameter(const TraceData& profile, double cutoff) const = 0;

    // Replaces the standard cut-off choice (by default Algos::standardCutoff by the settings);
    // an empty function restores the default.
    void setStandardCutoff(StandardCutoff standard);
    // The last search (cut-offs tried, result).
    const RoughnessSearch& lastSearch() const { return cached; }

    QCPItemLine* leftEdge() const { return leftLine; }
    QCPItemLine* rightEdge() const { return rightLine; }
    QCPItemLine* dimensionLine() const { return dimension; }
    QCPItemText* valueLabel() const { return label; }
    bool isPlacementPending() const { return placementPending; }
    // Cut-off searches run so far (for the tests of the reuse between mouse moves).
    int searchCount() const { return searches; }

protected:
    RoughnessMeasurement(int type, PlotWidget* plot, const QString& name, int steps);
    // Plot interactions for range selection, the first curveCount curves selectable by range.
    void prepareSelection(int curveCount);

private slots:
    void onMouseRelease(QMouseEvent* event);

private:
    const QString unitText = QStringLiteral("мкм");
    QCPItemLine* leftLine = nullptr;
    QCPItemLine* rightLine = nullptr;
    QCPItemLine* dimension = nullptr;
    QCPItemText* label = nullptr;
    // Keeps the label off the bracket's lines and arrows.
    std::unique_ptr<LabelPlacer> labelPlacer;
    double roughness = 0.0;
    bool placementPending = false;
    QString measurementName;
    int steps = 1;
    int furtherSteps = 0;   // selection steps started after the first
    bool hasResult = false; // a value was measured; until then the value text is "неизвестно"

    StandardCutoff standard;
    // The search's input and result of the last recalculation.
    TraceData cachedProfile;
    int cachedStandard = -1;
    bool cacheValid = false;
    RoughnessSearch cached;
    int searches = 0;
};
