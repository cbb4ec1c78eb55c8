/*
 * Builds a binary tree of bounding boxes over runs of kRun consecutive points, so the line near a
 * screen region or a pixel is found without walking every point. The constructor fills level 0
 * with run boxes and pairs them upward into one root box. pieces and nearest descend from the
 * root, pruning boxes by their position on screen. Separately, a revision counter is kept in a Qt
 * dynamic property per plottable. That counter is hashed with the point count, the container
 * address and the end points, so cached indexes can tell when to rebuild.
 */
#include "curveindex.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace
{

bool finite(QPointF p)
{
    return std::isfinite(p.x()) && std::isfinite(p.y());
}

} // namespace

CurveIndex::CurveIndex(const QVector<QPointF>& pts) : points(pts)
{
    const int n = points.size();
    if (n == 0)
        return;
    // There is one box per run, rounded up: 40 points with kRun 16 give 3 runs, starting at points
    // 0, 16 and 32.
    QVector<Box> runs((n + kRun - 1) / kRun);
    for (int r = 0; r < runs.size(); ++r) {
        // x0 > x1 marks an empty box until the first finite point replaces it; a run holding only
        // non-finite points stays empty.
        Box b{1, 1, 0, 0};
        // Example: for run 0 of 40 points, last is 16, so box 0 holds points 0 … 16, including the
        // segment from 15 to 16.
        const int last = std::min(n - 1, (r + 1) * kRun); // the next run's first point too
        for (int i = r * kRun; i <= last; ++i) {
            const QPointF p = points.at(i);
            if (!finite(p))
                continue;
            if (b.x0 > b.x1) {
                b = {p.x(), p.y(), p.x(), p.y()};
                continue;
            }
            b.x0 = std::min(b.x0, p.x());
            b.x1 = std::max(b.x1, p.x());
            b.y0 = std::min(b.y0, p.y());
            b.y1 = std::max(b.y1, p.y());
        }
        runs[r] = b;
    }
    levels.append(runs);
    // Each pass halves the level, rounding up, until one box remains; 3 runs give levels of 3, 2
    // and 1 boxes.
    while (levels.last().size() > 1) {
        const QVector<Box>& below = levels.last();
        QVector<Box> up((below.size() + 1) / 2);
        for (int i = 0; i < up.size(); ++i) {
            // An odd last box is carried up unchanged. An empty box takes its partner's bounds,
            // and an empty partner leaves b as it is.
            Box b = below.at(2 * i);
            if (2 * i + 1 < below.size()) {
                const Box& o = below.at(2 * i + 1);
                if (b.x0 > b.x1)
                    b = o;
                else if (o.x0 <= o.x1)
                    b = {std::min(b.x0, o.x0), std::min(b.y0, o.y0), std::max(b.x1, o.x1),
                         std::max(b.y1, o.y1)};
            }
            up[i] = b;
        }
        levels.append(up);
    }
}

QRectF CurveIndex::bounds() const
{
    if (levels.isEmpty())
        return QRectF();
    // The root box spans every finite point, so it gives the whole curve's bounds.
    const Box& b = levels.last().first();
    if (b.x0 > b.x1)
        return QRectF();
    return QRectF(QPointF(b.x0, b.y0), QPointF(b.x1, b.y1));
}

void CurveIndex::pieces(const QRectF& region, const std::function<QPointF(QPointF)>& toPixel,
                        double clusterPixels, const std::function<void(const Piece&)>& take) const
{
    // A region of zero or negative width or height is invalid and yields no pieces.
    if (levels.isEmpty() || !region.isValid())
        return;
    visit(levels.size() - 1, 0, region, toPixel, clusterPixels, take);
}

