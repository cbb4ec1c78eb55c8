#include "device.h"

#include "coefficientblock.h"
#include "devicecommands.h"
#include "logger.h"
#include "serialport.h"
#include "settings.h"
#include "streamdecoder.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QMetaMethod>
#include <QMutexLocker>
#include <QThreadPool>
#include <QtConcurrent>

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
// Points kept for a trace source that is still being created (about 5 minutes at the line rate).
constexpr int kMaxHeldPoints = 1000000;
// Single-byte reads the coefficient request waits for its "AAA" marker.
constexpr int kMarkerReads = 202;

bool isContour(int type)
{
    return type == AT_CONTOUR || type == AT_CONTOUR_PROFILE;
}

QString hexBytes(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes.toHex(' '));
}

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
        QMutexLocker locker(&s.mutex);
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
    if (m_scanWatcher.future().resultCount() > 0) {
        // A port found by a search whose result was never adopted.
        ScanResult unused = m_scanWatcher.future().result();
        if (unused.port != port)
            releasePort(unused.port);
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
    m_scanWatcher.setFuture(QtConcurrent::run(QThreadPool::globalInstance(), [enumerator, timing, cancel] {
        std::vector<PortDescription> ports;
        try {
            if (enumerator)
                ports = enumerator();
        } catch (const std::exception& e) {
            qDebug() << "Port list failed:" << e.what();
        }
        return scanPorts(ports, timing, *cancel);
    }));
}

void Device::onScanFinished()
{
    ScanResult result;
    if (m_scanWatcher.future().resultCount() > 0)
        result = m_scanWatcher.future().result();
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
    workerFuture = QtConcurrent::run(QThreadPool::globalInstance(), [this] { run(); });
}

void Device::drain(std::shared_ptr<serial::Serial> serialPort)
{
    while (!m_drainStop) {
        QByteArray chunk;
        try {
            chunk = readAvailable(*serialPort, 1 << 16);
        } catch (const std::exception& e) {
            std::lock_guard<std::mutex> g(m_inbox.lock);
            m_inbox.failed = true;
            m_inbox.error = QString::fromLocal8Bit(e.what());
            m_inbox.arrived.notify_all();
            return;
        }
        // Once the reader task has ended, nobody takes the bytes.
        if (chunk.isEmpty() || stopFlag)
            continue;
        std::lock_guard<std::mutex> g(m_inbox.lock);
        m_inbox.bytes += chunk;
        m_inbox.arrived.notify_all();
    }
}

void Device::reportLost()
{
    stopFlag = true;
    if (m_lostReported.exchange(true))
        return;
    emit deviceLost();
    // Search again even when nobody listens to deviceLost.
    QMetaObject::invokeMethod(
        this, [this] { find(); }, Qt::QueuedConnection);
}

// ---------------------------------------------------------------------------------------------
// Port wrappers

QByteArray Device::read(int count)
{
    if (stopFlag || count <= 0)
        return {};
    if (!port)
        return {};
    QElapsedTimer clock;
    clock.start();
    while (rxBuffer.size() - rxPos < count && !stopFlag) {
        QByteArray chunk;
        bool failed = false;
        QString error;
        {
            std::unique_lock<std::mutex> g(m_inbox.lock);
            const qint64 left = m_timing.readTimeoutMs - clock.elapsed();
            if (m_inbox.bytes.isEmpty() && !m_inbox.failed && left > 0)
                m_inbox.arrived.wait_for(g,
                                         std::chrono::milliseconds(qMin<qint64>(left, m_timing.readSliceMs)));
            chunk.swap(m_inbox.bytes);
            // A port error counts once every byte that came before it has been taken.
            failed = m_inbox.failed && chunk.isEmpty();
            error = m_inbox.error;
        }
        if (failed) {
            qDebug() << "Instrument read failed:" << error;
            reportLost();
            return {};
        }
        if (!chunk.isEmpty())
            takeChunk(chunk);
        if (clock.elapsed() >= m_timing.readTimeoutMs)
            break;
    }
    if (stopFlag)
        return {};
    const int n = qMin(count, rxBuffer.size() - rxPos);
    if (n <= 0) {
        qDebug() << "NO BYTES";
        return {};
    }
    QByteArray out = rxBuffer.mid(rxPos, n);
    rxPos += n;
    return out;
}

void Device::takeChunk(const QByteArray& chunk)
{
    emit rowDataFromDevice(QString::fromUtf8(chunk));
    if (rxPos > 0 && rxPos == rxBuffer.size()) {
        rxBuffer.clear();
        rxPos = 0;
    } else if (rxPos > 65536) {
        rxBuffer.remove(0, rxPos);
        rxPos = 0;
    }
    rxBuffer += chunk;
}

