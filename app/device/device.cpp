// Device: construction, the port search and the life of the reader task (GUI thread), and the
// command slots. The drainer and the port wrappers are in deviceport.cpp, the reader task in
// devicereader.cpp, the profile instrument's stream and bulk transfer in deviceprofilestream.cpp.
#include "device.h"

#include "coefficientblock.h"
#include "devicecommands.h"
#include "logger.h"
#include "serialport.h"
#include "settings.h"
#include "threadhandoff.h"

#include <QDebug>
#include <QThreadPool>

#include <serial.h>

const QMap<int, QString> speedNames = {
    {0, QStringLiteral("0.25 мм/c")},
    {1, QStringLiteral("0.50 мм/c")},
    {2, QStringLiteral("1.00 мм/c")},
    {3, QStringLiteral("2.00 мм/c")},
};

namespace
{

// The reader, a port search, a live trace's task and a file reader at the same time.
constexpr int kMinPoolThreads = 4;

} // namespace

Device::Device() : Device(defaultPortEnumerator(), DeviceTiming()) {}

Device::Device(PortEnumerator enumerator, DeviceTiming timing, QObject* parent)
    : QObject(parent), m_enumerator(std::move(enumerator)), m_timing(timing)
{
    qRegisterMetaType<QVector<QByteArray>>("QVector<QByteArray>");
    // The reader task holds a pool thread for as long as the instrument is connected; with one or
    // two processors the pool would then have no thread left for the search or a trace's task.
    QThreadPool* pool = QThreadPool::globalInstance();
    if (pool->maxThreadCount() < kMinPoolThreads)
        pool->setMaxThreadCount(kMinPoolThreads);
    Settings& s = Settings::instance();
    {
        const Settings::Lock lock(s);
        deviceType = s.device_type;
        lastPowerPressing = s.power_pressing;
        lastNeedlePressing = s.needle_pressing;
    }
    searchTimer.setSingleShot(true);
    connect(&searchTimer, &QTimer::timeout, this, &Device::onSearchTimer);
    connect(&m_scanWatcher, &QFutureWatcherBase::finished, this, &Device::onScanFinished);
    m_searchInterval = m_timing.firstSearchMs;
    searchTimer.start(m_searchInterval);
}

Device::~Device()
{
    m_destroying = true;
    searchTimer.stop();
    disconnect(&m_scanWatcher, nullptr, this, nullptr);
    m_scanWatcher.waitForFinished();
    stopWorker();
    if (m_scanFound) {
        // A port found by a search whose result was never adopted.
        ThreadHandOff::take(m_scanFound.get());
        if (m_scanFound->port != port)
            releasePort(m_scanFound->port);
        m_scanFound.reset();
    }
    releaseAdoptedPort();
}

// ---------------------------------------------------------------------------------------------
// Port search and life of the reader task (GUI thread)

bool Device::isOpen() const
{
    if (m_lostReported)
        return false;
    try {
        return port && port->isOpen();
    } catch (const std::exception&) {
        return false;
    }
}

bool Device::isWorkerRunning() const
{
    return workerFuture.isRunning();
}

void Device::setType(int type)
{
    deviceType = type;
}

QString Device::portName() const
{
    return openPortName;
}

bool Device::isTraceStarted() const
{
    return traceStarted->isStarted();
}

E_ANALISIS_TYPE Device::type()
{
    return E_ANALISIS_TYPE(deviceType.load());
}

void Device::find()
{
    if (m_destroying || m_scanWatcher.isRunning())
        return;
    searchTimer.start(m_searchInterval);
}

