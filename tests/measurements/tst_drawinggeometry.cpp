// Guards the distance from a point to a drawing (segment ends, axis-parallel segments, arcs
// across 0°, ellipses that never count), the grid index that must give exactly the same
// distances, the snap points of each entity, the transformations (an arc stays an arc), and
// the alignment fits that bring a moved copy of a drawing back onto its trace.
#include "drawingfit.h"
#include "drawinggeometry.h"
#include "drawingindex.h"
#include "drawingmodel.h"

#include <QRandomGenerator>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

using namespace DrawingGeometry;

namespace
{

const double pi = 3.141592653589793;

// The outline of a stepped shaft with a fillet and a bore, in mm.
Drawing shaft()
{
    Drawing d;
    d.entities << makeLine(0, 0, 10, 0) << makeLine(10, 0, 10, 4) << makeLine(10, 4, 20, 4)
               << makeArc(23, 4, 3, 90, 180) << makeLine(23, 7, 35, 7) << makeLine(35, 7, 35, 0)
               << makeCircle(30, 2, 1) << makeEllipse(5, 10, 2, 1);
    return d;
}

// Points along the lines and arcs of a drawing (no ellipses), `perEntity` each.
QVector<QPointF> sample(const Drawing& d, int perEntity)
{
    QVector<QPointF> pts;
    for (const DrawingEntity& e : d.entities) {
        const QVector<double>& v = e.params;
        for (int i = 0; i < perEntity; ++i) {
            const double t = (i + 0.5) / perEntity;
            if (e.kind == DrawingKind::Line)
                pts << QPointF(v[0] + t * (v[2] - v[0]), v[1] + t * (v[3] - v[1]));
            else if (e.kind == DrawingKind::Arc) {
                const double a = (v[3] + t * (v[4] - v[3])) * pi / 180;
                pts << QPointF(v[0] + v[2] * std::cos(a), v[1] + v[2] * std::sin(a));
            } else if (e.kind == DrawingKind::Circle) {
                const double a = t * 2 * pi;
                pts << QPointF(v[0] + v[2] * std::cos(a), v[1] + v[2] * std::sin(a));
            }
        }
    }
    return pts;
}

// The searches as they were first written: every probe a fresh copy of the drawing, measured
// whole. The fits must come out the same, bit for bit.
template <typename GoOn, typename Move>
double plainSearch(Drawing& drawing, double step, double best, GoOn goOn, Move move,
                   const QVector<QPointF>& points)
{
    for (int n = 0; goOn(step) && n < 100000; ++n) {
        Drawing plus = drawing;
        move(plus, step);
        const double e1 = drawingFitError(plus, points);
        Drawing minus = drawing;
        move(minus, -step);
        const double e2 = drawingFitError(minus, points);
        if (best > e1 && e1 < e2) {
            drawing = plus;
            best = e1;
        } else if (e1 > e2 && best > e2) {
            drawing = minus;
            best = e2;
        } else {
            step /= 2;
        }
    }
    return best;
}

double plainRotation(Drawing& drawing, const QPointF& centre, const QVector<QPointF>& points)
{
    double best = 1e308;
    Drawing turned = drawing;
    turned.rotate(180, centre);
    const double e180 = drawingFitError(turned, points);
    const double e0 = drawingFitError(drawing, points);
    best = std::min(e180, e0);
    if (!(e0 < e180))
        drawing = turned;
    return plainSearch(
        drawing, 90, best, [](double d) { return d >= 0.001; },
        [&centre](Drawing& d, double angle) { d.rotate(angle, centre); }, points);
}

double plainShift(Drawing& drawing, double startStep, const QVector<QPointF>& points)
{
    double best = drawingFitError(drawing, points);
    const double finest = std::abs(startStep) * kShiftFitResolution;
    auto goOn = [finest](double s) { return s > finest; };
    double step = startStep;
    for (int round = 0; round < kShiftFitRounds; ++round) {
        const QPointF from(drawing.entities[0].params[0], drawing.entities[0].params[1]);
        best = plainSearch(
            drawing, step, best, goOn, [](Drawing& d, double s) { d.translate(0, s); }, points);
        best = plainSearch(
            drawing, step, best, goOn, [](Drawing& d, double s) { d.translate(s, 0); }, points);
        const QPointF moved = QPointF(drawing.entities[0].params[0], drawing.entities[0].params[1]) - from;
        const double distance = std::hypot(moved.x(), moved.y());
        if (!(distance > finest))
            break;
        step = 2 * distance;
    }
    return best;
}

// A turned profile of `steps` shoulders: lines, fillets (arcs), a bore (circle), a chamfer and
// a thread-like zigzag, with an ellipse that never counts.
Drawing turnedPart(int steps)
{
    Drawing d;
    double x = 0, y = 0;
    for (int i = 0; i < steps; ++i) {
        d.entities << makeLine(x, y, x + 3, y);
        x += 3;
        const double up = (i % 3 == 2) ? -1.5 : 1.0;
        d.entities << makeLine(x, y, x, y + up - 0.4);
        d.entities << makeArc(x + 0.4, y + up - 0.4, 0.4, 90, 180);
        y += up;
        x += 0.4;
        d.entities << makeLine(x, y, x + 0.6, y + 0.3) << makeLine(x + 0.6, y + 0.3, x + 1.2, y);
        x += 1.2;
        if (i % 4 == 1)
            d.entities << makeCircle(x - 2, y - 3, 0.8);
    }
    d.entities << makeEllipse(x / 2, y + 5, 3, 1);
    return d;
}

// The trace of a part: points along its outline with a little form error.
QVector<QPointF> measured(const Drawing& d, int perEntity)
{
    QVector<QPointF> pts = sample(d, perEntity);
    for (int i = 0; i < pts.size(); ++i)
        pts[i] += QPointF(0.003 * std::sin(i * 0.7), 0.004 * std::cos(i * 1.3));
    return pts;
}

} // namespace

