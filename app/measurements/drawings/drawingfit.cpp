#include "drawingfit.h"

#include "drawingindex.h"

#include <QDebug>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

namespace
{

// A guard against an endless run of ever smaller improvements.
constexpr int maxSearchSteps = 100000;

constexpr double degToRad = 0.017453292519943295;

// How an entity's distance can be had without looking at it.
enum class Track {
    Never,  // always 1e100 (an ellipse, too few values): never the nearest
    Moving, // a line, circle or arc with finite values and a radius ≥ 0: its distance to a point
            // changes by no more than the entity moved
    Always  // anything else: looked at for every point
};

Track trackOf(const DrawingEntity& e)
{
    const QVector<double>& v = e.params;
    int used = 0;
    switch (e.kind) {
    case DrawingKind::Line:
        used = 4;
        break;
    case DrawingKind::Circle:
        used = 3;
        break;
    case DrawingKind::Arc:
        used = 5;
        break;
    case DrawingKind::Ellipse:
        return Track::Never;
    }
    if (v.size() < used)
        return Track::Never;
    for (int k = 0; k < used; ++k)
        if (!std::isfinite(v[k]))
            return Track::Always;
    if (e.kind != DrawingKind::Line && !(v[2] >= 0))
        return Track::Always;
    return Track::Moving;
}

// How far any point of `to`'s entity lies from the corresponding point of `from`'s (the same
// entity before a move): the largest move of a line's ends; the move of a circle's centre plus
// the change of its radius; for an arc also the turn of its ends. Infinite when the drawings do
// not correspond.
double moveOf(const DrawingEntity& from, const DrawingEntity& to)
{
    const double* a = from.params.constData();
    const double* b = to.params.constData();
    const auto length = [](double x, double y) { return std::sqrt(x * x + y * y); };
    const double centre = length(b[0] - a[0], b[1] - a[1]);
    switch (from.kind) {
    case DrawingKind::Line:
        return std::max(centre, length(b[2] - a[2], b[3] - a[3]));
    case DrawingKind::Circle:
        return centre + std::abs(b[2] - a[2]);
    case DrawingKind::Arc: {
        // The start may have been brought into one turn: the turn is taken modulo 360°.
        double turn = std::fmod(b[3] - a[3], 360.0);
        if (turn > 180)
            turn -= 360;
        else if (turn < -180)
            turn += 360;
        const double span = (b[4] - b[3]) - (a[4] - a[3]);
        return centre + std::abs(b[2] - a[2]) + std::abs(a[2]) * (std::abs(turn) + std::abs(span)) * degToRad;
    }
    case DrawingKind::Ellipse:
        break;
    }
    return std::numeric_limits<double>::infinity();
}

// The fit error (drawingFitError, to the last bit) of the drawings a search looks at, most of
// which differ from one another by small moves. For a reference drawing each point keeps the
// entities within its nearest distance plus 2ρ, sorted by distance; a drawing whose entities
// moved by at most Δ ≤ ρ from the reference has each point's nearest entity among those within
// the nearest distance plus 2Δ (every distance changed by at most Δ), so only these are looked
// at. A small margin covers the rounding of the distances. Drawings farther away are measured
// whole, through the index.
class FitError
{
public:
    explicit FitError(const QVector<QPointF>& points) : m_points(points) {}

    // The error of `probe`, which a search made from `anchor` (the drawing it stands at), when it
    // is below `cap`; otherwise a value of at least `cap`. The distances are added in the points'
    // order, so the sum only grows: once it reaches the cap the rest cannot bring it below.
    double operator()(const Drawing& probe, const Drawing& anchor, double cap)
    {
        if (m_points.isEmpty() || !classify(anchor))
            return whole(probe, cap);
        double delta = m_hasReference ? moveFrom(m_reference, probe) : infinity();
        if (!(delta <= m_reach)) {
            // Far from the reference. A probe near its anchor makes the anchor the reference:
            // the next probes are nearer still. A far one is measured whole.
            // (The anchor itself, measured once at the start of a search, is measured whole.)
            const double step = moveFrom(anchor, probe);
            if (!(step <= m_reach / 2) || step == 0)
                return whole(probe, cap);
            setReference(anchor);
            delta = moveFrom(m_reference, probe);
            if (!(delta <= m_reach))
                return whole(probe, cap);
        }
        return fromNearby(probe, delta, cap);
    }

