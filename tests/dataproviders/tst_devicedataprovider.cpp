// Guards against live traces that lose or misnumber points, wait forever for a lost instrument, or hang or
// crash when closed mid-trace.
#include "contourtrace.h"
#include "device.h"
#include "devicedataprovider.h"
#include "fasttiming.h"
#include "profiletrace.h"
#include "settings.h"
#include "signalcounter.h"
#include "simulatedinstrument.h"

#include <QElapsedTimer>
#include <QMutex>
#include <QtTest>

#include <memory>
#include <thread>

namespace
{

constexpr int kWait = 5000;

// A Device that never finds a port: the test plays its reader task.
std::unique_ptr<Device> portlessDevice()
{
    DeviceTiming t;
    t.firstSearchMs = 3600000;
    return std::make_unique<Device>([] { return std::vector<PortDescription>{}; }, t);
}

// Sends points as the instrument's reader task does: from another thread, one after another.
void sendFromReaderThread(Device* d, int from, int count, int batch)
{
    std::thread reader([=] {
        for (int i = from; i < from + count; ++i)
            emit d->dataRecieved(100.0 + i, 2000.0 + i, 10.0 * i, batch);
    });
    reader.join();
}

// Records the provider's signals as they reach the GUI thread, and empties the trace on a
// reset as the profile window does.
class Consumer : public QObject
{
public:
    QStringList events;
    bool finished = false;

    // Records `p`, starts it on `t` and waits until its task has prepared the trace.
    bool start(DataProvider* p, AbstractTrace* t)
    {
        attach(p, t);
        p->start(t);
        return QTest::qWaitFor([this] { return events.contains("started"); }, zn::test::waitLimit(kWait));
    }

