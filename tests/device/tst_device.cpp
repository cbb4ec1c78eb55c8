// Guards against a Device that adopts the wrong port, sends wrong bytes, loses or corrupts points,
// mishandles alarms or coefficients, crashes on bad bytes, or hangs when the instrument vanishes.
#include "coefficientblock.h"
#include "devicecommands.h"
#include "devicetestkit.h"
#include "logger.h"

#include <QElapsedTimer>
#include <QtTest>

#include <QFile>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/wait.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace
{

using Sim = SimulatedInstrument;

// Generous: a loaded machine (CI with two cores) may take seconds for a port search.
constexpr int kWait = 20000;

// Waits until the contour reader has finished its start-up and decodes packets.
bool syncContour(Rig& rig, Sim& sim)
{
    if (!sim.waitForReceived("CO", kWait))
        return false;
    rig.log.events.clear();
    sim.send(Sim::contourPacket(0, 1000, 0, 0, 0));
    return QTest::qWaitFor([&] { return rig.log.count("normal") > 0; }, zn::test::waitLimit(kWait));
}

// Lets the reader task's signals still queued to this thread arrive, before a check that an event
// did not happen.
void settleQueuedEvents()
{
    QTest::qWait(200);
    QCoreApplication::processEvents();
}

bool syncProfile(Rig& rig, Sim& sim)
{
    return sim.waitForReceived("Cq", kWait) &&
           QTest::qWaitFor([&] { return rig.log.count("bar:65535") > 0; }, zn::test::waitLimit(kWait));
}

} // namespace

class TestDevice : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void identification_data();
    void identification();
    void searchSkipsPortsWithoutInstrument();
    void noInstrumentReportsLostAndRetries();
    void commandBytes();
    void profileCommandBytes();
    void contourTraceArrivesWhole();
    void selfStartedTraceWaitsForItsSource();
    void alarmSequences();
    void demonstrationRegime();
    void profileStreamAndBulkTransfer();
    void bulkTransferWithoutSamples();
    void coefficientRoundTrip();
    void coefficientMarkerSearchLimit_data();
    void coefficientMarkerSearchLimit();
    void missingCoefficientBlockLosesNoPoints();
    void uploadFlagClearedOnlyAfterUpload();
    void settingsFreeWhileAWriteWaits();
    void badInputKeepsReaderRunning();
    void strayStartBytesAreSkipped();
    void strayBytesAroundPackets_data();
    void strayBytesAroundPackets();
    void splitIdentificationReply();
    void portLockIsExclusive();
    void portLockHonoursLockFiles();
    void secondDeviceLeavesAnAdoptedPortAlone();
    void lossMidTraceAndRediscovery();
    void lossDuringBulkTransfer();
    void destroyWhileReaderBlocks();
    void destroyDuringSearch();
};

// The coefficients in the settings, read under their lock: the reader task writes them.
static Coefficients settingsCoefficients()
{
    return Settings::instance().read([](const Settings& s) {
        return Coefficients{s.x_axis_compression_ratio, s.y_axis_compression_ratio,
                            s.displacement_coefficient, s.rack_prpendicular};
    });
}

void TestDevice::init()
{
    Settings::instance().changeAndSave([](Settings& s) {
        s.device_type = AT_CONTOUR;
        s.measurement_mode = 0;
        s.demo_regime = false;
        s.power_pressing = 1;
        s.needle_pressing = 1;
        s.calibration_Ra_value = 1.0;
        s.upload_device_settings = false;
        s.x_axis_compression_ratio = 1.0;
        s.y_axis_compression_ratio = 1.0;
        s.displacement_coefficient = 0.0;
        s.rack_prpendicular = 0.0;
        s.scale_x_resolution = 2;
        s.scale_z_resolution = 2;
        s.scale_r_resolution = 2;
    });
}

void TestDevice::identification_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("type");
    QTest::newRow("contour") << int(Sim::Kind::Contour) << 0 << int(AT_CONTOUR);
    QTest::newRow("contour, profile mode") << int(Sim::Kind::Contour) << 2 << int(AT_CONTOUR_PROFILE);
    QTest::newRow("profile") << int(Sim::Kind::Profile) << 0 << int(AT_PROFILE);
}

void TestDevice::identification()
{
    QFETCH(int, kind);
    QFETCH(int, mode);
    QFETCH(int, type);
    Settings::instance().changeUnsaved([mode, type](Settings& s) {
        s.measurement_mode = mode;
        s.device_type = type == AT_PROFILE ? AT_CONTOUR : AT_PROFILE;
    });
    Sim sim{Sim::Kind(kind)};
    Rig rig(sim.enumerator());
    QString raw; // what the command console would show
    QObject::connect(rig.device.get(), &Device::rowDataFromDevice, &rig.log, [&](QString t) { raw += t; });
    QTRY_VERIFY_WITH_TIMEOUT(rig.log.count(QString("type:%1").arg(type)) == 1, kWait);
    QCOMPARE(rig.log.events.first(), QString("deviceOpened"));
    QCOMPARE(rig.device->portName(), QString::fromStdString(sim.portPath()));
    QVERIFY(rig.device->isOpen());
    QCOMPARE(int(rig.device->type()), type);
    QCOMPARE(Settings::instance().read([](const Settings& s) { return s.device_type; }), type);
    if (type == AT_PROFILE)
        QVERIFY(syncProfile(rig, sim));
    else
        QVERIFY(sim.waitForReceived("CO", kWait));
    // The probe asks "CP" first; the start-up then sends "CM" and asks again.
    const QByteArray got = sim.received();
    QVERIFY(got.startsWith("CP"));
    const int cm = got.indexOf("CM");
    QVERIFY(cm > 0);
    QVERIFY(got.indexOf("CP", cm) > cm);
    QVERIFY(!got.contains("Pd")); // pressing unchanged since construction: not sent
    QTRY_VERIFY_WITH_TIMEOUT(raw.contains(type == AT_PROFILE ? "OK" : "Vexa_518_Q4"), kWait);
}

