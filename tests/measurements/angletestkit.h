#pragma once

// Shared by the angle, radius and extreme-point tests: a range drag that picks the curve where
// it was pressed, and the angle format set for one test.

#include "measurementtestkit.h"

namespace AngleTest
{

// A drag from `from` to `to` (plot coordinates) that first nudges 4 px sideways: the range
// pick uses the press's x with the cursor's y of the first move, so the curve is picked at
// the press however steep the drag is. Released at `to`.
inline void dragAlong(MeasurementTest::ContourPlot& p, QPointF from, QPointF to)
{
    const QPoint a = p.pixelOf(from);
    p.settle(a);
    p.press(a);
    p.move(a + QPoint(4, 0), Qt::LeftButton);
    const QPoint b = p.pixelOf(to);
    for (int i = 1; i <= 8; ++i)
        p.move(a + (b - a) * i / 8, Qt::LeftButton);
    p.release(b);
}

// Keeps "view/angles_in_deg" for one test.
class ScopedAngleFormat
{
public:
    explicit ScopedAngleFormat(bool inDegrees) : old(Settings::instance().angles_in_deg)
    {
        Settings::instance().angles_in_deg = inDegrees;
    }
    ~ScopedAngleFormat() { Settings::instance().angles_in_deg = old; }

private:
    bool old;
};

} // namespace AngleTest
