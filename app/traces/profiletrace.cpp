/*
 * Computes profile parameters over a trace and its finished repeat measurements, and caches the
 * filtered roughness and waviness profiles per cut-off. Requests come through paramValue, params
 * or the three-step job. Each first checks whether a parameter has a value (hasParamValue), then
 * gathers one profile per trace, and finally evaluates the library function over them.
 * filteredProfile drops stale caches, reuses a kept profile or filters anew. ParamInputs records
 * what the stored values came from, and comparing it with the current inputs decides whether
 * params recomputes or finishParams keeps a job's result.
 */
#include "profiletrace.h"

#include "constants.h"
#include "filters.h"
#include "parallelfor.h"
#include "profileparameters.h"
#include "settings.h"

#include <algorithm>
#include <cmath>

// The cache revision starts at the current raw revision, so points present at construction do not
// count as a change at the first check.
ProfileTrace::ProfileTrace() : AbstractTrace(2), m_cacheRevision(rawRevision()) {}

ProfileTrace::~ProfileTrace()
{
    // Each linked trace forgets this one in every role it may hold: as a repeat in its list, as
    // its parent, and as a link.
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

QVector<ProfileTrace*> ProfileTrace::finishedRepeats() const
{
    QVector<ProfileTrace*> out;
    out.reserve(additionalTraces.size());
    for (AbstractTrace* t : additionalTraces) {
        auto* repeat = dynamic_cast<ProfileTrace*>(t);
        // A repeat still being recorded is no measurement yet: it joins once its recording ended.
        if (repeat && !repeat->isGrowing())
            out.append(repeat);
    }
    return out;
}

void ProfileTrace::removeAdditionalTrace(int traceId)
{
    // Only the first entry with that id is removed; the link record stays as it is.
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
    // Clearing the validity flag makes the next params() recompute even when its inputs compare
    // equal.
    m_paramsValid = false;
}

void ProfileTrace::dropStaleProfiles()
{
    // Profiles filtered from older raw points are dropped.
    // A reprocess counts as a change even when the points stayed as they were; the points the
    // caches were filtered from (a shared copy) tell.
    const quint64 revision = rawRevision();
    if (revision != m_cacheRevision) {
        // m_cacheSource is the raw copy taken when the first profile went into empty caches. When
        // the reprocessed points compare equal to it, the cached profiles still fit and are kept.
        if (rawCopy() != m_cacheSource)
            clearFilterCache();
        m_cacheRevision = revision;
    }
    // Profiles filtered with other median settings are dropped too.
    if (medianFilterEnabled != m_cacheMedianEnabled || medianFilterValue != m_cacheMedianValue) {
        clearFilterCache();
        m_cacheMedianEnabled = medianFilterEnabled;
        m_cacheMedianValue = medianFilterValue;
    }
}

bool ProfileTrace::keptProfile(double cutoff, int kind, TraceData& profile)
{
    const QMap<double, TraceData>& cache = kind == Roughness ? roughnessCache : wavinessCache;
    const auto found = cache.constFind(cutoff);
    if (found != cache.constEnd()) {
        profile = found.value();
        return true;
    }
    // The last filtered profile is reused only when the raw points, both median settings and the
    // cut-off all match what it was filtered from; it then goes back into the cache.
    const LastFiltered& last = m_lastFiltered[kind];
    const TraceData raw = rawCopy();
    if (!raw.isEmpty() && sameColumns(last.source, raw) && last.median == medianFilterEnabled &&
        last.window == medianFilterValue && last.cutoff == cutoff) {
        profile = last.profile;
        keepProfile(cutoff, kind, profile);
        return true;
    }
    return false;
}

void ProfileTrace::keepProfile(double cutoff, int kind, const TraceData& profile)
{
    // The first profile put into empty caches records the points it was filtered from, which
    // dropStaleProfiles compares against.
    if (roughnessCache.isEmpty() && wavinessCache.isEmpty())
        m_cacheSource = rawCopy();
    (kind == Roughness ? roughnessCache : wavinessCache).insert(cutoff, profile);
}

QVector<TraceData> ProfileTrace::filterRaw(const TraceData& raw, bool median, int window, double cutoff,
                                           const QVector<int>& kinds)
{
    const double shortCutoff = Algos::shortCutoffFor(cutoff);
    TraceData profile = raw;
    if (median)
        Algos::medianFilter(window, profile);
    QVector<double> shortCutoffs;
    for (int kind : kinds)
        shortCutoffs << (kind == Roughness ? shortCutoff : (2.0 * cutoff - shortCutoff) + shortCutoff);
    // Callers take the i-th result as the profile of the i-th entry of kinds.
    return Algos::gaussFilterBands(profile, cutoff, shortCutoffs);
}

QVector<TraceData> ProfileTrace::filterKinds(double cutoff, const QVector<int>& kinds)
{
    const TraceData raw = rawCopy();
    // The raw copy is taken once, so the source recorded with each profile is exactly the points
    // that were filtered.
    const QVector<TraceData> filtered = filterRaw(raw, medianFilterEnabled, medianFilterValue, cutoff, kinds);
    for (int i = 0; i < kinds.size(); ++i) {
        m_lastFiltered[kinds.at(i)] = {raw, medianFilterEnabled, medianFilterValue, cutoff, filtered.at(i)};
        keepProfile(cutoff, kinds.at(i), filtered.at(i));
    }
    return filtered;
}

TraceData ProfileTrace::filteredProfile(double cutoff, int kind)
{
    // Stale profiles go first, so neither the cache nor the last filtered profile can return a
    // profile of older points or other median settings.
    dropStaleProfiles();
    // Primary, and any kind number other than 0 or 1, is the raw points, unfiltered even when the
    // median filter is on.
    if (kind != Roughness && kind != Waviness)
        return rawCopy();
    TraceData profile;
    if (keptProfile(cutoff, kind, profile))
        return profile;
    return filterKinds(cutoff, {kind}).first();
}

void ProfileTrace::filterRoughnessAndWaviness(double cutoff)
{
    dropStaleProfiles();
    TraceData kept;
    // With one of them at hand the other is filtered alone when asked for.
    if (keptProfile(cutoff, Roughness, kept) || keptProfile(cutoff, Waviness, kept))
        return;
    filterKinds(cutoff, {Roughness, Waviness});
}

bool ProfileTrace::hasParamValue(const QString& name, double cutoff, ProfileParamValue& result) const
{
    result = ProfileParamValue();
    // The parameters are computed from the raw points (filteredProfile), so their x span decides,
    // not that of the displayed points, which a display filter may have trimmed.
    const QVector<double> rawX = rawCopy().value(0);
    const double span = rawX.isEmpty() ? 0.0 : rawX.last() - rawX.first();
    // Two cut-offs must fit in the span: with cut-off 800, a span of 1500 gives 1600 > 1500, which
    // is TooShort. A NaN cut-off fails this comparison and is caught by the test below instead, as
    // NoValue.
    if (2.0 * cutoff > span) {
        result.state = ProfileParamValue::TooShort;
        return false;
    }
    // A name that is no parameter (an edited settings file), or a cut-off that is no length,
    // has no value.
    return profileParamFunction(name) && cutoff > 0.0 && std::isfinite(cutoff);
}

QVector<TraceData> ProfileTrace::profilesForParams(double cutoff, int kind)
{
    QVector<TraceData> profiles;
    profiles.reserve(additionalTraces.size() + 1);
    for (ProfileTrace* repeat : finishedRepeats())
        profiles.append(repeat->filteredProfile(cutoff, kind));
    // This trace's profile goes last, so the values come in the order the text expects: repeats in
    // link order, then this trace.
    profiles.append(filteredProfile(cutoff, kind));
    return profiles;
}

ProfileParamValue ProfileTrace::valueOver(const QString& name, const QVector<TraceData>& profiles,
                                          double cutoff)
{
    // Every caller passes only names that hasParamValue accepted, so the function pointer is not
    // null here.
    const ProfileParamFunction function = profileParamFunction(name);
    ProfileParamValue result;
    result.values.reserve(profiles.size());
    for (const TraceData& profile : profiles)
        result.values.append(function(profile, cutoff));
    result.state = ProfileParamValue::Computed;
    result.unit = profileParamUnit(name);
    return result;
}

ProfileParamValue ProfileTrace::paramValue(const QString& name, double cutoff)
{
    ProfileParamValue result;
    // On false, result already holds the TooShort or NoValue state that hasParamValue set.
    if (!hasParamValue(name, cutoff, result))
        return result;
    return valueOver(name, profilesForParams(cutoff, profileKindOfParam(name)), cutoff);
}

QString ProfileTrace::calculateParamValue(const QString& name, double cutoff)
{
    return paramValue(name, cutoff).text();
}

bool ProfileTrace::ParamInputs::operator==(const ParamInputs& o) const
{
    // NaN never equals itself. Without this test, a NaN cut-off would make the inputs differ at
    // every read, and params() would recompute each time.
    const bool sameCutoff = cutoff == o.cutoff || (std::isnan(cutoff) && std::isnan(o.cutoff));
    return rawRevision == o.rawRevision && sameCutoff && medianEnabled == o.medianEnabled &&
           medianValue == o.medianValue && names == o.names && repeats == o.repeats;
}

ProfileTrace::ParamInputs ProfileTrace::paramInputs() const
{
    ParamInputs in;
    in.rawRevision = rawRevision();
    in.cutoff = filter;
    in.medianEnabled = medianFilterEnabled;
    in.medianValue = medianFilterValue;
    const Settings& s = Settings::instance();
    // An out-of-range position yields an empty name through value(), and namesWithValues skips
    // empty names.
    for (int i = 0; i < s.enabled_params_count; ++i)
        in.names << s.enabledParams.value(i);
    for (ProfileTrace* repeat : finishedRepeats())
        in.repeats.append(
            {repeat->id, repeat->rawRevision(), repeat->medianFilterEnabled, repeat->medianFilterValue});
    return in;
}

QStringList ProfileTrace::namesWithValues(const QStringList& names, double cutoff,
                                          QMap<QString, ProfileParamValue>& noValue) const
{
    QStringList computed;
    for (const QString& name : names) {
        ProfileParamValue value;
        if (name.isEmpty())
            continue;
        // Names without a value still get an entry, so paramText gives their TooShort or NoValue
        // text.
        if (hasParamValue(name, cutoff, value))
            computed << name;
        else
            noValue.insert(name, value);
    }
    return computed;
}

QVector<int> ProfileTrace::filteredKindsOf(const QStringList& names)
{
    QVector<int> kinds;
    // Primary needs no filtering and is never listed. The order is roughness, then waviness,
    // whatever the order of the names.
    for (int kind : {Roughness, Waviness})
        if (std::any_of(names.begin(), names.end(),
                        [kind](const QString& n) { return profileKindOfParam(n) == kind; }))
            kinds << kind;
    return kinds;
}

void ProfileTrace::valuesSideBySide(const QStringList& names, const QVector<TraceData> (&profiles)[3],
                                    double cutoff, QMap<QString, ProfileParamValue>& into)
{
    QVector<ProfileParamValue> values(names.size());
    ProfileParamValue* out = values.data();
    // Each worker writes only the slots of its own indices in a vector sized beforehand. The map
    // is filled afterwards, on this thread alone.
    Algos::parallelFor(names.size(), 1, [&](int begin, int end) {
        for (int i = begin; i < end; ++i) {
            const QString& name = names.at(i);
            out[i] = valueOver(name, profiles[profileKindOfParam(name)], cutoff);
        }
    });
    for (int i = 0; i < names.size(); ++i)
        into.insert(names.at(i), values.at(i));
}

void ProfileTrace::recalculateParams()
{
    m_params.clear();
    m_paramInputs = paramInputs();
    const double cutoff = filter;
    // The profiles are filtered first, here (the caches change); the values, each a function of
    // the profiles alone, are then computed side by side.
    const QStringList names = namesWithValues(m_paramInputs.names, cutoff, m_params);
    // One pass for both kinds pays off only when both are needed; with one kind, filteredProfile
    // below filters just that kind. Repeats go through their own caches too.
    if (filteredKindsOf(names).size() == 2) {
        for (ProfileTrace* repeat : finishedRepeats())
            repeat->filterRoughnessAndWaviness(cutoff);
        filterRoughnessAndWaviness(cutoff);
    }
    QVector<TraceData> profiles[3];
    for (const QString& name : names) {
        const int kind = profileKindOfParam(name);
        // Profiles are gathered once per kind, however many names share that kind.
        if (profiles[kind].isEmpty())
            profiles[kind] = profilesForParams(cutoff, kind);
    }
    valuesSideBySide(names, profiles, cutoff, m_params);
    m_paramsValid = true;
}

// What one computation of the parameters away from the window's thread works on: shared
// copies of the points (repeats first, this trace last) and settings, taken on the GUI thread,
// and what it computed.
class ProfileTrace::ParamJob
{
public:
    // Copies of one trace's raw points and median settings. runParams fills in filtered, and the
    // entry for a kind that is not needed stays empty.
    struct Source {
        TraceData raw;
        bool median = false;
        int window = 0;
        TraceData filtered[2]; // roughness, waviness (those the parameters need)
    };
    ParamInputs inputs;
    double cutoff = 0;
    QStringList names; // the parameters with a value to compute
    QVector<Source> sources;
    QMap<QString, ProfileParamValue> values;
    QVector<int> kinds; // the filtered kinds the names need
};

bool ProfileTrace::paramsCurrent() const
{
    return m_paramsValid && paramInputs() == m_paramInputs;
}

std::shared_ptr<ProfileTrace::ParamJob> ProfileTrace::startParams() const
{
    auto job = std::make_shared<ParamJob>();
    job->inputs = paramInputs();
    job->cutoff = filter;
    // Names without a value get their entries in job->values here already, so finishParams stores
    // them together with the computed ones.
    job->names = namesWithValues(job->inputs.names, job->cutoff, job->values);
    job->kinds = filteredKindsOf(job->names);
    for (ProfileTrace* repeat : finishedRepeats())
        job->sources.append({repeat->rawCopy(), repeat->medianFilterEnabled, repeat->medianFilterValue, {}});
    // This trace goes last, as in profilesForParams, so the values come out in the same order and
    // finishParams finds its own copy at the end.
    job->sources.append({rawCopy(), medianFilterEnabled, medianFilterValue, {}});
    return job;
}

bool ProfileTrace::paramJobFits(const ParamJob& job) const
{
    return paramInputs() == job.inputs && job.cutoff == filter;
}

void ProfileTrace::runParams(ParamJob& job)
{
    // As recalculateParams does it, from the copies: both filtered kinds in one pass.
    if (!job.kinds.isEmpty()) {
        for (ParamJob::Source& source : job.sources) {
            const QVector<TraceData> filtered =
                filterRaw(source.raw, source.median, source.window, job.cutoff, job.kinds);
            for (int i = 0; i < job.kinds.size(); ++i)
                source.filtered[job.kinds.at(i)] = filtered.at(i);
        }
    }
    QVector<TraceData> profiles[3];
    for (const ParamJob::Source& source : qAsConst(job.sources)) {
        profiles[Roughness] << source.filtered[Roughness];
        profiles[Waviness] << source.filtered[Waviness];
        profiles[Primary] << source.raw;
    }
    valuesSideBySide(job.names, profiles, job.cutoff, job.values);
}

bool ProfileTrace::finishParams(const ParamJob& job)
{
    // Any change since the job started (points, cut-off, median settings, enabled names or
    // repeats) means the job's result is not kept.
    if (!(paramInputs() == job.inputs))
        return false;
    // This trace's filtered profiles are kept as a computation here would have kept them
    // (dropping stale ones first: that also marks the values stale, so it comes before them).
    dropStaleProfiles();
    const ParamJob::Source& own = job.sources.last();
    const TraceData raw = rawCopy();
    // The job's profiles are cached only when they were filtered from the points this trace holds
    // now; otherwise only the values are kept.
    if (sameColumns(own.raw, raw)) {
        for (int kind : job.kinds) {
            TraceData kept;
            // A profile already kept for that cut-off takes precedence over the job's copy.
            if (keptProfile(job.cutoff, kind, kept))
                continue;
            m_lastFiltered[kind] = {raw, medianFilterEnabled, medianFilterValue, job.cutoff,
                                    own.filtered[kind]};
            keepProfile(job.cutoff, kind, own.filtered[kind]);
        }
    }
    m_params = job.values;
    m_paramInputs = job.inputs;
    m_paramsValid = true;
    return true;
}

const QMap<QString, ProfileParamValue>& ProfileTrace::params()
{
    // The same test as paramsCurrent. A stale or invalidated set is recomputed on the spot, on the
    // calling thread.
    if (!m_paramsValid || !(paramInputs() == m_paramInputs))
        recalculateParams();
    return m_params;
}

QString ProfileTrace::paramText(const QString& name)
{
    const QMap<QString, ProfileParamValue>& values = params();
    const auto found = values.constFind(name);
    return found == values.constEnd() ? QString() : found.value().text();
}
