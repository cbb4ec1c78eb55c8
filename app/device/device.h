#pragma once

#include "coefficientblock.h"
#include "constants.h"
#include "demoregime.h"
#include "devicetiming.h"
#include "portenumerator.h"
#include "portscanner.h"
#include "streamdecoder.h"
#include "tracerunstate.h"

#include <QByteArray>
#include <QFuture>
#include <QFutureWatcher>
#include <QMap>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QVector>

#include <array>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace serial
{
class Serial;
}

// Speed index (what Device::setSpeed sends) to its display name.
extern const QMap<int, QString> speedNames;

// The one object that talks to the instrument. It searches the host's serial ports for an
// instrument that answers the identification command, keeps the open port, runs a reader task
// on Qt's global thread pool that decodes the instrument's stream, and offers the instrument's
// commands as slots. It lives in the GUI thread; the reader task emits its signals from the pool.
class Device : public QObject
{
    Q_OBJECT
public:
    // Lists the host's ports with the serial library (or those of ZONDARIS_PORTS, see
    // defaultPortEnumerator) and uses the standard timer lengths.
    Device();
    // Tests and special set-ups: an own port list and own timer lengths.
    Device(PortEnumerator enumerator, DeviceTiming timing, QObject* parent = nullptr);
    // Stops the reader task (returns within about one read slice) and releases the port.
    ~Device() override;

    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;

    // A port object exists and is open, and the instrument has not been lost on it since it was
    // found: after a loss nothing can be started until a search finds the instrument again.
    bool isOpen() const;
    // The reader task is running.
    bool isWorkerRunning() const;
    // The instrument type used by the next command and by the reader loop.
    void setType(int type);
    // The name of the adopted port ("" before the first successful search).
    QString portName() const;
    // A trace runs on the instrument.
    bool isTraceStarted() const;
    // The same flag, with the number of the running trace, as a shared object that outlives the
    // Device: for tasks on other threads that may still test it after the Device is gone.
    std::shared_ptr<const TraceRunState> traceStartedFlag() const { return traceStarted; }

    // "PF" + (index + 1): the cut-off of the profile instrument.
    void setFilter(int index);
    // "PL" + ('0' + n): the trace length of the profile instrument.
    void setTraceLength(int n);
    // Uploads "O" + the 120-byte coefficient block. True when it was written whole to an open
    // port; false when there is no port, the write failed or a value does not fit the block.
    bool writeCoefficients();
    // When "calibration/upload_device_settings" is set: uploads the coefficients and clears the
    // flag (and saves) only after the upload went out. Returns true when an upload was written.
    bool uploadPendingCoefficients();
    // The console's text: its UTF-8 bytes with every "\n" removed, as one write.
    void sendRawText(const QString& text);

    // Values of the last point packet (on the profile instrument consoleHight is the last 'Z'
    // frame). Written by the reader task, read by the panel's status timer.
    std::atomic<qint32> consoleHight{0};
    std::atomic<qint32> probeHight{0};
    std::atomic<qint32> xpos{0};

signals:
    // One measured point; emitted on the reader task. Connect directly to append on that task.
    void dataRecieved(double probeHight, double consoleHight, double xpos, int kBatchNotificationSize);
    // The points sent so far are void (start of the profile instrument's bulk transfer). Emitted
    // on the reader task before the first point of the transfer: a direct connection applies it
    // before any point that follows.
    void dataReset();
    void deviceLost();
    void deviceOpened();
    void pushButtonStartTrace();
    void needCalibration();
    void pushButtonStopTrace();
    void prepareTrace();
    void openLoader();
    void setStatusProgressBar(int status, int maxValue, QString processName, QString statusName);
    void normalStatus();
    void setBarValue(int cosoleHigh);
    void deleteAllTrace();
    void newDeviceType(int type);
    void rowDataFromDevice(QString data);
    // The alarm byte of a point packet differs from the previous packet's; emitted before the
    // alarm's own signals, also for alarms that have none.
    void alarmChanged(int alarm);

public slots:
    void moveX(int val);
    void moveY(int val);
    void moveZ(int val);
    void autoMinMaxCalib();
    void calibration();
    void startTrace(bool trace_started);
    void startTrace();
    void stopTrace();
    void setSpeed(int spd);
    void changePresingPower(MovementSettings::E_NEEDLE_PRESSING needle_pressing, int power_pressing);
    void changeResolutionScaling();
    void setMMPerRotation(double value);
    void find();
    void sendToTermalPrinter(QVector<QByteArray> byteArray);
    E_ANALISIS_TYPE type();

private:
    void onSearchTimer();
    void onScanFinished();
    void adoptPort(const ScanResult& found);
    // Closes the adopted port and gives up its lock.
    void releaseAdoptedPort();
    void stopWorker();
    void startWorker();
    // The drainer: a thread of its own that takes every byte from the port as soon as it comes
    // and queues it for the reader task, so a vanishing device loses nothing that had arrived.
    void drain(std::shared_ptr<serial::Serial> serialPort);
    void reportLost();

