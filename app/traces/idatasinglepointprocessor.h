#pragma once

#include <QVector>

// One per-point step of a trace: changes a point (one value per trace column) in place while
// it is appended or reprocessed. The trace owns its steps and deletes them through this type.
class IDataSinglePointProcessor
{
public:
    virtual ~IDataSinglePointProcessor() = default;

    // Changes the point in place; the default leaves it unchanged.
    virtual void process(QVector<double>& point) { Q_UNUSED(point) }
};
