#pragma once

#include "drawingmodel.h"

#include <vector>

// A uniform grid over a drawing's entities that answers Drawing::distanceTo exactly (the same
// minimum over the same per-entity distances) while looking only at the entities near the
// point. Built for one state of the drawing: rebuild it after any change.
class DrawingIndex
{
public:
    explicit DrawingIndex(const Drawing& drawing);

    double distanceTo(const QPointF& p) const;

private:
    const Drawing& m_drawing;
    // Entities looked at for every point: too large for the grid, or without a box.
    std::vector<int> m_always;
    double m_x0 = 0, m_y0 = 0, m_cell = 1;
    int m_nx = 0, m_ny = 0;
    // Cell (i, j) holds m_items[m_start[j·nx + i] … m_start[j·nx + i + 1]).
    std::vector<int> m_start;
    std::vector<int> m_items;
};

// Sum over the points of the drawing's distance to each (1e100 per point without entities).
double drawingFitError(const Drawing& drawing, const QVector<QPointF>& points);
