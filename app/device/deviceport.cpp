// Device: the drainer thread that takes every byte from the port as it comes, and the read and
// write wrappers the reader task and the command slots use.
#include "device.h"

#include "logger.h"
#include "serialport.h"

#include <QDebug>
#include <QElapsedTimer>

#include <serial.h>

void Device::drain(std::shared_ptr<serial::Serial> serialPort)
{
    while (!m_drainStop) {
        QByteArray chunk;
        try {
            chunk = readAvailable(*serialPort, 1 << 16);
        } catch (const std::exception& e) {
            std::lock_guard<std::mutex> g(m_inbox.lock);
            m_inbox.failed = true;
            m_inbox.error = QString::fromLocal8Bit(e.what());
            m_inbox.arrived.notify_all();
            return;
        }
        // Once the reader task has ended, nobody takes the bytes.
        if (chunk.isEmpty() || stopFlag)
            continue;
        std::lock_guard<std::mutex> g(m_inbox.lock);
        // Copied, not shared: the reader task takes the inbox's own buffer and frees it, while
        // this thread frees the chunk. A buffer shared between the two threads would be freed
        // by whichever let it go last, ordered only by Qt's reference count.
        m_inbox.bytes.append(chunk.constData(), chunk.size());
        m_inbox.arrived.notify_all();
    }
}

// ---------------------------------------------------------------------------------------------
// Port wrappers

QByteArray Device::read(int count)
{
    if (stopFlag || count <= 0)
        return {};
    if (!port)
        return {};
    QElapsedTimer clock;
    clock.start();
    while (rxBuffer.size() - rxPos < count && !stopFlag) {
        QByteArray chunk;
        bool failed = false;
        QString error;
        {
            std::unique_lock<std::mutex> g(m_inbox.lock);
            const qint64 left = m_timing.readTimeoutMs - clock.elapsed();
            if (m_inbox.bytes.isEmpty() && !m_inbox.failed && left > 0)
                m_inbox.arrived.wait_for(g,
                                         std::chrono::milliseconds(qMin<qint64>(left, m_timing.readSliceMs)));
            chunk.swap(m_inbox.bytes);
            // A port error counts once every byte that came before it has been taken.
            failed = m_inbox.failed && chunk.isEmpty();
            error = m_inbox.error;
        }
        if (failed) {
            qDebug() << "Instrument read failed:" << error;
            reportLost();
            return {};
        }
        if (!chunk.isEmpty())
            takeChunk(chunk);
        if (clock.elapsed() >= m_timing.readTimeoutMs)
            break;
    }
    if (stopFlag)
        return {};
    const int n = qMin(count, rxBuffer.size() - rxPos);
    if (n <= 0) {
        qDebug() << "NO BYTES";
        return {};
    }
    QByteArray out = rxBuffer.mid(rxPos, n);
    rxPos += n;
    return out;
}

void Device::takeChunk(const QByteArray& chunk)
{
    emit rowDataFromDevice(QString::fromUtf8(chunk));
    if (rxPos > 0 && rxPos == rxBuffer.size()) {
        rxBuffer.clear();
        rxPos = 0;
    } else if (rxPos > 65536) {
        rxBuffer.remove(0, rxPos);
        rxPos = 0;
    }
    rxBuffer += chunk;
}

QByteArray Device::readField(int count)
{
    QByteArray field;
    while (field.size() < count && !stopFlag) {
        const QByteArray part = read(count - field.size());
        if (part.isEmpty())
            break; // a read time-out without a byte: the field is cut short
        field += part;
    }
    return field;
}

void Device::unread(const QByteArray& bytes)
{
    if (bytes.isEmpty())
        return;
    rxBuffer = bytes + rxBuffer.mid(rxPos);
    rxPos = 0;
}

bool Device::write(const QByteArray& bytes)
{
    std::shared_ptr<serial::Serial> serialPort = port;
    if (!serialPort)
        return false;
    try {
        const size_t n =
            serialPort->write(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size()));
        return n == size_t(bytes.size());
    } catch (const serial::PortNotOpenedException&) {
        try {
            serialPort->open();
        } catch (const std::exception&) {
            qDebug() << "Faild attempt";
        }
        return false;
    } catch (const std::exception& e) {
        qDebug() << "Instrument write failed:" << e.what();
        reportLost();
        return false;
    }
}

void Device::logInfo(const QString& text)
{
    logger.log(LogLevel::INFO, text.toStdString());
}
