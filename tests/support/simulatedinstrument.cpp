/*
 * Runs the instrument's side of a pseudo-terminal pair. openPair makes the master end raw and
 * non-blocking and starts serve on a thread of its own, which reads the host's bytes into
 * m_received under m_lock, finds "CP" and "CO" in them and writes their replies through writeAll.
 * The test-side accessors show m_received only up to m_answered, which serve moves forward once
 * the replies for a read have gone out. Writes hold m_writeLock, and closePair joins the thread
 * and then takes both locks before closing the descriptors, so unplug and replug wait for a write
 * in progress. The static builders lay out frames field by field with le and be.
 */
#include "simulatedinstrument.h"

#include "coefficientblock.h"
#include "testtime.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

// A contour instrument starts with an identification reply and an encoded default coefficient
// block; a silent one leaves both empty, so neither command is answered.
SimulatedInstrument::SimulatedInstrument(Kind kind) : m_kind(kind)
{
    switch (kind) {
    case Kind::Contour:
        m_idReply = "Vexa_518_Q4";
        m_coefficientBlock = *encodeCoefficientBlock(Coefficients());
        break;
    case Kind::Profile:
        m_idReply = "OK";
        break;
    case Kind::Silent:
        break;
    }
    // The result is dropped: a failed open leaves m_master at -1, which isPlugged reports.
    openPair();
}

SimulatedInstrument::~SimulatedInstrument()
{
    closePair();
}

bool SimulatedInstrument::openPair()
{
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0)
        return false;
    if (grantpt(master) != 0 || unlockpt(master) != 0) {
        ::close(master);
        return false;
    }
    const char* name = ptsname(master);
    if (!name) {
        ::close(master);
        return false;
    }
    // Raw mode lets the line discipline pass bytes unchanged, with no echo and no line editing or
    // newline translation.
    termios tio;
    if (tcgetattr(master, &tio) == 0) {
        cfmakeraw(&tio);
        tcsetattr(master, TCSANOW, &tio);
    }
    // Non-blocking lets writeAll's write return EAGAIN when the host reads nothing, instead of
    // hanging there.
    fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
    // An idle slave descriptor keeps the master readable while the host has the port closed.
    const int idle = ::open(name, O_RDWR | O_NOCTTY | O_NONBLOCK);
    {
        // Published under m_lock because isPlugged, portPath and pendingBytes read these from
        // other threads.
        std::lock_guard<std::mutex> g(m_lock);
        m_master = master;
        m_idleSlave = idle;
        m_slavePath = name;
    }
    // Cleared before the thread starts: after closePair it is still true, and serve would return
    // at once.
    m_stop = false;
    m_thread = std::thread([this] { serve(); });
    return true;
}

void SimulatedInstrument::closePair()
{
    // The thread is joined before the descriptors close, so serve never polls or reads a
    // descriptor that is already closed.
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
    std::lock_guard<std::mutex> w(m_writeLock);
    std::lock_guard<std::mutex> g(m_lock);
    if (m_master >= 0)
        ::close(m_master);
    if (m_idleSlave >= 0)
        ::close(m_idleSlave);
    m_master = -1;
    m_idleSlave = -1;
    m_slavePath.clear();
}

bool SimulatedInstrument::isPlugged() const
{
    std::lock_guard<std::mutex> g(m_lock);
    return m_master >= 0;
}

std::string SimulatedInstrument::portPath() const
{
    std::lock_guard<std::mutex> g(m_lock);
    return m_slavePath;
}

// Captures `this`, so the simulator must outlive the enumerator; the path is read on each call, so
// after replug the new slave path is listed.
PortEnumerator SimulatedInstrument::enumerator(std::vector<PortDescription> before) const
{
    return [this, before] {
        std::vector<PortDescription> ports = before;
        const std::string path = portPath();
        if (!path.empty())
            ports.push_back({path, "Simulated instrument", "USB VID:PID=0483:5740 SNR=SIM"});
        return ports;
    };
}

void SimulatedInstrument::setIdentificationReply(const QByteArray& reply)
{
    std::lock_guard<std::mutex> g(m_lock);
    m_idReply = reply;
}

void SimulatedInstrument::setCoefficientReply(const QByteArray& block, const QByteArray& prefix)
{
    std::lock_guard<std::mutex> g(m_lock);
    m_coefficientBlock = block;
    m_coefficientPrefix = prefix;
}

void SimulatedInstrument::setReplySplit(int pieceSize, int pauseMs)
{
    std::lock_guard<std::mutex> g(m_lock);
    m_splitSize = pieceSize;
    m_splitPauseMs = pauseMs;
}

