#include "dataprovider.h"

#include "abstracttrace.h"
#include "threadhandoff.h"

#include <QFutureWatcher>
#include <QThreadPool>

#include <cassert>

DataProvider::DataProvider(QString n) : name(std::move(n)) {}

DataProvider::~DataProvider()
{
    stopAndWait();
}

void DataProvider::start(TraceRef trace)
{
    assert(trace);
    // A source fills one trace: a second start while the first task runs is ignored.
    if (!trace || !m_future.isFinished())
        return;
    m_trace = trace.writable();
    describeTrace();
    // The task is announced: it takes the trace and what describeTrace set.
    m_future = ThreadHandOff::run(QThreadPool::globalInstance(), [this] { run(); });
}

bool DataProvider::isFinished() const
{
    const bool finished = m_future.isFinished();
    if (finished)
        ThreadHandOff::take(this); // what the task did
    return finished;
}

void DataProvider::waitForFinished()
{
    m_future.waitForFinished();
    ThreadHandOff::take(this); // what the task did
}

void DataProvider::deleteWhenFinished()
{
    // The owner wants the file's trace no more: the read ends at its next batch. A live trace
    // is the instrument's: it runs to its end and is finished as usual.
    if (!isLive())
        m_cancelled = true;
    if (m_future.isFinished()) {
        deleteLater();
        return;
    }
    auto* watcher = new QFutureWatcher<void>(this);
    connect(watcher, &QFutureWatcher<void>::finished, this, &QObject::deleteLater);
    watcher->setFuture(m_future);
}

void DataProvider::stopAndWait()
{
    m_cancelled = true;
    requestStop();
    m_future.waitForFinished();
    ThreadHandOff::take(this);
}

bool DataProvider::obtainData()
{
    emit dataBatchReady(0, 0);
    return true;
}

void DataProvider::run()
{
    // A source deleted before its task began: the owner no longer wants the trace.
    if (!m_cancelled && m_trace)
        read();
    ThreadHandOff::give(this); // to whoever waits for the task's end
}

void DataProvider::read()
{
    prepare();
    ThreadHandOff::give(m_trace); // to the owner's handlers of the signals (sendingProvider)
    emit dataReadStarted();
    obtainData();
    m_trace->postProcess();
    {
        TraceDataView view = m_trace->getData();
        m_trace->prepareData();
    }
    // A source being deleted announces nothing more: its receivers would see a dead sender.
    ThreadHandOff::give(m_trace);
    if (!m_cancelled)
        emit dataReadFinished();
}
