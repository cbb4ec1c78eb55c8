#pragma once

// Helpers shared by the plot tests: a laid-out plot of known size, real mouse events and what the
// plot shows.

#include <QApplication>
#include <QMouseEvent>
#include <QPoint>

#include <qcustomplot.h>

namespace PlotTest
{

// Lays the plot out at 600 x 400 pixels with both default axes running 0 to 100.
inline void layOut(QCustomPlot& plot)
{
    plot.resize(600, 400);
    plot.setViewport(QRect(0, 0, 600, 400)); // a hidden widget gets no resize event
    plot.xAxis->setRange(0, 100);
    plot.yAxis->setRange(0, 100);
    plot.replot();
}

inline QPoint pixelOf(const QCustomPlot& plot, double x, double y)
{
    return QPoint(qRound(plot.xAxis->coordToPixel(x)), qRound(plot.yAxis->coordToPixel(y)));
}

inline void send(QWidget* w, QEvent::Type type, const QPoint& pos, Qt::MouseButton button,
                 Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QMouseEvent event(type, QPointF(pos), QPointF(w->mapToGlobal(pos)), button, buttons, modifiers);
    QApplication::sendEvent(w, &event);
}

inline void move(QWidget* w, const QPoint& pos, Qt::MouseButtons buttons = Qt::NoButton)
{
    send(w, QEvent::MouseMove, pos, Qt::NoButton, buttons);
}

inline void press(QWidget* w, const QPoint& pos)
{
    send(w, QEvent::MouseButtonPress, pos, Qt::LeftButton, Qt::LeftButton);
}

inline void release(QWidget* w, const QPoint& pos)
{
    send(w, QEvent::MouseButtonRelease, pos, Qt::LeftButton, Qt::NoButton);
}

// A press, moves in steps of a few pixels, and (optionally) the release.
inline void drag(QWidget* w, const QPoint& from, const QPoint& to, bool releaseAtEnd = true)
{
    press(w, from);
    const int steps = 5;
    for (int i = 1; i <= steps; ++i)
        move(w, from + (to - from) * i / steps, Qt::LeftButton);
    if (releaseAtEnd)
        release(w, to);
}

// The plot as the screen shows it after a replot (the cached picture), or as an export draws it.
inline QImage shown(QCustomPlot& plot, bool screen)
{
    if (!screen)
        return plot.toPixmap().toImage();
    plot.replot();
    return plot.grab().toImage();
}

} // namespace PlotTest
