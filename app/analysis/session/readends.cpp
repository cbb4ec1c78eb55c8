#include "readends.h"

#include "constants.h"
#include "cutoff.h"
#include "logger.h"
#include "processingchain.h"
#include "profiletrace.h"
#include "settings.h"
#include "tracelistrules.h"
#include "tracestore.h"

#include <QDir>

ReadEnd ReadEnds::endRead(int id, bool live, const FileFacts& facts)
{
    ReadEnd end;
    // Its points are final from here on: the gate and its parent's values take them in.
    if (m_parts.store.readingId() == id)
        m_parts.store.setReading(-1);
    auto* trace = m_parts.store.trace(id);
    if (!trace)
        return end;
    auto* profile = dynamic_cast<ProfileTrace*>(trace);
    end.cutoffBefore = profile ? profile->filter : 0.0;
    if (!live) {
        // The points (and repeats) as read are the file's, and the file's bytes what its reader saw.
        m_parts.gate.remember(id, facts);
        return end;
    }
    // A trace that got no point has nothing to keep: a copy of it would be a file no reader
    // takes. It stays in the window, and the operator is told.
    if (trace->rawCopy().value(0).isEmpty()) {
        const TraceFileGate::Prompts& prompts = m_parts.gate.prompts();
        if (prompts.warning)
            prompts.warning(QStringLiteral("Запись трассы"),
                            QStringLiteral("Трасса %1 не получила ни одной точки: её копия в файл не "
                                           "записана.")
                                .arg(id + 1));
        return end;
    }
    // The automatic copy: a recorded repeat joins its parent's file, any other live trace gets
    // its own. Which file was written and what it holds is the gate's to know.
    QDir().mkpath(automaticTraceFolder(QDir::currentPath()));
    if (trace->getType() == AT_ADDITIONAL_TRACE) {
        if (profile && profile->parentTrace &&
            m_parts.store.trace(profile->parentTrace->id) == profile->parentTrace) {
            end.copyOwner = profile->parentTrace->id;
            end.road = TraceFileGate::Road::RepeatRecorded;
        }
    } else {
        end.copyOwner = id;
    }
    if (end.copyOwner >= 0)
        end.copied = m_parts.gate.write(end.copyOwner, end.road) == TraceFileGate::Result::Queued;
    return end;
}

ReadOutcome ReadEnds::finishRead(const AbstractTrace* trace, bool live, const FileFacts& facts)
{
    ReadOutcome out;
    out.id = trace ? m_parts.store.traces().key(const_cast<AbstractTrace*>(trace), -1) : -1;
    if (out.id < 0 || m_failedReads.remove(out.id)) {
        out.failed = out.id >= 0;
        m_parts.store.setReading(-1);
        return out;
    }
    out.end = endRead(out.id, live, facts);
    return out;
}

bool ReadEnds::chooseCutoff(int id, const ReadEnd& end)
{
    auto* profile = dynamic_cast<ProfileTrace*>(m_parts.store.trace(id));
    if (!profile || profile->getType() <= AT_CONTOUR_PROFILE)
        return false;
    const int index = Settings::instance().spinbox_filter_length_index;
    if (index < 0 || index >= cutoffLengths.size()) {
        logger.log(LogLevel::WARNING, "Cut-off index out of range in settings: " + std::to_string(index));
        return false;
    }
    const double before = profile->filter;
    // Every question waits for the operator: the trace is looked up again after each.
    auto trace = [this, id] { return dynamic_cast<ProfileTrace*>(m_parts.store.trace(id)); };
    CutoffChoice::Hooks hooks;
    hooks.ra = [trace](int cutoff) {
        ProfileTrace* p = trace();
        return p ? CutoffChoice::raOf(p->paramValue(QStringLiteral("Ra"), cutoff)) : 0.0;
    };
    hooks.standard = [](double ra) { return Algos::standardCutoff(ra); };
    hooks.approve = [this, trace](int cutoff) {
        const Settings& settings = Settings::instance();
        if (!settings.is_ask_before_change_filter)
            return settings.is_accept_filter;
        if (!m_parts.windowPrompts.cutoffChange)
            return false;
        const CutoffChoice::Answer answer = m_parts.windowPrompts.cutoffChange(cutoff);
        if (!trace()) // the trace went away while the question was open
            return false;
        if (answer.always) {
            const bool change = answer.change;
            Settings::instance().changeAndSave([change](Settings& s) {
                s.is_ask_before_change_filter = false;
                s.is_accept_filter = change;
            });
        }
        return answer.change;
    };
    hooks.apply = [this, id](int k, int) {
        if (m_parts.windowPrompts.panelCutoff)
            m_parts.windowPrompts.panelCutoff(k);
        // The trace's parameter values follow its cut-off; its file is written below.
        m_parts.gate.setCutoff(id, cutoffLengths.at(k), false);
    };
    // Which cut-offs a trace allows is a matter of the stretch it was measured over, whatever
    // profile is shown.
    CutoffChoice::run(int(cutoffLengths.at(index)), traceLengthOf(profile->rawCopy()), cutoffLengths, hooks);
    rewriteCopy(id, end);
    ProfileTrace* after = trace();
    return after && after->filter != before;
}

void ReadEnds::rewriteCopy(int id, const ReadEnd& end)
{
    auto* chosen = dynamic_cast<ProfileTrace*>(m_parts.store.trace(id));
    // Same points, so nothing is asked.
    if (end.copied && chosen && chosen->filter != end.cutoffBefore && m_parts.store.trace(end.copyOwner))
        m_parts.gate.write(end.copyOwner, end.road);
}
