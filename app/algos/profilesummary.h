#pragma once

#include "rms.h"
#include "tracedata.h"
#include "windows.h"

#include <vector>

// What the profile parameters of one profile and cut-off read, found in a few passes over the
// points instead of one or more per parameter: each sampling-length window's mean line, the
// range of its deviations and of its heights, its third highest and lowest deviation, its slope
// sums, its peak/valley segmentation about the line, the moments of all window deviations, and
// the whole profile's mean line, deviation range and segmentation. Every figure is made by the
// same operations in the same order as a parameter computing it alone, so the values are the
// same to the last bit.
namespace Algos
{

// One piece of the peak/valley segmentation about a line. The segmentation starts at the first
// point below the line; a piece ends where the profile returns to or below the line after being
// above it (that point starts the next piece). The last piece is still open.
struct ProfileSegment {
    double xFirst = 0; // x of its first point
    double xLast = 0;  // x of its last point (closed pieces)
    double hi = 0;     // largest and smallest deviation from the line over its points
    double lo = 0;
};

struct WindowSummary {
    int n = 0;
    double xSpan = 0; // x of the last point − x of the first
    RMS line;
    double devHi = 0, devLo = 0;          // deviation range (n ≥ 1)
    double yHi = 0, yLo = 0;              // height range (n ≥ 1)
    double third = 0, thirdLow = 0;       // third largest and third smallest deviation (n ≥ 3)
    double slope2 = 0;                    // Σ of squared local slopes
    double slope1 = 0;                    // Σ |Δy|/Δx
    std::vector<ProfileSegment> segments; // closed pieces, then the open one (none: no point below)
};

struct ProfileSummary {
    // False when some deviation from a line is not a finite number (or the profile has fewer than
    // two columns): the figures below are then not filled, and a parameter is computed alone.
    bool usable = false;
    bool hasWindows = false; // at least one whole sampling length
    int lengths = 0;         // samplingLengthCount
    std::vector<WindowSummary> windows;
    // Σ |d|, d², d³, d⁴ over the deviations of all windows, window by window in order.
    double count = 0, abs1 = 0, sum2 = 0, sum3 = 0, sum4 = 0;
    // The whole profile about its one mean line.
    int wholeN = 0;
    double wholeHi = 0, wholeLo = 0;
    std::vector<ProfileSegment> wholeSegments;
};

// The summary of a profile (column 0 x, column 1 height) and cut-off; the independent passes
// run side by side (parallelFor).
ProfileSummary summariseProfile(const TraceData& profile, double cutoff);

// Sums of the profile elements found by walking a segmentation: a piece closing with a width
// above widthMin and a height above heightMin counts, otherwise it merges with the next.
struct ProfileElements {
    double widths = 0;
    double heights = 0;
    int count = 0;
};
void addSegmentElements(const std::vector<ProfileSegment>& segments, double widthMin, double heightMin,
                        ProfileElements& e);

} // namespace Algos
