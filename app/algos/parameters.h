#pragma once

#include "tracedata.h"

#include <QVector>

// Profile parameters (roughness R…, waviness W… and primary P… share the same functions).
// A profile is column 0 x and column 1 height (µm), x increasing. Windowed parameters split
// the profile into up to five sampling lengths of one cut-off each and give 0 for a profile
// shorter than one cut-off. A window too short for a parameter gives NaN.
namespace Algos
{

// Number of whole sampling lengths (0 to 5) in the span of x.
int samplingLengthCount(const QVector<double>& x, double cutoff);

// The sampling-length windows: up to five spans of one cut-off spread evenly over the profile
// (first at the first point, last ending at the last point); every point joins the first window
// that holds it (ends inclusive), points in the gaps join none.
QVector<TraceData> splitBySamplingLength(const TraceData& profile, double cutoff);

// Arithmetic mean deviation from each window's mean line over all window points.
double calcRa(const TraceData& profile, double cutoff);
// Mean over the windows of (largest height − smallest height), no mean line.
double calcRmax(const TraceData& profile, double cutoff);
// Mean over the windows of the highest peak above the window's mean line.
double calcRp(const TraceData& profile, double cutoff);
// Mean over the windows of the deepest valley below the window's mean line (positive).
double calcRv(const TraceData& profile, double cutoff);
// Mean over the windows of the peak-to-valley height about the window's mean line.
double calcRz(const TraceData& profile, double cutoff);
// Mean over the windows of third highest minus third lowest deviation (NaN for a window below 3 points).
double calcR3z(const TraceData& profile, double cutoff);
// Mean height of the profile elements of all windows together; 0 when Rz ≤ 0 or no element counts.
double calcRc(const TraceData& profile, double cutoff);
// Peak-to-valley height of the whole profile about one mean line.
double calcRt(const TraceData& profile, double cutoff);
// Root-mean-square deviation from each window's mean line over all window points.
double calcRq(const TraceData& profile, double cutoff);
// Skewness: mean cubed deviation / Rq³ (NaN when Rq is 0).
double calcRsk(const TraceData& profile, double cutoff);
// Kurtosis: mean fourth-power deviation / Rq⁴ (NaN when Rq is 0).
double calcRku(const TraceData& profile, double cutoff);
// Mean width of the profile elements over the whole profile (x units); 0 when Rz ≤ 0.
double calcRSm(const TraceData& profile, double cutoff);
// Root-mean-square local slope, mean over the windows, in degrees-like units (×57.29577951308232).
double calcRDeltaQ(const TraceData& profile, double cutoff);
// Arithmetic mean local slope, mean over the windows, ×57.29577951308232.
double calcRDeltaA(const TraceData& profile, double cutoff);
// Peak density: peaks per 10000 x units, mean over the windows.
double calcD(const TraceData& profile, double cutoff);

// The parameters above by name, and the two ways of computing them. Shared (what the functions
// above use): the profile is summarised once per cut-off in a few passes (profilesummary.h) and
// every parameter is read from the summary; a profile with a deviation that is not a finite
// number is computed the other way. PerParameter: each parameter from the points alone. Both
// give the same values to the last bit.
enum class ProfileParameter { Ra, Rmax, Rp, Rv, Rz, R3z, Rc, Rt, Rq, Rsk, Rku, RSm, RDeltaQ, RDeltaA, D };
enum class ParameterPath { Shared, PerParameter };
double profileParameter(ProfileParameter which, const TraceData& profile, double cutoff,
                        ParameterPath path = ParameterPath::Shared);

// Runs of points whose deviation from the whole profile's mean line exceeds level, per 10000
// x units; `unused` plays no part. 0 for a set with fewer than two columns.
double levelCrossingDensity(const TraceData& profile, double unused, double level);
// Share of points whose deviation from the whole profile's mean line exceeds level;
// 0 for fewer than two points.
double fractionAboveLevel(const TraceData& profile, double unused, double level);

} // namespace Algos

#include <QPointF>

namespace Algos
{
// Sampling-length windows of a vector of points: the gap between windows is (L − k·λc)/k for a
// single window and (L − k·λc)/(k − 1) otherwise; points are assigned walking alternately
// through a window and a gap.
QVector<QVector<QPointF>> splitBySamplingLength(const QVector<QPointF>& points, double cutoff);
} // namespace Algos
