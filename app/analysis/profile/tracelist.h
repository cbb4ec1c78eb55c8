#pragma once

#include "tracelistprompts.h"

#include <QList>
#include <QMap>
#include <QVector>
#include <QWidget>

#include <functional>

class AbstractTrace;
class QPoint;
class QShortcut;
class QTreeWidgetItem;
class ProfileSession;

namespace Ui
{
class traceList;
}

// The profile window's list of traces: one top-level entry per main trace, its additional
// (repeat) traces as child entries. A check box per entry shows or hides the trace's graphs;
// for a selected profile trace the information area shows speed, length, cut-off and the
// parameter table. The list never owns a trace and keeps no pointer to one: each entry carries
// its trace's id, and the traces, which one is selected and which one is being read are looked
// up in the profile window's ProfileSession (its store, read only). What the list changes it
// asks the session for (the selection, a cut-off with its file, the median settings, a long
// trace's values on a worker). The window deletes a trace when the list reports it gone
// (traceDeleted). GUI thread only.
class TraceList : public QWidget
{
    Q_OBJECT

public:
    explicit TraceList(QWidget* parent = nullptr);
    ~TraceList() override;

    // The session of the traces listed; until it is set the list knows no trace. It outlives
    // the list's use of it (null detaches).
    void setSession(ProfileSession* session);

    // The entry of `trace` is listed (a removal takes a main entry out before its repeats' go).
    bool isListed(int id) const { return findEntry(id) != nullptr; }
    // Adds a top-level entry, check box on, named after the trace file's base name (see
    // nameMainEntries).
    void addMainTrace(const AbstractTrace* trace);
    // Lists a trace again whose entry was dropped although the trace stays: a repeat under its
    // parent's entry (back in its parent's group), any other trace, or a repeat whose parent is
    // not listed, on its own so it stays reachable. False when it is listed already.
    bool listAgain(const AbstractTrace* trace);
    // Adds a child entry "Доп. трасса n" under the entry of the trace's parent when it is linked
    // to a listed one (the session or the file's reader linked it), otherwise under the last
    // top-level entry unless that lists a repeat (a repeat listed on its own is nobody's parent;
    // without a parent entry the trace is listed on its own). unchecked: the trace was read from
    // a file (box off, no link made); otherwise the box is on and an unlinked trace is linked to
    // the profile trace of its parent entry.
    void addAdditionalTrace(const AbstractTrace* trace, bool unchecked);
    // Turns off the boxes of profile main traces and of every additional trace.
    void uncheckProfileTraces();
    // Renames the entry of trace `id` and shows its trace's creation date again; an unknown id
    // changes nothing.
    void setEntryName(int id, const QString& name);
    // Names every main entry as listedTraceName says (two entries of one file told apart), each
    // with its trace's creation date again: after a main trace was listed, removed or given
    // another file. Nothing without a store.
    void nameMainEntries();
    // Selects the entry of trace `id` (top-level or child); an unknown id changes nothing.
    void selectTrace(int id);
    // Gives the keyboard focus to the entries (the selected one takes the keys).
    void focusEntries();
    // Removes the entry of `trace` (with its additional traces for a main trace).
    void removeTrace(const AbstractTrace* trace);
    // Recalculates the parameters of every profile trace (the settings changed).
    void applySettings();
    // New median settings for every profile trace; the selected one is recalculated at once.
    void setMedianFilter(bool enabled, int window);
    // Joins `right` onto the tail of `left` (overlap in mm): emits createTrace with the joined
    // columns, then removes right and left. A join without enough points is refused with a
    // warning and changes nothing; returns whether the join was made.
    bool joinTraces(const AbstractTrace* left, const AbstractTrace* right, double overlapMm);

    // Asked before an entry's trace (with its repeats, for a main trace) leaves the list:
    // false keeps everything as it is. The profile window applies its deletion rule here; without
    // a check every removal goes ahead.
    void setRemovalCheck(std::function<bool(int traceId)> check) { m_removalCheck = std::move(check); }

    // Replaces the operator prompts (tests); the list starts with TraceListPrompts::standard().
    void setPrompts(const TraceListPrompts& prompts) { m_prompts = prompts; }
    TraceListPrompts& prompts() { return m_prompts; }
    // The generated form, for the window's layout and for tests.
    Ui::traceList* form() const { return ui; }

    // The Delete-key shortcut of the current selection.
    QList<QShortcut*> deleteShortcuts;

signals:
    void traceDeleted(int trace_id);
    void setGraphSelected(int trace_id, bool is_selected);
    void setGraphVisible(int trace_id, bool is_selected);
    void fileterChanged();
    void createTrace(QVector<QVector<double>> data);
    // The parameter table shows the values of trace `id` (at once, or once a long trace's values
    // were computed away from the window's thread).
    void parametersShown(int id);

public:
    // Used inside the list; public for the profile window's tests and the join dialog.
    QTreeWidgetItem* createTraceItem(const AbstractTrace* trace, const QString& name, bool checked);
    void removeTraceItem(QTreeWidgetItem* entry, int id);
    void showTraceInfo(int id);
    // Shows the selected trace's information again; its parameter values follow the settings,
    // its cut-off, median settings and points by themselves.
    void showParamsAgain();
    void setInfoVisible(bool visible);
    void showTraceFile(int id);
    void showJoinDialog(int leftId);
    // Keeps the list wide enough for a repeat's whole name, repeats listed or not.
    void fitEntries();
    // The entry carrying trace id `id`, top-level or child; null when none does.
    QTreeWidgetItem* findEntry(int id) const;

private:
    void onItemChanged(QTreeWidgetItem* entry, int column);
    void onSelectionChanged();
    void onCutoffChosen(int index);
    void onTraceMenu(const QPoint& pos);
    void onParamsMenu(const QPoint& pos);
    void dropShortcut(QShortcut* shortcut);
    // The trace of `id` in the store, or null.
    const AbstractTrace* traceOf(int id) const;
    bool isReading(int id) const;
    // A long trace's values computed on a worker are shown when that trace is still the one
    // shown (the table shows the names meanwhile).
    void onParamsDone(int id, bool newest);

    Ui::traceList* ui;
    TraceListPrompts m_prompts;
    std::function<bool(int traceId)> m_removalCheck;
    ProfileSession* m_session = nullptr;
};