void Device::onSearchTimer()
{
    if (m_destroying || m_scanWatcher.isRunning())
        return;
    // The old task ends within one read slice; only then may its port go.
    stopWorker();
    releaseAdoptedPort();

    PortEnumerator enumerator = m_enumerator;
    const DeviceTiming timing = m_timing;
    const std::atomic<bool>* cancel = &m_destroying;
    auto found = std::make_shared<ScanResult>();
    m_scanFound = found;
    m_scanWatcher.setFuture(
        ThreadHandOff::run(QThreadPool::globalInstance(), [enumerator, timing, cancel, found] {
            std::vector<PortDescription> ports;
            try {
                if (enumerator)
                    ports = enumerator();
            } catch (const std::exception& e) {
                qDebug() << "Port list failed:" << e.what();
            }
            *found = scanPorts(ports, timing, *cancel);
            ThreadHandOff::give(found.get()); // to onScanFinished
        }));
}

void Device::onScanFinished()
{
    ScanResult result;
    if (m_scanFound) {
        ThreadHandOff::take(m_scanFound.get());
        result = *m_scanFound;
        m_scanFound.reset();
    }
    if (m_destroying) {
        releasePort(result.port);
        return;
    }
    if (result.port) {
        searchTimer.stop();
        adoptPort(result);
        return;
    }
    m_searchInterval = m_timing.retrySearchMs;
    emit deviceLost();
    searchTimer.start(m_searchInterval);
}

void Device::adoptPort(const ScanResult& found)
{
    port = found.port;
    m_portLock = found.lock;
    openPortName = found.name;
    m_lostReported = false;
    emit deviceOpened();
    traceStarted->end();
    stopFlag = false;
    startWorker();
}

void Device::releaseAdoptedPort()
{
    releasePort(port);
    m_portLock.reset();
}

void Device::stopWorker()
{
    stopFlag = true;
    m_inbox.arrived.notify_all();
    try {
        workerFuture.waitForFinished();
    } catch (const std::exception& e) {
        qDebug() << "Device main thread wait exception" << e.what();
    }
    ThreadHandOff::take(this); // what the reader task did
    // The drainer's read returns within one read slice.
    m_drainStop = true;
    if (m_drainer.joinable())
        m_drainer.join();
}

void Device::startWorker()
{
    if (m_drainer.joinable()) { // never two drainers on one port
        m_drainStop = true;
        m_drainer.join();
    }
    {
        std::lock_guard<std::mutex> g(m_inbox.lock);
        m_inbox.bytes.clear();
        m_inbox.failed = false;
        m_inbox.error.clear();
    }
    m_drainStop = false;
    m_drainer = std::thread([this, p = port] { drain(p); });
    workerFuture = ThreadHandOff::run(QThreadPool::globalInstance(), [this] { run(); });
}

void Device::reportLost()
{
    stopFlag = true;
    if (m_lostReported.exchange(true))
        return;
    emit deviceLost();
    // Search again even when nobody listens to deviceLost.
    QMetaObject::invokeMethod(this, ThreadHandOff::announced([this] { find(); }), Qt::QueuedConnection);
}

// ---------------------------------------------------------------------------------------------
// Commands

void Device::moveX(int val)
{
    write(moveXCommand(val));
}

void Device::moveY(int val)
{
    write(moveYCommand(val));
}

void Device::moveZ(int val)
{
    write(moveZCommand(val));
}

void Device::autoMinMaxCalib()
{
    logInfo("autoMaxCalib");
    write("CV");
}

void Device::calibration()
{
    logInfo("Calibration");
    if (type() == AT_PROFILE) {
        double ra;
        {
            Settings& s = Settings::instance();
            const Settings::Lock lock(s);
            ra = s.calibration_Ra_value;
        }
        write(calibrationRaCommand(ra));
    } else {
        write("CK");
    }
}

void Device::startTrace(bool trace_started)
{
    logInfo("startTrace");
    int settingsType, mode;
    {
        Settings& s = Settings::instance();
        const Settings::Lock lock(s);
        settingsType = s.device_type;
        mode = s.measurement_mode;
    }
    const QByteArray cmd = startTraceCommand(settingsType, mode);
    if (!cmd.isEmpty())
        write(cmd);
    if (trace_started)
        traceStarted->begin();
    else
        traceStarted->end();
}

void Device::startTrace()
{
    startTrace(true);
}

