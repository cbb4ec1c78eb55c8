#pragma once

#include <QPixmap>

#include <nlohmann/json.hpp>

class ContourAnalisisWidget;
class QWidget;

// The contour report data of a window: its part name, comment, shown traces and the rows of its
// measurement tree (see contourReportData in contourreportdata.h).
nlohmann::json contourReportData(ContourAnalisisWidget* window);

// The one picture of the contour report: the window's plot at its current size, scale 1.
QPixmap contourReportImage(ContourAnalisisWidget* window);

// The window's report saved: asks for the file (a window without traces has nothing to
// report and says so), then writes the report of its data and picture.
void saveContourReport(ContourAnalisisWidget* window, QWidget* parent);
