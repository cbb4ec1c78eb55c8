#pragma once

#include "drawingmodel.h"

#include <utility>
#include <vector>

// A bounding-box tree over a drawing's entities that answers Drawing::distanceTo exactly (the
// same minimum over the same per-entity distances) while looking only at entities whose boxes
// can hold something nearer than the best found so far; near and far points alike. Built for
// one state of the drawing: rebuild it after any change.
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
    template <bool Collect>
    double search(const QPointF& p, double bound, double beyond,
                  std::vector<std::pair<double, int>>* out) const;

    struct Node {
        double x0, y0, x1, y1; // box
        int first, count;      // leaf: m_order[first … first + count); inner: count = 0
        int left, right;
    };
    int build(int first, int count, std::vector<QPointF>& lo, std::vector<QPointF>& hi);

    // An entity's values where the tree looks at it: next to its neighbours in the tree.
    struct Item {
        double x0, y0, x1, y1; // box
        const double* values;
        int count;
        DrawingKind kind;
    };

    const Drawing& m_drawing;
    // Entities looked at for every point: those without a box (non-finite values).
    std::vector<int> m_always;
    std::vector<int> m_order;
    std::vector<Item> m_items; // in the order of m_order
    std::vector<Node> m_nodes;
};

// Sum over the points of the drawing's distance to each (1e100 per point without entities).
double drawingFitError(const Drawing& drawing, const QVector<QPointF>& points);
