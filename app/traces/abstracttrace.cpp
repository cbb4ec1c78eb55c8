/*
 * Keeps a trace's points in three column sets (raw, per-point processed and working) and moves
 * each new point through them. appendPoint or appendPoints store the raw values, run the per-point
 * chain on them and append the result to the other two sets, while postProcess and reprocess
 * rebuild those sets. One TraceMutex guards the sets and both chains. Views from getData and
 * getRawData hold it until their last copy is destroyed, and the Locked helpers expect the caller
 * to hold it already. Every raw change bumps a revision counter, which lets rawHash reuse its last
 * result.
 */
#include "abstracttrace.h"

#include "largebuffer.h"

#include <algorithm>

#include <QDebug>

#include <mutex>
#include <vector>

namespace
{
// Shared by all traces; fetch_add hands each construction the next id, even when traces are built
// on several threads.
std::atomic<int> traceCounter{0};

TraceData emptyColumns(int count)
{
    // A negative count gives a set with no columns instead of an invalid QVector size, e.g.
    // emptyColumns(-2) is empty.
    return TraceData(qMax(0, count));
}
} // namespace

AbstractTrace::AbstractTrace(int columnCount)
    : rawData(emptyColumns(columnCount)), pointData(emptyColumns(columnCount)),
      data(emptyColumns(columnCount)), id(traceCounter.fetch_add(1)),
      creationDate(QDateTime::currentDateTime())
{
}

AbstractTrace::~AbstractTrace()
{
    qDeleteAll(singlePointProcessors);
    qDeleteAll(postProcessors);
}

std::string AbstractTrace::creationDateString() const
{
    return creationDate.toLocalTime().toString(QStringLiteral("dd-MM-yyyy HH:mm:ss")).toStdString();
}

double AbstractTrace::length() const
{
    // Covers both a set with no columns and a column with no points, so first() and last() are
    // only called on a non-empty column.
    if (data.isEmpty() || data.first().isEmpty())
        return 0.0;
    return data.first().last() - data.first().first();
}

TraceDataView AbstractTrace::getData()
{
    mutex.lock();
    // The lock taken above is released by the shared_ptr's deleter when the last copy of the view
    // dies; the deleter never deletes `data`.
    return TraceDataView(&data, [this](TraceData*) { mutex.unlock(); });
}

TraceDataView AbstractTrace::getRawData()
{
    mutex.lock();
    return TraceDataView(&rawData, [this](TraceData*) { mutex.unlock(); });
}

ConstTraceDataView AbstractTrace::getData() const
{
    mutex.lock();
    return ConstTraceDataView(&data, [this](const TraceData*) { mutex.unlock(); });
}

ConstTraceDataView AbstractTrace::getRawData() const
{
    mutex.lock();
    return ConstTraceDataView(&rawData, [this](const TraceData*) { mutex.unlock(); });
}

TraceData AbstractTrace::rawCopy() const
{
    // A caller holding a view of this trace copies under that view's lock, since the lock is not
    // recursive.
    if (mutex.isHeldByCurrentThread())
        return rawData;
    std::lock_guard<TraceMutex> lock(mutex);
    return rawData;
}

void AbstractTrace::addSinglePointProcessor(IDataSinglePointProcessor* processor)
{
    // Null is ignored, so every chain entry can be dereferenced by processPoint,
    // postProcessorNames and the destructor.
    if (!processor)
        return;
    std::lock_guard<TraceMutex> lock(mutex);
    singlePointProcessors.append(processor);
}

void AbstractTrace::addPostProcessor(IDataPostProcessor* processor)
{
    if (!processor)
        return;
    std::lock_guard<TraceMutex> lock(mutex);
    postProcessors.append(processor);
}

void AbstractTrace::clearSinglePointProcessors()
{
    std::lock_guard<TraceMutex> lock(mutex);
    qDeleteAll(singlePointProcessors);
    singlePointProcessors.clear();
}

void AbstractTrace::clearPostProcessors()
{
    std::lock_guard<TraceMutex> lock(mutex);
    qDeleteAll(postProcessors);
    postProcessors.clear();
}

QStringList AbstractTrace::postProcessorNames() const
{
    std::lock_guard<TraceMutex> lock(mutex);
    QStringList names;
    for (const IDataPostProcessor* p : qAsConst(postProcessors))
        names << p->name;
    return names;
}

void AbstractTrace::processPoint(QVector<double>& point)
{
    for (IDataSinglePointProcessor* p : qAsConst(singlePointProcessors))
        p->process(point);
}

