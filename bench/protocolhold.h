#pragma once

// The longest time a protocol holds the window's thread: the report's prompts answered at once
// (the path `chosen`, every question "yes", no opener), `write` run once per iteration while a
// 5 ms timer ticks on the window's thread, then the events the protocol left queued (the plot
// drawn again out of the report's mode) for `settleMs` more. The longest gap between ticks
// beyond those 5 ms is "longest_hold_ms"; in the same way "longest_own_ms" is that gap less the
// time the thread waited for a core, and "longest_cpu_ms" the thread's processor time in its
// busiest gap (what the window manager's ping sees the window not answer). A protocol that was
// not written fails the benchmark.

#include "desktopintegration.h"
#include "reportgenerator.h"
#include "reportsaving.h"
#include "timingapp.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <functional>

// The reports' templates of the source tree copied into reports/ of the current folder.
inline void copyReportTemplates()
{
    const QDir source(QStringLiteral(ZN_SOURCE_DIR "/reports"));
    QDir().mkpath(QStringLiteral("reports"));
    for (const QString& name : source.entryList(QDir::Files))
        QFile::copy(source.filePath(name), QStringLiteral("reports/") + name);
}

// A scratch folder with the templates, the current one while it lives.
struct ScratchReportsFolder {
    ScratchReportsFolder()
    {
        QDir::setCurrent(folder.path());
        copyReportTemplates();
    }
    ~ScratchReportsFolder() { QDir::setCurrent(previous); }
    QTemporaryDir folder;
    const QString previous = QDir::currentPath();
};

inline void measureProtocolHold(benchmark::State& state, const QString& chosen,
                                const std::function<void()>& write, int settleMs = 0)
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
    double longestHold = 0, longestOwn = 0, longestCpu = 0;
    for (auto _ : state) {
        OwnTimer sinceTick;
        auto tick = [&] {
            longestHold = std::max(longestHold, sinceTick.wallMs() - 5);
            longestOwn = std::max(longestOwn, sinceTick.ownMs() - 5);
            longestCpu = std::max(longestCpu, sinceTick.cpuMs());
            sinceTick.restart();
        };
        QTimer ticker;
        QObject::connect(&ticker, &QTimer::timeout, tick);
        ticker.start(5);
        write();
        QElapsedTimer settling;
        settling.start();
        while (settling.elapsed() < settleMs)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
        tick();
        ticker.stop();
    }
    if (!written)
        state.SkipWithError("a protocol was not written");
    state.counters["longest_hold_ms"] = longestHold;
    state.counters["longest_own_ms"] = longestOwn;
    state.counters["longest_cpu_ms"] = longestCpu;
    setReportMessageHandler(nullptr);
    setDesktopUrlOpener(nullptr);
    resetReportPrompts();
}
