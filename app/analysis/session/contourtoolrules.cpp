/*
 * Maps a measurement type to its tool rule: values from the type table's row when the type has
 * one, otherwise only the two lay-flat types drop their measurements.
 */
#include "contourtoolrules.h"

ContourToolRule contourToolRule(int type)
{
    ContourToolRule rule;
    rule.keep = type != M_LAY_FLAT && type != M_LAY_FLAT_BY_TWO;
    if (const MeasurementTypeInfo* info = measurementTypeInfo(type)) {
        rule.keep = toolKeepsMeasurements(type);
        rule.snap = info->snaps;
        rule.parameter = info->parameter;
    }
    return rule;
}
