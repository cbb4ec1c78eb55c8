#pragma once

#include <QPixmap>

#include <nlohmann/json.hpp>

class ContourAnalisisWidget;

// The contour report data of a window: its part name, comment, shown traces and the rows of its
// measurement tree (see contourReportData in contourreportdata.h).
nlohmann::json contourReportData(ContourAnalisisWidget* window);

// The one picture of the contour report: the window's plot at its current size, scale 1.
QPixmap contourReportImage(ContourAnalisisWidget* window);
