/*
 * Keeps one image of a painting. It repaints the image only after invalidate, or when the
 * rectangle, axis ranges, device pixel ratio or antialiasing differ from the last painting;
 * otherwise draw just copies the image.
 */
#include "plotpicturecache.h"

bool PlotPictureCache::isValidFor(const QRect& rect, const QCPRange& keyRange, const QCPRange& valueRange,
                                  double ratio, bool antialiased) const
{
    return mValid && mRect == rect && mRatio == ratio && mAntialiased == antialiased &&
           mKeyRange == keyRange && mValueRange == valueRange;
}

void PlotPictureCache::draw(QCPPainter* painter, const QRect& rect, const QCPRange& keyRange,
                            const QCPRange& valueRange, const std::function<void(QCPPainter*)>& paint)
{
    const double ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    const bool antialiased = painter->antialiasing();
    if (!isValidFor(rect, keyRange, valueRange, ratio, antialiased)) {
        // The image holds device pixels: a 400 by 300 rectangle at ratio 2 gets an 800 by 600
        // image, drawn back at 400 by 300.
        mImage = QImage(rect.size() * ratio, QImage::Format_ARGB32_Premultiplied);
        mImage.setDevicePixelRatio(ratio);
        mImage.fill(Qt::transparent);
        QCPPainter cachePainter(&mImage);
        cachePainter.setAntialiasing(antialiased);
        // Shifts the painter so the rectangle's top left lands at the image origin.
        cachePainter.translate(-rect.topLeft());
        paint(&cachePainter);
        cachePainter.end();
        mValid = true;
        mRect = rect;
        mRatio = ratio;
        mAntialiased = antialiased;
        mKeyRange = keyRange;
        mValueRange = valueRange;
    }
    painter->drawImage(rect.topLeft(), mImage);
}
