#include "drawingindex.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{

constexpr int leafSize = 4;
// Below this many entities the tree alone answers as quickly.
constexpr int minGridItems = 16;
// A cell's side in median entity sizes.
constexpr double cellPerEntity = 1.0;
// At most this many cells are looked through before the tree takes over.
constexpr int maxGridCells = 9;
// The grid is dropped when its cells would list the entities more often than this on average.
constexpr int maxEntriesPerItem = 16;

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
        m_items.push_back({lo[i].x(), lo[i].y(), hi[i].x(), hi[i].y(), e.params.constData(), e.params.size(),
                           e.kind, 0, 0, 0, 0});
    }
    buildGrid();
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

// Monotone in x, so a point inside a box falls into one of the cells of the box's corners and
// those between. (Truncation is the floor here: below 0 the cell is 0 anyway.)
inline int DrawingIndex::cellX(double x) const
{
    const double c = (x - m_grid.x0) * m_grid.inverse;
    return !(c > 0) ? 0 : c >= m_grid.nx - 1 ? m_grid.nx - 1 : int(c);
}

inline int DrawingIndex::cellY(double y) const
{
    const double c = (y - m_grid.y0) * m_grid.inverse;
    return !(c > 0) ? 0 : c >= m_grid.ny - 1 ? m_grid.ny - 1 : int(c);
}

void DrawingIndex::buildGrid()
{
    const int n = int(m_items.size());
    if (n < minGridItems)
        return;
    double x0 = std::numeric_limits<double>::infinity(), y0 = x0, x1 = -x0, y1 = -x0;
    std::vector<double> sizes;
    sizes.reserve(size_t(n));
    for (const Item& item : m_items) {
        x0 = std::min(x0, item.x0);
        y0 = std::min(y0, item.y0);
        x1 = std::max(x1, item.x1);
        y1 = std::max(y1, item.y1);
        sizes.push_back(std::max(item.x1 - item.x0, item.y1 - item.y0));
    }
    // Cells of about the median entity: a point near the drawing finds its nearest entity among
    // the few in its own cell and the next. Larger cells when that would make too many.
    std::nth_element(sizes.begin(), sizes.begin() + n / 2, sizes.end());
    double side = sizes[size_t(n / 2)] * cellPerEntity;
    const double width = x1 - x0, height = y1 - y0;
    if (!(side > 0))
        side = std::max(width, height) / std::sqrt(double(n));
    if (!(side > 0) || !std::isfinite(side) || !std::isfinite(width) || !std::isfinite(height))
        return;
    const double maxCells = 4.0 * n + 64;
    while ((width / side + 1) * (height / side + 1) > maxCells)
        side *= 2;
    Grid& g = m_grid;
    g.x0 = x0;
    g.y0 = y0;
    g.inverse = 1 / side;
    g.pad = 1e-9 * (std::max({std::abs(x0), std::abs(y0), std::abs(x1), std::abs(y1)}) + side);
    g.nx = int(width / side) + 1;
    g.ny = int(height / side) + 1;
    long total = 0;
    for (Item& item : m_items) {
        item.cx0 = cellX(item.x0 - g.pad);
        item.cy0 = cellY(item.y0 - g.pad);
        item.cx1 = cellX(item.x1 + g.pad);
        item.cy1 = cellY(item.y1 + g.pad);
        total += long(item.cx1 - item.cx0 + 1) * (item.cy1 - item.cy0 + 1);
    }
    // A drawing of a few entities spread over many cells (a large circle around small details)
    // is left to the tree.
    if (total > long(maxEntriesPerItem) * n + 1024) {
        m_grid = Grid();
        return;
    }
    g.start.assign(size_t(g.nx) * size_t(g.ny) + 1, 0);
    for (const Item& item : m_items)
        for (int cy = item.cy0; cy <= item.cy1; ++cy)
            for (int cx = item.cx0; cx <= item.cx1; ++cx)
                ++g.start[size_t(cy) * size_t(g.nx) + size_t(cx) + 1];
    for (size_t c = 1; c < g.start.size(); ++c)
        g.start[c] += g.start[c - 1];
    g.items.resize(size_t(total));
    std::vector<int> fill(g.start.begin(), g.start.end() - 1);
    for (int k = 0; k < n; ++k) {
        const Item& item = m_items[size_t(k)];
        for (int cy = item.cy0; cy <= item.cy1; ++cy)
            for (int cx = item.cx0; cx <= item.cx1; ++cx)
                g.items[size_t(fill[size_t(cy) * size_t(g.nx) + size_t(cx)]++)] = k;
    }
}