class TstDrawingGeometry : public QObject
{
    Q_OBJECT
private slots:
    void segment_data()
    {
        QTest::addColumn<QPointF>("p");
        QTest::addColumn<QPointF>("a");
        QTest::addColumn<QPointF>("b");
        QTest::addColumn<double>("distance");
        QTest::newRow("above an axis-parallel segment")
            << QPointF(2, 1.1) << QPointF(1, 0.1) << QPointF(3, 0.1) << 1.0;
        QTest::newRow("beside a vertical segment")
            << QPointF(0.3, 5) << QPointF(0.1, 0) << QPointF(0.1, 10) << 0.2;
        QTest::newRow("foot on an end") << QPointF(1, 5) << QPointF(1, 0) << QPointF(3, 0) << 5.0;
        QTest::newRow("on the line beyond the end") << QPointF(6, 0) << QPointF(1, 0) << QPointF(3, 0) << 3.0;
        QTest::newRow("before the start") << QPointF(-2, 4) << QPointF(1, 0) << QPointF(3, 0) << 5.0;
        QTest::newRow("slanted") << QPointF(0, 2) << QPointF(0, 0) << QPointF(2, 2) << std::sqrt(2.0);
        QTest::newRow("reversed ends") << QPointF(2, 1.1) << QPointF(3, 0.1) << QPointF(1, 0.1) << 1.0;
        QTest::newRow("point segment") << QPointF(3, 4) << QPointF(0, 0) << QPointF(0, 0) << 5.0;
        QTest::newRow("µm coordinates")
            << QPointF(2000, 1100) << QPointF(1000, 100) << QPointF(3000, 100) << 1000.0;
    }
    void segment()
    {
        QFETCH(QPointF, p);
        QFETCH(QPointF, a);
        QFETCH(QPointF, b);
        QFETCH(double, distance);
        QVERIFY(std::abs(distanceToSegment(p, a, b) - distance) < 1e-12 * std::max(1.0, distance));
    }