QByteArray Device::readField(int count)
{
    QByteArray field;
    while (field.size() < count && !stopFlag) {
        const QByteArray part = read(count - field.size());
        if (part.isEmpty())
            break; // a read time-out without a byte: the field is cut short
        field += part;
    }
    return field;
}

void Device::unread(const QByteArray& bytes)
{
    if (bytes.isEmpty())
        return;
    rxBuffer = bytes + rxBuffer.mid(rxPos);
    rxPos = 0;
}

bool Device::write(const QByteArray& bytes)
{
    std::shared_ptr<serial::Serial> serialPort = port;
    if (!serialPort)
        return false;
    try {
        const size_t n =
            serialPort->write(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size()));
        return n == size_t(bytes.size());
    } catch (const serial::PortNotOpenedException&) {
        try {
            serialPort->open();
        } catch (const std::exception&) {
            qDebug() << "Faild attempt";
        }
        return false;
    } catch (const std::exception& e) {
        qDebug() << "Instrument write failed:" << e.what();
        reportLost();
        return false;
    }
}

void Device::logInfo(const QString& text)
{
    logger.log(LogLevel::INFO, text.toStdString());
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
            QMutexLocker locker(&s.mutex);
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
        QMutexLocker locker(&s.mutex);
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
    const int settingsType = Settings::instance().device_type;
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
    Settings& s = Settings::instance();
    QMutexLocker locker(&s.mutex);
    if (needle_pressing == lastNeedlePressing && power_pressing == lastPowerPressing)
        return;
    lastNeedlePressing = needle_pressing;
    lastPowerPressing = power_pressing;
    const QByteArray cmd = pressingCommand(needle_pressing, power_pressing);
    logInfo("changePresingPower to value: " + QString::fromLatin1(cmd));
    write(cmd);
    s.power_pressing = power_pressing;
    s.needle_pressing = needle_pressing;
    s.save();
}