    // True when `probe` surely has an error at or above `cap`: it lies within a move of `near`
    // (the drawing a search just left, of error `nearError`) too small to take the error from
    // there down to the cap. Each distance changes by no more than the move; the rounding of
    // each distance and of the two sums stays far below the allowance for it.
    bool surelyAtLeast(const Drawing& probe, const Drawing& near, double nearError, double cap) const
    {
        if (m_track.empty() || m_hasAlways || !(nearError < noDistance))
            return false;
        const double move = moveFrom(near, probe);
        if (!(move < infinity()))
            return false;
        const double n = m_points.size();
        const double lowest = nearError * (1 - 1e-15 * n) - n * (move + 1e-12 * (m_scale + 1));
        return lowest > cap;
    }

private:
    static double infinity() { return std::numeric_limits<double>::infinity(); }

    // The kind of each entity, its scale and the reach ρ, from the first drawing; false when a
    // drawing of another shape comes (never within one search).
    bool classify(const Drawing& d)
    {
        if (!m_track.empty() || d.isEmpty())
            return int(m_track.size()) == d.size() && !d.isEmpty();
        std::vector<double> sizes;
        double scale = 0;
        for (const DrawingEntity& e : d.entities) {
            const Track t = trackOf(e);
            m_track.push_back(t);
            m_shapes.push_back({nullptr, e.params.size(), e.kind});
            if (t != Track::Moving)
                continue;
            QPointF lo, hi;
            if (e.bounds(&lo, &hi)) {
                sizes.push_back(std::hypot(hi.x() - lo.x(), hi.y() - lo.y()));
                scale =
                    std::max({scale, std::abs(lo.x()), std::abs(lo.y()), std::abs(hi.x()), std::abs(hi.y())});
            }
        }
        for (const QPointF& p : m_points)
            if (std::isfinite(p.x()) && std::isfinite(p.y()))
                scale = std::max({scale, std::abs(p.x()), std::abs(p.y())});
        // The rounding of a distance stays far below this margin.
        m_margin = 1e-7 * scale + 1e-300;
        m_scale = scale;
        m_hasAlways = std::find(m_track.begin(), m_track.end(), Track::Always) != m_track.end();
        // A quarter of the median entity: each point keeps its nearest few entities.
        if (!sizes.empty()) {
            std::nth_element(sizes.begin(), sizes.begin() + long(sizes.size() / 2), sizes.end());
            m_reach = sizes[sizes.size() / 2] / 4;
        }
        if (!(m_reach > 0 && std::isfinite(m_reach)))
            m_reach = std::max(scale, 1.0) * 1e-3;
        return int(m_track.size()) == d.size();
    }

    // The largest move of a moving entity from `from` to `to`; infinite when they do not
    // correspond.
    double moveFrom(const Drawing& from, const Drawing& to) const
    {
        if (from.size() != int(m_track.size()) || to.size() != int(m_track.size()))
            return infinity();
        double most = 0;
        for (int i = 0; i < to.size(); ++i) {
            const DrawingEntity& a = from.entities[i];
            const DrawingEntity& b = to.entities[i];
            if (a.kind != b.kind || a.params.size() != b.params.size())
                return infinity();
            if (m_track[size_t(i)] != Track::Moving)
                continue;
            const double m = moveOf(a, b);
            if (!(m <= most)) {
                if (!(m < infinity()))
                    return infinity();
                most = m;
            }
        }
        return most;
    }

    // Each point's nearest distance at `reference` and the moving entities within it plus
    // 2ρ, nearest first.
    void setReference(const Drawing& reference)
    {
        m_reference = reference;
        m_hasReference = true;
        m_always.clear();
        Drawing moving;
        std::vector<int> movingIndex;
        for (int i = 0; i < reference.size(); ++i) {
            if (m_track[size_t(i)] == Track::Always)
                m_always.push_back(i);
            if (m_track[size_t(i)] != Track::Moving)
                continue;
            moving.entities << reference.entities[i];
            movingIndex.push_back(i);
        }
        const DrawingIndex index(moving);
        const int n = m_points.size();
        m_start.assign(size_t(n) + 1, 0);
        m_nearest.assign(size_t(n), noDistance);
        m_near.clear();
        std::vector<std::pair<double, int>> found;
        for (int k = 0; k < n; ++k) {
            const QPointF& p = m_points[k];
            m_start[size_t(k)] = int(m_near.size());
            if (!std::isfinite(p.x()) || !std::isfinite(p.y())) {
                m_nearest[size_t(k)] = -1; // measured against every entity
                continue;
            }
            found.clear();
            const double nearest = index.nearby(p, 2 * m_reach + 2 * m_margin, found);
            m_nearest[size_t(k)] = nearest;
            if (!(nearest < noDistance))
                continue;
            std::sort(found.begin(), found.end());
            for (const auto& f : found)
                m_near.push_back({f.first, movingIndex[size_t(f.second)]});
        }
        m_start.back() = int(m_near.size());
    }

