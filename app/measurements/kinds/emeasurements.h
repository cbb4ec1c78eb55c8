#pragma once

#include "treegroups.h"

#include <QString>

// The measurement tools and types. The code chooses the class in the measurement factory and
// the group of the measurement tree; M_NONE means no tool and has no class. Everything else
// known of a kind is its row of the type table below.
enum E_MEASUREMENTS {
    M_VERTICAL_DISTANCE = 0,
    M_HORIZONTAL_DISTANCE = 1,
    M_DIRECT_DISTANCE = 2,
    M_VERTICAL_ANGLE = 3,
    M_HORIZONTAL_ANGLE = 4,
    M_REGULAR_ANGLE = 5,
    M_REGULAR_RADIUS = 6,
    M_ARCS_RADIUS = 7,
    M_LAY_FLAT = 8,
    M_LAY_FLAT_BY_TWO = 9,
    M_MEAN_HEIGHT = 10,
    M_RMSE = 11,
    M_RDE = 12,
    M_RDE_SPECIFIED = 13,
    M_RDE_FILTER = 14,
    M_RDE_BY_TWO_SEGMENT = 15,
    M_RDE_FILTER_BY_TWO_SEGMENT = 16,
    M_AVG_DIAMETER = 17,
    M_RA = 18,
    M_RZ = 19,
    M_CIRCUMF_AG = 20,
    M_CIRCUMF_AG_SPECIFIED = 21,
    M_CLICK_HORIZONTAL_LINE = 22,
    M_CLICK_VERTICAL_LINE = 23,
    M_CLICK_DOUBLE_LINE = 24,
    M_CLICK_POINT = 25,
    M_MIDDLE_POINT = 26,
    M_THREAD = 27,
    M_FIND_MAX_POINT = 28,
    M_FIND_MIN_POINT = 29,
    M_TEXT_PLACEMENT = 30,
    M_COMPARE_PLANE_DXF = 31,
    M_ERROR_PLANE = 32,
    M_NONE = 33
};

// What a finished element of a type is to the derived geometry (intersections, equidistants):
// a circle, one of the four line kinds, or nothing that meets anything.
enum class GeometryKind { None, Circle, HorizontalLine, VerticalLine, TwoPointLine, MeanLine };

// What the operator selects for a measurement of a type.
enum class MeasurementSelects { MarkerPoints, DataRanges, ClickPoints, Nothing, TraceThenDrawingPoint };

// The parameter a tool asks for when it is chosen, before its first measurement.
enum class ToolParameter { None, SelectionCount, InscribedRadius };

// One row of the type table: the one description of a kind. The factory builds its class, the
// tree files it, the contour window binds its control and the views average its quantity, all
// from here.
struct MeasurementTypeInfo {
    E_MEASUREMENTS code;
    const char* enumerator; // "M_VERTICAL_DISTANCE"
    const char* className;  // the class the factory builds
    const char* familyBase; // its family base ("Measurement" for direct subclasses)
    QString name;           // Measurement::name of its instances
    // The tree group a Measurement::type of this code selects; None for the levelling, which is
    // never kept. Code 13 keeps its deviations group although its instances report 12.
    TreeGroup group;
    int reperPoints;  // reference points at creation; -1: the chosen selection count
    int reportedType; // Measurement::type of its instances (12 for the radial deviations)
    MeasurementSelects selects;
    bool placesValueLabel; // the placeValueLabel flag as the class leaves it
    GeometryKind geometry;
    bool snaps;              // the cursor snaps onto reference points while the tool is chosen
    ToolParameter parameter; // what the tool asks for first
    const char* quantity;    // the kind of quantity of its value ("height", "Ra"); "" for none
    const char* control;     // object name of the form's control that chooses the tool
    const char* panel;       // the action of the tool panel holding the control; null when the
                             // control is an action of its own
};

// The row of a code 0 … 32; null for M_NONE and any other value.
const MeasurementTypeInfo* measurementTypeInfo(int code);
// The geometry kind of a measurement of `type` (its Measurement::type); None outside the table.
GeometryKind geometryKind(int type);
// Name text of a code; empty outside the table.
QString measurementTypeName(int code);
// What a tool waits for from the moment it is chosen, for the status bar: the type's name and
// its first step ("Высота: укажите первую точку на трассе"); empty for M_NONE and any other value.
QString measurementToolPrompt(int code);
// The tree group a measurement of type `type` (its Measurement::type) goes to; `known` is set
// false for a type that has no group (outside the table, or levelling), which falls back to the
// lengths group.
TreeGroup treeGroupForType(int type, bool* known = nullptr);
// Whether the measurements a tool makes are kept: the tree has a group for the type they
// report (the levelling tools make none to keep).
bool toolKeepsMeasurements(int code);