void Device::changeResolutionScaling()
{
    if (type() == AT_PROFILE)
        return;
    int x, z, r;
    {
        Settings& s = Settings::instance();
        QMutexLocker locker(&s.mutex);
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
    Coefficients c;
    {
        Settings& s = Settings::instance();
        QMutexLocker locker(&s.mutex);
        c.xCompression = s.x_axis_compression_ratio;
        c.yCompression = s.y_axis_compression_ratio;
        c.displacement = s.displacement_coefficient;
        c.rackPerpendicular = s.rack_prpendicular;
    }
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
    QMutexLocker locker(&s.mutex);
    if (!s.upload_device_settings)
        return false;
    if (!writeCoefficients())
        return false;
    s.upload_device_settings = false;
    s.save();
    return true;
}

// ---------------------------------------------------------------------------------------------
// Reader task

void Device::run()
{
    try {
        startUp();
        while (!stopFlag) {
            if (isContour(deviceType)) {
                readPacket(Settings::instance().demo_regime);
            } else {
                readProfileStream();
            }
        }
    } catch (const std::exception& e) {
        qDebug() << "Instrument reader stopped:" << e.what();
        reportLost();
    }
}

void Device::startUp()
{
    rxBuffer.clear();
    rxPos = 0;
    frameWindow = "1111";
    lastAlarm = 1000000;
    lastStatus = 1000000;
    recording = false;
    lastX = 0;
    sampleIndex = 0;
    m_demo.reset();
    dropHeldPoints();

    write("CM");
    int needle, power;
    {
        Settings& s = Settings::instance();
        QMutexLocker locker(&s.mutex);
        needle = s.needle_pressing;
        power = s.power_pressing;
    }
    changePresingPower(MovementSettings::E_NEEDLE_PRESSING(needle), power);
    sampleTotal = 1;

    if (!identify())
        return;
    if (deviceType == AT_PROFILE) {
        emit setBarValue(65535);
        write("Cq");
    } else {
        readCoefficients();
    }
}

bool Device::identify()
{
    // The reply is looked for in what arrived over the last reads, so one split across two reads
    // is still recognised.
    QByteArray recent;
    for (;;) {
        write("CP");
        recent += read(20);
        if (recent.size() > 64)
            recent = recent.right(64);
        const std::optional<E_ANALISIS_TYPE> t = identifyReply(recent, Settings::instance().measurement_mode);
        if (t) {
            // What followed the reply belongs to the stream.
            const QByteArray text = *t == AT_PROFILE ? QByteArray("OK") : QByteArray("Vexa_518_Q4");
            unread(recent.mid(recent.indexOf(text) + text.size()));
            deviceType = *t;
            emit newDeviceType(*t);
            Settings& s = Settings::instance();
            QMutexLocker locker(&s.mutex);
            s.device_type = *t;
            s.save();
            return true;
        }
        if (stopFlag)
            return false;
    }
}

void Device::readPacket(bool demo)
{
    // The bytes being framed; the decision may need bytes past the packet, which go back to the
    // stream once the packet is taken.
    QByteArray bytes;
    bool complete = false; // the last read came short: decide on what is there
    std::optional<PointPacket> p;
    while (!p) {
        if (stopFlag)
            return;
        const FrameDecision d = decidePacketFrame(bytes, lastAlarm, lastStatus, complete);
        switch (d.kind) {
        case FrameDecision::Kind::Drop:
            bytes.remove(0, d.count);
            complete = false;
            break;
        case FrameDecision::Kind::Wait: {
            const int wanted = d.count - bytes.size();
            const QByteArray got = read(wanted);
            if (stopFlag)
                return;
            bytes += got;
            complete = got.size() < wanted;
            break;
        }
        case FrameDecision::Kind::Take:
            unread(bytes.mid(d.count));
            p = parsePacket(bytes.mid(1, kPacketSize));
            break;
        }
    }

    if (packetNeedsAbort(p->alarm, p->status))
        write("CA");

    const bool changed = p->alarm != lastAlarm || p->status != lastStatus;
    const bool newAlarm = p->alarm != lastAlarm;
    if (demo) {
        demoStep(p->alarm);
        if (changed) {
            lastAlarm = p->alarm;
            lastStatus = p->status;
            if (newAlarm) {
                emit alarmChanged(p->alarm);
                handleDemoAlarm(p->alarm);
            }
        }
    } else if (changed) {
        lastAlarm = p->alarm;
        lastStatus = p->status;
        if (newAlarm)
            emit alarmChanged(p->alarm);
        recording = handleAlarm(p->alarm, p->status);
        if (!recording)
            dropHeldPoints();
    }

    emit setBarValue(p->consoleHight);
    if (recording && isPointValid(*p, lastX))
        passPoint(p->probeHight, p->consoleHight, p->xpos);
    lastX = p->xpos;
}

void Device::holdPointsForSource()
{
    holdPoints = true;
    heldPoints.clear();
}

void Device::dropHeldPoints()
{
    holdPoints = false;
    heldPoints.clear();
}

void Device::passPoint(qint32 probe, qint32 console, qint32 x)
{
    if (holdPoints) {
        static const QMetaMethod signal = QMetaMethod::fromSignal(&Device::dataRecieved);
        if (!isSignalConnected(signal)) {
            if (heldPoints.size() < size_t(kMaxHeldPoints))
                heldPoints.push_back({probe, console, x});
            return;
        }
        // The trace source is there now: it gets the trace from its first point on, in order.
        for (const HeldPoint& h : heldPoints)
            emit dataRecieved(h.probe, h.console, h.x, 8);
        dropHeldPoints();
    }
    emit dataRecieved(probe, console, x, 8);
}

std::optional<PointPacket> Device::parsePacket(const QByteArray& bytes)
{
    const std::optional<PointPacket> p = decodePacket(bytes);
    if (p) {
        probeHight = p->probeHight;
        consoleHight = p->consoleHight;
        xpos = p->xpos;
    }
    return p;
}

void Device::demoStep(int alarm)
{
    runDemoActions(m_demo.step(alarm, xpos, probeHight));
}

void Device::handleDemoAlarm(int alarm)
{
    qDebug() << "ALARM BYTE: " << alarm;
    runDemoActions(m_demo.handleAlarm(alarm));
}

bool Device::handleAlarm(int alarm, int status)
{
    qDebug() << "ALARM BYTE: " << alarm << " Status: " << status;
    const AlarmAction a = alarmAction(alarm, status);
    if (a.normalStatus)
        emit normalStatus();
    if (a.stopTrace) {
        write("CA");
        emit pushButtonStopTrace();
    }
    if (a.startTrace) {
        holdPointsForSource();
        emit pushButtonStartTrace();
    }
    if (a.needCalibration)
        emit needCalibration();
    if (a.openLoader)
        emit openLoader();
    if (a.progress)
        emit setStatusProgressBar(status, a.progressMax, a.processName, a.statusName);
    if (a.prepareTrace)
        emit prepareTrace();
    if (a.sendAbort && !a.stopTrace)
        write("CA");
    return a.recording;
}

void Device::runDemoActions(const DemoRegime::Actions& actions)
{
    for (DemoRegime::Action action : actions) {
        switch (action) {
        case DemoRegime::Action::StartTrace:
            holdPointsForSource();
            emit pushButtonStartTrace();
            recording = true;
            break;
        case DemoRegime::Action::StopTrace:
            write("CA");
            emit pushButtonStopTrace();
            break;
        case DemoRegime::Action::RaiseProbe:
            moveZ(1);
            break;
        case DemoRegime::Action::HoldProbe:
            moveZ(0);
            break;
        case DemoRegime::Action::DriveBack:
            moveX(-1);
            break;
        case DemoRegime::Action::HoldCarriage:
            moveX(0);
            break;
        case DemoRegime::Action::DeleteAll:
            emit deleteAllTrace();
            break;
        case DemoRegime::Action::NormalStatus:
            emit normalStatus();
            break;
        case DemoRegime::Action::PrepareTrace:
            emit prepareTrace();
            break;
        }
    }
}

void Device::readProfileStream()
{
    while (!stopFlag && !isContour(deviceType)) {
        const QByteArray b = read(1);
        if (b.isEmpty())
            continue; // a time-out adds nothing to the window
        frameWindow = frameWindow.mid(1) + b;
        const Frame f = matchFrame(frameWindow);
        switch (f.kind) {
        case FrameKind::None:
            continue;
        case FrameKind::Indicator:
            write("CT");
            emit setBarValue(65535 - f.value);
            consoleHight = f.value;
            break;
        case FrameKind::Total:
            sampleIndex = 0;
            sampleTotal = f.value;
            break;
        case FrameKind::Preview:
            emit dataRecieved(f.value, 0, previewX(sampleIndex, sampleTotal), 1);
            ++sampleIndex;
            break;
        case FrameKind::BulkHeader:
            readBulkTrace();
            break;
        }
        // A matched frame is consumed whole: none of its bytes starts another frame.
        frameWindow = "1111";
    }
}

void Device::readBulkTrace()
{
    emit dataReset();
    const QByteArray header = readField(kBulkHeaderSize);
    if (stopFlag)
        return;
    const std::optional<BulkHeader> h = decodeBulkHeader(header);
    if (h) {
        logInfo("ADCZStep = " + QString::number(h->adczStep));
        logInfo("newBytes = " + hexBytes(header.mid(6, 3)));
        sampleTotal = h->total;
        sampleIndex = 0;
        for (int i = 0; i < h->sampleCount; ++i) {
            const QByteArray sample = read(2);
            if (stopFlag)
                return;
            if (sample.size() < 2) {
                logger.log(LogLevel::WARNING, "Trace transfer cut short after " + std::to_string(i) + " of " +
                                                  std::to_string(h->sampleCount) + " points");
                break;
            }
            const double value = double(decodeBulkSample(sample)) * double(h->adczStep) * 1e-8;
            emit dataRecieved(value, 0, bulkX(sampleIndex, sampleTotal, h->sampleCount), 100);
            ++sampleIndex;
        }
    } else {
        logger.log(LogLevel::WARNING, "Trace transfer header cut short");
    }
    traceStarted->end();
    emit pushButtonStopTrace();
}

void Device::readCoefficients()
{
    write("CO");
    frameWindow = read(3);
    QByteArray scanned = frameWindow; // given back to the stream when no block comes
    // The window is tested before each single-byte read, not after the last one.
    for (int singleReads = 0;; ++singleReads) {
        if (stopFlag)
            return;
        if (singleReads == kMarkerReads) {
            // No block: whatever came meanwhile (an instrument already streaming points) is
            // decoded as usual instead of being lost.
            unread(scanned);
            logger.log(LogLevel::WARNING, "No calibration coefficient block from the instrument");
            return;
        }
        if (frameWindow == "AAA")
            break;
        const QByteArray b = read(1);
        if (b.isEmpty())
            continue;
        scanned += b;
        if (frameWindow.size() >= 3)
            frameWindow.remove(0, 1);
        frameWindow += b;
    }
    const QByteArray block = readField(kCoefficientBlockSize);
    if (stopFlag)
        return;
    const std::optional<Coefficients> c = decodeCoefficientBlock(block);
    if (!c) {
        logger.log(LogLevel::WARNING, "Calibration coefficient block incomplete, settings kept");
        return;
    }
    Settings& s = Settings::instance();
    QMutexLocker locker(&s.mutex);
    s.x_axis_compression_ratio = c->xCompression;
    s.y_axis_compression_ratio = c->yCompression;
    s.displacement_coefficient = c->displacement;
    s.rack_prpendicular = c->rackPerpendicular;
    s.save();
}
