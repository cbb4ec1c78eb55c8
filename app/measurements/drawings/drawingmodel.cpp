/*
 * Implements the entity model, where each DrawingEntity is a kind plus a flat params vector. Every
 * method switches on the kind to read that layout, and checks the size before indexing, so a short
 * vector yields no points, no box or noDistance. Drawing applies translate, rotate and scale to
 * those vectors in place. Its distanceTo takes the minimum of the entities' distances, which go
 * through the header's inline entityDistance.
 */
#include "drawingmodel.h"

#include "drawinggeometry.h"

#include <algorithm>
#include <cmath>

namespace
{

constexpr double degToRad = 0.017453292519943295;

// An empty vector counts as finite. bounds uses this so that a NaN or infinite value gives no box.
bool allFinite(const QVector<double>& v)
{
    for (double x : v)
        if (!std::isfinite(x))
            return false;
    return true;
}

// Points at x on the ellipse (or circle) of centre c and half-axes a, b: cy ± h with the
// root's argument clamped at 0, so rounding at the ends gives 0 instead of NaN.
double halfHeight(double x, double cx, double a, double b)
{
    // Only a zero half-axis is caught here, because u would divide by it.
    if (!(a != 0))
        return 0;
    const double u = (x - cx) / a;
    // Example: with a = 2, b = 1 and x = cx + 1, u is 0.5 and h = √0.75 ≈ 0.866.
    return std::sqrt(std::max(0.0, (1 - u * u) * b * b));
}

void ringPoints(QVector<QPointF>& out, double cx, double cy, double a, double b)
{
    out << QPointF(cx, cy + b) << QPointF(cx, cy - b) << QPointF(cx + a, cy) << QPointF(cx - a, cy);
    for (int i = 0; i <= 10; ++i) {
        // x steps by 2a/10 from cx − a to cx + a, so the first and last pairs both sit at the axis
        // ends. For a circle of r = 2 at the origin, x runs −2, −1.6, …, 2.
        const double x = cx - a + i * 2 * a / 10;
        const double h = halfHeight(x, cx, a, b);
        out << QPointF(x, cy + h) << QPointF(x, cy - h);
    }
}

} // namespace

QString DrawingEntity::kindText() const
{
    switch (kind) {
    case DrawingKind::Line:
        return QStringLiteral("AcDbLine");
    case DrawingKind::Circle:
    case DrawingKind::Arc:
        return QStringLiteral("AcDbCircle");
    case DrawingKind::Ellipse:
        return QStringLiteral("AcDbEllipse");
    }
    return QString();
}

double otherEntityDistance(DrawingKind kind, const double* v, int count, const QPointF& p)
{
    // Fewer than three values describe no kind. A line also needs four values and an arc five,
    // which their own cases check.
    if (count < 3)
        return noDistance;
    double d = noDistance;
    switch (kind) {
    case DrawingKind::Line:
        if (count >= 4)
            d = DrawingGeometry::distanceToSegment(p, QPointF(v[0], v[1]), QPointF(v[2], v[3]));
        break;
    case DrawingKind::Circle: {
        const double dx = p.x() - v[0];
        const double dy = p.y() - v[1];
        // This is the gap between the point's distance from the centre and the radius, taken
        // absolute so that inside points count too. With centre (0, 0), r = 5 and p = (3, 0), the
        // distance is 2.
        d = std::abs(std::sqrt(dx * dx + dy * dy) - v[2]);
        break;
    }
    case DrawingKind::Arc:
        if (count >= 5)
            d = DrawingGeometry::distanceToArc(p, QPointF(v[0], v[1]), v[2], v[3] * degToRad,
                                               v[4] * degToRad);
        break;
    case DrawingKind::Ellipse:
        break;
    }
    // Non-finite results, from NaN or infinite params, become noDistance, so callers comparing
    // with < never see NaN.
    return std::isfinite(d) ? d : noDistance;
}

double DrawingEntity::distanceTo(const QPointF& p) const
{
    return entityDistance(kind, params.constData(), params.size(), p);
}

QVector<QPointF> DrawingEntity::reperPoints() const
{
    QVector<QPointF> out;
    const QVector<double>& v = params;
    switch (kind) {
    case DrawingKind::Line: {
        if (v.size() < 4)
            break;
        out << QPointF(v[0], v[1]) << QPointF(v[2], v[3]);
        // Only exact equality counts as vertical. In the other branch v[0] ≠ v[2], so hi − lo is
        // never zero.
        if (v[0] == v[2]) {
            // A vertical line: spread along y.
            const double lo = std::min(v[1], v[3]);
            const double hi = std::max(v[1], v[3]);
            for (int i = 0; i < 10; ++i)
                out << QPointF(v[0], lo + i * (hi - lo) / 10);
        } else {
            // The ten points start at the end with the smaller x and step by a tenth of the width,
            // stopping short of the far end, which is already listed. For (0, 0)–(10, 5), x is 0,
            // 1, …, 9 and y is 0, 0.5, …, 4.5.
            const bool firstIsLow = v[0] < v[2];
            const double lo = firstIsLow ? v[0] : v[2];
            const double hi = firstIsLow ? v[2] : v[0];
            const double ylo = firstIsLow ? v[1] : v[3];
            const double yhi = firstIsLow ? v[3] : v[1];
            for (int i = 0; i < 10; ++i) {
                const double x = lo + i * (hi - lo) / 10;
                out << QPointF(x, ylo + (yhi - ylo) * (x - lo) / (hi - lo));
            }
        }
        break;
    }
    case DrawingKind::Circle:
        if (v.size() >= 3)
            ringPoints(out, v[0], v[1], v[2], v[2]);
        break;
    case DrawingKind::Ellipse:
        if (v.size() >= 4)
            ringPoints(out, v[0], v[1], v[2], v[3]);
        break;
    case DrawingKind::Arc: {
        if (v.size() < 5)
            break;
        const double cx = v[0], cy = v[1], r = v[2], start = v[3], end = v[4];
        auto at = [&](double deg) {
            const double a = deg * degToRad;
            return QPointF(cx + r * std::cos(a), cy + r * std::sin(a));
        };
        out << at(start) << at(end);
        for (int i = 0; i <= 10; ++i)
            out << at(start + i * std::abs(end - start) / 10);
        break;
    }
    }
    return out;
}

