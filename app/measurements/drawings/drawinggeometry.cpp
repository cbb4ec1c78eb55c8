#include "drawinggeometry.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace DrawingGeometry
{

namespace
{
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

double distanceToArc(const QPointF& p, const QPointF& c, double r, double start, double end)
{
    const double dist = pointDistance(p, c);
    const double h = directionAngle(c, p);
    if (!std::isfinite(start) || !std::isfinite(end) || !std::isfinite(h))
        return std::abs(dist - r);
    // h brought into [start, start + 2π): on the arc when it does not pass end.
    double shifted = std::fmod(h - start, twoPi);
    if (shifted < 0)
        shifted += twoPi;
    if (start + shifted <= end)
        return std::abs(dist - r);
    const QPointF s = unitVector(start);
    const QPointF e = unitVector(end);
    const QPointF first(c.x() + r * s.x(), c.y() + r * s.y());
    const QPointF last(c.x() + r * e.x(), c.y() + r * e.y());
    return std::min(pointDistance(p, first), pointDistance(p, last));
}

} // namespace DrawingGeometry
