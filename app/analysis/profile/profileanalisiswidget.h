#pragma once

#include "analisyswidget.h"
#include "closeguard.h"
#include "devicetiming.h"
#include "iprofilewindow.h"
#include "keyreceiver.h"
#include "portenumerator.h"
#include "processingchain.h"
#include "profilesession.h"
#include "readdisplay.h"
#include "readfollower.h"
#include "tracegraphs.h"
#include "tracestore.h"
#include <qcustomplot.h>

#include <QList>
#include <QMap>
#include <QPointer>
#include <QSet>
#include <QTimer>
#include <QVector>

#include <functional>
#include <memory>

class AbstractTrace;
class DeviceControlWidget;
class FastSettingsWidget;
class PlotWidget;
class ProcessingControlsBar;
class ProfileToolbar;
class QAction;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QMouseEvent;
class QSpinBox;
class TraceGraphsHolder;
class TraceList;

namespace Ui
{
class ProfileAnalisisWidget;
}

// The profile window, tab 0 of the main window: every trace is read here, from a file or from
// the instrument. What a trace goes through (building, reading, its file, removal, cuts) is its
// ProfileSession's; the window plots each trace with its histogram and bearing ratio (one
// TraceGraphsHolder per trace), lists it in the trace list and maps the operator's clicks to the
// session, and hands visible traces on to measurement. Every trace and holder lives in the
// session's TraceStore; contour tabs only point at the traces they show, and a trace shown on
// an open tab is not deleted (AnalisysWidget::holdTraces). After any box, dialog or nested event
// loop a trace is looked up again by its id.
class ProfileAnalisisWidget : public AnalisysWidget, public IProfileWindow
{
    Q_OBJECT
    // First member: what the traces go through, widget-free, with the store (the map views
    // below refer to it) and the gate of their files (destroyed after its writes have ended).
    ProfileSession m_session;
    // The plot objects of the traces, by id; a trace leaving the session takes its own along.
    TraceGraphs m_graphs{m_session};

public:
    // `mainWindow` is not the Qt parent: the main window's tab widget takes the window in.
    explicit ProfileAnalisisWidget(QWidget* mainWindow = nullptr);
    // The instrument panel's Device lists its ports with `enumerator` and uses `timing`
    // (tests and special set-ups).
    ProfileAnalisisWidget(QWidget* mainWindow, PortEnumerator enumerator, DeviceTiming timing);
    ~ProfileAnalisisWidget() override;

    TraceRef buildTrace(int type) override;
    // Starts the current source on a new trace, which counts as being read from this moment on.
    bool startReading(int type) override;
    void enterReportMode() override {}
    void leaveReportMode() override {}
    // Runs the report writer set with setReportWriter; nothing without one.
    void saveReport(QWidget* parent) override;
    // The profile report (written by the report module) is plugged in here.
    using ReportWriter = std::function<void(ProfileAnalisisWidget* window, QWidget* parent)>;
    void setReportWriter(ReportWriter writer) { m_reportWriter = std::move(writer); }

    // IProfileWindow: the window and the instrument panel's keyboard filter.
    QWidget* dialogParent() override { return this; }
    KeyReceiver* keyReceiver() override { return m_keyReceiver; }

    DeviceControlWidget* deviceControlWidget() const { return m_deviceControl; }
    FastSettingsWidget* fastSettingsWidget() const;
    TraceList* traceList() const;
    Ui::ProfileAnalisisWidget* form() const { return ui; }
    // The eleven toolbar actions in the order the read locks them.
    QList<QAction*> toolbarActions() const;

    // Axes, fonts and tick formats of the three plots.
    void setupPlots();
    // Profile plot rescaled to its visible curves, widened by 5 % on each side, replotted.
    void resetView();
    // Tick suffixes and holder units of the setting "view/axis_unit".
    void applyAxisUnit();
    // Histogram and bearing ratio of every holder, then both side plots replotted.
    void updateParamPlots();
    // Replaces the processing chain of every trace that has plot objects and reprocesses it
    // (ProfileSession::rebuildChains: a profile away from the window's thread).
    void rebuildProcessing();
    // A trace's cut-off changed: its processing is rebuilt only when the shown profile depends
    // on the cut-off (roughness or waviness); the parameter table follows by itself.
    void cutoffChanged();
    // The state of the processing controls.
    ProcessingControls processingControls() const;

