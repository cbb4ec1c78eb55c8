#include "parameters.h"

#include "profilesummary.h"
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

// What a parameter computed alone needs: the windows, each window's mean line and the
// deviations from it (in the one way every parameter computes them).
struct Prepared {
    bool ok = false; // the profile has windows
    Split split;
    std::vector<RMS> lines;
    std::vector<std::vector<double>> deviations;
};

Prepared prepared(const TraceData& profile, double cutoff)
{
    Prepared e;
    e.ok = prepare(profile, cutoff, e.split);
    if (!e.ok)
        return e;
    e.lines.reserve(e.split.windows.size());
    e.deviations.resize(e.split.windows.size());
    for (size_t k = 0; k < e.split.windows.size(); ++k) {
        const WindowView& w = e.split.windows[k];
        e.lines.push_back(windowLine(w));
        const RMS& line = e.lines.back();
        std::vector<double>& d = e.deviations[k];
        d.resize(size_t(std::max(w.n, 0)));
        for (int i = 0; i < w.n; ++i)
            d[size_t(i)] = w.y[i] - line.evaluate(w.x[i]);
    }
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
bool windowMoments(const Prepared& p, Moments& m)
{
    if (!p.ok)
        return false;
    for (size_t k = 0; k < p.deviations.size(); ++k) {
        for (const double d : p.deviations[k]) {
            const double d2 = d * d;
            m.abs1 += std::abs(d);
            m.sum2 += d2;
            m.sum3 += d2 * d;
            m.sum4 += d2 * d2;
        }
        m.count += p.split.windows[k].n;
    }
    return true;
}

double momentParameter(ProfileParameter which, const Moments& m)
{
    const double rq = std::sqrt(m.sum2 / m.count);
    switch (which) {
    case ProfileParameter::Ra:
        return m.abs1 / m.count;
    case ProfileParameter::Rq:
        return rq;
    case ProfileParameter::Rsk:
        return (m.sum3 / m.count) / (rq * rq * rq);
    case ProfileParameter::Rku:
        return (m.sum4 / m.count) / (rq * rq * rq * rq);
    default:
        return kNaN;
    }
}

// Rt: the whole profile's height from its deepest valley to its highest peak.
double totalHeight(const TraceData& profile)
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

// RSm: the mean width of the profile elements over the whole profile (0 without elements).
double meanElementWidth(const TraceData& profile, double cutoff, double rz)
{
    if (rz <= 0 || profile.size() < 2)
        return 0;
    const int n = std::min(profile[0].size(), profile[1].size());
    const RMS line(profile[0].constData(), profile[1].constData(), n);
    Elements e;
    addElements(profile[0].constData(), profile[1].constData(), n, line, 0.01 * cutoff, 0.1 * rz, e);
    return e.count > 0 ? e.widths / e.count : 0;
}

// Rc: the mean height of the profile elements over the sampling lengths (0 without elements).
double meanElementHeight(const Prepared& p, double cutoff, double rz)
{
    Elements e;
    for (size_t k = 0; k < p.split.windows.size(); ++k) {
        const WindowView& w = p.split.windows[k];
        addElements(w.x, w.y, w.n, p.lines[k], 0.01 * cutoff, 0.1 * rz, e);
    }
    return e.count > 0 ? e.heights / e.count : 0;
}

// Rmax, Rp, Rv, Rz, R3z: heights per sampling length, averaged over the lengths.
double windowHeightValue(ProfileParameter which, const Prepared& p)
{
    using P = ProfileParameter;
    switch (which) {
    case P::Rmax:
        return sumOverWindowsByCount(p, [&p](size_t k) {
            const WindowView& w = p.split.windows[k];
            if (w.n == 0)
                return kNaN;
            const auto range = std::minmax_element(w.y, w.y + w.n);
            return *range.second - *range.first;
        });
    case P::Rp:
        return sumOverWindowsByCount(p, [&p](size_t k) { return deviationRange(p.deviations[k]).hi; });
    case P::Rv:
        return sumOverWindowsByCount(p,
                                     [&p](size_t k) { return std::abs(deviationRange(p.deviations[k]).lo); });
    case P::Rz:
        return sumOverWindowsByCount(p, [&p](size_t k) {
            const DeviationRange r = deviationRange(p.deviations[k]);
            return r.hi - r.lo;
        });
    case P::R3z: {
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
    default:
        return kNaN;
    }
}

// RΔq, RΔa and the peak density D, per sampling length, averaged over the lengths.
double windowSlopeValue(ProfileParameter which, const Prepared& p)
{
    using P = ProfileParameter;
    switch (which) {
    case P::RDeltaQ:
        return meanSlopeOverWindows(p, [](const WindowView& w) {
            double s2 = 0;
            for (int i = 1; i < w.n; ++i) {
                const double s = (w.y[i] - w.y[i - 1]) / (w.x[i] - w.x[i - 1]);
                s2 += s * s;
            }
            return std::sqrt(s2 / (w.n - 1));
        });
    case P::RDeltaA:
        return meanSlopeOverWindows(p, [](const WindowView& w) {
            double s1 = 0;
            for (int i = 1; i < w.n; ++i)
                s1 += std::abs(w.y[i] - w.y[i - 1]) / (w.x[i] - w.x[i - 1]);
            return s1 / (w.n - 1);
        });
    case P::D:
        return sumOverWindowsByCount(p, [&p](size_t k) {
            const WindowView& w = p.split.windows[k];
            if (w.n == 0)
                return kNaN;
            const int peaks = peakCount(w, p.lines[k]);
            return peaks / ((w.x[w.n - 1] - w.x[0]) / 10000);
        });
    default:
        return kNaN;
    }
}

// Each parameter computed alone, from the points.
double aloneValue(ProfileParameter which, const TraceData& profile, double cutoff)
{
    using P = ProfileParameter;
    switch (which) {
    case P::Rt:
        return totalHeight(profile);
    case P::RSm:
        return meanElementWidth(profile, cutoff, aloneValue(P::Rz, profile, cutoff));
    case P::Rc: {
        const double rz = aloneValue(P::Rz, profile, cutoff);
        return rz <= 0 ? 0 : meanElementHeight(prepared(profile, cutoff), cutoff, rz);
    }
    case P::Ra:
    case P::Rq:
    case P::Rsk:
    case P::Rku: {
        Moments m;
        return windowMoments(prepared(profile, cutoff), m) ? momentParameter(which, m) : 0;
    }
    case P::RDeltaQ:
    case P::RDeltaA:
    case P::D:
        return windowSlopeValue(which, prepared(profile, cutoff));
    default:
        return windowHeightValue(which, prepared(profile, cutoff));
    }
}

// The windowed parameters from a summary: 0 without windows, otherwise (Σ over the windows of
// perWindow(window)) / the number of sampling lengths.
template <typename PerWindow> double sumOverSummaryWindows(const ProfileSummary& s, PerWindow perWindow)
{
    if (!s.hasWindows)
        return 0;
    double sum = 0;
    for (const WindowSummary& w : s.windows)
        sum += perWindow(w);
    return sum / s.lengths;
}

template <typename PerWindow> double meanSummarySlope(const ProfileSummary& s, PerWindow perWindow)
{
    if (!s.hasWindows)
        return 0;
    double sum = 0;
    for (const WindowSummary& w : s.windows)
        sum += w.n < 2 ? kNaN : perWindow(w);
    return sum / double(s.windows.size()) * kSlopeScale;
}

// Each parameter from the summary of its profile (every deviation finite).
double summaryValue(ProfileParameter which, const ProfileSummary& s, double cutoff)
{
    using P = ProfileParameter;
    const auto rz = [&s] {
        return sumOverSummaryWindows(
            s, [](const WindowSummary& w) { return w.n == 0 ? kNaN : w.devHi - w.devLo; });
    };
    switch (which) {
    case P::Ra:
    case P::Rq:
    case P::Rsk:
    case P::Rku: {
        if (!s.hasWindows)
            return 0;
        Moments m;
        m.count = s.count;
        m.abs1 = s.abs1;
        m.sum2 = s.sum2;
        m.sum3 = s.sum3;
        m.sum4 = s.sum4;
        return momentParameter(which, m);
    }
    case P::Rmax:
        return sumOverSummaryWindows(s,
                                     [](const WindowSummary& w) { return w.n == 0 ? kNaN : w.yHi - w.yLo; });
    case P::Rp:
        return sumOverSummaryWindows(s, [](const WindowSummary& w) { return w.n == 0 ? kNaN : w.devHi; });
    case P::Rv:
        return sumOverSummaryWindows(
            s, [](const WindowSummary& w) { return w.n == 0 ? kNaN : std::abs(w.devLo); });
    case P::Rz:
        return rz();
    case P::R3z:
        return sumOverSummaryWindows(
            s, [](const WindowSummary& w) { return w.n < 3 ? kNaN : w.third - w.thirdLow; });
    case P::Rc: {
        const double z = rz();
        if (z <= 0)
            return 0;
        ProfileElements e;
        for (const WindowSummary& w : s.windows)
            addSegmentElements(w.segments, 0.01 * cutoff, 0.1 * z, e);
        return e.count > 0 ? e.heights / e.count : 0;
    }
    case P::Rt:
        return s.wholeN == 0 ? kNaN : s.wholeHi - s.wholeLo;
    case P::RSm: {
        const double z = rz();
        if (z <= 0)
            return 0;
        ProfileElements e;
        addSegmentElements(s.wholeSegments, 0.01 * cutoff, 0.1 * z, e);
        return e.count > 0 ? e.widths / e.count : 0;
    }
    case P::RDeltaQ:
        return meanSummarySlope(s, [](const WindowSummary& w) { return std::sqrt(w.slope2 / (w.n - 1)); });
    case P::RDeltaA:
        return meanSummarySlope(s, [](const WindowSummary& w) { return w.slope1 / (w.n - 1); });
    case P::D:
        return sumOverSummaryWindows(s, [](const WindowSummary& w) {
            if (w.n == 0)
                return kNaN;
            const int peaks = w.segments.empty() ? 0 : int(w.segments.size()) - 1;
            return peaks / (w.xSpan / 10000);
        });
    }
    return kNaN;
}

// The summary of this profile and cut-off, made once. A profile is recognised by its columns'
// storage (held by the cache, so it cannot be freed and reused meanwhile; a caller that changes
// its columns detaches them from that storage). A few profiles at once: the roughness, waviness
// and primary profiles of one trace. One cache for every thread: the parameters of a profile
// computed side by side summarise it once (the others wait for it), and a caller holds its
// entry while it reads it.
struct Summarised {
    TraceData profile; // a shared copy: keeps the columns alive, so the key stays unique
    double cutoff = 0;
    std::once_flag built;
    ProfileSummary summary;
};

std::shared_ptr<const Summarised> summaryOf(const TraceData& profile, double cutoff)
{
    constexpr int kEntries = 3;
    static std::mutex mutex;
    static std::shared_ptr<Summarised> cache[kEntries];
    static int nextSlot = 0;
    std::shared_ptr<Summarised> e;
    {
        std::lock_guard<std::mutex> lock(mutex);
        for (const auto& c : cache)
            if (c && c->cutoff == cutoff && sameColumns(c->profile, profile))
                e = c;
        if (!e) {
            e = std::make_shared<Summarised>();
            e->profile = profile;
            e->cutoff = cutoff;
            cache[nextSlot] = e;
            nextSlot = (nextSlot + 1) % kEntries;
        }
    }
    std::call_once(e->built, [&e] { e->summary = summariseProfile(e->profile, e->cutoff); });
    return e;
}

} // namespace

double profileParameter(ProfileParameter which, const TraceData& profile, double cutoff, ParameterPath path)
{
    if (path == ParameterPath::Shared) {
        const std::shared_ptr<const Summarised> held = summaryOf(profile, cutoff);
        if (held->summary.usable)
            return summaryValue(which, held->summary, cutoff);
    }
    return aloneValue(which, profile, cutoff);
}

double calcRa(const TraceData& profile, double cutoff)
{
    return profileParameter(ProfileParameter::Ra, profile, cutoff);
}

double calcRmax(const TraceData& profile, double cutoff)
{
    return profileParameter(ProfileParameter::Rmax, profile, cutoff);
}

double calcRp(const TraceData& profile, double cutoff)
{
    return profileParameter(ProfileParameter::Rp, profile, cutoff);
}

double calcRv(const TraceData& profile, double cutoff)
{
    return profileParameter(ProfileParameter::Rv, profile, cutoff);
}

double calcRz(const TraceData& profile, double cutoff)
{
    return profileParameter(ProfileParameter::Rz, profile, cutoff);
}

double calcR3z(const TraceData& profile, double cutoff)
{
    return profileParameter(ProfileParameter::R3z, profile, cutoff);
}

double calcRc(const TraceData& profile, double cutoff)
{
    return profileParameter(ProfileParameter::Rc, profile, cutoff);
}

double calcRt(const TraceData& profile, double cutoff)
{
    return profileParameter(ProfileParameter::Rt, profile, cutoff);
}

double calcRq(const TraceData& profile, double cutoff)
{
    return profileParameter(ProfileParameter::Rq, profile, cutoff);
}

double calcRsk(const TraceData& profile, double cutoff)
{
    return profileParameter(ProfileParameter::Rsk, profile, cutoff);
}

double calcRku(const TraceData& profile, double cutoff)
{
    return profileParameter(ProfileParameter::Rku, profile, cutoff);
}

double calcRSm(const TraceData& profile, double cutoff)
{
    return profileParameter(ProfileParameter::RSm, profile, cutoff);
}

double calcRDeltaQ(const TraceData& profile, double cutoff)
{
    return profileParameter(ProfileParameter::RDeltaQ, profile, cutoff);
}

double calcRDeltaA(const TraceData& profile, double cutoff)
{
    return profileParameter(ProfileParameter::RDeltaA, profile, cutoff);
}

double calcD(const TraceData& profile, double cutoff)
{
    return profileParameter(ProfileParameter::D, profile, cutoff);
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
