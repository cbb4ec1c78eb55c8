#include "deviationmath.h"

#include "linemoments.h"
#include "parallelfor.h"
#include "singleprecision.h"

#include <qcustomplot.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <numeric>
#include <set>
#include <unordered_set>

namespace
{

double distanceTo(const QCPCurveData& p, QPointF centre)
{
    return std::hypot(p.key - centre.x(), p.value - centre.y());
}

bool validRange(const QCPCurveData* first, const QCPCurveData* last)
{
    return first != nullptr && last != nullptr && first < last;
}

// Median of a sliding window that grows at the back and shrinks at the front: the lower half
// and the upper half of the window's values, the upper one holding the element ⌊size/2⌋ of the
// sorted window as its smallest.
class SlidingMedian
{
public:
    void add(double v)
    {
        if (!high.empty() && v < *high.begin())
            low.insert(v);
        else
            high.insert(v);
        balance();
    }
    void remove(double v)
    {
        auto it = low.find(v);
        if (it != low.end()) {
            low.erase(it);
        } else {
            auto jt = high.find(v);
            if (jt != high.end())
                high.erase(jt);
        }
        balance();
    }
    double median() const { return *high.begin(); }
    bool empty() const { return high.empty(); }

private:
    void balance()
    {
        const size_t size = low.size() + high.size();
        while (low.size() > size / 2) {
            auto it = std::prev(low.end());
            high.insert(*it);
            low.erase(it);
        }
        while (low.size() < size / 2) {
            low.insert(*high.begin());
            high.erase(high.begin());
        }
    }
    std::multiset<double> low;
    std::multiset<double> high;
};

// A total order on abscissas (NaN last), so sorting never meets an inconsistent comparison.
bool keyLess(double a, double b)
{
    if (std::isnan(a))
        return false;
    if (std::isnan(b))
        return true;
    return a < b;
}

// Rounding leaves deviations of about 1e-16 of the coordinates on points that lie exactly on
// their line or circle; a spread within 1e-10 of the coordinates' magnitude is that noise, not
// a measured deviation, so the deviations become exactly 0.
void dropRoundingNoise(QVector<double>& ds, double magnitude)
{
    if (ds.isEmpty())
        return;
    const auto range = std::minmax_element(ds.begin(), ds.end());
    const double spread = *range.second - *range.first;
    if (std::isfinite(spread) && spread <= 1e-10 * magnitude)
        std::fill(ds.begin(), ds.end(), 0.0);
}

double magnitudeOf(const QCPCurveData* first, const QCPCurveData* last)
{
    double m = 0.0;
    for (const QCPCurveData* p = first; p < last; ++p)
        m = std::max(m, std::max(std::abs(p->key), std::abs(p->value)));
    return m;
}

// A run's least-squares line from its sums about the run's own means (linemoments.h), as a long
// stretch's line is joined from its blocks' (curvelinesums.h): a stretch far from the origin or
// steep loses no digits to its offset either way, so the value shown does not change as a drag
// crosses from one way to the other. A line that is no finite line (every key the same: the
// points lie on one vertical) gives residuals of exactly 0.
LineResiduals fittedLine(const QCPCurveData* first, const QCPCurveData* last)
{
    LineResiduals line;
    line.first = first;
    line.count = int(last - first);
    lineMoments(first, last).line(&line.c0, &line.c1);
    line.zero = !std::isfinite(line.c0) || !std::isfinite(line.c1);
    return line;
}

// The rule of dropRoundingNoise for a line's residuals low … high among coordinates up to
// `magnitude`; false for a spread beyond the doubles.
bool settleRange(LineResiduals& line, double magnitude)
{
    const double spread = line.high - line.low;
    if (!std::isfinite(spread))
        return false;
    if (spread <= 1e-10 * magnitude) {
        line.zero = true;
        line.low = line.high = 0.0;
    }
    return true;
}

// lineResiduals with the line and the points' extent known: only the residuals' range is
// looked for, four residuals side by side (each the number LineResiduals::residual gives; the
// range's values do not depend on the order they are met in).
bool knownLineResiduals(const QCPCurveData* first, const QCPCurveData* last, const KnownStretch& known,
                        LineResiduals* out)
{
    if (!known.points.finite)
        return false;
    LineResiduals line;
    line.first = first;
    line.count = int(last - first);
    line.c0 = known.c0;
    line.c1 = known.c1;
    line.zero = !std::isfinite(line.c0) || !std::isfinite(line.c1);
    line.lowest = known.points.lowest;
    line.minKey = known.points.minKey;
    line.maxKey = known.points.maxKey;
    if (!line.zero && known.ranged) {
        line.low = known.low;
        line.high = known.high;
    } else if (!line.zero) {
        constexpr int kLanes = 4;
        const double c0 = line.c0;
        const double c1 = line.c1;
        const int n = line.count;
        double lo[kLanes], hi[kLanes], bad[kLanes] = {};
        for (int k = 0; k < kLanes; ++k)
            lo[k] = hi[k] = first->value - (c0 + c1 * first->key);
        int i = 0;
        for (; i + kLanes <= n; i += kLanes)
            for (int k = 0; k < kLanes; ++k) {
                const double d = first[i + k].value - (c0 + c1 * first[i + k].key);
                lo[k] = d < lo[k] ? d : lo[k];
                hi[k] = d > hi[k] ? d : hi[k];
                bad[k] += d * 0.0; // NaN once a residual is not finite
            }
        for (; i < n; ++i) {
            const double d = first[i].value - (c0 + c1 * first[i].key);
            lo[0] = d < lo[0] ? d : lo[0];
            hi[0] = d > hi[0] ? d : hi[0];
            bad[0] += d * 0.0;
        }
        if (!(bad[0] + bad[1] + bad[2] + bad[3] == 0.0))
            return false;
        line.low = std::min(std::min(lo[0], lo[1]), std::min(lo[2], lo[3]));
        line.high = std::max(std::max(hi[0], hi[1]), std::max(hi[2], hi[3]));
    }
    if (!settleRange(line, known.points.magnitude))
        return false;
    *out = line;
    return true;
}

} // namespace

