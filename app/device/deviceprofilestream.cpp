// Device: the profile instrument's framed stream and the bulk transfer of a finished trace.
#include "device.h"

#include "logger.h"
#include "streamdecoder.h"

namespace
{

// Reads the profile instrument's stream one byte at a time through a sliding window and acts on
// each frame it matches: an indicator value, the sample total, a preview point, or a bulk header.
// A bulk header hands control to readBulkTrace, which voids the points sent so far and streams the
// finished trace as two-byte samples. It then ends the trace. hexBytes renders bytes as
// space-separated hex for the log.
QString hexBytes(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes.toHex(' '));
}

} // namespace

void Device::readProfileStream()
{
    while (!stopFlag && !isContourType(deviceType)) {
        const QByteArray b = read(1);
        if (b.isEmpty())
            continue; // a time-out adds nothing to the window
        // Shifting drops the oldest byte, so the window keeps the four-byte length it gets from
        // "1111".
        frameWindow = frameWindow.mid(1) + b;
        const Frame f = matchFrame(frameWindow);
        switch (f.kind) {
        case FrameKind::None:
            continue;
        case FrameKind::Indicator:
            write("CT");
            // Each indicator frame is answered with "CT"; the bar shows 65535 minus the value.
            emit setBarValue(65535 - f.value);
            consoleHight = f.value;
            break;
        case FrameKind::Total:
            sampleIndex = 0;
            // The total sets how previewX spreads the following preview points, counted again from
            // zero.
            sampleTotal = f.value;
            break;
        case FrameKind::Preview:
            emit dataRecieved(f.value, 0, previewX(sampleIndex, sampleTotal), 1);
            ++sampleIndex;
            break;
        case FrameKind::BulkHeader:
            readBulkTrace();
            break;
        }
        // A matched frame is consumed whole: none of its bytes starts another frame.
        frameWindow = "1111";
    }
}

void Device::readBulkTrace()
{
    // Emitted before the header is read, so a direct receiver clears the preview points first.
    emit dataReset();
    const QByteArray header = readField(kBulkHeaderSize);
    if (stopFlag)
        return;
    const std::optional<BulkHeader> h = decodeBulkHeader(header);
    if (h) {
        logInfo("ADCZStep = " + QString::number(h->adczStep));
        logInfo("newBytes = " + hexBytes(header.mid(6, 3)));
        sampleTotal = h->total;
        sampleIndex = 0;
        for (int i = 0; i < h->sampleCount; ++i) {
            const QByteArray sample = read(2);
            if (stopFlag)
                return;
            if (sample.size() < 2) {
                logger.log(LogLevel::WARNING, "Trace transfer cut short after " + std::to_string(i) + " of " +
                                                  std::to_string(h->sampleCount) + " points");
                break;
            }
            // For example, raw sample 1000 with step 50 gives 1000 × 50 × 1e-8 = 0.0005.
            const double value = double(decodeBulkSample(sample)) * double(h->adczStep) * 1e-8;
            emit dataRecieved(value, 0, bulkX(sampleIndex, sampleTotal, h->sampleCount), 100);
            ++sampleIndex;
        }
    } else {
        logger.log(LogLevel::WARNING, "Trace transfer header cut short");
    }
    // The trace ends even when the header or the samples came short.
    traceStarted->end();
    emit pushButtonStopTrace();
}
