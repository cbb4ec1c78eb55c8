#pragma once

#include <QList>
#include <QPointF>
#include <QPointer>
#include <QString>
#include <QVector>

#include <limits>
#include <memory>
#include <vector>

class LabelBoard;
class LabelPlacer;
class PlotWidget;
class QCPCurve;
class QCPItemLine;
class QCPItemText;

// The small chart a deviation measurement draws onto the contour plot: the deviations as a
// curve squeezed into a band under the selected stretch, two guide lines from the stretch's ends
// down to the band's base, and a tick scale with its unit on the band's right edge (on its left
// edge when the labels have no room between the band and the plot's right edge). Owned by one
// measurement; its destructor removes everything it put on the plot.
class DeviationPlot
{
public:
    explicit DeviationPlot(PlotWidget* plot);
    ~DeviationPlot();
    DeviationPlot(const DeviationPlot&) = delete;
    DeviationPlot& operator=(const DeviationPlot&) = delete;

    // Guide lines green when on, black when off.
    void setHighlighted(bool on);

    // The band's base line ends and the stretch's end points; the guides join them (shown).
    void setAnchors(QPointF baseStart, QPointF baseEnd, QPointF curveStart, QPointF curveEnd);
    // The deviation curve's points (the shorter list decides the count). A stretch that runs back
    // on itself has points beyond its end points: the scale then stands past the outermost.
    void setCurve(const QVector<double>& xs, const QVector<double>& ys);
    // No band: the curve emptied and the scale removed (the guides stay).
    void clearBand();
    // Nothing at all: no band, no scale and no guide lines, until the anchors are set again.
    void clear();

    // Ticks in 1-2-5 steps for deviations low … high on the band's edge, the band being
    // `height` high from the base, and the unit (when not empty) as a label of its own above the
    // top tick. Replaces the previous ticks; no ticks when low … high has no span.
    void drawDeviationScale(double low, double high, double height, const QString& unit);
    // Lays the scale out at the plot's present scale: the ticks on the side of the band with room
    // for the labels (past the band's outermost point on that side), and each value label placed
    // by the plot's label board beside its tick, clear of every stroke and label (the band's own
    // curve and guide lines, the other measurements' lines and labels, the curves) and whole
    // inside the axis rectangle; where the tick has no such place, the nearest free one around it
    // with a leader line to the tick. The top and the bottom value in view and the unit always
    // show; the values between show where they keep apart from each other and have a clear place
    // (a value whose tick is out of view does not show). Done
    // again before the labels are placed at every layout of the plot, so zooming shows more.
    void layoutScale();

    QCPCurve* curve() const { return deviationCurve; }
    QCPItemLine* startGuideLine() const { return startGuide; }
    QCPItemLine* endGuideLine() const { return endGuide; }
    const QList<QCPItemLine*>& ticks() const { return tickLines; }
    const QList<QCPItemText*>& labels() const { return tickLabels; }
    // The unit of the scale; null without a scale or a unit.
    QCPItemText* unitLabel() const { return unitText; }

private:
    // The edge of the band the scale stands on (plot x) and whether it is the right one.
    struct ScaleSide {
        double edge;
        bool right;
    };
    void removeTicks();
    void applyCurvePen();
    void makePlacers();
    bool hasScale() const;
    ScaleSide scaleSide() const;
    // Which values to show (see layoutScale), and the top and the bottom tick in view (-1: none).
    struct ShownValues {
        QVector<bool> wanted;
        int top = -1;
        int bottom = -1;
    };
    ShownValues shownValues(const ScaleSide& side) const;

    QPointF baseStart, baseEnd, curveStart, curveEnd;
    double bandHeight = 0.0;
    // The deviation curve's extent along x (plot coordinates); NaN without points.
    double curveMinX = std::numeric_limits<double>::quiet_NaN();
    double curveMaxX = std::numeric_limits<double>::quiet_NaN();
    QCPCurve* deviationCurve = nullptr;
    QCPItemLine* startGuide = nullptr;
    QCPItemLine* endGuide = nullptr;
    // Null once the plot is gone (with everything put on it): nothing is touched then.
    QPointer<PlotWidget> plot;
    QList<QCPItemLine*> tickLines;
    QList<QCPItemText*> tickLabels;
    QCPItemText* unitText = nullptr;
    QVector<double> tickValues;                            // the values the labels show
    QVector<double> tickHeights;                           // where the ticks stand (plot y)
    std::vector<std::unique_ptr<LabelPlacer>> tickPlacers; // one per tick label
    std::unique_ptr<LabelPlacer> unitPlacer;
    QPointer<LabelBoard> board;
    int layoutStep = 0;
};
