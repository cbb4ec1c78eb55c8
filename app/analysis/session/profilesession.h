#pragma once

#include "chainrerun.h"
#include "filebytes.h"
#include "paramjobs.h"
#include "readends.h"
#include "repeatgroups.h"
#include "sessionparts.h"
#include "tracechains.h"
#include "tracefilegate.h"
#include "traceref.h"
#include "traceremoval.h"
#include "tracesaving.h"
#include "tracestore.h"
#include "wholetracechain.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

class AbstractTrace;
struct ProfileReportInput;

// What a trace of the profile window goes through, without any widget: it is built with its
// processing chain, read or recorded (being read from the moment its read starts until it has
// ended, the store's one reading state), takes in the repeats its file holds, lives in a file
// whose contents the gate knows, has its parameter values computed away from the window's thread
// (ParamJobs), is cut together with its repeats, has its cut-off changed (by the gate), is saved
// and removed. It owns the window's traces (TraceStore), the gate of their files
// (TraceFileGate), the parameter jobs and the chain reruns, and is the only way to change them:
// the window and its trace list map clicks to these calls, read the parts through the const
// views below and show the results. Questions and warnings go through the gate's prompts. GUI
// thread only.
class ProfileSession : public QObject
{
    Q_OBJECT

public:
    explicit ProfileSession(QObject* parent = nullptr);
    // Waits for the writes under way (a failure then only logged) and deletes the traces.
    ~ProfileSession() override;
    ProfileSession(const ProfileSession&) = delete;
    ProfileSession& operator=(const ProfileSession&) = delete;

    // The traces by id, the selected one and the one being read.
    const TraceStore& store() const { return m_store; }
    // What the gate knows of the traces' files, and its signals.
    const TraceFileGate& gate() const { return m_gate; }
    // The signals of the parameter values computed away from the window's thread (done).
    const ParamJobs& paramJobs() const { return m_paramJobs; }
    // The signals of the chains run anew away from the window's thread (applied, settled).
    const ChainRerun& chainRerun() const { return m_chainRerun; }
    void setPrompts(TraceFileGate::Prompts prompts);

    // The trace selected in the trace list (-1: none).
    void select(int id) { m_store.setSelected(id); }
    // A further test for "being read" (the window asks whether its current source still fills
    // the trace).
    void setReadCheck(std::function<bool(const AbstractTrace*)> check)
    {
        m_store.setReadCheck(std::move(check));
    }
    // Called with the id of every trace about to leave, before any trace is deleted: what shows
    // a trace (the window's plot objects) drops it first. Null: nobody is told.
    void setDeparture(std::function<void(int id)> departure) { m_store.setDeparture(std::move(departure)); }
    // The operator chose cut-off `cutoffUm` for profile trace `id`: the gate sets it and writes
    // the file the trace lives in (its parent's for a repeat), asking first when needed. The
    // trace may be gone afterwards.
    TraceFileGate::Result setCutoff(int id, double cutoffUm) { return m_gate.setCutoff(id, cutoffUm); }
    // New median settings of the processing controls: every profile trace takes them, but the
    // one being read, whose reader set its header's and which takes the controls' when its read
    // ends (applyControls).
    void setMedian(bool enabled, int window) { m_chains.setMedian(enabled, window); }
    // The parameter values of trace `id` when they take longer than the window may wait: a
    // profile trace not being read, of ParamJobs::kAwayFrom points or more, whose values are not
    // at hand gets them computed on a worker (paramJobs' `done` tells when). True when they are
    // being computed; false when they may be asked for at once.
    bool computeParamsAway(int id) { return m_chains.computeParamsAway(id); }
    // The text of enabled parameter `name` of profile trace `id` as the parameter table shows
    // it, computed first when what it comes from changed; empty for another trace or name.
    QString paramText(int id, const QString& name);
    // The profile report's input of trace `id` (profileReportInput: the parameters computed
    // anew where what they come from changed); empty for no trace.
    ProfileReportInput reportInput(int id);
    // Work that follows each chain run on its worker (ChainRerun::setFollowUp).
    void setRerunFollowUp(std::function<ChainRerun::FollowUp(int id)> prepare)
    {
        m_chainRerun.setFollowUp(std::move(prepare));
    }
    // Blocks until the trace file writes under way have ended, each failure told through the
    // prompts.
    void waitForWrites() { m_gate.waitForWrites(); }
    // For a window going away, whose boxes may be gone already: the writes under way end (a
    // failure only logged), then every trace leaves, its departure announced first; a trace a
    // window still holds is deleted when that window lets it go.
    void shutDown();

