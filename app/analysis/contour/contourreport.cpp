// The contour window's report: data, picture and the save run.
#include "contourreport.h"

#include "contouranalisiswidget.h"
#include "contourreportdata.h"
#include "measurementtreewidget.h"
#include "plotwidget.h"
#include "reportfilename.h"
#include "reportsaving.h"
#include "settings.h"

nlohmann::json contourReportData(ContourAnalisisWidget* window)
{
    const Settings& s = Settings::instance();
    ContourReportInput in;
    in.date = QDateTime::currentDateTime();
    in.partName = window->partName();
    in.comment = window->comment();
    in.controllerName = s.current_controller_name;
    in.factoryName = s.factory_name;
    for (const AbstractTrace* t : window->shownTraces())
        if (t)
            in.traces.push_back(reportTraceInfo(t));
    if (MeasurementTreeWidget* tree = window->tree())
        in.groups = tree->exportGroups();
    return contourReportData(in);
}

QPixmap contourReportImage(ContourAnalisisWidget* window)
{
    PlotWidget* plot = window->plot();
    return plot ? plot->toPixmap(0, 0, 1.0) : QPixmap();
}

void saveContourReport(ContourAnalisisWidget* window, QWidget* parent)
{
    if (window->shownTraces().isEmpty()) {
        warnNoTracesForReport(parent);
        return;
    }
    const QString proposed =
        proposedReportName(Settings::instance().default_trace_file_name, QDateTime::currentDateTime());
    const QString file = askReportPath(parent, proposed);
    if (file.isEmpty())
        return;

    // Data and picture are taken on the window's thread; the report is made of them.
    window->enterReportMode();
    nlohmann::json data = contourReportData(window);
    const QList<QPixmap> pictures{contourReportImage(window)};
    window->leaveReportMode();
    writeReport(parent, file, QStringLiteral("reports/contour.md"), QStringLiteral("reports/contour_ref.odt"),
                pictures, std::move(data));
}
