#pragma once

#include "labelgeometry.h"
#include "labelspots.h"
#include "polylinedecimation.h"
#include "tracecurve.h"

#include <QList>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QVector>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class LabelBoard;
class LabelPlacer;
class PlotWidget;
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
    // How x and y of the plot become pixels at its present scale, as the band's curve draws
    // them, when they do so linearly along a horizontal x axis (`folds`): a long band then keeps
    // only the points drawn at this scale.
    struct View {
        bool folds = false;
        double xOffset = 0.0, xScale = 1.0, yOffset = 0.0, yScale = 1.0;
        double lo = 0.0, hi = 0.0; // the pixel columns drawn (the curve's clip, a column wider)
        bool operator==(const View& o) const;
        bool operator!=(const View& o) const { return !(*this == o); }
    };
    // A band's points as made for one view, and the extent along x of all its points with
    // finite coordinates (NaN without such a point).
    struct Points {
        QVector<QCPCurveData> points;
        double minX = std::numeric_limits<double>::quiet_NaN();
        double maxX = std::numeric_limits<double>::quiet_NaN();
    };
    using Builder = std::function<Points(const View& view)>;
    // Whether what a builder reads still stands: asked on the window's thread before a build
    // and when points made on a worker come.
    using Current = std::function<bool()>;
    // The band's points, made by `build` now and again whenever the plot's scale changes (so the
    // builder keeps what it reads). A stretch that runs back on itself has points beyond its end
    // points: the scale then stands past the outermost. `points` tells how many points the
    // builder reads: a band of kAwayFrom points or more on a plot that makes its bands away
    // (makeBandsAway) is made on a worker, so the builder must then only read what it holds
    // (and nothing anyone changes meanwhile); the band shows its points when they are made. One
    // build of a band runs at a time: a band asked for again meanwhile (a drag's moves) is made
    // once that build ends, for the newest builder and scale only, and the older build's points
    // are dropped. With `current`, a band whose input no longer stands (its curve's points
    // changed since) shows no points, neither at once nor when a build ends, until set again.
    void setCurve(Builder build, qint64 points = 0, Current current = {});
    static constexpr qint64 kAwayFrom = 1 << 16;
    // Long bands of `plot` are made on a worker from now on (a window whose thread must not
    // scan them); elsewhere every band is made at once.
    static void makeBandsAway(PlotWidget* plot);
    // A band's points are being made on a worker.
    bool building() const { return awayBuild != 0; }
    // For tests: `hold` runs on the worker before each band made away from now on is built
    // (a test keeps a build from ending there); none by default.
    static void holdBuildsAway(std::function<void()> hold);
    // Every band of `plot` shows the points made for its builder and scale (none is being made).
    static bool bandsReady(const PlotWidget* plot);
    // Runs `then` on the window's thread once every band of `plot` is ready: at once when they
    // are, else when the last build ends (not when `context` is gone by then).
    static void whenBandsReady(PlotWidget* plot, QObject* context, std::function<void()> then);
    // The points of a band of `count` points, pointOf(i) giving point i (plot x and y): every
    // point, or for a band of kFoldFrom points or more seen in a view that folds, per pixel column the first,
    // the lowest, the highest and the last point in their order, as the curve would draw the whole band
    // (PolylineDecimation): the same strokes, from a few points per column.
    // `extent`, when given, is the points' extent along x (every point finite), known already.
    // A long band is scanned on several threads (polylinedecimation.h): pointOf must only read.
    template <class PointOf>
    static Points bandPoints(const View& view, int count, const PointOf& pointOf,
                             std::optional<std::pair<double, double>> extent = {});
    // A band of fewer points keeps them all.
    static constexpr int kFoldFrom = 1024;
    // No band: the curve emptied and the scale removed (the guides stay).
    void clearBand();
    // Nothing at all: no band, no scale and no guide lines, until the anchors are set again.
    void clear();

    // Ticks in 1-2-5 steps for deviations low … high on the band's edge, the band being
    // `height` high from the base, and the unit (when not empty) as a label of its own above the
    // top tick. Replaces the previous ticks; no ticks when low … high has no span.
    void drawDeviationScale(double low, double high, double height, const QString& unit);
    // The scale of a band with no spread (drawn flat on its base): its one value, written with
    // `decimals` and followed by the unit, on a tick at the base.
    void drawFlatScale(double value, int decimals, double height, const QString& unit);
    // Lays the scale out at the plot's present scale: the ticks on the side of the band with room
    // for the labels (past the band's outermost point on that side), and each value label placed
    // by the plot's label board beside its tick, clear of every stroke and label (the band's own
    // curve and guide lines, the other measurements' lines, arcs and labels, the curves) and
    // whole inside the axis rectangle. Where other strokes stand beside the band, the side where
    // the top and the bottom value and the unit stand clear is taken, else the values stand a
    // text height further out at a time (out to twice a leader's reach), the ticks reaching out to them;
    // the side found is kept while it stays clear. Where no column is clear, an end value with no
    // clear place beside its tick takes the nearest free one around it, with a leader line to the
    // tick. The top and the bottom value in view and the unit always show; the values between
    // show beside their ticks where they keep apart from each other and have a clear place (a
    // value whose tick is out of view does not show). Done again before the labels are placed at
    // every layout of the plot, so zooming shows more.
    void layoutScale();

    QCPCurve* curve() const { return deviationCurve; }
    QCPItemLine* startGuideLine() const { return startGuide; }
    QCPItemLine* endGuideLine() const { return endGuide; }
    const QList<QCPItemLine*>& ticks() const { return tickLines; }
    const QList<QCPItemText*>& labels() const { return tickLabels; }
    // The unit of the scale; null without a scale or a unit.
    QCPItemText* unitLabel() const { return unitText; }

