#pragma once

#include "measurementexport.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

class AbstractTrace;

// What a report says about one trace: its id as the operator sees it (id + 1), the inspector
// who recorded it and when.
struct ReportTraceInfo {
    int shownId = 0;
    std::string author;
    QDateTime created;
};

ReportTraceInfo reportTraceInfo(const AbstractTrace* trace);

// Report date and trace dates: "dd-MM-yyyy HH:mm:ss", local time.
QString reportDateText(const QDateTime& when);

// Everything the contour report is made of, as read from a contour window.
struct ContourReportInput {
    QDateTime date;
    QString partName;
    QString controllerName;
    QString factoryName;
    QString comment;
    std::vector<ReportTraceInfo> traces;
    // The measurement tree's export, in tree order, each group with its report key and letter.
    std::vector<MeasurementGroup> groups;
};

// The contour report data: "date", "part_name", "controller_name", "factory_name", "comment",
// "traces" (each entry with the running list of the traces up to it) and, for every group with
// rows and a report key ("distances", "errors", "angles", "rads" or "roughness"), one object
// under that key with the group "name" (its title) and its "measurements", each named by its
// designation (" L_1", " α_2", ...: a blank, the group's letter, "_" and the row's number) with
// what it is, "measurement" (the row's measurement name: "Радиус", "Отклонение от чертежа
// «plate.dxf» (2)"), and the row's value text.
nlohmann::json contourReportData(const ContourReportInput& input);