DeviationSeries lineDeviations(const QCPCurveData* first, const QCPCurveData* last)
{
    DeviationSeries series;
    if (!validRange(first, last))
        return series;
    const LineResiduals line = fittedLine(first, last);
    series.xs.resize(line.count);
    series.ds.resize(line.count);
    for (int i = 0; i < line.count; ++i) {
        series.xs[i] = line.key(i);
        series.ds[i] = line.residual(i);
    }
    dropRoundingNoise(series.ds, magnitudeOf(first, last));
    return series;
}

bool lineResiduals(const QCPCurveData* first, const QCPCurveData* last, LineResiduals* out,
                   const KnownStretch* known)
{
    if (!validRange(first, last) || !out)
        return false;
    if (known)
        return knownLineResiduals(first, last, *known, out);
    LineResiduals line = fittedLine(first, last);
    // The range as std::minmax_element finds it (the first smallest, the last largest), the
    // lowest value, the keys' extent and the coordinates' magnitude for the rounding-noise rule.
    // A stretch an operator drags is done on this thread (quicker than handed out, and waiting
    // for no other thread); a very long one in pieces on several, each piece's answers joined
    // in order the same way, so the answers are the one pass's.
    struct Part {
        double low = 0.0, high = 0.0, lowest = 0.0, minKey = 0.0, maxKey = 0.0, magnitude = 0.0;
        bool finite = true;
    };
    auto scan = [&line, first](int begin, int end) {
        Part part;
        part.low = part.high = line.residual(begin);
        part.lowest = std::numeric_limits<double>::max();
        part.minKey = part.maxKey = first[begin].key;
        for (int i = begin; i < end; ++i) {
            const QCPCurveData& p = first[i];
            const double d = line.residual(i);
            if (!std::isfinite(p.key) || !std::isfinite(p.value) || !std::isfinite(d)) {
                part.finite = false;
                break;
            }
            if (d < part.low)
                part.low = d;
            if (!(d < part.high))
                part.high = d;
            if (p.value < part.lowest)
                part.lowest = p.value;
            part.minKey = std::min(part.minKey, p.key);
            part.maxKey = std::max(part.maxKey, p.key);
            part.magnitude = std::max(part.magnitude, std::max(std::abs(p.key), std::abs(p.value)));
        }
        return part;
    };
    constexpr int kPiece = 1 << 17;
    constexpr int kMostPieces = 64;
    const int pieces = std::min(kMostPieces, line.count / kPiece);
    Part parts[kMostPieces];
    if (pieces < 2) {
        parts[0] = scan(0, line.count);
    } else {
        const int n = line.count;
        Algos::parallelFor(pieces, 1, [&](int from, int to) {
            for (int c = from; c < to; ++c)
                parts[c] = scan(int(qint64(n) * c / pieces), int(qint64(n) * (c + 1) / pieces));
        });
    }
    double magnitude = 0.0;
    for (int c = 0; c < std::max(pieces, 1); ++c) {
        const Part& part = parts[c];
        if (!part.finite)
            return false;
        if (c == 0 || part.low < line.low)
            line.low = part.low;
        if (c == 0 || !(part.high < line.high))
            line.high = part.high;
        if (c == 0 || part.lowest < line.lowest)
            line.lowest = part.lowest;
        line.minKey = c == 0 ? part.minKey : std::min(line.minKey, part.minKey);
        line.maxKey = c == 0 ? part.maxKey : std::max(line.maxKey, part.maxKey);
        magnitude = std::max(magnitude, part.magnitude);
    }
    if (!settleRange(line, magnitude))
        return false;
    *out = line;
    return true;
}

