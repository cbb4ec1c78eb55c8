#pragma once

// A contour window's curves of long traces are made on a worker after `setTraces`: a test or
// benchmark that measures on them first waits until they are there.

#include "contouranalisiswidget.h"
#include "testtime.h"

#include <QApplication>
#include <QElapsedTimer>

inline void waitForCurves(ContourAnalisisWidget& window)
{
    QElapsedTimer waited;
    waited.start();
    QApplication::processEvents();
    while (window.unitPending() && waited.elapsed() < zn::test::waitLimit(60000))
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
}
