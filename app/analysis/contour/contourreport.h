#pragma once

#include <QList>
#include <QPixmap>
#include <QString>

#include <nlohmann/json.hpp>

#include <functional>
#include <vector>

class LabelBoard;
class PlotWidget;
class QWidget;

// The one picture of the contour report: the plot at its current size, scale 1.
QPixmap contourReportImage(PlotWidget* plot);

// Runs `steps` in order, each its own event of the calling (window's) thread, and returns after
// the last: the window answers between them (it is drawn, the window manager hears it), input
// held back meanwhile. A step may append more steps.
void runReportSteps(std::vector<std::function<void()>>& steps);

// Returns once every deviation band of `plot` shows its points (a long band is made on a
// worker): at once when they do, else after the last build ends, the window answering
// meanwhile, input held back.
void waitForReportBands(PlotWidget* plot);

// The labels of `board` with no free place settled for a picture about to be taken again: by the
// board's own slices while the plot is shown (the window answers meanwhile, input held back),
// else at once. True when the picture is to be drawn again.
bool settleReportLabels(LabelBoard* board);

// The file a contour report goes to, asked of the operator; empty when none was chosen, or
// when the tab has no traces (nothing to report, and it says so).
QString askContourReportFile(QWidget* parent, bool hasTraces);

// Writes the contour report of `data` and `pictures` into `file`.
void writeContourReport(QWidget* parent, const QString& file, const QList<QPixmap>& pictures,
                        nlohmann::json data);
