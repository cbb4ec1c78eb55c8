/*
 * Gathers what the profile parameters read from one profile in two rounds. The first round fits
 * the whole profile's line and each window's line. The second computes the deviation moments, the
 * whole profile's range and segmentation, and each window's ranges, third extremes, slope sums and
 * segmentation. Both rounds run through parallelFor, and the second starts only after every line
 * exists, since each of its tasks reads them. Each task writes fields that no other task writes,
 * and any deviation that is not finite clears the usable flag.
 */
#include "profilesummary.h"

#include "parallelfor.h"
#include "parameters.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Algos
{

namespace
{

constexpr double kInf = std::numeric_limits<double>::infinity();

bool isFiniteValue(double v)
{
    // Both infinities and NaN fail this test, since any comparison with NaN is false.
    return std::abs(v) <= std::numeric_limits<double>::max();
}

// The three largest values so far, largest first (a value equal to the third changes nothing:
// equal values count once each, as in a sorted order).
// Keeps the three values of `t` that come first by `before` (t[0] first), `d` among them.
template <typename Before> void keepFirstThree(double d, double (&t)[3], Before before)
{
    // t stays ordered by before, and d enters only when strictly before t[2], so a NaN or a value
    // tying the third is dropped. A value equal to the first or second enters behind it: with
    // greater-than, t = {5, 3, 1} and d = 3 give {5, 3, 3}, and d = 4 gives {5, 4, 3}.
    if (!before(d, t[2]))
        return;
    if (before(d, t[1])) {
        t[2] = t[1];
        if (before(d, t[0])) {
            t[1] = t[0];
            t[0] = d;
        } else {
            t[1] = d;
        }
    } else {
        t[2] = d;
    }
}

void keepLargest(double d, double (&t)[3])
{
    keepFirstThree(d, t, [](double a, double b) { return a > b; });
}

void keepSmallest(double d, double (&t)[3])
{
    keepFirstThree(d, t, [](double a, double b) { return a < b; });
}

// The segmentation of deviations fed point by point (finite deviations only).
class Segmenter
{
public:
    explicit Segmenter(std::vector<ProfileSegment>& out) : m_out(out) {}

    void add(double x, double d)
    {
        // Points at or above the line (or NaN) that come before the first point below it belong to
        // no piece; only their x is remembered.
        if (!m_started) {
            if (!(d < 0)) {
                m_xPrevious = x;
                return;
            }
            m_started = true;
            m_current = {x, x, d, d};
            m_xPrevious = x;
            return;
        }
        // A piece closes at the first point not above the line after a point above it; its xLast
        // is the previous point's x, and this point opens the next piece. Example: deviations -1,
        // 2, 3, -2, 1 give one closed piece from the first to the third point with hi 3 and lo -1,
        // then an open piece from the fourth point with hi 1 and lo -2.
        if (m_above && !(d > 0)) {
            m_current.xLast = m_xPrevious;
            m_out.push_back(m_current);
            m_current = {x, x, d, d};
            m_above = false;
        } else if (!m_above) {
            m_above = d > 0;
        }
        m_current.hi = std::max(m_current.hi, d);
        m_current.lo = std::min(m_current.lo, d);
        m_xPrevious = x;
    }

    // The open piece is added as it stands; its xLast keeps the x it was started with.
    void finish()
    {
        if (m_started)
            m_out.push_back(m_current);
    }

private:
    std::vector<ProfileSegment>& m_out;
    ProfileSegment m_current;
    double m_xPrevious = 0;
    bool m_started = false;
    bool m_above = false;
};

// Everything of one window but the moments; false when a deviation is not finite.
bool summariseWindow(const WindowView& v, WindowSummary& s)
{
    s.n = v.n;
    if (v.n <= 0)
        return true;
    const int n = v.n;
    const double* x = v.x;
    const double* y = v.y;
    s.xSpan = x[n - 1] - x[0];
    // s.line was fitted by summariseProfile's first round; QVector::value gives 0 for a missing
    // coefficient.
    const double c0 = s.line.coeffs.value(0), c1 = s.line.coeffs.value(1);
    // These start beyond any finite deviation, so with fewer than three points the third largest
    // and third smallest stay at minus and plus infinity.
    double largest[3] = {-kInf, -kInf, -kInf};
    double smallest[3] = {kInf, kInf, kInf};
    bool finite = true;
    double devHi = y[0] - (c0 + c1 * x[0]);
    double devLo = devHi;
    double yHi = y[0], yLo = y[0];
    double slope2 = 0, slope1 = 0;
    Segmenter segments(s.segments);
    for (int i = 0; i < n; ++i) {
        const double d = y[i] - (c0 + c1 * x[i]);
        // Only the deviations decide the result; a zero dx that makes a slope infinite or NaN does
        // not.
        finite = finite && isFiniteValue(d);
        devHi = d > devHi ? d : devHi;
        devLo = d < devLo ? d : devLo;
        yHi = y[i] > yHi ? y[i] : yHi;
        yLo = y[i] < yLo ? y[i] : yLo;
        keepLargest(d, largest);
        keepSmallest(d, smallest);
        if (i > 0) {
            const double dx = x[i] - x[i - 1];
            const double slope = (y[i] - y[i - 1]) / dx;
            slope2 += slope * slope;
            // |Δy|/Δx: the quotient's magnitude with the sign of Δx.
            slope1 += std::copysign(std::abs(slope), dx);
        }
        segments.add(x[i], d);
    }
    segments.finish();
    s.devHi = devHi;
    s.devLo = devLo;
    s.yHi = yHi;
    s.yLo = yLo;
    s.third = largest[2];
    s.thirdLow = smallest[2];
    s.slope2 = slope2;
    s.slope1 = slope1;
    return finite;
}

// The whole profile's deviation range and segmentation; false when a deviation is not finite.
bool summariseWhole(const double* x, const double* y, int n, const RMS& line, ProfileSummary& s)
{
    s.wholeN = n;
    if (n <= 0)
        return true;
    const double c0 = line.coeffs.value(0), c1 = line.coeffs.value(1);
    bool finite = true;
    double hi = y[0] - (c0 + c1 * x[0]);
    double lo = hi;
    Segmenter segments(s.wholeSegments);
    for (int i = 0; i < n; ++i) {
        const double d = y[i] - (c0 + c1 * x[i]);
        finite = finite && isFiniteValue(d);
        hi = d > hi ? d : hi;
        lo = d < lo ? d : lo;
        segments.add(x[i], d);
    }
    segments.finish();
    s.wholeHi = hi;
    s.wholeLo = lo;
    return finite;
}

// The moments of the deviations of all windows, in order.
void summariseMoments(const std::vector<WindowView>& views, ProfileSummary& s)
{
    double count = 0, abs1 = 0, sum2 = 0, sum3 = 0, sum4 = 0;
    for (size_t k = 0; k < views.size(); ++k) {
        const WindowView& v = views[k];
        const RMS& line = s.windows[k].line;
        const double c0 = line.coeffs.value(0), c1 = line.coeffs.value(1);
        for (int i = 0; i < v.n; ++i) {
            const double d = v.y[i] - (c0 + c1 * v.x[i]);
            const double d2 = d * d;
            abs1 += std::abs(d);
            sum2 += d2;
            sum3 += d2 * d;
            sum4 += d2 * d2;
        }
        count += v.n;
    }
    s.count = count;
    s.abs1 = abs1;
    s.sum2 = sum2;
    s.sum3 = sum3;
    s.sum4 = sum4;
}

} // namespace

ProfileSummary summariseProfile(const TraceData& profile, double cutoff)
{
    ProfileSummary s;
    // With fewer than two columns the summary stays empty and unusable.
    if (profile.size() < 2)
        return s;
    s.lengths = samplingLengthCount(profile[0], cutoff);
    s.hasWindows = s.lengths > 0;
    std::vector<WindowView> views;
    // Without a whole sampling length no window is made, so k is 0 and only the whole profile is
    // summarised.
    if (s.hasWindows)
        views = samplingWindows(profile, cutoff);
    const int k = int(views.size());
    s.windows.resize(views.size());
    const int n = std::min(profile[0].size(), profile[1].size());
    const double* x = profile[0].constData();
    const double* y = profile[1].constData();

    // The lines: the whole profile's (task 0) and each window's.
    RMS wholeLine;
    // Task 0 fits the whole profile's line, and task t fits window t − 1's; each task writes only
    // its own line.
    parallelFor(k + 1, 1, [&](int begin, int end) {
        for (int t = begin; t < end; ++t) {
            if (t == 0)
                wholeLine = RMS(x, y, n);
            else
                s.windows[size_t(t - 1)].line =
                    RMS(views[size_t(t - 1)].x, views[size_t(t - 1)].y, views[size_t(t - 1)].n);
        }
    });
    // Then what reads the lines: the moments (task 0), the whole profile (task 1), each window.
    std::vector<char> finite(size_t(k) + 2, 1);
    // This round starts only after the first has returned, because every task here reads a line.
    // finite[t] belongs to task t alone, and finite[0] stays 1 because the moments check nothing.
    parallelFor(k + 2, 1, [&](int begin, int end) {
        for (int t = begin; t < end; ++t) {
            if (t == 0)
                summariseMoments(views, s);
            else if (t == 1)
                finite[1] = summariseWhole(x, y, n, wholeLine, s);
            else
                finite[size_t(t)] = summariseWindow(views[size_t(t - 2)], s.windows[size_t(t - 2)]);
        }
    });
    // One non-finite deviation anywhere, in a window or in the whole profile, leaves the summary
    // unusable.
    s.usable = std::all_of(finite.begin(), finite.end(), [](char f) { return f != 0; });
    return s;
}

void addSegmentElements(const std::vector<ProfileSegment>& segments, double widthMin, double heightMin,
                        ProfileElements& e)
{
    if (segments.empty())
        return;
    // xs, hi and lo describe the element being built: it starts at a piece's first x and takes in
    // pieces until one closes wide and high enough.
    double xs = segments[0].xFirst, hi = segments[0].hi, lo = segments[0].lo;
    // j stops before the last piece, which is the open one, so that piece never closes an element.
    for (size_t j = 0; j + 1 < segments.size(); ++j) {
        const double xp = segments[j].xLast;
        const ProfileSegment& next = segments[j + 1];
        // Example with widthMin 1 and heightMin 3: a piece from x 0 to x 2 with hi 3 and lo −1
        // counts, adding 2 to widths and 4 to heights. With widthMin 3 the same piece would merge
        // the next piece's hi and lo instead, and xs would stay at 0.
        if (xp - xs > widthMin && hi - lo > heightMin) {
            e.widths += xp - xs;
            e.heights += hi - lo;
            ++e.count;
            xs = next.xFirst;
            hi = next.hi;
            lo = next.lo;
        } else {
            hi = std::max(hi, next.hi);
            lo = std::min(lo, next.lo);
        }
    }
}

} // namespace Algos
