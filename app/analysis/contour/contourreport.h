#pragma once

#include <QList>
#include <QPixmap>
#include <QString>

#include <nlohmann/json.hpp>

class PlotWidget;
class QWidget;

// The one picture of the contour report: the plot at its current size, scale 1.
QPixmap contourReportImage(PlotWidget* plot);

// The file a contour report goes to, asked of the operator; empty when none was chosen, or
// when the tab has no traces (nothing to report, and it says so).
QString askContourReportFile(QWidget* parent, bool hasTraces);

// Writes the contour report of `data` and `pictures` into `file`.
void writeContourReport(QWidget* parent, const QString& file, const QList<QPixmap>& pictures,
                        nlohmann::json data);