    // Where the values of each entity of `d` are.
    void takeValues(const Drawing& d) const
    {
        for (int i = 0; i < d.size(); ++i)
            m_shapes[size_t(i)].values = d.entities[i].params.constData();
    }

    // What the distance to each line and arc of `d` takes from its values alone: a line's ends,
    // direction and squared length; an arc's centre, radius, angles and their directions.
    void takePieces(const Drawing& d) const
    {
        m_pieces.resize(size_t(d.size()));
        for (int i = 0; i < d.size(); ++i) {
            const Shape& shape = m_shapes[size_t(i)];
            Piece& piece = m_pieces[size_t(i)];
            const double* v = shape.values;
            if (shape.kind == DrawingKind::Line && shape.count >= 4) {
                piece.kind = Piece::Line;
                piece.a = QPointF(v[0], v[1]);
                piece.b = QPointF(v[2], v[3]);
                piece.dx = v[2] - v[0];
                piece.dy = v[3] - v[1];
                piece.len2 = piece.dx * piece.dx + piece.dy * piece.dy;
            } else if (shape.kind == DrawingKind::Arc && shape.count >= 5) {
                piece.kind = Piece::Arc;
                piece.a = QPointF(v[0], v[1]);
                piece.r = v[2];
                piece.start = v[3] * degToRad;
                piece.end = v[4] * degToRad;
                piece.s = QPointF(std::cos(piece.start), std::sin(piece.start));
                piece.e = QPointF(std::cos(piece.end), std::sin(piece.end));
            } else {
                piece.kind = Piece::Other;
            }
        }
    }

    // The error of any drawing, through an index of it.
    double whole(const Drawing& probe, double cap) const
    {
        const DrawingIndex index(probe);
        // Each point's nearest entity at the reference, where there is one, bounds the search.
        const bool seeded = m_hasReference && int(m_track.size()) == probe.size();
        if (seeded)
            takeValues(probe);
        double sum = 0;
        for (int k = 0; k < m_points.size(); ++k) {
            const QPointF& p = m_points[k];
            double bound = noDistance;
            if (seeded && m_start[size_t(k)] < m_start[size_t(k) + 1]) {
                const Shape& shape = m_shapes[size_t(m_near[size_t(m_start[size_t(k)])].entity)];
                bound = entityDistance(shape.kind, shape.values, shape.count, p);
            }
            sum += index.distanceTo(p, bound);
            if (sum >= cap)
                break;
        }
        return sum;
    }

    // The error of a drawing whose moving entities lie within `delta` (≤ ρ) of the reference.
    double fromNearby(const Drawing& probe, double delta, double cap) const
    {
        const QVector<DrawingEntity>& entities = probe.entities;
        takeValues(probe);
        takePieces(probe);
        const Shape* shapes = m_shapes.data();
        const Piece* pieces = m_pieces.data();
        const Near* near = m_near.data();
        const int* start = m_start.data();
        const double* nearestAt = m_nearest.data();
        const QPointF* points = m_points.constData();
        const int count = m_points.size();
        double sum = 0;
        for (int k = 0; k < count && sum < cap; ++k) {
            const QPointF& p = points[k];
            if (nearestAt[k] < 0) {
                sum += probe.distanceTo(p);
                continue;
            }
            double best = noDistance;
            for (int i : m_always) {
                const double d = entities[i].distanceTo(p);
                if (d < best)
                    best = d;
            }
            // An entity d from the point at the reference is at least d − Δ from it now: it
            // cannot be nearer than the best found once d passes best + Δ (the list is sorted).
            for (int j = start[k]; j < start[k + 1]; ++j) {
                const Near& n = near[j];
                if (n.distance > best + delta + m_margin)
                    break;
                const Piece& piece = pieces[n.entity];
                double d;
                if (piece.kind == Piece::Line) {
                    d = DrawingGeometry::distanceToSegment(p, piece.a, piece.b, piece.dx, piece.dy,
                                                           piece.len2);
                    if (!std::isfinite(d))
                        d = noDistance;
                } else if (piece.kind == Piece::Arc) {
                    d = DrawingGeometry::distanceToArc(p, piece.a, piece.r, piece.start, piece.end, piece.s,
                                                       piece.e);
                    if (!std::isfinite(d))
                        d = noDistance;
                } else {
                    const Shape& shape = shapes[n.entity];
                    d = entityDistance(shape.kind, shape.values, shape.count, p);
                }
                if (d < best)
                    best = d;
            }
            sum += best;
        }
        return sum;
    }

