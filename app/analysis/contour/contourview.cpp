#include "contourview.h"

#include <qcustomplot.h>

#include <algorithm>
#include <cmath>

std::optional<Extent> curvesExtent(QCustomPlot* plot)
{
    bool any = false;
    Extent e;
    for (int i = 0; i < plot->plottableCount(); ++i) {
        auto* curve = qobject_cast<QCPCurve*>(plot->plottable(i));
        if (!curve)
            continue;
        for (const QCPCurveData& p : *curve->data()) {
            if (!std::isfinite(p.key) || !std::isfinite(p.value))
                continue;
            if (!any) {
                e = {p.key, p.key, p.value, p.value};
                any = true;
                continue;
            }
            e.minX = std::min(e.minX, p.key);
            e.maxX = std::max(e.maxX, p.key);
            e.minY = std::min(e.minY, p.value);
            e.maxY = std::max(e.maxY, p.value);
        }
    }
    if (!any)
        return std::nullopt;
    return e;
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

double wheelScaleFactor(double zoomFactor, int delta)
{
    return std::pow(zoomFactor, delta / 120.0);
}

QString numberedRowText(int n, const QString& name)
{
    return QString::number(n) + QStringLiteral(" ") + name;
}

QColor traceCurveColour(const QColor& base, int index)
{
    const QColor first = base.isValid() ? base : QColor(Qt::black);
    if (index <= 0)
        return first;
    QColor hsv = first.toHsv();
    // A grey has no hue to turn: it gets the saturation of a plain colour first.
    const int saturation = hsv.hsvSaturation() < 60 ? 200 : hsv.hsvSaturation();
    const int value = hsv.value() < 80 ? 160 : hsv.value();
    const int hue = (std::max(0, hsv.hsvHue()) + int(std::lround(137.508 * index))) % 360;
    return QColor::fromHsv(hue, saturation, value);
}
