#pragma once

#include "devicetiming.h"
#include "portenumerator.h"
#include "portlock.h"

#include <QString>

#include <atomic>
#include <memory>

namespace serial
{
class Serial;
}

// The port the search adopted: open, configured for use, already identified, and locked for this
// process for as long as `lock` lives. Empty when none.
struct ScanResult {
    std::shared_ptr<serial::Serial> port;
    QString name;
    std::shared_ptr<PortLock> lock;
};

// Tries the USB serial ports in order (isUsbSerialPort; never "/dev/ttyS4"; a port named in a given
// list whatever its kind). A port another process holds (PortLock) is skipped untouched. Opens each
// other port at 460800 8N1, sends "CP" and waits up to timing.identifyWaitMs for a reply naming an
// instrument. A port that does not open or does
// not answer is closed and the next one is tried. The first port that answers is returned open,
// with the read and write time-outs of `timing`. Stops early when `cancel` becomes true.
// Never throws.
ScanResult scanPorts(const std::vector<PortDescription>& ports, const DeviceTiming& timing,
                     const std::atomic<bool>& cancel);
