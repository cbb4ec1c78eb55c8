/*
 * Builds the measurement object for a tool code from a context carrying the plot, the trace count,
 * the parent window and a text parameter. Where a tool needs it, that parameter is read either as
 * a radius or as a selection count. Each switch case picks a class together with the constructor
 * arguments it takes. Most get the plot and the trace count and a few only the plot. The text and
 * drawing tools also get the window, and the lay-flat-by-two tool gets the angle and centre
 * pointers the caller keeps.
 */
#include "measurementfactory.h"

#include "additionalgeometryselection.h"
#include "agtextplacement.h"
#include "anglemeasurement.h"
#include "arcsradiusmeasurement.h"
#include "avgdiametertmeasurement.h"
#include "circumfagmeasurement.h"
#include "circumfagspecified.h"
#include "clicklines.h"
#include "clickpoint.h"
#include "compareplanedxf.h"
#include "directdistancemeasurement.h"
#include "emeasurements.h"
#include "errorplane.h"
#include "findmaxpoint.h"
#include "findminpoint.h"
#include "horisontaldistancemeasurment.h"
#include "layflatmeasurement.h"
#include "meanheightmeasurement.h"
#include "middlepoint.h"
#include "radiusdisplacementbytwosegment.h"
#include "rameasurement.h"
#include "rdemeasurement.h"
#include "rdemspecified.h"
#include "regularradiusmeasurement.h"
#include "rmsemeasurement.h"
#include "rzmeasurement.h"
#include "threadmeasurement.h"
#include "verticaldistancemeasurment.h"

#include <QLocale>

#include <cmath>

double toolRadius(const QString& parameter)
{
    const QString text = parameter.trimmed();
    bool ok = false;
    // The C locale is tried first and the Russian one second, so both "2.5" and "2,5" give 2.5
    // after trimming; text matching neither gives 0.0.
    double value = text.toDouble(&ok);
    if (!ok)
        value = QLocale(QLocale::Russian).toDouble(text, &ok);
    // A parsed but non-finite value is treated like unparsable text.
    if (!ok || !std::isfinite(value))
        return 0.0;
    return value;
}

int toolSelectionCount(const QString& parameter)
{
    bool ok = false;
    // Decimal only: " 12 " gives 12, while "-3", "1.5" and an empty text all give 0.
    const int count = parameter.trimmed().toInt(&ok, 10);
    if (!ok || count < 0)
        return 0;
    return count;
}

Measurement* createMeasurementOfType(int code, const MeasurementContext& c)
{
    PlotWidget* p = c.plot;
    const int n = c.traceCount;
    // A null return is the only sign of a code without a class; no case throws or logs.
    switch (code) {
    case M_VERTICAL_DISTANCE:
        return new VerticalDistanceMeasurment(p);
    case M_HORIZONTAL_DISTANCE:
        return new HorisontalDistanceMeasurment(p);
    case M_DIRECT_DISTANCE:
        return new DirectDistanceMeasurement(p);
    case M_VERTICAL_ANGLE:
        return new VerticalAngleMeasurement(p, n);
    case M_HORIZONTAL_ANGLE:
        return new HorizontalAngleMeasurement(p, n);
    case M_REGULAR_ANGLE:
        return new RegularAngleMeasurement(p, n);
    case M_REGULAR_RADIUS:
        return new RegularRadiusMeasurement(p, n);
    case M_ARCS_RADIUS:
        return new ArcsRadiusMeasurement(p, n);
    case M_LAY_FLAT:
        return new LayFlatMeasurement(p, n);
    case M_LAY_FLAT_BY_TWO:
        // The two pointers are passed as they are, so a context left at its defaults hands null
        // pointers to this constructor.
        return new LayFlatByTwoMeasurement(p, n, c.layFlatAngle, c.layFlatCenter);
    case M_MEAN_HEIGHT:
        return new MeanHeightMeasurement(p, n);
    case M_RMSE:
        return new RMSEMeasurement(p, n);
    case M_RDE:
        return new RDEMeasurement(p, n);
    case M_RDE_SPECIFIED:
        return new RDEMSpecified(p, n, toolRadius(c.parameter));
    case M_RDE_FILTER:
        return new RadiusDisplacementFilterErrorMeasurement(p, n);
    case M_RDE_BY_TWO_SEGMENT:
        return new RadiusDisplacementErrorMeasurementByTwoSegment(p, n, toolSelectionCount(c.parameter));
    case M_RDE_FILTER_BY_TWO_SEGMENT:
        return new RDEMFiterByTwoSegment(p, n, toolSelectionCount(c.parameter));
    case M_AVG_DIAMETER:
        return new AvgDiametertMeasurement(p);
    case M_RA:
        return new RAMeasurement(p, n);
    case M_RZ:
        return new RZMeasurement(p, n);
    case M_CIRCUMF_AG:
        return new CircumfAGMeasurement(p, n);
    case M_CIRCUMF_AG_SPECIFIED:
        return new CircumfAGSpecified(p, n, toolRadius(c.parameter));
    case M_CLICK_HORIZONTAL_LINE:
        return new ClickHorizontalLine(p, n);
    case M_CLICK_VERTICAL_LINE:
        return new ClickVerticalLine(p, n);
    case M_CLICK_DOUBLE_LINE:
        return new ClickDoubleLine(p, n);
    case M_CLICK_POINT:
        return new ClickPoint(p, n);
    case M_MIDDLE_POINT:
        return new MiddlePoint(p, n);
    case M_THREAD:
        return new Thread(p, n);
    case M_FIND_MAX_POINT:
        return new FindMaxPoint(p, n);
    case M_FIND_MIN_POINT:
        return new FindMinPoint(p, n);
    case M_TEXT_PLACEMENT:
        return new Agtextplacement(c.window, p);
    case M_COMPARE_PLANE_DXF:
        return new ComparePlaneDXF(c.window, p, n);
    case M_ERROR_PLANE:
        return new ErrorPlane(p, n);
    default:
        return nullptr;
    }
}
