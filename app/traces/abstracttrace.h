#pragma once

#include "idatapostprocessor.h"
#include "idatasinglepointprocessor.h"
#include "tracedata.h"
#include "tracemutex.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

// A locked view of one column set of a trace: the trace's mutex stays locked while this
// pointer or any copy of it lives. Release it on the thread that took it, and before calling
// any locking operation of the same trace (the lock is not recursive).
using TraceDataView = std::shared_ptr<TraceData>;
// The same view for reading: it holds the same lock, and the points cannot be changed through it.
using ConstTraceDataView = std::shared_ptr<const TraceData>;

// Base of every trace. Points are kept three times: as received (rawData), after the per-point
// chain (pointData) and after the whole-trace chain and prepareData (data, the working set that
// plots, measurements and parameters read). All three sets have the column count given at
// construction, and all columns of one set have the same length.
//
// Locking: appendPoint, clearPoints, postProcess, reprocess, crop and the chain operations take
// `mutex`; getData and getRawData hold it while their view lives; prepareData always runs with
// it held; rawCopy takes it for the copy only. columnCount, length, getRawDataUnlocked and the
// descriptive accessors take no lock.
class AbstractTrace
{
public:
    explicit AbstractTrace(int columnCount);
    virtual ~AbstractTrace();
    AbstractTrace(const AbstractTrace&) = delete;
    AbstractTrace& operator=(const AbstractTrace&) = delete;

    // Trace-specific preparation of the working set after the whole-trace chain; the caller
    // holds the trace's lock.
    virtual void prepareData() = 0;

    QString getName() const { return name; }
    void setName(const QString& n) { name = n; }
    QString getFilePath() const { return filePath; }
    void setFilePath(const QString& path) { filePath = path; }
    int getType() const { return type; }
    void setType(int t) { type = t; }
    // The creation date-time in local time as "dd-MM-yyyy HH:mm:ss", UTF-8.
    std::string creationDateString() const;
    // Number of columns of the working set.
    int columnCount() const { return data.size(); }
    // Last minus first value of working column 0; 0 without points.
    double length() const;

    // Working set, locked while the view lives.
    TraceDataView getData();
    ConstTraceDataView getData() const;
    // Raw set, locked while the view lives.
    TraceDataView getRawData();
    ConstTraceDataView getRawData() const;
    // Raw set without locking: for callers holding a view of this trace, or traces no task fills.
    TraceData* getRawDataUnlocked() { return &rawData; }
    const TraceData* getRawDataUnlocked() const { return &rawData; }

    // Appends a step to the per-point / whole-trace chain; the trace takes ownership.
    void addSinglePointProcessor(IDataSinglePointProcessor* processor);
    void addPostProcessor(IDataPostProcessor* processor);
    // Deletes every step of the chain and empties it.
    void clearSinglePointProcessors();
    void clearPostProcessors();
    // Names of the whole-trace steps in chain order.
    QStringList postProcessorNames() const;

    // Appends one point: raw values, then the per-point chain (changing `point` in place), then
    // the processed values to the point-processed and working sets. A point with fewer values
    // than the trace has columns is dropped.
    void appendPoint(QVector<double>& point);
    // Appends the points of `batch` (one column per trace column, equal lengths) under one
    // lock, each as appendPoint would; the same values, without a lock and nine appends a point.
    // A batch with fewer columns than the trace is dropped.
    void appendPoints(const TraceData& batch);
    // Makes room for `count` more points in every column of the three sets, under the lock, so
    // that appending them (a file's rows, whose count its header gives) neither regrows nor
    // copies a column; large columns get huge pages. Values do not change.
    void reservePoints(int count);
    // Empties every column of the three sets; the column count stays. A thread that already
    // holds a view of this trace may call it: it then clears under that view's lock.
    void clearPoints();
    // Working set := point-processed set, then the whole-trace chain in insertion order.
    void postProcess();
    // Rebuilds the point-processed and working sets from the raw points through both chains,
    // then runs prepareData.
    void reprocess();
    // Keeps raw rows [from, to) and reprocesses; a negative start, a reversed range or one
    // running past the last point changes nothing.
    void crop(int from, int to);

    // Counter of changes of the raw points (append, clear, crop); lets derived traces drop
    // results computed from older points.
    quint64 rawRevision() const { return m_rawRevision.load(std::memory_order_acquire); }

    // columnsHash of the raw set, worked out once per change of the raw points (rawRevision) on
    // whichever thread asks first: the file source asks on its task, so the window's thread
    // finds it made. Takes the lock.
    uint rawHash() const;
    // rawHash, when `raw` is this trace's raw set as it is now (the very column storage: a
    // shared copy of it); false otherwise.
    bool rawHashOf(const TraceData& raw, uint& hash) const;

    // A shared copy of the raw set taken under the lock (or under the caller's view of this
    // trace): it stays as it is while a task goes on appending to the trace.
    TraceData rawCopy() const;

    // True while a task may still append to this trace (it is being read or recorded): its
    // points are no finished data, so a parent's values and its file leave it out. Set by the
    // owner of the trace from the moment the read is started until it has ended.
    bool isGrowing() const { return m_growing.load(std::memory_order_acquire); }
    void setGrowing(bool growing) { m_growing.store(growing, std::memory_order_release); }

    // Inspector who recorded the trace (UTF-8).
    std::string controllerName;
    TraceData rawData;
    TraceData pointData;
    TraceData data;
    // Mutable: a const reader still takes the lock to read points a task may change.
    mutable TraceMutex mutex;
    int id;
    QDateTime creationDate;
    QString name;
    int type = -1;
    QString filePath;
    QList<IDataSinglePointProcessor*> singlePointProcessors;
    QList<IDataPostProcessor*> postProcessors;

protected:
    // Runs the per-point chain on one point in insertion order.
    void processPoint(QVector<double>& point);

private:
    void clearPointsLocked();
    void postProcessLocked();
    void reprocessLocked();
    void rawChanged() { m_rawRevision.fetch_add(1, std::memory_order_acq_rel); }
    uint rawHashLocked() const;

    // rawHash's last result and the raw points it is of (their revision and column storage).
    struct RawHash {
        bool known = false;
        quint64 revision = 0;
        std::vector<const double*> columns;
        std::vector<int> sizes;
        uint hash = 0;
    };
    mutable RawHash m_rawHash; // under `mutex`

    std::atomic<quint64> m_rawRevision{0};
    std::atomic<bool> m_growing{false};
};
