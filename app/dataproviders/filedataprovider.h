#pragma once

#include "dataprovider.h"
#include "filebytes.h"
#include "tracedata.h"
#include "tracefilekind.h"

#include <atomic>
#include <vector>

class ContourTrace;
namespace TraceTextFormat
{
struct File;
struct Damage;
} // namespace TraceTextFormat

// The trace source of a trace file. The file's kind (traceFileKind: its first line and name)
// chooses the reader: a line naming a trace type ("trace_type:PROFILE", …) the system's text
// format, otherwise a path ending in ".130" the binary ".130" reader, otherwise the
// plain-column reader. A kind decided already (by the opener) is taken as it is; without one
// the source reads the first line itself when it is started. The trace's type (the kind's),
// name and file path are set when the read is started, before its task runs; the readers leave
// them as they are, so whoever reads them from dataReadStarted on reads them safely.
//
// Failures are reported through dataReadError, with a Russian sentence saying what is wrong with
// the file (ReadFailureText: cannot be opened, empty, not a trace file, line N unreadable,
// damaged header or ".130" data), and the log; the task then still post-processes the points
// read so far and emits dataReadFinished.
class FileDataProvider : public DataProvider
{
    Q_OBJECT
public:
    explicit FileDataProvider(QString path);
    FileDataProvider(QString path, const TraceFileKind& kind);
    ~FileDataProvider() override;

    QString path;

    // The first line (from 1) of what the text file read holds beyond the counts its headers
    // announce (rows past a "point_count", text after the last section); 0 when it holds nothing
    // more. That part is no point of the trace but stays the file's: a rewrite of the file
    // would drop it. Set on the task, read after dataReadFinished.
    int lineBeyondCounts() const { return m_lineBeyondCounts.load(); }
    // What the system's text file held when it was read (its bytes as read, and whether lines
    // past its announced counts were left unread); unknown for other files. Set by the task:
    // read it once the read has ended.
    FileFacts facts() const { return m_facts; }

    // Readers, run on the task by obtainData(); public for callers that know the format.
    bool readContourTextTrace(QString path);
    bool readProfileTextTrace(QString path);
    bool readTextTrace(QString path);
    bool read130Trace(QString path);
    bool readPlainTrace(QString path);

protected:
    void describeTrace() override;
    void prepare() override;
    bool obtainData() override;

private:
    // The steps of readTextTrace. The file's type fits the trace built from its first line;
    // reported otherwise.
    bool fitsTrace(const QString& path, const TraceTextFormat::File& file);
    // True for an undamaged file; the damage is reported otherwise.
    bool refuseDamage(const QString& path, const TraceTextFormat::Damage& damage);
    // Every row of every section read as numbers; false (reported, naming the row's line) when
    // one is no row of the trace's columns.
    struct TextRows;
    bool readTextRows(const QString& path, const TraceTextFormat::File& file, TextRows& rows);
    // The main header's fields into the trace (a profile's chain takes its cut-off).
    void applyTextHeader(const TraceTextFormat::File& file);
    // The repeat sections as repeat traces of the profile trace, their points `repeats`.
    void addTextRepeats(const QString& path, const TraceTextFormat::File& file, QVector<TraceData>& repeats);

    void reportCantOpen(const QString& path);
    void reportError(const QString& path, const QString& text);
    // The start the ".130" and plain readers share: the contour conversion, the file's bytes
    // and a three-column contour trace (of type CONTOUR, the kind's) with the current needle
    // pressing.
    // Null after a reported failure.
    ContourTrace* beginContourRead(const QString& path, const FileBytes& bytes);
    // Makes room for `count` more points in every column of the trace (the counts come from
    // what was read, never from a number in the file).
    void reservePoints(int count);
    // Takes a point and, at each complete batch of 500, appends the batch and announces it; false
    // at a batch's end once the read is cancelled (the reader then stops).
    bool appendCounted(QVector<double>& point, int& appended);
    bool appendCounted(const double* point, int columns, int& appended);
    // Takes rows [0, count) of columns from[0 … columns) the same way, a run at a time.
    bool appendColumns(const double* const* from, int columns, int count, int& appended);
    // Appends the points taken since the last batch.
    // A batch of `kBatch` points ended at `appended`: it goes into the trace and is announced;
    // false when the read was cancelled meanwhile.
    bool endBatch(int appended);
    void flushPending();
    struct PendingFlush {
        FileDataProvider* provider;
        ~PendingFlush() { provider->flushPending(); }
    };

    // Points taken and not yet appended: one column of a batch's size per trace column, the
    // first m_pendingCount values of each in use; m_pendingAt points at each column's values.
    TraceData m_pending;
    std::vector<double*> m_pendingAt;
    int m_pendingCount = 0;
    std::atomic<int> m_lineBeyondCounts{0};
    bool m_kindKnown = false;
    TraceFileKind m_kind;
    FileFacts m_facts;
};
