#pragma once

#include <qcustomplot.h>

#include <QImage>
#include <QRect>

#include <functional>

// A cached picture of a plottable in its axis rectangle, and what it was painted for (the
// rectangle, the axis ranges, the device pixel ratio and antialiasing). `draw` repaints it only
// when one of these differs or after `invalidate`, then copies it onto the painter; the marks
// and outlines of a drawing keep one each, so a replot costs one image copy.
class PlotPictureCache
{
public:
    void invalidate() { mValid = false; }
    bool isValidFor(const QRect& rect, const QCPRange& keyRange, const QCPRange& valueRange, double ratio,
                    bool antialiased) const;
    // Paints the picture anew with `paint` (given a painter translated to `rect`, with the
    // target's antialiasing) unless it is valid for these conditions, then draws it at `rect`.
    void draw(QCPPainter* painter, const QRect& rect, const QCPRange& keyRange, const QCPRange& valueRange,
              const std::function<void(QCPPainter*)>& paint);

private:
    QImage mImage;
    bool mValid = false;
    QRect mRect;
    QCPRange mKeyRange;
    QCPRange mValueRange;
    double mRatio = 0;
    bool mAntialiased = false;
};
