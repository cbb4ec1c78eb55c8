#include "devicedataprovider.h"

#include "abstracttrace.h"
#include "constants.h"
#include "contourconversionpointprocessor.h"
#include "contourtrace.h"
#include "device.h"
#include "logger.h"
#include "settings.h"
#include "threadhandoff.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

namespace
{
constexpr auto kPollInterval = std::chrono::milliseconds(500);
// How long the finished task lets the GUI thread apply a reset still on its way.
constexpr auto kResetGrace = std::chrono::seconds(2);
} // namespace

// Shared by the provider, its task and the handlers on the instrument's reader task; it
// outlives the provider while a handler still runs.
struct DeviceDataProvider::State {
    struct HeldPoint {
        double x, probe, console;
        int batch;
    };

    std::mutex lock;
    std::condition_variable wake;
    DeviceDataProvider* provider = nullptr; // null once the provider is being destroyed
    // The Device's trace-started flag, shared so the task may test it after the Device is gone.
    std::shared_ptr<const TraceRunState> started;
    // The trace this source was made for: a trace started after it (also within one poll of the
    // wait) is not this source's, and none of its points lands here.
    quint64 traceNumber = 0;
    bool deviceGone = false;        // the Device has been destroyed
    AbstractTrace* trace = nullptr; // set when the trace is prepared
    bool accepting = true;          // false once the wait has ended
    bool waiting = false;
    bool lost = false;
    bool resetPending = false;
    int pointCount = 0;
    std::vector<HeldPoint> held;

    bool traceStarted() const { return !deviceGone && started && started->isRunning(traceNumber); }

    // With `lock` held and the trace prepared.
    void append(const HeldPoint& p)
    {
        QVector<double> point{p.x, p.probe, p.console};
        trace->appendPoint(point);
        ++pointCount;
        if (pointCount % p.batch == 0 && provider)
            emit provider->dataBatchReady(pointCount - p.batch, p.batch);
    }

    void flushHeld()
    {
        for (const HeldPoint& p : held)
            append(p);
        held.clear();
    }

    void stopWaiting()
    {
        waiting = false;
        wake.notify_all();
    }
};

DeviceDataProvider::DeviceDataProvider(Device* device)
    : DataProvider(device ? device->portName() : QString()), m_state(std::make_shared<State>())
{
    const std::shared_ptr<State> state = m_state;
    {
        // Filled under its lock: the handlers below read it on the instrument's reader task.
        std::lock_guard<std::mutex> g(state->lock);
        state->provider = this;
        if (!device) {
            state->deviceGone = true;
            return;
        }
        state->started = device->traceStartedFlag();
        state->traceNumber = state->started->number();
    }
    // The handlers run on the reader task, which takes them from Qt's connection list: each is
    // announced (ThreadHandOff::announced), and what it shares goes through `state->lock`.

    m_dataConnection = connect(
        device, &Device::dataRecieved, this,
        ThreadHandOff::announced([state](double probeHight, double consoleHight, double xpos, int batch) {
            std::lock_guard<std::mutex> g(state->lock);
            if (!state->provider || !state->accepting || !state->traceStarted())
                return;
            const State::HeldPoint p{xpos, probeHight, consoleHight, batch > 0 ? batch : 1};
            if (!state->trace || state->resetPending)
                state->held.push_back(p);
            else
                state->append(p);
        }),
        Qt::DirectConnection);

    // Handled on the reader task, before the bulk points that follow it.
    connect(device, &Device::dataReset, this, ThreadHandOff::announced([state] {
                std::lock_guard<std::mutex> g(state->lock);
                if (!state->provider || !state->accepting || !state->traceStarted())
                    return;
                state->pointCount = 0;
                state->held.clear();
                state->resetPending = true;
                QMetaObject::invokeMethod(
                    state->provider, ThreadHandOff::announced([p = state->provider] { p->finishReset(); }),
                    Qt::QueuedConnection);
            }),
            Qt::DirectConnection);

    connect(device, &Device::deviceLost, this, ThreadHandOff::announced([state] {
                std::lock_guard<std::mutex> g(state->lock);
                if (!state->waiting)
                    return;
                state->lost = true;
                state->stopWaiting();
            }),
            Qt::DirectConnection);

    connect(device, &QObject::destroyed, this, ThreadHandOff::announced([state] {
                std::lock_guard<std::mutex> g(state->lock);
                state->deviceGone = true;
                state->stopWaiting();
            }),
            Qt::DirectConnection);
}

DeviceDataProvider::~DeviceDataProvider()
{
    // Before the wait ends: the task must not announce the end of a source being deleted.
    m_cancelled = true;
    {
        std::lock_guard<std::mutex> g(m_state->lock);
        m_state->provider = nullptr;
        m_state->accepting = false;
        m_state->stopWaiting();
    }
    stopAndWait();
}

int DeviceDataProvider::pointCount() const
{
    std::lock_guard<std::mutex> g(m_state->lock);
    return m_state->pointCount;
}

void DeviceDataProvider::requestStop()
{
    std::lock_guard<std::mutex> g(m_state->lock);
    m_state->stopWaiting();
}

void DeviceDataProvider::describeTrace()
{
    traceToFill()->setName(name);
}

void DeviceDataProvider::prepare()
{
    AbstractTrace* t = traceToFill();
    t->clearSinglePointProcessors();
    const int type = t->getType();
    if (type == AT_CONTOUR || type == AT_CONTOUR_PROFILE) {
        if (auto* contour = dynamic_cast<ContourTrace*>(t)) {
            Settings& settings = Settings::instance();
            const Settings::Lock lock(settings);
            contour->needlePressing = settings.needle_pressing != 0 ? 1 : 0;
            t->addSinglePointProcessor(new ContourConversionPointProcessor());
        }
    }
    std::lock_guard<std::mutex> g(m_state->lock);
    m_state->trace = t;
    if (!m_state->resetPending)
        m_state->flushHeld();
}

bool DeviceDataProvider::obtainData()
{
    State& s = *m_state;
    std::unique_lock<std::mutex> lk(s.lock);
    s.waiting = !m_cancelled;
    while (s.traceStarted() && s.waiting && !m_cancelled)
        s.wake.wait_for(lk, kPollInterval);
    const bool lost = s.lost || (s.deviceGone && !m_cancelled);

    // A reset still on its way to the GUI thread: let it arrive, else apply it here.
    if (s.resetPending && !m_cancelled)
        s.wake.wait_for(lk, kResetGrace, [&] { return !s.resetPending || m_cancelled; });
    if (s.resetPending) {
        s.resetPending = false;
        if (s.trace) {
            s.trace->clearPoints();
            s.flushHeld();
        }
    }
    s.accepting = false;
    s.waiting = false;
    const int points = s.pointCount;
    lk.unlock();
    disconnect(m_dataConnection);
    if (lost)
        logger.log(LogLevel::WARNING, ("Instrument lost during the trace on " + name +
                                       ", the trace ends with " + QString::number(points) + " points")
                                          .toStdString());
    return true;
}

void DeviceDataProvider::finishReset()
{
    {
        std::lock_guard<std::mutex> g(m_state->lock);
        if (!m_state->resetPending)
            return;
    }
    // The consumer empties the trace and its curve here (GUI thread, direct).
    emit dataReset();
    std::lock_guard<std::mutex> g(m_state->lock);
    if (!m_state->resetPending)
        return;
    m_state->resetPending = false;
    if (m_state->trace) {
        m_state->trace->clearPoints();
        m_state->flushHeld();
    }
    m_state->wake.notify_all();
}