void Device::stopTrace()
{
    if (!traceStarted->isStarted())
        return;
    logInfo("stopTrace");
    write("CC");
    const int settingsType = Settings::instance().read([](const Settings& s) { return s.device_type; });
    if (settingsType == AT_PROFILE || settingsType == AT_ADDITIONAL_TRACE) {
        write("CV");
    } else {
        traceStarted->end();
        write("CA");
    }
}

void Device::setSpeed(int spd)
{
    logInfo("setspeed with value " + QString::number(spd));
    write(speedCommand(type(), spd));
}

void Device::setFilter(int index)
{
    qDebug() << "Filter" << index;
    write(filterCommand(index));
}

void Device::setTraceLength(int n)
{
    write(traceLengthCommand(n));
}

void Device::changePresingPower(MovementSettings::E_NEEDLE_PRESSING needle_pressing, int power_pressing)
{
    // The GUI thread and the reader's start-up both send the pressing: the order lock keeps the
    // last command sent and the remembered values together. The settings lock is held only while
    // the fields change and are saved, never across the port write, which may take up to the
    // write time-out while a dialog waits for the settings.
    std::lock_guard<std::mutex> order(m_pressingLock);
    if (needle_pressing == lastNeedlePressing && power_pressing == lastPowerPressing)
        return;
    lastNeedlePressing = needle_pressing;
    lastPowerPressing = power_pressing;
    {
        Settings& s = Settings::instance();
        const Settings::Lock lock(s);
        s.power_pressing = power_pressing;
        s.needle_pressing = needle_pressing;
        s.save();
    }
    const QByteArray cmd = pressingCommand(needle_pressing, power_pressing);
    logInfo("changePresingPower to value: " + QString::fromLatin1(cmd));
    write(cmd);
}

void Device::changeResolutionScaling()
{
    if (type() == AT_PROFILE)
        return;
    int x, z, r;
    {
        Settings& s = Settings::instance();
        const Settings::Lock lock(s);
        x = s.scale_x_resolution;
        z = s.scale_z_resolution;
        r = s.scale_r_resolution;
    }
    for (const QByteArray& cmd : resolutionScalingCommands(x, z, r))
        write(cmd);
}

void Device::setMMPerRotation(double value)
{
    write(mmPerRotationCommand(value));
}

void Device::sendToTermalPrinter(QVector<QByteArray> byteArray)
{
    for (const QByteArray& bytes : byteArray)
        write(bytes);
    write(thermalPrinterEnd());
}

void Device::sendRawText(const QString& text)
{
    QByteArray bytes = text.toUtf8();
    bytes.replace("\n", "");
    if (!bytes.isEmpty())
        write(bytes);
}

bool Device::writeCoefficients()
{
    return uploadCoefficients(currentCoefficients());
}

Coefficients Device::currentCoefficients()
{
    Settings& s = Settings::instance();
    const Settings::Lock lock(s);
    Coefficients c;
    c.xCompression = s.x_axis_compression_ratio;
    c.yCompression = s.y_axis_compression_ratio;
    c.displacement = s.displacement_coefficient;
    c.rackPerpendicular = s.rack_prpendicular;
    return c;
}

bool Device::uploadCoefficients(const Coefficients& c)
{
    const std::optional<QByteArray> block = encodeCoefficientBlock(c);
    if (!block) {
        logger.log(LogLevel::WARNING, "Calibration coefficients out of range, not uploaded");
        return false;
    }
    if (!isOpen())
        return false;
    return write("O" + *block);
}

bool Device::uploadPendingCoefficients()
{
    Settings& s = Settings::instance();
    Coefficients c;
    {
        const Settings::Lock lock(s);
        if (!s.upload_device_settings)
            return false;
        c = currentCoefficients();
    }
    // The port is written without the settings lock (the write may take up to its time-out).
    if (!uploadCoefficients(c))
        return false;
    const Settings::Lock lock(s);
    // Values changed meanwhile are not on the instrument yet: the request stays for them.
    if (!(currentCoefficients() == c))
        return true;
    s.upload_device_settings = false;
    s.save();
    return true;
}