    void arc_data()
    {
        QTest::addColumn<QPointF>("p");
        QTest::addColumn<double>("startDeg");
        QTest::addColumn<double>("endDeg");
        QTest::addColumn<double>("distance");
        // Unit arcs about the origin.
        QTest::newRow("inside the span") << QPointF(2, 2) << 0.0 << 90.0 << 2 * std::sqrt(2.0) - 1;
        QTest::newRow("outside: nearer end") << QPointF(0, -2) << 0.0 << 90.0 << std::sqrt(5.0);
        QTest::newRow("across 0°, on its side") << QPointF(3, 0) << 315.0 << 405.0 << 2.0;
        QTest::newRow("across 0°, start below 0") << QPointF(3, 0) << -45.0 << 45.0 << 2.0;
        QTest::newRow("across 0°, opposite side")
            << QPointF(-3, 0) << 315.0 << 405.0 << std::hypot(-3 - std::cos(pi / 4), std::sin(pi / 4));
        QTest::newRow("span of a full turn") << QPointF(0, -3) << 10.0 << 370.0 << 2.0;
        QTest::newRow("start after a rotation") << QPointF(0, 2) << 450.0 << 540.0 << 1.0;
    }
    void arc()
    {
        QFETCH(QPointF, p);
        QFETCH(double, startDeg);
        QFETCH(double, endDeg);
        QFETCH(double, distance);
        const double got = distanceToArc(p, QPointF(0, 0), 1, startDeg * pi / 180, endDeg * pi / 180);
        QVERIFY2(std::abs(got - distance) < 1e-12, qPrintable(QString::number(got, 'g', 17)));
    }

    // The quick test by cross products gives, bit for bit, the distance of the test by angles,
    // also for points in the direction of an end or its opposite, and for arcs of a half turn,
    // of nearly a full turn, across 0° and with a start below 0.
    void arcMatchesAngleTest()
    {
        const auto byAngles = [](const QPointF& p, const QPointF& c, double r, double start, double end) {
            const double dist = pointDistance(p, c);
            const double h = std::atan2(p.y() - c.y(), p.x() - c.x());
            double shifted = std::fmod(h - start, 2 * pi);
            if (shifted < 0)
                shifted += 2 * pi;
            if (start + shifted <= end)
                return std::abs(dist - r);
            const QPointF first(c.x() + r * std::cos(start), c.y() + r * std::sin(start));
            const QPointF last(c.x() + r * std::cos(end), c.y() + r * std::sin(end));
            return std::min(pointDistance(p, first), pointDistance(p, last));
        };
        QRandomGenerator rng(11);
        const double spans[] = {0, 1e-7, 30, 90, 179.99999, 180, 180.00001, 270, 359.9, 359.9999999};
        for (double span : spans)
            for (int round = 0; round < 200; ++round) {
                const double startDeg = rng.bounded(720.0) - 360;
                const double start = startDeg * pi / 180, end = (startDeg + span) * pi / 180;
                const QPointF c(rng.bounded(20.0) - 10, rng.bounded(20.0) - 10);
                const double r = rng.bounded(5.0);
                // Random directions, and those of the ends and their opposites, slightly turned.
                const double ends[] = {start, end, start + pi, end + pi};
                const double turn = (rng.bounded(2) ? 1 : -1) * std::pow(10.0, -rng.bounded(16.0));
                const double a = round % 2 ? rng.bounded(2 * pi) : ends[round / 2 % 4] + turn;
                const double length = rng.bounded(12.0);
                const QPointF p(c.x() + length * std::cos(a), c.y() + length * std::sin(a));
                QCOMPARE(distanceToArc(p, c, r, start, end), byAngles(p, c, r, start, end));
            }
    }

    void arcNeverHangs()
    {
        const double inf = std::numeric_limits<double>::infinity();
        const double nan = std::numeric_limits<double>::quiet_NaN();
        QCOMPARE(distanceToArc(QPointF(3, 0), QPointF(0, 0), 1, inf, -inf), 2.0);
        QCOMPARE(distanceToArc(QPointF(3, 0), QPointF(0, 0), 1, -1e300, 1e300), 2.0);
        QVERIFY(std::isnan(distanceToArc(QPointF(nan, 0), QPointF(0, 0), 1, 0, 1)));
    }

    void drawingDistance()
    {
        Drawing d;
        QCOMPARE(d.distanceTo(QPointF(1, 1)), 1e100);
        d.entities << makeEllipse(0, 0, 2, 1);
        QCOMPARE(d.distanceTo(QPointF(1, 1)), 1e100);
        d.entities << makeCircle(-10, 0, 2);
        QCOMPARE(d.distanceTo(QPointF(-10, 0)), 2.0);
        d.entities << makeLine(1, 0.1, 3, 0.1);
        QVERIFY(std::abs(d.distanceTo(QPointF(2, 1.1)) - 1.0) < 1e-12);
        d.entities << makeLine(0, 0, std::numeric_limits<double>::quiet_NaN(), 1);
        QVERIFY(std::abs(d.distanceTo(QPointF(2, 1.1)) - 1.0) < 1e-12); // a broken entity never counts
    }