    struct Near {
        double distance; // at the reference
        int entity;
    };

    const QVector<QPointF>& m_points;
    std::vector<Track> m_track; // per entity, from the first drawing
    // Per entity: its kind and number of values (from the first drawing) and where the values
    // of the drawing measured are.
    struct Shape {
        const double* values;
        int count;
        DrawingKind kind;
    };
    mutable std::vector<Shape> m_shapes;
    // A line: ends a and b, direction (dx, dy), squared length len2. An arc: centre a, radius
    // r, start and end angles in radians, their directions s and e.
    struct Piece {
        enum Kind { Line, Arc, Other } kind;
        QPointF a, b;
        double dx, dy, len2;
        double r, start, end;
        QPointF s, e;
    };
    mutable std::vector<Piece> m_pieces; // of the drawing measured
    double m_reach = 0;                  // ρ
    double m_margin = 0;                 // for the rounding of distances
    double m_scale = 0;                  // the largest coordinate of the first drawing and of the points
    bool m_hasAlways = false;
    bool m_hasReference = false;
    Drawing m_reference;
    std::vector<int> m_always;
    std::vector<double> m_nearest; // per point at the reference; −1: measured against all
    std::vector<int> m_start;      // per point: its first entry of m_near
    std::vector<Near> m_near;
};

// `to` made equal to `from`, reusing its own storage where the shapes agree (a search makes two
// probes per step from the drawing it stands at).
void assign(Drawing& to, const Drawing& from)
{
    if (to.entities.size() != from.entities.size()) {
        to = from;
        return;
    }
    for (int i = 0; i < from.entities.size(); ++i) {
        DrawingEntity& t = to.entities[i];
        const DrawingEntity& f = from.entities[i];
        t.kind = f.kind;
        if (t.params.size() != f.params.size())
            t.params = f.params;
        else
            std::copy(f.params.begin(), f.params.end(), t.params.begin());
    }
}

// True when both drawings hold the same values, bit for bit.
bool sameDrawing(const Drawing& a, const Drawing& b)
{
    if (a.size() != b.size())
        return false;
    for (int i = 0; i < a.size(); ++i) {
        const DrawingEntity& x = a.entities[i];
        const DrawingEntity& y = b.entities[i];
        if (x.kind != y.kind || x.params.size() != y.params.size() ||
            std::memcmp(x.params.constData(), y.params.constData(),
                        sizeof(double) * size_t(x.params.size())) != 0)
            return false;
    }
    return true;
}

// The share of a fit's progress one search stage covers: `halvings` halvings of its step make
// it go from `from` to `to` (per mille); more halvings than expected leave it at `to`.
class Stage
{
public:
    Stage(WorkControl* control, int from, int to, int halvings)
        : m_control(control), m_from(from), m_to(to), m_halvings(std::max(1, halvings))
    {
        report();
    }
    bool stopped() const { return m_control && m_control->stopped(); }
    void halved()
    {
        ++m_done;
        report();
    }

private:
    void report()
    {
        if (m_control)
            m_control->advanceTo(m_from + (m_to - m_from) * std::min(m_done, m_halvings) / m_halvings);
    }

