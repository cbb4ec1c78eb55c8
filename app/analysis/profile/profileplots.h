#pragma once

#include <QMap>

class PlotWidget;
class QMouseEvent;
class TraceGraphsHolder;

// The profile window's three plots (profile, histogram, bearing ratio) as plain functions on
// the plots and the traces' plot objects: their look, the view fitted to the curves, the axis
// unit, the side plots' update and the level line a click on the ratio plot sets.
namespace ProfilePlots
{

using Holders = QMap<int, TraceGraphsHolder*>;

// Fonts, axes and tick formats; the side plots follow the profile plot's height range, and the
// x labels of a narrow plot are thinned so they never run into each other.
void setUp(PlotWidget* profile, PlotWidget* histogram, PlotWidget* ratio);
// The profile plot rescaled to its visible curves, widened by 5 % on each side, replotted; a
// flat trace gets a micrometre on each side of its height, and with no point shown the axes go
// back to a new plot's range.
void fitView(PlotWidget* profile);
// Tick suffixes of the setting "view/axis_unit" and the holders' unit (a holder whose unit
// stays is not refreshed: that would copy every point of every trace). Without `refresh` the
// holders whose unit changed are left for the caller to bring up to date (their curves built
// away from the window's thread).
void applyUnit(PlotWidget* profile, PlotWidget* histogram, PlotWidget* ratio, const Holders& holders,
               bool refresh = true);
// Histogram (of the visible curves) and bearing ratio of every holder, then both side plots,
// their percent axes inside 0 … 100 % (the bearing ratio's the whole scale).
void updateSidePlots(PlotWidget* histogram, PlotWidget* ratio, const Holders& holders, bool rLine, bool rFit,
                     bool points);
// A left click on the ratio plot puts the level line of the curve clicked there.
void setLevelAt(PlotWidget* profile, PlotWidget* ratio, const QMouseEvent* event);

} // namespace ProfilePlots
