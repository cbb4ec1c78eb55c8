#include "readfollower.h"

#include "abstracttrace.h"
#include "largebuffer.h"
#include "processingchain.h"
#include "tracecurve.h"
#include "tracegraphs.h"
#include "tracegraphsholder.h"
#include "tracestore.h"

#include <algorithm>
#include <mutex>

namespace
{

// Longest time the profile plot waits to follow the points a read appends.
constexpr int kViewFrameMs = 40;
// Enough points for any screen, and few enough to hand over to the curve in a frame.
constexpr int kPreviewPoints = 100000;

} // namespace

ReadFollower::ReadFollower(const TraceStore& store, const TraceGraphs& graphs, QObject* parent)
    : QObject(parent), m_store(store), m_graphs(graphs)
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(kViewFrameMs);
    connect(&m_timer, &QTimer::timeout, this, &ReadFollower::showFrame);
}

void ReadFollower::begin(int id)
{
    m_buffers.insert(id, Buffer());
}

void ReadFollower::announce(int id, int end)
{
    auto buffer = m_buffers.find(id);
    if (buffer == m_buffers.end())
        return;
    buffer->announced = std::max(buffer->announced, end);
    if (!m_timer.isActive())
        m_timer.start();
}

void ReadFollower::reset(int id)
{
    auto buffer = m_buffers.find(id);
    if (buffer != m_buffers.end())
        *buffer = Buffer();
}

void ReadFollower::stop()
{
    m_timer.stop();
    m_buffers.clear();
}

void ReadFollower::showFrame()
{
    bool pending = false;
    for (auto it = m_buffers.begin(); it != m_buffers.end(); ++it) {
        TraceGraphsHolder* holder = m_graphs.holder(it.key());
        if (!holder || !holder->traceCurve || !holder->trace)
            continue;
        QVector<double>& keys = it->keys;
        QVector<double>& values = it->values;
        if (it->announced > keys.size()) {
            // The reading task takes the lock for every point it appends; waiting for it here
            // could stall the window, so the copy waits for the next frame instead.
            const AbstractTrace* trace = holder->trace;
            if (!trace->mutex.try_lock()) {
                pending = true;
                continue;
            }
            const int start = keys.size();
            const double f = holder->unitFactor;
            {
                std::lock_guard<TraceMutex> lock(trace->mutex, std::adopt_lock);
                const TraceData& raw = trace->rawData;
                if (raw.size() >= 2) {
                    // A file source reserves room for all its points: so does the copy, once.
                    if (keys.capacity() < raw[0].capacity()) {
                        keys.reserve(raw[0].capacity());
                        values.reserve(raw[0].capacity());
                        for (QVector<double>* column : {&keys, &values})
                            Algos::mapLargeBuffer(column->data() + column->size(),
                                                  std::size_t(column->capacity() - column->size()) *
                                                      sizeof(double));
                    }
                    // The new points go straight into the copy, scaled (a copy that shared the
                    // trace's storage would be copied whole again at its first change).
                    const int end = std::min({it->announced, raw[0].size(), raw[1].size()});
                    if (end > start) {
                        keys.resize(end);
                        values.resize(end);
                        const double* fromKeys = raw[0].constData();
                        const double* fromValues = raw[1].constData();
                        double* toKeys = keys.data();
                        double* toValues = values.data();
                        for (int i = start; i < end; ++i) {
                            toKeys[i] = fromKeys[i] * f;
                            toValues[i] = fromValues[i] * f;
                        }
                    }
                }
            }
            it->dirty = it->dirty || keys.size() > start;
        }
        if (!it->dirty)
            continue;
        QVector<double> shownKeys, shownValues;
        readPreview(keys, values, kPreviewPoints, shownKeys, shownValues);
        holder->traceCurve->setData(shownKeys, shownValues);
        markPointsChanged(holder->traceCurve);
        it->dirty = false;
    }
    emit frameShown();
    if (pending)
        m_timer.start();
}
