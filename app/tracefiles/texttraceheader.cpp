#include "texttraceheader.h"

#include "constants.h"
#include "contourtrace.h"
#include "profiletrace.h"
#include "settings.h"
#include "wholetracechain.h"

#include <QDateTime>

namespace TextTraceHeader
{

namespace
{

QString g6(double v)
{
    return QString::number(v, 'g', 6);
}

double number(const Header& h, const char* key, double fallback)
{
    // The fallback passes through the same 6-digit text as a written value. A setting of 0.1234567
    // with no key in the header gives 0.123457, as a file written with that setting would.
    return h.value(QLatin1String(key), g6(fallback)).toDouble();
}

double currentCutoff()
{
    // The stored filter-length index selects the cut-off; value() gives a default value when that
    // index has no entry.
    return cutoffLengths.value(
        Settings::instance().read([](const Settings& s) { return s.spinbox_filter_length_index; }));
}

} // namespace

// A file is read on its source's task: the settings are read under their lock.
void applyProfile(ProfileTrace* t, const Header& h)
{
    Settings& s = Settings::instance();
    const Settings::Lock lock(s);
    // The default speed comes from the speed index: index 3 gives 3 × 0.25 + 0.25 = 1.
    t->speed = number(h, "speed", s.current_speed * 0.25 + 0.25);
    t->filter = number(h, "filter", currentCutoff());
    t->medianFilterValue = s.meadian_filter_value;
    t->medianFilterEnabled = s.meadian_filter;
}

void applyContour(ContourTrace* t, const Header& h)
{
    Settings& s = Settings::instance();
    const Settings::Lock lock(s);
    const QString pressing = h.value(QStringLiteral("needle_pressing"),
                                     s.needle_pressing != 0 ? QStringLiteral("d") : QStringLiteral("u"));
    // Only "u" means up (0); any other text, "d" or not, counts as pressed (1).
    t->needlePressing = pressing == QLatin1String("u") ? 0 : 1;
    t->toolHeadRadiusDown = number(h, "tool_head_radius_down", s.tool_head_radius_down);
    t->toolHeadRadiusUp = number(h, "tool_head_radius_up", s.tool_head_radius_up);
    t->doubleSidedProbeHigh = number(h, "double_sided_probe_high", s.double_sided_probe_high);
    t->needleBias = number(h, "needle_bias", s.needle_bias);
    t->rackPerpendicular = number(h, "rack_perpendicular", s.rack_prpendicular);
    t->xAxisCompressionRatio = number(h, "x_axis_compression_ratio", s.x_axis_compression_ratio);
    t->yAxisCompressionRatio = number(h, "y_axis_compression_ratio", s.y_axis_compression_ratio);
    t->displacementCoefficient = number(h, "displacement_coefficient", s.displacement_coefficient);
    t->roughnessRatio = number(h, "roughness_ratio", s.roughness_ratio);
    t->measurementMode =
        h.value(QStringLiteral("measurement_mode"), QString::number(s.measurement_mode)).toInt();
    // Only the exact text "1" marks prepared points; a missing key gives an empty string and so
    // false.
    t->preparedPoints = h.value(QStringLiteral("prepared_points")) == QLatin1String("1");
}

void applyInspectorAndDate(AbstractTrace* t, const Header& h)
{
    t->controllerName = h.value(QStringLiteral("controler_name"), QStringLiteral("no name")).toStdString();
    t->creationDate =
        QDateTime::fromString(h.value(QStringLiteral("creation_date"), QStringLiteral("01-01-1970 00:00:00")),
                              QStringLiteral("dd-MM-yyyy HH:mm:ss"));
}

void addAdditionalTraceChain(ProfileTrace* t)
{
    const Settings& s = Settings::instance();
    const Settings::Lock lock(s);
    // The processing choices are copied while the lock is held. The lock stays held until return,
    // across installProcessingChain.
    ProcessingControls controls;
    controls.median = s.meadian_filter;
    controls.medianWindow = s.meadian_filter_value;
    controls.threadAngle = s.thread_angle_compensation;
    controls.threadAngleDeg = s.thread_angle_compensation_value;
    controls.profileMode = s.profile_filter_mode;
    // Its own cut-off, from its section's header (or the settings' when the header has none).
    installProcessingChain(t, processingChain(AT_ADDITIONAL_TRACE, controls, t->filter));
}

} // namespace TextTraceHeader
