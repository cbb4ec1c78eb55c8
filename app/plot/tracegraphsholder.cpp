/*
 * Keeps one trace's plottables on the profile, histogram and ratio plots: the trace curve, a
 * quadratic fit graph, horizontal RMS and level lines on each plot, and two x-axis markers for the
 * selected stretch. buildCurve scales the trace's x and height columns by the unit factor and can
 * straighten them by the fit. It runs either here in updateData or elsewhere through curveBuilder
 * and then install, and show puts the result into the curve. What the curve was built from (column
 * addresses, flags, factor, container, count) is recorded so that a repeated updateData does
 * nothing, and the histogram's inputs are recorded so that updateHistogram skips an unchanged
 * state. appendFromTrace extends the curve while a trace is read and only ever widens the axes.
 */
#include "tracegraphsholder.h"

#include "iprofilewindow.h"
#include "profilehistogram.h"
#include "tracecurve.h"
#include "xaxismarker.h"

#include <abstracttrace.h>
#include <constants.h>
#include <displayunit.h>
#include <largebuffer.h>
#include <logger.h>
#include <numberformat.h>
#include <parallelfor.h>
#include <polynomialregression.h>
#include <profiletrace.h>
#include <settings.h>

#include <QDebug>

#include <cmath>
#include <memory>
#include <utility>

namespace
{

// Name of the dynamic property each of the holder's plottables carries, a pointer back to the
// holder; fromPlottable reads it.
const char* const kHolderProperty = "gholder";

// A dotted 1-pixel pen: red for the RMS lines, blue for the level lines.
QPen linePen(Qt::GlobalColor color)
{
    return QPen(QBrush(color), 1, Qt::DotLine, Qt::SquareCap, Qt::BevelJoin);
}
const QPen& rmsLinePen()
{
    // Made once on first use and shared by every holder.
    static const QPen pen = linePen(Qt::red);
    return pen;
}
const QPen& levelLinePen()
{
    static const QPen pen = linePen(Qt::blue);
    return pen;
}

// Created hidden and unselectable; placeHorizontal shows it once it has a height.
QCPItemStraightLine* makeLine(QCustomPlot* plot, const QPen& pen)
{
    auto* line = new QCPItemStraightLine(plot);
    line->setSelectable(false);
    line->setVisible(false);
    line->setPen(pen);
    return line;
}

// A horizontal line at height y in the plot's coordinates.
void placeHorizontal(QCPItemStraightLine* line, double y, const QPen& pen)
{
    if (!line)
        return;
    // Two points at the same height, 0.01 apart in x, make the straight line through them
    // horizontal.
    line->point1->setCoords(0, y);
    line->point2->setCoords(0.01, y);
    line->setVisible(true);
    line->setPen(pen);
    line->setSelectable(false);
}

// The QPointer is null when the object was already deleted; removePlottable deletes it, and the
// pointer is cleared either way.
template <class T> void removeFromPlot(QPointer<T>& object)
{
    if (object && object->parentPlot())
        object->parentPlot()->removePlottable(object.data());
    object = nullptr;
}

void removeItem(QPointer<QCPItemStraightLine>& item)
{
    if (item && item->parentPlot())
        item->parentPlot()->removeItem(item.data());
    item = nullptr;
}

} // namespace

