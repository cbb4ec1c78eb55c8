#pragma once

#include "portenumerator.h"

#include <QByteArray>
#include <QVector>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

// A stand-in for the instrument on a pseudo-terminal pair. The slave path is the "serial port"
// that Device opens through the serial library; the simulator speaks the instrument's side on the
// master end from a thread of its own: it records every byte it receives, answers the
// identification command "CP" and the coefficient request "CO", and sends whatever a test asks
// for (point packets, profile frames, bulk transfers, garbage). unplug() closes its end, which the
// reader sees as a vanished device; replug() opens a fresh pair (with a new slave path).
class SimulatedInstrument
{
public:
    enum class Kind { Contour, Profile, Silent };

    explicit SimulatedInstrument(Kind kind = Kind::Contour);
    ~SimulatedInstrument();
    SimulatedInstrument(const SimulatedInstrument&) = delete;
    SimulatedInstrument& operator=(const SimulatedInstrument&) = delete;

    bool isPlugged() const;
    // The slave path of the current pair ("" while unplugged).
    std::string portPath() const;
    // A port list for Device: `before`, then the current slave path while plugged.
    PortEnumerator enumerator(std::vector<PortDescription> before = {}) const;

    // What "CP" is answered with (default "Vexa_518_Q4" for a contour instrument, "OK" for the
    // profile instrument, nothing when silent). An empty reply means no answer.
    void setIdentificationReply(const QByteArray& reply);
    // What "CO" is answered with: `prefix`, "AAA", then the given 120-byte block (a contour
    // instrument answers with 1, 1, 0, 0 by default). An empty block means no answer at all.
    void setCoefficientReply(const QByteArray& block, const QByteArray& prefix = {});

    // Answers go out in pieces of `pieceSize` bytes with `pauseMs` between them (0: whole).
    void setReplySplit(int pieceSize, int pauseMs);

    // Writes bytes to the host; false when unplugged or the host took none of them for 5 s.
    bool send(const QByteArray& bytes);
    // Writes bytes in pieces with a pause between them (to split a reply across reads).
    bool sendSplit(const QByteArray& bytes, int pieceSize, int pauseMs);

    // Every byte received from the host since construction or clearReceived(); a command shows
    // here once its answer has been sent.
    QByteArray received() const;
    void clearReceived();
    // Waits (running the caller's event loop) until received() contains `needle` `count` times;
    // false on time-out. Every time-out of the simulator grows with the machine's slowness
    // (testtime.h).
    bool waitForReceived(const QByteArray& needle, int timeoutMs, int count = 1) const;
    int countReceived(const QByteArray& needle) const;

    // While paused the simulator takes nothing from its end: once the pseudo-terminal's buffer is
    // full, the host's writes block (up to its write time-out) until reading resumes.
    void setReading(bool reading);
    // Bytes the host wrote that the simulator has not taken yet (0 while unplugged).
    int pendingBytes() const;

    // Waits until the host's input queue is empty; false on time-out or when unplugged. The
    // pseudo-terminal may still hold bytes it has not yet moved into that queue (several kilobytes
    // on a loaded machine), so this is no proof that the host has every byte: before unplugging,
    // wait for what the bytes bring about instead.
    bool waitUntilTaken(int timeoutMs) const;
    // Closes the simulator's end: the host's reads and writes fail from now on, and bytes it has
    // not read yet are gone.
    void unplug();
    // Opens a new pair; returns false when no pseudo-terminal could be made.
    bool replug();

    // Frame builders of the instrument's stream.
    static QByteArray contourPacket(qint32 probeHight, qint32 consoleHight, qint32 xpos, int status,
                                    int alarm);
    static QByteArray indicatorFrame(int value);
    static QByteArray totalFrame(int total);
    static QByteArray previewFrame(int value);
    // Header 00 00 00 01, count code (samples + 512) * 8, ADCZStep, total, then the samples.
    static QByteArray bulkTransfer(const QVector<quint16>& samples, quint32 adczStep, int total);
    // A count code given directly (for counts of 0 or below).
    static QByteArray bulkTransferWithCode(quint32 countCode, const QVector<quint16>& samples,
                                           quint32 adczStep, int total);

private:
    bool openPair();
    void closePair();
    void serve();
    void answer(const QByteArray& command);
    bool writeAll(const QByteArray& bytes, int timeoutMs);

    Kind m_kind;
    int m_master = -1;
    int m_idleSlave = -1;
    std::string m_slavePath;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_reading{true};

    mutable std::mutex m_lock; // received bytes, replies, path
    mutable std::condition_variable m_receivedChanged;
    QByteArray m_received;
    int m_scanPos = 0;
    // How much of m_received the accessors show: bytes count as received once what they asked
    // for has been answered, so that a test that waits for a command and then sends its own bytes
    // sends them after the answer.
    int m_answered = 0;
    QByteArray m_idReply;
    QByteArray m_coefficientBlock;
    QByteArray m_coefficientPrefix;
    int m_splitSize = 0;
    int m_splitPauseMs = 0;

    std::mutex m_writeLock;
};
