#pragma once

// Shared by the deviation, levelling and roughness tests, on top of measurementtestkit.h.

#include "measurementtestkit.h"

namespace MeasurementTest
{

// A drag from one point of a curve to another: the first move is sideways, so the plot picks
// the curve at the press (it picks at the press x and the cursor's height); the point under the
// cursor at the end closes the range without belonging to it.
inline void dragAlong(ContourPlot& p, QPointF from, QPointF to)
{
    const QPoint a = p.pixelOf(from);
    const QPoint b = p.pixelOf(to);
    p.settle(a);
    p.press(a);
    p.move(a + QPoint(b.x() > a.x() ? 4 : -4, 0), Qt::LeftButton);
    for (int i = 1; i <= 6; ++i)
        p.move(a + (b - a) * i / 6, Qt::LeftButton);
    p.move(b, Qt::LeftButton);
    p.release(b);
}

// Selects [begin, end) of the curve as the plot's range selection does.
inline void selectRange(QCPCurve* curve, int begin, int end)
{
    emit curve->selectionChanged(QCPDataSelection(QCPDataRange(begin, end)));
}

} // namespace MeasurementTest