void CurveIndex::visit(int level, int node, const QRectF& region,
                       const std::function<QPointF(QPointF)>& toPixel, double clusterPixels,
                       const std::function<void(const Piece&)>& take) const
{
    const Box& b = levels.at(level).at(node);
    if (!b.meets(region))
        return;
    // The screen box comes from the two mapped corners; w and h below are its extent in pixels.
    const QPointF a = toPixel(QPointF(b.x0, b.y0));
    const QPointF c = toPixel(QPointF(b.x1, b.y1));
    // A corner that maps to no number drops the whole box and everything under it.
    if (!finite(a) || !finite(c))
        return;
    const double w = std::abs(c.x() - a.x());
    const double h = std::abs(c.y() - a.y());
    // A box at most clusterPixels across becomes one piece at its centre; the radius, half the
    // diagonal, reaches every corner.
    if (w <= clusterPixels && h <= clusterPixels) {
        take({(a + c) / 2, (a + c) / 2, std::hypot(w, h) / 2});
        return;
    }
    // A box within one pixel column (or row) is one stroke along it, as wide as the box: however
    // rough the line, what a region holds is then bounded by its columns, not by the points.
    if (w <= kColumnPixels || h <= kColumnPixels) {
        const QPointF mid = (a + c) / 2;
        if (w <= kColumnPixels)
            take({QPointF(mid.x(), std::min(a.y(), c.y())), QPointF(mid.x(), std::max(a.y(), c.y())), w / 2});
        else
            take({QPointF(std::min(a.x(), c.x()), mid.y()), QPointF(std::max(a.x(), c.x()), mid.y()), h / 2});
        return;
    }
    // The children of node i are 2i and 2i+1 one level down; the second is absent when the level
    // below has an odd count.
    if (level > 0) {
        visit(level - 1, 2 * node, region, toPixel, clusterPixels, take);
        if (2 * node + 1 < levels.at(level - 1).size())
            visit(level - 1, 2 * node + 1, region, toPixel, clusterPixels, take);
        return;
    }
    // At a leaf, each segment between consecutive finite points of the run is emitted, up to and
    // including the next run's first point.
    const int last = std::min(points.size() - 1, (node + 1) * kRun);
    bool havePrevious = false;
    QPointF previous;
    for (int i = node * kRun; i <= last; ++i) {
        const QPointF p = points.at(i);
        // A non-finite point breaks the line, so no segment joins across it.
        if (!finite(p)) {
            havePrevious = false;
            continue;
        }
        const QPointF pixel = toPixel(p);
        if (havePrevious)
            take({previous, pixel, 0.0});
        else if (i == last || (i + 1 <= last && !finite(points.at(i + 1))))
            take({pixel, pixel, 0.0}); // a point alone between gaps
        previous = pixel;
        havePrevious = true;
    }
}

CurveIndex::Nearest CurveIndex::nearest(QPointF pixel, const std::function<QPointF(QPointF)>& toPixel,
                                        bool withLine) const
{
    Nearest result;
    if (levels.isEmpty())
        return result;
    double best = std::numeric_limits<double>::max();     // squared, to a point
    double lineBest = std::numeric_limits<double>::max(); // squared, to a segment
    auto squaredToSegment = [](QPointF p, QPointF a, QPointF b) {
        const QPointF ab = b - a;
        const double len2 = QPointF::dotProduct(ab, ab);
        // t is the projection of p onto ab, clamped to the segment; a segment of zero length
        // measures the distance to a.
        const double t = len2 > 0.0 ? std::clamp(QPointF::dotProduct(p - a, ab) / len2, 0.0, 1.0) : 0.0;
        const QPointF d = p - (a + ab * t);
        return QPointF::dotProduct(d, d);
    };
    // The box's squared distance from the pixel on screen (infinite for a box without points).
    auto boxDistance = [&](int level, int node) {
        const Box& b = levels.at(level).at(node);
        if (b.x0 > b.x1)
            return std::numeric_limits<double>::infinity();
        const QPointF a = toPixel(QPointF(b.x0, b.y0));
        const QPointF c = toPixel(QPointF(b.x1, b.y1));
        // dx is how far the pixel lies left or right of the box on screen, and 0 within its span:
        // for a box spanning 10 … 20 and pixel x 25, dx is 5.
        const double dx =
            std::max({std::min(a.x(), c.x()) - pixel.x(), 0.0, pixel.x() - std::max(a.x(), c.x())});
        const double dy =
            std::max({std::min(a.y(), c.y()) - pixel.y(), 0.0, pixel.y() - std::max(a.y(), c.y())});
        const double d2 = dx * dx + dy * dy;
        // A NaN distance from unmappable corners becomes infinity, which fails the visit test
        // against any finite best and also against the starting maximum.
        return std::isnan(d2) ? std::numeric_limits<double>::infinity() : d2;
    };
    // The nearer half first, so the best so far soon leaves the far boxes out: a box farther than
    // the best point so far holds nothing nearer (its segments lie inside it too). Among equally
    // near points the first is kept, whatever the order of the visit.
    std::function<void(int, int, double)> visit = [&](int level, int node, double distance) {
        // The negated test also rejects NaN. A box exactly as far as best is still visited, so a
        // lower index at an equal distance can win.
        if (!(distance <= best))
            return;
        if (level > 0) {
            const int left = 2 * node;
            // -1 marks a missing right child at the end of an odd level.
            const int right = left + 1 < levels.at(level - 1).size() ? left + 1 : -1;
            const double dl = boxDistance(level - 1, left);
            const double dr =
                right >= 0 ? boxDistance(level - 1, right) : std::numeric_limits<double>::infinity();
            if (dr < dl) {
                visit(level - 1, right, dr);
                visit(level - 1, left, dl);
            } else {
                visit(level - 1, left, dl);
                if (right >= 0)
                    visit(level - 1, right, dr);
            }
            return;
        }
        const int first = node * kRun;
        const int last = std::min(points.size() - 1, first + kRun);
        bool havePrevious = false;
        QPointF previous;
        for (int i = first; i <= last; ++i) {
            const QPointF p = points.at(i);
            if (!finite(p)) {
                havePrevious = false;
                continue;
            }
            const QPointF q = toPixel(p);
            const QPointF d = q - pixel;
            const double d2 = QPointF::dotProduct(d, d);
            // The next run's first point is that run's to weigh.
            if (i < first + kRun && (d2 < best || (d2 == best && i < result.index))) {
                best = d2;
                result.index = i;
            }
            // Segments include the one reaching the next run's first point, so each segment is
            // measured from the run that starts it.
            if (withLine && havePrevious)
                lineBest = std::min(lineBest, squaredToSegment(pixel, previous, q));
            previous = q;
            havePrevious = true;
        }
    };
    visit(levels.size() - 1, 0, boxDistance(levels.size() - 1, 0));
    // Without any finite point, index and distance both stay -1. Otherwise the distance is the
    // nearer of the best point and, with withLine, the best segment.
    if (result.index >= 0)
        result.distance = std::sqrt(std::min(best, lineBest));
    return result;
}

