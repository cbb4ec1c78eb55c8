#include "analisyswidget.h"

#include "abstracttrace.h"
#include "dataprovider.h"
#include "threadhandoff.h"
#include "tracestore.h"

#include <utility>

AnalisysWidget::AnalisysWidget(QString title) : QMainWindow(nullptr), m_title(std::move(title)) {}

AnalisysWidget::~AnalisysWidget()
{
    releaseTraces();
    stopDataProvider();
}

void AnalisysWidget::stopDataProvider()
{
    if (!provider)
        return;
    disconnect(provider, nullptr, this, nullptr);
    delete provider; // asks the task to end and waits for it
    provider = nullptr;
}

void AnalisysWidget::holdTraces(const QVector<const AbstractTrace*>& traces)
{
    for (const AbstractTrace* t : traces) {
        if (!t || m_heldTraces.contains(t))
            continue;
        m_heldTraces.append(t);
        TraceStore::hold(t);
    }
}

void AnalisysWidget::releaseTraces()
{
    // The list is emptied first: releasing the last hold may delete a trace.
    const QVector<const AbstractTrace*> held = std::exchange(m_heldTraces, {});
    for (const AbstractTrace* t : held)
        TraceStore::release(t);
}

bool AnalisysWidget::isTraceHeld(const AbstractTrace* trace)
{
    return TraceStore::isHeld(trace);
}

void AnalisysWidget::releaseProvider(DataProvider* old)
{
    if (!old)
        return;
    disconnect(old, nullptr, this, nullptr);
    // Not deleted here: its task may still run and its queued signals may still be on their
    // way. deleteWhenFinished waits for the task's end without blocking this thread.
    old->deleteWhenFinished();
}

void AnalisysWidget::setDataProvider(DataProvider* p)
{
    if (!p || p == provider)
        return;
    releaseProvider(provider);
    provider = p;
    connect(p, &DataProvider::dataReadStarted, this, &AnalisysWidget::dataReadStarted);
    connect(p, &DataProvider::dataReadFinished, this, &AnalisysWidget::dataReadFinished);
    connect(p, &DataProvider::dataBatchReady, this, &AnalisysWidget::dataBatchReady);
    connect(p, &DataProvider::dataReset, this, &AnalisysWidget::dataReset);
    connect(p, &DataProvider::dataReadError, this, &AnalisysWidget::dataReadError);
}

bool AnalisysWidget::startReading(int type)
{
    if (!provider)
        return true;
    if (TraceRef trace = buildTrace(type))
        provider->start(trace);
    return true;
}

TraceRef AnalisysWidget::buildTrace(int type)
{
    Q_UNUSED(type)
    return TraceRef();
}

DataProvider* AnalisysWidget::sendingProvider() const
{
    auto* p = qobject_cast<DataProvider*>(sender());
    if (p && p->trace())
        ThreadHandOff::take(p->trace()); // what the source's task did before its signal
    return p;
}
