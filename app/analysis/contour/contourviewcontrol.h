#pragma once

#include "contourview.h"

#include <QMetaObject>
#include <QObject>
#include <QPoint>
#include <QVector>

#include <functional>
#include <optional>

namespace Ui
{
class ContourAnalisisWidget;
}

class QCPCurve;
class QPushButton;

// The view of a contour window's plot: the scale panel's buttons (pan, scale along x or y with
// the wheel, the full view), middle-button panning and the equal-scale fit of the curves. It
// changes how the plot shows the contour, never what the contour is.
class ContourViewControl : public QObject
{
    Q_OBJECT
public:
    // `curves` are the window's trace curves (read at every wheel step).
    ContourViewControl(Ui::ContourAnalisisWidget* ui, const QVector<QCPCurve*>* curves, QObject* parent);

    // The curves' full view at equal scale; the ranges stay without points to show. The plot is
    // drawn now, or with `drawLater` in an event of its own (a window being shown draws a long
    // trace apart from the work that made and showed it). Whether there were points to fit.
    bool resetScale(bool drawLater = false);
    // The view as it stands, its axes laid out and its labels placed now, drawn in an event of
    // its own: a tab shown again, or at a unit change's end (its ranges took the new unit).
    void redrawLater();
    // A unit change keeps the stretch of the part in view: the view in force when it begins
    // (ranges in a unit of `perMicrometre` per micrometre), or, when the operator left the view
    // as the last unit change showed it, the stretch that change kept, so a change there and
    // back shows the same view. `showKeptStretch` shows it in the unit now in force at equal
    // scale on the plot's rectangle as laid out then, drawn later as redrawLater.
    void beginUnitChange(double perMicrometre);
    void showKeptStretch(double perMicrometre);

protected:
    // Middle-button panning on the plot.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void startViewMode(QPushButton* button, const char* logText, int interactions, Qt::CursorShape cursor,
                       QMetaObject::Connection* slot, std::function<void(int)> wheel);
    void endViewMode(QMetaObject::Connection* slot);
    void scaleAxesByWheel(bool xAxis, int delta);

    Ui::ContourAnalisisWidget* ui;
    const QVector<QCPCurve*>* curves;
    bool panActive = false;
    QPoint panLastPos;
    QMetaObject::Connection panWheel, xWheel, yWheel;
    std::optional<Extent> keptStretch; // micrometres
    std::optional<Extent> lastShown;   // micrometres: the view the last unit change left
    double keptAspect = 1.0;           // y's scale to x's in the kept stretch
};
