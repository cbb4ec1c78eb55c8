#pragma once

#include <QVector>

#include <QtGlobal>

// The demonstration regime of a contour instrument: after the instrument's first trace it learns
// the path's extent and then repeats the trace by itself (raise the probe, drive back, delete the
// traces, start again, stop at the far end). A pure state machine: each packet yields the actions
// `Device` carries out in order.
class DemoRegime
{
public:
    enum class Action {
        StartTrace,   // emit pushButtonStartTrace, recording on
        StopTrace,    // send "CA", emit pushButtonStopTrace
        RaiseProbe,   // moveZ(1)  -> "DZ+"
        HoldProbe,    // moveZ(0)  -> "DZ0"
        DriveBack,    // moveX(-1) -> "DX+"
        HoldCarriage, // moveX(0)  -> "DX0"
        DeleteAll,    // emit deleteAllTrace
        NormalStatus, // emit normalStatus
        PrepareTrace, // emit prepareTrace
    };
    using Actions = QVector<Action>;

    // -1 waiting for the first trace, 0 first trace, 1 return to the start, 2 restart, 3 later trace.
    int state() const { return m_state; }
    void setState(int state) { m_state = state; }
    qint32 smallestX() const { return m_minX; }
    qint32 largestX() const { return m_maxX; }
    qint32 largestProbe() const { return m_maxProbe; }
    qint32 smallestProbe() const { return m_minProbe; }

    // Back to state -1 with the initial extremes (every new connection).
    void reset();

    // One step of the state machine for a packet.
    Actions step(int alarm, qint32 x, qint32 probe);
    // The regime's handling of a changed alarm byte.
    Actions handleAlarm(int alarm);

    // Probe height the probe must reach before the carriage drives back.
    double raiseThreshold() const;

private:
    int m_state = -1;
    qint32 m_minX = 1000000000;
    qint32 m_maxX = 0;
    qint32 m_maxProbe = -1000000000;
    qint32 m_minProbe = 1000000000;
};