    // `t`: the trace `p` fills, owned by the test.
    void attach(DataProvider* p, AbstractTrace* t)
    {
        connect(p, &DataProvider::dataReadStarted, this, [this] { events << "started"; });
        connect(p, &DataProvider::dataBatchReady, this,
                [this](int f, int c) { events << QString("batch %1 %2").arg(f).arg(c); });
        connect(p, &DataProvider::dataReset, this, [this, t] {
            events << "reset";
            t->clearPoints();
        });
        connect(p, &DataProvider::dataReadFinished, this, [this] {
            events << "finished";
            finished = true;
        });
    }
};

TraceData raw(AbstractTrace* t)
{
    return *t->getRawDataUnlocked();
}

// The instrument's line: 460800 baud, 10 bits a byte.
constexpr double kLineBytesPerMs = 46.08;

// Sends `bytes` from a thread of its own, either paced to the line rate or as fast as the
// pseudo-terminal takes them; `allSent` tells whether every byte went out.
std::thread sendFromInstrument(SimulatedInstrument& sim, QByteArray bytes, bool paced,
                               std::atomic<bool>& allSent)
{
    return std::thread([&sim, bytes, paced, &allSent] {
        if (!paced) {
            allSent = sim.send(bytes);
            return;
        }
        QElapsedTimer clock;
        clock.start();
        int sent = 0;
        while (sent < bytes.size()) {
            const int due = qMin(bytes.size(), int(clock.nsecsElapsed() / 1e6 * kLineBytesPerMs) + 1);
            if (due > sent) {
                if (!sim.send(bytes.mid(sent, due - sent)))
                    return;
                sent = due;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        allSent = true;
    });
}

} // namespace

class TstDeviceDataProvider : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void batchesOfTheLinkSize();
    void pointsOutsideATraceAreDropped();
    void traceAlreadyEnded();
    void quickRestartKeepsTracesApart();
    void resetRestartsTheCount();
    void lostInstrumentEndsTheTrace();
    void deletingTheSourceMidTrace();
    void deviceDestroyedMidTrace();
    void simulatedInstrumentUnpluggedMidTrace();
    void lineRateTraceThenUnplug_data();
    void lineRateTraceThenUnplug();
};

void TstDeviceDataProvider::init()
{
    Settings::instance().changeUnsaved([](Settings& s) { s.needle_pressing = 1; });
}

void TstDeviceDataProvider::batchesOfTheLinkSize()
{
    auto d = portlessDevice();
    d->startTrace(true);
    ContourTrace t;
    t.setType(AT_CONTOUR);
    DeviceDataProvider p(d.get());
    QVERIFY(p.isLive());
    Consumer c;
    QVERIFY(c.start(&p, &t));
    sendFromReaderThread(d.get(), 0, 20, 8);
    d->startTrace(false);
    QTRY_VERIFY_WITH_TIMEOUT(c.finished, kWait);
    QCOMPARE(c.events, (QStringList{"started", "batch 0 8", "batch 8 8", "finished"}));
    // The last 4 points are in the trace although no batch announced them.
    const TraceData r = raw(&t);
    QCOMPARE(r[0].size(), 20);
    QCOMPARE(r[0][19], 190.0);
    QCOMPARE(r[1][19], 119.0);
    QCOMPARE(r[2][19], 2019.0);
    QCOMPARE(t.singlePointProcessors.size(), 1);
    QCOMPARE(t.needlePressing, 1);
}

void TstDeviceDataProvider::pointsOutsideATraceAreDropped()
{
    auto d = portlessDevice();
    d->startTrace(true);
    ProfileTrace t;
    t.setType(AT_PROFILE);
    DeviceDataProvider p(d.get());
    Consumer c;
    QVERIFY(c.start(&p, &t));
    sendFromReaderThread(d.get(), 0, 3, 1);
    d->startTrace(false);
    sendFromReaderThread(d.get(), 3, 5, 1); // the instrument reports no running trace
    QTRY_VERIFY_WITH_TIMEOUT(c.finished, kWait);
    sendFromReaderThread(d.get(), 8, 5, 1); // after the end
    QCOMPARE(raw(&t)[0], (QVector<double>{0, 10, 20}));
    QCOMPARE(p.pointCount(), 3);
}

void TstDeviceDataProvider::traceAlreadyEnded()
{
    auto d = portlessDevice();
    ContourTrace t;
    t.setType(AT_CONTOUR_PROFILE);
    DeviceDataProvider p(d.get());
    Consumer c;
    QVERIFY(c.start(&p, &t));
    QTRY_VERIFY_WITH_TIMEOUT(c.finished, kWait);
    QCOMPARE(c.events, (QStringList{"started", "finished"}));
    QCOMPARE(t.getType(), int(AT_CONTOUR_PROFILE));
}

// A trace stopped and the next started well within one poll of the old source's wait: each
// trace holds exactly its own points, and the old source ends.
void TstDeviceDataProvider::quickRestartKeepsTracesApart()
{
    Settings::instance().changeUnsaved([](Settings& s) { s.device_type = AT_CONTOUR; });
    auto d = portlessDevice();
    d->startTrace(true);
    ContourTrace first, second;
    first.setType(AT_CONTOUR);
    second.setType(AT_CONTOUR);
    DeviceDataProvider p1(d.get());
    Consumer c1;
    QVERIFY(c1.start(&p1, &first));
    sendFromReaderThread(d.get(), 0, 50, 8);
    d->stopTrace();
    d->startTrace(true);
    DeviceDataProvider p2(d.get());
    Consumer c2;
    QVERIFY(c2.start(&p2, &second));
    sendFromReaderThread(d.get(), 50, 50, 8);
    QTRY_VERIFY_WITH_TIMEOUT(c1.finished, kWait);
    d->stopTrace();
    QTRY_VERIFY_WITH_TIMEOUT(c2.finished, kWait);
    QCOMPARE(raw(&first)[0].size(), 50);
    QCOMPARE(raw(&second)[0].size(), 50);
    QCOMPARE(raw(&second)[0].first(), 500.0);
    QCOMPARE(p1.pointCount(), 50);
}

void TstDeviceDataProvider::resetRestartsTheCount()
{
    auto d = portlessDevice();
    d->startTrace(true);
    ProfileTrace t;
    t.setType(AT_PROFILE);
    DeviceDataProvider p(d.get());
    Consumer c;
    QVERIFY(c.start(&p, &t));
    // Preview points, then the bulk transfer right behind its reset on the same reader task.
    std::thread reader([&] {
        for (int i = 0; i < 3; ++i)
            emit d->dataRecieved(1.0, 0.0, i, 1);
        emit d->dataReset();
        for (int i = 0; i < 250; ++i)
            emit d->dataRecieved(500.0 + i, 0.0, 1000.0 + i, 100);
    });
    reader.join();
    d->startTrace(false);
    QTRY_VERIFY_WITH_TIMEOUT(c.finished, kWait);
    QCOMPARE(c.events, (QStringList{"started", "batch 0 1", "batch 1 1", "batch 2 1", "reset", "batch 0 100",
                                    "batch 100 100", "finished"}));
    const TraceData r = raw(&t);
    QCOMPARE(r[0].size(), 250);
    QCOMPARE(r[0].first(), 1000.0);
    QCOMPARE(r[1].last(), 749.0);
}

void TstDeviceDataProvider::lostInstrumentEndsTheTrace()
{
    auto d = portlessDevice();
    d->startTrace(true);
    ContourTrace t;
    t.setType(AT_CONTOUR);
    DeviceDataProvider p(d.get());
    Consumer c;
    QVERIFY(c.start(&p, &t));
    sendFromReaderThread(d.get(), 0, 5, 8);
    std::thread reader([&] { emit d->deviceLost(); });
    reader.join();
    // The instrument still reports a running trace; the source ends anyway with what it has.
    QVERIFY(d->isTraceStarted());
    QTRY_VERIFY_WITH_TIMEOUT(c.finished, kWait);
    QCOMPARE(raw(&t)[0].size(), 5);
}

void TstDeviceDataProvider::deletingTheSourceMidTrace()
{
    auto d = portlessDevice();
    d->startTrace(true);
    ContourTrace t;
    t.setType(AT_CONTOUR);
    auto* p = new DeviceDataProvider(d.get());
    Consumer c;
    QVERIFY(c.start(p, &t));
    sendFromReaderThread(d.get(), 0, 4, 8);
    std::atomic<bool> stop{false};
    std::thread reader([&] {
        for (int i = 4; !stop; ++i)
            emit d->dataRecieved(1, 2, i, 8);
    });
    delete p; // closing the window while the trace runs: returns although the trace goes on
    stop = true;
    reader.join();
    QCoreApplication::processEvents();
    QVERIFY(!c.finished);
    const int kept = raw(&t)[0].size();
    sendFromReaderThread(d.get(), 1000, 10, 8);
    QCOMPARE(raw(&t)[0].size(), kept);
}

void TstDeviceDataProvider::deviceDestroyedMidTrace()
{
    auto d = portlessDevice();
    d->startTrace(true);
    ContourTrace t;
    t.setType(AT_CONTOUR);
    DeviceDataProvider p(d.get());
    Consumer c;
    QVERIFY(c.start(&p, &t));
    sendFromReaderThread(d.get(), 0, 3, 8);
    d.reset();
    QTRY_VERIFY_WITH_TIMEOUT(c.finished, kWait);
    QCOMPARE(raw(&t)[0].size(), 3);
}

void TstDeviceDataProvider::simulatedInstrumentUnpluggedMidTrace()
{
    using Sim = SimulatedInstrument;
    Settings::instance().changeUnsaved([](Settings& s) { s.device_type = AT_CONTOUR; });
    Sim sim(Sim::Kind::Contour);
    Device d(sim.enumerator(), fastTiming());
    QTRY_VERIFY_WITH_TIMEOUT(sim.countReceived("CO") > 0, kWait);
    d.startTrace(true);
    ContourTrace t;
    t.setType(AT_CONTOUR);
    DeviceDataProvider p(&d);
    Consumer c;
    QVERIFY(c.start(&p, &t));
    QByteArray stream;
    for (int i = 0; i < 20; ++i)
        stream += Sim::contourPacket(100 + i, 5000, 10 * i, 0, 2); // alarm 2: recording
    QVERIFY(sim.send(stream));
    QTRY_COMPARE_WITH_TIMEOUT(p.pointCount(), 20, kWait);
    sim.unplug();
    QTRY_VERIFY_WITH_TIMEOUT(c.finished, kWait);
    QCOMPARE(raw(&t)[0].size(), 20);
    QCOMPARE(c.events.mid(0, 3), (QStringList{"started", "batch 0 8", "batch 8 8"}));
}

void TstDeviceDataProvider::lineRateTraceThenUnplug_data()
{
    QTest::addColumn<bool>("profile");
    QTest::addColumn<bool>("paced");
    QTest::newRow("contour, line rate") << false << true;
    QTest::newRow("contour, as fast as possible") << false << false;
    QTest::newRow("profile, line rate") << true << true;
    QTest::newRow("profile, as fast as possible") << true << false;
}

// A whole trace through Device and the live source, the plug pulled inside the last packet or in
// the middle of the bulk transfer: every point sent is in the trace, the loss ends the trace with
// them, and the instrument is found again when it comes back.
void TstDeviceDataProvider::lineRateTraceThenUnplug()
{
    QFETCH(bool, profile);
    QFETCH(bool, paced);
    using Sim = SimulatedInstrument;
    Settings::instance().changeUnsaved([](Settings& s) { s.device_type = AT_CONTOUR; });
    Sim sim(profile ? Sim::Kind::Profile : Sim::Kind::Contour);
    // On a loaded machine the sender may stall for longer than a short read time-out, which cuts a
    // packet or sample short: here a read waits as long as the application's own, and longer.
    DeviceTiming timing = fastTiming();
    timing.readTimeoutMs = 3000;
    timing.writeTimeoutMs = 3000;
    timing.identifyWaitMs = 5000;
    Device d(sim.enumerator(), timing);
    SignalCounter types(&d, &Device::newDeviceType);
    QVERIFY(sim.waitForReceived(profile ? "Cq" : "CO", kWait));
    QCOMPARE(types.count(), 1);
    d.startTrace(true);
    ContourTrace contour;
    ProfileTrace prof;
    AbstractTrace* t = profile ? static_cast<AbstractTrace*>(&prof) : &contour;
    t->setType(profile ? AT_PROFILE : AT_CONTOUR);
    DeviceDataProvider p(&d);
    Consumer c;
    QVERIFY(c.start(&p, t));

    QByteArray stream;
    QVector<double> xs;         // x of every point that must end in the trace
    int previews = 0, bulk = 0; // points announced one by one, and bulk samples sent
    if (!profile) {
        // About 3 s of packets at the line rate, recording from the first one.
        for (int i = 0; i < 10000; ++i) {
            stream += Sim::contourPacket(i % 3000 - 1500, 100000 + i, i, 0, 2);
            xs << i;
        }
        stream += Sim::contourPacket(0, 100000, 10000, 0, 2).left(9); // the plug goes here
    } else {
        previews = 2000;
        stream += Sim::indicatorFrame(100) + Sim::totalFrame(previews);
        for (int i = 0; i < previews; ++i)
            stream += Sim::previewFrame(i);
        const int total = 60000;
        QVector<quint16> samples;
        for (int i = 0; i < total; ++i)
            samples << quint16(i);
        bulk = total / 2;
        const QByteArray transfer = Sim::bulkTransfer(samples, 1000, total);
        stream += transfer.left(4 + 13 + 2 * bulk + 1); // the plug goes here
        for (int i = 0; i < bulk; ++i)
            xs << double(i) / total * 1000;
    }
    // The plug is pulled once every point sent is in the trace: bytes still on their way are lost
    // with the line, and on a loaded machine the pseudo-terminal may hold several kilobytes that
    // its reader has not yet been handed (the input queue looks empty meanwhile).
    std::atomic<bool> allSent{false};
    std::thread sender = sendFromInstrument(sim, stream, paced, allSent);
    QTRY_VERIFY_WITH_TIMEOUT(p.pointCount() >= xs.size(), 60000);
    sender.join();
    QVERIFY(allSent);
    QCOMPARE(p.pointCount(), xs.size());
    QVERIFY(!c.finished);
    sim.unplug();
    QTRY_VERIFY_WITH_TIMEOUT(c.finished, 30000);

    // The wait ended on the loss; the trace holds every point, in order.
    const TraceData r = raw(t);
    QCOMPARE(r[0].size(), xs.size());
    QCOMPARE(r[0], xs);
    QStringList expected{"started"};
    for (int i = 0; i < previews; ++i)
        expected << QString("batch %1 1").arg(i);
    if (profile)
        expected << "reset";
    const int batch = profile ? 100 : 8;
    for (int i = 0; i + batch <= xs.size(); i += batch)
        expected << QString("batch %1 %2").arg(i).arg(batch);
    expected << "finished";
    QCOMPARE(c.events, expected);
    if (profile)
        QCOMPARE(r[1].last(), (bulk - 1) * 1000 * 1e-8);

    // The instrument comes back on another node and is found and identified again.
    QVERIFY(sim.replug());
    QTRY_COMPARE_WITH_TIMEOUT(types.count(), 2, kWait);
    QCOMPARE(d.portName(), QString::fromStdString(sim.portPath()));
    QVERIFY(d.isWorkerRunning());
}

QTEST_GUILESS_MAIN(TstDeviceDataProvider)
#include "tst_devicedataprovider.moc"