TraceGraphsHolder::TraceGraphsHolder(IProfileWindow* ownerWindow, int id, const AbstractTrace* t,
                                     QCustomPlot* profilePlot, QCustomPlot* histogramPlot,
                                     QCustomPlot* ratioPlot)
    : QObject(nullptr), trace(t), owner(ownerWindow), traceId(id)
{
    // Index 0 is the profile plot; updateHistogram reads the visible height range from it.
    plots = {profilePlot, histogramPlot, ratioPlot};
    {
        Settings& s = Settings::instance();
        // A density from the settings file is kept to widths the histogram can hold.
        histogramDensity = qBound(1, s.histogramm_density_value, 100);
    }

    // Bars and ratio graph take the plot's y axis as key axis, so they run along the height axis
    // that the horizontal lines mark.
    histogramBars = new QCPBars(histogramPlot->yAxis, histogramPlot->xAxis);
    ratioGraph = new QCPGraph(ratioPlot->yAxis, ratioPlot->xAxis);
    traceCurve = new TraceCurve(profilePlot->xAxis, profilePlot->yAxis);
    fitGraph = profilePlot->addGraph();
    fitGraph->setSelectable(QCP::stNone);
    fitGraph->setVisible(false);

    // One RMS line and one level line per plot, pushed in pairs, so both lists always have the
    // same length and the destructor walks them with one index.
    for (QCustomPlot* plot : {profilePlot, histogramPlot, ratioPlot}) {
        rmsLines << makeLine(plot, rmsLinePen());
        levelLines << makeLine(plot, levelLinePen());
    }

    const QVariant self = QVariant::fromValue(this);
    ratioGraph->setProperty(kHolderProperty, self);
    histogramBars->setProperty(kHolderProperty, self);
    traceCurve->setProperty(kHolderProperty, self);

    traceCurve->setPen(blackPen);
    ratioGraph->setPen(blackPen);
    fitGraph->setPen(rmsLinePen());
    fitGraph->setSelectable(QCP::stNone);

    // Both markers sit on the curve's key axis and show the ends of the selected stretch.
    firstMarker = new XAxisMarker(traceCurve->keyAxis());
    lastMarker = new XAxisMarker(traceCurve->keyAxis());
    for (XAxisMarker* m : {firstMarker.data(), lastMarker.data()})
        m->label->setPen(magentaDashPen);

    // graphSelectionChanged moves the markers; stDataRange limits the selection to one contiguous
    // range, the only one it reads.
    connect(traceCurve.data(),
            QOverload<const QCPDataSelection&>::of(&QCPAbstractPlottable::selectionChanged), this,
            &TraceGraphsHolder::graphSelectionChanged);
    traceCurve->setSelectable(QCP::stDataRange);
}

TraceGraphsHolder::~TraceGraphsHolder()
{
    delete firstMarker.data();
    delete lastMarker.data();
    removeFromPlot(histogramBars);
    removeFromPlot(ratioGraph);
    removeFromPlot(fitGraph);
    for (int i = 0; i < levelLines.size(); ++i) {
        removeItem(levelLines[i]);
        removeItem(rmsLines[i]);
    }
    removeFromPlot(traceCurve);
}

TraceGraphsHolder* TraceGraphsHolder::fromPlottable(const QObject* plottable)
{
    // A plottable without the property gives an invalid variant and so a null holder.
    return plottable ? plottable->property(kHolderProperty).value<TraceGraphsHolder*>() : nullptr;
}

void TraceGraphsHolder::setUnit(const QString& unit, bool update)
{
    DisplayUnit known;
    // An unknown unit code leaves the unit name, factor and decimals as they were.
    if (DisplayUnit::fromHolderCode(unit, &known)) {
        unitName = known.suffix();
        unitFactor = known.perMicrometre();
        positionDecimals = lengthDecimals(known);
    }
    // refresh rebuilds, because builtFromSame compares the factor and a new one fails the match.
    if (update)
        refresh();
}

void TraceGraphsHolder::refresh()
{
    // Rebuilds with the flags of the last update.
    updateData(lastRLine, lastStraighten);
}

bool TraceGraphsHolder::builtFromSame(const QVector<double>& xs, const QVector<double>& ys, bool rLine,
                                      bool straighten) const
{
    // Columns are compared by address and size, not by value. The trace's columns are implicitly
    // shared and mBuiltX/mBuiltY keep a reference to them, so their buffers can't be freed and
    // reused at the same address while recorded. The curve's container and count must also still
    // be those that show left, so appended or replaced points fail the match.
    return traceCurve && mBuiltCount >= 0 && xs.constData() == mBuiltX.constData() &&
           xs.size() == mBuiltX.size() && ys.constData() == mBuiltY.constData() &&
           ys.size() == mBuiltY.size() && rLine == mBuiltRLine && straighten == mBuiltStraighten &&
           unitFactor == mBuiltFactor && traceCurve->data().data() == mBuiltContainer &&
           traceCurve->dataCount() == mBuiltCount && xValues.size() == mBuiltCount;
}

