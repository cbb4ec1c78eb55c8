// The profile window on a long trace: opening a 10^6-point profile trace file until its curve,
// histogram, bearing ratio and parameter table (with its values) are shown, a cut-off change,
// a switch of the profile mode or of the median filter with one or three such traces open, a
// rebuild after a processing control changes and the profile protocol. While the file is
// read, the longest piece of work the GUI thread does for one event (a batch or the view
// following it) is reported as "max_gui_event_ms".
//
// BM_OpenMillionPointProfile measures the operator's first open: every iteration starts this
// program afresh as a child ("--cold-open <folder> <parameters> <mode> <median>"), which builds
// the window, opens the file once and prints how long the open took; nothing of an earlier open
// (allocator pools, mapped pages, started worker threads, filtered profiles) is in that process.
// The file is written once by the parent, so it is in the page cache as a file just saved or
// copied is.
// The arguments are the number of parameters shown (0 as in a fresh "settings.ini", 41 all of
// them), the display mode (1: the roughness profile) and the median filter (1: on).
// BM_OpenMillionPointProfileWarm opens again and again in one process.
#include "constants.h"
#include "desktopintegration.h"
#include "filedataprovider.h"
#include "plotwidget.h"
#include "processingchain.h"
#include "profileanalisiswidget.h"
#include "profilereport.h"
#include "profiletrace.h"
#include "protocolhold.h"
#include "reportgenerator.h"
#include "reportsaving.h"
#include "settings.h"
#include "timingapp.h"
#include "tracelist.h"
#include "tracestore.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QTreeWidget>
#include <QUrl>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <ctime>
#include <memory>
#include <sys/resource.h>

