/*
 * Wraps the serial library for the instrument link. It opens ports with fixed line settings, reads
 * only bytes already buffered, and closes ports without letting a failed close throw again.
 */
#include "serialport.h"

#include <serial.h>

#include <algorithm>

std::shared_ptr<serial::Serial> openInstrumentPort(const std::string& name, const DeviceTiming& timing)
{
    // Unlimited inter-byte wait, a read constant of one slice, and the write time-out as write
    // constant, with no per-byte multipliers. max(1, …) keeps a zero or negative setting from
    // meaning no wait.
    serial::Timeout timeout(serial::Timeout::max(), uint32_t(std::max(1, timing.readSliceMs)), 0,
                            uint32_t(std::max(1, timing.writeTimeoutMs)), 0);
    return std::make_shared<serial::Serial>(name, 460800, timeout, serial::eightbits, serial::parity_none,
                                            serial::stopbits_one, serial::flowcontrol_none);
}

QByteArray readAvailable(serial::Serial& port, int maxBytes)
{
    const size_t avail = port.available();
    // With nothing buffered, one byte is requested, so the read blocks for up to one slice instead
    // of returning at once.
    const size_t want = avail > 0 ? std::min<size_t>(avail, size_t(maxBytes)) : 1;
    QByteArray buf(int(want), Qt::Uninitialized);
    const size_t got = port.read(reinterpret_cast<uint8_t*>(buf.data()), want);
    buf.truncate(int(got));
    return buf;
}

void releasePort(std::shared_ptr<serial::Serial>& port)
{
    if (!port)
        return;
    try {
        port->close();
    } catch (const std::exception&) {
        new std::shared_ptr<serial::Serial>(port); // kept alive for good, see header
    }
    port.reset();
}