DeviationSeries radialDeviations(const QCPCurveData* first, const QCPCurveData* last, QPointF centre,
                                 double radius)
{
    DeviationSeries series;
    if (!validRange(first, last))
        return series;
    const int n = int(last - first);
    series.xs.resize(n);
    series.ds.resize(n);
    double* xs = series.xs.data();
    double* ds = series.ds.data();
    Algos::parallelFor(n, 8192, [&](int begin, int end) {
        for (int i = begin; i < end; ++i) {
            xs[i] = first[i].key;
            ds[i] = radius - distanceTo(first[i], centre);
        }
    });
    dropRoundingNoise(series.ds, std::max(std::abs(radius), magnitudeOf(first, last)));
    return series;
}

DeviationSeries segmentRadialDeviations(const QVector<CurveRun>& runs, QPointF centre, double radius)
{
    std::vector<std::pair<double, double>> points;
    std::unordered_set<double> seen;
    auto take = [&](const QCPCurveData& p) {
        if (!seen.insert(p.key).second)
            return;
        points.emplace_back(p.key, radius - distanceTo(p, centre));
    };
    for (const CurveRun& run : runs)
        if (validRange(run.first, run.last))
            for (const QCPCurveData* p = run.first; p < run.last; ++p)
                take(*p);

    // The gaps: on the first run's curve, from the start of the run that starts leftmost to the
    // end of the run that ends rightmost, in data order.
    const CurveRun* leftmost = nullptr;
    const CurveRun* rightmost = nullptr;
    for (const CurveRun& run : runs) {
        if (runs.isEmpty() || run.source != runs.first().source || !validRange(run.first, run.last))
            continue;
        if (leftmost == nullptr || keyLess(run.first->key, leftmost->first->key))
            leftmost = &run;
        if (rightmost == nullptr || keyLess((rightmost->last - 1)->key, (run.last - 1)->key))
            rightmost = &run;
    }
    if (leftmost != nullptr && rightmost != nullptr)
        for (const QCPCurveData* p = leftmost->first; p < rightmost->last; ++p)
            take(*p);

    std::sort(points.begin(), points.end(),
              [](const std::pair<double, double>& a, const std::pair<double, double>& b) {
                  return keyLess(a.first, b.first);
              });
    DeviationSeries series;
    series.xs.reserve(int(points.size()));
    series.ds.reserve(int(points.size()));
    double magnitude = std::abs(radius);
    for (const auto& p : points) {
        series.xs.append(p.first);
        series.ds.append(p.second);
        magnitude = std::max(magnitude, std::abs(p.first));
    }
    dropRoundingNoise(series.ds, magnitude);
    return series;
}

