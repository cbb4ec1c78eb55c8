#include "drawingindex.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{

constexpr int leafSize = 4;

double boxDistance2(const QPointF& p, double x0, double y0, double x1, double y1)
{
    const double dx = std::max(std::max(x0 - p.x(), 0.0), p.x() - x1);
    const double dy = std::max(std::max(y0 - p.y(), 0.0), p.y() - y1);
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

double DrawingIndex::distanceTo(const QPointF& p, double bound, double beyond,
                                std::vector<std::pair<double, int>>* out) const
{
    const QVector<DrawingEntity>& entities = m_drawing.entities;
    double best = std::min(bound, noDistance);
    // Collecting (out given): every entity within best + beyond is looked at, and taken.
    const auto look = [&](int i) {
        const double d = entities[i].distanceTo(p);
        if (d < best)
            best = d;
        if (out && d <= best + beyond)
            out->emplace_back(d, i);
        return d;
    };
    for (int i : m_always) {
        const double d = entities[i].distanceTo(p);
        if (d < best)
            best = d;
    }
    if (m_nodes.empty())
        return best;
    if (!std::isfinite(p.x()) || !std::isfinite(p.y())) {
        for (int i : m_order)
            look(i);
        return best;
    }
    // Depth-first, nearer child first; a box no nearer than the best distance (plus `beyond`)
    // is skipped (every entity lies inside its box, so none in it can be nearer).
    int stack[128];
    int top = 0;
    stack[top++] = 0;
    while (top > 0) {
        const Node& node = m_nodes[size_t(stack[--top])];
        const double reach = best + beyond;
        if (boxDistance2(p, node.x0, node.y0, node.x1, node.y1) > reach * reach * (1 + 1e-9))
            continue;
        if (node.count > 0) {
            for (int k = node.first; k < node.first + node.count; ++k)
                look(m_order[size_t(k)]);
            continue;
        }
        const Node& l = m_nodes[size_t(node.left)];
        const Node& r = m_nodes[size_t(node.right)];
        const double dl = boxDistance2(p, l.x0, l.y0, l.x1, l.y1);
        const double dr = boxDistance2(p, r.x0, r.y0, r.x1, r.y1);
        if (top + 2 > 128) { // never for a balanced tree; stay exact regardless
            for (int k = node.first; k < int(m_order.size()); ++k)
                look(m_order[size_t(k)]);
            continue;
        }
        if (dl <= dr) {
            stack[top++] = node.right;
            stack[top++] = node.left;
        } else {
            stack[top++] = node.left;
            stack[top++] = node.right;
        }
    }
    return best;
}

double DrawingIndex::nearby(const QPointF& p, double beyond, std::vector<std::pair<double, int>>& out) const
{
    const size_t first = out.size();
    const double best = distanceTo(p, noDistance, beyond, &out);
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