    // The index gives bit for bit the distances of the plain minimum, inside, at the edge and
    // far outside the drawing, for drawings of many small and a few large entities (the tree)
    // and for dense drawings of small entities (the grid).
    void indexMatchesPlainMinimum()
    {
        QRandomGenerator rng(7);
        for (int round = 0; round < 4; ++round) {
            Drawing d;
            const int n = round == 0 ? 1 : 300 * round;
            for (int i = 0; i < n; ++i) {
                const double x = rng.bounded(100.0), y = rng.bounded(40.0);
                switch (rng.bounded(4)) {
                case 0:
                    d.entities << makeLine(x, y, x + rng.bounded(3.0), y);
                    break;
                case 1:
                    d.entities << makeLine(x, y, x + rng.bounded(2.0) - 1, y + rng.bounded(2.0) - 1);
                    break;
                case 2:
                    d.entities << makeArc(x, y, rng.bounded(2.0), rng.bounded(360.0), rng.bounded(360.0));
                    break;
                default:
                    d.entities << makeCircle(x, y, i % 50 == 0 ? 60 : rng.bounded(1.5));
                }
            }
            const DrawingIndex index(d);
            for (int k = 0; k < 3000; ++k) {
                const QPointF p(rng.bounded(240.0) - 70, rng.bounded(140.0) - 50);
                QCOMPARE(index.distanceTo(p), d.distanceTo(p));
            }
        }
        // Dense drawings, looked up through the grid: points on and near entities, at the edges
        // of cells, outside the drawing and far away; with a bound given too.
        for (int round = 0; round < 3; ++round) {
            Drawing d;
            const double cell = round == 2 ? 1000.0 : 1.0; // µm too
            for (int i = 0; i < 400; ++i) {
                const double x = rng.bounded(60.0) * cell, y = rng.bounded(8.0) * cell;
                const double size = (round == 1 ? 0.2 : 1.0) * cell;
                switch (rng.bounded(4)) {
                case 0:
                    d.entities << makeLine(x, y, x + size, y);
                    break;
                case 1:
                    d.entities << makeLine(x, y, x, y + size);
                    break;
                case 2:
                    d.entities << makeArc(x, y, size / 2, rng.bounded(360.0), rng.bounded(360.0));
                    break;
                default:
                    d.entities << makeLine(x, y, x + rng.bounded(size), y + rng.bounded(size));
                }
            }
            const DrawingIndex index(d);
            for (int k = 0; k < 4000; ++k) {
                QPointF p;
                switch (k % 4) {
                case 0: // on an entity's end, or just beside it
                {
                    const QVector<double>& v = d.entities[rng.bounded(d.size())].params;
                    p = QPointF(v[0], v[1]) +
                        QPointF(rng.bounded(2e-6) - 1e-6, rng.bounded(2e-6) - 1e-6) * cell;
                    break;
                }
                case 1: // on a cell's corner
                    p = QPointF(std::round(rng.bounded(60.0)), std::round(rng.bounded(8.0))) * cell;
                    break;
                case 2:
                    p = QPointF(rng.bounded(64.0) - 2, rng.bounded(12.0) - 2) * cell;
                    break;
                default:
                    p = QPointF(rng.bounded(400.0) - 200, rng.bounded(400.0) - 200) * cell;
                }
                const double plain = d.distanceTo(p);
                QCOMPARE(index.distanceTo(p), plain);
                const double bound = d.entities[rng.bounded(d.size())].distanceTo(p);
                QCOMPARE(index.distanceTo(p, bound), std::min(plain, bound));
                // The entities within half a cell beyond the nearest, each once.
                std::vector<std::pair<double, int>> found;
                QCOMPARE(index.nearby(p, cell / 2, found), plain);
                std::vector<int> got, expected;
                for (const auto& f : found) {
                    QCOMPARE(f.first, d.entities[f.second].distanceTo(p));
                    got.push_back(f.second);
                }
                for (int i = 0; i < d.size(); ++i)
                    if (d.entities[i].distanceTo(p) <= plain + cell / 2)
                        expected.push_back(i);
                std::sort(got.begin(), got.end());
                QVERIFY(got == expected);
            }
        }
        Drawing empty;
        QCOMPARE(DrawingIndex(empty).distanceTo(QPointF(0, 0)), 1e100);
        Drawing onePoint;
        onePoint.entities << makeLine(1, 1, 1, 1);
        QCOMPARE(DrawingIndex(onePoint).distanceTo(QPointF(4, 5)), 5.0);
    }