    WorkControl* m_control;
    int m_from, m_to, m_halvings;
    int m_done = 0;
};

// About the halvings that take `step` down to `finest`.
int halvingsTo(double step, double finest)
{
    if (!(step > 0) || !(finest > 0) || !std::isfinite(step / finest))
        return 1;
    return int(std::ceil(std::log2(step / finest))) + 1;
}

// One pattern search along a single parameter: probes at ±step from the current state, moves
// to the better probe when it improves `best`, otherwise halves the step.
template <typename GoOn, typename Move>
double patternSearch(Drawing& drawing, double step, double best, GoOn goOn, Move move, FitError& error,
                     Stage& stage)
{
    // After a move the probe back is often the very drawing left (a shift by a power of two
    // undone exactly): its error is the one it had.
    Drawing plus, minus, left;
    bool wasLeft = false;
    double leftError = 0;
    const auto probe = [&](Drawing& d, double by) {
        assign(d, drawing);
        move(d, by);
        if (wasLeft && sameDrawing(d, left))
            return leftError;
        // The probe back is often the drawing left but for rounding: when its error surely
        // stays above the cap, that of the drawing left stands for it.
        if (wasLeft && error.surelyAtLeast(d, left, leftError, best))
            return leftError;
        // Only a probe below `best` can be moved to, so its error is needed exactly; of one at
        // or above it (capped there) the decision needs no more than that.
        return error(d, drawing, best);
    };
    for (int n = 0; goOn(step) && n < maxSearchSteps && !stage.stopped(); ++n) {
        const double e1 = probe(plus, step);
        const double e2 = probe(minus, -step);
        if (best > e1 && e1 < e2) {
            std::swap(left, drawing);
            std::swap(drawing, plus);
            leftError = best;
            wasLeft = true;
            best = e1;
        } else if (e1 > e2 && best > e2) {
            std::swap(left, drawing);
            std::swap(drawing, minus);
            leftError = best;
            wasLeft = true;
            best = e2;
        } else {
            wasLeft = false;
            step /= 2;
            stage.halved();
        }
    }
    return best;
}

} // namespace

double fitDrawingRotation(Drawing& drawing, const QPointF& centre, const QVector<QPointF>& points,
                          WorkControl* control)
{
    // The turn takes about a third of a fit, the shift the rest.
    Stage stage(control, 0, 300, halvingsTo(90, 0.001));
    if (stage.stopped())
        return std::numeric_limits<double>::quiet_NaN();
    FitError error(points);
    double best = 1e308;
    double bestAngle = 0;
    Drawing turned = drawing;
    turned.rotate(180, centre);
    const double e180 = error(turned, drawing, best);
    if (e180 < best) {
        best = e180;
        bestAngle = 180;
    }
    const double e0 = error(drawing, drawing, best);
    if (e0 < best) {
        best = e0;
        bestAngle = 360;
    }
    if (bestAngle == 180)
        drawing = std::move(turned);

    best = patternSearch(
        drawing, 90, best, [](double d) { return d >= 0.001; },
        [&centre](Drawing& d, double angle) { d.rotate(angle, centre); }, error, stage);
    qDebug() << "Error after rotation guess" << best;
    return best;
}

double fitDrawingShift(Drawing& drawing, double startStep, const QVector<QPointF>& points,
                       WorkControl* control)
{
    if (control && control->stopped())
        return std::numeric_limits<double>::quiet_NaN();
    FitError error(points);
    double best = error(drawing, drawing, std::numeric_limits<double>::infinity());
    qDebug() << "Before calculating" << best;
    const double finest = std::abs(startStep) * kShiftFitResolution;
    auto goOn = [finest](double s) { return s > finest; };
    // A round after the first only mends what moving along the other direction spoiled: it
    // starts at twice the distance the round before moved the drawing, and none follows a round
    // that moved it less than the finest step.
    auto anchor = [&drawing]() {
        const QVector<double>& v =
            drawing.entities.isEmpty() ? QVector<double>() : drawing.entities[0].params;
        return v.size() >= 2 ? QPointF(v[0], v[1]) : QPointF();
    };
    double step = startStep;
    for (int round = 0; round < kShiftFitRounds; ++round) {
        // The first round does most of the work; the later ones mend small moves.
        const int from = round == 0 ? 300 : 900 + 10 * round;
        const int to = round == 0 ? 900 : 900 + 10 * (round + 1);
        Stage stage(control, from, to, 2 * halvingsTo(step, finest));
        const QPointF before = anchor();
        best = patternSearch(
            drawing, step, best, goOn, [](Drawing& d, double s) { d.translate(0, s); }, error, stage);
        best = patternSearch(
            drawing, step, best, goOn, [](Drawing& d, double s) { d.translate(s, 0); }, error, stage);
        if (stage.stopped())
            return std::numeric_limits<double>::quiet_NaN();
        const QPointF moved = anchor() - before;
        const double distance = std::hypot(moved.x(), moved.y());
        if (!(distance > finest))
            break;
        step = 2 * distance;
    }
    qDebug() << "Error after shift" << best;
    return best;
}