    // What the session asks of the window besides the gate's questions and boxes.
    using WindowPrompts = SessionWindowPrompts;
    void setWindowPrompts(WindowPrompts prompts) { m_windowPrompts = std::move(prompts); }

    // A new trace of `type` in the store, with the chain of `controls`, the cut-off of the
    // settings, `speed`, the current median settings for a profile trace, and the automatic
    // copy's path under the current directory. The window hands it to the source that fills it.
    TraceRef buildTrace(int type, const ProcessingControls& controls, double speed)
    {
        return TraceRef(m_chains.buildTrace(type, controls, speed));
    }
    // The trace buildTrace made last (-1: none).
    int lastBuilt() const { return m_chains.lastBuilt(); }

    // The main trace that repeat `id` (a trace of type AT_ADDITIONAL_TRACE read or recorded on
    // its own) belongs to: the newest main profile trace, never another repeat (not one listed on
    // its own either). -1: none.
    int repeatParent(int id) const { return m_groups.repeatParent(id); }
    // The trace that repeat `id` is linked to (-1: none, or no repeat).
    int parentOf(int id) const { return m_groups.parentOf(id); }
    // Links repeat `id` to its repeatParent (its file path becomes the parent's) and returns the
    // parent's id; -1 when it has none and stays on its own.
    int linkRepeat(int id) { return m_groups.linkRepeat(id); }
    // Repeat `repeatId` joins the group of profile trace `parentId` (its file path becomes the
    // parent's); nothing when the store holds no such profile trace or no such repeat.
    void joinGroup(int parentId, int repeatId);
    // Repeat `repeatId` leaves the group of profile trace `parentId` (its file stays as it is).
    void leaveGroup(int parentId, int repeatId) { m_groups.leaveGroup(parentId, repeatId); }

    // Trace `id` is being read or recorded from now on (-1: none any more): the window calls it
    // when it has started a source on a trace; the end of the read (finishRead) ends it.
    void setReading(int id) { m_store.setReading(id); }

