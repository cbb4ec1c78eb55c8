#pragma once

#include "device.h"
#include "fasttiming.h"
#include "settings.h"
#include "simulatedinstrument.h"
#include "threadhandoff.h"

#include <QObject>
#include <QStringList>
#include <QTest>

#include <memory>
#include <mutex>

// Records the Device's signals as they reach the GUI thread (queued), as short texts.
class EventLog : public QObject
{
public:
    QStringList events;

    void attach(Device* d)
    {
        connect(d, &Device::deviceOpened, this, [this] { events << "deviceOpened"; });
        connect(d, &Device::deviceLost, this, [this] { events << "deviceLost"; });
        connect(d, &Device::newDeviceType, this, [this](int t) { events << QString("type:%1").arg(t); });
        connect(d, &Device::pushButtonStartTrace, this, [this] { events << "start"; });
        connect(d, &Device::pushButtonStopTrace, this, [this] { events << "stop"; });
        connect(d, &Device::needCalibration, this, [this] { events << "needCalibration"; });
        connect(d, &Device::prepareTrace, this, [this] { events << "prepare"; });
        connect(d, &Device::openLoader, this, [this] { events << "openLoader"; });
        connect(d, &Device::normalStatus, this, [this] { events << "normal"; });
        connect(d, &Device::deleteAllTrace, this, [this] { events << "deleteAll"; });
        connect(d, &Device::dataReset, this, [this] { events << "reset"; });
        connect(d, &Device::alarmChanged, this, [this](int a) { events << QString("alarm:%1").arg(a); });
        connect(d, &Device::setBarValue, this, [this](int v) { events << QString("bar:%1").arg(v); });
        connect(d, &Device::setStatusProgressBar, this, [this](int s, int m, QString p, QString n) {
            events << QString("progress:%1:%2:%3:%4").arg(s).arg(m).arg(p, n);
        });
    }
    int count(const QString& e) const { return events.count(e); }
};

// Collects points on the reader task, as the live trace source does (direct connection). A reset
// is recorded in line with the points as a row of three NaNs.
class PointSink
{
public:
    struct Point {
        double probe, console, x;
        int batch;
    };

    void attach(Device* d)
    {
        // Handlers run on the reader task: announced to it, and the points under a lock that
        // ThreadSanitizer sees (a QMutex it does not).
        QObject::connect(d, &Device::dataRecieved, d,
                         ThreadHandOff::announced([this](double p, double c, double x, int b) {
                             std::lock_guard<std::mutex> l(m_lock);
                             m_points.push_back({p, c, x, b});
                         }),
                         Qt::DirectConnection);
        QObject::connect(d, &Device::dataReset, d, ThreadHandOff::announced([this] {
                             std::lock_guard<std::mutex> l(m_lock);
                             m_points.push_back({qQNaN(), qQNaN(), qQNaN(), 0});
                         }),
                         Qt::DirectConnection);
    }
    // A copy of its own: one sharing the points would be detached on the test's thread while
    // the reader task appends to them here.
    QVector<Point> points() const
    {
        std::lock_guard<std::mutex> l(m_lock);
        QVector<Point> copy = m_points;
        copy.detach();
        return copy;
    }
    int size() const
    {
        std::lock_guard<std::mutex> l(m_lock);
        return m_points.size();
    }
    void clear()
    {
        std::lock_guard<std::mutex> l(m_lock);
        m_points.clear();
    }

private:
    mutable std::mutex m_lock;
    QVector<Point> m_points;
};

// A Device on the simulator's port list, with its events and points recorded.
struct Rig {
    EventLog log;
    PointSink sink;
    std::unique_ptr<Device> device;

    explicit Rig(PortEnumerator ports, DeviceTiming timing = fastTiming())
    {
        device = std::make_unique<Device>(std::move(ports), timing);
        log.attach(device.get());
        sink.attach(device.get());
    }
};
