#pragma once

// A click on a plot at a point of its axes, as the operator makes it: a move onto the point
// (twice: the first may only make the selection marker), a press and a release (header only).

#include <qcustomplot.h>

#include <QApplication>
#include <QMouseEvent>
#include <QPointF>

inline void clickAt(QCustomPlot* plot, QPointF coord)
{
    const QPoint px(qRound(plot->xAxis->coordToPixel(coord.x())),
                    qRound(plot->yAxis->coordToPixel(coord.y())));
    for (int i = 0; i < 2; ++i) {
        QMouseEvent mv(QEvent::MouseMove, px, plot->mapToGlobal(px), Qt::NoButton, Qt::NoButton,
                       Qt::NoModifier);
        QApplication::sendEvent(plot, &mv);
    }
    QMouseEvent press(QEvent::MouseButtonPress, px, plot->mapToGlobal(px), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(plot, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, px, plot->mapToGlobal(px), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(plot, &release);
}
