#pragma once

#include "coefficientblock.h"
#include "dataprovider.h"
#include "devicecontrolwidget.h"
#include "fasttiming.h"
#include "settings.h"
#include "simulatedinstrument.h"
#include "testtime.h"

#include <QSignalSpy>
#include <QtTest>

#include <memory>

// An instrument panel on a simulated instrument, connected and identified, with the bytes of
// start-up already cleared, so a test sees only what its own actions send.
struct PanelRig {
    SimulatedInstrument sim;
    std::unique_ptr<DeviceControlWidget> panel;
    QList<DataProvider*> providers;
    QList<E_ANALISIS_TYPE> traceTypes;

    // Stores and saves what the panel reads when it is built: a contour instrument in mode 0
    // with these choices, the default key layout, no demonstration regime.
    static void storeSettings(int speed, int filterIndex, int traceLength)
    {
        Settings::instance().changeAndSave([&](Settings& s) {
            s.device_type = AT_CONTOUR;
            s.measurement_mode = 0;
            s.current_speed = speed;
            s.spinbox_filter_length_index = filterIndex;
            s.trace_length = traceLength;
            s.calibration_Ra_value = 1.0;
            s.alternative_managment = false;
            s.demo_regime = false;
        });
    }

    // The device tests' timings, with a longer identification wait (widgets start slower) and
    // shorter reads (the panel tests check bytes soon after an action).
    static DeviceTiming fastTiming()
    {
        DeviceTiming t = ::fastTiming();
        t.retrySearchMs = 300;
        t.identifyWaitMs = 1500;
        t.readTimeoutMs = 100;
        t.writeTimeoutMs = 500;
        t.readSliceMs = 20;
        return t;
    }

    explicit PanelRig(SimulatedInstrument::Kind kind = SimulatedInstrument::Kind::Contour) : sim(kind)
    {
        sim.setCoefficientReply(*encodeCoefficientBlock({1.0, 1.0, 0.0, 0.0}));
        panel.reset(new DeviceControlWidget(nullptr, sim.enumerator(), fastTiming()));
        QObject::connect(panel.get(), &DeviceControlWidget::newTrace, panel.get(),
                         [this](DataProvider* p, E_ANALISIS_TYPE type) {
                             providers << p;
                             traceTypes << type;
                         });
    }
    ~PanelRig()
    {
        qDeleteAll(providers);
        panel.reset();
    }

    // Waits for the port, the identification and the end of the start-up exchange.
    bool connect(E_ANALISIS_TYPE expected)
    {
        QSignalSpy typeSpy(panel.get(), &DeviceControlWidget::newDeviceType);
        if (!typeSpy.wait(zn::test::waitLimit(8000)) && typeSpy.isEmpty())
            return false;
        if (typeSpy.at(0).at(0).toInt() != expected)
            return false;
        const QByteArray last = expected == AT_PROFILE ? "Cq" : "CO";
        if (!expect(last, 3000))
            return false;
        QTest::qWait(300); // the coefficient block is read and the reader settles in its loop
        sim.clearReceived();
        return true;
    }

    // Waits, handling events, until the simulator has received `bytes` `count` times (the
    // commands of one action, in order).
    bool expect(const QByteArray& bytes, int timeoutMs = 3000, int count = 1)
    {
        QElapsedTimer clock;
        clock.start();
        while (sim.countReceived(bytes) < count) {
            if (clock.elapsed() > zn::test::waitLimit(timeoutMs))
                return false;
            QTest::qWait(10);
        }
        return true;
    }
    // Gives late bytes a moment to arrive, then tells whether `bytes` was received.
    bool received(const QByteArray& bytes)
    {
        QTest::qWait(150);
        return sim.received().contains(bytes);
    }
};
