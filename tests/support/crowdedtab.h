#pragma once

// A crowded contour tab, as an operator makes it with the mouse: one trace (0 … 100 mm, a slow
// wave with a fine ripple) with one "Отклонение от прямой" over 10 … 90 mm, its band placed under
// the trace, and 26 "Высота" along it: 27 measurements with their labels. The benchmarks time
// roads on it; the label tests judge what it shows (header only: link the contour window).

#include "contouranalisiswidget.h"
#include "contourtrace.h"
#include "curvesready.h"
#include "measurement.h"
#include "measurementsmanager.h"
#include "plotwidget.h"
#include "settings.h"

#include <QApplication>
#include <QLocale>
#include <QMouseEvent>
#include <QSize>

#include <cmath>
#include <functional>
#include <memory>

// The benchmarks' contour trace of `points` points, raised by `shift` µm.
inline std::unique_ptr<ContourTrace> makeWaveTrace(int points, double shift = 0.0)
{
    auto t = std::make_unique<ContourTrace>();
    t->preparedPoints = true;
    for (int i = 0; i < points; ++i) {
        const double x = 100000.0 * i / (points - 1); // 0 … 100 mm in µm
        QVector<double> row = {x, shift + 2000.0 * std::sin(x / 7000.0) + 5.0 * std::sin(x / 13.0), 0.0};
        t->appendPoint(row);
    }
    t->postProcess();
    return t;
}

// The trace's height in mm at x mm (unshifted).
inline double traceHeight(double x)
{
    return 2.0 * std::sin(x * 1000.0 / 7000.0) + 0.005 * std::sin(x * 1000.0 / 13.0);
}

inline void send(QWidget* to, QEvent::Type type, QPoint pos, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    QMouseEvent e(type, QPointF(pos), QPointF(to->mapToGlobal(pos)), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(to, &e);
}

class CrowdedTab
{
public:
    // The tab on `trace` (which outlives it) at `size`, in `parent` when given; it owns its window.
    // Without `crowded` the tab is left empty, for a caller that makes its own measurements.
    CrowdedTab(ContourTrace* trace, QSize size, QWidget* parent = nullptr, bool crowded = true)
    {
        window = new ContourAnalisisWidget(nullptr, false);
        if (parent)
            window->setParent(parent);
        window->resize(size);
        window->setTraces({trace});
        window->show();
        waitForCurves(*window);
        plot = window->plot();
        manager = window->measurementsManager();
        plot->replot();
        if (!crowded)
            return;
        manager->setMode(M_RMSE, true, false, QString());
        drag(10, 90);
        QApplication::processEvents();
        click(pixelOf(50, -2.6));
        for (int i = 0; i < 26; ++i)
            addHeight(12.0 + 2.9 * i);
        QApplication::processEvents();
    }
    ~CrowdedTab() { delete window; }
    CrowdedTab(const CrowdedTab&) = delete;
    CrowdedTab& operator=(const CrowdedTab&) = delete;

    // What a test of crowded tabs starts from (its initTestCase): the Russian locale, millimetres,
    // angles in degrees, minutes and seconds.
    static void startSettings()
    {
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
        qRegisterMetaType<Measurement*>("Measurement*");
        Settings::instance().axis_unit = 0;
        Settings::instance().angles_in_deg = false;
    }
    // The display unit changed as the settings dialog changes it; the tab takes it on its own
    // time (the window's unitPending() tells when).
    void setUnit(int unit)
    {
        Settings::instance().axis_unit = unit;
        window->recalcAllMeasurements();
    }

    QPoint pixelOf(double x, double y) const
    {
        return QPoint(qRound(plot->xAxis->coordToPixel(x)), qRound(plot->yAxis->coordToPixel(y)));
    }
    void settle(QPoint at)
    {
        send(plot, QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton);
        send(plot, QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton);
        QApplication::processEvents();
    }
    void click(QPoint at)
    {
        settle(at);
        send(plot, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
        send(plot, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
        QApplication::processEvents();
    }
    // A drag along the trace from x `a` to `b` (mm) in 16 moves; `pressed` runs after the press,
    // `moved` after the last move, before the release (a benchmark's timing of the moves).
    void drag(double a, double b, const std::function<void()>& pressed = {},
              const std::function<void()>& moved = {})
    {
        dragBetween(pixelOf(a, traceHeight(a)), pixelOf(b, traceHeight(b)), pressed, moved);
    }
    // The same drag between two pixels.
    void dragBetween(QPoint from, QPoint to, const std::function<void()>& pressed = {},
                     const std::function<void()>& moved = {})
    {
        settle(from);
        send(plot, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
        QApplication::processEvents();
        if (pressed)
            pressed();
        for (int i = 1; i <= 16; ++i) {
            send(plot, QEvent::MouseMove, from + (to - from) * i / 16, Qt::NoButton, Qt::LeftButton);
            QApplication::processEvents();
        }
        if (moved)
            moved();
        send(plot, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
        QApplication::processEvents();
    }
    // A height from the trace at x to the trace 1.4 mm on, its value placed right of both.
    void addHeight(double x)
    {
        manager->setMode(M_VERTICAL_DISTANCE, true, false, QString());
        click(pixelOf(x, traceHeight(x)));
        click(pixelOf(x + 1.4, traceHeight(x + 1.4)));
        click(pixelOf(x + 2.0, (traceHeight(x) + traceHeight(x + 1.4)) / 2));
    }
    // The measurement in progress or last made, deleted as the operator does it.
    void removeCurrent()
    {
        if (Measurement* m = manager->current())
            window->deleteMeasurement(m->id());
        manager->setMode(M_NONE, true, false, QString());
        QApplication::processEvents();
    }

    ContourAnalisisWidget* window = nullptr;
    PlotWidget* plot = nullptr;
    MeasurementsManager* manager = nullptr;
};