    // Drops the plot objects of trace `id` and deletes the trace (the list has let it go).
    void deleteTrace(int id);
    // A new contour trace of two columns (x, height in µm) of equal length, already prepared.
    void addJoinedTrace(const QVector<QVector<double>>& data);
    // Every trace, resp. every trace with visible plot objects, in ascending id.
    QList<const AbstractTrace*> traces() const;
    QList<const AbstractTrace*> visibleTraces() const;
    // The traces visible now, to be looked up again by id at each call: a dialog that waits for
    // the operator gets this instead of pointers (the traces may go while it is open); the
    // calibration it opens changes them through its own session part.
    std::function<QList<TraceRef>()> visibleTraceLookup();
    // What the traces go through: the only way to change them, and the signals of their reads,
    // files and runs.
    ProfileSession& session() { return m_session; }
    const ProfileSession& session() const { return m_session; }
    // The traces by id, the selected one and the one being read.
    const TraceStore& store() const { return m_session.store(); }
    // Waits for the trace file writes under way; each failure is shown before it returns. Runs
    // when the window this one is shown in closes and when the application quits.
    void finishWrites();
    // The writes under way ended, the sentence naming the traces that exist only in this window
    // (empty: none), for a closing question.
    QString windowOnlyWork();
    // The window this one is shown in asks the one closing question itself (the main window,
    // naming these traces among its tabs): closing it asks nothing more here.
    void setClosingAskedByShell(bool asked) { m_closeGuard.setAskedByShell(asked); }

    // The plot objects of the traces that have them, by id.
    PlotWidget* plotMain = nullptr;
    PlotWidget* plotHist = nullptr;
    PlotWidget* plotRMR = nullptr;
    QCheckBox* medianFilterCheckBox = nullptr;
    QSpinBox* medianFilterSpinBox = nullptr;
    QCheckBox* threadAngleCheckBox = nullptr;
    QDoubleSpinBox* threadAngleSpinBox = nullptr;
    QComboBox* profileModeComboBox = nullptr;
    QSpinBox* histogramDensitySpinBox = nullptr;
    const QMap<int, TraceGraphsHolder*>& graphHolders = m_graphs.holders();
    // True while a trace is being read or recorded (the store's reading state).
    bool isReading() const { return store().isReading(); }

signals:
    void readyForMeasurment(QVector<TraceRef> traces);
    void lockButtons();
    void unlockButtons();

public slots:
    void dataBatchReady(int from, int count) override;
    void dataReadStarted() override;
    void dataReadFinished() override;
    void dataReadError(QString text) override;
    void dataReset() override;
    void saveData() override;
    void recalcParamPlots();
    void settingsChanged();

protected:
    void showEvent(QShowEvent* event) override;
    // The window's blocking questions, in one place so tests can answer them. The keyboard
    // filter is blocked while a box is open.
    virtual void showWarning(const QString& title, const QString& text);
    virtual void showCritical(const QString& title, const QString& text);
    // A question with two buttons; true for `yes`, false for `no` or a closed box.
    virtual bool askQuestion(const QString& title, const QString& text, const QString& yes,
                             const QString& no);
    // A save dialog; empty when cancelled.
    virtual QString askSaveFileName(const QString& caption, const QString& suggested, const QString& filter);
    // The automatic cut-off choice's question for a cut-off (µm).
    virtual CutoffChoice::Answer askCutoffChange(int cutoffUm);

private:
    // Its side of a read's display reaches the window's parts.
    friend class ProfileReadHost;

    void construct(DeviceControlWidget* panel);
    void connectPanels();
    void createProcessingControls();
    TraceGraphsHolder* makeHolder(const AbstractTrace* trace);
    // The store's deletion rule for an operator's request; a refusal is explained in a box.
    bool mayRemove(int id);
    // Removes a trace whose file could not be read, with its entry and whatever the reader made.
    void discardTrace(int id);
    // The curve of a holder's trace with the toolbar's options (form line, straightening, points).
    void drawCurve(TraceGraphsHolder* holder);

    void onHandOver();
    void onRemoveOldestTrace();
    void onCut();
    void onReset();

    Ui::ProfileAnalisisWidget* ui = nullptr;
    DeviceControlWidget* m_deviceControl = nullptr;
    KeyReceiver* m_keyReceiver = nullptr;
    ProcessingControlsBar* m_processing = nullptr;
    ProfileToolbar* m_toolbar = nullptr;
    ReportWriter m_reportWriter;
    // The curve of the trace being read follows its points once per frame.
    ReadFollower m_follower{m_session.store(), m_graphs};
    // What the window shows of a read, and the window's side of it.
    std::unique_ptr<ReadDisplay::Host> m_readHost;
    std::unique_ptr<ReadDisplay> m_readDisplay;
    // The top-level window whose closing ends the writes under way and asks about the work left.
    CloseGuard m_closeGuard{m_session};
};
