#pragma once

#include "curvescan.h"

#include <qcustomplot.h>

#include "tracedata.h"

#include <QObject>
#include <QPointer>
#include <QVector>

#include <functional>

class AbstractTrace;
class IProfileWindow;
class XAxisMarker;

// The plot objects of one trace of the profile window on its three plots (profile, histogram,
// bearing ratio): the trace curve, a fit graph, RMS and level lines on each plot, two range
// markers, the histogram bars and the bearing-ratio graph. The curve, the bars and the ratio
// graph carry the dynamic property "gholder" pointing back to the holder. The holder owns none
// of the trace or the plots; its destructor removes its objects from the plots still alive.
class TraceGraphsHolder : public QObject
{
    Q_OBJECT
public:
    TraceGraphsHolder(IProfileWindow* owner, int traceId, const AbstractTrace* trace,
                      QCustomPlot* profilePlot, QCustomPlot* histogramPlot, QCustomPlot* ratioPlot);
    ~TraceGraphsHolder() override;

    // The holder a plottable belongs to (its "gholder" property), or null.
    static TraceGraphsHolder* fromPlottable(const QObject* plottable);

    // A display unit's holder code ("mm", "mkm", "nm"; DisplayUnit::holderCode) sets the unit
    // text and the factor from micrometres; any other code changes nothing.
    // With `update` the data are refreshed afterwards.
    void setUnit(const QString& unit, bool update);
    // Copies the trace's working columns under its lock, scales them by the unit factor,
    // computes the RMS level and, with rLine, the second-order form (removed from the heights
    // when straighten is set too); shows the RMS lines with rLine, else the fit graph.
    void updateData(bool rLine, bool straighten);
    // updateData with the flags of the last update.
    void refresh();
    // The flags of the next refresh and curveBuilder; the curve is left as it is.
    void setOptions(bool rLine, bool straighten)
    {
        lastRLine = rLine;
        lastStraighten = straighten;
    }
    // The curve of a working set as updateData builds it (the scaled columns, the RMS level,
    // the form line, a long curve's points), built on any thread; `install` shows it.
    struct CurveBuild {
        QVector<double> sourceX, sourceY; // the working columns it comes from (shared)
        double factor = 1;
        bool rLine = false, straighten = false;
        QVector<double> x, y, fitX, fitY;
        double rms = 0;
        QVector<QCPCurveData> points; // empty for a short curve
        CurveScan::Summary summary;   // of a long curve's points
    };
    static CurveBuild buildCurve(const QVector<double>& sourceX, const QVector<double>& sourceY,
                                 double factor, bool rLine, bool straighten);
    // What builds the curve of a working set with the unit and options in force now (for
    // another thread: it holds no reference to the holder).
    std::function<CurveBuild(const TraceData& working)> curveBuilder() const;
    // A build of curveBuilder's is on its way to `install`: until then updateData and refresh
    // with the options it was made with leave the curve as it is (a long curve is not built
    // twice, once here); other options build it here at once.
    void awaitBuild() { mBuildAwaited = true; }
    // Shows `build` when the trace's working columns, the unit and the options are still those
    // it was built from, the same as refresh would show them; false (nothing changed) otherwise.
    // The build awaited has come either way.
    bool install(CurveBuild build);
    // Recomputes histogram bars and bearing ratio over the visible height range of the profile
    // plot. Every replot of the profile plot asks for them; with the heights, the curve's points,
    // the range and the density as at the last computation, they are left as they are.
    void updateHistogram();
    // Bin width in percent of the visible height range, kept within 0 to 100 (0: no update).
    void setHistogramDensity(int density);
    // Horizontal level lines on the three plots at the ratio point chosen for a click at
    // ratio r (percent) and height h.
    void setLevelAt(double r, double h);
    // Points only (circles, no line) or the line only.
    void setScatterMode(bool scatter);
    void setSelectable(QCP::SelectionType type);
    // The selected-trace pen from the settings, or the normal black hairline.
    void highlight();
    void unhighlight();
    void setVisible(bool visible);
    bool isVisible() const;
    // While the trace is read: appends its working points [from, from + count) that exist, both
    // coordinates times the unit factor, to the trace curve and enlarges the curve's axes to
    // hold all points appended so far. Returns the number of points appended.
    int appendFromTrace(int from, int count);
    // Empties the trace curve (the source started over).
    void clearCurve();
    // The range of curve points the operator selected (the first selected range; the curve's
    // points are the trace's working rows), or an empty range without a selection. What is
    // done with it (a cut) is the window's to decide.
    QCPDataRange selectedRows() const;
    // Drops the selection and its range markers (their indices mean nothing once the trace's
    // points changed).
    void dropSelection();

    const AbstractTrace* trace = nullptr;
    QVector<QPointer<QCustomPlot>> plots;
    QPointer<QCPCurve> traceCurve;
    QPointer<QCPGraph> fitGraph;
    QVector<QPointer<QCPItemStraightLine>> rmsLines;
    QVector<QPointer<QCPItemStraightLine>> levelLines;
    QPointer<XAxisMarker> firstMarker;
    QPointer<XAxisMarker> lastMarker;
    QPointer<QCPBars> histogramBars;
    QPointer<QCPGraph> ratioGraph;
    IProfileWindow* owner = nullptr;
    QVector<double> xValues, yValues;
    QVector<double> fitX, fitY;
    QVector<double> ratioValues, ratioLevels, histogramValues;
    double rms = 0;
    int histogramDensity = 10;
    bool rmsShown = false;
    bool levelShown = false;
    bool markersShown = false;
    int traceId = 0;
    double unitFactor = 1.0;
    bool lastStraighten = false;
    bool lastRLine = false;
    // Display unit text: "мм", "мкм" or "нм".
    QString unitName = QStringLiteral("мм");
    // Decimals of a position in the display unit (the range markers' texts).
    int positionDecimals = 4;

public slots:
    // Places the range markers at the first and last point of the first selected range.
    void graphSelectionChanged(const QCPDataSelection& selection);

private:
    void show(CurveBuild build);
    void showRmsLines(bool shown);
    // The pen of the trace curve, the histogram bars and the ratio graph.
    void setTracePen(const QPen& pen);
    QCPRange mAppendedKeys, mAppendedValues;
    bool mAppendedAny = false;
    void setMarkersVisible(bool visible);
    // What the curve was last built from by updateData: the trace's columns (a shared copy, so
    // any change of the points gives them new storage), the options and the unit, and the curve's
    // data as it was left. Every replot of the profile plot asks for the curves again; one whose
    // inputs and data are as they were is not rebuilt (a million points take a second).
    bool builtFromSame(const QVector<double>& xs, const QVector<double>& ys, bool rLine,
                       bool straighten) const;
    // Lets go of the shared columns: a trace that is still being filled would copy a shared
    // column whole at its next batch.
    void forgetBuilt();
    QVector<double> mBuiltX, mBuiltY;
    bool mBuildAwaited = false;
    bool mBuiltRLine = false;
    bool mBuiltStraighten = false;
    double mBuiltFactor = 0;
    int mBuiltCount = -1;
    const void* mBuiltContainer = nullptr;
    // What the histogram and the bearing ratio were last computed from; the heights are held
    // (shared), so any change of them gives them new storage.
    struct HistogramInputs {
        QVector<double> heights;
        double lower = 0, upper = 0;
        int density = -1;
        const void* points = nullptr;
        int count = -1;
        quint64 checksum = 0;
        bool sameAs(const HistogramInputs& o) const;
    };
    HistogramInputs mHistogramInputs;
};
