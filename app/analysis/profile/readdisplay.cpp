#include "readdisplay.h"

#include "abstracttrace.h"

#include "constants.h"
#include "dataprovider.h"
#include "filedataprovider.h"
#include "plotwidget.h"
#include "profilesession.h"
#include "profiletoolbar.h"
#include "readfollower.h"
#include "tracegraphs.h"
#include "tracegraphsholder.h"
#include "tracelist.h"
#include "tracelistrules.h"

#include <algorithm>
#include <climits>
#include <memory>
#include <optional>

TraceGraphsHolder* ReadDisplay::holderOf(DataProvider* p) const
{
    const AbstractTrace* trace = p ? p->trace() : nullptr;
    return trace ? w.graphs->holder(trace->id) : nullptr;
}

void ReadDisplay::started(DataProvider* p)
{
    const AbstractTrace* trace = p ? p->trace() : nullptr;
    if (!trace)
        return;
    // A file that turns out unreadable leaves the window as it was before its read.
    if (!p->isLive())
        w.toolbar->keepView();
    w.toolbar->lock();
    w.list->uncheckProfileTraces();
    m_host.setLocked(true);
    m_host.makeHolder(trace);
    w.follower->begin(trace->id);
    if (trace->getType() == AT_ADDITIONAL_TRACE) {
        // The session decides whose repeat it is; the list shows it under that trace.
        w.session->linkRepeat(trace->id);
        w.list->addAdditionalTrace(trace, false);
    } else {
        // A file source has set the trace's path before its read started: the entry is named
        // after the file being read.
        w.list->addMainTrace(trace);
    }
}

void ReadDisplay::batch(DataProvider* p, int from, int count)
{
    // A batch announced before the read's start (a live source) finds no plot objects yet:
    // its points appear when the read ends.
    TraceGraphsHolder* holder = holderOf(p);
    if (!holder || !holder->traceCurve || from < 0 || count <= 0)
        return;
    w.follower->announce(holder->traceId, int(std::min<qint64>(qint64(from) + count, INT_MAX)));
}

void ReadDisplay::reset(DataProvider* p)
{
    // The source has cleared the trace's points itself; only the curve is emptied here.
    TraceGraphsHolder* holder = holderOf(p);
    if (!holder)
        return;
    holder->clearCurve();
    w.follower->reset(holder->traceId);
}

void ReadDisplay::error(DataProvider* p, const QString& text)
{
    // A file that could not be read leaves nothing behind but this message: its trace goes
    // when its read ends.
    if (p && !p->isLive() && p->trace())
        w.session->readFailed(p->trace()->id);
    m_host.warning(QStringLiteral("Ошибка чтения трассы"), text);
}

void ReadDisplay::finished(DataProvider* p)
{
    if (!p)
        return;
    w.follower->stop();
    const bool live = p->isLive();
    const auto* file = qobject_cast<const FileDataProvider*>(p);
    const ProfileSession::ReadOutcome read =
        w.session->finishRead(p->trace(), live, file ? file->facts() : FileFacts());
    const int id = read.id;
    if (id < 0 || read.failed) {
        w.toolbar->unlock();
        m_host.setLocked(false);
        if (read.failed) {
            m_host.discard(id);
            if (!w.toolbar->restoreView())
                m_host.resetView();
        }
        return;
    }
    w.toolbar->forgetView();
    // A question may have waited for the operator.
    const AbstractTrace* trace = w.session->store().trace(id);
    if (trace && trace->getType() != AT_ADDITIONAL_TRACE)
        w.list->nameMainEntries();
    if (!trace) {
        w.toolbar->unlock();
        m_host.setLocked(false);
        return;
    }
    // Curves, axes, the info panel's layout and the selection all change below: the plots are
    // drawn once, at the end, instead of after each change (a million points per drawing).
    std::optional<PlotWidget::ReplotBatch> batch(std::in_place, {w.plotMain, w.plotHist, w.plotRMR});
    const QVector<const AbstractTrace*> repeats = w.session->adoptRepeats(id, m_host.controls());
    // A switch of the profile mode or the median made while the trace was read: its chain is
    // the controls' now, at its file's cut-off (a profile's curve follows when its run ends).
    w.session->applyControls(id, m_host.controls());
    if (!live)
        w.session->startParamsAtReadEnd(id);
    QVector<int> drawn = showRepeats(repeats, live);
    drawn.append(id);
    if (live)
        m_host.draw(w.graphs->holder(id));
    m_host.refreshAfterRead();
    if (live) {
        // The operator sees the trace while the automatic cut-off choice may ask about it; the
        // curve follows the cut-off chosen.
        batch.reset();
        if (w.graphs->holder(id) && w.session->chooseCutoff(id, read.end))
            w.session->rerunCutoff(id, m_host.controls());
        batch.emplace({w.plotMain, w.plotHist, w.plotRMR});
    }
    fitWhenShown(drawn, live);
    w.toolbar->unlock();
    m_host.setLocked(false);
    w.list->selectTrace(id);
}

QVector<int> ReadDisplay::showRepeats(const QVector<const AbstractTrace*>& repeats, bool live)
{
    QVector<int> drawn;
    for (const AbstractTrace* child : repeats) {
        TraceGraphsHolder* holder = m_host.makeHolder(child);
        if (live)
            m_host.draw(holder);
        w.list->addAdditionalTrace(child, true);
        w.graphs->holder(child->id)->setVisible(false);
        // A chain that changed while the file was read runs on a worker, which builds its curve.
        w.session->applyControls(child->id, m_host.controls());
        if (!w.session->chainRerun().isRunning(child->id))
            drawn.append(child->id);
    }
    return drawn;
}

void ReadDisplay::fitWhenShown(const QVector<int>& drawn, bool live)
{
    const auto fit = [plot = w.plotMain, host = &m_host] {
        plot->rescaleAxes(true);
        host->resetView();
    };
    if (live) {
        fit();
        return;
    }
    // The plots stay as they are (the points read so far) until the curves are shown.
    auto held = std::make_shared<PlotWidget::ReplotBatch>(
        std::initializer_list<PlotWidget*>{w.plotMain, w.plotHist, w.plotRMR});
    m_host.drawAway(drawn, [fit, held]() mutable {
        if (held) {
            fit();
            held.reset(); // drawn here, or at the end of this read's end
        }
    });
}
