#include "contourview.h"

#include "parallelfor.h"
#include "tracecurve.h"

#include <qcustomplot.h>

#include <algorithm>
#include <cmath>

namespace
{
// The extent of the finite points among `count` points from `points`, found on several threads
// for a long curve (a fit of a new tab or after a unit change never passes over a million points
// on one thread).
struct PartExtent {
    bool any = false;
    Extent e;
    void take(double x, double y)
    {
        if (!any) {
            e = {x, x, y, y};
            any = true;
            return;
        }
        e.minX = std::min(e.minX, x);
        e.maxX = std::max(e.maxX, x);
        e.minY = std::min(e.minY, y);
        e.maxY = std::max(e.maxY, y);
    }
    void take(const PartExtent& o)
    {
        if (!o.any)
            return;
        take(o.e.minX, o.e.minY);
        take(o.e.maxX, o.e.maxY);
    }
};

PartExtent extentOf(const QCPCurveData* points, int count)
{
    constexpr int kChunks = 32;
    constexpr int kParallelFrom = 1 << 16;
    const auto scan = [points](int begin, int end) {
        PartExtent part;
        for (int i = begin; i < end; ++i)
            if (std::isfinite(points[i].key) && std::isfinite(points[i].value))
                part.take(points[i].key, points[i].value);
        return part;
    };
    if (count < kParallelFrom)
        return scan(0, count);
    PartExtent parts[kChunks];
    Algos::parallelFor(kChunks, 1, [&](int first, int last) {
        for (int c = first; c < last; ++c)
            parts[c] = scan(int(qint64(count) * c / kChunks), int(qint64(count) * (c + 1) / kChunks));
    });
    PartExtent all;
    for (const PartExtent& part : parts)
        all.take(part);
    return all;
}
} // namespace

std::optional<Extent> curvesExtent(QCustomPlot* plot)
{
    PartExtent all;
    for (int i = 0; i < plot->plottableCount(); ++i) {
        auto* curve = qobject_cast<QCPCurve*>(plot->plottable(i));
        if (!curve || curve->data()->isEmpty())
            continue;
        // A trace's curve brings its extent with its points (worked out where they were made).
        const auto* trace = qobject_cast<const TraceCurve*>(curve);
        if (const CurveScan::Summary* summary = trace ? trace->heldSummary() : nullptr) {
            if (summary->finiteFound) {
                PartExtent own;
                own.any = true;
                own.e = {summary->finiteKeyMin, summary->finiteKeyMax, summary->finiteValueMin,
                         summary->finiteValueMax};
                all.take(own);
            }
            continue;
        }
        all.take(extentOf(&*curve->data()->constBegin(), curve->data()->size()));
    }
    if (!all.any)
        return std::nullopt;
    return all.e;
}

std::optional<SquareView> squareView(const Extent& e)
{
    const double mx = (e.maxX - e.minX) * 0.05;
    const double my = (e.maxY - e.minY) * 0.05;
    SquareView v;
    v.centreX = ((e.maxX + mx) + (e.minX - mx)) / 2.0;
    v.centreY = ((e.minY - my) + (e.maxY + my)) / 2.0;
    v.halfSpan = std::max((e.maxX + mx) - (e.minX - mx), (e.maxY + my) - (e.minY - my)) / 2.0;
    if (!std::isfinite(v.centreX) || !std::isfinite(v.centreY) || !std::isfinite(v.halfSpan) ||
        v.halfSpan <= 0.0)
        return std::nullopt;
    return v;
}

std::optional<Extent> equalScaleView(const Extent& extent, double width, double height)
{
    const std::optional<SquareView> square = squareView(extent);
    if (!square || !(width > 0.0) || !(height > 0.0) || !std::isfinite(width) || !std::isfinite(height))
        return std::nullopt;
    // The square fits the shorter side; the longer one shows as much more as it is longer.
    const double perPixel = 2.0 * square->halfSpan / std::min(width, height);
    const double halfX = perPixel * width / 2.0;
    const double halfY = perPixel * height / 2.0;
    return Extent{square->centreX - halfX, square->centreX + halfX, square->centreY - halfY,
                  square->centreY + halfY};
}

bool fitEqualScale(QCPAxis* xAxis, QCPAxis* yAxis, const Extent& extent)
{
    if (!xAxis || !yAxis || !xAxis->axisRect())
        return false;
    const QCPAxisRect* rect = xAxis->axisRect();
    const std::optional<Extent> view = equalScaleView(extent, rect->width(), rect->height());
    if (!view)
        return false;
    xAxis->setRange(view->minX, view->maxX);
    yAxis->setRange(view->minY, view->maxY);
    return true;
}

double wheelScaleFactor(double zoomFactor, int delta)
{
    return std::pow(zoomFactor, delta / 120.0);
}

QString numberedRowText(int n, const QString& name)
{
    return QString::number(n) + QStringLiteral(" ") + name;
}

QColor traceCurveColour(const QColor& base, int index, const QColor& avoid)
{
    const QColor first = base.isValid() ? base : QColor(Qt::black);
    if (index <= 0)
        return first;
    QColor hsv = first.toHsv();
    // A grey has no hue to turn: it gets the saturation of a plain colour first.
    const int saturation = hsv.hsvSaturation() < 60 ? 200 : hsv.hsvSaturation();
    const int value = hsv.value() < 80 ? 160 : hsv.value();
    // Hues within this many degrees of the selection's read as the selection.
    constexpr int kClearOfSelection = 40;
    const QColor avoidHsv = avoid.isValid() ? avoid.toHsv() : QColor();
    const int avoidHue = avoidHsv.isValid() && avoidHsv.hsvSaturation() >= 60 ? avoidHsv.hsvHue() : -1;
    auto nearSelection = [&](int hue) {
        if (avoidHue < 0)
            return false;
        const int d = std::abs(hue - avoidHue) % 360;
        return std::min(d, 360 - d) < kClearOfSelection;
    };
    // The index-th turn of those clear of the selection (a few turns in a row are never all near
    // it: the golden angle spreads them round the wheel).
    int hue = 0;
    for (int turn = 1, found = 0; found < index && turn < index * 8 + 16; ++turn) {
        hue = (std::max(0, hsv.hsvHue()) + int(std::lround(137.508 * turn))) % 360;
        if (!nearSelection(hue))
            ++found;
    }
    return QColor::fromHsv(hue, saturation, value);
}

QPen contourCurvePen(const QString& colour)
{
    return QPen(QBrush(QColor(colour)), 2, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
}

QPen traceCurvePen(const QString& colour, int index, const QString& selected)
{
    QPen pen = contourCurvePen(colour);
    pen.setColor(traceCurveColour(QColor(colour), index, QColor(selected)));
    return pen;
}