QVector<double> medianFilterDeviations(const QVector<double>& xs, const QVector<double>& ds, double window)
{
    QVector<double> out;
    const int n = std::min(xs.size(), ds.size());
    if (n == 0 || !(window > 0.0) || !std::isfinite(window))
        return out;
    for (int i = 0; i < n; ++i)
        if (!std::isfinite(ds[i]) || !std::isfinite(xs[i]))
            return out;

    // The window holds ds[head] … ds[i − 1]; its first position is xs[head].
    SlidingMedian median;
    int head = 0;
    median.add(ds[0]);
    int c = 1;
    while (c < n && xs[c] - xs[0] < window / 2) {
        median.add(ds[c]);
        ++c;
    }
    const double lastX = xs[n - 1];
    for (int i = c; i < n && lastX - xs[i] >= window / 2; ++i) {
        if (xs[i] - xs[head] > window) {
            out.append(median.median());
            median.remove(ds[head]);
            ++head;
        }
        median.add(ds[i]);
    }
    return out;
}

double filterWindow(int axisUnit)
{
    return 0.25 * DisplayUnit::fromSetting(axisUnit).perMillimetre();
}

bool deviationSpread(const QVector<double>& ds, double* spread)
{
    if (ds.isEmpty())
        return false;
    double lo = ds.first();
    double hi = ds.first();
    for (double d : ds) {
        if (std::isnan(d))
            return false;
        lo = std::min(lo, d);
        hi = std::max(hi, d);
    }
    const double s = hi - lo;
    if (!std::isfinite(s))
        return false;
    *spread = s;
    return true;
}

double lowestValue(const QCPCurveData* first, const QCPCurveData* last)
{
    double lowest = std::numeric_limits<double>::max();
    if (validRange(first, last))
        for (const QCPCurveData* p = first; p < last; ++p)
            if (p->value < lowest)
                lowest = p->value;
    return lowest;
}

BandBase bandBase(double lowest, double cursorY)
{
    BandBase band;
    double baseY = toSingle(cursorY);
    if (baseY > lowest)
        baseY = 2 * lowest - baseY;
    band.baseY = baseY;
    band.height = std::max(0.0, lowest - baseY);
    return band;
}

QVector<double> bandHeights(const QVector<double>& ds, double baseY, double height)
{
    QVector<double> ys;
    double spread = 0.0;
    if (!deviationSpread(ds, &spread) || !std::isfinite(height) || !std::isfinite(baseY))
        return ys;
    if (!(spread > 0.0))
        return QVector<double>(ds.size(), baseY);
    const double low = *std::min_element(ds.begin(), ds.end());
    ys.resize(ds.size());
    for (int i = 0; i < ds.size(); ++i)
        ys[i] = (ds[i] - low) / spread * height + baseY;
    return ys;
}

double radialErrorSum(const QCPCurveData* first, const QCPCurveData* last, QPointF centre, double radius)
{
    double sum = 0.0;
    if (validRange(first, last))
        for (const QCPCurveData* p = first; p < last; ++p)
            sum += std::abs(radius - distanceTo(*p, centre));
    return sum;
}