namespace
{

// 65536 points: a column of 65535 values is scaled in a plain loop, one of 65536 on several
// threads.
constexpr int kLongCurve = 1 << 16;

// column · factor, value by value; a long column is written on several threads into pages
// mapped beforehand (a fresh 8 MB faulting page by page costs more than the products).
QVector<double> scaledColumn(const QVector<double>& column, double factor)
{
    const int n = column.size();
    if (n < kLongCurve) {
        // The copy shares the buffer; the first write detaches it into this column's own copy.
        QVector<double> out = column;
        for (double& v : out)
            v *= factor;
        return out;
    }
    QVector<double> out;
    out.reserve(n);
    Algos::mapLargeBuffer(out.data(), std::size_t(n) * sizeof(double));
    out.resize(n);
    const double* from = column.constData();
    double* to = out.data();
    // Each task writes only its own [begin, end) part of `to`, so no two tasks touch the same
    // value.
    Algos::parallelFor(n, 1 << 15, [&](int begin, int end) {
        for (int i = begin; i < end; ++i)
            to[i] = from[i] * factor;
    });
    return out;
}

// The curve's points as QCPCurve::setData makes them (parameter t = 0, 1, …, key, value), for
// a long curve built in one mapped buffer on several threads; empty for a short one, which the
// curve's own setData takes.
QVector<QCPCurveData> longCurvePoints(const QVector<double>& keys, const QVector<double>& values)
{
    const int n = std::min(keys.size(), values.size());
    QVector<QCPCurveData> points;
    // Columns of unequal length give no points either; the curve's own setData takes the columns
    // then.
    if (n < kLongCurve || keys.size() != values.size())
        return points;
    points.reserve(n);
    Algos::mapLargeBuffer(points.data(), std::size_t(n) * sizeof(QCPCurveData));
    points.resize(n);
    QCPCurveData* to = points.data();
    const double* k = keys.constData();
    const double* v = values.constData();
    Algos::parallelFor(n, 1 << 15, [&](int begin, int end) {
        for (int i = begin; i < end; ++i)
            to[i] = QCPCurveData(0.0 + i, k[i], v[i]);
    });
    return points;
}

} // namespace

void TraceGraphsHolder::forgetBuilt()
{
    // Not clear(): that would first copy columns still shared with the trace.
    mBuiltX = QVector<double>();
    mBuiltY = QVector<double>();
    mBuiltCount = -1;
}

TraceGraphsHolder::CurveBuild TraceGraphsHolder::buildCurve(const QVector<double>& sourceX,
                                                            const QVector<double>& sourceY, double factor,
                                                            bool rLine, bool straighten)
{
    // The kept source columns share the trace's buffers; install and builtFromSame compare their
    // addresses later.
    CurveBuild b;
    b.sourceX = sourceX;
    b.sourceY = sourceY;
    b.factor = factor;
    b.rLine = rLine;
    b.straighten = straighten;
    b.x = scaledColumn(sourceX, factor);
    b.y = scaledColumn(sourceY, factor);

    double sum = 0;
    for (double y : qAsConst(b.y))
        sum += y * y;
    // Without points there is no level: the lines sit at 0.
    b.rms = b.y.isEmpty() ? 0.0 : std::sqrt(sum / b.y.size());

    if (rLine && !b.x.isEmpty()) {
        QVector<double> coeffs;
        // A degree-2 fit; coeffs[0] is the constant term and coeffs[2] the square's, as the
        // evaluation below uses them. When fewer than three come back, there is no fit and no
        // straightening.
        PolynomialRegression().fit(b.x, b.y, 2, coeffs);
        if (coeffs.size() >= 3) {
            b.fitX = b.x;
            b.fitY.resize(b.x.size());
            for (int i = 0; i < b.x.size(); ++i) {
                const double x = b.x.at(i);
                b.fitY[i] = coeffs[2] * x * x + coeffs[1] * x + coeffs[0];
            }
            if (straighten) {
                // Subtracts the fit and adds the RMS back: a height of 5 over a fitted 4 with an
                // RMS of 2 becomes 3.
                for (int i = 0; i < b.y.size(); ++i)
                    b.y[i] -= b.fitY.at(i) - b.rms;
            }
        }
    }
    // Empty for a short curve; then no summary is made and show uses the curve's own setData.
    b.points = longCurvePoints(b.x, b.y);
    if (!b.points.isEmpty()) {
        // Worked out here, beside the points: the window's thread takes them with the curve.
        QCPCurveDataContainer shared;
        shared.set(b.points, true); // shares the points
        b.summary = CurveScan::summarize(shared);
    }
    return b;
}

