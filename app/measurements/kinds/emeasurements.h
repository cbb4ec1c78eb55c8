#pragma once

#include <QString>

// The measurement tools and types. The code chooses the class in the measurement factory and
// the group of the measurement tree; M_NONE means no tool and has no class.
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

// Groups of the measurement tree.
enum class MeasurementTreeGroup { None, Lengths, Angles, Radii, Deviations, Roughness, ExtraGeometry };

// What a finished element of a type is to the derived geometry (intersections, equidistants):
// a circle, one of the four line kinds, or nothing that meets anything.
enum class GeometryKind { None, Circle, HorizontalLine, VerticalLine, TwoPointLine, MeanLine };

// What the operator selects for a measurement of a type.
enum class MeasurementSelects { MarkerPoints, DataRanges, ClickPoints, Nothing, TraceThenDrawingPoint };

// One row of the type table.
struct MeasurementTypeInfo {
    E_MEASUREMENTS code;
    const char* enumerator; // "M_VERTICAL_DISTANCE"
    const char* className;  // the class the factory builds
    const char* familyBase; // its family base ("Measurement" for direct subclasses)
    QString name;           // Measurement::name of its instances
    MeasurementTreeGroup group;
    int reperPoints;  // reference points at creation; -1: the chosen selection count
    int reportedType; // Measurement::type of its instances (12 for the radial deviations)
    MeasurementSelects selects;
    bool placesValueLabel; // the placeValueLabel flag as the class leaves it
    GeometryKind geometry = GeometryKind::None;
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
// The tree group a measurement of type `type` goes to; types outside the table and the codes
// that never reach the tree (8, 9, 13) fall back to the lengths group.
MeasurementTreeGroup measurementTreeGroup(int type);
// Title of a tree group as the tree shows it ("ДЛИНЫ", "УГЛЫ", "РАДИУСЫ", "ОТКЛОНЕНИЯ",
// "ШЕРОХОВАТОСТИ", "ДОП. ГЕОМЕТРИИ"); empty for None.
QString measurementTreeGroupTitle(MeasurementTreeGroup group);
