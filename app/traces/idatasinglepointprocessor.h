#pragma once

#include <QVector>

// One per-point step of a trace: changes a point (one value per trace column) in place while
// it is appended or reprocessed. The trace owns its steps and deletes them through this type.
class IDataSinglePointProcessor
{
public:
    virtual ~IDataSinglePointProcessor() = default;

    // A run of points (a batch appended, the points processed anew) is bracketed by beginRun()
    // and endRun() on the thread that processes it: a step that reads shared state may take it
    // once in beginRun() instead of at every point. A point processed outside a run reads it itself.
    virtual void beginRun() {}
    virtual void endRun() {}

    // Changes the point in place; the default leaves it unchanged.
    virtual void process(QVector<double>& point) { Q_UNUSED(point) }
};