namespace
{

// The trace's working columns (x, height) as a shared copy, both empty unless there are two of
// equal length.
void workingColumns(const AbstractTrace* trace, QVector<double>& x, QVector<double>& y)
{
    if (!trace)
        return;
    ConstTraceDataView view = trace->getData();
    if (view->size() >= 2 && view->at(0).size() == view->at(1).size()) {
        x = view->at(0);
        y = view->at(1);
    }
}

} // namespace

// The factor and flags are captured as copies, so the returned function can run on another thread
// without touching the holder; its result comes back through install.
std::function<TraceGraphsHolder::CurveBuild(const TraceData&)> TraceGraphsHolder::curveBuilder() const
{
    const double factor = unitFactor;
    const bool rLine = lastRLine, straighten = lastStraighten;
    return [factor, rLine, straighten](const TraceData& working) {
        // The same condition as workingColumns: otherwise both columns are empty.
        const bool twoColumns = working.size() >= 2 && working.at(0).size() == working.at(1).size();
        return buildCurve(twoColumns ? working.at(0) : QVector<double>(),
                          twoColumns ? working.at(1) : QVector<double>(), factor, rLine, straighten);
    };
}

bool TraceGraphsHolder::install(CurveBuild build)
{
    // The awaited build is over whether or not it is taken.
    mBuildAwaited = false;
    QVector<double> sourceX, sourceY;
    workingColumns(trace, sourceX, sourceY);
    // If the trace's columns, unit or flags changed while the build ran, the result is dropped and
    // nothing is shown.
    if (sourceX.constData() != build.sourceX.constData() || sourceX.size() != build.sourceX.size() ||
        sourceY.constData() != build.sourceY.constData() || sourceY.size() != build.sourceY.size() ||
        build.factor != unitFactor || build.rLine != lastRLine || build.straighten != lastStraighten)
        return false;
    show(std::move(build));
    return true;
}

void TraceGraphsHolder::show(CurveBuild build)
{
    // What the curve showed so far (a million points take tens of megabytes) is freed away from
    // this thread.
    struct Shown {
        QVector<double> builtX, builtY, x, y, fitX, fitY, heights;
        QSharedPointer<QCPCurveDataContainer> points;
    };
    // The old columns, fit and the curve's old container are moved into this and handed to
    // releaseAway.
    auto shown = std::make_shared<Shown>();
    shown->builtX = mBuiltX;
    shown->builtY = mBuiltY;
    // Moving the heights out leaves the recorded histogram inputs without them, so they no longer
    // match the new heights and updateHistogram works the histogram out again.
    shown->heights = std::move(mHistogramInputs.heights);
    shown->x = std::exchange(xValues, std::move(build.x));
    shown->y = std::exchange(yValues, std::move(build.y));
    shown->fitX = std::exchange(fitX, std::move(build.fitX));
    shown->fitY = std::exchange(fitY, std::move(build.fitY));
    forgetBuilt();
    rms = build.rms;
    showRmsLines(build.rLine);
    if (traceCurve) {
        if (build.points.isEmpty()) {
            // Short curve: the library builds the points from the two columns.
            traceCurve->setData(xValues, yValues);
            markPointsChanged(traceCurve);
        } else {
            // Holds the old container until releaseAway, so its points aren't freed here when the
            // curve drops it.
            shown->points = traceCurve->data();
            auto points = QSharedPointer<QCPCurveDataContainer>::create();
            // The points are passed as already sorted (by their index parameter), which skips
            // sorting a long curve.
            points->set(build.points, true);
            // A TraceCurve takes the summary made with the points, sparing it a pass over them;
            // any other curve gets only the points.
            if (auto* curve = qobject_cast<TraceCurve*>(traceCurve.data()))
                curve->setData(points, build.summary);
            else
                traceCurve->setData(points);
            markPointsChanged(traceCurve);
        }
        build.points = QVector<QCPCurveData>(); // its own reference only: clear() would copy it
        // Records what the curve now shows for builtFromSame; holding the source columns keeps
        // their addresses from being reused.
        mBuiltX = build.sourceX;
        mBuiltY = build.sourceY;
        mBuiltRLine = build.rLine;
        mBuiltStraighten = build.straighten;
        mBuiltFactor = build.factor;
        mBuiltContainer = traceCurve->data().data();
        mBuiltCount = traceCurve->dataCount();
    }
    Algos::releaseAway(std::shared_ptr<void>(std::move(shown)));
}