void AbstractTrace::appendPoint(QVector<double>& point)
{
    // Values past the column count are not stored in the raw set.
    const int columns = rawData.size();
    if (point.size() < columns) {
        qDebug() << "AbstractTrace::appendPoint: point with" << point.size() << "values for" << columns
                 << "columns dropped";
        return;
    }
    std::lock_guard<TraceMutex> lock(mutex);
    for (int i = 0; i < columns; ++i)
        rawData[i].append(point[i]);
    // The chain changes the caller's vector, so afterwards `point` holds the processed values.
    processPoint(point);
    // A processor must not shorten the point; a short result keeps the raw values so that
    // the three sets stay of equal length.
    for (int i = 0; i < columns; ++i) {
        // Example: with 3 columns and a chain that leaves 2 values, column 2 takes the raw value
        // appended just above.
        const double v = i < point.size() ? point[i] : rawData[i].last();
        pointData[i].append(v);
        data[i].append(v);
    }
    // Bumping the revision makes rawHash recompute and tells derived traces the raw points
    // changed.
    rawChanged();
}

namespace
{
// Brackets a run of points processed by the per-point chain (see IDataSinglePointProcessor).
class PointRun
{
public:
    // beginRun is called on each step here and endRun on each at destruction, so the bracket
    // closes even when the loop is left early. The list is held by reference: it must outlive the
    // run and stay unchanged during it.
    explicit PointRun(const QList<IDataSinglePointProcessor*>& steps) : m_steps(steps)
    {
        for (IDataSinglePointProcessor* p : m_steps)
            p->beginRun();
    }
    ~PointRun()
    {
        for (IDataSinglePointProcessor* p : m_steps)
            p->endRun();
    }
    PointRun(const PointRun&) = delete;
    PointRun& operator=(const PointRun&) = delete;

private:
    const QList<IDataSinglePointProcessor*>& m_steps;
};

// Appends k values to a column in one block (keeping its reserved room, growing it geometrically).
void appendBlock(QVector<double>& to, const double* from, int k)
{
    // The new tail from resize is overwritten at once by the copy.
    const int n = to.size();
    to.resize(n + k);
    std::copy(from, from + k, to.data() + n);
}
} // namespace

void AbstractTrace::appendPoints(const TraceData& batch)
{
    const int columns = rawData.size();
    // A trace without columns, or a batch with fewer columns, appends nothing.
    if (batch.size() < columns || columns == 0)
        return;
    // k is the shortest batch column, so unequal columns are cut to a common length: lengths 5, 4
    // and 6 append 4 points.
    int k = batch[0].size();
    for (int i = 1; i < columns; ++i)
        k = std::min(k, batch[i].size());
    if (k == 0)
        return;
    std::lock_guard<TraceMutex> lock(mutex);
    // Column pointers taken once: the processors see only the point, never the trace's sets.
    std::vector<const double*> from(std::size_t(columns), nullptr);
    std::vector<double*> to(std::size_t(columns), nullptr);
    for (int i = 0; i < columns; ++i) {
        appendBlock(rawData[i], batch[i].constData(), k);
        // pointData grows by k here and its new tail is filled in place through `to`, so each
        // processed value is written once.
        const int base = pointData[i].size();
        pointData[i].resize(base + k);
        from[std::size_t(i)] = batch[i].constData();
        to[std::size_t(i)] = pointData[i].data() + base;
    }
    // Without per-point steps the processed values equal the raw ones and are block-copied.
    if (singlePointProcessors.isEmpty()) {
        for (int i = 0; i < columns; ++i)
            std::copy(from[std::size_t(i)], from[std::size_t(i)] + k, to[std::size_t(i)]);
    } else {
        // One run brackets all k points, not each point separately.
        const PointRun run(singlePointProcessors);
        QVector<double> point(columns);
        for (int j = 0; j < k; ++j) {
            // Restored for every point because a step may have changed the vector's length on the
            // previous one.
            point.resize(columns);
            double* p = point.data();
            for (int i = 0; i < columns; ++i)
                p[i] = from[std::size_t(i)][j];
            processPoint(point);
            // As in appendPoint: a value the chain left out keeps its raw value.
            const double* q = point.constData();
            const int got = point.size();
            for (int i = 0; i < columns; ++i)
                to[std::size_t(i)][j] = i < got ? q[i] : from[std::size_t(i)][j];
        }
    }
    // The working set receives the same processed values, copied from pointData's new tail.
    for (int i = 0; i < columns; ++i)
        appendBlock(data[i], to[std::size_t(i)], k);
    rawChanged();
}