private:
    View currentView() const;
    // The band made again when the plot's scale changed since it was made.
    void refreshCurve();
    // The points for builtFor made by the builder: at once, or on a worker for a long band of a
    // plot that makes them away (`anew`: a new builder, whose band may stand elsewhere).
    void makePoints(bool anew);
    // Starts the build of the newest builder and scale on a worker.
    void startBuild();
    // A build's points come: shown when they are the newest (else the newest is made next).
    void buildEnded(int number, const Points& points);
    void showPoints(const Points& points);
    // Tells the waiters of whenBandsReady when no band of the plot is being made any more.
    void readyMaybe();

    // The edge of the band the scale stands on (plot x) and whether it is the right one.
    struct ScaleSide {
        double edge;
        bool right;
        double width = 0.0; // pixels the values need beside the edge
        double shift = 0.0; // pixels the values stand further out, past another band's scale
        bool clear = false; // its values found clear of everything else there
    };
    class PlotBands;
    // Which values to show (see layoutScale), and the top and the bottom tick in view (-1: none).
    struct ShownValues {
        QVector<bool> wanted;
        int top = -1;
        int bottom = -1;
    };
    ShownValues shownValues(const ScaleSide& side) const;
    // Where a scale on `side` would stand (pixels), and the scales of the bands laid out before
    // this one that stand there (none: not valid).
    QRectF scaleColumn(const ScaleSide& side) const;
    QRectF takenBy(const QRectF& column) const;
    void drawScale(const QVector<double>& values, const QVector<double>& heights, const QStringList& texts,
                   double height, const QString& unit);
    void removeTicks();
    void applyCurvePen();
    void makePlacers();
    bool hasScale() const;
    ScaleSide scaleSide() const;
    // Where the scale stands clear of everything else on the plot: the side kept from the last
    // layout while its values stay clear there, else each side at growing distances out.
    std::optional<ScaleSide> clearScaleSide(const ScaleSide& right, const ScaleSide& left,
                                            bool rightFirst) const;
    // Whether the top and the bottom value and the unit each have a spot on `side` inside the
    // plot and clear of `around` and of each other (as layoutScale offers them to the placers);
    // the texts at those spots are added to `around`.
    bool endsClearOn(const ScaleSide& side, PlotObstacles* around) const;
    // Of `spots`, those where `text` stands inside the plot and clear of `around` (the first
    // only, when asked), the text at the first of them added to `around`.
    QVector<LabelSpot> clearSpots(QCPItemText* text, const QVector<LabelSpot>& spots, PlotObstacles* around,
                                  bool firstOnly = false) const;
    bool standsClear(QCPItemText* text, const QVector<LabelSpot>& spots, PlotObstacles* around) const;
    // What else stands where the scale could stand on `side`, out to the column `reach` pixels
    // out.
    PlotObstacles obstaclesBeside(const ScaleSide& side, double reach) const;
    // How far each column out stands from the one before (a value's height, pixels).
    double scaleStep() const;
    // The spots layoutScale offers the value of tick `i` and the unit on `side`.
    QVector<LabelSpot> valueSpots(const ScaleSide& side, const ShownValues& shown, int i,
                                  double height) const;
    QVector<LabelSpot> unitSpots(const ScaleSide& side, const ShownValues& shown, double height) const;
    // The ticks' outer end (plot x): the band's edge, or past another band's scale.
    double tickEnd(const ScaleSide& side) const;

    QPointF baseStart, baseEnd, curveStart, curveEnd;
    double bandHeight = 0.0;
    // The deviation curve's extent along x (plot coordinates); NaN without points.
    double curveMinX = std::numeric_limits<double>::quiet_NaN();
    double curveMaxX = std::numeric_limits<double>::quiet_NaN();
    TraceCurve* deviationCurve = nullptr;
    Builder builder; // what makes the band's points (none without a band)
    qint64 builderPoints = 0;
    Current current;           // whether the builder's input still stands (none: always)
    View builtFor;             // the view its points were made for
    int buildNumber = 0;       // of the newest build; an older one's points are dropped
    int awayBuild = 0;         // the build whose points are awaited from a worker (0: none)
    bool buildRunning = false; // a build of this band runs on a worker
    // This band while it lives: a build's end learns from it whether the band is still there.
    std::shared_ptr<DeviationPlot*> self = std::make_shared<DeviationPlot*>(this);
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
    QRectF laidColumn;                 // where the scale stood at its last layout (pixels); none without one
    std::optional<ScaleSide> laidSide; // the side it stood on then, when found clear
    // What stood beside the side found clear, from finding it to the layout of the values.
    mutable std::optional<PlotObstacles> sideObstacles;
};