void TraceGraphsHolder::updateData(bool rLine, bool straighten)
{
    if (mBuildAwaited && rLine == lastRLine && straighten == lastStraighten)
        return; // the build on its way shows it
    // With different flags, an awaited build no longer fits: install refuses it, because its flags
    // differ from lastRLine/lastStraighten, and this call builds here instead.
    mBuildAwaited = false;
    lastRLine = rLine;
    lastStraighten = straighten;
    QVector<double> sourceX, sourceY;
    workingColumns(trace, sourceX, sourceY);
    // Unchanged columns, unit, flags and curve: only the RMS lines' state is set again. Empty
    // columns are always rebuilt.
    if (!sourceX.isEmpty() && builtFromSame(sourceX, sourceY, rLine, straighten)) {
        showRmsLines(rLine);
        return;
    }
    forgetBuilt();
    // Builds on this thread: scaling, fitting and summarizing all happen synchronously.
    show(buildCurve(sourceX, sourceY, unitFactor, rLine, straighten));
}

void TraceGraphsHolder::showRmsLines(bool shown)
{
    // Remembered for setVisible, which shows either the RMS lines or the fit graph by it.
    rmsShown = shown;
    if (shown) {
        // RMS lines and fit graph take turns: with `shown` the fit is hidden.
        if (fitGraph)
            fitGraph->setVisible(false);
        for (auto& line : rmsLines)
            placeHorizontal(line, rms, rmsLinePen());
    } else {
        if (fitGraph) {
            // fitX and fitY hold what the last build made; a build without rLine leaves them
            // empty, so the graph draws nothing.
            fitGraph->setData(fitX, fitY);
            markPointsChanged(fitGraph);
            fitGraph->setVisible(true);
            fitGraph->setSelectable(QCP::stNone);
        }
        for (auto& line : rmsLines) {
            if (line) {
                line->setVisible(false);
                line->setSelectable(false);
            }
        }
    }
}

void TraceGraphsHolder::setHistogramDensity(int density)
{
    // Here 0 is allowed, while the constructor keeps the settings' value to 1..100.
    histogramDensity = qBound(0, density, 100);
}

void TraceGraphsHolder::updateHistogram()
{
    // plots.value(0) gives null rather than failing when there are no plots.
    if (!plots.value(0) || !traceCurve)
        return;
    // The histogram and the ratio are taken only over the profile plot's visible height range.
    const QCPRange visible = plots.at(0)->yAxis->range();
    const double lo = visible.lower;
    const double hi = visible.upper;
    const QSharedPointer<QCPCurveDataContainer> data = traceCurve->data();
    HistogramInputs inputs;
    inputs.heights = yValues;
    inputs.lower = lo;
    inputs.upper = hi;
    inputs.density = histogramDensity;
    inputs.count = data->size();
    // The first point's address, the count and the checksum together tell whether the curve's
    // points changed, even in place.
    inputs.points = data->isEmpty() ? nullptr : static_cast<const void*>(&*data->constBegin());
    const auto* curve = qobject_cast<const TraceCurve*>(traceCurve.data());
    inputs.checksum = curve ? curve->pointsChecksum() : curvePointsChecksum(*data);
    // Nothing changed since the last complete computation.
    if (inputs.sameAs(mHistogramInputs))
        return;
    // Cleared before computing, so a histogram that fails here is tried again at the next call.
    mHistogramInputs = HistogramInputs();
    ratioValues.clear();
    ratioLevels.clear();

    QVector<double> keys, percents;
    double width = 0;
    if (!ProfileHistogram::histogram(yValues, lo, hi, histogramDensity, keys, percents, width))
        return; // zero bin width: both plots keep their data
    histogramValues = percents;

    ratioLevels = ProfileHistogram::bearingLevels(lo, hi);
    const QCPCurveData* points = data->isEmpty() ? nullptr : &*data->constBegin();
    // The bearing ratio is read from the curve's points, appended ones included, through accessors
    // over its buffer; `data` keeps that buffer alive during the call.
    ratioValues = ProfileHistogram::bearingRatio(
        data->size(), [points](int i) { return points[i].key; }, [points](int i) { return points[i].value; },
        ratioLevels);

    if (histogramBars) {
        // false: the keys are not declared sorted, so the bars sort them.
        histogramBars->setData(keys, percents, false);
        markPointsChanged(histogramBars);
        histogramBars->setWidth(width);
        histogramBars->setPen(Qt::NoPen);
        histogramBars->setBrush(QBrush(QColor(10, 140, 70, 160)));
    }
    if (ratioGraph)
        ratioGraph->setData(ratioLevels, ratioValues, true);
    markPointsChanged(ratioGraph);
    // Recorded only after both plots got their data.
    mHistogramInputs = inputs;
}

