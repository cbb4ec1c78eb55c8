#pragma once

#include "errormeasurement.h"

#include <QPointF>
#include <QVector>

// Circularity against a circle of a radius the operator typed (in the display unit): the
// circle is placed where its radial error over the stretch is least, then moved vertically
// until it touches the stretch without enclosing a point. The radius follows changes of the
// display unit. While a stretch of kQuickSearchPoints points or more is being dragged, each
// move gets a short search from the last centre over an even sample of about that many points,
// then the seating over all of them (a close value that follows the cursor); the release that
// fixes the stretch runs the full search, whose value is the one kept.
class RDEMSpecified : public ErrorMeasurement
{
    Q_OBJECT
public:
    RDEMSpecified(PlotWidget* plot, int curveCount, double radius);
    void recalculate() override;
    QString groupName() const override
    {
        return QStringLiteral("Отклонения от окружности указанного радиуса");
    }
    // Converts the radius to the new display unit, then takes the new unit suffix.
    void applySettings() override;

    double radius() const { return givenRadius; }
    // Whether the value shown comes from a short search of a stretch still being dragged.
    bool isValueApproximate() const { return searchIsQuick; }

    static constexpr int kQuickSearchPoints = 20000;

private:
    double givenRadius = 0.0;
    // The centre searches depend only on the points and the radius: while the stretch is not
    // changed (the band being placed) the last centre is reused.
    QVector<QPointF> searchedPoints;
    double searchedRadius = 0.0;
    QPointF searchedCentre;
    QPointF fittedCentre; // before seating: where the next short search starts
    bool hasSearched = false;
    bool searchIsQuick = false;
};
