/*
 * Turns the controls into a list of steps, then turns the steps into post-processors that are
 * either installed on a trace or run on data directly. An installed chain is read back by testing
 * each processor's type. setChainCutoff edits what installedChain recovers and installs it again.
 * Every processor is created fresh from its step through makeStep.
 */
#include "wholetracechain.h"

#include "abstracttrace.h"
#include "constants.h"
#include "datamedianfilterprocessor.h"
#include "filterroughnessprofileprocessor.h"
#include "filterwaveprofileprocessor.h"
#include "threadanglecompensationprocessor.h"
#include "yzeronator.h"

#include <memory>

QVector<ProcessingStep> processingChain(int traceType, const ProcessingControls& c, double cutoff)
{
    QVector<ProcessingStep> chain;
    if (c.median)
        chain.push_back({ProcessingStep::Median, double(c.medianWindow)});
    if (c.threadAngle)
        chain.push_back({ProcessingStep::ThreadAngle, c.threadAngleDeg});
    // Other trace types stop after median and angle. Mode 1 with cutoff 0.8 adds Roughness 0.8
    // then YZero. Mode 0, or a cutoff of 0, still adds YZero.
    if (traceType == AT_PROFILE || traceType == AT_ADDITIONAL_TRACE) {
        if (cutoff > 0 && c.profileMode == 1)
            chain.push_back({ProcessingStep::Roughness, cutoff});
        else if (cutoff > 0 && c.profileMode == 2)
            chain.push_back({ProcessingStep::Waviness, cutoff});
        chain.push_back({ProcessingStep::YZero, 0.0});
    }
    return chain;
}

namespace
{

IDataPostProcessor* makeStep(const ProcessingStep& s)
{
    switch (s.kind) {
    case ProcessingStep::Median:
        // The window is stored as a double in the step and truncated back to int here.
        return new DataMedianFilterProcessor(int(s.value));
    case ProcessingStep::ThreadAngle:
        return new ThreadAngleCompensationProcessor(s.value);
    case ProcessingStep::Roughness:
        return new FilterRoughnessProfileProcessor(s.value);
    case ProcessingStep::Waviness:
        return new FilterWaveProfileProcessor(s.value);
    case ProcessingStep::YZero:
        return new YZeronator();
    }
    // A kind outside the enum yields null, which every caller skips.
    return nullptr;
}

} // namespace

void installProcessingChain(AbstractTrace* trace, const QVector<ProcessingStep>& chain)
{
    if (!trace)
        return;
    // Clearing first makes this a replacement of the chain rather than an append to it.
    trace->clearPostProcessors();
    for (const ProcessingStep& s : chain)
        if (IDataPostProcessor* step = makeStep(s))
            trace->addPostProcessor(step);
}

QVector<ProcessingStep> installedChain(const AbstractTrace* trace)
{
    QVector<ProcessingStep> chain;
    if (!trace)
        return chain;
    std::lock_guard<TraceMutex> lock(trace->mutex);
    // Processors of any other type are skipped, so the returned chain can be shorter than the
    // trace's list.
    for (const IDataPostProcessor* p : qAsConst(trace->postProcessors)) {
        if (auto* m = dynamic_cast<const DataMedianFilterProcessor*>(p))
            chain.push_back({ProcessingStep::Median, double(m->window)});
        else if (auto* a = dynamic_cast<const ThreadAngleCompensationProcessor*>(p))
            chain.push_back({ProcessingStep::ThreadAngle, a->angle});
        else if (auto* r = dynamic_cast<const FilterRoughnessProfileProcessor*>(p))
            chain.push_back({ProcessingStep::Roughness, r->cutoff});
        else if (auto* w = dynamic_cast<const FilterWaveProfileProcessor*>(p))
            chain.push_back({ProcessingStep::Waviness, w->cutoff});
        else if (dynamic_cast<const YZeronator*>(p))
            chain.push_back({ProcessingStep::YZero, 0.0});
    }
    return chain;
}

void setChainCutoff(AbstractTrace* trace, double cutoff)
{
    QVector<ProcessingStep> chain = installedChain(trace);
    bool changed = false;
    // The walk goes backwards so that remove(i) never shifts an index still to be visited. With
    // cutoff 2.5, Roughness 0.8 and YZero becomes Roughness 2.5 and YZero; with cutoff 0 it
    // becomes YZero alone.
    for (int i = chain.size() - 1; i >= 0; --i) {
        ProcessingStep& s = chain[i];
        if ((s.kind != ProcessingStep::Roughness && s.kind != ProcessingStep::Waviness) || s.value == cutoff)
            continue;
        changed = true;
        // As processingChain: no valid cut-off, no filter.
        if (cutoff > 0)
            s.value = cutoff;
        else
            chain.remove(i);
    }
    // A chain with no change is not reinstalled, so the trace keeps its existing processors.
    if (changed)
        installProcessingChain(trace, chain);
}

void runProcessingChain(const QVector<ProcessingStep>& chain, TraceData& data)
{
    for (const ProcessingStep& s : chain) {
        // Each step lives only for its own pass and shares nothing with the trace's processors.
        const std::unique_ptr<IDataPostProcessor> step(makeStep(s));
        if (step)
            step->process(data);
    }
}