    // What the end of a read wrote, and how a read ended for the session (readends.h).
    using ReadEnd = ::ReadEnd;
    using ReadOutcome = ::ReadOutcome;
    // The read of trace `id` has ended: its points are final. A live trace gets its automatic
    // copy (a recorded repeat joins its parent's file; a trace without a point gets none, and the
    // operator is told); a file's points and repeats are what the
    // file holds, `facts` what its reader saw of it. The trace may be gone afterwards (a
    // question waited for the operator).
    ReadEnd endRead(int id, bool live, const FileFacts& facts) { return m_reads.endRead(id, live, facts); }
    // The reader of trace `id` reported an error: its trace goes when its read ends (finishRead),
    // leaving nothing behind but the message.
    void readFailed(int id) { m_reads.readFailed(id); }
    // The read of `trace` has ended. It is found by address: a trace that went while it was read
    // is not touched. A trace whose read failed (readFailed) is being read no more and is to be
    // discarded; any other read ends as endRead says, and readEnded tells when the trace stays.
    ReadOutcome finishRead(const AbstractTrace* trace, bool live, const FileFacts& facts);
    // The automatic cut-off choice after the live read of profile trace `id` (`end` what that
    // read's end wrote): starting from the instrument panel's cut-off, the standard cut-off for
    // the trace's Ra (at the cut-off in force) is proposed until the choice is stable; each
    // change is asked first (WindowPrompts::cutoffChange) unless the settings hold an answer
    // ("Автоматически менять фильтр" stores it), then set on the panel and as the trace's
    // cut-off. The copy then states the cut-off its numbers are computed with, so one written
    // before the choice is written again. True when the trace's cut-off changed. Nothing for
    // other traces or a panel cut-off outside the table; the trace may be gone afterwards.
    bool chooseCutoff(int id, const ReadEnd& end) { return m_reads.chooseCutoff(id, end); }
    // After the automatic cut-off choice: the copy states the cut-off its numbers are computed
    // with, so one written before the choice changed it is written again.
    void rewriteCopy(int id, const ReadEnd& end) { m_reads.rewriteCopy(id, end); }
    // A file whose read failed leaves nothing: the repeats its reader made for trace `id` and
    // never handed over (the store holds none of them) go; the trace itself goes by remove.
    void dropUnclaimedRepeats(int id) { m_groups.dropUnclaimedRepeats(id); }
    // Trace `id`, whose file could not be read, goes with whatever its reader made: `unlist`
    // takes its entry away (its removal then asks nothing and is refused nothing: the deletion
    // rule and its questions do not apply meanwhile), and a trace it did not take goes here.
    void discard(int id, const std::function<void()>& unlist) { m_removal.discard(id, unlist); }
    // The repeats the reader linked to trace `id` and the store does not hold yet, now held
    // with the median of `controls`. Their chains ran on the reader's task; applyControls on
    // each runs the chain of controls changed since on a worker.
    QVector<const AbstractTrace*> adoptRepeats(int id, const ProcessingControls& controls);
    // The parameter values of the long profile trace `id` just read from a file (its repeats
    // adopted), started on a worker at once: the table asks for them only once the curves are
    // drawn, and then takes this job's. Nothing for a short trace, values at hand or none shown.
    void startParamsAtReadEnd(int id) { m_chains.startParamsAtReadEnd(id); }

    // The traces that go to measurement together: the visible ones (`visibleIds`, in ascending
    // id), all of one kind. None, the operator told why, when no trace is shown (`shownCount`
    // traces have plot objects), none is visible or their kinds differ. The tab they go to
    // changes them through its own session part (a calibration reprocesses contours).
    QVector<TraceRef> handOver(const QList<int>& visibleIds, int shownCount);
    // The traces of `ids` that still exist, in that order, for a window part that changes them
    // in the session layer (the contour calibration reprocesses them).
    QList<TraceRef> shareTraces(const QList<int>& ids);
    // Whether trace `id` stays whatever asks for its removal: it is being read or shown on a
    // measurement tab (never while a trace is discarded).
    bool keeps(int id) const { return m_removal.keeps(id); }

    // The deletion rule for an operator's request of trace `id` (always allowed while a trace is
    // discarded), with the questions it takes:
    // a trace shown on a tab is refused with a warning; removing a repeat rewrites its parent's
    // file and is asked once, naming the repeat (`repeatName`) and its trace (`parentName`).
    // `parentListed`: the parent's entry is still listed (it is not going itself).
    bool mayRemove(int id, bool parentListed, const QString& repeatName, const QString& parentName)
    {
        return m_removal.mayRemove(id, parentListed, repeatName, parentName);
    }
    // Removes trace `id` (the rule applied): a repeat leaves its parent's group and its parent's
    // file is written without it first; a main trace goes with its repeats, its file as it is.
    // False when the trace went while the gate asked.
    bool remove(int id, bool parentListed) { return m_removal.remove(id, parentListed); }

