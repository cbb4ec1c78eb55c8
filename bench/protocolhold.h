#pragma once

// The longest time a protocol holds the window's thread: the report's prompts answered at once
// (the path `chosen`, every question "yes", no opener), `write` run once per iteration while a
// 5 ms timer ticks on the window's thread; the longest gap between ticks beyond those 5 ms is
// the counter "longest_hold_ms". A protocol that was not written fails the benchmark.

#include "desktopintegration.h"
#include "reportgenerator.h"
#include "reportsaving.h"

#include <QElapsedTimer>
#include <QTimer>
#include <QUrl>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <functional>

inline void measureProtocolHold(benchmark::State& state, const QString& chosen,
                                const std::function<void()>& write)
{
    reportPrompts().askSaveFileName = [&](QWidget*, const QString&, const QString&) { return chosen; };
    reportPrompts().ask = [](QWidget*, const QString&, const QString&) { return true; };
    reportPrompts().inform = [](QWidget*, const QString&, const QString&) {};
    reportPrompts().warn = [](QWidget*, const QString&, const QString&) {};
    setDesktopUrlOpener([](const QUrl&) { return false; });
    bool written = true;
    setReportMessageHandler([&](QWidget*, const ReportMessage& m) {
        written = written && m.kind == ReportMessage::Kind::Information;
    });
    double longestHold = 0;
    for (auto _ : state) {
        QElapsedTimer sinceTick;
        sinceTick.start();
        double hold = 0;
        QTimer ticker;
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            hold = std::max(hold, sinceTick.nsecsElapsed() / 1e6 - 5);
            sinceTick.restart();
        });
        ticker.start(5);
        write();
        hold = std::max(hold, sinceTick.nsecsElapsed() / 1e6 - 5);
        ticker.stop();
        longestHold = std::max(longestHold, hold);
    }
    if (!written)
        state.SkipWithError("a protocol was not written");
    state.counters["longest_hold_ms"] = longestHold;
    setReportMessageHandler(nullptr);
    setDesktopUrlOpener(nullptr);
    resetReportPrompts();
}
