#pragma once

#include <QHash>
#include <QString>

class AbstractTrace;
class ContourTrace;
class ProfileTrace;

// Puts the header values of a trace text file into a trace; a missing key takes its default
// from the settings store (numbers with 6 significant digits, as the writer writes them).
namespace TextTraceHeader
{

using Header = QHash<QString, QString>;

// "speed", "filter" and the median settings of the settings store.
void applyProfile(ProfileTrace* trace, const Header& header);
// "needle_pressing", the nine calibration values, "measurement_mode" and "prepared_points".
void applyContour(ContourTrace* trace, const Header& header);
// "controler_name" (default "no name") and "creation_date" (default 01-01-1970 00:00:00;
// text that does not match "dd-MM-yyyy HH:mm:ss" gives an invalid date-time).
void applyInspectorAndDate(AbstractTrace* trace, const Header& header);
// The whole-trace chain of a repeat measurement read from a file: the one chain of every trace
// (wholetracechain.h) for the processing choices of the settings store and the repeat's own
// cut-off (applyProfile first).
void addAdditionalTraceChain(ProfileTrace* trace);

} // namespace TextTraceHeader
