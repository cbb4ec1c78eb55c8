#pragma once

class DataProvider;

// What a window that shows traces offers to those who create trace sources (the main window's
// "open trace" and the instrument panel). The profile window implements it.
//
// The consumer connects the source's dataReadStarted, dataBatchReady, dataReadFinished,
// dataReadError and dataReset to its slots of the same names (automatic connections), owns the
// source from then on, and releases the previous one with DataProvider::deleteWhenFinished().
// When a source that isLive() finishes, its trace is kept as an automatic copy on disk.
class TraceSourceConsumer
{
public:
    virtual ~TraceSourceConsumer() = default;
    // Makes `provider` the current source (ownership passes to the consumer).
    virtual void setDataProvider(DataProvider* provider) = 0;
    // Builds the empty trace of that type (a ContourTrace for 0 and 1, a ProfileTrace for 2 and
    // 3) and starts the current source on it.
    virtual bool startReading(int type) = 0;
};
