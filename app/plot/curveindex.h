#pragma once

#include <qcustomplot.h>

#include <QPointF>
#include <QRectF>
#include <QVector>

#include <functional>

// Where a long curve's line runs, found without visiting every point: the bounding boxes of
// runs of consecutive points (each run reaching to the next run's first point, so every segment
// of the line lies in one box), and of pairs of runs, and so on up to the whole curve, in plot
// coordinates. Built once for the curve's points; the pieces of the line near a place on screen
// are then found in the time their number takes, whatever the length of the curve. Points that
// are not numbers break the line, as the library draws it.
class CurveIndex
{
public:
    // One piece of the line on screen: a segment, or a cluster of points drawn within a pixel or
    // two, given as a point with the radius that holds them all.
    struct Piece {
        QPointF from;
        QPointF to;
        double radius;
    };

    CurveIndex() = default;
    // The index of a curve's or a graph's points (key, value), in their order.
    explicit CurveIndex(const QVector<QPointF>& points);
    template <class Container, class KeyValue> static CurveIndex of(const Container& data, KeyValue keyValue)
    {
        QVector<QPointF> points;
        points.reserve(data.size());
        for (auto it = data.constBegin(); it != data.constEnd(); ++it)
            points.append(keyValue(*it));
        return CurveIndex(points);
    }

    int pointCount() const { return points.size(); }
    // The box of all points that are numbers (plot coordinates); invalid without any.
    QRectF bounds() const;

    // The pieces of the line whose box meets `region` (plot coordinates), with `toPixel` taking a
    // plot point to the screen: a box smaller than `clusterPixels` on screen is one piece, a box
    // within one pixel column or row one stroke along it (as wide as the box), so a region gets a
    // few pieces per pixel column however many points, and however rough, the line has there.
    void pieces(const QRectF& region, const std::function<QPointF(QPointF)>& toPixel, double clusterPixels,
                const std::function<void(const Piece&)>& take) const;

    // The point nearest to `pixel` on screen (the first of equally near ones) and the distance
    // to it, or to the line through the points when `withLine` and a segment is nearer (pixels);
    // the index is -1 without a point that is a number. What a hit test over every point gives.
    struct Nearest {
        int index = -1;
        double distance = -1;
    };
    Nearest nearest(QPointF pixel, const std::function<QPointF(QPointF)>& toPixel, bool withLine) const;

private:
    struct Box {
        double x0, y0, x1, y1; // x0 > x1: no point that is a number
        bool meets(const QRectF& r) const
        {
            return x0 <= x1 && x1 >= r.left() && x0 <= r.right() && y1 >= r.top() && y0 <= r.bottom();
        }
    };
    void visit(int level, int node, const QRectF& region, const std::function<QPointF(QPointF)>& toPixel,
               double clusterPixels, const std::function<void(const Piece&)>& take) const;

    static constexpr int kRun = 16;
    static constexpr double kColumnPixels = 1.0;
    QVector<QPointF> points;
    QVector<QVector<Box>> levels; // levels[0]: the runs; the last level: one box
};

// The revision of a plottable's points, counted up by whoever changes them, right where it
// does (`markPointsChanged` after a `setData`, a `data()->set`, an `addData`, a point moved in
// place): the plot cannot tell a change of the points from their look, and a sample of them
// misses a change between two sampled points. 0 for points never marked.
quint64 pointsRevision(const QCPAbstractPlottable* plottable);
void markPointsChanged(QCPAbstractPlottable* plottable);

// What is kept about a curve's points (the labels' obstacles, the pointer's hit test) is made
// again when this changes: their revision, their number, the container that keeps them, and
// their first and last point. A change that its owner does not mark is not seen.
quint64 curveFingerprint(const QCPAbstractPlottable* plottable);
