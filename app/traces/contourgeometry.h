#pragma once

#include <QVector>

// Spreads runs of equal x evenly towards the next different value: a run of k values v followed
// by w becomes v, v + (w − v)/k, …, v + (k − 1)(w − v)/k. The last run stays unchanged.
QVector<double> spreadEqualX(const QVector<double>& x);

// Envelope of stylus-tip circles of radius r over the path (x, y), x non-decreasing, in the
// units of the path. Each point takes the extremum over the points within ±r/2 of its x of
// y_j ∓ √(r² − (x_i − x_j)²): the minimum with minus when pressing down, the maximum with plus
// when pressing up. The result has x.size() values; rows beyond y.size() stay 0. Along a path
// whose x is not in order each point takes the rows between the two forward indices of an ordered
// path (the front leaves once below x − r/2, the back enters while at most x + r/2), of which
// those within r of its x give terms. Wide windows cost about log n per point either way.
QVector<double> tipCircleEnvelope(const QVector<double>& x, const QVector<double>& y, double r,
                                  bool pressingDown);
