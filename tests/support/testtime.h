#pragma once

// How long a test waits for a condition: a limit that grows with the machine's slowness, never a
// time the verdict depends on. `tests/run_in_scratch.sh` sets ZN_TEST_TIME_SCALE for each test
// from the sanitizer it was built with and the machine's load per core at its start; a wait
// still ends as soon as its condition holds, so the scale costs time only where a test fails.
//
// Every test file gets this header first (`zn_add_test`, cmake/ZnTesting.cmake): QtTest's
// QTRY_* macros take their limits through `zn::test::waitLimit`, and the other waits (a
// QSignalSpy's, a process's, QTest::qWaitFor) are written with it.

#include <QtGlobal>
#include <QtTest/qtestcase.h>

#include <algorithm>
#include <climits>

namespace zn::test
{

// The slowness factor, 1 on a quiet machine without a sanitizer.
inline double timeScale()
{
    static const double scale = [] {
        bool ok = false;
        const double v = qEnvironmentVariable("ZN_TEST_TIME_SCALE").toDouble(&ok);
        return ok && v >= 1.0 ? std::min(v, 100.0) : 1.0;
    }();
    return scale;
}

// A wait's limit of `ms` milliseconds on a quiet machine, scaled.
inline int waitLimit(int ms)
{
    return int(std::min(double(ms) * timeScale(), double(INT_MAX / 4)));
}

} // namespace zn::test

// QtTest's loop behind QTRY_VERIFY, QTRY_COMPARE and their _WITH_TIMEOUT forms, with the limit
// scaled (it polls every 50 ms and sleeps in between, processing events).
#undef QTRY_IMPL
#define QTRY_IMPL(expr, timeout)                                                                             \
    const int qt_test_timeoutValue = zn::test::waitLimit(timeout);                                           \
    const int qt_test_step = qt_test_timeoutValue < 350 ? qt_test_timeoutValue / 7 + 1 : 50;                 \
    {                                                                                                        \
        QTRY_LOOP_IMPL((expr), qt_test_timeoutValue, qt_test_step);                                          \
    }                                                                                                        \
    QTRY_TIMEOUT_DEBUG_IMPL((expr), qt_test_timeoutValue, qt_test_step)
