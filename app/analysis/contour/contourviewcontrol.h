#pragma once

#include <QMetaObject>
#include <QObject>
#include <QPoint>
#include <QVector>

#include <functional>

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
    // trace apart from the work that made and showed it).
    void resetScale(bool drawLater = false);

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
};