bool TraceGraphsHolder::HistogramInputs::sameAs(const HistogramInputs& o) const
{
    return heights.constData() == o.heights.constData() && heights.size() == o.heights.size() &&
           lower == o.lower && upper == o.upper && density == o.density && points == o.points &&
           count == o.count && checksum == o.checksum;
}

void TraceGraphsHolder::setLevelAt(double r, double h)
{
    double height = 0;
    // The ratio graph's keys are the height levels and its values the ratios.
    if (ratioGraph && !ratioGraph->data()->isEmpty()) {
        QVector<double> levels, values;
        for (const QCPGraphData& d : *ratioGraph->data()) {
            levels << d.key;
            values << d.value;
        }
        // The point nearest to (r, h); a negative index means none, and the lines then sit at
        // height 0.
        const int i = ProfileHistogram::nearestRatioPoint(levels, values, r, h);
        if (i >= 0)
            height = levels.at(i);
    }
    // The same height on all three plots.
    for (auto& line : levelLines)
        placeHorizontal(line, height, levelLinePen());
    levelShown = true;
}

void TraceGraphsHolder::setScatterMode(bool scatter)
{
    if (!traceCurve)
        return;
    if (scatter) {
        // Points only: small black circles with no line between them.
        traceCurve->setLineStyle(QCPCurve::lsNone);
        traceCurve->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssCircle, Qt::black, 1));
    } else {
        traceCurve->setLineStyle(QCPCurve::lsLine);
        traceCurve->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssNone, 6));
    }
}

void TraceGraphsHolder::setSelectable(QCP::SelectionType type)
{
    if (traceCurve)
        traceCurve->setSelectable(type);
}

void TraceGraphsHolder::highlight()
{
    // Width 2 in the settings' selection colour on all three plottables; unhighlight goes back to
    // the black pen.
    setTracePen(QPen(QBrush(QColor(Settings::instance().selected_graph_color)), 2, Qt::SolidLine,
                     Qt::SquareCap, Qt::BevelJoin));
}

void TraceGraphsHolder::unhighlight()
{
    setTracePen(blackPen);
}

void TraceGraphsHolder::setTracePen(const QPen& pen)
{
    if (traceCurve)
        traceCurve->setPen(pen);
    if (histogramBars)
        histogramBars->setPen(pen);
    if (ratioGraph)
        ratioGraph->setPen(pen);
}

void TraceGraphsHolder::setVisible(bool visible)
{
    if (traceCurve)
        traceCurve->setVisible(visible);
    if (ratioGraph)
        ratioGraph->setVisible(visible);
    if (histogramBars)
        histogramBars->setVisible(visible);
    // Each line reappears only where its own state allows: RMS lines when rmsShown, the fit
    // otherwise, level lines after setLevelAt, and markers while a selection shows them.
    for (auto& line : rmsLines) {
        if (line)
            line->setVisible(visible && rmsShown);
    }
    if (fitGraph)
        fitGraph->setVisible(visible && !rmsShown);
    for (auto& line : levelLines) {
        if (line)
            line->setVisible(visible && levelShown);
    }
    setMarkersVisible(visible && markersShown);
}

bool TraceGraphsHolder::isVisible() const
{
    return traceCurve && traceCurve->visible();
}

void TraceGraphsHolder::setMarkersVisible(bool visible)
{
    if (firstMarker)
        firstMarker->setVisible(visible);
    if (lastMarker)
        lastMarker->setVisible(visible);
}

