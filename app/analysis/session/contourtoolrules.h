#pragma once

#include "emeasurements.h"

// What choosing a tool of the contour window means, read from its row of the type table
// (emeasurements.h): whether its measurements are kept (the levelling tools make none to keep),
// whether the cursor snaps onto reference points while it is chosen, and which parameter it
// asks for first.
struct ContourToolRule {
    using Parameter = ToolParameter;
    bool keep = true;
    bool snap = false;
    Parameter parameter = Parameter::None;
};

ContourToolRule contourToolRule(int type);
