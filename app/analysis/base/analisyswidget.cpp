#include "analisyswidget.h"

#include "dataprovider.h"

#include <QHash>

namespace
{
// How many windows hold each trace (GUI thread only).
QHash<const AbstractTrace*, int>& heldTraces()
{
    static QHash<const AbstractTrace*, int> held;
    return held;
}
} // namespace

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

void AnalisysWidget::holdTraces(const QVector<AbstractTrace*>& traces)
{
    for (AbstractTrace* t : traces) {
        if (!t || m_heldTraces.contains(t))
            continue;
        m_heldTraces.append(t);
        ++heldTraces()[t];
    }
}

void AnalisysWidget::releaseTraces()
{
    for (AbstractTrace* t : qAsConst(m_heldTraces)) {
        auto it = heldTraces().find(t);
        if (it != heldTraces().end() && --it.value() <= 0)
            heldTraces().erase(it);
    }
    m_heldTraces.clear();
}

bool AnalisysWidget::isTraceHeld(const AbstractTrace* trace)
{
    return trace && heldTraces().value(trace) > 0;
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
    if (AbstractTrace* trace = buildTrace(type))
        provider->start(trace);
    return true;
}

AbstractTrace* AnalisysWidget::buildTrace(int type)
{
    Q_UNUSED(type)
    return nullptr;
}

DataProvider* AnalisysWidget::sendingProvider() const
{
    return qobject_cast<DataProvider*>(sender());
}
