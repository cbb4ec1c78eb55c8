/*
 * Gathers a profile trace's report input (settings, filter, enabled parameters, and one row for
 * the main trace plus each repeat) and turns it into the JSON the report reads.
 * `profileReportInput` first climbs from a repeat to its head trace, and only a profile trace
 * yields anything. `profileReportData` then writes each list nested one level deeper, each under a
 * key of its own.
 */
#include "profilereportdata.h"

#include "constants.h"
#include "contourreportdata.h"
#include "numberformat.h"
#include "profiletrace.h"
#include "settings.h"
#include "tracelistrules.h"

using nlohmann::json;

namespace
{

std::string gText(double v, const char* suffix)
{
    // Six significant digits with no trailing zeros: 0.8 gives "0.8" followed by the suffix.
    return (QString::number(v, 'g', 6) + QString::fromUtf8(suffix)).toStdString();
}

} // namespace

QString medianFilterText(int window)
{
    if (window <= 0)
        return QStringLiteral("выключен");
    // The noun agrees with the count, so a window of 5 takes the "точек" form.
    return QStringLiteral("окно %1 ").arg(window) +
           russianPlural(window, QStringLiteral("точка"), QStringLiteral("точки"), QStringLiteral("точек"));
}

json profileReportData(const ProfileReportInput& input)
{
    json data;
    // For a non-profile trace the result is a null json value, with none of the keys below.
    if (!input.isProfile)
        return data;
    data["factory_name"] = input.factoryName.toStdString();
    data["detail_name"] = input.detailName.toStdString();
    data["median_filter"] = medianFilterText(input.medianWindow).toStdString();

    if (input.params.isEmpty()) {
        // With no parameters the list holds one null element instead of being empty.
        data["params"].push_back(nullptr);
    } else {
        json rows = json::array();
        for (const auto& p : input.params)
            rows.push_back({{"name", p.first.toStdString()}, {"value", p.second.toStdString()}});
        data["params"].push_back({{"params", rows}});
    }

    // The cut-off is stored in µm and shown in mm: 800 gives "0.8 мм".
    data["filter"] = gText(input.cutoffUm / 1000.0, " мм");
    json rows = json::array();
    for (const ProfileReportTraceRow& r : input.rows) {
        json row = json::object();
        row["name"] = r.name.toStdString();
        row["controler_name"] = r.controllerName;
        row["filter"] = gText(r.cutoffUm / 1000.0, " мм");
        // As the trace list writes a length in millimetres.
        const QString length = r.lengthUm ? traceLengthText(*r.lengthUm, 0) : QString();
        // A trace with no length, or one whose text comes out empty, shows `noValueText`.
        row["trace_length"] = (length.isEmpty() ? noValueText : length).toStdString();
        row["speed"] = speedText(r.speed).toStdString();
        row["creation_date"] = reportDateText(r.created).toStdString();
        rows.push_back(std::move(row));
    }
    data["traces_data"].push_back({{"trace_data", rows}});
    return data;
}

AbstractTrace* reportHeadTrace(AbstractTrace* trace)
{
    // A repeat measurement is reported under its parent trace. A repeat without a parent stays
    // itself.
    if (trace && trace->getType() == AT_ADDITIONAL_TRACE) {
        if (auto* p = dynamic_cast<ProfileTrace*>(trace); p && p->parentTrace)
            return p->parentTrace;
    }
    return trace;
}

const AbstractTrace* reportHeadTrace(const AbstractTrace* trace)
{
    if (trace && trace->getType() == AT_ADDITIONAL_TRACE) {
        if (auto* p = dynamic_cast<const ProfileTrace*>(trace); p && p->parentTrace)
            return p->parentTrace;
    }
    return trace;
}

namespace
{

ProfileReportTraceRow traceRow(const AbstractTrace* trace, const QString& name)
{
    ProfileReportTraceRow row;
    row.name = name;
    row.controllerName = trace->controllerName;
    const TraceData* raw = trace->getRawDataUnlocked();
    // The length is the span of the first data column (its last value minus its first), and only
    // when that column has points.
    if (raw && !raw->isEmpty() && !raw->at(0).isEmpty())
        row.lengthUm = raw->at(0).last() - raw->at(0).first();
    // Speed and cut-off come only from profile traces. Other traces keep the row's defaults.
    if (auto* p = dynamic_cast<const ProfileTrace*>(trace)) {
        row.speed = p->speed;
        row.cutoffUm = p->filter;
    }
    row.created = trace->creationDate;
    return row;
}

} // namespace

ProfileReportInput profileReportInput(AbstractTrace* trace)
{
    ProfileReportInput input;
    AbstractTrace* head = reportHeadTrace(trace);
    auto* profile = dynamic_cast<ProfileTrace*>(head);
    // The head must be a profile in both class and type, so a repeat whose head is not a profile
    // gives no report.
    input.isProfile = profile && head->getType() == AT_PROFILE;
    if (!input.isProfile)
        return input;

    const Settings& s = Settings::instance();
    input.factoryName = s.factory_name;
    input.detailName = s.default_trace_file_name;
    input.cutoffUm = profile->filter;
    // A disabled median filter is passed as 0, which the report writes as "выключен".
    input.medianWindow = profile->medianFilterEnabled ? profile->medianFilterValue : 0;

    for (int i = 0; i < s.enabled_params_count; ++i) {
        const QString name = s.enabledParams.value(i);
        // If the list holds fewer names than the count, `value` yields an empty name for the
        // missing positions.
        input.params.append({name, profile->paramText(name)});
    }

    // Named as the trace list names their entries.
    input.rows.push_back(traceRow(profile, mainTraceEntryName(profile->getFilePath())));
    int repeats = 0;
    for (const AbstractTrace* extra : profile->additionalTraces)
        if (extra)
            input.rows.push_back(traceRow(extra, additionalTraceEntryName(repeats++)));
    return input;
}
