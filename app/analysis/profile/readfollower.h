#pragma once

#include <QMap>
#include <QObject>
#include <QTimer>
#include <QVector>

class TraceGraphs;
class TraceStore;

// The curve of a trace being read follows its points. A batch only records how far the points
// go (`announce`); once per frame the new raw points are copied without waiting for the
// reading task's lock, scaled by the holder's unit, and the curve gets them (a long trace as its
// min/max envelope, see readPreview); then `frameShown` lets the window's view follow. Holders
// and traces are looked up by id at every frame. GUI thread only.
class ReadFollower : public QObject
{
    Q_OBJECT
public:
    ReadFollower(const TraceStore& store, const TraceGraphs& graphs, QObject* parent = nullptr);

    // A read starts filling trace `id`.
    void begin(int id);
    // Raw points up to `end` (exclusive) of trace `id` are there; ignored for a trace not begun.
    void announce(int id, int end);
    // The points sent so far for trace `id` are void.
    void reset(int id);
    // Trace `id` is gone.
    void forget(int id) { m_buffers.remove(id); }
    // Every read ended: no frame follows.
    void stop();
    // Drops a frame that is due (the view was just reset).
    void skipFrame() { m_timer.stop(); }

signals:
    void frameShown();

private:
    struct Buffer {
        QVector<double> keys, values; // copied so far, scaled
        int announced = 0;            // end of the points the batches announced
        bool dirty = false;
    };
    void showFrame();

    const TraceStore& m_store;
    const TraceGraphs& m_graphs;
    QMap<int, Buffer> m_buffers;
    QTimer m_timer;
};