    // Reader task.
    void run();
    void startUp();
    bool identify();
    QByteArray read(int count);
    // Reads until `count` bytes have come, a whole read time-out passes without a byte, or the
    // stop flag is set; returns what came.
    QByteArray readField(int count);
    // Appends bytes the drainer delivered to the unread ones.
    void takeChunk(const QByteArray& chunk);
    // Puts bytes back in front of the unread ones; the next reads return them first.
    void unread(const QByteArray& bytes);
    bool write(const QByteArray& bytes);
    void logInfo(const QString& text);

    // The coefficients in the settings, read under the settings lock.
    static Coefficients currentCoefficients();
    // Uploads the given coefficients (see writeCoefficients); takes no settings lock.
    bool uploadCoefficients(const Coefficients& c);

    void readPacket(bool demo);
    // Takes the point packet's values into consoleHight, probeHight, xpos.
    void keepPacketValues(const PointPacket& p);
    bool handleAlarm(int alarm, int status);
    // A trace the instrument starts by itself reaches the system only after the panel has made a
    // trace source for it; its first points are kept until a receiver of dataRecieved exists.
    void holdPointsForSource();
    void dropHeldPoints();
    void passPoint(qint32 probe, qint32 console, qint32 x);
    void demoStep(int alarm);
    void handleDemoAlarm(int alarm);
    void runDemoActions(const DemoRegime::Actions& actions);
    void readProfileStream();
    void readBulkTrace();
    void readCoefficients();

    PortEnumerator m_enumerator;
    DeviceTiming m_timing;

    std::shared_ptr<serial::Serial> port;
    // Keeps the adopted port for this process; released after the port.
    std::shared_ptr<PortLock> m_portLock;
    std::atomic<int> deviceType{AT_PROFILE};
    std::atomic<bool> stopFlag{false};
    // Shared with the live trace sources, whose tasks may outlive the Device.
    const std::shared_ptr<TraceRunState> traceStarted = std::make_shared<TraceRunState>();
    std::atomic<bool> m_destroying{false};
    std::atomic<bool> m_lostReported{false}; // the instrument was lost on the adopted port
    QFuture<void> workerFuture;
    // Bytes the drainer took from the port and the reader task has not yet.
    struct Inbox {
        std::mutex lock;
        std::condition_variable arrived;
        QByteArray bytes;
        bool failed = false; // the port reported an error: nothing more comes
        QString error;
    };
    Inbox m_inbox;
    std::thread m_drainer;
    std::atomic<bool> m_drainStop{false};
    QTimer searchTimer;
    int m_searchInterval = 0;
    QFutureWatcher<void> m_scanWatcher;
    // What the running search found, filled by its task and read once the watcher says it ended.
    std::shared_ptr<ScanResult> m_scanFound;
    QString openPortName;

    // Reader task state.
    QByteArray rxBuffer; // bytes read from the port and not yet consumed, from rxPos on
    int rxPos = 0;
    int lastAlarm = 1000000;
    int lastStatus = 1000000;
    bool recording = false;
    qint32 lastX = 0;
    std::optional<qint32> framedX; // lastX once a packet has been taken (the framing weighs it)
    qint32 sampleIndex = 0;
    qint32 sampleTotal = 1;
    QByteArray frameWindow;
    DemoRegime m_demo;
    struct HeldPoint {
        qint32 probe, console, x;
    };
    bool holdPoints = false;
    std::vector<HeldPoint> heldPoints;

    // Pressing force and direction last sent; guarded by m_pressingLock, which also keeps the
    // pressing commands of the GUI thread and the reader task in the order of these values.
    std::mutex m_pressingLock;
    int lastPowerPressing = 0;
    int lastNeedlePressing = 0;
};