bool allPointsOutside(const QCPCurveData* first, const QCPCurveData* last, QPointF centre, double radius)
{
    if (!validRange(first, last))
        return true;
    const long double r = radius;
    const long double cx = centre.x();
    const long double cy = centre.y();
    // √q > r, with q and the root in long double, is settled without them when the squared
    // distance in double lies clearly apart from r² (by 1e-9 of it: far more than the roundings
    // of either), so the answer is the same, found faster. Near r², and for radii whose square
    // is not a normal double, the long double test decides.
    const double rr = radius * radius;
    const bool bounds = std::isfinite(radius) && radius > 0 && rr > 1e-290 && rr < 1e290;
    const double below = rr * (1 - 1e-9);
    const double above = rr * (1 + 1e-9);
    const double x = centre.x();
    const double y = centre.y();
    const auto outside = [&](const QCPCurveData& p) {
        if (bounds) {
            const double dx = p.key - x;
            const double dy = p.value - y;
            const double q = dx * dx + dy * dy;
            if (q > above)
                return true;
            if (q < below)
                return false;
        }
        const long double dx = p.key - cx;
        const long double dy = p.value - cy;
        return std::sqrt(dx * dx + dy * dy) > r;
    };
    // Every point is looked at until one is not outside: the answer does not depend on the
    // order, so after a first stretch on this thread (where a circle that encloses points
    // usually meets one) the rest is shared out over threads.
    const int n = int(last - first);
    const int head = std::min(n, 8192);
    for (int i = 0; i < head; ++i)
        if (!outside(first[i]))
            return false;
    std::atomic<bool> inside{false};
    Algos::parallelFor(n - head, 16384, [&](int begin, int end) {
        begin += head;
        end += head;
        for (int i = begin; i < end; ++i) {
            if ((i & 1023) == 0 && inside.load(std::memory_order_relaxed))
                return;
            if (!outside(first[i])) {
                inside.store(true, std::memory_order_relaxed);
                return;
            }
        }
    });
    return !inside.load();
}

namespace
{

// The sums of radialErrorSum for up to four centres at once. Each point's terms are computed
// in parallel (every term by the same expression as there), then each sum adds its terms in
// point order, so every sum is bit for bit the one radialErrorSum gives.
class RadialErrorSums
{
public:
    RadialErrorSums(const QCPCurveData* first, const QCPCurveData* last, double radius)
        : first(first), n(int(last - first)), radius(radius)
    {
        // The terms of point i lie at 4·i … 4·i + 3. The buffer of a stretch up to 2^18 points
        // is kept for the next search (a fresh one each time would be cleared page by page).
        const std::size_t size = std::size_t(4) * std::size_t(n);
        thread_local std::vector<double> kept;
        std::vector<double>& buffer = n <= (1 << 18) ? kept : own;
        if (buffer.size() < size)
            buffer.resize(size);
        terms = buffer.data();
    }

    void compute(const QPointF* centres, int count, double* sums)
    {
        double* t = terms;
        QPointF c[4];
        for (int k = 0; k < 4; ++k)
            c[k] = centres[k < count ? k : 0];
        Algos::parallelFor(n, 4096, [&](int begin, int end) {
            const QCPCurveData* p = first + begin;
            double* out = t + std::size_t(4) * std::size_t(begin);
            for (int i = begin; i < end; ++i, ++p, out += 4) {
                for (int k = 0; k < count; ++k)
                    out[k] = std::abs(radius - distanceTo(*p, c[k]));
            }
        });
        // Four sums side by side, each in point order.
        double s0 = 0.0, s1 = 0.0, s2 = 0.0, s3 = 0.0;
        const double* in = t;
        for (int i = 0; i < n; ++i, in += 4) {
            s0 += in[0];
            s1 += in[1];
            s2 += in[2];
            s3 += in[3];
        }
        const double s[4] = {s0, s1, s2, s3};
        for (int k = 0; k < count; ++k)
            sums[k] = s[k];
    }

private:
    const QCPCurveData* first;
    int n;
    double radius;
    std::vector<double> own;
    double* terms = nullptr;
};

bool sameBits(QPointF a, QPointF b)
{
    return std::memcmp(&a, &b, sizeof(QPointF)) == 0;
}

} // namespace

