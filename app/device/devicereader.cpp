// Device: the reader task on Qt's global thread pool: start-up and identification, the contour
// instruments' point packets with the alarm table and the demonstration regime, and the
// calibration coefficient block.
#include "device.h"

#include "coefficientblock.h"
#include "logger.h"
#include "packetframing.h"
#include "settings.h"
#include "streamdecoder.h"
#include "threadhandoff.h"

#include <QDebug>
#include <QMetaMethod>

namespace
{

// Points kept for a trace source that is still being created (about 5 minutes at the line rate).
constexpr int kMaxHeldPoints = 1000000;
// Single-byte reads the coefficient request waits for its "AAA" marker.
constexpr int kMarkerReads = 202;

} // namespace

void Device::run()
{
    try {
        startUp();
        while (!stopFlag) {
            if (isContourType(deviceType)) {
                readPacket(Settings::instance().read([](const Settings& s) { return s.demo_regime; }));
            } else {
                readProfileStream();
            }
        }
    } catch (const std::exception& e) {
        qDebug() << "Instrument reader stopped:" << e.what();
        reportLost();
    }
    ThreadHandOff::give(this); // to stopWorker, which waits for this task's end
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
    framedX.reset();
    sampleIndex = 0;
    m_demo.reset();
    dropHeldPoints();

    write("CM");
    int needle, power;
    {
        Settings& s = Settings::instance();
        const Settings::Lock lock(s);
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
        const int mode = Settings::instance().read([](const Settings& s) { return s.measurement_mode; });
        const std::optional<E_ANALISIS_TYPE> t = identifyReply(recent, mode);
        if (t) {
            // What followed the reply belongs to the stream.
            const QByteArray text = *t == AT_PROFILE ? QByteArray("OK") : QByteArray("Vexa_518_Q4");
            unread(recent.mid(recent.indexOf(text) + text.size()));
            deviceType = *t;
            emit newDeviceType(*t);
            Settings& s = Settings::instance();
            const Settings::Lock lock(s);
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
        const FrameDecision d = decidePacketFrame(bytes, {lastAlarm, lastStatus, framedX}, complete);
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
            p = d.packet; // decoded once, by the framing
            keepPacketValues(*p);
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
    framedX = p->xpos;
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

void Device::keepPacketValues(const PointPacket& p)
{
    probeHight = p.probeHight;
    consoleHight = p.consoleHight;
    xpos = p.xpos;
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
    const Settings::Lock lock(s);
    s.x_axis_compression_ratio = c->xCompression;
    s.y_axis_compression_ratio = c->yCompression;
    s.displacement_coefficient = c->displacement;
    s.rack_prpendicular = c->rackPerpendicular;
    s.save();
}