// One search for the entities nearest to a point: the best distance found so far and, when
// collecting, every entity within best + `beyond` taken into `out`.
template <bool Collect> struct DrawingIndex::Search {
    const DrawingIndex& index;
    QPointF p;
    double px, py;
    double best;
    double beyond;
    std::vector<std::pair<double, int>>* out;

    // Entity k of the tree's order measured; taken when collecting and near enough.
    void look(int k)
    {
        const Item& item = index.m_items[size_t(k)];
        const double d = entityDistance(item.kind, item.values, item.count, p);
        if (d < best)
            best = d;
        if (Collect && d <= best + beyond)
            out->emplace_back(d, index.m_order[size_t(k)]);
    }
    // The box test: can an entity whose box is that far (squared) hold anything that counts?
    bool within(double distance2) const
    {
        const double reach = best + beyond;
        return distance2 <= reach * reach * (1 + 1e-9);
    }
    void lookInBox(int k)
    {
        const Item& item = index.m_items[size_t(k)];
        if (within(boxDistance2(px, py, item.x0, item.y0, item.x1, item.y1)))
            look(k);
    }
    double boxOf(const Node& n) const { return boxDistance2(px, py, n.x0, n.y0, n.x1, n.y1); }

    // The cells around p, when the disc of the best distance (plus `beyond`) reaches into a few
    // of them only: every entity that counts has a point in that disc, so it is listed in one
    // of those cells. Without a bound the point's own cell (the nearest to it when it lies
    // outside the grid) gives a first one. An entity listed in several of the cells is looked
    // at in the first of them, and not again when the own cell had it. False when the disc is
    // too wide for the grid: the tree then answers, what was taken meanwhile dropped.
    bool throughGrid()
    {
        const Grid& g = index.m_grid;
        const size_t collected = Collect ? out->size() : 0;
        const int ox = index.cellX(px), oy = index.cellY(py);
        const bool ownFirst = !(best < noDistance);
        if (ownFirst) {
            const size_t own = size_t(oy) * size_t(g.nx) + size_t(ox);
            for (int j = g.start[own]; j < g.start[own + 1]; ++j)
                lookInBox(g.items[size_t(j)]);
        }
        if (best < noDistance) {
            const double r = (best + beyond) * (1 + 1e-9) + g.pad;
            const int qx0 = index.cellX(px - r), qx1 = index.cellX(px + r);
            const int qy0 = index.cellY(py - r), qy1 = index.cellY(py + r);
            if ((qx1 - qx0 + 1) * (qy1 - qy0 + 1) <= maxGridCells) {
                for (int cy = qy0; cy <= qy1; ++cy)
                    for (int cx = qx0; cx <= qx1; ++cx)
                        throughCell(cx, cy, qx0, qy0, ownFirst ? ox : -1, oy);
                return true;
            }
        }
        if (Collect)
            out->resize(collected);
        return false;
    }
    // The entities of cell (cx, cy) whose first cell in the query (from qx0, qy0) it is, but
    // those the own cell (ox, oy; ox < 0: none) had.
    void throughCell(int cx, int cy, int qx0, int qy0, int ox, int oy)
    {
        if (cx == ox && cy == oy)
            return;
        const Grid& g = index.m_grid;
        const size_t cell = size_t(cy) * size_t(g.nx) + size_t(cx);
        for (int j = g.start[cell]; j < g.start[cell + 1]; ++j) {
            const int k = g.items[size_t(j)];
            const Item& item = index.m_items[size_t(k)];
            if (cx != std::max(item.cx0, qx0) || cy != std::max(item.cy0, qy0))
                continue;
            if (ox >= 0 && item.cx0 <= ox && ox <= item.cx1 && item.cy0 <= oy && oy <= item.cy1)
                continue;
            lookInBox(k);
        }
    }
    // Depth-first, nearer child first; a box no nearer than the best distance (plus `beyond`)
    // is skipped (every entity lies inside its box, so none in it can be nearer). Each node
    // waits on the stack with its box's squared distance.
    void throughTree()
    {
        struct Waiting {
            int node;
            double distance2;
        };
        Waiting stack[128];
        int top = 0;
        stack[top++] = {0, boxOf(index.m_nodes[0])};
        while (top > 0) {
            const Waiting w = stack[--top];
            if (!within(w.distance2))
                continue;
            const Node& node = index.m_nodes[size_t(w.node)];
            if (node.count > 0) {
                // The same test for each entity's own box.
                for (int k = node.first; k < node.first + node.count; ++k)
                    lookInBox(k);
                continue;
            }
            const double dl = boxOf(index.m_nodes[size_t(node.left)]);
            const double dr = boxOf(index.m_nodes[size_t(node.right)]);
            if (top + 2 > 128) { // never for a balanced tree; stay exact regardless
                for (int k = node.first; k < int(index.m_order.size()); ++k)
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
    }
};

template <bool Collect>
double DrawingIndex::search(const QPointF& p, double bound, double beyond,
                            std::vector<std::pair<double, int>>* out) const
{
    const QVector<DrawingEntity>& entities = m_drawing.entities;
    Search<Collect> s{*this, p, p.x(), p.y(), std::min(bound, noDistance), beyond, out};
    for (int i : m_always) {
        const double d = entities[i].distanceTo(p);
        if (d < s.best)
            s.best = d;
    }
    if (m_nodes.empty())
        return s.best;
    if (!std::isfinite(p.x()) || !std::isfinite(p.y())) {
        for (int k = 0; k < int(m_order.size()); ++k)
            s.look(k);
        return s.best;
    }
    if (m_grid.nx > 0 && s.throughGrid())
        return s.best;
    s.throughTree();
    return s.best;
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
