/*
 * Runs the demonstration loop as a state machine. step() is called for each packet and
 * handleAlarm() when the alarm byte changes. Both return actions for the caller and may move the
 * state. State 0 records the extremes of x and the probe. Alarm 1 moves any state to 1, and from
 * there the machine cycles 1 → 2 → 3 → 1.
 */
#include "demoregime.h"

#include <cstdlib>

void DemoRegime::reset()
{
    *this = DemoRegime();
}

double DemoRegime::raiseThreshold() const
{
    // The difference in 32-bit integers as the instrument's firmware expects (wraps like it).
    const qint32 diff = qint32(quint32(m_maxProbe) - quint32(m_minProbe));
    // With a largest probe of 1000 and a smallest of -1000, the difference is 2000 and the
    // threshold is 2000 × 0.1 + 1000 = 1200.
    return std::abs(double(diff)) * 0.1 + m_maxProbe;
}

DemoRegime::Actions DemoRegime::step(int alarm, qint32 x, qint32 probe)
{
    Actions out;
    switch (m_state) {
    case -1:
        // Only alarm 2 leaves the waiting state; every other alarm yields nothing.
        if (alarm == 2) {
            out << Action::StartTrace;
            m_state = 0;
        }
        break;
    case 0:
        if (x < m_minX)
            m_minX = x;
        if (x > m_maxX)
            m_maxX = x;
        if (probe > m_maxProbe)
            m_maxProbe = probe;
        if (probe < m_minProbe)
            m_minProbe = probe;
        break;
    case 1:
        // The probe is raised until it reaches the threshold. The carriage then drives back while
        // x is above the smallest x seen. At or below it, the carriage is held, the traces are
        // deleted and state 2 is entered.
        if (probe < raiseThreshold()) {
            out << Action::RaiseProbe;
        } else {
            out << Action::HoldProbe;
            if (x > m_minX) {
                out << Action::DriveBack;
            } else {
                out << Action::HoldCarriage << Action::DeleteAll;
                m_state = 2;
            }
        }
        break;
    case 2:
        // Unconditionally, on the very next packet.
        out << Action::StartTrace;
        m_state = 3;
        break;
    case 3:
        // The trace stops at the largest x seen and returns to state 1, which repeats the cycle.
        if (x >= m_maxX) {
            out << Action::StopTrace;
            m_state = 1;
        }
        break;
    default:
        break;
    }
    return out;
}

DemoRegime::Actions DemoRegime::handleAlarm(int alarm)
{
    Actions out;
    if (alarm == 1) {
        // This applies from any state, state -1 included, and always sets state 1. Alarms 0 and 5
        // to 9 leave the state unchanged.
        out << Action::StopTrace;
        m_state = 1;
    } else if (alarm == 0) {
        out << Action::NormalStatus;
    } else if (alarm >= 5 && alarm <= 9) {
        out << Action::PrepareTrace;
    }
    return out;
}
