#include "drawingindex.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{

constexpr int leafSize = 4;

inline double boxDistance2(double px, double py, double x0, double y0, double x1, double y1)
{
    const double dx = std::max(std::max(x0 - px, 0.0), px - x1);
    const double dy = std::max(std::max(y0 - py, 0.0), py - y1);
    return dx * dx + dy * dy;
}

} // namespace

DrawingIndex::DrawingIndex(const Drawing& drawing) : m_drawing(drawing)
{
    const int n = drawing.size();
    std::vector<QPointF> lo(n), hi(n);
    for (int i = 0; i < n; ++i) {
        const DrawingEntity& e = drawing.entities[i];
        if (e.kind == DrawingKind::Ellipse)
            continue; // never at any distance
        if (e.bounds(&lo[i], &hi[i]))
            m_order.push_back(i);
        else
            m_always.push_back(i);
    }
    if (!m_order.empty()) {
        m_nodes.reserve(2 * m_order.size() / leafSize + 2);
        build(0, int(m_order.size()), lo, hi);
    }
    m_items.reserve(m_order.size());
    for (int i : m_order) {
        const DrawingEntity& e = drawing.entities[i];
        m_items.push_back(
            {lo[i].x(), lo[i].y(), hi[i].x(), hi[i].y(), e.params.constData(), e.params.size(), e.kind});
    }
}

int DrawingIndex::build(int first, int count, std::vector<QPointF>& lo, std::vector<QPointF>& hi)
{
    Node node{0, 0, 0, 0, first, count, -1, -1};
    node.x0 = node.y0 = std::numeric_limits<double>::infinity();
    node.x1 = node.y1 = -std::numeric_limits<double>::infinity();
    for (int k = first; k < first + count; ++k) {
        const int i = m_order[size_t(k)];
        node.x0 = std::min(node.x0, lo[i].x());
        node.y0 = std::min(node.y0, lo[i].y());
        node.x1 = std::max(node.x1, hi[i].x());
        node.y1 = std::max(node.y1, hi[i].y());
    }
    const int index = int(m_nodes.size());
    m_nodes.push_back(node);
    if (count <= leafSize)
        return index;
    // Split at the median of the box centres along the longer side.
    const bool alongX = (node.x1 - node.x0) >= (node.y1 - node.y0);
    auto centre = [&](int i) { return alongX ? lo[i].x() + hi[i].x() : lo[i].y() + hi[i].y(); };
    const int half = count / 2;
    std::nth_element(m_order.begin() + first, m_order.begin() + first + half, m_order.begin() + first + count,
                     [&](int a, int b) { return centre(a) < centre(b); });
    const int left = build(first, half, lo, hi);
    const int right = build(first + half, count - half, lo, hi);
    m_nodes[size_t(index)].count = 0;
    m_nodes[size_t(index)].left = left;
    m_nodes[size_t(index)].right = right;
    return index;
}

template <bool Collect>
double DrawingIndex::search(const QPointF& p, double bound, double beyond,
                            std::vector<std::pair<double, int>>* out) const
{
    const QVector<DrawingEntity>& entities = m_drawing.entities;
    double best = std::min(bound, noDistance);
    // Collecting (out given): every entity within best + beyond is looked at, and taken.
    const auto look = [&](int k) {
        const Item& item = m_items[size_t(k)];
        const double d = entityDistance(item.kind, item.values, item.count, p);
        if (d < best)
            best = d;
        if (Collect && d <= best + beyond)
            out->emplace_back(d, m_order[size_t(k)]);
    };
    for (int i : m_always) {
        const double d = entities[i].distanceTo(p);
        if (d < best)
            best = d;
    }
    if (m_nodes.empty())
        return best;
    if (!std::isfinite(p.x()) || !std::isfinite(p.y())) {
        for (int k = 0; k < int(m_order.size()); ++k)
            look(k);
        return best;
    }
    // Depth-first, nearer child first; a box no nearer than the best distance (plus `beyond`)
    // is skipped (every entity lies inside its box, so none in it can be nearer). Each node
    // waits on the stack with its box's squared distance.
    const double px = p.x();
    const double py = p.y();
    const auto boxOf = [&](const Node& n) { return boxDistance2(px, py, n.x0, n.y0, n.x1, n.y1); };
    struct Waiting {
        int node;
        double distance2;
    };
    Waiting stack[128];
    int top = 0;
    stack[top++] = {0, boxOf(m_nodes[0])};
    while (top > 0) {
        const Waiting w = stack[--top];
        const double reach = best + beyond;
        if (w.distance2 > reach * reach * (1 + 1e-9))
            continue;
        const Node& node = m_nodes[size_t(w.node)];
        if (node.count > 0) {
            // The same test for each entity's own box.
            for (int k = node.first; k < node.first + node.count; ++k) {
                const Item& item = m_items[size_t(k)];
                const double r = best + beyond;
                if (boxDistance2(px, py, item.x0, item.y0, item.x1, item.y1) <= r * r * (1 + 1e-9))
                    look(k);
            }
            continue;
        }
        const double dl = boxOf(m_nodes[size_t(node.left)]);
        const double dr = boxOf(m_nodes[size_t(node.right)]);
        if (top + 2 > 128) { // never for a balanced tree; stay exact regardless
            for (int k = node.first; k < int(m_order.size()); ++k)
                look(k);
            continue;
        }
        if (dl <= dr) {
            stack[top++] = {node.right, dr};
            stack[top++] = {node.left, dl};
        } else {
            stack[top++] = {node.left, dl};
            stack[top++] = {node.right, dr};
        }
    }
    return best;
}

double DrawingIndex::distanceTo(const QPointF& p, double bound) const
{
    return search<false>(p, bound, 0, nullptr);
}

double DrawingIndex::nearby(const QPointF& p, double beyond, std::vector<std::pair<double, int>>& out) const
{
    const size_t first = out.size();
    const double best = search<true>(p, noDistance, beyond, &out);
    // Entries taken while the best distance was still falling.
    size_t kept = first;
    for (size_t k = first; k < out.size(); ++k)
        if (out[k].first <= best + beyond)
            out[kept++] = out[k];
    out.resize(kept);
    return best;
}

double drawingFitError(const Drawing& drawing, const QVector<QPointF>& points)
{
    const DrawingIndex index(drawing);
    double sum = 0;
    for (const QPointF& p : points)
        sum += index.distanceTo(p);
    return sum;
}
