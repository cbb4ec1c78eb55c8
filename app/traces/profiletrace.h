#pragma once

#include "abstracttrace.h"
#include "profileparameters.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <QVector>

#include <memory>

// Trace of a surface profile (types AT_PROFILE and AT_ADDITIONAL_TRACE): columns x and height
// (µm), the measuring speed, the cut-off, the median settings for parameter work, links to
// repeat measurements, the values of its parameters and caches of filtered profiles per cut-off.
// Everything here runs on the GUI thread. The points are read through locked shared copies
// (rawCopy), and a repeat measurement still being recorded (isGrowing) counts for nothing until
// its recording ended: the values are those of the finished repeats and this trace.
//
// The trace is the one owner of its parameter values. They are kept as numbers and follow what
// they are computed from: reading them (params, paramText) recomputes them first when the raw
// points, the cut-off `filter`, the median settings, the parameters enabled in the settings or
// the repeat measurements (their links, points and median settings) changed since. Filtered
// profiles are dropped in the same way when the raw points or the median settings change.
class ProfileTrace : public AbstractTrace
{
public:
    // Profile kinds of filteredProfile.
    enum ProfileKind { Roughness = 0, Waviness = 1, Primary = 2 };

    ProfileTrace();
    ~ProfileTrace() override;

    // A profile trace needs no preparation.
    void prepareData() override {}

    // Links a repeat measurement: its parent becomes this trace and its file path this trace's.
    // A trace that is not a profile trace, this trace itself or one already linked is ignored.
    void addAdditionalTrace(AbstractTrace* child);
    // Unlinks the repeat measurement with that id (nothing when absent); it keeps its parent.
    // Destroying either trace of a link clears the other's pointer to it: a destroyed repeat
    // measurement leaves additionalTraces (so delete repeats from a copy of that list, not
    // while iterating it), a destroyed parent leaves parentTrace null.
    void removeAdditionalTrace(int id);
    // The repeat measurements whose recording has ended, in link order.
    QVector<ProfileTrace*> finishedRepeats() const;
    // Empties both filtered-profile caches; the parameter values are computed anew when next read.
    void clearFilterCache();
    // The roughness (0), waviness (1) or primary (2, the raw points) profile for the cut-off.
    // Roughness and waviness are cached by cut-off until the caches are cleared, the median
    // settings change or the raw points change (a reprocess that leaves them as they were keeps
    // the caches); any other kind gives the primary profile.
    TraceData filteredProfile(double cutoff, int kind);
    // One of the 41 parameters over this trace and its repeat measurements at any cut-off (the
    // automatic cut-off choice tries several); keeps nothing.
    ProfileParamValue paramValue(const QString& name, double cutoff);
    // Its text.
    QString calculateParamValue(const QString& name, double cutoff);
    // The parameters enabled in the settings (`Settings::enabledParams`, positions below
    // `Settings::enabled_params_count`) at this trace's own cut-off, by name, up to date.
    const QMap<QString, ProfileParamValue>& params();
    // The text of an enabled parameter, as the parameter table and the report show it; empty for
    // a name that is not enabled.
    QString paramText(const QString& name);

    // The parameters of a long trace computed away from the window's thread, in three steps:
    // `startParams` takes shared copies of what they are computed from (GUI thread),
    // `runParams` computes them (any thread; it touches no trace) and `finishParams` keeps
    // them (GUI thread), unless something they come from changed meanwhile (false). The values
    // are those params() computes.
    class ParamJob;
    // Whether params() would return the values as kept, without computing.
    bool paramsCurrent() const;
    std::shared_ptr<ParamJob> startParams() const;
    // Whether a job started earlier is still computed from what the values come from now.
    bool paramJobFits(const ParamJob& job) const;
    static void runParams(ParamJob& job);
    bool finishParams(const ParamJob& job);

    // The links as a reader outside the traces' homes sees them (the fields below hand out
    // traces that may be changed, also from a const trace): the parent, the linked repeats.
    const AbstractTrace* parent() const { return parentTrace; }
    QVector<const AbstractTrace*> repeats() const
    {
        return QVector<const AbstractTrace*>(additionalTraces.cbegin(), additionalTraces.cend());
    }

