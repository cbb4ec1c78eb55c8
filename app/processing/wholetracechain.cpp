#include "wholetracechain.h"

#include "abstracttrace.h"
#include "constants.h"
#include "datamedianfilterprocessor.h"
#include "filterroughnessprofileprocessor.h"
#include "filterwaveprofileprocessor.h"
#include "threadanglecompensationprocessor.h"
#include "yzeronator.h"

QVector<ProcessingStep> processingChain(int traceType, const ProcessingControls& c, double cutoff)
{
    QVector<ProcessingStep> chain;
    if (c.median)
        chain.push_back({ProcessingStep::Median, double(c.medianWindow)});
    if (c.threadAngle)
        chain.push_back({ProcessingStep::ThreadAngle, c.threadAngleDeg});
    if (traceType == AT_PROFILE || traceType == AT_ADDITIONAL_TRACE) {
        if (cutoff > 0 && c.profileMode == 1)
            chain.push_back({ProcessingStep::Roughness, cutoff});
        else if (cutoff > 0 && c.profileMode == 2)
            chain.push_back({ProcessingStep::Waviness, cutoff});
        chain.push_back({ProcessingStep::YZero, 0.0});
    }
    return chain;
}

void installProcessingChain(AbstractTrace* trace, const QVector<ProcessingStep>& chain)
{
    if (!trace)
        return;
    trace->clearPostProcessors();
    for (const ProcessingStep& s : chain) {
        switch (s.kind) {
        case ProcessingStep::Median:
            trace->addPostProcessor(new DataMedianFilterProcessor(int(s.value)));
            break;
        case ProcessingStep::ThreadAngle:
            trace->addPostProcessor(new ThreadAngleCompensationProcessor(s.value));
            break;
        case ProcessingStep::Roughness:
            trace->addPostProcessor(new FilterRoughnessProfileProcessor(s.value));
            break;
        case ProcessingStep::Waviness:
            trace->addPostProcessor(new FilterWaveProfileProcessor(s.value));
            break;
        case ProcessingStep::YZero:
            trace->addPostProcessor(new YZeronator());
            break;
        }
    }
}
