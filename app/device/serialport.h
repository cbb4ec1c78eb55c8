#pragma once

#include "devicetiming.h"

#include <QByteArray>

#include <memory>
#include <string>

namespace serial
{
class Serial;
}

// Opens `name` at 460800 baud, 8 data bits, no parity, one stop bit, no flow control, with a read
// time-out of one read slice and the write time-out of `timing`. Throws the library's errors.
std::shared_ptr<serial::Serial> openInstrumentPort(const std::string& name, const DeviceTiming& timing);

// Reads what the port has, at least one byte if one arrives within the port's read time-out.
// Never asks the library for more than is already buffered, so a device that vanishes in the
// middle of a call loses none of the bytes that had arrived. Throws the library's errors.
QByteArray readAvailable(serial::Serial& port, int maxBytes = 4096);

// Closes and drops the port object. A close that fails leaves the object alive on purpose: the
// library would throw again from its destructor.
void releasePort(std::shared_ptr<serial::Serial>& port);
