#pragma once

#include "tracedata.h"

#include <QString>

// One whole-trace step: rewrites a trace's working set after all points are in.
// The trace owns its steps and deletes them through this type.
class IDataPostProcessor
{
public:
    explicit IDataPostProcessor(QString name) : name(std::move(name)) {}
    IDataPostProcessor(const IDataPostProcessor&) = delete;
    IDataPostProcessor& operator=(const IDataPostProcessor&) = delete;

    // Rewrites the data in place; called by the trace with its lock held. The default does nothing.
    virtual void process(TraceData& data) { Q_UNUSED(data) }
    virtual ~IDataPostProcessor() = default;

    // Display name of the step ("Median5", "Filter 800", "YZeronator", …).
    QString name;
};
