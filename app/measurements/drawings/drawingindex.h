#pragma once

#include "drawingmodel.h"

#include <utility>
#include <vector>

// A bounding-box tree and a uniform grid over a drawing's entities that answer
// Drawing::distanceTo exactly (the same minimum over the same per-entity distances) while
// looking only at entities whose boxes can hold something nearer than the best found so far.
// A point near the drawing is answered from the few cells around it; one far from it, or in
// a drawing too spread out for a grid, from the tree. Built for one state of the drawing:
// rebuild it after any change.
class DrawingIndex
{
public:
    explicit DrawingIndex(const Drawing& drawing);

    double distanceTo(const QPointF& p) const { return distanceTo(p, noDistance); }
    // The same when an entity is known to lie `bound` from p (the smaller of the two): the
    // search then skips every box farther than that from the start.
    double distanceTo(const QPointF& p, double bound) const;
    // distanceTo(p) (the nearest distance d), and every entity with a box (finite values, no
    // ellipse) at most d + `beyond` from p, with its distance, appended to `out` in no
    // particular order: one pass over the tree.
    double nearby(const QPointF& p, double beyond, std::vector<std::pair<double, int>>& out) const;

private:
    // The one search behind both: `out` is used when Collect.
    template <bool Collect> struct Search;
    template <bool Collect>
    double search(const QPointF& p, double bound, double beyond,
                  std::vector<std::pair<double, int>>* out) const;

    struct Node {
        double x0, y0, x1, y1; // box
        int first, count;      // leaf: m_order[first … first + count); inner: count = 0
        int left, right;
    };
    int build(int first, int count, std::vector<QPointF>& lo, std::vector<QPointF>& hi);
    void buildGrid();
    int cellX(double x) const;
    int cellY(double y) const;

    // An entity's values where the tree looks at it: next to its neighbours in the tree.
    struct Item {
        double x0, y0, x1, y1; // box
        const double* values;
        int count;
        DrawingKind kind;
        int cx0, cy0, cx1, cy1; // the grid cells its box covers
    };

    // Cells of side 1/`inverse` from (x0, y0); each lists the items whose box (widened by
    // `pad`, more than any rounding of a box or a distance) reaches into it.
    struct Grid {
        double x0 = 0, y0 = 0, inverse = 0, pad = 0;
        int nx = 0, ny = 0;
        std::vector<int> start; // per cell (row by row) its first entry of `items`, then the end
        std::vector<int> items; // indices into m_items
    };

    const Drawing& m_drawing;
    // Entities looked at for every point: those without a box (non-finite values).
    std::vector<int> m_always;
    std::vector<int> m_order;
    std::vector<Item> m_items; // in the order of m_order
    std::vector<Node> m_nodes;
    Grid m_grid; // empty (nx = 0) when not worth it
};

// Sum over the points of the drawing's distance to each (1e100 per point without entities).
double drawingFitError(const Drawing& drawing, const QVector<QPointF>& points);
