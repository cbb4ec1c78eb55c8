// Guards against live traces that lose or misnumber points, wait forever for a lost instrument, or hang or
// crash when closed mid-trace.
#include "contourtrace.h"
#include "device.h"
#include "devicedataprovider.h"
#include "profiletrace.h"
#include "settings.h"
#include "simulatedinstrument.h"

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

DeviceTiming fastTiming()
{
    DeviceTiming t;
    t.firstSearchMs = 10;
    t.retrySearchMs = 200;
    t.identifyWaitMs = 600;
    t.readTimeoutMs = 200;
    t.writeTimeoutMs = 200;
    t.readSliceMs = 50;
    return t;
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

    void attach(DataProvider* p)
    {
        connect(p, &DataProvider::dataReadStarted, this, [this] { events << "started"; });
        connect(p, &DataProvider::dataBatchReady, this,
                [this](int f, int c) { events << QString("batch %1 %2").arg(f).arg(c); });
        connect(p, &DataProvider::dataReset, this, [this, p] {
            events << "reset";
            p->trace()->clearPoints();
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

} // namespace

class TstDeviceDataProvider : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void batchesOfTheLinkSize();
    void pointsOutsideATraceAreDropped();
    void traceAlreadyEnded();
    void resetRestartsTheCount();
    void lostInstrumentEndsTheTrace();
    void deletingTheSourceMidTrace();
    void deviceDestroyedMidTrace();
    void simulatedInstrumentUnpluggedMidTrace();
};

void TstDeviceDataProvider::init()
{
    Settings::instance().needle_pressing = 1;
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
    c.attach(&p);
    p.start(&t);
    QTRY_VERIFY(c.events.contains("started"));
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
    c.attach(&p);
    p.start(&t);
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
    c.attach(&p);
    p.start(&t);
    QTRY_VERIFY_WITH_TIMEOUT(c.finished, kWait);
    QCOMPARE(c.events, (QStringList{"started", "finished"}));
    QCOMPARE(t.getType(), int(AT_CONTOUR_PROFILE));
}

void TstDeviceDataProvider::resetRestartsTheCount()
{
    auto d = portlessDevice();
    d->startTrace(true);
    ProfileTrace t;
    t.setType(AT_PROFILE);
    DeviceDataProvider p(d.get());
    Consumer c;
    c.attach(&p);
    p.start(&t);
    QTRY_VERIFY(c.events.contains("started"));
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
    c.attach(&p);
    p.start(&t);
    QTRY_VERIFY(c.events.contains("started"));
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
    c.attach(p);
    p->start(&t);
    QTRY_VERIFY(c.events.contains("started"));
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
    c.attach(&p);
    p.start(&t);
    QTRY_VERIFY(c.events.contains("started"));
    sendFromReaderThread(d.get(), 0, 3, 8);
    d.reset();
    QTRY_VERIFY_WITH_TIMEOUT(c.finished, kWait);
    QCOMPARE(raw(&t)[0].size(), 3);
}

void TstDeviceDataProvider::simulatedInstrumentUnpluggedMidTrace()
{
    using Sim = SimulatedInstrument;
    Settings::instance().device_type = AT_CONTOUR;
    Sim sim(Sim::Kind::Contour);
    Device d(sim.enumerator(), fastTiming());
    QTRY_VERIFY_WITH_TIMEOUT(sim.countReceived("CO") > 0, kWait);
    d.startTrace(true);
    ContourTrace t;
    t.setType(AT_CONTOUR);
    DeviceDataProvider p(&d);
    Consumer c;
    c.attach(&p);
    p.start(&t);
    QTRY_VERIFY(c.events.contains("started"));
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

QTEST_GUILESS_MAIN(TstDeviceDataProvider)
#include "tst_devicedataprovider.moc"