    QVector<AbstractTrace*> additionalTraces;
    AbstractTrace* parentTrace = nullptr;
    double speed = 0.0;
    double filter = 800.0;
    int medianFilterValue = 3;
    bool medianFilterEnabled = false;
    QMap<double, TraceData> roughnessCache;
    QMap<double, TraceData> wavinessCache;

private:
    // The computation of runParams.
    static void computeParams(ParamJob& job);
    // What the parameter values were computed from.
    struct ParamInputs {
        struct Repeat {
            int id;
            quint64 rawRevision;
            bool medianEnabled;
            int medianValue;
            bool operator==(const Repeat& o) const
            {
                return id == o.id && rawRevision == o.rawRevision && medianEnabled == o.medianEnabled &&
                       medianValue == o.medianValue;
            }
        };
        quint64 rawRevision = 0;
        double cutoff = 0.0;
        bool medianEnabled = false;
        int medianValue = 0;
        QStringList names;
        QVector<Repeat> repeats;
        bool operator==(const ParamInputs& o) const;
    };
    ParamInputs paramInputs() const;
    // Recomputes every enabled parameter with this trace's own cut-off.
    void recalculateParams();
    // False, with the value to show in `result`, when the parameter has no value at that
    // cut-off: a trace shorter than two cut-offs, a name that is no parameter, a cut-off that is
    // no length.
    bool hasParamValue(const QString& name, double cutoff, ProfileParamValue& result) const;
    // Drops the filtered profiles when the raw points or the median settings changed since.
    void dropStaleProfiles();
    // The kept profile of that kind and cut-off (cached, or the last one filtered, which is then
    // cached); false when there is none.
    bool keptProfile(double cutoff, int kind, TraceData& profile);
    void keepProfile(double cutoff, int kind, const TraceData& profile);
    // The raw points filtered (after the median filter when it is on) for each kind
    // (roughness or waviness) in one pass.
    static QVector<TraceData> filterRaw(const TraceData& raw, bool median, int window, double cutoff,
                                        const QVector<int>& kinds);
    // filterRaw of this trace's points and settings; keeps the results.
    QVector<TraceData> filterKinds(double cutoff, const QVector<int>& kinds);
    // Both profiles at once, unless one of them is kept already.
    void filterRoughnessAndWaviness(double cutoff);
    // The profiles of that kind a parameter is computed over: every repeat's, this trace's last.
    QVector<TraceData> profilesForParams(double cutoff, int kind);
    // The names that have a value at that cut-off, in order; the others go into `noValue` with
    // the value to show (see hasParamValue).
    QStringList namesWithValues(const QStringList& names, double cutoff,
                                QMap<QString, ProfileParamValue>& noValue) const;
    // The filtered kinds (roughness, waviness, in this order) the named parameters need.
    static QVector<int> filteredKindsOf(const QStringList& names);
    // The named parameters over the profiles of their kinds, computed side by side, into `into`.
    static void valuesSideBySide(const QStringList& names, const QVector<TraceData> (&profiles)[3],
                                 double cutoff, QMap<QString, ProfileParamValue>& into);
    // The named parameter over those profiles; touches no trace, so values may be computed on
    // several threads at once.
    static ProfileParamValue valueOver(const QString& name, const QVector<TraceData>& profiles,
                                       double cutoff);
    // Records that this trace and other point at each other as parent and repeat measurement
    // (in either direction), so that whichever of the two is destroyed first clears the other's
    // pointer to it.
    void link(ProfileTrace* other);

    QMap<QString, ProfileParamValue> m_params;
    ParamInputs m_paramInputs;
    bool m_paramsValid = false;

    quint64 m_cacheRevision = 0;
    bool m_cacheMedianEnabled = false; // the median settings the cached profiles were filtered with
    int m_cacheMedianValue = 0;
    TraceData m_cacheSource; // the raw points the cached profiles were filtered from
    // The last roughness and the last waviness profile filtered, with what they were filtered
    // from. Emptying the caches when nothing they depend on changed (the settings were saved
    // again) then costs no second filtering of a long trace: a request with the same raw points
    // (the same shared columns), median settings and cut-off takes the profile from here.
    struct LastFiltered {
        TraceData source;
        bool median = false;
        int window = 0;
        double cutoff = 0;
        TraceData profile;
    };
    LastFiltered m_lastFiltered[2];
    // Traces whose parentTrace or additionalTraces may point at this one, and the reverse.
    QVector<ProfileTrace*> m_links;
};
