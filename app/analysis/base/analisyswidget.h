#pragma once

#include "traceref.h"
#include "tracesourceconsumer.h"

#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <QVector>

class AbstractTrace;
class DataProvider;

// Base of the analysis windows (profile and contour). It keeps the window's title and its
// current trace source, wires the source's five signals to the virtual slots of the same
// names, and declares what the main window calls on its tabs: save, report, report look.
//
// The window owns its source. A replaced source (and the last one, when the window goes) is
// disconnected at once and deleted from the event loop only after its reading task has ended,
// so a task never runs on a deleted source and every signal it queued before that is handled
// while it still exists.
class AnalisysWidget : public QMainWindow, public TraceSourceConsumer
{
    Q_OBJECT
public:
    explicit AnalisysWidget(QString title);
    ~AnalisysWidget() override;

    QString title() const { return m_title; }
    // The current source, or null.
    DataProvider* dataProvider() const { return provider; }

    // Attaches a new source (ignored when null or already attached); see the class comment.
    void setDataProvider(DataProvider* provider) override;
    // Builds the trace of `type` with buildTrace and starts the current source on it. Returns
    // true; nothing is started without a source or without a trace.
    bool startReading(int type) override;

    // Traces this window shows without owning them (a contour tab shows traces of the profile
    // window): while any window holds a trace, the profile window refuses to delete it. A
    // window releases its traces when it is destroyed or calls releaseTraces; a trace the profile
    // window has let go meanwhile is deleted with its last hold.
    void holdTraces(const QVector<const AbstractTrace*>& traces);
    void releaseTraces();
    // True while some analysis window holds the trace.
    static bool isTraceHeld(const AbstractTrace* trace);

    // The empty trace that a read of this E_ANALISIS_TYPE fills; the base makes none.
    virtual TraceRef buildTrace(int type);
    // Prepares the plots for report pictures, and undoes it.
    virtual void enterReportMode() = 0;
    virtual void leaveReportMode() = 0;
    // Writes the window's report; `parent` owns the report's dialogs and boxes.
    virtual void saveReport(QWidget* parent) = 0;

    // How many things of the window (measurements, drawings) would be lost with it, kept
    // nowhere else; the base keeps none.
    virtual int unsavedWorkCount() const { return 0; }
    // Whether the last protocol written from the window holds its work as it stands now: the
    // protocol is kept, only the measurements themselves go with the window.
    virtual bool workInProtocol() const { return false; }
    // The operator let the window's work go already (the one question on quitting): its next
    // close asks nothing.
    void agreeToDiscard() { m_discardAgreed = true; }
    bool discardAgreed() const { return m_discardAgreed; }

public slots:
    // Saves the window's data on the operator's request.
    virtual void saveData() = 0;
    // The source prepared its trace and starts filling it.
    virtual void dataReadStarted() {}
    // Raw points [from, from + count) were appended to the source's trace.
    virtual void dataBatchReady(int from, int count)
    {
        Q_UNUSED(from)
        Q_UNUSED(count)
    }
    // The source filled and post-processed its trace; the last signal of every read.
    virtual void dataReadFinished() {}
    // The source failed with this text; dataReadFinished follows.
    virtual void dataReadError(QString text) { Q_UNUSED(text) }
    // The points the source sent so far are void.
    virtual void dataReset() {}

protected:
    // Detaches the current source and deletes it now: a running task is told to stop and
    // waited for. For destructors that are about to delete the traces a task may still fill.
    void stopDataProvider();
    // The source that sent the signal being handled, or null (a direct call, or a sender that
    // is not a source).
    DataProvider* sendingProvider() const;

private:
    // Disconnects the source from this window and deletes it once its task has ended.
    void releaseProvider(DataProvider* old);

    QString m_title;
    bool m_discardAgreed = false;
    DataProvider* provider = nullptr;
    QVector<const AbstractTrace*> m_heldTraces;
};
