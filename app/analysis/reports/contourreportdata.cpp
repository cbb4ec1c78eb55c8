/*
 * Turns a contour report's input into the JSON object its template reads. Header fields become
 * strings, each trace becomes an entry holding a running list of traces, and measurement rows are
 * sorted into five fixed lists by matching group titles to groupTitles. All dates are written in
 * local time as dd-MM-yyyy HH:mm:ss.
 */
#include "contourreportdata.h"

#include "abstracttrace.h"

#include <array>

using nlohmann::json;

ReportTraceInfo reportTraceInfo(const AbstractTrace* trace)
{
    ReportTraceInfo info;
    // Ids are shown counting from 1, so trace id 0 appears as 1.
    info.shownId = trace->id + 1;
    info.author = trace->controllerName;
    info.created = trace->creationDate;
    return info;
}

QString reportDateText(const QDateTime& when)
{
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

struct GroupKey {
    const char* key;
    const char* prefix;
};

// In the order of ContourReportInput::groupTitles.
const std::array<GroupKey, 5> groupKeys = {{
    {"distances", " L_"},
    {"errors", " E_"},
    {"angles", " α_"},
    {"rads", " R_"},
    {"roughness", " r_"},
}};

} // namespace

json contourReportData(const ContourReportInput& input)
{
    json data;
    data["date"] = reportDateText(input.date).toStdString();
    data["part_name"] = input.partName.toStdString();
    data["controller_name"] = input.controllerName.toStdString();
    data["factory_name"] = input.factoryName.toStdString();
    data["comment"] = input.comment.toStdString();

    // Each trace entry carries every trace up to and including itself. With traces A and B, A's
    // entry lists only A, and B's lists A and B.
    json running = json::array();
    for (const ReportTraceInfo& t : input.traces) {
        running.push_back(traceObject(t));
        json entry = traceObject(t);
        entry["traces"] = running;
        data["traces"].push_back(std::move(entry));
    }

    std::array<json, 5> lists;
    for (json& l : lists)
        l = json::array();
    for (const MeasurementGroup& group : input.groups) {
        const QString title = QString::fromStdString(group.title);
        int which = -1;
        // A group is placed by the index of its title in groupTitles, searching only the first
        // five. A group whose title matches none of them is dropped.
        for (int i = 0; i < int(groupKeys.size()) && i < input.groupTitles.size(); ++i) {
            if (input.groupTitles.at(i) == title) {
                which = i;
                break;
            }
        }
        if (which < 0)
            continue;
        for (const MeasurementRow& row : group.rows) {
            json m = json::object();
            // Numbering runs across every group that shares a list. Two error groups with 2 and 1
            // rows give " E_1", " E_2", " E_3", each starting with the prefix's space.
            m["name"] = std::string(groupKeys[which].prefix) + std::to_string(lists[which].size() + 1);
            m["value"] = row.value;
            lists[which].push_back(std::move(m));
        }
    }
    for (int i = 0; i < int(groupKeys.size()); ++i) {
        // A list without rows adds no key. A list with rows becomes a one-element array under its
        // key, named by the title at the same index.
        if (lists[i].empty())
            continue;
        json g = json::object();
        g["name"] = input.groupTitles.value(i).toStdString();
        g["measurements"] = lists[i];
        data[groupKeys[i].key].push_back(std::move(g));
    }
    return data;
}