    // The operator's cut ("| C |") of trace `id` to the shown rows [from, to) (the curve's points,
    // its working rows, mapped to its raw points: a chain that dropped points at the start
    // shifts them), then of its group (its parent and the parent's repeats, which measure the
    // same stretch) over the x range left. Traces in `cut` are skipped; the ids cut are added
    // to it. Returns the ids of the group left uncut (see cutGroupTo).
    QList<int> cutShown(int id, int from, int to, QSet<int>& cut)
    {
        return m_groups.cutShown(id, from, to, cut);
    }
    // Cuts the group of `trace` (its parent and the parent's repeats, all but `cut`) to the rows
    // whose x lies in [from, to]; the ids cut are added to `cut`. Returns the ids left uncut (no
    // two points in that range; their values are then no match for the cut trace's).
    QList<int> cutGroupTo(AbstractTrace* trace, double from, double to, QSet<int>& cut)
    {
        return m_groups.cutGroupTo(trace, from, to, cut);
    }

    // After a cut: the traces named `names` (as listed) of a cut group kept their points, having
    // none in the range left; the operator is told their values are no match for the cut
    // trace's. Nothing without a name.
    void tellUncut(const QStringList& names) { m_groups.tellUncut(names); }

    // A new contour trace holding the joined contour `columns` (x, height in µm; equal, non-zero
    // lengths) as its final points: no chain, no preparation, now or later. Null for columns
    // that are no such contour.
    const AbstractTrace* addJoinedTrace(const QVector<QVector<double>>& columns)
    {
        return m_chains.addJoinedTrace(columns);
    }

    // Saves the main trace `id` (with its repeats) to `path`; the gate asks before replacing.
    void save(int id, const QString& path) { m_saving.save(id, path); }
    // "Сохранить": each main trace in turn gets a save dialog (WindowPrompts::savePath) and is
    // saved where the operator chose (".txt" appended as traceSavePath says); without any trace
    // the operator is told. A failed write before is told before the next dialog opens.
    void saveAll() { m_saving.saveAll(); }

    // The chain of `controls` for each trace of `ids` (a trace being read gets it when its read
    // ends, applyControls). A trace without per-point steps (a profile) gets it as a cut-off
    // change does, away from the window's thread: it keeps its working set until the new one is
    // ready and `chainRerun().applied` tells so; a later change supersedes it. A trace with
    // per-point steps (a contour, whose points follow the calibration in force) is reprocessed
    // now; a joined trace keeps its empty chain and its points. Returns the ids reprocessed now.
    QList<int> rebuildChains(const QList<int>& ids, const ProcessingControls& controls)
    {
        return m_chains.rebuildChains(ids, controls);
    }
    // The read of trace `id` has ended: a change of the controls made while it was read (which
    // rebuildChains leaves to this moment) takes effect, with the cut-off the trace has now (its
    // file's). Nothing when its chain is already that of `controls`. A profile gets it away from
    // the window's thread as rebuildChains gives it; true when the trace was reprocessed now
    // (a trace with per-point steps).
    bool applyControls(int id, const ProcessingControls& controls)
    {
        return m_chains.applyControls(id, controls);
    }
    // The cut-off of trace `id` changed: its chain with `controls` runs anew when the profile
    // shown depends on the cut-off (roughness or waviness), as rebuildChains runs it.
    void rerunCutoff(int id, const ProcessingControls& controls) { m_chains.rerunCutoff(id, controls); }
    static bool isJoinedTrace(const AbstractTrace* trace) { return TraceChains::isJoinedTrace(trace); }

signals:
    // The read of trace `id` has ended and the trace stays: whoever holds the instrument link
    // may send what waited for the instrument (the coefficients a calibration changed).
    void readEnded(int id);

private:
    // Tests reach the parts themselves through it.
    friend class SessionInsides;

    TraceStore m_store;
    TraceFileGate m_gate{m_store};
    ParamJobs m_paramJobs{m_store};
    ChainRerun m_chainRerun{m_store};
    WindowPrompts m_windowPrompts;
    // The jobs, each on the parts above.
    SessionParts m_parts{m_store, m_gate, m_paramJobs, m_chainRerun, m_windowPrompts};
    TraceChains m_chains{m_parts};
    RepeatGroups m_groups{m_parts};
    ReadEnds m_reads{m_parts};
    TraceRemoval m_removal{m_parts, m_groups};
    TraceSaving m_saving{m_parts};
};
