#include "parameters.h"

#include "rms.h"
#include "windows.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <mutex>

namespace Algos
{

namespace
{

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kSlopeScale = 57.29577951308232;

// The preamble of the windowed parameters: 0 windows (and n = 0) when the parameter is 0.
struct Split {
    int n = 0;
    std::vector<WindowView> windows;
};

bool prepare(const TraceData& profile, double cutoff, Split& split)
{
    if (profile.isEmpty())
        return false;
    split.n = samplingLengthCount(profile[0], cutoff);
    if (split.n == 0)
        return false;
    split.windows = samplingWindows(profile, cutoff);
    return true;
}

RMS windowLine(const WindowView& w)
{
    return RMS(w.x, w.y, w.n);
}

// What the parameters of one profile and cut-off share: the windows, each window's mean line
// and the deviations from it (computed once, in the one way every parameter used to compute
// them, so the values stay the same to the last bit).
struct Prepared {
    TraceData profile; // a shared copy: keeps the columns alive, so the key below stays unique
    double cutoff = 0;
    bool ok = false; // the profile has windows
    Split split;
    std::vector<RMS> lines;
    std::vector<std::vector<double>> deviations;
    std::once_flag built; // the windows, lines and deviations above
    // The moments of the deviations, found when a parameter first needs them.
    mutable std::once_flag momentsFound;
    struct MomentsCache {
        double count = 0, abs1 = 0, sum2 = 0, sum3 = 0, sum4 = 0;
    };
    mutable MomentsCache moments;
};

// The shared part for this profile and cut-off. A profile is recognised by its columns' storage
// (held by the cache, so it cannot be freed and reused meanwhile; a caller that changes its
// columns detaches them from that storage). A few profiles at once: the roughness, waviness
// and primary profiles of one trace. One cache for every thread: the parameters of a profile
// computed side by side prepare it once (the others wait for it), and a caller holds its entry
// while it reads it.
std::shared_ptr<const Prepared> prepared(const TraceData& profile, double cutoff)
{
    constexpr int kEntries = 3;
    static std::mutex mutex;
    static std::shared_ptr<Prepared> cache[kEntries];
    static int nextSlot = 0;
    std::shared_ptr<Prepared> e;
    {
        std::lock_guard<std::mutex> lock(mutex);
        for (const auto& c : cache)
            if (c && c->cutoff == cutoff && sameColumns(c->profile, profile))
                e = c;
        if (!e) {
            e = std::make_shared<Prepared>();
            e->profile = profile;
            e->cutoff = cutoff;
            cache[nextSlot] = e;
            nextSlot = (nextSlot + 1) % kEntries;
        }
    }
    std::call_once(e->built, [&e] {
        e->ok = prepare(e->profile, e->cutoff, e->split);
        if (!e->ok)
            return;
        e->lines.reserve(e->split.windows.size());
        e->deviations.resize(e->split.windows.size());
        for (size_t k = 0; k < e->split.windows.size(); ++k) {
            const WindowView& w = e->split.windows[k];
            e->lines.push_back(windowLine(w));
            const RMS& line = e->lines.back();
            std::vector<double>& d = e->deviations[k];
            d.resize(size_t(std::max(w.n, 0)));
            for (int i = 0; i < w.n; ++i)
                d[size_t(i)] = w.y[i] - line.evaluate(w.x[i]);
        }
    });
    return e;
}

// Sums of powers of the deviations from each window's own mean line, over all windows.
struct Moments {
    double count = 0;
    double abs1 = 0;
    double sum2 = 0;
    double sum3 = 0;
    double sum4 = 0;
};

// Largest and smallest deviation of a window from its mean line; NaN for an empty window.
struct DeviationRange {
    double hi;
    double lo;
};

DeviationRange deviationRange(const WindowView& w)
{
    if (w.n == 0)
        return {kNaN, kNaN};
    const RMS line = windowLine(w);
    DeviationRange r;
    r.hi = r.lo = w.y[0] - line.evaluate(w.x[0]);
    for (int i = 1; i < w.n; ++i) {
        const double d = w.y[i] - line.evaluate(w.x[i]);
        if (d > r.hi)
            r.hi = d;
        if (d < r.lo)
            r.lo = d;
    }
    return r;
}

// Profile elements about a line: a run below the line followed by a run above it, counted
// when wider than widthMin and higher than heightMin; an element failing a threshold merges
// with the next one.
struct Elements {
    double widths = 0;
    double heights = 0;
    int count = 0;
};

void addElements(const double* x, const double* y, int n, const RMS& line, double widthMin, double heightMin,
                 Elements& e)
{
    int s = 0;
    while (s < n && !(y[s] - line.evaluate(x[s]) < 0))
        ++s;
    if (s == n)
        return;
    const double d0 = y[s] - line.evaluate(x[s]);
    double xs = x[s], xp = x[s], hi = d0, lo = d0;
    bool above = false;
    for (int i = s; i < n; ++i) {
        const double level = line.evaluate(x[i]);
        const double d = y[i] - level;
        if (above && y[i] <= level) {
            if (xp - xs > widthMin && hi - lo > heightMin) {
                e.widths += xp - xs;
                e.heights += hi - lo;
                ++e.count;
                xs = x[i];
                hi = lo = d;
            }
            above = false;
        } else if (!above) {
            above = y[i] > level;
        }
        xp = x[i];
        hi = std::max(hi, d);
        lo = std::min(lo, d);
    }
}

// Peaks of a window about its line: returns down through the line after being above it,
// counted from the first point below the line.
int peakCount(const WindowView& w, const RMS& line)
{
    int s = 0;
    while (s < w.n && !(w.y[s] - line.evaluate(w.x[s]) < 0))
        ++s;
    int peaks = 0;
    bool above = false;
    for (int i = s; i < w.n; ++i) {
        const double level = line.evaluate(w.x[i]);
        if (above && w.y[i] <= level) {
            ++peaks;
            above = false;
        } else if (!above) {
            above = w.y[i] > level;
        }
    }
    return peaks;
}

// Largest and smallest of a window's deviations from its mean line; NaN for an empty window.
DeviationRange deviationRange(const std::vector<double>& d)
{
    if (d.empty())
        return {kNaN, kNaN};
    DeviationRange r;
    r.hi = r.lo = d[0];
    for (size_t i = 1; i < d.size(); ++i) {
        if (d[i] > r.hi)
            r.hi = d[i];
        if (d[i] < r.lo)
            r.lo = d[i];
    }
    return r;
}

// The windowed parameters: 0 without windows, otherwise (Σ over the windows k of
// perWindow(k)) / n.
template <typename PerWindow> double sumOverWindowsByCount(const Prepared& p, PerWindow perWindow)
{
    if (!p.ok)
        return 0;
    double sum = 0;
    for (size_t k = 0; k < p.split.windows.size(); ++k)
        sum += perWindow(k);
    return sum / p.split.n;
}

// Slope parameters: 0 without windows, otherwise the mean of perWindow over the windows of
// the split (NaN for a window below two points), scaled to degrees-like units.
template <typename PerWindow> double meanSlopeOverWindows(const Prepared& p, PerWindow perWindow)
{
    if (!p.ok)
        return 0;
    double sum = 0;
    for (const WindowView& w : p.split.windows)
        sum += w.n < 2 ? kNaN : perWindow(w);
    return sum / double(p.split.windows.size()) * kSlopeScale;
}

// Moments of the deviations over all windows; false (the parameter is 0) without windows.
bool windowMoments(const TraceData& profile, double cutoff, Moments& m)
{
    const std::shared_ptr<const Prepared> held = prepared(profile, cutoff);
    const Prepared& p = *held;
    if (!p.ok)
        return false;
    std::call_once(p.momentsFound, [&p] {
        Moments sum;
        for (size_t k = 0; k < p.deviations.size(); ++k) {
            for (const double d : p.deviations[k]) {
                const double d2 = d * d;
                sum.abs1 += std::abs(d);
                sum.sum2 += d2;
                sum.sum3 += d2 * d;
                sum.sum4 += d2 * d2;
            }
            sum.count += p.split.windows[k].n;
        }
        p.moments = {sum.count, sum.abs1, sum.sum2, sum.sum3, sum.sum4};
    });
    m.count = p.moments.count;
    m.abs1 = p.moments.abs1;
    m.sum2 = p.moments.sum2;
    m.sum3 = p.moments.sum3;
    m.sum4 = p.moments.sum4;
    return true;
}

} // namespace

double calcRa(const TraceData& profile, double cutoff)
{
    Moments m;
    return windowMoments(profile, cutoff, m) ? m.abs1 / m.count : 0;
}

double calcRmax(const TraceData& profile, double cutoff)
{
    const std::shared_ptr<const Prepared> held = prepared(profile, cutoff);
    const Prepared& p = *held;
    return sumOverWindowsByCount(p, [&p](size_t k) {
        const WindowView& w = p.split.windows[k];
        if (w.n == 0)
            return kNaN;
        const auto range = std::minmax_element(w.y, w.y + w.n);
        return *range.second - *range.first;
    });
}

double calcRp(const TraceData& profile, double cutoff)
{
    const std::shared_ptr<const Prepared> held = prepared(profile, cutoff);
    const Prepared& p = *held;
    return sumOverWindowsByCount(p, [&p](size_t k) { return deviationRange(p.deviations[k]).hi; });
}

double calcRv(const TraceData& profile, double cutoff)
{
    const std::shared_ptr<const Prepared> held = prepared(profile, cutoff);
    const Prepared& p = *held;
    return sumOverWindowsByCount(p, [&p](size_t k) { return std::abs(deviationRange(p.deviations[k]).lo); });
}

double calcRz(const TraceData& profile, double cutoff)
{
    const std::shared_ptr<const Prepared> held = prepared(profile, cutoff);
    const Prepared& p = *held;
    return sumOverWindowsByCount(p, [&p](size_t k) {
        const DeviationRange r = deviationRange(p.deviations[k]);
        return r.hi - r.lo;
    });
}

double calcR3z(const TraceData& profile, double cutoff)
{
    const std::shared_ptr<const Prepared> held = prepared(profile, cutoff);
    const Prepared& p = *held;
    std::vector<double> d;
    return sumOverWindowsByCount(p, [&p, &d](size_t k) {
        const int n = p.split.windows[k].n;
        if (n < 3)
            return kNaN;
        d = p.deviations[k];
        // Third largest and third smallest: elements 2 and m − 3 of the descending order.
        std::nth_element(d.begin(), d.begin() + 2, d.end(), std::greater<double>());
        const double third = d[2];
        std::nth_element(d.begin(), d.end() - 3, d.end(), std::greater<double>());
        return third - d[n - 3];
    });
}

double calcRq(const TraceData& profile, double cutoff)
{
    Moments m;
    return windowMoments(profile, cutoff, m) ? std::sqrt(m.sum2 / m.count) : 0;
}

double calcRsk(const TraceData& profile, double cutoff)
{
    Moments m;
    if (!windowMoments(profile, cutoff, m))
        return 0;
    const double rq = std::sqrt(m.sum2 / m.count);
    return (m.sum3 / m.count) / (rq * rq * rq);
}

double calcRku(const TraceData& profile, double cutoff)
{
    Moments m;
    if (!windowMoments(profile, cutoff, m))
        return 0;
    const double rq = std::sqrt(m.sum2 / m.count);
    return (m.sum4 / m.count) / (rq * rq * rq * rq);
}

double calcRt(const TraceData& profile, double /*cutoff*/)
{
    if (profile.size() < 2)
        return kNaN;
    const int n = std::min(profile[0].size(), profile[1].size());
    if (n == 0)
        return kNaN;
    const DeviationRange r =
        deviationRange(WindowView{profile[0].constData(), profile[1].constData(), n, {}, {}});
    return r.hi - r.lo;
}

double calcRSm(const TraceData& profile, double cutoff)
{
    const double rz = calcRz(profile, cutoff);
    if (rz <= 0 || profile.size() < 2)
        return 0;
    const int n = std::min(profile[0].size(), profile[1].size());
    const RMS line(profile[0].constData(), profile[1].constData(), n);
    Elements e;
    addElements(profile[0].constData(), profile[1].constData(), n, line, 0.01 * cutoff, 0.1 * rz, e);
    return e.count > 0 ? e.widths / e.count : 0;
}

double calcRc(const TraceData& profile, double cutoff)
{
    const double rz = calcRz(profile, cutoff);
    if (rz <= 0)
        return 0;
    const std::shared_ptr<const Prepared> held = prepared(profile, cutoff);
    const Prepared& p = *held;
    Elements e;
    for (size_t k = 0; k < p.split.windows.size(); ++k) {
        const WindowView& w = p.split.windows[k];
        addElements(w.x, w.y, w.n, p.lines[k], 0.01 * cutoff, 0.1 * rz, e);
    }
    return e.count > 0 ? e.heights / e.count : 0;
}

double calcRDeltaQ(const TraceData& profile, double cutoff)
{
    return meanSlopeOverWindows(*prepared(profile, cutoff), [](const WindowView& w) {
        double s2 = 0;
        for (int i = 1; i < w.n; ++i) {
            const double s = (w.y[i] - w.y[i - 1]) / (w.x[i] - w.x[i - 1]);
            s2 += s * s;
        }
        return std::sqrt(s2 / (w.n - 1));
    });
}

double calcRDeltaA(const TraceData& profile, double cutoff)
{
    return meanSlopeOverWindows(*prepared(profile, cutoff), [](const WindowView& w) {
        double s1 = 0;
        for (int i = 1; i < w.n; ++i)
            s1 += std::abs(w.y[i] - w.y[i - 1]) / (w.x[i] - w.x[i - 1]);
        return s1 / (w.n - 1);
    });
}

double calcD(const TraceData& profile, double cutoff)
{
    const std::shared_ptr<const Prepared> held = prepared(profile, cutoff);
    const Prepared& p = *held;
    return sumOverWindowsByCount(p, [&p](size_t k) {
        const WindowView& w = p.split.windows[k];
        if (w.n == 0)
            return kNaN;
        const int peaks = peakCount(w, p.lines[k]);
        return peaks / ((w.x[w.n - 1] - w.x[0]) / 10000);
    });
}

double levelCrossingDensity(const TraceData& profile, double /*unused*/, double level)
{
    if (profile.size() < 2)
        return 0;
    const int n = std::min(profile[0].size(), profile[1].size());
    if (n == 0)
        return 0;
    const double* x = profile[0].constData();
    const double* y = profile[1].constData();
    const RMS line(x, y, n);
    int runs = 0;
    bool above = false;
    for (int i = 0; i < n; ++i) {
        const double d = y[i] - line.evaluate(x[i]);
        if (d > level && !above) {
            ++runs;
            above = true;
        } else if (d < level) {
            above = false;
        }
    }
    return runs / (x[n - 1] - x[0]) * 10000;
}

double fractionAboveLevel(const TraceData& profile, double /*unused*/, double level)
{
    if (profile.size() < 2)
        return 0;
    const int n = std::min(profile[0].size(), profile[1].size());
    if (n < 2)
        return 0;
    const double* x = profile[0].constData();
    const double* y = profile[1].constData();
    const RMS line(x, y, n);
    int count = 0;
    for (int i = 0; i < n; ++i)
        if (y[i] - line.evaluate(x[i]) > level)
            ++count;
    return double(count) / n;
}

} // namespace Algos