void TestDevice::searchSkipsPortsWithoutInstrument()
{
    Sim silent(Sim::Kind::Silent);
    Sim other(Sim::Kind::Silent);
    other.setIdentificationReply("HELLO");
    Sim instrument(Sim::Kind::Contour);
    // An on-board port (the system console here) gets no "CP": only USB serial ports are asked.
    Sim console(Sim::Kind::Silent);
    std::vector<PortDescription> before = {{"/dev/ttyUSB-zn-no-such-port", "", ""},
                                           {console.portPath(), "ttyS0", "PNP0501"},
                                           {silent.portPath(), "", "USB VID:PID=0403:6001"},
                                           {other.portPath(), "", "usb-FTDI_FT232R"}};
    Rig rig(instrument.enumerator(before));
    QTRY_VERIFY_WITH_TIMEOUT(rig.log.count("deviceOpened") == 1, kWait);
    QCOMPARE(rig.device->portName(), QString::fromStdString(instrument.portPath()));
    QVERIFY(silent.received().startsWith("CP"));
    QVERIFY(other.received().startsWith("CP"));
    QVERIFY(console.received().isEmpty());
    // Nothing but the identification question went to the ports that were not adopted, and
    // their line settings are as before (a system console keeps its speed).
    QVERIFY(!silent.received().contains("CM"));
    QVERIFY(!other.received().contains("CM"));
    const int fd = ::open(silent.portPath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    QVERIFY(fd >= 0);
    termios tio;
    QCOMPARE(tcgetattr(fd, &tio), 0);
    ::close(fd);
    QCOMPARE(cfgetospeed(&tio), speed_t(B38400));
    QCOMPARE(rig.log.count("deviceLost"), 0);
}

void TestDevice::noInstrumentReportsLostAndRetries()
{
    Sim silent(Sim::Kind::Silent);
    Rig rig(silent.enumerator());
    QTRY_VERIFY_WITH_TIMEOUT(rig.log.count("deviceLost") >= 2, kWait);
    QVERIFY(!rig.device->isOpen());
    QVERIFY(!rig.device->isWorkerRunning());
    QCOMPARE(rig.log.count("deviceOpened"), 0);
    // A command without a port is dropped silently.
    rig.device->moveX(1);
    QVERIFY(!rig.device->writeCoefficients());
    // The instrument appears: the next search finds it.
    silent.setIdentificationReply("Vexa_518_Q4");
    QTRY_VERIFY_WITH_TIMEOUT(rig.log.count("deviceOpened") == 1, kWait);
}

void TestDevice::commandBytes()
{
    Sim sim(Sim::Kind::Contour);
    Rig rig(sim.enumerator());
    QVERIFY(syncContour(rig, sim));
    Device& d = *rig.device;
    Settings& s = Settings::instance();

    struct Case {
        const char* name;
        std::function<void()> act;
        QByteArray expected;
    };
    const QVector<Case> cases = {
        {"moveX(1)", [&] { d.moveX(1); }, "DX-"},
        {"moveX(-1)", [&] { d.moveX(-1); }, "DX+"},
        {"moveY(1)", [&] { d.moveY(1); }, "DY+"},
        {"moveZ(-1)", [&] { d.moveZ(-1); }, "DZ-"},
        {"autoMinMaxCalib", [&] { d.autoMinMaxCalib(); }, "CV"},
        {"calibration contour", [&] { d.calibration(); }, "CK"},
        {"setSpeed contour", [&] { d.setSpeed(2); }, "SX2"},
        {"setFilter", [&] { d.setFilter(4); }, "PF5"},
        {"setTraceLength", [&] { d.setTraceLength(10); }, "PL:"},
        {"pressing", [&] { d.changePresingPower(MovementSettings::NP_UP, 3); }, "Pu3"},
        {"scaling",
         [&] {
             s.changeUnsaved([](Settings& c) {
                 c.scale_x_resolution = 12;
                 c.scale_z_resolution = 5;
                 c.scale_r_resolution = 10;
             });
             d.changeResolutionScaling();
         },
         "KX12KZ05KR10"},
        {"mm per rotation", [&] { d.setMMPerRotation(1.25); }, "R0125"},
        {"printer",
         [&] {
             d.sendToTermalPrinter({"ab", "cd"});
         },
         QByteArray("abcd\xD9\x31")},
        {"raw text", [&] { d.sendRawText("DX+\nDX0"); }, "DX+DX0"},
        {"start mode 3",
         [&] {
             s.changeUnsaved([](Settings& c) { c.measurement_mode = 3; });
             d.startTrace(true);
         },
         "CL"},
        {"stop contour", [&] { d.stopTrace(); }, "CCCA"},
    };
    for (const Case& c : cases) {
        sim.clearReceived();
        c.act();
        QVERIFY2(sim.waitForReceived(c.expected, kWait), c.name);
        QVERIFY2(sim.received() == c.expected, c.name);
    }
    QCOMPARE(s.read([](const Settings& r) { return r.power_pressing; }), 3);
    QCOMPARE(s.read([](const Settings& r) { return r.needle_pressing; }), int(MovementSettings::NP_UP));

    // Cases that send nothing.
    sim.clearReceived();
    d.stopTrace(); // the first stop cleared the flag
    QVERIFY(!d.isTraceStarted());
    d.changePresingPower(MovementSettings::NP_UP, 3); // same pair again
    s.changeUnsaved([](Settings& c) { c.measurement_mode = 5; });
    d.startTrace(true);
    QVERIFY(d.isTraceStarted()); // set although no command went out
    d.moveY(0);
    QVERIFY(sim.waitForReceived("DY0", kWait));
    QCOMPARE(sim.received(), QByteArray("DY0"));
}

void TestDevice::profileCommandBytes()
{
    Sim sim(Sim::Kind::Profile);
    Rig rig(sim.enumerator());
    QVERIFY(syncProfile(rig, sim));
    Device& d = *rig.device;
    Settings::instance().calibration_Ra_value = 1.001;
    sim.clearReceived();
    d.calibration();
    d.setSpeed(2);
    d.changeResolutionScaling(); // nothing on the profile instrument
    d.startTrace(true);
    d.stopTrace();
    QVERIFY(sim.waitForReceived("CV", kWait));
    QCOMPARE(sim.received(), QByteArray("Ka01001PS2CSCCCV"));
    QVERIFY(d.isTraceStarted()); // the bulk transfer ends it
}

void TestDevice::contourTraceArrivesWhole()
{
    Sim sim(Sim::Kind::Contour);
    Rig rig(sim.enumerator());
    QVERIFY(syncContour(rig, sim));

    // A long trace at the pseudo-terminal's full speed, with points the validity rules drop.
    QByteArray stream = Sim::contourPacket(100, 5000, 0, 0, 2); // alarm 2 starts recording
    QVector<PointSink::Point> expected{{100, 5000, 0, 8}};
    qint32 lastX = 0;
    for (int i = 1; i <= 20000; ++i) {
        qint32 x = i * 10;
        qint32 probe = (i * 37) % 5000 - 2500;
        qint32 console = 100000 + i;
        if (i % 1000 == 500)
            probe = 2000001; // out of range: dropped
        if (i % 1000 == 700)
            console = 9; // dropped
        if (i % 1000 == 900)
            x = lastX - 5; // going back: dropped, and the next are compared with it
        stream += Sim::contourPacket(probe, console, x, 0, 2);
        PointSink::Point p{double(probe), double(console), double(x), 8};
        if (probe <= 2000000 && console >= 10 && x >= lastX && x <= 2000000)
            expected << p;
        lastX = x;
    }
    stream += Sim::contourPacket(0, 5000, lastX + 10, 0, 1); // alarm 1 ends the trace
    QVERIFY(sim.send(stream));

    QVERIFY(sim.waitForReceived("CA", kWait));
    QTRY_VERIFY_WITH_TIMEOUT(rig.log.count("stop") == 1, kWait);
    QCOMPARE(rig.log.count("start"), 1);
    const QVector<PointSink::Point> got = rig.sink.points();
    QCOMPARE(got.size(), expected.size());
    for (int i = 0; i < got.size(); ++i) {
        if (got[i].probe != expected[i].probe || got[i].console != expected[i].console ||
            got[i].x != expected[i].x || got[i].batch != 8)
            QFAIL(qPrintable(QString("point %1 differs").arg(i)));
    }
    QCOMPARE(rig.device->xpos.load(), lastX + 10);
    QCOMPARE(rig.device->consoleHight.load(), 5000);
}

void TestDevice::selfStartedTraceWaitsForItsSource()
{
    Sim sim(Sim::Kind::Contour);
    EventLog log;
    auto device = std::make_unique<Device>(sim.enumerator(), fastTiming());
    log.attach(device.get());
    QVERIFY(sim.waitForReceived("CO", kWait));
    QTest::qWait(100);
    // The instrument starts a trace by itself (alarm 2); the panel reacts only later.
    QByteArray s;
    for (int i = 0; i < 300; ++i)
        s += Sim::contourPacket(i, 100, i, 0, 2);
    QVERIFY(sim.send(s));
    QTRY_VERIFY_WITH_TIMEOUT(log.count("start") == 1, kWait);
    QTRY_COMPARE_WITH_TIMEOUT(device->xpos.load(), 299, kWait);
    // Now the trace source exists: it receives the trace from its first point on.
    PointSink sink;
    device->startTrace(true);
    sink.attach(device.get());
    QVERIFY(sim.send(Sim::contourPacket(300, 100, 300, 0, 2)));
    QTRY_COMPARE_WITH_TIMEOUT(sink.size(), 301, kWait);
    const auto points = sink.points();
    for (int i = 0; i < points.size(); ++i)
        QCOMPARE(points[i].x, double(i));
    // After the trace the stream goes on to whoever listens, without holding anything back.
    QVERIFY(sim.send(Sim::contourPacket(0, 100, 301, 0, 1) + Sim::contourPacket(0, 100, 302, 0, 0)));
    QTRY_VERIFY_WITH_TIMEOUT(log.count("normal") == 1, kWait);
    QCOMPARE(sink.size(), 301);
}

void TestDevice::alarmSequences()
{
    Sim sim(Sim::Kind::Contour);
    Rig rig(sim.enumerator());
    QVERIFY(syncContour(rig, sim));
    sim.clearReceived();

    QByteArray s;
    s += Sim::contourPacket(1, 100, 0, 0, 8);     // loader, progress 0 of 100
    s += Sim::contourPacket(1, 100, 0, 50, 8);    // progress 50
    s += Sim::contourPacket(1, 100, 0, 50, 8);    // no change: nothing
    s += Sim::contourPacket(1, 100, 0, 1, 10);    // calibration stage 1, loader
    s += Sim::contourPacket(1, 100, 0, 109, 10);  // "CA" (packet rule)
    s += Sim::contourPacket(1, 100, 0, 109, 10);  // "CA" again, no alarm change
    s += Sim::contourPacket(1, 100, 0, 109, 110); // "CA" twice: packet rule and table
    s += Sim::contourPacket(1, 100, 0, 0, 3);     // needs calibration
    s += Sim::contourPacket(1, 100, 5, 0, 6);     // prepare, recording on: point passes
    s += Sim::contourPacket(1, 100, 6, 0, 4);     // alarm without an action: recording off
    s += Sim::contourPacket(1, 100, 7, 0, 4);
    QVERIFY(sim.send(s));
    QTRY_VERIFY_WITH_TIMEOUT(rig.log.count("prepare") == 6, kWait);
    QTRY_VERIFY_WITH_TIMEOUT(rig.log.count("needCalibration") == 1, kWait);
    QVERIFY(sim.waitForReceived("CA", kWait, 4));
    QTest::qWait(100);
    QCOMPARE(sim.countReceived("CA"), 4);
    QCOMPARE(rig.log.count("openLoader"), 2);
    QCOMPARE(rig.log.count("progress:0:100:Идёт поиск максимума на поверхности:"), 1);
    QCOMPARE(rig.log.count("progress:50:100:Идёт поиск максимума на поверхности:"), 1);
    QCOMPARE(rig.log.count("progress:1:109:Идёт калибровка:Отвод контурографа от поверхности"), 1);
    QCOMPARE(rig.log.count("progress:109:109:Идёт калибровка:Калибровка завершена"), 1);
    const auto points = rig.sink.points();
    QCOMPARE(points.size(), 1);
    QCOMPARE(points[0].x, 5.0);
    // Every change of the alarm byte is announced, first, also for an alarm without a signal of
    // its own; a change of the status byte alone is not.
    QStringList alarms;
    for (const QString& e : rig.log.events)
        if (e.startsWith("alarm:"))
            alarms << e;
    QCOMPARE(alarms,
             (QStringList{"alarm:0", "alarm:8", "alarm:10", "alarm:110", "alarm:3", "alarm:6", "alarm:4"}));
    QCOMPARE(rig.log.events.indexOf("alarm:8") + 1, rig.log.events.indexOf("openLoader"));
}

void TestDevice::demonstrationRegime()
{
    Settings::instance().changeUnsaved([](Settings& s) { s.demo_regime = true; });
    Sim sim(Sim::Kind::Contour);
    Rig rig(sim.enumerator());
    QVERIFY(sim.waitForReceived("CO", kWait));
    QTest::qWait(100);
    sim.clearReceived();

    auto step = [&](qint32 probe, qint32 x, int alarm, const QByteArray& expectSent) {
        sim.clearReceived();
        sim.send(Sim::contourPacket(probe, 1000, x, 0, alarm));
        if (!expectSent.isEmpty())
            return sim.waitForReceived(expectSent, kWait);
        QTest::qWait(50);
        return true;
    };
    // First trace, started by the instrument's alarm 2, probe heights 100 to 300, x 10 to 500.
    QVERIFY(step(100, 10, 2, {})); // starts the first trace; learning begins with the next packet
    QVERIFY(step(100, 10, 2, {}));
    QVERIFY(step(300, 500, 2, {}));
    QVERIFY(step(200, 250, 2, {}));
    QTRY_VERIFY_WITH_TIMEOUT(rig.log.count("start") == 1, kWait);
    // Alarm 1 ends it.
    QVERIFY(step(200, 500, 1, "CA"));
    QTRY_VERIFY_WITH_TIMEOUT(rig.log.count("stop") == 1, kWait);
    // Return: raise until 320, then drive back to x 10.
    QVERIFY(step(319, 500, 1, "DZ+"));
    QVERIFY(step(320, 500, 1, "DZ0DX+"));
    QVERIFY(step(330, 10, 1, "DZ0DX0"));
    QTRY_VERIFY_WITH_TIMEOUT(rig.log.count("deleteAll") == 1, kWait);
    // Restart, then the regime ends the trace itself at the largest x.
    QVERIFY(step(100, 10, 1, {}));
    QTRY_VERIFY_WITH_TIMEOUT(rig.log.count("start") == 2, kWait);
    QVERIFY(step(100, 499, 1, {}));
    QCOMPARE(sim.received(), QByteArray());
    QVERIFY(step(100, 500, 1, "CA"));
    QTRY_VERIFY_WITH_TIMEOUT(rig.log.count("stop") == 2, kWait);
    // Points were passed on while recording.
    QVERIFY(rig.sink.size() >= 3);
}

void TestDevice::profileStreamAndBulkTransfer()
{
    Sim sim(Sim::Kind::Profile);
    Rig rig(sim.enumerator());
    QVERIFY(syncProfile(rig, sim));
    rig.device->startTrace(true);
    sim.clearReceived();

    QByteArray s;
    s += Sim::indicatorFrame(1000);
    s += QByteArray("\x11\x22", 2); // noise between frames
    s += Sim::totalFrame(200);
    // Preview points whose bytes look like frame starts ('Z', 'S' 'T', 'B'): taken once each.
    const QVector<int> preview = {0x5A00, 0x5354, 0x4242, 0x0001, 7};
    for (int v : preview)
        s += Sim::previewFrame(v);
    QVector<quint16> samples;
    for (int i = 0; i < 300; ++i)
        samples << quint16((i * 977) % 65536);
    s += Sim::bulkTransfer(samples, 1000, 300);
    s += Sim::indicatorFrame(0);
    QVERIFY(sim.send(s));

    QTRY_VERIFY_WITH_TIMEOUT(rig.log.count("stop") == 1, kWait);
    QTRY_VERIFY_WITH_TIMEOUT(rig.log.count("bar:65535") == 2, kWait);
    QCOMPARE(rig.log.count("bar:64535"), 1);
    // The commands reach the instrument's side on its own thread, perhaps after the signals.
    QVERIFY(sim.waitForReceived("CT", kWait, 2));
    QCOMPARE(sim.countReceived("CT"), 2);
    QVERIFY(!rig.device->isTraceStarted());

    const auto got = rig.sink.points();
    QCOMPARE(got.size(), preview.size() + 1 + samples.size());
    for (int i = 0; i < preview.size(); ++i) {
        QCOMPARE(got[i].probe, double(preview[i]));
        QCOMPARE(got[i].console, 0.0);
        QCOMPARE(got[i].x, i * 500 / 12.5 / 200 * 1000);
        QCOMPARE(got[i].batch, 1);
    }
    QVERIFY(qIsNaN(got[preview.size()].probe)); // the reset comes before the first bulk point
    for (int i = 0; i < samples.size(); ++i) {
        const auto& p = got[preview.size() + 1 + i];
        QCOMPARE(p.probe, double(samples[i]) * 1000.0 * 1e-8);
        QCOMPARE(p.x, double(i) / 300 * 1000);
        QCOMPARE(p.batch, 100);
    }
}

void TestDevice::bulkTransferWithoutSamples()
{
    Sim sim(Sim::Kind::Profile);
    Rig rig(sim.enumerator());
    QVERIFY(syncProfile(rig, sim));
    rig.device->startTrace(true);
    QVERIFY(sim.send(Sim::bulkTransferWithCode(4096, {}, 5, 0)));
    QTRY_VERIFY_WITH_TIMEOUT(rig.log.count("stop") == 1, kWait);
    QCOMPARE(rig.log.count("reset"), 1);
    QVERIFY(!rig.device->isTraceStarted());
    QCOMPARE(rig.sink.size(), 1); // only the reset

    // A transfer that stops half way ends the trace with the points that came.
    rig.device->startTrace(true);
    rig.sink.clear();
    QByteArray cut = Sim::bulkTransfer({1, 2, 3, 4, 5, 6}, 1, 0);
    cut.chop(5);
    QVERIFY(sim.send(cut));
    QTRY_VERIFY_WITH_TIMEOUT(rig.log.count("stop") == 2, kWait);
    QCOMPARE(rig.sink.size(), 1 + 3);
    QVERIFY(!rig.device->isTraceStarted());
}

void TestDevice::coefficientRoundTrip()
{
    const Coefficients stored{0.998765, 1.002345, -0.000123, -0.13};
    Sim sim(Sim::Kind::Contour);
    sim.setCoefficientReply(*encodeCoefficientBlock(stored),
                            QByteArray("xyAAz\x00\x01A", 8)); // noise before the marker
    Rig rig(sim.enumerator());
    QVERIFY(syncContour(rig, sim));
    Settings& s = Settings::instance();
    // The reader task wrote them: read under the lock, as everywhere.
    const Coefficients taken = settingsCoefficients();
    QCOMPARE(taken.xCompression, stored.xCompression);
    QCOMPARE(taken.yCompression, stored.yCompression);
    QCOMPARE(taken.displacement, stored.displacement);
    QCOMPARE(taken.rackPerpendicular, stored.rackPerpendicular);
    Settings reread(s.filePath());
    QCOMPARE(reread.rack_prpendicular, stored.rackPerpendicular);

    // Upload: a value kept with two decimals survives.
    s.changeUnsaved([](Settings& c) {
        c.rack_prpendicular = 0.29;
        c.x_axis_compression_ratio = 1.000001;
    });
    sim.clearReceived();
    QVERIFY(rig.device->writeCoefficients());
    QVERIFY(sim.waitForReceived(QByteArray(1, 'O'), kWait));
    QTRY_COMPARE_WITH_TIMEOUT(sim.received().size(), 121, kWait);
    const auto back = decodeCoefficientBlock(sim.received().mid(1));
    QVERIFY(back);
    QCOMPARE(back->rackPerpendicular, 0.29);
    QCOMPARE(back->xCompression, 1.000001);
}

void TestDevice::coefficientMarkerSearchLimit_data()
{
    QTest::addColumn<int>("noise");
    QTest::addColumn<bool>("taken");
    // After the first three bytes the marker is looked for over at most 202 single bytes, the
    // window being tested before each of them.
    QTest::newRow("marker completed by the 201st byte") << 201 << true;
    QTest::newRow("marker completed by the 202nd byte") << 202 << false;
}

void TestDevice::coefficientMarkerSearchLimit()
{
    QFETCH(int, noise);
    QFETCH(bool, taken);
    Settings::instance().changeUnsaved([](Settings& s) { s.rack_prpendicular = 0.5; });
    Sim sim(Sim::Kind::Contour);
    sim.setCoefficientReply(*encodeCoefficientBlock({1.0, 1.0, 0.0, 0.25}), QByteArray(noise, 'x'));
    Rig rig(sim.enumerator());
    QVERIFY(syncContour(rig, sim));
    QCOMPARE(settingsCoefficients().rackPerpendicular, taken ? 0.25 : 0.5);
}

void TestDevice::missingCoefficientBlockLosesNoPoints()
{
    Settings::instance().changeUnsaved([](Settings& s) { s.rack_prpendicular = 0.5; });
    Sim sim(Sim::Kind::Contour);
    sim.setCoefficientReply({}); // never answers "CO"
    Rig rig(sim.enumerator());
    QVERIFY(sim.waitForReceived("CO", kWait));
    QByteArray s;
    for (int i = 0; i < 300; ++i)
        s += Sim::contourPacket(i, 100, i, 0, 2);
    QVERIFY(sim.send(s));
    QTRY_COMPARE_WITH_TIMEOUT(rig.sink.size(), 300, kWait);
    QCOMPARE(rig.sink.points().first().x, 0.0);
    QCOMPARE(rig.sink.points().last().x, 299.0);
    QCOMPARE(settingsCoefficients().rackPerpendicular, 0.5);
}

void TestDevice::uploadFlagClearedOnlyAfterUpload()
{
    Settings& s = Settings::instance();
    s.changeUnsaved([](Settings& c) { c.upload_device_settings = true; });
    Sim sim(Sim::Kind::Contour);
    sim.unplug();
    Rig rig(sim.enumerator());
    QVERIFY(!rig.device->uploadPendingCoefficients()); // no port: the request stays
    QVERIFY(s.read([](const Settings& r) { return r.upload_device_settings; }));
    // Out of range values are not sent and the request stays.
    QVERIFY(sim.replug());
    QVERIFY(syncContour(rig, sim));
    s.changeUnsaved([](Settings& c) { c.y_axis_compression_ratio = 1e9; });
    QVERIFY(!rig.device->uploadPendingCoefficients());
    QVERIFY(s.read([](const Settings& r) { return r.upload_device_settings; }));
    s.changeUnsaved([](Settings& c) { c.y_axis_compression_ratio = 1.0; });
    QVERIFY(rig.device->uploadPendingCoefficients());
    QVERIFY(!s.read([](const Settings& r) { return r.upload_device_settings; }));
    QCOMPARE(Settings(s.filePath()).upload_device_settings, false);
    QVERIFY(!rig.device->uploadPendingCoefficients()); // once only
}

// A pressing change waits for the port (up to the write time-out) without the settings lock, which
// the dialogs on the GUI thread take meanwhile.
void TestDevice::settingsFreeWhileAWriteWaits()
{
    Sim sim(Sim::Kind::Contour);
    DeviceTiming t = fastTiming();
    t.writeTimeoutMs = 60000; // a write waits until the simulator reads again
    Rig rig(sim.enumerator(), t);
    QVERIFY(syncContour(rig, sim));
    Device* d = rig.device.get();
    Settings& s = Settings::instance();
    const int power =
        s.read([](const Settings& r) { return r.power_pressing; }) == 5 ? 6 : 5; // not the one sent last
    sim.setReading(false);
    // A long text fills the line and waits in its write; the pressing command then waits behind it.
    std::thread filler([d] { d->sendRawText(QString(1 << 20, 'x')); });
    int pending = -1;
    const bool full = QTest::qWaitFor(
        [&] {
            const int before = pending;
            QTest::qWait(200);
            pending = sim.pendingBytes();
            return pending > 0 && pending == before;
        },
        zn::test::waitLimit(kWait));
    // This test's own line: earlier tests of this program wrote pressing commands to the same log.
    const QByteArray line =
        "changePresingPower to value: " + pressingCommand(MovementSettings::NP_DOWN, power);
    const auto logLines = [line] {
        QFile f(QString::fromStdString(logger.fileName()));
        return f.open(QIODevice::ReadOnly) ? f.readAll().count(line) : 0;
    };
    const int before = logLines();
    const auto logged = [&] { return logLines() > before; };
    std::thread presser([d, power, full] {
        if (full)
            d->changePresingPower(MovementSettings::NP_DOWN, power);
    });
    // Logged: the command goes to the port now.
    const bool sending = full && QTest::qWaitFor(logged, zn::test::waitLimit(kWait));
    const bool free = sending && s.mutex.tryLock(zn::test::waitLimit(10000));
    if (free)
        s.mutex.unlock();
    sim.setReading(true);
    filler.join();
    presser.join();
    QVERIFY(full);
    QVERIFY(sending);
    QVERIFY(free);
    QVERIFY(sim.waitForReceived(pressingCommand(MovementSettings::NP_DOWN, power), kWait));
    QCOMPARE(s.read([](const Settings& r) { return r.power_pressing; }), power);
}

void TestDevice::badInputKeepsReaderRunning()
{
    Sim sim(Sim::Kind::Contour);
    Rig rig(sim.enumerator());
    QVERIFY(syncContour(rig, sim));
    QVERIFY(sim.send(Sim::contourPacket(1, 100, 0, 0, 2))); // recording
    QByteArray garbage;
    for (int i = 0; i < 3000; ++i)
        garbage += char((i * 73) & 0x3F); // no 'B' (0x42) in it
    QVERIFY(sim.send(garbage));
    QVERIFY(sim.send(Sim::contourPacket(7, 100, 10, 0, 2)));
    QVERIFY(sim.send(Sim::contourPacket(7, 100, 20, 0, 2).left(6))); // truncated
    QTest::qWait(400);                                               // longer than a read
    QVERIFY(sim.send(Sim::contourPacket(8, 100, 30, 0, 2)));
    QVERIFY(sim.send(Sim::contourPacket(9, 100, 40, 0, 255))); // no alarm of the instrument: dropped
    QVERIFY(sim.send(Sim::contourPacket(9, 100, 50, 0, 2)));
    QTRY_COMPARE_WITH_TIMEOUT(rig.sink.size(), 4, kWait);
    const auto p = rig.sink.points();
    QCOMPARE(p[1].x, 10.0);
    QCOMPARE(p[2].x, 30.0);
    QCOMPARE(p[3].x, 50.0);
    QVERIFY(rig.device->isWorkerRunning());
    QCOMPARE(rig.log.count("deviceLost"), 0);
}

// A stray 'B' in the stream frames a false packet from the real one behind it: its alarm byte is
// the real status byte (0: "normal", recording off). The byte after it starts no packet, so the
// reader drops it and finds the real packet.
void TestDevice::strayStartBytesAreSkipped()
{
    Sim sim(Sim::Kind::Contour);
    Rig rig(sim.enumerator());
    QVERIFY(syncContour(rig, sim));
    rig.log.events.clear();
    QByteArray s = Sim::contourPacket(1, 100, 0, 0, 2);
    s += "B" + Sim::contourPacket(2, 100, 10, 0, 2);
    s += Sim::contourPacket(3, 100, 20, 0, 2);
    s += "BB" + Sim::contourPacket(4, 100, 30, 0, 2);
    s += Sim::contourPacket(5, 100, 40, 0, 2);
    QVERIFY(sim.send(s));
    QTRY_COMPARE_WITH_TIMEOUT(rig.sink.size(), 5, kWait);
    const auto p = rig.sink.points();
    QCOMPARE(p[1].x, 10.0);
    QCOMPARE(p[3].x, 30.0);
    // The points arrive on the reader task; its signals are still queued to this thread.
    QTRY_COMPARE_WITH_TIMEOUT(rig.log.count("start"), 1, kWait);
    settleQueuedEvents();
    QCOMPARE(rig.log.count("start"), 1);
    QCOMPARE(rig.log.count("normal"), 0);
    QCOMPARE(rig.log.count("prepare"), 0);
}

void TestDevice::strayBytesAroundPackets_data()
{
    // The stream in pieces; a 50 ms pause goes between them.
    QTest::addColumn<QByteArrayList>("pieces");
    QTest::addColumn<int>("status"); // of the trace the pieces belong to (alarm 2)
    QTest::addColumn<QVector<double>>("xs");
    auto hex = [](const char* text) { return QByteArray::fromHex(QByteArray(text).replace(' ', "")); };
    const QByteArray p1080 = hex("4202000000d1f1fa023804000002");
    const QByteArray p1090 = hex("4201000000d4f1fa024204000002"); // a 'B' in the x field
    const QByteArray p1100 = hex("42feffffffd7f1fa024c04000002");
    QTest::newRow("a 'B' in the data, stray bytes after it")
        << QByteArrayList{p1080 + p1090 + hex("6552de0a3d19") + p1100} << 0
        << QVector<double>{1080, 1090, 1100};
    QTest::newRow("a 'B' first in the data, a stray byte after it")
        << QByteArrayList{hex("4242000000d4f1fa023804000002") + hex("00") + p1090} << 0
        << QVector<double>{1080, 1090};
    QTest::newRow("stray 'B', the packet's last byte late")
        << QByteArrayList{hex("42 4201000000d4f1fa0238040000"), hex("02") + p1090} << 0
        << QVector<double>{1080, 1090};
    const QByteArray s1100 = hex("42feffffffd7f1fa024c04000202");
    const QByteArray s1110 = hex("42feffffffd7f1fa025604000202");
    QTest::newRow("stray 'B', the last byte late, trace status 2")
        << QByteArrayList{hex("42") + s1100.left(13), s1100.right(1) + s1110} << 2
        << QVector<double>{1100, 1110};
    // x of 131072 µm or more with trace status 2: the frame a stray 'B' opens keeps alarm 2 and
    // status 2, at x 4848130.
    QByteArray far;
    for (qint32 x : {150000, 150010, 150020, 150030})
        far += (x == 150010 ? "B" : "") + Sim::contourPacket(5, 50000000, x, 2, 2);
    QTest::newRow("x 150000, stray 'B', trace status 2")
        << QByteArrayList{far} << 2 << QVector<double>{150000, 150010, 150020, 150030};
}

// The reader frames packets among stray bytes as the pure framing does: no packet is lost for a
// 'B' in its data, no frame opened by a stray 'B' is taken because the byte after it came late.
void TestDevice::strayBytesAroundPackets()
{
    QFETCH(QByteArrayList, pieces);
    QFETCH(int, status);
    QFETCH(QVector<double>, xs);
    Sim sim(Sim::Kind::Contour);
    DeviceTiming t = fastTiming();
    t.readTimeoutMs = 3000; // the late byte always comes within a read
    Rig rig(sim.enumerator(), t);
    QVERIFY(syncContour(rig, sim));
    rig.log.events.clear();
    const double first = xs.first() - 10, last = xs.last() + 10;
    QVERIFY(sim.send(Sim::contourPacket(1, 1000, qint32(first), status, 2))); // the trace runs
    QTRY_COMPARE_WITH_TIMEOUT(rig.sink.size(), 1, kWait);
    for (int i = 0; i < pieces.size(); ++i) {
        if (i > 0)
            QTest::qWait(50);
        QVERIFY(sim.send(pieces[i]));
    }
    QVERIFY(sim.send(Sim::contourPacket(1, 1000, qint32(last), status, 2)));
    QTRY_VERIFY_WITH_TIMEOUT(!rig.sink.points().isEmpty() && rig.sink.points().last().x == last, kWait);
    QVector<double> got;
    for (const PointSink::Point& p : rig.sink.points())
        got << p.x;
    QCOMPARE(got, QVector<double>{first} + xs + QVector<double>{last});
    // The points arrive on the reader task; its signals are still queued to this thread.
    QTRY_COMPARE_WITH_TIMEOUT(rig.log.count("alarm:2"), 1, kWait);
    QTRY_COMPARE_WITH_TIMEOUT(rig.log.count("start"), 1, kWait);
    settleQueuedEvents();
    QCOMPARE(rig.log.count("alarm:2"), 1);
    QCOMPARE(rig.log.count("normal"), 0);
    QCOMPARE(rig.log.count("start"), 1);
}

void TestDevice::splitIdentificationReply()
{
    Sim sim(Sim::Kind::Contour);
    sim.setReplySplit(3, 120);
    DeviceTiming t = fastTiming();
    t.identifyWaitMs = 2000;
    Rig rig(sim.enumerator(), t);
    QTRY_VERIFY_WITH_TIMEOUT(rig.log.count("type:0") == 1, 10000);
}

void TestDevice::portLockIsExclusive()
{
    Sim sim(Sim::Kind::Silent);
    QTemporaryDir lockFolder;
    auto first = std::make_unique<PortLock>(sim.portPath(), lockFolder.path().toStdString());
    QVERIFY(first->isHeld());
    // A second open of the same pseudo-terminal (as by a second instance) is refused.
    PortLock second(sim.portPath(), lockFolder.path().toStdString());
    QVERIFY(!second.isHeld());
    QCOMPARE(QString::fromStdString(second.reason()), QString("in use by another program"));
    first.reset();
    QVERIFY(PortLock(sim.portPath(), lockFolder.path().toStdString()).isHeld());
    QVERIFY(!PortLock("/dev/ttyUSB-zn-no-such-port", lockFolder.path().toStdString()).isHeld());
    QCOMPARE(PortLock::lockFileName("/dev/ttyUSB0"), std::string("LCK..ttyUSB0"));
    QCOMPARE(PortLock::lockFileName("/dev/pts/3"), std::string("LCK..pts_3"));
}

void TestDevice::portLockHonoursLockFiles()
{
    Sim sim(Sim::Kind::Silent);
    QTemporaryDir lockFolder;
    const QString lockFile =
        lockFolder.path() + "/" + QString::fromStdString(PortLock::lockFileName(sim.portPath()));
    auto writeLock = [&](const QByteArray& text) {
        QFile f(lockFile);
        return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(text) == text.size();
    };
    // A live process (the one that started this test) holds the port.
    QVERIFY(writeLock(QByteArray::number(qint64(getppid())).rightJustified(10, ' ') + "\n"));
    PortLock held(sim.portPath(), lockFolder.path().toStdString());
    QVERIFY(!held.isHeld());
    QVERIFY(QString::fromStdString(held.reason()).startsWith("locked by process"));
    // A lock file left by a process that has ended, or one that names no process, is stale.
    const pid_t child = fork();
    if (child == 0)
        _exit(0);
    QVERIFY(child > 0);
    QCOMPARE(waitpid(child, nullptr, 0), child);
    QVERIFY(writeLock(QByteArray::number(qint64(child)) + "\n"));
    QVERIFY(PortLock(sim.portPath(), lockFolder.path().toStdString()).isHeld());
    QVERIFY(writeLock("garbage"));
    QVERIFY(PortLock(sim.portPath(), lockFolder.path().toStdString()).isHeld());
}

// Two instances on one machine: the second never writes to the port the first has adopted (no
// "CP", "CM", "CO" or "CT" into a conversation that is not its own); it finds the instrument only
// once the first has let it go.
void TestDevice::secondDeviceLeavesAnAdoptedPortAlone()
{
    Sim sim(Sim::Kind::Contour);
    auto first = std::make_unique<Rig>(sim.enumerator());
    QVERIFY(syncContour(*first, sim));
    sim.clearReceived();
    Rig second(sim.enumerator());
    QTRY_VERIFY_WITH_TIMEOUT(second.log.count("deviceLost") >= 2, kWait);
    QVERIFY(!second.device->isOpen());
    QCOMPARE(sim.received(), QByteArray());
    // The stream still goes to the first alone.
    QVERIFY(sim.send(Sim::contourPacket(1, 100, 10, 0, 2)));
    QTRY_COMPARE_WITH_TIMEOUT(first->sink.size(), 1, kWait);
    QCOMPARE(second.sink.size(), 0);

    first.reset();
    QTRY_VERIFY_WITH_TIMEOUT(second.log.count("deviceOpened") == 1, kWait);
    QVERIFY(syncContour(second, sim));
}

void TestDevice::lossMidTraceAndRediscovery()
{
    Sim sim(Sim::Kind::Contour);
    Rig rig(sim.enumerator());
    QVERIFY(syncContour(rig, sim));
    const QString firstPort = rig.device->portName();
    rig.device->startTrace(true);
    QByteArray s = Sim::contourPacket(1, 100, 0, 0, 2);
    for (int i = 1; i < 2000; ++i)
        s += Sim::contourPacket(i, 100, i, 0, 2);
    QVERIFY(sim.send(s));
    QTRY_COMPARE_WITH_TIMEOUT(rig.sink.size(), 2000, kWait);
    sim.send(Sim::contourPacket(1, 100, 3000, 0, 2).left(7)); // plug pulled inside a packet
    sim.unplug();
    // Lost once by the reader, then again by every search that finds nothing.
    QTRY_VERIFY_WITH_TIMEOUT(rig.log.count("deviceLost") >= 1, kWait);
    QTRY_VERIFY_WITH_TIMEOUT(!rig.device->isWorkerRunning(), kWait);
    QVERIFY(rig.device->isTraceStarted()); // kept until a new port is adopted
    QVERIFY(!rig.device->isOpen());        // nothing can start a trace until it is found again
    rig.device->moveX(1);                  // a command to the vanished port: no crash
    QCOMPARE(rig.sink.size(), 2000);

    rig.log.events.clear();
    sim.clearReceived();
    QVERIFY(sim.replug());
    QTRY_VERIFY_WITH_TIMEOUT(rig.log.count("deviceOpened") == 1, kWait);
    QCOMPARE(rig.device->portName(), QString::fromStdString(sim.portPath()));
    QVERIFY(rig.device->portName() != firstPort || firstPort == QString::fromStdString(sim.portPath()));
    QVERIFY(!rig.device->isTraceStarted());
    QVERIFY(rig.device->isOpen());
    QVERIFY(syncContour(rig, sim));
    QCOMPARE(rig.log.count("deviceLost"), 0 /* cleared by syncContour */);
}

void TestDevice::lossDuringBulkTransfer()
{
    Sim sim(Sim::Kind::Profile);
    Rig rig(sim.enumerator());
    QVERIFY(syncProfile(rig, sim));
    rig.device->startTrace(true);
    QVector<quint16> samples(1000, 42);
    QVERIFY(sim.send(Sim::bulkTransfer(samples, 10, 1000).left(13 + 4 + 2 * 500 + 1)));
    QTRY_COMPARE_WITH_TIMEOUT(rig.sink.size(), 1 + 500, kWait);
    sim.unplug();
    QTRY_VERIFY_WITH_TIMEOUT(rig.log.count("deviceLost") >= 1, kWait);
    QTRY_VERIFY_WITH_TIMEOUT(!rig.device->isWorkerRunning(), kWait);
    QCOMPARE(rig.sink.size(), 1 + 500);
    QCOMPARE(rig.log.count("stop"), 0);
    QVERIFY(rig.device->isTraceStarted()); // the live source learns of the loss by deviceLost
}

// Destroying the Device while its reader waits for bytes that never come ends the reader (the
// bound only catches a hang; it leaves room for a loaded machine).
void TestDevice::destroyWhileReaderBlocks()
{
    Sim sim(Sim::Kind::Contour);
    auto rig = std::make_unique<Rig>(sim.enumerator());
    QVERIFY(syncContour(*rig, sim));
    QVERIFY(rig->device->isWorkerRunning());
    QElapsedTimer clock;
    clock.start();
    rig.reset();
    QVERIFY2(clock.elapsed() < zn::test::waitLimit(30000), qPrintable(QString::number(clock.elapsed())));
}

// The search waits a minute for an answer: destroying the Device cancels it instead.
void TestDevice::destroyDuringSearch()
{
    Sim silent(Sim::Kind::Silent);
    DeviceTiming t = fastTiming();
    t.identifyWaitMs = 4 * zn::test::waitLimit(30000);
    auto rig = std::make_unique<Rig>(silent.enumerator(), t);
    QVERIFY(silent.waitForReceived("CP", kWait));
    QElapsedTimer clock;
    clock.start();
    rig.reset();
    QVERIFY2(clock.elapsed() < zn::test::waitLimit(30000), qPrintable(QString::number(clock.elapsed())));
}

QTEST_GUILESS_MAIN(TestDevice)
#include "tst_device.moc"