template <class PointOf>
DeviationPlot::Points DeviationPlot::bandPoints(const View& view, int count, const PointOf& pointOf,
                                                std::optional<std::pair<double, double>> known)
{
    Points band;
    if (count <= 0)
        return band;
    if (known) {
        band.minX = known->first;
        band.maxX = known->second;
    } else {
        for (int i = 0; i < count; ++i) {
            const QPointF p = pointOf(i);
            if (!std::isfinite(p.x()) || !std::isfinite(p.y()))
                continue;
            band.minX = std::isnan(band.minX) ? p.x() : std::min(band.minX, p.x());
            band.maxX = std::isnan(band.maxX) ? p.x() : std::max(band.maxX, p.x());
        }
    }
    auto every = [&]() {
        band.points.resize(count);
        QCPCurveData* out = band.points.data();
        for (int i = 0; i < count; ++i) {
            const QPointF p = pointOf(i);
            out[i].t = i;
            out[i].key = p.x();
            out[i].value = p.y();
        }
    };
    // A short band keeps every point (the library draws a few points quicker than they are
    // sorted).
    if (!view.folds || count < kFoldFrom) {
        every();
        return band;
    }
    const auto pixelOf = [&](int i) {
        const QPointF p = pointOf(i);
        return QPointF(view.xOffset + p.x() * view.xScale, view.yOffset + p.y() * view.yScale);
    };
    const PolylineDecimation::Runs runs =
        PolylineDecimation::Runs::of(count, pixelOf, false, view.lo, view.hi);
    bool broken = false;
    int lastKept = -1;
    runs.keptPoints(
        0, count, pixelOf, false, view.lo, view.hi,
        [&](int i, const QPointF&) {
            if (i == lastKept)
                return;
            lastKept = i;
            const QPointF p = pointOf(i);
            band.points.append(QCPCurveData(i, p.x(), p.y()));
        },
        [&]() { broken = true; });
    // A point that is no number breaks the line: the library draws such a band, every point.
    if (broken) {
        band.points.clear();
        every();
    }
    return band;
}
