/*
 * Finds a point's distance to the nearest entity of a drawing through a uniform grid over the
 * entities' bounding boxes. Ellipses are left out. Entities without a box, or whose box covers
 * more than 64 cells, go to a list that is checked for every point. The grid is a compact cell
 * table: per-cell counts, their prefix sums in m_start, then m_items filled cell by cell. A query
 * visits square rings of cells outward from the point's cell and stops once no unseen entity can
 * be nearer than the best found.
 */
#include "drawingindex.h"

#include <algorithm>
#include <cmath>

namespace {
// Entities covering more cells than this are checked for every point instead.
constexpr long long maxCellsPerEntity = 64;
}

DrawingIndex::DrawingIndex(const Drawing& drawing) : m_drawing(drawing)
{
    const int n = drawing.size();
    std::vector<QPointF> lo(n), hi(n);
    std::vector<char> boxed(n, 0);
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    bool any = false;
    for (int i = 0; i < n; ++i) {
        const DrawingEntity& e = drawing.entities[i];
        if (e.kind == DrawingKind::Ellipse)
            continue; // never at any distance
        if (!e.bounds(&lo[i], &hi[i])) {
            m_always.push_back(i);
            continue;
        }
        boxed[i] = 1;
        if (!any) {
            minX = lo[i].x(), minY = lo[i].y(), maxX = hi[i].x(), maxY = hi[i].y();
            any = true;
        } else {
            minX = std::min(minX, lo[i].x());
            minY = std::min(minY, lo[i].y());
            maxX = std::max(maxX, hi[i].x());
            maxY = std::max(maxY, hi[i].y());
        }
    }
    if (!any)
        return;
    const double w = maxX - minX, h = maxY - minY;
    const int boxedCount = int(std::count(boxed.begin(), boxed.end(), 1));
    // About two cells per entity, square cells.
    double cell = std::sqrt(std::max(w * h, 0.0) / std::max(1, 2 * boxedCount));
    if (!(cell > 0) || !std::isfinite(cell))
        cell = std::max(std::max(w, h), 1e-9) / std::max(1, boxedCount);
    if (!(cell > 0) || !std::isfinite(cell))
        cell = 1;
    m_cell = cell;
    m_x0 = minX;
    m_y0 = minY;
    m_nx = std::min(4096, int(w / cell) + 1);
    m_ny = std::min(4096, int(h / cell) + 1);
    // Recomputed from the capped counts so that nx·cell covers w and ny·cell covers h; in the
    // example this gives max(10/6, 4/3) ≈ 1.667. The tiny enlargement keeps maxX and maxY inside
    // the last cell.
    m_cell = std::max(w / m_nx, h / m_ny) * (1 + 1e-12);
    if (!(m_cell > 0))
        m_cell = 1;

    auto cellRange = [&](int i, int* i0, int* i1, int* j0, int* j1) {
        *i0 = std::clamp(int((lo[i].x() - m_x0) / m_cell), 0, m_nx - 1);
        *i1 = std::clamp(int((hi[i].x() - m_x0) / m_cell), 0, m_nx - 1);
        *j0 = std::clamp(int((lo[i].y() - m_y0) / m_cell), 0, m_ny - 1);
        *j1 = std::clamp(int((hi[i].y() - m_y0) / m_cell), 0, m_ny - 1);
    };
    // The extra slot makes m_start end with the total item count, so cell c always spans
    // m_start[c] to m_start[c + 1].
    std::vector<int> counts(size_t(m_nx) * m_ny + 1, 0);
    for (int i = 0; i < n; ++i) {
        if (!boxed[i])
            continue;
        int i0, i1, j0, j1;
        cellRange(i, &i0, &i1, &j0, &j1);
        // A wide entity is moved to m_always instead of being copied into many cells.
        if ((long long)(i1 - i0 + 1) * (j1 - j0 + 1) > maxCellsPerEntity) {
            boxed[i] = 0;
            m_always.push_back(i);
            continue;
        }
        for (int j = j0; j <= j1; ++j)
            for (int k = i0; k <= i1; ++k)
                ++counts[size_t(j) * m_nx + k];
    }
    m_start.assign(counts.size(), 0);
    for (size_t c = 1; c < counts.size(); ++c)
        m_start[c] = m_start[c - 1] + counts[c - 1];
    m_items.resize(size_t(m_start.back()));
    // Write cursors for each cell, starting at the cell's first slot.
    std::vector<int> fill(m_start.begin(), m_start.end() - 1);
    for (int i = 0; i < n; ++i) {
        if (!boxed[i])
            continue;
        int i0, i1, j0, j1;
        cellRange(i, &i0, &i1, &j0, &j1);
        for (int j = j0; j <= j1; ++j)
            for (int k = i0; k <= i1; ++k)
                m_items[size_t(fill[size_t(j) * m_nx + k]++)] = i;
    }
    // Entities were pushed to m_always in both passes; sorting puts them back in ascending index
    // order.
    std::sort(m_always.begin(), m_always.end());
}