void TraceGraphsHolder::graphSelectionChanged(const QCPDataSelection& selection)
{
    // Nothing selected: the markers are hidden, and setVisible keeps them hidden.
    if (selection.dataPointCount() == 0) {
        setMarkersVisible(false);
        markersShown = false;
        return;
    }
    // Only the first range is read; its end is one past its last point.
    const QCPDataRange range = selection.dataRange(0);
    const int b = range.begin();
    const int e = range.end();
    // The curve may hold points a reading task appended after the last copy, so the markers
    // take their points from the curve, and only from indices it holds.
    const int count = traceCurve ? traceCurve->dataCount() : 0;
    // A range [10, 20) on a curve of 15 points fails here (19 ≥ 15), and the markers keep what
    // they showed before.
    if (b <= e && b >= 0 && e - 1 < count && e >= 1) {
        const auto data = traceCurve->data();
        const QCPCurveData& first = *(data->constBegin() + b);
        const QCPCurveData& last = *(data->constBegin() + (e - 1));
        firstMarker->setPosition(first.key, first.value);
        lastMarker->setPosition(last.key, last.value);
        firstMarker->setText(fixedNumberText(first.key, positionDecimals));
        lastMarker->setText(fixedNumberText(last.key, positionDecimals));
        markersShown = true;
        setMarkersVisible(true);
    }
    qDebug() << "selection change ended";
}

int TraceGraphsHolder::appendFromTrace(int from, int count)
{
    if (!trace || !traceCurve || from < 0 || count <= 0)
        return 0;
    // The curve will hold more points than the build recorded, so builtFromSame must not match any
    // more.
    forgetBuilt();
    QVector<double> keys, values;
    {
        ConstTraceDataView view = trace->getData();
        if (view->size() < 2)
            return 0;
        const QVector<double>& xs = view->at(0);
        const QVector<double>& ys = view->at(1);
        // Computed in 64 bits so from + count can't overflow, and clamped to the shorter column:
        // from 100 with count 50 on columns of 120 appends 20 points.
        const int end = int(qMin<qint64>(qint64(from) + count, qMin(xs.size(), ys.size())));
        if (from >= end)
            return 0;
        keys.reserve(end - from);
        values.reserve(end - from);
        for (int i = from; i < end; ++i) {
            // Scaled as buildCurve scales, but with no fit or straightening.
            keys << xs.at(i) * unitFactor;
            values << ys.at(i) * unitFactor;
        }
    }
    traceCurve->addData(keys, values);
    markPointsChanged(traceCurve);
    // NaN points are added to the curve but left out of the bounds.
    for (int i = 0; i < keys.size(); ++i) {
        if (std::isnan(keys.at(i)) || std::isnan(values.at(i)))
            continue;
        // The bounds cover every non-NaN point appended since the last clearCurve.
        if (!mAppendedAny) {
            mAppendedKeys = QCPRange(keys.at(i), keys.at(i));
            mAppendedValues = QCPRange(values.at(i), values.at(i));
            mAppendedAny = true;
        } else {
            mAppendedKeys.expand(keys.at(i));
            mAppendedValues.expand(values.at(i));
        }
    }
    // Enlarge only, from the bounds kept while appending: scanning the whole curve per batch
    // would make reading a long trace quadratic.
    if (mAppendedAny) {
        if (QCPAxis* k = traceCurve->keyAxis()) {
            QCPRange r = k->range();
            r.expand(mAppendedKeys);
            k->setRange(r);
        }
        if (QCPAxis* v = traceCurve->valueAxis()) {
            QCPRange r = v->range();
            r.expand(mAppendedValues);
            v->setRange(r);
        }
    }
    // NaN points are counted too.
    return keys.size();
}

void TraceGraphsHolder::clearCurve()
{
    forgetBuilt();
    // Clears the container in place, so the curve keeps the same container.
    if (traceCurve)
        traceCurve->data()->clear();
    markPointsChanged(traceCurve); // nothing without a curve
    // The next append starts fresh bounds.
    mAppendedAny = false;
}

QCPDataRange TraceGraphsHolder::selectedRows() const
{
    if (!traceCurve)
        return QCPDataRange();
    const QCPDataSelection selection = traceCurve->selection();
    if (selection.isEmpty())
        return QCPDataRange();
    const QCPDataRange range = selection.dataRange(0);
    // An inverted or negative range is returned as an empty one.
    if (!(range.begin() <= range.end() && range.begin() >= 0))
        return QCPDataRange();
    return range;
}

void TraceGraphsHolder::dropSelection()
{
    markersShown = false;
    setMarkersVisible(false);
    if (traceCurve)
        traceCurve->setSelection(QCPDataSelection());
}
