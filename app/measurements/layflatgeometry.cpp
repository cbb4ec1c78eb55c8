/*
 * Computes the rotation that levels a fitted line, and turns a curve's points by it into a new
 * data container that replaces the old one.
 */
#include "layflatgeometry.h"

#include "geometry.h"

#include <QLineF>
#include <qcustomplot.h>

#include <cmath>

bool levellingAngle(double c0, double c1, double* angle)
{
    if (!std::isfinite(c0) || !std::isfinite(c1))
        return false;
    // The line's points at x = 0 and x = 1 turn the coefficients into a QLineF, so its angle to
    // the x axis can be measured.
    const QLineF line(QPointF(0, c0), QPointF(1, c0 + c1));
    const QLineF axis(QPointF(0, 0), QPointF(1, 0));
    double a = line.angleTo(axis);
    // QLineF angles treat y as pointing down, so slope 1 gives 45 here and, after the sign flip
    // below, −π/4. A falling line would wrap to 315, so the opposite turn, −45, is taken instead.
    if (a > 180)
        a = -axis.angleTo(line);
    const double result = a * (-M_PI / 180);
    if (!std::isfinite(result))
        return false;
    *angle = result;
    return true;
}

void rotateCurveData(QCPCurve* curve, QPointF centre, double angle)
{
    if (curve == nullptr)
        return;
    // Into new points, never in place: a band made on a worker may still read the old ones.
    const QSharedPointer<const QCPCurveDataContainer> old = curve->data();
    QVector<QCPCurveData> turned;
    turned.reserve(old->size());
    // Each point keeps its parameter t, and the points stay in their order.
    for (auto d = old->constBegin(); d != old->constEnd(); ++d) {
        const QPointF p =
            Algos::rotatePoint(float(centre.x()), float(centre.y()), float(angle), QPointF(d->key, d->value));
        turned.append(QCPCurveData(d->t, p.x(), p.y()));
    }
    auto data = QSharedPointer<QCPCurveDataContainer>::create();
    data->set(turned, true);
    curve->setData(data);
}
