// The contour window's report: its picture, the file question and the writing.
#include "contourreport.h"

#include "labelboard.h"
#include "plotwidget.h"
#include "reportfilename.h"
#include "reportsaving.h"
#include "settings.h"

#include <QDateTime>

QPixmap contourReportImage(PlotWidget* plot)
{
    if (!plot)
        return QPixmap();
    // Drawn at the picture's layout, the labels with no free place look for one at once (not
    // once the window rests) and the picture is drawn again with them placed.
    QPixmap picture = plot->toPixmap(0, 0, 1.0);
    if (LabelBoard::of(plot)->settleNow())
        picture = plot->toPixmap(0, 0, 1.0);
    return picture;
}

QString askContourReportFile(QWidget* parent, bool hasTraces)
{
    if (!hasTraces) {
        warnNoTracesForReport(parent);
        return QString();
    }
    const QString proposed =
        proposedReportName(Settings::instance().default_trace_file_name, QDateTime::currentDateTime());
    return askReportPath(parent, proposed);
}

void writeContourReport(QWidget* parent, const QString& file, const QList<QPixmap>& pictures,
                        nlohmann::json data)
{
    writeReport(parent, file, QStringLiteral("reports/contour.md"), QStringLiteral("reports/contour_ref.odt"),
                pictures, std::move(data));
}
