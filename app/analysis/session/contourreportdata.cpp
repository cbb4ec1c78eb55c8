/*
 * Builds the JSON the contour report template reads from a `ContourReportInput`. Trace dates and
 * the report date use one local-time format. Each trace entry carries the list of traces up to it,
 * and each measurement group goes under its report key with rows numbered from 1.
 */
#include "contourreportdata.h"

#include "abstracttrace.h"

using nlohmann::json;

ReportTraceInfo reportTraceInfo(const AbstractTrace* trace)
{
    ReportTraceInfo info;
    // Example: stored id 0 is shown as trace 1.
    info.shownId = trace->id + 1;
    info.author = trace->controllerName;
    info.created = trace->creationDate;
    return info;
}

QString reportDateText(const QDateTime& when)
{
    // Converted to local time first, so a UTC timestamp prints as the operator's clock shows it.
    return when.toLocalTime().toString(QStringLiteral("dd-MM-yyyy HH:mm:ss"));
}

namespace
{

json traceObject(const ReportTraceInfo& t)
{
    json o = json::object();
    o["id"] = t.shownId;
    o["trace_author"] = t.author;
    o["creation_date"] = reportDateText(t.created).toStdString();
    return o;
}

} // namespace

json contourReportData(const ContourReportInput& input)
{
    json data;
    data["date"] = reportDateText(input.date).toStdString();
    data["part_name"] = input.partName.toStdString();
    data["controller_name"] = input.controllerName.toStdString();
    data["factory_name"] = input.factoryName.toStdString();
    data["comment"] = input.comment.toStdString();

    // Grows by one trace per loop. With three traces, the first entry lists one trace and the
    // third lists all three.
    json running = json::array();
    for (const ReportTraceInfo& t : input.traces) {
        running.push_back(traceObject(t));
        // A separate object is built, so the entry's own "traces" list is not nested inside
        // `running`.
        json entry = traceObject(t);
        entry["traces"] = running;
        data["traces"].push_back(std::move(entry));
    }

    for (const MeasurementGroup& group : input.groups) {
        // Groups without a report key or without rows leave no object behind.
        if (group.reportKey.empty() || group.rows.empty())
            continue;
        json list = json::array();
        for (const MeasurementRow& row : group.rows) {
            json m = json::object();
            // The size is read before the push, so the numbering starts at 1. For example, the
            // third row of letter "L" is " L_3".
            m["name"] = " " + group.letter + "_" + std::to_string(list.size() + 1);
            m["measurement"] = row.title;
            m["value"] = row.value;
            list.push_back(std::move(m));
        }
        json g = json::object();
        g["name"] = group.title;
        g["measurements"] = std::move(list);
        // The first push under a key creates its array, and later groups with the same key append
        // to it.
        data[group.reportKey].push_back(std::move(g));
    }
    return data;
}
