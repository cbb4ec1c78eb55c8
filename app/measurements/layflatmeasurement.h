#pragma once

#include "measurement.h"

#include <rms.h>

class QMouseEvent;

// Levelling: the trace curves of the plot are rotated about the first selected point so that
// the least-squares line of the selection becomes horizontal. The plot's curve data change in
// place (not the traces); the angle and centre go out with setNewAngleAndCenterRot, then
// graphDataChanged, and the status shows the line as "Укладка готова: [c0, c1]". A selection
// without a finite line (a single point, every x the same) is refused with a status text and
// changes nothing.
class LayFlatBase : public Measurement
{
    Q_OBJECT
public:
    QString name() const override { return QStringLiteral("Выравнивание"); }
    QString valueText() const override;
    double value() const override { return 0.0; }
    QString groupName() const override { return QString(); }
    void setLabelLarge(bool) override {}
    void updateLabel() override {}
    void setHighlighted(bool) override {}

    // The line fitted over the current selection (not valid before the first fit).
    const Algos::RMS& line() const { return fitter; }
    // Once levelled, "Укладка готова: [сдвиг …, наклон …]": the line fitted before the turn, its
    // height at x = 0 in the unit in force (it follows a unit change) and its slope.
    QString statusReading() const override;

protected:
    // The base without reference points, the release handler connected, range selection on the
    // first curveCount curves.
    LayFlatBase(int type, PlotWidget* plot, int curveCount);

    // Left releases only.
    virtual void released() = 0;

    // Rotates the curves level by `fitter` about the first selected point and finishes; false
    // (status text, nothing changed) when the line is not finite. The angle and centre are
    // written through the targets when given and read back from them for the rotation.
    bool levelCurves(double* angleTarget = nullptr, QPointF* centreTarget = nullptr);

    int curveCount = 0;
    Algos::RMS fitter;
    bool levelled = false;
    double levelledInterceptMm = 0.0; // the fitted line's height at x = 0, millimetres
    double levelledSlope = 0.0;

private slots:
    void onMouseRelease(QMouseEvent* event);
};

// Levelling by one selected stretch, at the release that ends the drag.
class LayFlatMeasurement : public LayFlatBase
{
    Q_OBJECT
public:
    LayFlatMeasurement(PlotWidget* plot, int curveCount);
    void recalculate() override;
    // Hides the selection marker.
    void setupSelectionMarker() override;

protected:
    void released() override;
};

// Levelling by two selected stretches fitted with one line; the angle and centre are also
// written into the manager's storage.
class LayFlatByTwoMeasurement : public LayFlatBase
{
    Q_OBJECT
public:
    LayFlatByTwoMeasurement(PlotWidget* plot, int curveCount, double* angleTarget, QPointF* centreTarget);
    // "Выделите две линии" until two selections with curves exist.
    void recalculate() override;

protected:
    void released() override;

private:
    double* angleTarget = nullptr;
    QPointF* centreTarget = nullptr;
};

// The status text of a refused levelling.
extern const QString layFlatRefusedText;