uint AbstractTrace::rawHashLocked() const
{
    RawHash& h = m_rawHash;
    // The cache is reused only when the revision and, for every column, the storage pointer and
    // size all match.
    bool same = h.known && h.revision == rawRevision() && h.columns.size() == std::size_t(rawData.size());
    for (int c = 0; same && c < rawData.size(); ++c)
        same = h.columns[std::size_t(c)] == rawData[c].constData() &&
               h.sizes[std::size_t(c)] == rawData[c].size();
    if (same)
        return h.hash;
    // The cache records the revision and each column's storage and size, so the next call can tell
    // whether the raw set is unchanged.
    h.known = true;
    h.revision = rawRevision();
    h.columns.clear();
    h.sizes.clear();
    for (const QVector<double>& column : rawData) {
        h.columns.push_back(column.constData());
        h.sizes.push_back(column.size());
    }
    h.hash = columnsHash(rawData);
    return h.hash;
}

uint AbstractTrace::rawHash() const
{
    std::lock_guard<TraceMutex> lock(mutex);
    return rawHashLocked();
}

bool AbstractTrace::rawHashOf(const TraceData& raw, uint& hash) const
{
    std::lock_guard<TraceMutex> lock(mutex);
    // On a mismatch `hash` is left untouched and false is returned.
    if (!sameColumns(raw, rawData))
        return false;
    hash = rawHashLocked();
    return true;
}

void AbstractTrace::reservePoints(int count)
{
    // A count of zero or less reserves nothing.
    if (count <= 0)
        return;
    std::lock_guard<TraceMutex> lock(mutex);
    for (TraceData* set : {&rawData, &pointData, &data})
        for (QVector<double>& column : *set) {
            const int n = column.size();
            // Columns that already have room for `count` more values are skipped, so a repeated
            // call maps nothing again.
            if (column.capacity() - n >= count)
                continue;
            column.reserve(n + count);
            // Mapped before the appends write it: page by page, the nine columns of a long
            // trace would cost more than reading the file.
            Algos::mapLargeBuffer(column.data() + n, std::size_t(column.capacity() - n) * sizeof(double));
        }
}

void AbstractTrace::clearPointsLocked()
{
    for (TraceData* set : {&rawData, &pointData, &data})
        for (QVector<double>& column : *set)
            column.clear();
    // Clearing counts as a raw change, so the cached hash and results derived from older points
    // are dropped.
    rawChanged();
}

void AbstractTrace::clearPoints()
{
    // The profile window clears a trace while holding its raw view; the lock is not taken a
    // second time then.
    if (mutex.isHeldByCurrentThread()) {
        clearPointsLocked();
        return;
    }
    std::lock_guard<TraceMutex> lock(mutex);
    clearPointsLocked();
}

void AbstractTrace::postProcessLocked()
{
    // Implicitly shared copy: a step that changes a column detaches it from pointData.
    data = pointData;
    // Since data is rebuilt from pointData on each call, running postProcess twice does not apply
    // the chain twice.
    for (IDataPostProcessor* p : qAsConst(postProcessors))
        p->process(data);
}

void AbstractTrace::postProcess()
{
    std::lock_guard<TraceMutex> lock(mutex);
    postProcessLocked();
}

void AbstractTrace::reprocessLocked()
{
    const int columns = rawData.size();
    // The row count comes from column 0; a shorter column reads 0.0 for rows it lacks.
    const int n = columns > 0 ? rawData.first().size() : 0;
    // Fresh sets drop every old processed value; reserving n spares regrowth during the appends
    // below.
    pointData = emptyColumns(columns);
    data = emptyColumns(columns);
    for (int i = 0; i < columns; ++i) {
        pointData[i].reserve(n);
        data[i].reserve(n);
    }
    // One run brackets the whole rebuild.
    const PointRun run(singlePointProcessors);
    QVector<double> point(columns);
    for (int j = 0; j < n; ++j) {
        point.resize(columns);
        for (int i = 0; i < columns; ++i)
            point[i] = j < rawData[i].size() ? rawData[i][j] : 0.0;
        processPoint(point);
        for (int i = 0; i < columns; ++i) {
            // QVector::value gives 0.0 past the column's end, matching the fill above.
            const double v = i < point.size() ? point[i] : rawData[i].value(j);
            pointData[i].append(v);
            data[i].append(v);
        }
    }
    // prepareData runs last with the lock still held, as it requires.
    postProcessLocked();
    prepareData();
}

void AbstractTrace::reprocess()
{
    std::lock_guard<TraceMutex> lock(mutex);
    // A reprocess follows any change of the raw points made through a view.
    rawChanged();
    reprocessLocked();
}

void AbstractTrace::crop(int from, int to)
{
    std::lock_guard<TraceMutex> lock(mutex);
    const int n = rawData.isEmpty() ? 0 : rawData.first().size();
    // Example with 10 points: crop(2, 5) keeps rows 2, 3 and 4; crop(0, 10) keeps all; crop(5, 11)
    // changes nothing.
    if (from < 0 || to < from || to > n)
        return;
    for (QVector<double>& column : rawData)
        column = column.mid(from, to - from);
    rawChanged();
    reprocessLocked();
}