// The time-out counts from the last byte taken: with timeoutMs 5000 and a scale of 2, it gives up
// after 10 s without progress, however long the whole write takes.
bool SimulatedInstrument::writeAll(const QByteArray& bytes, int timeoutMs)
{
    std::lock_guard<std::mutex> w(m_writeLock);
    const int fd = m_master;
    if (fd < 0)
        return false;
    QElapsedTimer clock;
    clock.start();
    int done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n > 0) {
            done += int(n);
            clock.restart(); // the time-out counts a host that takes nothing, not a long stream
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
            return false;
        if (clock.elapsed() > zn::test::waitLimit(timeoutMs))
            return false;
        // Waits up to 20 ms for room in the pty's buffer before trying again.
        pollfd p{fd, POLLOUT, 0};
        ::poll(&p, 1, 20);
    }
    return true;
}

bool SimulatedInstrument::send(const QByteArray& bytes)
{
    return writeAll(bytes, 5000);
}

// For 10 bytes in pieces of 4 this sends 4, 4 and 2 bytes, pausing after the first two only.
bool SimulatedInstrument::sendSplit(const QByteArray& bytes, int pieceSize, int pauseMs)
{
    for (int i = 0; i < bytes.size(); i += pieceSize) {
        if (!send(bytes.mid(i, pieceSize)))
            return false;
        if (i + pieceSize < bytes.size())
            std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs));
    }
    return true;
}

QByteArray SimulatedInstrument::received() const
{
    // A copy of its own: one sharing the bytes would be let go or detached on the test's thread
    // while the instrument's thread appends to them.
    std::lock_guard<std::mutex> g(m_lock);
    // Only answered bytes, so a command never shows before its reply has been written.
    QByteArray copy = m_received.left(m_answered);
    copy.detach();
    return copy;
}

void SimulatedInstrument::clearReceived()
{
    std::lock_guard<std::mutex> g(m_lock);
    m_received.clear();
    // The scan position and the answered mark are reset with the buffer, since both index into it.
    m_scanPos = 0;
    m_answered = 0;
}

bool SimulatedInstrument::waitForReceived(const QByteArray& needle, int timeoutMs, int count) const
{
    // The caller's event loop keeps running meanwhile: Device's timers and queued signals live there.
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        {
            std::unique_lock<std::mutex> g(m_lock);
            // Wakes on serve's notification or after 5 ms, then runs the caller's events for up to
            // 5 ms, so a command that lands between the two checks is seen on the next pass.
            if (m_receivedChanged.wait_for(g, std::chrono::milliseconds(5), [&] {
                    return m_received.left(m_answered).count(needle) >= count;
                }))
                return true;
        }
        if (clock.elapsed() > zn::test::waitLimit(timeoutMs))
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
}

int SimulatedInstrument::countReceived(const QByteArray& needle) const
{
    std::lock_guard<std::mutex> g(m_lock);
    return m_received.left(m_answered).count(needle);
}

bool SimulatedInstrument::waitUntilTaken(int timeoutMs) const
{
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        int pending = 0;
        {
            std::lock_guard<std::mutex> g(m_lock);
            // The idle descriptor sees the input queue the host reads from.
            if (m_idleSlave < 0 || ::ioctl(m_idleSlave, FIONREAD, &pending) != 0)
                return false;
        }
        if (pending == 0)
            return true;
        if (clock.elapsed() > zn::test::waitLimit(timeoutMs))
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

void SimulatedInstrument::unplug()
{
    closePair();
}

bool SimulatedInstrument::replug()
{
    closePair();
    return openPair();
}

void SimulatedInstrument::setReading(bool reading)
{
    m_reading = reading;
}

int SimulatedInstrument::pendingBytes() const
{
    std::lock_guard<std::mutex> g(m_lock);
    int n = 0;
    // On the master it gives the bytes the host wrote that serve has not read yet.
    if (m_master < 0 || ::ioctl(m_master, FIONREAD, &n) != 0)
        return 0;
    return n;
}

void SimulatedInstrument::serve()
{
    char buf[4096];
    while (!m_stop) {
        if (!m_reading) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            continue;
        }
        // A 20 ms poll lets serve see m_stop or m_reading change within about that time.
        pollfd p{m_master, POLLIN, 0};
        const int r = ::poll(&p, 1, 20);
        if (r <= 0 || !(p.revents & POLLIN)) {
            // A hang-up or error keeps the descriptor ready, so the sleep keeps the loop from
            // spinning.
            if (r > 0 && (p.revents & (POLLHUP | POLLERR)))
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            continue;
        }
        const ssize_t n = ::read(m_master, buf, sizeof buf);
        if (n <= 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            continue;
        }
        QVector<QByteArray> commands;
        {
            std::lock_guard<std::mutex> g(m_lock);
            m_received.append(buf, int(n));
            // Commands carry no terminator: look for the two that get an answer.
            for (;;) {
                // The earlier of the two wins: for "xxCOCP" from 0, "CO" at 2 is taken, then "CP"
                // at 4, leaving m_scanPos at 6.
                const int cp = m_received.indexOf("CP", m_scanPos);
                const int co = m_received.indexOf("CO", m_scanPos);
                int at = -1;
                if (cp >= 0 && (co < 0 || cp < co))
                    at = cp;
                else if (co >= 0)
                    at = co;
                if (at < 0)
                    break;
                commands << m_received.mid(at, 2);
                m_scanPos = at + 2;
            }
            // The scan resumes at the last byte, so a command split across reads ("C", then "P")
            // is still found, while earlier bytes are not searched again; with 10 bytes and
            // m_scanPos 3 it becomes 9.
            if (m_scanPos < m_received.size() - 1)
                m_scanPos = qMax(m_scanPos, m_received.size() - 1);
        }
        // Answer first, so that a test woken by the command sends its bytes after the answer.
        for (const QByteArray& c : commands)
            answer(c);
        {
            std::lock_guard<std::mutex> g(m_lock);
            // Every byte of this read becomes visible together, after all its replies were
            // written.
            m_answered = m_received.size();
        }
        m_receivedChanged.notify_all();
    }
}