    void reperPoints()
    {
        // A vertical line spreads its ten inner points along y.
        const QVector<QPointF> v = makeLine(2, 10, 2, 0).reperPoints();
        QCOMPARE(v.size(), 12);
        QCOMPARE(v[0], QPointF(2, 10));
        QCOMPARE(v[1], QPointF(2, 0));
        for (int i = 0; i < 10; ++i)
            QCOMPARE(v[2 + i], QPointF(2, i));
        // A slanted line from its lower x.
        const QVector<QPointF> s = makeLine(10, 5, 0, 0).reperPoints();
        QCOMPARE(s[2], QPointF(0, 0));
        QCOMPARE(s[7], QPointF(5, 2.5));
        // A circle: 26 points, none NaN even where rounding makes the root's argument negative.
        const QVector<QPointF> c = makeCircle(0.1, 0.3, 0.7).reperPoints();
        QCOMPARE(c.size(), 26);
        for (const QPointF& p : c)
            QVERIFY(std::isfinite(p.x()) && std::isfinite(p.y()));
        QCOMPARE(c[0], QPointF(0.1, 1.0));
        QCOMPARE(makeEllipse(0, 0, 2, 1).reperPoints().size(), 26);
        // An arc: its ends, then eleven points on it, on the left half too.
        const QVector<QPointF> a = makeArc(0, 0, 2, 90, 270).reperPoints();
        QCOMPARE(a.size(), 13);
        for (const QPointF& p : a) {
            QVERIFY(p.x() <= 1e-12);
            QVERIFY(std::abs(std::hypot(p.x(), p.y()) - 2) < 1e-12);
        }
        QVERIFY(std::abs(a[2 + 5].x() + 2) < 1e-12); // 180°
    }

    void transformations()
    {
        Drawing d;
        d.entities << makeLine(1, 0, 2, 0) << makeArc(1, 0, 1, 0, 90) << makeEllipse(1, 0, 2, 1);
        d.rotate(-90, QPointF(0, 0));
        QVERIFY(std::abs(d.entities[0].params[1] + 1) < 1e-12 &&
                std::abs(d.entities[0].params[3] + 2) < 1e-12);
        QCOMPARE(d.entities[1].kind, DrawingKind::Arc); // still an arc
        QCOMPARE(d.entities[1].params[3], 270.0);
        QCOMPARE(d.entities[1].params[4], 360.0);
        QCOMPARE(d.entities[2].params[2], 2.0); // axes stay along x and y
        d.translate(1, 1);
        QVERIFY(std::abs(d.entities[2].params[1]) < 1e-12);
        d.scale(1000);
        QCOMPARE(d.entities[1].params[2], 1000.0);
        QCOMPARE(d.entities[1].params[3], 270.0);
        QCOMPARE(d.entities[2].params[3], 1000.0);
    }

    // A copy of the drawing moved by (5, 3): after the two clicks on corresponding points the
    // translation alone aligns it and the fits keep it there.
    void shiftedCopyFittedBack()
    {
        const Drawing original = shaft();
        const QVector<QPointF> trace = sample(original, 40);
        Drawing moved = original;
        moved.translate(5, 3);
        // Clicks: the trace point (10, 4) and the drawing's corresponding corner (15, 7).
        const QPointF tracePoint(10, 4);
        moved.translate(tracePoint.x() - 15, tracePoint.y() - 7);
        fitDrawingRotation(moved, tracePoint, trace);
        const double error = fitDrawingShift(moved, 1.0, trace);
        QVERIFY2(error < 1e-6, qPrintable(QString::number(error)));
        for (int i = 0; i < original.size(); ++i)
            for (int k = 0; k < 2; ++k)
                QVERIFY(std::abs(moved.entities[i].params[k] - original.entities[i].params[k]) < 1e-6);
    }

    // Turned by 3° about the clicked point: the rotation search turns it back.
    void turnedCopyFittedBack()
    {
        const Drawing original = shaft();
        const QVector<QPointF> trace = sample(original, 40);
        Drawing moved = original;
        const QPointF tracePoint(10, 0);
        moved.rotate(3, tracePoint);
        QVERIFY(drawingFitError(moved, trace) / trace.size() > 0.1);
        fitDrawingRotation(moved, tracePoint, trace);
        const double error = fitDrawingShift(moved, 1.0, trace);
        QVERIFY2(error / trace.size() < 1e-4, qPrintable(QString::number(error / trace.size())));
    }