namespace
{

// The compass search from `centre` with the first step `step`, down to 1e-5·radius.
void compassSearch(const QCPCurveData* first, const QCPCurveData* last, QPointF& centre, double radius,
                   double step)
{
    if (!validRange(first, last) || !std::isfinite(radius) || !std::isfinite(centre.x()) ||
        !std::isfinite(centre.y()))
        return;
    RadialErrorSums sums(first, last, radius);
    double current = 0.0;
    sums.compute(&centre, 1, &current);
    // The centre left by the last move and its sum: a candidate that falls exactly on it needs
    // no new sum (its sum is that one, bit for bit).
    bool hasPrevious = false;
    QPointF previous;
    double previousSum = 0.0;
    const double limit = 1e-5 * radius;
    for (int guard = 0; step > limit && guard < 5000; ++guard) {
        const QPointF moves[4] = {QPointF(step, 0), QPointF(-step, 0), QPointF(0, step), QPointF(0, -step)};
        QPointF candidates[4];
        double s[4];
        QPointF fresh[4];
        int freshIndex[4];
        int freshCount = 0;
        for (int k = 0; k < 4; ++k) {
            candidates[k] = centre + moves[k];
            if (hasPrevious && sameBits(candidates[k], previous)) {
                s[k] = previousSum;
            } else {
                fresh[freshCount] = candidates[k];
                freshIndex[freshCount++] = k;
            }
        }
        double freshSums[4];
        sums.compute(fresh, freshCount, freshSums);
        for (int f = 0; f < freshCount; ++f)
            s[freshIndex[f]] = freshSums[f];
        int best = -1;
        double bestSum = current;
        for (int k = 0; k < 4; ++k) {
            if (s[k] < bestSum) {
                bestSum = s[k];
                best = k;
            }
        }
        if (best < 0) {
            step /= 2;
        } else {
            hasPrevious = true;
            previous = centre;
            previousSum = current;
            centre = candidates[best];
            current = bestSum;
        }
    }
}

} // namespace

void fitCentreToRadius(const QCPCurveData* first, const QCPCurveData* last, QPointF& centre, double radius)
{
    compassSearch(first, last, centre, radius, 0.1 * radius);
}

void refineCentreToRadius(const QCPCurveData* first, const QCPCurveData* last, QPointF& centre, double radius)
{
    compassSearch(first, last, centre, radius, 1e-4 * radius);
}

void seatCircle(const QCPCurveData* first, const QCPCurveData* last, QPointF& centre, double radius)
{
    if (!validRange(first, last) || !std::isfinite(radius) || !std::isfinite(centre.x()) ||
        !std::isfinite(centre.y()))
        return;
    int above = 0;
    int below = 0;
    double ymin = first->value;
    double ymax = first->value;
    for (const QCPCurveData* p = first; p < last; ++p) {
        if (p->value > centre.y())
            ++above;
        else
            ++below;
        ymin = std::min(ymin, p->value);
        ymax = std::max(ymax, p->value);
    }
    // Beyond this extent the circle lies wholly above or below every point: no reason to go on.
    const double floorY = ymin - std::abs(radius);
    const double ceilY = ymax + std::abs(radius);
    // The heights tried repeat (the one just moved to, the one just left): their answers are
    // kept, keyed by the exact height, so each is tested once.
    struct Tried {
        double y;
        bool outside;
    };
    std::vector<Tried> tried;
    auto outside = [&](double y) {
        for (const Tried& t : tried)
            if (std::memcmp(&t.y, &y, sizeof y) == 0)
                return t.outside;
        const bool out = allPointsOutside(first, last, QPointF(centre.x(), y), radius);
        if (tried.size() >= 8)
            tried.erase(tried.begin());
        tried.push_back({y, out});
        return out;
    };
    auto moveTo = [&](double y, double& step) {
        if (y < floorY || y > ceilY)
            step /= 2;
        else
            centre.setY(y);
    };

    double step = radius / 10;
    const double limit = 1e-5 * radius;
    for (int guard = 0; step > limit && guard < 2000; ++guard) {
        const double y = centre.y();
        const bool in = outside(y);
        const bool up = outside(y + step);
        const bool down = outside(y - step);
        if (above < below && down)
            moveTo(y - step, step);
        else if (!in && !down && above < below)
            moveTo(y + step, step);
        else if (above > below && up)
            moveTo(y + step, step);
        else if (in || up)
            step /= 2;
        else if (above > below)
            moveTo(y - step, step);
        else
            step /= 2;
    }
}
