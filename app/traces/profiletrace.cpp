#include "profiletrace.h"

#include "constants.h"
#include "filters.h"
#include "profileparameters.h"
#include "settings.h"

#include <cmath>

namespace
{

// True when both hold the very same column storage (a shared copy), not merely equal values.
bool sameColumns(const TraceData& a, const TraceData& b)
{
    if (a.size() != b.size())
        return false;
    for (int c = 0; c < a.size(); ++c)
        if (a[c].constData() != b[c].constData() || a[c].size() != b[c].size())
            return false;
    return true;
}

} // namespace

ProfileTrace::ProfileTrace() : AbstractTrace(2), m_cacheRevision(rawRevision()) {}

ProfileTrace::~ProfileTrace()
{
    for (ProfileTrace* other : qAsConst(m_links)) {
        other->additionalTraces.removeAll(this);
        if (other->parentTrace == this)
            other->parentTrace = nullptr;
        other->m_links.removeAll(this);
    }
}

void ProfileTrace::link(ProfileTrace* other)
{
    if (!m_links.contains(other))
        m_links.append(other);
    if (!other->m_links.contains(this))
        other->m_links.append(this);
}

void ProfileTrace::addAdditionalTrace(AbstractTrace* child)
{
    auto* profile = dynamic_cast<ProfileTrace*>(child);
    if (!profile || profile == this || additionalTraces.contains(child))
        return;
    profile->parentTrace = this;
    profile->filePath = filePath;
    additionalTraces.append(child);
    link(profile);
}

void ProfileTrace::removeAdditionalTrace(int traceId)
{
    for (int i = 0; i < additionalTraces.size(); ++i) {
        if (additionalTraces[i] && additionalTraces[i]->id == traceId) {
            additionalTraces.remove(i);
            return;
        }
    }
}

void ProfileTrace::clearFilterCache()
{
    roughnessCache.clear();
    wavinessCache.clear();
}

TraceData ProfileTrace::filteredProfile(double cutoff, int kind)
{
    // Profiles filtered from older raw points are dropped.
    // A reprocess counts as a change even when the points stayed as they were; the points the
    // caches were filtered from (a shared copy) tell.
    const quint64 revision = rawRevision();
    if (revision != m_cacheRevision) {
        if (rawData != m_cacheSource)
            clearFilterCache();
        m_cacheRevision = revision;
    }
    if (kind != Roughness && kind != Waviness)
        return rawData;

    QMap<double, TraceData>& cache = kind == Roughness ? roughnessCache : wavinessCache;
    const auto found = cache.constFind(cutoff);
    if (found != cache.constEnd())
        return found.value();

    LastFiltered& last = m_lastFiltered[kind];
    TraceData filtered;
    if (!rawData.isEmpty() && sameColumns(last.source, rawData) && last.median == medianFilterEnabled &&
        last.window == medianFilterValue && last.cutoff == cutoff) {
        filtered = last.profile;
    } else {
        const double shortCutoff = Algos::shortCutoffFor(cutoff);
        TraceData profile = rawData;
        if (medianFilterEnabled)
            Algos::medianFilter(medianFilterValue, profile);
        filtered = kind == Roughness
                       ? Algos::gaussFilter(profile, cutoff, shortCutoff)
                       : Algos::gaussFilter(profile, cutoff, (2.0 * cutoff - shortCutoff) + shortCutoff);
        last = {rawData, medianFilterEnabled, medianFilterValue, cutoff, filtered};
    }
    if (roughnessCache.isEmpty() && wavinessCache.isEmpty())
        m_cacheSource = rawData;
    cache.insert(cutoff, filtered);
    return filtered;
}

QString ProfileTrace::calculateParamValue(const QString& name, double cutoff)
{
    // The parameters are computed from the raw points (filteredProfile), so their x span decides,
    // not that of the displayed points, which a display filter may have trimmed.
    const QVector<double> rawX = rawData.value(0);
    const double span = rawX.isEmpty() ? 0.0 : rawX.last() - rawX.first();
    if (2.0 * cutoff > span)
        return tooShortTraceText;

    const ProfileParamFunction function = profileParamFunction(name);
    // A name that is no parameter (an edited settings file), or a cut-off that is no length,
    // has no value.
    if (!function || !(cutoff > 0.0) || !std::isfinite(cutoff)) {
        paramValues.insert(name, noValueText);
        return noValueText;
    }

    const int kind = profileKindOfParam(name);
    QVector<double> values;
    values.reserve(additionalTraces.size() + 1);
    for (AbstractTrace* t : qAsConst(additionalTraces)) {
        if (auto* repeat = dynamic_cast<ProfileTrace*>(t))
            values.append(function(repeat->filteredProfile(cutoff, kind), cutoff));
    }
    values.append(function(filteredProfile(cutoff, kind), cutoff));

    const QString text = formatParamText(values);
    paramValues.insert(name, text);
    return text;
}

void ProfileTrace::recalculateParams()
{
    paramValues.clear();
    const Settings& s = Settings::instance();
    for (int i = 0; i < s.enabled_params_count; ++i) {
        const QString name = s.enabledParams.value(i);
        if (name.isEmpty())
            continue;
        paramValues.insert(name, calculateParamValue(name, filter));
    }
}
