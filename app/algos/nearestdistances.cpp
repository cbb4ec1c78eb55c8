#include "geometry.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace Algos
{

namespace
{

// A 2-d tree over points, kept implicitly in one reordered array: the range [lo, hi) splits at
// mid = (lo + hi) / 2 on the axis and at the coordinate stored for mid: points before mid lie at
// or below it, points from mid on at or above it. The nearest point found is exactly the one an all-pairs
// scan finds.
class PointTree
{
public:
    PointTree(std::vector<double> xs, std::vector<double> ys) : x(std::move(xs)), y(std::move(ys))
    {
        order.resize(x.size());
        for (size_t i = 0; i < order.size(); ++i)
            order[i] = int(i);
        axis.assign(x.size(), 0);
        split.assign(x.size(), 0.0);
        build(0, int(order.size()));
        px.resize(order.size());
        py.resize(order.size());
        for (size_t i = 0; i < order.size(); ++i) {
            px[i] = x[order[i]];
            py[i] = y[order[i]];
        }
    }

    bool empty() const { return px.empty(); }

    // Smallest squared distance from (qx, qy) to any point; +inf when there is none.
    double nearest2(double qx, double qy) const
    {
        double best = std::numeric_limits<double>::infinity();
        search(0, int(px.size()), qx, qy, best);
        return best;
    }

private:
    static constexpr int kLeaf = 8;

    void build(int lo, int hi)
    {
        if (hi - lo <= kLeaf)
            return;
        double minX = x[order[lo]], maxX = minX, minY = y[order[lo]], maxY = minY;
        for (int i = lo + 1; i < hi; ++i) {
            minX = std::min(minX, x[order[i]]);
            maxX = std::max(maxX, x[order[i]]);
            minY = std::min(minY, y[order[i]]);
            maxY = std::max(maxY, y[order[i]]);
        }
        const int mid = (lo + hi) / 2;
        const bool byX = (maxX - minX) >= (maxY - minY);
        axis[mid] = byX ? 0 : 1;
        const std::vector<double>& c = byX ? x : y;
        std::nth_element(order.begin() + lo, order.begin() + mid, order.begin() + hi,
                         [&c](int a, int b) { return c[a] < c[b]; });
        // Kept apart: building the upper half moves the point at mid.
        split[mid] = c[order[mid]];
        build(lo, mid);
        build(mid, hi);
    }

    void search(int lo, int hi, double qx, double qy, double& best) const
    {
        if (hi - lo <= kLeaf) {
            for (int i = lo; i < hi; ++i) {
                const double dx = px[i] - qx;
                const double dy = py[i] - qy;
                const double d2 = dx * dx + dy * dy;
                if (d2 < best)
                    best = d2;
            }
            return;
        }
        const int mid = (lo + hi) / 2;
        const double diff = (axis[mid] == 0 ? qx : qy) - split[mid];
        if (diff < 0) {
            search(lo, mid, qx, qy, best);
            if (diff * diff < best)
                search(mid, hi, qx, qy, best);
        } else {
            search(mid, hi, qx, qy, best);
            if (diff * diff < best)
                search(lo, mid, qx, qy, best);
        }
    }

    std::vector<double> x, y;
    std::vector<int> order;
    std::vector<char> axis;
    std::vector<double> split;
    std::vector<double> px, py;
};

} // namespace

struct NearestPoints::Tree {
    explicit Tree(const TraceData& a) : tree(points(a, 0), points(a, 1)) {}

    // Column `c` of the points of a with no NaN coordinate: a point at a NaN distance is never
    // the nearest.
    static std::vector<double> points(const TraceData& a, int c)
    {
        std::vector<double> out;
        if (a.size() < 2)
            return out;
        const int na = std::min(a[0].size(), a[1].size());
        out.reserve(na);
        for (int i = 0; i < na; ++i)
            if (!std::isnan(a[0][i]) && !std::isnan(a[1][i]))
                out.push_back(a[c][i]);
        return out;
    }

    PointTree tree;
};

NearestPoints::NearestPoints(const TraceData& a) : m_tree(std::make_shared<const Tree>(a)) {}

double NearestPoints::sumOfDistances(const TraceData& b) const
{
    constexpr double kNone = 1.7976931348623157e308;
    if (b.size() < 2)
        return 0;
    const int nb = std::min(b[0].size(), b[1].size());
    double sum = 0;
    for (int i = 0; i < nb; ++i) {
        const double d2 = m_tree->tree.nearest2(b[0][i], b[1][i]);
        // sqrt is monotone, so the root of the smallest square is the smallest distance.
        sum += d2 < std::numeric_limits<double>::infinity() ? std::sqrt(d2) : kNone;
    }
    return sum;
}

double sumOfNearestDistances(const TraceData& a, const TraceData& b)
{
    if (b.size() < 2)
        return 0;
    return NearestPoints(a).sumOfDistances(b);
}

} // namespace Algos
