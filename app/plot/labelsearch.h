#pragma once

// The search for a clear place of one label (LabelPlacer's own; labelsearch.cpp and
// labelfreespots.cpp): what one search sees, and the places it weighs.

#include "labelgeometry.h"
#include "labelplacement.h"

#include <cmath>

namespace labelsearch
{
// The room looked at around a place beyond the gap: farther obstacles all count as this far.
constexpr double kRoomCap = 8.0;
} // namespace labelsearch

// One search for a place: the plot's transform at this scale, the rectangle the text stays in,
// the label's own strokes and its element on screen.
struct LabelPlacer::Search {
    const QCPAxis* xAxis = nullptr;
    const QCPAxis* yAxis = nullptr;
    double rotation = 0.0;
    QRectF rect;   // the rectangle the text is clipped to; none before a layout
    QRectF bounds; // where the text must stay: inside it, clear of its edges
    QVector<StrokeShape> ownStrokes;
    bool withElement = false;
    QPointF elementPixel;
    QVector<QPointF> otherElements; // other measurements' elements near the places looked at (pixels)
    QRectF foundIn;                 // the region the obstacles were looked up in
    PlotObstacles found;
    // A place more than kNearPixels from the element needs a leader line to it, a given spot
    // (past a short line's end, say) as well: the label reads as its element's only next to it.
    bool needsLeader(double fromElement) const { return withElement && fromElement > kNearPixels; }
    // Whether text standing `fromElement` from its own element stands nearer another one.
    bool nearerAnother(const QPolygonF& corners, double fromElement) const
    {
        for (QPointF e : otherElements) {
            const QPointF q = labelgeometry::nearestOnPolygon(corners, e);
            if (std::hypot(q.x() - e.x(), q.y() - e.y()) + 0.5 < fromElement)
                return true;
        }
        return false;
    }
    QPointF pixelOf(QPointF c) const
    {
        return QPointF(xAxis->coordToPixel(c.x()), yAxis->coordToPixel(c.y()));
    }
    QPointF coordOf(QPointF p) const
    {
        return QPointF(xAxis->pixelToCoord(p.x()), yAxis->pixelToCoord(p.y()));
    }
    bool bounded() const { return bounds.isValid(); }
};

// One candidate place, as it stands or moved back inside the rectangle.
struct LabelPlacer::Trial {
    int candidate;
    QPointF screenShift;
    QPolygonF corners;
    QRectF box;
    bool inside;
    double fromElement; // pixels between the text and the element
};