namespace
{

TimingApp* app()
{
    return static_cast<TimingApp*>(QCoreApplication::instance());
}

class Window : public ProfileAnalisisWidget
{
public:
    Window()
        : ProfileAnalisisWidget(
              nullptr, [] { return std::vector<PortDescription>{}; }, timing())
    {
    }
    static DeviceTiming timing()
    {
        DeviceTiming t;
        t.firstSearchMs = 3600000;
        return t;
    }
    void dataReadStarted() override
    {
        ProfileAnalisisWidget::dataReadStarted();
        app()->timing = true;
    }
    void dataReadFinished() override
    {
        if (!timeReadEnd)
            app()->timing = false;
        QElapsedTimer t;
        t.start();
        ProfileAnalisisWidget::dataReadFinished();
        finishMs = t.nsecsElapsed() / 1e6;
    }
    // True while the plots wait for curves built on a worker.
    bool curvesPending() const { return plotMain->replotsHeld(); }
    double finishMs = 0;
    bool timeReadEnd = false; // the timing goes on over the read's end and what follows it

protected:
    void showWarning(const QString&, const QString&) override {}
    void showCritical(const QString&, const QString&) override {}
};

// A profile file of `points` points and `repeats` repeat measurements of as many points each
// (the repeats a little shifted), in `dir` under `name`.
QString writeProfile(const QString& dir, int points, int repeats = 0, const QString& name = "long.txt")
{
    const QString path = dir + "/" + name;
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    QByteArray out = "trace_type:PROFILE\nspeed:0.5\nfilter:800\ncontroler_name:B\n"
                     "creation_date:05-03-2025 09:07:02\naddittional_trace_count:" +
                     QByteArray::number(repeats) + "\npoint_count:" + QByteArray::number(points) + "\n";
    for (int r = 0; r <= repeats; ++r) {
        if (r > 0)
            out += "trace_type:ADDITIONAL_TRACE\nspeed:0.5\nfilter:800\ncontroler_name:B\n"
                   "creation_date:05-03-2025 09:08:40\npoint_count:" +
                   QByteArray::number(points) + "\n";
        for (int i = 0; i < points; ++i) {
            const double x = i * 0.05; // 50 mm at 0.05 µm
            const double y = 2 * std::sin(x / 300.0) + 0.5 * std::sin((x + 3.0 * r) / 37.0);
            out += QByteArray::number(x, 'g', 10) + '\t' + QByteArray::number(y, 'g', 10) + "\t\n";
            if (out.size() > (1 << 20)) {
                f.write(out);
                out.clear();
            }
        }
    }
    f.write(out);
    return path;
}

// The settings of every open: the display mode `mode` (0 primary, 1 roughness, 2 waviness
// profile), the median filter on or off, the second filter length, and the first `parameters`
// names of the parameter list shown in the table.
void configureSettings(int parameters, int mode = 0, bool median = false)
{
    Settings& s = Settings::instance();
    s.profile_filter_mode = mode;
    s.meadian_filter = median;
    s.spinbox_filter_length_index = 2;
    s.enabledParams.clear();
    s.disabledParams.clear();
    int shown = 0, hidden = 0;
    for (const QString& name : profileParamNames) {
        if (shown < parameters)
            s.enabledParams.insert(shown++, name);
        else
            s.disabledParams.insert(hidden++, name);
    }
    s.enabled_params_count = shown;
    s.disabled_params_count = hidden;
    s.save();
}

struct Fixture {
    QString path;
    std::unique_ptr<Window> window;
    // The window on the file `path`, in the current folder.
    explicit Fixture(const QString& file) : path(file)
    {
        window.reset(new Window);
        // ZN_BENCH_WINDOW=1600x1000 (or 1024x768) sizes the window as an operator's screen does.
        const QStringList size = qEnvironmentVariable("ZN_BENCH_WINDOW", "1400x900").split('x');
        window->resize(size.value(0).toInt() > 0 ? size.value(0).toInt() : 1400,
                       size.value(1).toInt() > 0 ? size.value(1).toInt() : 900);
        window->show();
        QCoreApplication::processEvents();
    }
    // Reads the file and waits until the read's end has shown everything, the curves and the
    // parameter table's values included (a long trace's are made away from the window's thread).
    void open()
    {
        QSignalSpy done(window.get(), &ProfileAnalisisWidget::unlockButtons);
        QSignalSpy shown(window->traceList(), &TraceList::parametersShown);
        window->setDataProvider(new FileDataProvider(path));
        window->startReading(AT_PROFILE);
        done.wait(120000);
        if (shown.isEmpty())
            shown.wait(120000);
        QElapsedTimer t;
        t.start();
        while (window->curvesPending() && t.elapsed() < 120000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QCoreApplication::processEvents();
    }
    // False when the open did not end with the trace selected and its parameters computed.
    bool opened() const
    {
        TraceList* list = window->traceList();
        auto* trace = dynamic_cast<const ProfileTrace*>(window->store().selected());
        if (!trace || !list->form())
            return false;
        // Asking for one value computes them all when they are not at hand.
        const Settings& s = Settings::instance();
        const bool named = s.enabled_params_count > 0 &&
                           !window->session().paramText(trace->id, s.enabledParams.value(0)).isEmpty();
        return (named || s.enabled_params_count == 0) && trace->paramsCurrent();
    }
    // Removes every trace once the file writes of cut-off changes have ended: the next open
    // reads the file as written, so the gate finds no change made behind its back to ask about.
    void clear()
    {
        window->session().waitForWrites();
        for (const AbstractTrace* t : window->traces())
            window->traceList()->removeTrace(t);
    }
};

// The folder of the warm benchmarks (and of the file every child opens).
QTemporaryDir& scratch()
{
    static QTemporaryDir dir;
    return dir;
}

QString longProfile()
{
    static const QString path = writeProfile(scratch().path(), 1000000);
    return path;
}

std::unique_ptr<Fixture>& warmFixture()
{
    static std::unique_ptr<Fixture> f;
    return f;
}

Fixture& fixture()
{
    std::unique_ptr<Fixture>& f = warmFixture();
    if (!f) {
        QDir::setCurrent(scratch().path());
        configureSettings(0);
        f.reset(new Fixture(longProfile()));
    }
    return *f;
}

// CPU time of the whole process (all its threads) so far: on a loaded machine the wall time
// also counts the waits for a core.
double processCpuMs()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
}

// The child of a cold open: the window in a fresh process, one open, the figures on stdout.
int coldOpenChild(const QString& folder, int parameters, int mode, bool median)
{
    QDir::setCurrent(folder);
    configureSettings(parameters, mode, median);
    Fixture f(QDir(folder).filePath("long.txt"));
    app()->maxEventMs = 0;
    const double cpuBefore = processCpuMs();
    QElapsedTimer t;
    t.start();
    f.open();
    const double ms = t.nsecsElapsed() / 1e6;
    const double cpu = processCpuMs() - cpuBefore;
    if (!f.opened()) {
        std::fprintf(stderr, "the read did not end with the trace selected and its parameters\n");
        return 1;
    }
    std::printf("cold-open %.3f %.3f %.3f %.3f\n", ms, app()->maxEventMs, f.window->finishMs, cpu);
    std::fflush(stdout);
    f.window.reset();
    return 0;
}

void BM_OpenMillionPointProfile(benchmark::State& state)
{
    const QString file = longProfile();
    const int parameters = int(state.range(0));
    const int mode = int(state.range(1));
    const int median = int(state.range(2));
    double worst = 0, finish = 0, cpu = 0;
    for (auto _ : state) {
        // A folder of its own for every child: its settings and log start as an operator's do.
        QTemporaryDir folder;
        QFile::link(file, folder.filePath("long.txt"));
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.setWorkingDirectory(folder.path());
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--cold-open"), folder.path(), QString::number(parameters),
                     QString::number(mode), QString::number(median)});
        child.waitForFinished(300000);
        const QList<QByteArray> figures = child.readAllStandardOutput().trimmed().split(' ');
        if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0 || figures.size() != 5 ||
            figures[0] != "cold-open") {
            state.SkipWithError("the child's open failed");
            break;
        }
        state.SetIterationTime(figures[1].toDouble() / 1000);
        worst = std::max(worst, figures[2].toDouble());
        finish += figures[3].toDouble();
        cpu += figures[4].toDouble();
    }
    const double runs = std::max<double>(1, double(state.iterations()));
    state.counters["max_gui_event_ms"] = worst;
    // The end of the read on the GUI thread: processed curve, repeats, parameters, plots.
    state.counters["read_end_ms"] = finish / runs;
    // CPU time of all the child's threads during the open.
    state.counters["cpu_ms"] = cpu / runs;
}
// Arguments: parameters shown, display mode (0 primary, 1 roughness), median filter (1 on).
BENCHMARK(BM_OpenMillionPointProfile)
    ->Args({0, 0, 0})
    ->Args({41, 0, 0})
    ->Args({41, 1, 0})
    ->Args({41, 0, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(5);

void BM_OpenMillionPointProfileWarm(benchmark::State& state)
{
    Fixture& f = fixture();
    double worst = 0, finish = 0;
    for (auto _ : state) {
        app()->maxEventMs = 0;
        f.open();
        const bool ok = f.opened();
        worst = std::max(worst, app()->maxEventMs);
        finish += f.window->finishMs;
        state.PauseTiming();
        if (!ok)
            state.SkipWithError("the read did not end with the trace selected");
        f.clear();
        state.ResumeTiming();
    }
    state.counters["max_gui_event_ms"] = worst;
    state.counters["read_end_ms"] = finish / std::max<double>(1, double(state.iterations()));
}
BENCHMARK(BM_OpenMillionPointProfileWarm)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// True when every trace of the window has the chain of `c` (the new curve is then shown).
bool chainsShown(Fixture& f, int mode, bool median);

// The operator opens a 10^6-point file with the first argument's number of such traces already
// open, in the display mode of the second argument (0 primary, 1 roughness, 2 waviness profile),
// 41 parameters shown. The time is until the new trace is selected, its curve shows its profile
// and the table its values. "longest_ms" is the longest piece of work the window's thread did for
// one event over the whole open, the start of the read and its end included (what the operator
// feels as a held window); "longest_cpu_ms" is the same in the window thread's CPU time, which a
// loaded machine does not stretch.
void BM_OpenHold(benchmark::State& state)
{
    Fixture& f = fixture();
    const int loaded = int(state.range(0));
    const int mode = int(state.range(1));
    configureSettings(41, mode);
    f.window->profileModeComboBox->setCurrentIndex(mode);
    f.window->medianFilterCheckBox->setChecked(false);
    for (int i = 0; i < loaded; ++i)
        f.open();
    if (f.window->traces().size() != loaded) {
        state.SkipWithError("the traces were not opened");
        return;
    }
    double longest = 0, longestCpu = 0, longestOwn = 0;
    for (auto _ : state) {
        app()->start();
        app()->timing = false;
        f.window->timeReadEnd = true;
        QSignalSpy done(f.window.get(), &ProfileAnalisisWidget::unlockButtons);
        QSignalSpy shown(f.window->traceList(), &TraceList::parametersShown);
        QElapsedTimer t;
        t.start();
        app()->timing = true;
        // The operator's choice of the file starts the read on the window's thread.
        const OwnTimer start;
        f.window->setDataProvider(new FileDataProvider(f.path));
        f.window->startReading(AT_PROFILE);
        longest = std::max(longest, start.wallMs());
        longestCpu = std::max(longestCpu, start.cpuMs());
        longestOwn = std::max(longestOwn, start.ownMs());
        done.wait(120000);
        if (shown.isEmpty())
            shown.wait(120000);
        // Whatever the read's end left to do (the curve built away, the replot, the table) is
        // part of the open.
        while ((!chainsShown(f, mode, false) || f.window->curvesPending()) && t.elapsed() < 120000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QCoreApplication::processEvents();
        app()->timing = false;
        f.window->timeReadEnd = false;
        state.SetIterationTime(t.nsecsElapsed() / 1e9);
        longest = std::max(longest, app()->maxEventMs);
        longestCpu = std::max(longestCpu, app()->maxEventCpuMs);
        longestOwn = std::max(longestOwn, app()->maxEventOwnMs);
        state.PauseTiming();
        const bool ok = f.opened() && chainsShown(f, mode, false) && !f.window->curvesPending();
        const AbstractTrace* opened = f.window->store().selected();
        f.window->session().waitForWrites();
        if (opened)
            f.window->traceList()->removeTrace(opened);
        if (!ok)
            state.SkipWithError("the open did not end with the trace shown and its parameters");
        state.ResumeTiming();
    }
    state.counters["longest_ms"] = longest;
    state.counters["longest_cpu_ms"] = longestCpu;
    state.counters["longest_own_ms"] = longestOwn;
    f.clear();
    f.window->profileModeComboBox->setCurrentIndex(0);
    configureSettings(0);
}
// Arguments: traces already open; display mode (0 primary, 1 roughness, 2 waviness).
BENCHMARK(BM_OpenHold)
    ->ArgsProduct({{1, 3}, {0, 1, 2}})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);

// The operator opens a file the window has not opened before (a new name every time; its bytes
// are in the page cache, as a file just copied is), with a 10^6-point main trace and, with the
// first argument 2, two repeat measurements of 10^6 points each, in the display mode of the
// second argument (0 primary, 1 roughness, 2 waviness), 41 parameters shown, no other trace
// open. The time is until the trace is selected, every curve (the repeats' included) shows its
// profile and the table its values. "longest_ms" is the longest piece of work the window's
// thread did for one event or for the start of the read, "longest_own_ms" the same less the
// time the thread waited for a core meanwhile, "longest_cpu_ms" in its CPU time.
void BM_OpenHoldCold(benchmark::State& state)
{
    Fixture& f = fixture();
    const int repeats = int(state.range(0));
    const int mode = int(state.range(1));
    configureSettings(41, mode);
    f.window->profileModeComboBox->setCurrentIndex(mode);
    f.window->medianFilterCheckBox->setChecked(false);
    f.clear();
    static const QString withRepeats = writeProfile(scratch().path(), 1000000, 2, "repeats.txt");
    const QString source = repeats > 0 ? withRepeats : longProfile();
    static int serial = 0;
    double longest = 0, longestCpu = 0, longestOwn = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QString path = scratch().filePath(QStringLiteral("cold%1.txt").arg(++serial));
        QFile::copy(source, path);
        state.ResumeTiming();
        app()->start();
        app()->timing = false;
        f.window->timeReadEnd = true;
        QSignalSpy done(f.window.get(), &ProfileAnalisisWidget::unlockButtons);
        QSignalSpy shown(f.window->traceList(), &TraceList::parametersShown);
        QElapsedTimer t;
        t.start();
        app()->timing = true;
        const OwnTimer start;
        f.window->setDataProvider(new FileDataProvider(path));
        f.window->startReading(AT_PROFILE);
        longest = std::max(longest, start.wallMs());
        longestCpu = std::max(longestCpu, start.cpuMs());
        longestOwn = std::max(longestOwn, start.ownMs());
        done.wait(120000);
        if (shown.isEmpty())
            shown.wait(120000);
        while ((!chainsShown(f, mode, false) || f.window->curvesPending() ||
                f.window->session().chainRerun().pending() > 0) &&
               t.elapsed() < 120000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QCoreApplication::processEvents();
        app()->timing = false;
        f.window->timeReadEnd = false;
        state.SetIterationTime(t.nsecsElapsed() / 1e9);
        longest = std::max(longest, app()->maxEventMs);
        longestCpu = std::max(longestCpu, app()->maxEventCpuMs);
        longestOwn = std::max(longestOwn, app()->maxEventOwnMs);
        state.PauseTiming();
        const bool ok = f.opened() && chainsShown(f, mode, false) &&
                        f.window->traces().size() == 1 + repeats && !f.window->curvesPending();
        f.clear();
        QFile::remove(path);
        if (!ok)
            state.SkipWithError("the open did not end with the traces shown and their parameters");
        state.ResumeTiming();
    }
    state.counters["longest_ms"] = longest;
    state.counters["longest_cpu_ms"] = longestCpu;
    state.counters["longest_own_ms"] = longestOwn;
    f.window->profileModeComboBox->setCurrentIndex(0);
    configureSettings(0);
}
// Arguments: repeat measurements in the file (0 or 2); display mode (0, 1, 2).
BENCHMARK(BM_OpenHoldCold)
    ->ArgsProduct({{0, 2}, {0, 1, 2}})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);

// The operator picks another cut-off for the open 10^6-point trace, in the display mode of the
// first argument (0 primary, 1 roughness, 2 waviness profile) with the median filter off (0) or
// on (1): its parameters are computed again and the table shows them, and in the roughness and
// waviness modes that trace's profile is filtered anew and its curve shows it; the file's
// rewrite goes to the gate's thread. The time is the window thread's for the choice itself;
// "longest_ms" is the longest piece of work the window's thread did for one event or for the
// choice, from the choice until everything was shown, and "values_shown_ms" the longest wait
// until the table showed the new values and the curve the new profile. "longest_cpu_ms" is
// "longest_ms" in CPU time of the window's thread, which a loaded machine does not stretch.
void BM_CutoffChangeOnTheWindowThread(benchmark::State& state)
{
    Fixture& f = fixture();
    const int mode = int(state.range(0));
    const bool median = state.range(1) != 0;
    configureSettings(41, mode, median);
    f.window->profileModeComboBox->setCurrentIndex(mode);
    f.window->medianFilterCheckBox->setChecked(median);
    f.open();
    auto* combo = f.window->traceList()->findChild<QComboBox*>(QStringLiteral("filterComboBox"));
    auto* trace = dynamic_cast<const ProfileTrace*>(f.window->store().selected());
    if (!combo || combo->count() < 2 || !trace) {
        state.SkipWithError("no cut-off list or no trace");
        return;
    }
    const int first = combo->currentIndex();
    const int other = first == 0 ? 1 : 0;
    int round = 0;
    double longest = 0;
    double longestCpu = 0;
    double shownAfter = 0;
    for (auto _ : state) {
        QSignalSpy shown(f.window->traceList(), &TraceList::parametersShown);
        const int index = round++ % 2 == 0 ? other : first;
        const QString filterStep = QStringLiteral("Filter ") + QString::number(cutoffLengths[index], 'g', 6);
        const auto profileShown = [&] {
            return mode == 0 || trace->postProcessorNames().contains(filterStep);
        };
        app()->maxEventMs = 0;
        app()->maxEventCpuMs = 0;
        app()->timing = true;
        QElapsedTimer t;
        t.start();
        const double cpuBefore = TimingApp::threadCpuMs();
        combo->setCurrentIndex(index);
        longest = std::max(longest, t.nsecsElapsed() / 1e6);
        longestCpu = std::max(longestCpu, TimingApp::threadCpuMs() - cpuBefore);
        if (shown.isEmpty())
            shown.wait(120000);
        while (!profileShown() && t.elapsed() < 120000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            QThread::msleep(1);
        }
        QCoreApplication::processEvents(); // the replot that follows
        app()->timing = false;
        longest = std::max(longest, app()->maxEventMs);
        longestCpu = std::max(longestCpu, app()->maxEventCpuMs);
        shownAfter = std::max(shownAfter, t.nsecsElapsed() / 1e6);
        if (!profileShown())
            state.SkipWithError("the new profile was not shown");
    }
    state.counters["longest_ms"] = longest;
    state.counters["longest_cpu_ms"] = longestCpu; // the same, in the window thread's CPU time
    state.counters["values_shown_ms"] = shownAfter;
    QCoreApplication::processEvents();
    f.clear();
    f.window->profileModeComboBox->setCurrentIndex(0);
    f.window->medianFilterCheckBox->setChecked(false);
    configureSettings(0);
}
// Arguments: display mode (0 primary, 1 roughness, 2 waviness), median filter (1 on).
BENCHMARK(BM_CutoffChangeOnTheWindowThread)
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({2, 0})
    ->Args({0, 1})
    ->Args({1, 1})
    ->Args({2, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(6);

// The profile mode or the median filter as the operator switches it.
struct ChainControls {
    int mode = 0;
    bool median = false;
};

void setChainControls(Fixture& f, const ChainControls& c)
{
    f.window->profileModeComboBox->setCurrentIndex(c.mode);
    f.window->medianFilterCheckBox->setChecked(c.median);
}

bool chainsShown(Fixture& f, int mode, bool median)
{
    for (const AbstractTrace* t : f.window->traces()) {
        ProcessingControls controls;
        controls.profileMode = mode;
        controls.median = median;
        controls.medianWindow = f.window->medianFilterSpinBox->value();
        const double cutoff = static_cast<const ProfileTrace*>(t)->filter;
        if (installedChain(t) != processingChain(t->getType(), controls, cutoff))
            return false;
    }
    return true;
}

bool chainsShown(Fixture& f, const ChainControls& c)
{
    return chainsShown(f, c.mode, c.median);
}

// Waits (at most two minutes) until every trace shows the chain of `c`, then for the replot
// queued after it.
bool waitForChains(Fixture& f, const ChainControls& c)
{
    QElapsedTimer t;
    t.start();
    while (!chainsShown(f, c) && t.elapsed() < 120000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(1);
    }
    QCoreApplication::processEvents();
    return chainsShown(f, c);
}

// The operator switches the profile mode or the median filter with the first argument's number
// of 10^6-point traces open (41 parameters shown): the second argument 0, 1, 2 switches to the
// primary profile (from waviness), to roughness (from primary), to waviness (from roughness); 3
// turns the median filter on in the roughness mode. Each trace's chain runs anew away from the
// window's thread, and the curves show the new profiles. The time is until every curve shows its
// new profile (and, after the median toggle, the table its new values); "longest_ms" is the
// longest piece of work the window's thread did for one event or for the switch itself,
// "longest_cpu_ms" the same in the window thread's CPU time.
void BM_ProcessingSwitchOnTheWindowThread(benchmark::State& state)
{
    Fixture& f = fixture();
    const int traces = int(state.range(0));
    const int change = int(state.range(1));
    const ChainControls from = change == 3 ? ChainControls{1, false} : ChainControls{(change + 2) % 3, false};
    const ChainControls to = change == 3 ? ChainControls{1, true} : ChainControls{change, false};
    configureSettings(41);
    setChainControls(f, from);
    for (int i = 0; i < traces; ++i)
        f.open();
    if (f.window->traces().size() != traces || !waitForChains(f, from)) {
        state.SkipWithError("the traces were not opened");
        return;
    }
    double longest = 0, longestCpu = 0, longestOwn = 0;
    for (auto _ : state) {
        setChainControls(f, from);
        if (!waitForChains(f, from)) {
            state.SkipWithError("the starting profiles were not shown");
            break;
        }
        QSignalSpy shown(f.window->traceList(), &TraceList::parametersShown);
        app()->start();
        QElapsedTimer t;
        t.start();
        const OwnTimer own;
        setChainControls(f, to);
        longest = std::max(longest, own.wallMs());
        longestCpu = std::max(longestCpu, own.cpuMs());
        longestOwn = std::max(longestOwn, own.ownMs());
        const bool done = waitForChains(f, to);
        if (change == 3 && shown.isEmpty())
            shown.wait(120000);
        QCoreApplication::processEvents();
        state.SetIterationTime(t.nsecsElapsed() / 1e9);
        app()->timing = false;
        longest = std::max(longest, app()->maxEventMs);
        longestCpu = std::max(longestCpu, app()->maxEventCpuMs);
        longestOwn = std::max(longestOwn, app()->maxEventOwnMs);
        if (!done)
            state.SkipWithError("the new profiles were not shown");
    }
    state.counters["longest_ms"] = longest;
    state.counters["longest_cpu_ms"] = longestCpu;
    state.counters["longest_own_ms"] = longestOwn;
    f.clear();
    setChainControls(f, {0, false});
    waitForChains(f, {0, false});
    configureSettings(0);
}
// Arguments: traces open; the switch (0 to primary, 1 to roughness, 2 to waviness, 3 median on).
BENCHMARK(BM_ProcessingSwitchOnTheWindowThread)
    ->ArgsProduct({{1, 3}, {0, 1, 2, 3}})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(5);

void BM_RebuildAfterControlChange(benchmark::State& state)
{
    Fixture& f = fixture();
    f.open();
    for (auto _ : state) {
        // The chains run on workers: the time is until every curve shows its new profile.
        f.window->medianFilterCheckBox->toggle();
        waitForChains(
            f, {f.window->profileModeComboBox->currentIndex(), f.window->medianFilterCheckBox->isChecked()});
    }
    f.clear();
}
BENCHMARK(BM_RebuildAfterControlChange)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(4);

// A unit change (mm -> µm -> mm, one per iteration) with three 10^6-point traces open, until the
// plots show the curves in the new unit: "longest_own_ms" is the longest piece of work the
// window's thread did for one event meanwhile.
void BM_ProfileUnitChange(benchmark::State& state)
{
    Fixture& f = fixture();
    for (int i = 0; i < 3; ++i)
        f.open();
    double longestOwn = 0;
    int step = 0;
    for (auto _ : state) {
        Settings::instance().axis_unit = step++ % 2 == 0 ? 1 : 0;
        app()->start();
        {
            // The change itself, made here as the settings dialog's answer would make it.
            const OwnTimer change;
            f.window->settingsChanged();
            longestOwn = std::max(longestOwn, change.ownMs());
        }
        QElapsedTimer t;
        t.start();
        while (f.window->curvesPending() && t.elapsed() < 60000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QCoreApplication::processEvents();
        app()->timing = false;
        longestOwn = std::max(longestOwn, app()->maxEventOwnMs);
    }
    state.counters["longest_own_ms"] = longestOwn;
    Settings::instance().axis_unit = 0;
    f.window->settingsChanged();
    f.clear();
}
BENCHMARK(BM_ProfileUnitChange)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(4);

// The profile protocol of the open 10^6-point trace with its 41 parameters, written over the
// previous one with the real pandoc, until the operator is told it is written. A timer ticks
// every 5 ms on the window's thread meanwhile: "longest_hold_ms" is the longest the window's
// thread went without coming back to it (the picture is taken on that thread, the rendering
// and the conversion away from it).
void BM_ProfileProtocolOnTheWindowThread(benchmark::State& state)
{
    Fixture& f = fixture();
    configureSettings(41);
    f.open();
    copyReportTemplates();
    const QString chosen = QDir::current().filePath(QStringLiteral("protocol"));
    measureProtocolHold(state, chosen, [&] { writeProfileReports(f.window.get(), nullptr); });
    f.clear();
    configureSettings(0);
}
BENCHMARK(BM_ProfileProtocolOnTheWindowThread)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(4);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TimingApp a(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    if (argc == 6 && std::strcmp(argv[1], "--cold-open") == 0)
        return coldOpenChild(QString::fromLocal8Bit(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]),
                             std::atoi(argv[5]) != 0);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    warmFixture().reset();
    return 0;
}
