#pragma once

#include "linemoments.h"

#include <displayunit.h>

#include <qcustomplot.h>

#include <QPointF>
#include <QVector>

// Point-by-point deviations of selected curve points from a reference shape, and the numbers
// the deviation band is drawn from. Plain functions over curve points; ranges are [first, last)
// and may be empty; lengths are in the plot's display unit.

// The series functions give exactly 0 for every deviation when their spread is rounding noise
// (within 1e-10 of the coordinates' magnitude): points exactly on their line or circle.

// A deviation series: abscissa and deviation of each point, in drawing order.
struct DeviationSeries {
    QVector<double> xs;
    QVector<double> ds;
};

// One run of points of one curve; `source` tells the curves apart (the curve's data).
struct CurveRun {
    const QCPCurveData* first = nullptr;
    const QCPCurveData* last = nullptr;
    const void* source = nullptr;
};

// Residuals value − f(key) from the least-squares line f through the points. Points on one
// vertical (a single point, every key equal) lie on their line exactly: residuals 0.
DeviationSeries lineDeviations(const QCPCurveData* first, const QCPCurveData* last);

// The residuals of lineDeviations without the copies: the line, and each residual worked out
// from its point where it is needed (the same number, bit for bit), with their range.
struct LineResiduals {
    const QCPCurveData* first = nullptr;
    int count = 0;
    double c0 = 0.0, c1 = 0.0;         // the line c0 + c1·x
    bool zero = false;                 // every residual is exactly 0 (a vertical, or rounding noise)
    double low = 0.0;                  // the smallest residual (the first of equal ones)
    double high = 0.0;                 // the largest residual (the last of equal ones)
    double lowest = 0.0;               // the lowest value among the points (lowestValue's)
    double minKey = 0.0, maxKey = 0.0; // the points' extent along x

    double key(int i) const { return first[i].key; }
    double residual(int i) const { return zero ? 0.0 : first[i].value - (c0 + c1 * first[i].key); }
};

// Fits the line through the points (as lineDeviations, from its sums about its own means) and finds the
// residuals' range, the points' lowest value and their extent along x, in one more pass. False for no points,
// a coordinate that is not finite or a spread beyond the doubles: lineDeviations then tells what there is.
// With `known` (a long stretch's line and its points' extent, found without a pass over its
// points: curvelinesums.h) the fit and the extent are taken from there, and the one pass left
// finds the residuals' range on this thread unless that is known too; a line that is not
// finite gives residuals of 0.
struct KnownStretch {
    double c0 = 0.0, c1 = 0.0;
    PointExtent points;
    // The residuals' range, when known too (no pass over the points is left then).
    bool ranged = false;
    double low = 0.0, high = 0.0;
};
bool lineResiduals(const QCPCurveData* first, const QCPCurveData* last, LineResiduals* out,
                   const KnownStretch* known = nullptr);

// radius − distance from the centre for each point (positive inside the circle).
DeviationSeries radialDeviations(const QCPCurveData* first, const QCPCurveData* last, QPointF centre,
                                 double radius);

// Radial deviations over several runs: every point of the runs once (a key met again is
// skipped), then the points between the leftmost and the rightmost run on the first run's
// curve (the gaps between the selections), ordered by key. Runs on other curves add their own
// points but no gap.
DeviationSeries segmentRadialDeviations(const QVector<CurveRun>& runs, QPointF centre, double radius);

// Sliding median of the deviations over a window of width `window` in x: each output is the
// element ⌊size/2⌋ of the sorted window (the upper middle one for even sizes); the first and
// the last half window give no output, so the result is shorter than the input and empty for a
// span below about 1.5 windows, for a window that is not positive, and for NaN deviations.
QVector<double> medianFilterDeviations(const QVector<double>& xs, const QVector<double>& ds, double window);

// The median filter window of 0.25 mm in the display unit of "view/axis_unit".
double filterWindow(int axisUnit);

// Largest minus smallest value; false for an empty list or one holding NaN.
bool deviationSpread(const QVector<double>& ds, double* spread);

// The lowest value among the points, the largest finite double when there are none.
double lowestValue(const QCPCurveData* first, const QCPCurveData* last);

// Where the band lies under a stretch whose lowest point is `lowest`, for a cursor at height
// cursorY: its base at the cursor, or mirrored below the lowest point when the cursor is above
// it; its height from the base up to the lowest point (never negative).
struct BandBase {
    double baseY = 0.0;
    double height = 0.0;
};
BandBase bandBase(double lowest, double cursorY);

// Height of each deviation in the band: low … high mapped onto baseY … baseY + height. All
// deviations equal (no spread: an exactly straight stretch) lie flat on the base; no deviations,
// a NaN among them or a non-finite base or height give an empty list: nothing to draw.
QVector<double> bandHeights(const QVector<double>& ds, double baseY, double height);

// Σ |radius − distance(point, centre)| over the points.
double radialErrorSum(const QCPCurveData* first, const QCPCurveData* last, QPointF centre, double radius);

// True when every point lies farther than radius from the centre (true for no points).
bool allPointsOutside(const QCPCurveData* first, const QCPCurveData* last, QPointF centre, double radius);

// Compass search for the centre of a circle of the given radius that minimises the radial
// error sum, starting from `centre` (changed in place): step 0.1·radius, halved down to
// 1e-5·radius; a move is taken only when it lowers the sum, so the search always ends. The
// sums run on several threads and give exactly the centre of the one-sum-at-a-time search.
void fitCentreToRadius(const QCPCurveData* first, const QCPCurveData* last, QPointF& centre, double radius);

// The same search from a centre already near the answer (the last one of a stretch that has
// just grown or shrunk by a few points): first step 1e-4·radius, down to the same 1e-5·radius.
// A quick approximation, not the value of fitCentreToRadius.
void refineCentreToRadius(const QCPCurveData* first, const QCPCurveData* last, QPointF& centre,
                          double radius);

// Moves the centre vertically until the circle touches the points without enclosing any: down
// onto a hollow (most points at or below the centre), up under a crest. Bounded: the centre
// never leaves the points' vertical extent widened by the radius, and the number of moves is
// capped, so a circle small enough to pass between the points cannot run away.
void seatCircle(const QCPCurveData* first, const QCPCurveData* last, QPointF& centre, double radius);
