#include "portscanner.h"

#include "linesettings.h"
#include "serialport.h"
#include "streamdecoder.h"

#include <QDebug>
#include <QElapsedTimer>

#include <serial.h>

namespace
{

// Asks the open port "CP" (again every read time-out) until a recognised reply arrives or the
// identification wait is over.
bool answersIdentification(serial::Serial& port, const DeviceTiming& timing, const std::atomic<bool>& cancel)
{
    QElapsedTimer clock;
    clock.start();
    QByteArray reply;
    qint64 lastAsk = -1;
    const int askEvery = std::max(1, timing.readTimeoutMs);
    while (!cancel && clock.elapsed() < timing.identifyWaitMs) {
        if (lastAsk < 0 || clock.elapsed() - lastAsk >= askEvery) {
            port.write(std::string("CP"));
            lastAsk = clock.elapsed();
        }
        reply += readAvailable(port);
        if (identifyReply(reply, 0))
            return true;
        if (reply.size() > 4096)
            reply = reply.right(64);
    }
    return false;
}

} // namespace

ScanResult scanPorts(const std::vector<PortDescription>& ports, const DeviceTiming& timing,
                     const std::atomic<bool>& cancel)
{
    for (const PortDescription& entry : ports) {
        if (cancel)
            break;
        // "CP" goes to USB serial ports only: an on-board port may be the system console. A port
        // named in a given list is the operator's choice.
        if (!entry.named && (entry.port == "/dev/ttyS4" || !isUsbSerialPort(entry)))
            continue;
        // Never a word to a port another program has open: it may be talking to the instrument.
        auto lock = std::make_shared<PortLock>(entry.port);
        if (!lock->isHeld()) {
            qDebug() << "Port" << QString::fromStdString(entry.port)
                     << "skipped:" << QString::fromStdString(lock->reason());
            continue;
        }
        LineSettings before(entry.port);
        std::shared_ptr<serial::Serial> port;
        try {
            port = openInstrumentPort(entry.port, timing);
            if (port->isOpen()) {
                if (answersIdentification(*port, timing, cancel))
                    return {port, QString::fromStdString(port->getPort()), lock};
                qDebug() << "No instrument answers on" << QString::fromStdString(entry.port);
            }
        } catch (const std::exception& e) {
            qDebug() << "Port" << QString::fromStdString(entry.port) << "skipped:" << e.what();
        }
        releasePort(port);
        before.restore();
    }
    return {};
}
