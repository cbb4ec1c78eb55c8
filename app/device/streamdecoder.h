#pragma once

#include "constants.h"

#include <QByteArray>
#include <QString>

#include <optional>

// Pure decoders of what the instrument sends: identification replies, the contour instruments'
// 13-byte point packets and their alarm table, and the profile instrument's frames and bulk
// transfer. None of them reads past the bytes it is given.

// The contour instruments send point packets; the profile instrument its framed stream.
inline bool isContourType(int type)
{
    return type == AT_CONTOUR || type == AT_CONTOUR_PROFILE;
}

// A contour point packet is the start byte 'B' followed by kPacketSize bytes.
constexpr char kPacketStart = 'B';
constexpr int kPacketSize = 13;

// Probe height and x position in micrometres, console height in nanometres.
struct PointPacket {
    qint32 probeHight = 0;
    qint32 consoleHight = 0;
    qint32 xpos = 0;
    int status = 0;
    int alarm = 0;
};

// Decodes the 13 bytes after the start byte; nullopt when fewer than 13 bytes are given.
std::optional<PointPacket> decodePacket(const QByteArray& bytes);

// The status and alarm bytes are ones the instrument sends: alarm 0 to 10 or 100 to 110, status
// (a progress value during alarms 8 and 10) 0 to 109. Anything else comes from a misframed packet.
bool isInstrumentPacket(const PointPacket& packet);

// Validity limits of a point that is passed on: probe height at most 2000000, console height at
// least 10, x position between `lastX` and 2000000.
bool isPointValid(const PointPacket& packet, qint32 lastX);

// Instrument type named by an identification reply: "OK" (searched first) is the profile
// instrument, "Vexa_518_Q4" a contour instrument (AT_CONTOUR_PROFILE when measurementMode is 2).
std::optional<E_ANALISIS_TYPE> identifyReply(const QByteArray& reply, int measurementMode);

// What the alarm table asks for on a change of the alarm or status byte.
struct AlarmAction {
    bool recording = false;
    bool sendAbort = false; // send "CA"
    bool normalStatus = false;
    bool stopTrace = false;
    bool startTrace = false;
    bool needCalibration = false;
    bool openLoader = false;
    bool progress = false; // emit setStatusProgressBar with the fields below
    int progressMax = 0;
    QString processName;
    QString statusName;
    bool prepareTrace = false;
};
AlarmAction alarmAction(int alarm, int status);

// Alarms whose status byte is the progress of a longer operation (8: search for the surface's
// maximum, 10: calibration); a progress dialog follows them.
inline bool isProgressAlarm(int alarm)
{
    return alarm == 8 || alarm == 10;
}

// Stage text of the calibration alarm 10 by its status byte.
QString calibrationStageText(int status);

// Alarm 10 or 110 with status 109: "CA" goes out on every such packet.
inline bool packetNeedsAbort(int alarm, int status)
{
    return (alarm == 10 || alarm == 110) && status == 109;
}

// Profile instrument frames, recognised in the last four bytes received (oldest first).
enum class FrameKind { None, Indicator, Total, Preview, BulkHeader };
struct Frame {
    FrameKind kind = FrameKind::None;
    int value = 0; // Indicator and Preview: 16-bit value; Total: the point total
};
Frame matchFrame(const QByteArray& window);

// The 13 bytes after the bulk header 00 00 00 01.
constexpr int kBulkHeaderSize = 13;
struct BulkHeader {
    int sampleCount = 0; // count code / 8 - 512, never negative
    quint32 adczStep = 0;
    int total = 0;
};
std::optional<BulkHeader> decodeBulkHeader(const QByteArray& bytes);

// One 16-bit big-endian bulk sample.
inline int decodeBulkSample(const QByteArray& bytes)
{
    return (quint8(bytes[0]) << 8) | quint8(bytes[1]);
}

// x positions of a preview point and a bulk sample; a total of 0 counts as 1 for a preview point
// and as the sample count of the transfer for a bulk sample.
double previewX(int sampleIndex, int sampleTotal);
double bulkX(int sampleIndex, int sampleTotal, int sampleCount);
