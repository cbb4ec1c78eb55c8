#include "contourtoolrules.h"

#include "emeasurements.h"

ContourToolRule contourToolRule(int type)
{
    ContourToolRule rule;
    rule.keep = type != M_LAY_FLAT && type != M_LAY_FLAT_BY_TWO;
    rule.snap = type == M_VERTICAL_DISTANCE || type == M_HORIZONTAL_DISTANCE || type == M_DIRECT_DISTANCE ||
                type == M_CLICK_HORIZONTAL_LINE || type == M_CLICK_VERTICAL_LINE ||
                type == M_CLICK_DOUBLE_LINE || type == M_MIDDLE_POINT;
    if (type == M_RDE_BY_TWO_SEGMENT || type == M_RDE_FILTER_BY_TWO_SEGMENT)
        rule.parameter = ContourToolRule::Parameter::SelectionCount;
    else if (type == M_RDE_SPECIFIED || type == M_CIRCUMF_AG_SPECIFIED)
        rule.parameter = ContourToolRule::Parameter::InscribedRadius;
    return rule;
}