    // The fits of a representative drawing, placed off by a turn and a shift (also in µm, and
    // turned upside down), end exactly where the plain searches end: the same turn, the same
    // shift, the same error and the same deviation of every trace point afterwards. Without
    // the endless line every probe back next to the drawing just left may be judged by that
    // drawing's error.
    void fitsMatchPlainSearches_data()
    {
        QTest::addColumn<double>("turn");
        QTest::addColumn<QPointF>("shift");
        QTest::addColumn<double>("unit");
        QTest::addColumn<bool>("endless"); // with a line running off to infinity
        QTest::newRow("slightly off") << 0.5 << QPointF(0.3, -0.2) << 1.0 << true;
        QTest::newRow("far off") << 7.0 << QPointF(-2.5, 1.7) << 1.0 << true;
        QTest::newRow("upside down") << 183.0 << QPointF(0.1, 0.05) << 1.0 << true;
        QTest::newRow("in µm") << -1.5 << QPointF(400, 250) << 1000.0 << true;
        QTest::newRow("finite entities only") << 0.5 << QPointF(0.3, -0.2) << 1.0 << false;
        QTest::newRow("finite entities only, in µm") << 2.0 << QPointF(-300, 150) << 1000.0 << false;
    }
    void fitsMatchPlainSearches()
    {
        QFETCH(double, turn);
        QFETCH(QPointF, shift);
        QFETCH(double, unit);
        QFETCH(bool, endless);
        Drawing part = turnedPart(40);
        // A line running off to infinity: only its finite end counts, wherever the fit moves it.
        if (endless)
            part.entities << makeLine(60, -2, std::numeric_limits<double>::infinity(), -2);
        part.scale(unit);
        QVector<QPointF> trace = measured(turnedPart(40), 6);
        for (QPointF& p : trace)
            p *= unit;
        const QPointF centre = trace[trace.size() / 3];
        Drawing placed = part;
        placed.rotate(turn, centre);
        placed.translate(shift.x(), shift.y());

        Drawing fitted = placed, plain = placed;
        const double turned = fitDrawingRotation(fitted, centre, trace);
        QCOMPARE(turned, plainRotation(plain, centre, trace));
        const double shifted = fitDrawingShift(fitted, unit, trace);
        QCOMPARE(shifted, plainShift(plain, unit, trace));
        for (int i = 0; i < part.size(); ++i) {
            const QVector<double>& a = fitted.entities[i].params;
            const QVector<double>& b = plain.entities[i].params;
            QCOMPARE(a.size(), b.size());
            QVERIFY2(std::memcmp(a.constData(), b.constData(), sizeof(double) * size_t(a.size())) == 0,
                     qPrintable(QString("entity %1").arg(i)));
        }
        for (const QPointF& p : trace)
            QCOMPARE(fitted.distanceTo(p), plain.distanceTo(p));
        QVERIFY(shifted < 0.5 * drawingFitError(placed, trace));
    }

    // Equal errors at 0° and 180° (here: no trace points) keep the turn by 180°.
    void equalErrorsTurnHalfway()
    {
        Drawing d;
        d.entities << makeLine(1, 0, 5, 0);
        fitDrawingRotation(d, QPointF(0, 0), QVector<QPointF>());
        QVERIFY(std::abs(d.entities[0].params[0] + 1) < 1e-9);
        QVERIFY(std::abs(d.entities[0].params[2] + 5) < 1e-9);
    }

    void emptyDrawingFitsWithoutMoving()
    {
        Drawing d;
        const QVector<QPointF> trace{{0, 0}, {1, 1}};
        QCOMPARE(fitDrawingRotation(d, QPointF(0, 0), trace), 2e100);
        QCOMPARE(fitDrawingShift(d, 1000.0, trace), 2e100);
        Drawing ellipses;
        ellipses.entities << makeEllipse(0, 0, 1, 1);
        fitDrawingShift(ellipses, 1.0, trace);
        QCOMPARE(ellipses.entities[0].params[0], 0.0);
    }
};

QTEST_GUILESS_MAIN(TstDrawingGeometry)
#include "tst_drawinggeometry.moc"
