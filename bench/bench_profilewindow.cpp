// The profile window on a long trace: opening a 10^6-point profile trace file until its curve,
// histogram, bearing ratio and parameter table are shown, and a rebuild after a processing
// control changes. While the file is read, the longest piece of work the GUI thread does for one
// event (a batch or the view following it) is reported as "max_gui_event_ms".
#include "constants.h"
#include "filedataprovider.h"
#include "plotwidget.h"
#include "profileanalisiswidget.h"
#include "profiletrace.h"
#include "settings.h"
#include "tracelist.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <cmath>
#include <memory>

namespace
{

// Times every event the GUI thread handles while a read is in its batches.
class TimingApp : public QApplication
{
public:
    using QApplication::QApplication;
    bool notify(QObject* receiver, QEvent* event) override
    {
        if (!timing)
            return QApplication::notify(receiver, event);
        QElapsedTimer t;
        t.start();
        const bool r = QApplication::notify(receiver, event);
        if (timing) {
            const double ms = t.nsecsElapsed() / 1e6;
            maxEventMs = std::max(maxEventMs, ms);
            if (ms > 50 && qEnvironmentVariableIsSet("ZN_BENCH_TRACE"))
                qInfo("slow event %d to %s: %.1f ms", int(event->type()), receiver->metaObject()->className(), ms);
        }
        return r;
    }
    bool timing = false;
    double maxEventMs = 0;
};

TimingApp* app()
{
    return static_cast<TimingApp*>(QCoreApplication::instance());
}

class Window : public ProfileAnalisisWidget
{
public:
    Window() : ProfileAnalisisWidget(nullptr, [] { return std::vector<PortDescription>{}; }, timing()) {}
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
        app()->timing = false;
        QElapsedTimer t;
        t.start();
        ProfileAnalisisWidget::dataReadFinished();
        finishMs = t.nsecsElapsed() / 1e6;
    }
    double finishMs = 0;

protected:
    void showWarning(const QString&, const QString&) override {}
    void showCritical(const QString&, const QString&) override {}
};

QString writeProfile(const QString& dir, int points)
{
    const QString path = dir + "/long.txt";
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    QByteArray out = "trace_type:PROFILE\nspeed:0.5\nfilter:800\ncontroler_name:B\n"
                     "creation_date:05-03-2025 09:07:02\naddittional_trace_count:0\npoint_count:" +
                     QByteArray::number(points) + "\n";
    for (int i = 0; i < points; ++i) {
        const double x = i * 0.05; // 50 mm at 0.05 µm
        out += QByteArray::number(x, 'g', 10) + '\t' +
               QByteArray::number(2 * std::sin(x / 300.0) + 0.5 * std::sin(x / 37.0), 'g', 10) + "\t\n";
        if (out.size() > (1 << 20)) {
            f.write(out);
            out.clear();
        }
    }
    f.write(out);
    return path;
}

struct Fixture {
    QTemporaryDir dir;
    QString path;
    std::unique_ptr<Window> window;
    Fixture()
    {
        QDir::setCurrent(dir.path());
        Settings& s = Settings::instance();
        s.profile_filter_mode = 0;
        s.meadian_filter = false;
        s.spinbox_filter_length_index = 2;
        s.save();
        path = writeProfile(dir.path(), 1000000);
        window.reset(new Window);
        window->resize(1400, 900);
        window->show();
    }
    // Reads the file and waits until the read's end has shown everything.
    void open()
    {
        QSignalSpy done(window.get(), &ProfileAnalisisWidget::unlockButtons);
        window->setDataProvider(new FileDataProvider(path));
        window->startReading(AT_PROFILE);
        done.wait(60000);
        QCoreApplication::processEvents();
    }
    void clear()
    {
        for (AbstractTrace* t : window->traces())
            window->traceList()->removeTrace(t);
    }
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

void BM_OpenMillionPointProfile(benchmark::State& state)
{
    Fixture& f = fixture();
    double worst = 0, finish = 0;
    for (auto _ : state) {
        app()->maxEventMs = 0;
        f.open();
        worst = std::max(worst, app()->maxEventMs);
        finish += f.window->finishMs;
        state.PauseTiming();
        if (f.window->traceList()->selectedTrace == nullptr ||
            f.window->traceList()->form() == nullptr)
            state.SkipWithError("the read did not end with the trace selected");
        f.clear();
        state.ResumeTiming();
    }
    state.counters["max_gui_event_ms"] = worst;
    // The end of the read on the GUI thread: processed curve, repeats, parameters, plots.
    state.counters["read_end_ms"] = finish / std::max<double>(1, double(state.iterations()));
}
BENCHMARK(BM_OpenMillionPointProfile)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_RebuildAfterControlChange(benchmark::State& state)
{
    Fixture& f = fixture();
    f.open();
    for (auto _ : state) {
        f.window->medianFilterCheckBox->toggle();
        QCoreApplication::processEvents();
    }
    f.clear();
}
BENCHMARK(BM_RebuildAfterControlChange)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(4);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TimingApp a(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    fixture().window.reset();
    return 0;
}