double DrawingIndex::distanceTo(const QPointF& p) const
{
    const QVector<DrawingEntity>& entities = m_drawing.entities;
    double best = noDistance;
    auto visit = [&](int i) {
        const double d = entities[i].distanceTo(p);
        if (d < best)
            best = d;
    };
    for (int i : m_always)
        visit(i);
    // m_nx stays 0 when no entity got a box: only m_always exists.
    if (m_nx == 0)
        return best;

    const double gx = (p.x() - m_x0) / m_cell;
    const double gy = (p.y() - m_y0) / m_cell;
    // The negated test also sends NaN coordinates here.
    if (!(gx >= 0 && gy >= 0 && gx < m_nx && gy < m_ny)) {
        // Outside the grid (or not a number): every entity of the grid.
        for (int i : m_items)
            visit(i);
        return best;
    }
    const int ci = int(gx), cj = int(gy);
    // The ring that reaches the grid edge farthest from the point's cell, so the rings can cover
    // the whole grid.
    const int maxRing = std::max(std::max(ci, m_nx - 1 - ci), std::max(cj, m_ny - 1 - cj));
    for (int ring = 0; ring <= maxRing; ++ring) {
        const int i0 = ci - ring, i1 = ci + ring, j0 = cj - ring, j1 = cj + ring;
        auto visitCell = [&](int i, int j) {
            const size_t c = size_t(j) * m_nx + i;
            for (int k = m_start[c]; k < m_start[c + 1]; ++k)
                visit(m_items[size_t(k)]);
        };
        const int iLo = std::max(i0, 0), iHi = std::min(i1, m_nx - 1);
        for (int j = std::max(j0, 0); j <= std::min(j1, m_ny - 1); ++j) {
            // The ring's top and bottom rows are visited in full; the rows between contribute only
            // their two end cells.
            if (j == j0 || j == j1) {
                for (int i = iLo; i <= iHi; ++i)
                    visitCell(i, j);
            } else {
                if (i0 >= 0)
                    visitCell(i0, j);
                if (i1 <= m_nx - 1 && i1 != i0)
                    visitCell(i1, j);
            }
        }
        // Every entity not seen yet lies wholly outside the block of rings 0 … ring: its
        // distance is at least the gap from p to the block's inner sides.
        double bound = noDistance;
        // Only sides inside the grid bound the gap, because no boxed entity lies past the grid's
        // edge. With all four sides on the edge, the bound stays noDistance and the loop ends.
        if (i0 > 0)
            bound = std::min(bound, p.x() - (m_x0 + i0 * m_cell));
        if (i1 < m_nx - 1)
            bound = std::min(bound, m_x0 + (i1 + 1) * m_cell - p.x());
        if (j0 > 0)
            bound = std::min(bound, p.y() - (m_y0 + j0 * m_cell));
        if (j1 < m_ny - 1)
            bound = std::min(bound, m_y0 + (j1 + 1) * m_cell - p.y());
        // The slack of m_cell·1e-9 allows for rounding in the cell-edge coordinates.
        if (bound - m_cell * 1e-9 >= best)
            break;
    }
    return best;
}

double drawingFitError(const Drawing& drawing, const QVector<QPointF>& points)
{
    // A new index is built on each call, so its build cost is paid for every error evaluated.
    const DrawingIndex index(drawing);
    double sum = 0;
    for (const QPointF& p : points)
        sum += index.distanceTo(p);
    return sum;
}
