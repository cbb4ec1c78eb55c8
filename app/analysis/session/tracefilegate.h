#pragma once

#include "tracefiles.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QThreadPool>

#include <functional>

class AbstractTrace;
class TraceStore;

// The one way an operator's trace file is written: a save, the automatic copy of a live trace,
// the rewrite after a cut-off change, after a repeat's removal and after a repeat was recorded.
// Each write
// - compares what is to be written with what the file holds (TraceFiles): the points read or
//   written there, and the file itself (changed by another program since, or holding lines its
//   reader left unread); it asks the operator before anything the file holds would be replaced
//   or dropped; "no" leaves the file as it is;
// - never writes a section still growing (a repeat being recorded): it joins the file once its
//   recording has ended, with the next write;
// - never lets an automatic copy replace another file: it takes a free name beside it;
// - takes an image of the trace (cheap, the columns are shared) and writes it on its own
//   thread, one write after the other in the order asked, through a temporary file that
//   replaces the old one only when complete, so the window stays responsive and a failed write
//   leaves the old file whole;
// - reports a failed write in Russian, naming the file and why, and logs it.
// A trace whose file changes (a save under a new name, an automatic copy beside another file,
// a failed write giving the old one back) is announced with fileChanged.
// Traces are looked up in the store by id, again after every question. GUI thread only.
class TraceFileGate : public QObject
{
    Q_OBJECT
public:
    enum class Road {
        Save,           // "Сохранить трассы": to the path the operator chose
        AutomaticCopy,  // the copy of a live trace
        CutoffChange,   // the trace's cut-off changed
        RepeatRemoved,  // a repeat was removed from its parent's file
        RepeatRecorded, // a repeat was recorded into its parent's file
    };
    enum class Result {
        Queued, // the write is under way; a failure is reported when it ends
        Kept,   // the operator kept the file as it is, or the trace is gone
        Failed, // nothing to write to (no path); reported
    };
    struct Prompts {
        // A question with two buttons; true for `yes`.
        std::function<bool(const QString& title, const QString& text, const QString& yes, const QString& no)>
            ask;
        // A warning box with an Ok button.
        std::function<void(const QString& title, const QString& text)> warning;
    };

    explicit TraceFileGate(TraceStore& store, QObject* parent = nullptr);
    // Waits for the writes under way.
    ~TraceFileGate() override;

    void setPrompts(Prompts prompts) { m_prompts = std::move(prompts); }
    const Prompts& prompts() const { return m_prompts; }
    // Waits for the writes under way with the prompts replaced by the log: for a window going
    // away, whose boxes may be gone already.
    void finishQuietly();

    // Writes trace `id` with its repeats (a main profile trace) to `path`, or to the trace's own
    // file when `path` is empty; a save and an automatic copy make that path the trace's file.
    // `dropping`: repeats being removed from that file (their sections may go unasked).
    Result write(int id, Road road, const QString& path = QString(), const QSet<int>& dropping = {});
    // The one writer of a profile trace's cut-off: sets it for the whole file the trace lives in
    // (the main trace and all its repeats: one file, one cut-off) and, with `write`, writes that
    // file on the cut-off change's road. Kept when the
    // trace is gone or no profile trace.
    Result setCutoff(int id, double cutoffUm, bool write = true);
    // The trace's file holds its points (and its repeats') as they are now: it was just read,
    // and `facts` are what its reader saw of the file (unknown: only the points are compared).
    void remember(int id, const FileFacts& facts = {});
    // True when writing trace `id` to its own file would replace or drop no points there.
    bool keepsPoints(int id) const;
    // True when the main trace `id` exists only in the window as it is now: its file does not
    // hold it (points cut and not written, a cut-off kept out of the file, a repeat not joined,
    // a write that failed, a trace never written). False for a trace without a point.
    bool onlyInWindow(int id) const;

    // Writes still under way (their result not handled yet).
    int pendingWrites() const { return m_pending; }
    // What the gate knows of the files it read and wrote.
    const TraceFiles& files() const { return m_files; }
    // Blocks until the writes under way have ended and their results were handled.
    void waitForWrites();
    // Runs on the writing thread before each write (tests hold a write there).
    void setWriteHook(std::function<void()> hook) { m_hook = std::move(hook); }

signals:
    // A write ended; `ok` false after its failure was reported.
    void written(const QString& path, bool ok);
    // Trace `id` is now written to `path`.
    void fileChanged(int id, const QString& path);

private:
    // `pointsChanged`: the trace's points differ from those the file held as read or written here.
    bool ask(Road road, const QString& path, TraceFiles::Change change, bool pointsChanged);
    // Makes `path` the file of the trace and of its repeats.
    static void setFileOf(AbstractTrace* trace, const QString& path);
    // The image of the trace without its sections still growing; empty when the trace itself is.
    TraceFileImage imageOf(AbstractTrace* trace) const;
    // TraceFiles::printsOf, taking each section's hash from its trace where the trace has it
    // made (AbstractTrace::rawHashOf): a file's read works it out on its task.
    TraceFiles::SectionPrints printsOf(const TraceFileImage& image) const;
    QString freePath(const QString& path) const;
    void enqueue(int id, const QString& path, const TraceFileImage& image,
                 const TraceFiles::SectionPrints& prints, const QString& previousPath);
    // A file written within its change time's clock tick has facts without its identity: once
    // the tick is over its bytes are read again on the pool, and when they are still those
    // written, the facts take the identity (later writes then need not read the file).
    void settleLater(const QString& path, quint64 generation, const FileFacts& facts);
    void finished(int id, const QString& path, quint64 generation, const TraceFiles::Known& before,
                  bool existed, const QString& previousPath, bool ok, const QString& reason,
                  const FileFacts& facts);

    TraceStore& m_store;
    Prompts m_prompts;
    TraceFiles m_files;
    QThreadPool m_pool;
    QHash<QString, quint64> m_generation; // per file: the latest write asked for
    int m_pending = 0;
    std::function<void()> m_hook;
};
