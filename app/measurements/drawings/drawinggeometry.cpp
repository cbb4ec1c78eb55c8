#include "drawinggeometry.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace DrawingGeometry
{

namespace
{
constexpr double pi = 3.141592653589793;
constexpr double twoPi = 6.283185307179586;

// (cos a, sin a), remembered: the fits measure the same arcs' ends against many points, and
// the values remembered are the very ones computed.
QPointF unitVector(double a)
{
    struct Slot {
        std::uint64_t key;
        double cos, sin;
        bool used;
    };
    thread_local Slot slots[256] = {};
    std::uint64_t key;
    std::memcpy(&key, &a, sizeof key);
    Slot& slot = slots[(key ^ (key >> 29) ^ (key >> 47)) & 255];
    if (!slot.used || slot.key != key)
        slot = {key, std::cos(a), std::sin(a), true};
    return QPointF(slot.cos, slot.sin);
}
} // namespace

QPointF projectOnLine(const QPointF& p, const QPointF& a, const QPointF& b)
{
    const double dx = b.x() - a.x();
    const double dy = b.y() - a.y();
    const double len2 = dx * dx + dy * dy;
    if (!(len2 > 0))
        return a;
    const double t = ((p.x() - a.x()) * dx + (p.y() - a.y()) * dy) / len2;
    return QPointF(a.x() + t * dx, a.y() + t * dy);
}

double directionAngle(const QPointF& a, const QPointF& b)
{
    return std::atan2(b.y() - a.y(), b.x() - a.x());
}

namespace
{
// Whether the direction u (of length `length`) from an arc's centre lies on the arc running
// counter-clockwise from the direction s to the direction e, `span` radians: 1 when clearly on
// it, −1 when clearly off, 0 when within 1e-9 rad of an end (or of the opposite of one), where
// only the angles themselves decide. Cross products instead of an arc tangent: the angle test
// below gives the same answer wherever this one gives any, as its rounding stays far below the
// margin.
int sideOfArc(double ux, double uy, double length, const QPointF& s, const QPointF& e, double span)
{
    const double margin = 1e-9 * length;
    const double fromStart = s.x() * uy - s.y() * ux; // |u| sin(angle from the start to u)
    const double toEnd = ux * e.y() - uy * e.x();     // |u| sin(angle from u to the end)
    if (span <= pi) {
        if (fromStart > margin && toEnd > margin)
            return 1;
        if (fromStart < -margin || toEnd < -margin)
            return -1;
        return 0;
    }
    // The same test on the rest of the circle, from the end to the start.
    if (toEnd < -margin && fromStart < -margin)
        return -1;
    if (toEnd > margin || fromStart > margin)
        return 1;
    return 0;
}
} // namespace

namespace
{
// distanceToArc, with the directions of the ends given (`ends`: start, end) or looked up.
double arcDistance(const QPointF& p, const QPointF& c, double r, double start, double end,
                   const QPointF* ends)
{
    const auto endPoints = [&](QPointF& first, QPointF& last) {
        const QPointF s = ends ? ends[0] : unitVector(start);
        const QPointF e = ends ? ends[1] : unitVector(end);
        first = QPointF(c.x() + r * s.x(), c.y() + r * s.y());
        last = QPointF(c.x() + r * e.x(), c.y() + r * e.y());
    };
    const double dist = pointDistance(p, c);
    const double span = end - start;
    // The quick test for arcs of the usual kind: less than a full turn, angles within a few
    // turns of 0 (so that their rounding stays small), the point neither at the centre nor
    // at infinity.
    if (std::abs(start) < 64 && std::abs(end) < 64 && span >= 0 && span < twoPi - 1e-6 && dist > 1e-150 &&
        dist < 1e150) {
        const QPointF s = ends ? ends[0] : unitVector(start);
        const QPointF e = ends ? ends[1] : unitVector(end);
        const int side = sideOfArc(p.x() - c.x(), p.y() - c.y(), dist, s, e, span);
        if (side > 0)
            return std::abs(dist - r);
        if (side < 0) {
            const QPointF first(c.x() + r * s.x(), c.y() + r * s.y());
            const QPointF last(c.x() + r * e.x(), c.y() + r * e.y());
            return std::min(pointDistance(p, first), pointDistance(p, last));
        }
    }
    const double h = directionAngle(c, p);
    if (!std::isfinite(start) || !std::isfinite(end) || !std::isfinite(h))
        return std::abs(dist - r);
    // h brought into [start, start + 2π): on the arc when it does not pass end.
    double shifted = std::fmod(h - start, twoPi);
    if (shifted < 0)
        shifted += twoPi;
    if (start + shifted <= end)
        return std::abs(dist - r);
    QPointF first, last;
    endPoints(first, last);
    return std::min(pointDistance(p, first), pointDistance(p, last));
}
} // namespace

double distanceToArc(const QPointF& p, const QPointF& c, double r, double start, double end)
{
    return arcDistance(p, c, r, start, end, nullptr);
}

double distanceToArc(const QPointF& p, const QPointF& c, double r, double start, double end, const QPointF& s,
                     const QPointF& e)
{
    const QPointF ends[2] = {s, e};
    return arcDistance(p, c, r, start, end, ends);
}

} // namespace DrawingGeometry
