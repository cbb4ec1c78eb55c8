/*
 * Decodes the instrument's bytes without reading past what it is given: point packets and their
 * range checks, identification replies, and the alarm table mapping alarm and status to actions.
 * It also matches the profile frames in a four-byte window, decodes their bulk header and scales
 * preview and bulk samples to x.
 */
#include "streamdecoder.h"

namespace
{

// Reads four bytes least significant first, so 01 00 00 80 gives 0x80000001, a negative qint32.
qint32 le32(const QByteArray& b, int at)
{
    const quint32 v = quint32(quint8(b[at])) | quint32(quint8(b[at + 1])) << 8 |
                      quint32(quint8(b[at + 2])) << 16 | quint32(quint8(b[at + 3])) << 24;
    return qint32(v);
}

} // namespace

std::optional<PointPacket> decodePacket(const QByteArray& bytes)
{
    if (bytes.size() < kPacketSize)
        return std::nullopt;
    PointPacket p;
    p.probeHight = le32(bytes, 0);
    p.consoleHight = le32(bytes, 4);
    // x has only three unsigned bytes, so it runs from 0 to 16777215 and is never negative.
    p.xpos = qint32(quint8(bytes[8]) | quint8(bytes[9]) << 8 | quint8(bytes[10]) << 16);
    p.status = quint8(bytes[11]);
    p.alarm = quint8(bytes[12]);
    return p;
}

bool isPointValid(const PointPacket& p, qint32 lastX)
{
    return p.probeHight <= 2000000 && p.consoleHight >= 10 && p.xpos >= lastX && p.xpos <= 2000000;
}

std::optional<E_ANALISIS_TYPE> identifyReply(const QByteArray& reply, int measurementMode)
{
    // "OK" is tested first, so a reply holding both names gives the profile instrument.
    if (reply.contains("OK"))
        return AT_PROFILE;
    if (reply.contains("Vexa_518_Q4"))
        return measurementMode == 2 ? AT_CONTOUR_PROFILE : AT_CONTOUR;
    return std::nullopt;
}

QString calibrationStageText(int status)
{
    switch (status) {
    case 1:
    case 107:
        return QStringLiteral("Отвод контурографа от поверхности");
    case 2:
        return QStringLiteral("Поиск максимума показания датчика");
    case 3:
        return QStringLiteral("Поиск минимума показания датчика");
    case 4:
        return QStringLiteral("Настройка силы прижима иглы");
    case 5:
        return QStringLiteral("Подвод контурографа к поверхности до касания");
    case 108:
        return QStringLiteral("Опускание контурографа до центра диапазона датчика");
    case 109:
        return QStringLiteral("Калибровка завершена");
    default:
        return QStringLiteral("Калибровка датчика");
    }
}

AlarmAction alarmAction(int alarm, int status)
{
    AlarmAction a;
    // Alarm codes not listed leave every flag false.
    switch (alarm) {
    case 0:
        a.normalStatus = true;
        break;
    case 1:
    case 101:
        a.sendAbort = true;
        a.stopTrace = true;
        break;
    case 2:
    case 102:
        a.startTrace = true;
        a.recording = true;
        break;
    case 3:
    case 103:
        a.needCalibration = true;
        break;
    case 6:
    case 100:
    case 106:
        a.prepareTrace = true;
        a.recording = true;
        break;
    case 5:
    case 7:
    case 9:
    case 105:
    case 107:
    case 108:
    case 109:
        a.prepareTrace = true;
        break;
    case 8:
        // openLoader is set only for status 0 here and for status 1 under alarm 10. Other statuses
        // only update the progress.
        a.openLoader = status == 0;
        a.progress = true;
        a.progressMax = 100;
        a.processName = QStringLiteral("Идёт поиск максимума на поверхности");
        a.prepareTrace = true;
        break;
    case 10:
        a.openLoader = status == 1;
        a.progress = true;
        a.progressMax = 109;
        a.processName = QStringLiteral("Идёт калибровка");
        a.statusName = calibrationStageText(status);
        a.prepareTrace = true;
        break;
    case 110:
        a.prepareTrace = true;
        // Alarm 110 asks for "CA" only at status 109, the same case as packetNeedsAbort.
        a.sendAbort = status == 109;
        break;
    default:
        break;
    }
    return a;
}

Frame matchFrame(const QByteArray& w)
{
    Frame f;
    if (w.size() < 4)
        return f;
    const int b0 = quint8(w[0]), b1 = quint8(w[1]), b2 = quint8(w[2]), b3 = quint8(w[3]);
    if (b0 == 'Z') {
        f.kind = FrameKind::Indicator;
        f.value = b1 * 256 + b2;
    } else if (b0 == 'S' && b1 == 'T') {
        f.kind = FrameKind::Total;
        // Indicator and Preview read b1 and b2 big-endian, but Total reads b2 and b3
        // little-endian: 'S', 'T', 0x10, 0x02 gives 16 + 512 = 528.
        f.value = b2 + b3 * 256;
    } else if (b0 == 'B' && b3 == 'B') {
        f.kind = FrameKind::Preview;
        f.value = b1 * 256 + b2;
    } else if (b0 == 0 && b1 == 0 && b2 == 0 && b3 == 1) {
        f.kind = FrameKind::BulkHeader;
    }
    return f;
}

std::optional<BulkHeader> decodeBulkHeader(const QByteArray& b)
{
    if (b.size() < kBulkHeaderSize)
        return std::nullopt;
    auto u = [&](int i) { return quint32(quint8(b[i])); };
    BulkHeader h;
    const quint32 countCode = u(0) << 16 | u(1) << 8 | u(2);
    // The count code is 24 bits, big-endian: code 8000 gives 1000 - 512 = 488, and codes below
    // 4096 give 0.
    h.sampleCount = qMax(0, int(countCode / 8) - 512);
    // adczStep and total are little-endian, unlike the count, and bytes 3 to 5 are not read.
    h.adczStep = u(6) | u(7) << 8 | u(8) << 16;
    h.total = int(u(9) | u(10) << 8);
    return h;
}

double previewX(int sampleIndex, int sampleTotal)
{
    const double total = sampleTotal != 0 ? sampleTotal : 1;
    // Index 10 of total 400 gives 10 * 500 / 12.5 / 400 * 1000 = 1000.
    return double(sampleIndex) * 500.0 / 12.5 / total * 1000.0;
}

double bulkX(int sampleIndex, int sampleTotal, int sampleCount)
{
    double total = sampleTotal;
    // A total of 0 falls back to the sample count, then to 1, so there is no division by zero:
    // index 5 of count 10 gives 500.
    if (total == 0)
        total = sampleCount > 0 ? sampleCount : 1;
    return double(sampleIndex) / total * 1000.0;
}

bool isInstrumentPacket(const PointPacket& packet)
{
    // Both ranges are inclusive, so alarm 11 to 99 or above 110, or status above 109, rejects the
    // packet.
    const bool alarmKnown =
        (packet.alarm >= 0 && packet.alarm <= 10) || (packet.alarm >= 100 && packet.alarm <= 110);
    return alarmKnown && packet.status >= 0 && packet.status <= 109;
}
