#pragma once

#include <QPointF>

#include <vector>

// Placing a circle of a given radius against a selected stretch of profile, free of plot items.
// Points are in plot coordinates; the radius R is in the same unit.
namespace CurvatureSearch
{

// Moves one search may make before it gives up; a search that does not settle within them
// ends where the rules below say, so a mouse move never waits for long.
constexpr int maxSearchMoves = 1000;

// Sum over the points p of | R − |p − c| |.
double fitError(const std::vector<QPointF>& points, QPointF c, double R);

// True when every point lies strictly farther than R from c; true for no points.
bool allPointsOutside(const std::vector<QPointF>& points, QPointF c, double R);

// Compass search from start: probes ±b along x and y (in this order) and moves to the first
// probe with the smallest fit error when it is not worse than the current one, else halves b;
// b starts at R/10 and the search ends once b ≤ R·1e-5, or after maxMoves moves (keeping the
// centre reached). A non-finite start or radius, or R ≤ 0, returns start unchanged.
QPointF searchCircleCentre(const std::vector<QPointF>& points, QPointF start, double R,
                           int maxMoves = maxSearchMoves);

// Moves the circle vertically until it rests on the points: on them from above when most
// points lie at or below the centre, against them from below when most lie above it; with as
// many above as below, or a non-finite start or radius, or R ≤ 0, it stays at start. The step
// starts at R/10 and is halved down to R·1e-5. A search that needs more than maxMoves moves
// (no resting place, for example a wall beside the circle) returns start.
QPointF touchCircleToProfile(const std::vector<QPointF>& points, QPointF start, double R,
                             int maxMoves = maxSearchMoves);

// Centroid of the points; (NaN, NaN) for none.
QPointF centroid(const std::vector<QPointF>& points);

// The whole placement of a circle of radius R: the compass search from the fitted centre
// (from the points' centroid when the fit is not finite, as for collinear points, or lies
// farther from the centroid than twice R plus the points' extent, as for a nearly straight
// stretch), then the touch search. False, leaving *centre alone, when R is not a positive finite number or no
// point is given.
bool placeCircle(const std::vector<QPointF>& points, QPointF fittedCentre, double R, QPointF* centre);

} // namespace CurvatureSearch
