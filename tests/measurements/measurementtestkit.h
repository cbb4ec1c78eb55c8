#pragma once

// Shared by the measurement tests: an offscreen contour plot of known size and ranges, real
// mouse events (drags move in steps of at least 4 px: 3 px or less is a click for the plot
// library), settings set for one test, the log lines written since a mark, and a seam that
// answers a modal dialog from a timer.

#include "plotwidget.h"

#include <logger.h>
#include <settings.h>

#include <QApplication>
#include <QFile>
#include <QLocale>
#include <QMouseEvent>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QVector>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

namespace MeasurementTest
{

// Points from a to b, n of them (n ≥ 2), evenly spaced, both ends included.
inline QVector<QPointF> linePoints(QPointF a, QPointF b, int n)
{
    QVector<QPointF> pts;
    pts.reserve(n);
    for (int i = 0; i < n; ++i)
        pts.append(a + (b - a) * (double(i) / (n - 1)));
    return pts;
}

// Several polylines joined into one contour (the joints appear once).
inline QVector<QPointF> joined(std::initializer_list<QVector<QPointF>> parts)
{
    QVector<QPointF> all;
    for (const QVector<QPointF>& p : parts)
        for (const QPointF& q : p)
            if (all.isEmpty() || all.last() != q)
                all.append(q);
    return all;
}

// A laid-out offscreen plot (600 x 400 px) with fixed axis ranges and one contour curve.
// The curve is selectable as a whole, as the contour window leaves its trace curves.
class ContourPlot
{
public:
    explicit ContourPlot(const QVector<QPointF>& contour = {}, QRectF range = QRectF(0, 0, 10, 10),
                         int interactions = QCP::iRangeZoom | PlotWidget::iRangeSelection)
    {
        plot.resize(600, 400);
        plot.setViewport(QRect(0, 0, 600, 400)); // a hidden widget gets no resize event
        plot.xAxis->setRange(range.left(), range.right());
        plot.yAxis->setRange(range.top(), range.bottom());
        plot.setInteractions(interactions);
        if (!contour.isEmpty())
            curve = addCurve(contour);
        plot.replot();
    }

    QCPCurve* addCurve(const QVector<QPointF>& points)
    {
        auto* c = new QCPCurve(plot.xAxis, plot.yAxis);
        QVector<double> t, x, y;
        for (int i = 0; i < points.size(); ++i) {
            t << i;
            x << points[i].x();
            y << points[i].y();
        }
        c->setData(t, x, y, true);
        c->setSelectable(QCP::stWhole);
        return c;
    }

    QPoint pixelOf(double x, double y) const
    {
        return QPoint(qRound(plot.xAxis->coordToPixel(x)), qRound(plot.yAxis->coordToPixel(y)));
    }
    QPoint pixelOf(QPointF p) const { return pixelOf(p.x(), p.y()); }
    // Plot coordinates of a pixel.
    QPointF coordOf(QPoint px) const
    {
        return QPointF(plot.xAxis->pixelToCoord(px.x()), plot.yAxis->pixelToCoord(px.y()));
    }

    void send(QEvent::Type type, QPoint pos, Qt::MouseButton button, Qt::MouseButtons buttons)
    {
        QMouseEvent event(type, QPointF(pos), QPointF(plot.mapToGlobal(pos)), button, buttons,
                          Qt::NoModifier);
        QApplication::sendEvent(&plot, &event);
    }
    void move(QPoint pos, Qt::MouseButtons buttons = Qt::NoButton)
    {
        send(QEvent::MouseMove, pos, Qt::NoButton, buttons);
    }
    void press(QPoint pos, Qt::MouseButton button = Qt::LeftButton)
    {
        send(QEvent::MouseButtonPress, pos, button, button);
    }
    void release(QPoint pos, Qt::MouseButton button = Qt::LeftButton)
    {
        send(QEvent::MouseButtonRelease, pos, button, Qt::NoButton);
    }
    // Moves there twice (the marker snaps after the plot's own move handlers, so a second move
    // lets them see the snapped point), then presses and releases in place.
    void click(QPoint pos, Qt::MouseButton button = Qt::LeftButton)
    {
        settle(pos);
        press(pos, button);
        release(pos, button);
    }
    // Two moves to the same place: handlers that read the selection marker see it there.
    void settle(QPoint pos)
    {
        move(pos);
        move(pos);
    }
    // A press at `from`, moves towards `to` in steps of at least 4 px (the last move repeated
    // so the marker has snapped there), and the release when asked.
    void drag(QPoint from, QPoint to, bool releaseAtEnd = true)
    {
        settle(from);
        press(from);
        const QPoint d = to - from;
        const int steps = std::max(1, std::min(8, d.manhattanLength() / 4));
        for (int i = 1; i <= steps; ++i)
            move(from + d * i / steps, Qt::LeftButton);
        move(to, Qt::LeftButton);
        if (releaseAtEnd)
            release(to);
    }

    PlotWidget plot;
    QCPCurve* curve = nullptr;
};

// Sets the measurement settings for one test and restores them afterwards (not saved).
class ScopedSettings
{
public:
    ScopedSettings(int axisUnit, bool alternativeMeasurement)
        : oldUnit(Settings::instance().axis_unit), oldAlt(Settings::instance().alternative_measurement)
    {
        Settings::instance().axis_unit = axisUnit;
        Settings::instance().alternative_measurement = alternativeMeasurement;
    }
    ~ScopedSettings()
    {
        Settings::instance().axis_unit = oldUnit;
        Settings::instance().alternative_measurement = oldAlt;
    }

private:
    int oldUnit;
    bool oldAlt;
};

// The log lines written after construction, each without its time stamp ("INFO: text").
class LogTail
{
public:
    LogTail() : start(currentSize()) {}
    QStringList lines() const
    {
        QFile f(QString::fromStdString(logger.fileName()));
        QStringList out;
        if (!f.open(QIODevice::ReadOnly))
            return out;
        f.seek(start);
        const QStringList all = QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
        for (const QString& l : all) {
            const int cut = l.indexOf(QStringLiteral("] "));
            out << (cut >= 0 ? l.mid(cut + 2) : l);
        }
        return out;
    }
    // Only the texts of INFO lines.
    QStringList infoTexts() const
    {
        QStringList out;
        for (const QString& l : lines())
            if (l.startsWith(QStringLiteral("INFO: ")))
                out << l.mid(6);
        return out;
    }

private:
    static qint64 currentSize()
    {
        QFile f(QString::fromStdString(logger.fileName()));
        return f.exists() ? f.size() : 0;
    }
    qint64 start;
};

// Answers the next modal dialog: polls from a timer until a modal widget is active, then calls
// `answer` with it once (for example to fill a line edit and accept). Call before the code
// that opens the dialog; the seam gives up after timeoutMs.
inline void answerNextModal(std::function<void(QWidget*)> answer, int timeoutMs = 10000)
{
    auto* timer = new QTimer;
    auto elapsed = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, answer, elapsed, timeoutMs]() {
        *elapsed += 20;
        if (QWidget* w = QApplication::activeModalWidget()) {
            timer->stop();
            timer->deleteLater();
            answer(w);
        } else if (*elapsed > timeoutMs) {
            timer->stop();
            timer->deleteLater();
        }
    });
    timer->start(20);
}

// Russian number format as at start-up, for tests of widgets with spin boxes.
inline void useRussianLocale()
{
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
}

} // namespace MeasurementTest