namespace
{

// The name of the dynamic property under which each plottable's revision counter is stored.
const char* const kRevisionProperty = "pointsRevision";

template <class Container, class KeyValue>
quint64 fingerprintOf(const Container& data, KeyValue keyValue, const void* where, quint64 revision)
{
    // Each mixed 64-bit word is xored into the state, and the state is then multiplied by a fixed
    // constant.
    quint64 h = 1469598103934665603ULL;
    auto mix = [&h](quint64 v) {
        h ^= v;
        h *= 1099511628211ULL;
    };
    auto mixDouble = [&mix](double d) {
        quint64 v;
        // The bit pattern of the double is hashed, so 0.0 and -0.0 hash differently.
        std::memcpy(&v, &d, sizeof v);
        mix(v);
    };
    const int n = data.size();
    mix(quint64(n));
    // The container's address makes a newly allocated container count as a change, even with an
    // equal count and equal end points.
    mix(quint64(reinterpret_cast<quintptr>(where)));
    mix(revision);
    if (n == 0)
        return h;
    // Only the first and last points are sampled; edits in between are caught by the revision
    // alone.
    for (const QPointF p : {keyValue(*data.constBegin()), keyValue(*(data.constEnd() - 1))}) {
        mixDouble(p.x());
        mixDouble(p.y());
    }
    return h;
}

} // namespace

quint64 pointsRevision(const QCPAbstractPlottable* plottable)
{
    // A plottable that never got the property yields an invalid QVariant, which converts to 0.
    return plottable ? plottable->property(kRevisionProperty).toULongLong() : 0;
}

void markPointsChanged(QCPAbstractPlottable* plottable)
{
    if (plottable)
        plottable->setProperty(kRevisionProperty, pointsRevision(plottable) + 1);
}

quint64 curveFingerprint(const QCPAbstractPlottable* plottable)
{
    const quint64 revision = pointsRevision(plottable);
    // Only curves and graphs are fingerprinted; any other plottable, or null, gives 0.
    if (auto* curve = qobject_cast<const QCPCurve*>(plottable))
        return fingerprintOf(
            *curve->data(), [](const QCPCurveData& d) { return QPointF(d.key, d.value); },
            curve->data().data(), revision);
    if (auto* graph = qobject_cast<const QCPGraph*>(plottable))
        return fingerprintOf(
            *graph->data(), [](const QCPGraphData& d) { return QPointF(d.key, d.value); },
            graph->data().data(), revision);
    return 0;
}