void SimulatedInstrument::answer(const QByteArray& command)
{
    QByteArray reply;
    {
        std::lock_guard<std::mutex> g(m_lock);
        // A "CO" reply is the prefix, "AAA", then the block; an empty reply sends nothing.
        if (command == "CP")
            reply = m_idReply;
        else if (command == "CO" && !m_coefficientBlock.isEmpty())
            reply = m_coefficientPrefix + "AAA" + m_coefficientBlock;
    }
    if (reply.isEmpty())
        return;
    int piece, pause;
    {
        std::lock_guard<std::mutex> g(m_lock);
        piece = m_splitSize;
        pause = m_splitPauseMs;
    }
    // The split settings are read at reply time, so a test may change them between commands.
    if (piece > 0)
        sendSplit(reply, piece, pause);
    else
        writeAll(reply, 2000);
}

namespace
{

// Least significant byte first: 0x010203 in 3 bytes gives 03 02 01; be gives 01 02 03.
void le(QByteArray& out, quint32 v, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out += char((v >> (8 * i)) & 0xFF);
}

void be(QByteArray& out, quint32 v, int bytes)
{
    for (int i = bytes - 1; i >= 0; --i)
        out += char((v >> (8 * i)) & 0xFF);
}

} // namespace

// 'B', both heights in 4 bytes each, x in its low 3 bytes, then status and alarm: 14 bytes.
QByteArray SimulatedInstrument::contourPacket(qint32 probeHight, qint32 consoleHight, qint32 xpos, int status,
                                              int alarm)
{
    QByteArray out("B");
    le(out, quint32(probeHight), 4);
    le(out, quint32(consoleHight), 4);
    le(out, quint32(xpos), 3);
    out += char(status);
    out += char(alarm);
    return out;
}

// 'Z', the value's low 2 bytes most significant first, then a zero byte: 4 bytes.
QByteArray SimulatedInstrument::indicatorFrame(int value)
{
    QByteArray out("Z");
    be(out, quint32(value), 2);
    out += '\0';
    return out;
}

// "ST" then the total's low 2 bytes, least significant first.
QByteArray SimulatedInstrument::totalFrame(int total)
{
    QByteArray out("ST");
    le(out, quint32(total), 2);
    return out;
}

// The value's low 2 bytes, most significant first, between two 'B' bytes.
QByteArray SimulatedInstrument::previewFrame(int value)
{
    QByteArray out("B");
    be(out, quint32(value), 2);
    out += 'B';
    return out;
}

QByteArray SimulatedInstrument::bulkTransfer(const QVector<quint16>& samples, quint32 adczStep, int total)
{
    // Three samples give (3 + 512) * 8 = 4120, written as 00 10 18.
    return bulkTransferWithCode(quint32((samples.size() + 512) * 8), samples, adczStep, total);
}

QByteArray SimulatedInstrument::bulkTransferWithCode(quint32 countCode, const QVector<quint16>& samples,
                                                     quint32 adczStep, int total)
{
    // A 17-byte header (marker, 3-byte code, 3 fill bytes, 3-byte step, 2-byte total, 2 fill
    // bytes), then 2 bytes per sample.
    QByteArray out("\x00\x00\x00\x01", 4);
    be(out, countCode, 3);
    out += QByteArray(3, '\x07');
    le(out, adczStep, 3);
    le(out, quint32(total), 2);
    out += QByteArray(2, '\x07');
    for (quint16 s : samples)
        be(out, s, 2);
    return out;
}
