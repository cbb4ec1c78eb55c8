#pragma once

#include "dataprovider.h"

#include <memory>

class Device;

// The trace source of a trace measured live. The instrument's reader task delivers the points
// (Device::dataRecieved, connected directly) and they are appended to the trace on that task,
// with a dataBatchReady for every complete batch of the size the instrument link passes. The
// source's own task prepares the trace and waits, testing Device::isTraceStarted every 500 ms,
// until the instrument ends the trace; then the base post-processes it.
//
// A source belongs to the trace that was started last when it was made (the panel makes it right
// after starting the trace): once that trace ends, or another is started, it takes no point.
//
// The wait also ends when the instrument is lost (Device::deviceLost) or the Device is
// destroyed, and the trace keeps the points it has; deleting the source ends it at once.
// Points that arrive before the trace is prepared, and the points of a bulk transfer that
// arrive while its reset is on its way to the GUI thread, are held back and appended in order,
// so the trace holds exactly the points after the last reset, counted from 0.
class DeviceDataProvider : public DataProvider
{
    Q_OBJECT
public:
    explicit DeviceDataProvider(Device* device);
    ~DeviceDataProvider() override;

    bool isLive() const override { return true; }

    // Points appended since construction or the last reset.
    int pointCount() const;

protected:
    void describeTrace() override;
    void prepare() override;
    bool obtainData() override;
    void requestStop() override;

private:
    // Applies a reset on the GUI thread: emits dataReset, then appends the held points.
    void finishReset();

    struct State;
    std::shared_ptr<State> m_state;
    QMetaObject::Connection m_dataConnection;
};