bool DrawingEntity::bounds(QPointF* lo, QPointF* hi) const
{
    if (!allFinite(params))
        return false;
    const QVector<double>& v = params;
    switch (kind) {
    case DrawingKind::Line:
        if (v.size() < 4)
            return false;
        *lo = QPointF(std::min(v[0], v[2]), std::min(v[1], v[3]));
        *hi = QPointF(std::max(v[0], v[2]), std::max(v[1], v[3]));
        return true;
    case DrawingKind::Circle:
    case DrawingKind::Arc: {
        if (v.size() < 3)
            return false;
        // An arc gets its whole circle's box. abs keeps a negative radius from swapping the
        // corners.
        const double r = std::abs(v[2]);
        *lo = QPointF(v[0] - r, v[1] - r);
        *hi = QPointF(v[0] + r, v[1] + r);
        return true;
    }
    case DrawingKind::Ellipse:
        return false;
    }
    return false;
}

DrawingEntity makeLine(double x1, double y1, double x2, double y2)
{
    return DrawingEntity{DrawingKind::Line, {x1, y1, x2, y2}};
}

DrawingEntity makeCircle(double cx, double cy, double r)
{
    // The trailing −1, −1 fill the angle slots, so a circle has five values like an arc. scale
    // leaves these alone.
    return DrawingEntity{DrawingKind::Circle, {cx, cy, r, -1, -1}};
}

DrawingEntity makeArc(double cx, double cy, double r, double startDeg, double endDeg)
{
    // DXF arcs run counter-clockwise; one across 0° has its end below its start.
    if (std::isfinite(startDeg) && std::isfinite(endDeg) && endDeg < startDeg)
        endDeg += 360 * std::ceil((startDeg - endDeg) / 360);
    return DrawingEntity{DrawingKind::Arc, {cx, cy, r, startDeg, endDeg}};
}

DrawingEntity makeEllipse(double cx, double cy, double a, double b)
{
    return DrawingEntity{DrawingKind::Ellipse, {cx, cy, a, b}};
}

void Drawing::translate(double dx, double dy)
{
    for (DrawingEntity& e : entities) {
        QVector<double>& v = e.params;
        // Entities with fewer than two values have no point to move and are skipped. For circles,
        // arcs and ellipses only the centre moves.
        if (v.size() < 2)
            continue;
        v[0] += dx;
        v[1] += dy;
        if (e.kind == DrawingKind::Line && v.size() >= 4) {
            v[2] += dx;
            v[3] += dy;
        }
    }
}

void Drawing::rotate(double degrees, const QPointF& centre)
{
    const double a = degrees * degToRad;
    const double c = std::cos(a);
    const double s = std::sin(a);
    const double px = centre.x(), py = centre.y();
    auto turn = [&](double& x, double& y) {
        const double nx = px + (x - px) * c - (y - py) * s;
        const double ny = py + (x - px) * s + (y - py) * c;
        x = nx;
        y = ny;
    };
    for (DrawingEntity& e : entities) {
        QVector<double>& v = e.params;
        if (v.size() < 2)
            continue;
        turn(v[0], v[1]);
        if (e.kind == DrawingKind::Line && v.size() >= 4)
            turn(v[2], v[3]);
        // The span is kept and only the start is normalised. Start 350, end 370 turned by 30 gives
        // 20 and 40. Turned by −400, fmod gives −50, which is raised to 310, with end 330.
        if (e.kind == DrawingKind::Arc && v.size() >= 5 && std::isfinite(degrees)) {
            const double span = v[4] - v[3];
            double start = std::fmod(v[3] + degrees, 360.0);
            if (start < 0)
                start += 360;
            v[3] = start;
            v[4] = start + span;
        }
    }
}

void Drawing::scale(double factor)
{
    for (DrawingEntity& e : entities) {
        QVector<double>& v = e.params;
        // For circles and arcs only the centre and radius scale, so angles and the circle's −1
        // slots stay as they are. For lines and ellipses every value scales.
        const int n = (e.kind == DrawingKind::Circle || e.kind == DrawingKind::Arc)
                          ? std::min(3, int(v.size()))
                          : v.size();
        for (int i = 0; i < n; ++i)
            v[i] *= factor;
    }
}

double Drawing::distanceTo(const QPointF& p) const
{
    // The search starts at noDistance, so an empty drawing, or one holding only ellipses, returns
    // it unchanged.
    double best = noDistance;
    for (const DrawingEntity& e : entities) {
        const double d = e.distanceTo(p);
        if (d < best)
            best = d;
    }
    return best;
}
