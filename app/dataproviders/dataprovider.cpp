#include "dataprovider.h"

#include "abstracttrace.h"

#include <QFutureWatcher>
#include <QThreadPool>
#include <QtConcurrent>

#include <cassert>

DataProvider::DataProvider(QString n) : name(std::move(n)) {}

DataProvider::~DataProvider()
{
    stopAndWait();
}

void DataProvider::start(AbstractTrace* trace)
{
    assert(trace != nullptr);
    // A source fills one trace: a second start while the first task runs is ignored.
    if (!trace || !m_future.isFinished())
        return;
    m_trace = trace;
    describeTrace();
    m_future = QtConcurrent::run(QThreadPool::globalInstance(), [this] { run(); });
}

bool DataProvider::isFinished() const
{
    return m_future.isFinished();
}

void DataProvider::waitForFinished()
{
    m_future.waitForFinished();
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
}

bool DataProvider::obtainData()
{
    emit dataBatchReady(0, 0);
    return true;
}

void DataProvider::run()
{
    // A source deleted before its task began: the owner no longer wants the trace.
    if (m_cancelled || !m_trace)
        return;
    prepare();
    emit dataReadStarted();
    obtainData();
    m_trace->postProcess();
    {
        TraceDataView view = m_trace->getData();
        m_trace->prepareData();
    }
    // A source being deleted announces nothing more: its receivers would see a dead sender.
    if (!m_cancelled)
        emit dataReadFinished();
}
