#pragma once

#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <vector>

class AbstractTrace;

// One row of trace information of the profile report.
struct ProfileReportTraceRow {
    std::string controllerName;
    // Last minus first raw x, µm; empty for a trace without points.
    std::optional<double> lengthUm;
    double speed = 0.0;
    QDateTime created;
    // The trace's name as its entry in the trace list reads: the file's name for the main
    // trace, "Доп. трасса N" for a repeat.
    QString name;
    // The trace's own cut-off, µm.
    double cutoffUm = 0.0;
};

struct ProfileReportInput {
    // False for a contour trace: the report then holds only its picture.
    bool isProfile = true;
    QString factoryName;
    QString detailName;
    // The shown parameters in display order with the head trace's result texts.
    QList<QPair<QString, QString>> params;
    // The head trace first, then its additional traces.
    std::vector<ProfileReportTraceRow> rows;
    // The cut-off the parameters were computed with (the head trace's own), µm.
    double cutoffUm = 0.0;
    // The median filter the parameters were computed with: its window in points, 0 when off.
    int medianWindow = 0;
};

// "factory_name", "detail_name", "median_filter" (the median setting of the parameters), "filter"
// (the cut-off of the parameters), "params" ([{"params": [{"name", "value"}, ...]}], or [null]
// with no shown parameter) and "traces_data" ([{"trace_data": [rows]}]: each row's "name", its
// own "filter", "trace_length" with four decimals in mm as the window writes it, "speed",
// "controler_name" and "creation_date"); null for a contour trace.
nlohmann::json profileReportData(const ProfileReportInput& input);

// The median setting as the protocol states it: "окно N точек" (the noun agreeing with N: "окно
// 3 точки"), or "выключен" for 0.
QString medianFilterText(int window);

// The head of a trace group: the trace, or for an additional trace the profile trace it
// belongs to (the trace itself when that is gone).
AbstractTrace* reportHeadTrace(AbstractTrace* trace);
const AbstractTrace* reportHeadTrace(const AbstractTrace* trace);

// The input read from the settings and the head of `trace`'s group. The parameters are recomputed
// with the head's own cut-off and median settings, so the protocol states exactly the settings
// its numbers were computed with (the instrument panel's cut-off may differ from a trace's).
ProfileReportInput profileReportInput(AbstractTrace* trace);
