/*
 * One static table describes every measurement code, and the lookups below read it by code. Each
 * row sits at the index equal to its code, so measurementTypeInfo only bounds-checks the code and
 * indexes the array; the other functions go through it and give an empty or neutral answer for an
 * unknown code. treeGroupForType reads a row's tree group, and toolKeepsMeasurements reads it
 * through the row's reported type rather than its own code, so several codes can share the group
 * of one other row.
 */
#include "emeasurements.h"

namespace
{

using G = TreeGroup;
using S = MeasurementSelects;
using K = GeometryKind;
using P = ToolParameter;

// Names used by the table, several shared by more than one row: kCircleDeviation names the five
// circle-deviation rows, and kLevelling, kMeanHeight and kCircle two rows each. A name therefore
// does not identify a code: measurementTypeName(M_RDE) and measurementTypeName(M_RDE_FILTER) give
// the same text.
const QString kHeight = QStringLiteral("Высота");
const QString kMeanHeight = QStringLiteral("Ср. Высота");
const QString kLevelling = QStringLiteral("Выравнивание");
const QString kLineDeviation = QStringLiteral("Отклонение от прямой");
const QString kDrawingDeviation = QStringLiteral("Отклонение от чертежа");
const QString kCircleDeviation = QStringLiteral("Отклонение от окружности");
const QString kCircle = QStringLiteral("Окружность");

// One row per code, in code order: code, enumerator, class, family base, name, tree group,
// reference points, reported type, selection, value label placed, geometry, snapping, parameter,
// quantity kind, control, panel. "Радиус (A)" ends in a Latin A; "Угол (В)" and "Угол (Г)"
// in Cyrillic letters.
const MeasurementTypeInfo kTypes[] = {
    {M_VERTICAL_DISTANCE, "M_VERTICAL_DISTANCE", "VerticalDistanceMeasurment", "DistanceMeasurement", kHeight,
     G::Lengths, 2, 0, S::MarkerPoints, true, K::None, true, P::None, "height", "pushButtonVerticalDistance",
     "actionDistance"},
    {M_HORIZONTAL_DISTANCE, "M_HORIZONTAL_DISTANCE", "HorisontalDistanceMeasurment", "DistanceMeasurement",
     QStringLiteral("Длина"), G::Lengths, 2, 1, S::MarkerPoints, true, K::None, true, P::None, "length",
     "pushButtonHorisontalDistance", "actionDistance"},
    {M_DIRECT_DISTANCE, "M_DIRECT_DISTANCE", "DirectDistanceMeasurement", "DistanceMeasurement",
     QStringLiteral("Прямая"), G::Lengths, 2, 2, S::MarkerPoints, true, K::None, true, P::None, "length",
     "pushButtonDirectDistance", "actionDistance"},
    {M_VERTICAL_ANGLE, "M_VERTICAL_ANGLE", "VerticalAngleMeasurement", "AngleMeasurement",
     QStringLiteral("Угол (В)"), G::Angles, 1, 3, S::DataRanges, true, K::None, false, P::None,
     "angle-to-vertical", "pushButtonVHorizonAngle", "actionAngle"},
    {M_HORIZONTAL_ANGLE, "M_HORIZONTAL_ANGLE", "HorizontalAngleMeasurement", "AngleMeasurement",
     QStringLiteral("Угол (Г)"), G::Angles, 1, 4, S::DataRanges, true, K::None, false, P::None,
     "angle-to-horizontal", "pushButtonHHorizonAngle", "actionAngle"},
    {M_REGULAR_ANGLE, "M_REGULAR_ANGLE", "RegularAngleMeasurement", "AngleMeasurement",
     QStringLiteral("Угол"), G::Angles, 1, 5, S::DataRanges, true, K::None, false, P::None, "included-angle",
     "pushButtonDirectAngle", "actionAngle"},
    {M_REGULAR_RADIUS, "M_REGULAR_RADIUS", "RegularRadiusMeasurement", "CurvatureMeasurement",
     QStringLiteral("Радиус"), G::Radii, 1, 6, S::DataRanges, true, K::None, false, P::None, "radius",
     "pushButtonRadius", "actionRadius"},
    {M_ARCS_RADIUS, "M_ARCS_RADIUS", "ArcsRadiusMeasurement", "CurvatureMeasurement",
     QStringLiteral("Радиус (A)"), G::Radii, 1, 7, S::DataRanges, true, K::None, false, P::None, "radius",
     "pushButtonMultiRadius", "actionRadius"},
    {M_LAY_FLAT, "M_LAY_FLAT", "LayFlatMeasurement", "Measurement", kLevelling, G::None, 0, 8, S::DataRanges,
     true, K::None, false, P::None, "", "pushButtonlayFlat", "actionLayFlat"},
    {M_LAY_FLAT_BY_TWO, "M_LAY_FLAT_BY_TWO", "LayFlatByTwoMeasurement", "Measurement", kLevelling, G::None, 0,
     9, S::DataRanges, true, K::None, false, P::None, "", "pushButtonLayFlatByTwo", "actionLayFlat"},
    {M_MEAN_HEIGHT, "M_MEAN_HEIGHT", "MeanHeightMeasurement", "DistanceMeasurement", kMeanHeight, G::Lengths,
     2, 10, S::DataRanges, true, K::None, false, P::None, "height", "pushButtonMeanHeight", "actionDistance"},
    {M_RMSE, "M_RMSE", "RMSEMeasurement", "ErrorMeasurement", kLineDeviation, G::Deviations, 1, 11,
     S::DataRanges, true, K::None, false, P::None, "deviation", "pushButtonRMSE", "actionErrors"},
    {M_RDE, "M_RDE", "RDEMeasurement", "ErrorMeasurement", kCircleDeviation, G::Deviations, 1, 12,
     S::DataRanges, true, K::None, false, P::None, "deviation", "pushButtonRadiusError", "actionErrors"},
    {M_RDE_SPECIFIED, "M_RDE_SPECIFIED", "RDEMSpecified", "ErrorMeasurement", kCircleDeviation, G::Deviations,
     1, 12, S::DataRanges, true, K::None, false, P::InscribedRadius, "deviation", "pushButtonRDESpecified",
     "actionErrors"},
    {M_RDE_FILTER, "M_RDE_FILTER", "RadiusDisplacementFilterErrorMeasurement", "ErrorMeasurement",
     kCircleDeviation, G::Deviations, 1, 12, S::DataRanges, true, K::None, false, P::None, "deviation",
     "pushButtonRadiusErrorFilter", "actionErrors"},
    {M_RDE_BY_TWO_SEGMENT, "M_RDE_BY_TWO_SEGMENT", "RadiusDisplacementErrorMeasurementByTwoSegment",
     "ErrorMeasurement", kCircleDeviation, G::Deviations, -1, 12, S::DataRanges, true, K::None, false,
     P::SelectionCount, "deviation", "pushButtonRadiusErrorByTwoSegment", "actionErrors"},
    {M_RDE_FILTER_BY_TWO_SEGMENT, "M_RDE_FILTER_BY_TWO_SEGMENT", "RDEMFiterByTwoSegment", "ErrorMeasurement",
     kCircleDeviation, G::Deviations, -1, 12, S::DataRanges, true, K::None, false, P::SelectionCount,
     "deviation", "pushButtonRadiusErrorFilterMultypleSegments", "actionErrors"},
    {M_AVG_DIAMETER, "M_AVG_DIAMETER", "AvgDiametertMeasurement", "DistanceMeasurement", kMeanHeight,
     G::Lengths, 2, 17, S::DataRanges, true, K::None, false, P::None, "diameter", "actionAvgDiameter",
     nullptr},
    {M_RA, "M_RA", "RAMeasurement", "RoughnessMeasurement", QStringLiteral("Ra"), G::Roughness, 2, 18,
     S::DataRanges, true, K::None, false, P::None, "Ra", "pushButtonCalculateRA", "actionR"},
    {M_RZ, "M_RZ", "RZMeasurement", "RoughnessMeasurement", QStringLiteral("Rz"), G::Roughness, 2, 19,
     S::DataRanges, true, K::None, false, P::None, "Rz", "pushButtonCalculateRZ", "actionR"},
    {M_CIRCUMF_AG, "M_CIRCUMF_AG", "CircumfAGMeasurement", "CurvatureMeasurement", kCircle, G::ExtraGeometry,
     1, 20, S::DataRanges, false, K::Circle, false, P::None, "", "pushButtonCircumSelect",
     "actionCircumferenceAdditionalGeometry"},
    {M_CIRCUMF_AG_SPECIFIED, "M_CIRCUMF_AG_SPECIFIED", "CircumfAGSpecified", "CurvatureMeasurement", kCircle,
     G::ExtraGeometry, 1, 21, S::DataRanges, false, K::Circle, false, P::InscribedRadius, "",
     "pushButtonAGCircumSpecified", "actionCircumferenceAdditionalGeometry"},
    {M_CLICK_HORIZONTAL_LINE, "M_CLICK_HORIZONTAL_LINE", "ClickHorizontalLine", "ClickDistaceMeasurement",
     QStringLiteral("Горизонтальная прямая"), G::ExtraGeometry, 0, 22, S::ClickPoints, false,
     K::HorizontalLine, true, P::None, "", "pushButtonAddGeomHorizontalLine", "actionLineAdditionalGeometry"},
    {M_CLICK_VERTICAL_LINE, "M_CLICK_VERTICAL_LINE", "ClickVerticalLine", "ClickDistaceMeasurement",
     QStringLiteral("Вертикальная прямая"), G::ExtraGeometry, 0, 23, S::ClickPoints, false, K::VerticalLine,
     true, P::None, "", "pushButtonAddGeomVerticlaLine", "actionLineAdditionalGeometry"},
    {M_CLICK_DOUBLE_LINE, "M_CLICK_DOUBLE_LINE", "ClickDoubleLine", "ClickDistaceMeasurement",
     QStringLiteral("Прямая по двум точкам"), G::ExtraGeometry, 0, 24, S::ClickPoints, false, K::TwoPointLine,
     true, P::None, "", "pushButtonAddGeomDoubleClickLine", "actionLineAdditionalGeometry"},
    {M_CLICK_POINT, "M_CLICK_POINT", "ClickPoint", "ClickDistaceMeasurement",
     QStringLiteral("Точка на трассе"), G::ExtraGeometry, 1, 25, S::ClickPoints, false, K::None, false,
     P::None, "", "pushButtonAddGeomPoint", "actionLineAdditionalGeometry"},
    {M_MIDDLE_POINT, "M_MIDDLE_POINT", "MiddlePoint", "ClickDistaceMeasurement",
     QStringLiteral("Средняя точка"), G::ExtraGeometry, 1, 26, S::ClickPoints, false, K::None, true, P::None,
     "", "pushButtonAddGoemMiddlePoint", "actionLineAdditionalGeometry"},
    {M_THREAD, "M_THREAD", "Thread", "ClickDistaceMeasurement", QStringLiteral("Средний диаметр"),
     G::ExtraGeometry, 0, 27, S::ClickPoints, false, K::MeanLine, false, P::None, "",
     "pushButtonAddGeomThread", "actionLineAdditionalGeometry"},
    {M_FIND_MAX_POINT, "M_FIND_MAX_POINT", "FindMaxPoint", "AdditionalGeometrySelection",
     QStringLiteral("Точка максимума"), G::ExtraGeometry, 1, 28, S::DataRanges, true, K::None, false, P::None,
     "", "pushButtonFindMaxPoint", "actionLineAdditionalGeometry"},
    {M_FIND_MIN_POINT, "M_FIND_MIN_POINT", "FindMinPoint", "AdditionalGeometrySelection",
     QStringLiteral("Точка минимума"), G::ExtraGeometry, 1, 29, S::DataRanges, true, K::None, false, P::None,
     "", "pushButtonFindMinPoint", "actionLineAdditionalGeometry"},
    {M_TEXT_PLACEMENT, "M_TEXT_PLACEMENT", "Agtextplacement", "Measurement", QStringLiteral("Текст"),
     G::ExtraGeometry, 0, 30, S::Nothing, false, K::None, false, P::None, "", "pushButtonAddGeomText",
     "actionLineAdditionalGeometry"},
    {M_COMPARE_PLANE_DXF, "M_COMPARE_PLANE_DXF", "ComparePlaneDXF", "ComparePlaneMeasurement",
     QStringLiteral("Чертёж DXF"), G::ExtraGeometry, 0, 31, S::TraceThenDrawingPoint, true, K::None, false,
     P::None, "", "pushButtonDXFPlane", "actionDXF"},
    {M_ERROR_PLANE, "M_ERROR_PLANE", "ErrorPlane", "ErrorMeasurement", kDrawingDeviation, G::Deviations, 1,
     32, S::DataRanges, true, K::None, false, P::None, "deviation", "pushButtonErrorPlane", "actionDXF"},
};

// Checks only that there are as many rows as codes below M_NONE (33 rows here); it does not check
// that each row's code equals its index, so a row inserted or moved out of code order still
// compiles while every lookup from it on reads the wrong row.
static_assert(sizeof(kTypes) / sizeof(kTypes[0]) == M_NONE, "one row per code below M_NONE");

} // namespace

// Returns a pointer into the static table, valid for the whole run, or nullptr for an unknown
// code; every function below tests for nullptr before reading a field.
const MeasurementTypeInfo* measurementTypeInfo(int code)
{
    // M_NONE itself fails here: it is the count of codes, not a row.
    if (code < 0 || code >= M_NONE)
        return nullptr;
    return &kTypes[code];
}

// Only the two circle rows, the three click-line rows and the thread row carry a kind other than
// None; an unknown code also gives None, so a caller cannot tell it from a known code without
// geometry.
GeometryKind geometryKind(int type)
{
    const MeasurementTypeInfo* info = measurementTypeInfo(type);
    return info ? info->geometry : GeometryKind::None;
}

// An empty string for an unknown code.
QString measurementTypeName(int code)
{
    const MeasurementTypeInfo* info = measurementTypeInfo(code);
    return info ? info->name : QString();
}

// The tool's status prompt: the row's name, then an instruction chosen by its selection kind;
// M_RMSE (DataRanges) gives "Отклонение от прямой: выделите участок измерения". An unknown code
// gives an empty string.
QString measurementToolPrompt(int code)
{
    const MeasurementTypeInfo* info = measurementTypeInfo(code);
    if (!info)
        return QString();
    switch (info->selects) {
    case MeasurementSelects::MarkerPoints:
        return info->name + QStringLiteral(": укажите первую точку на трассе");
    case MeasurementSelects::DataRanges:
        return info->name + QStringLiteral(": выделите участок измерения");
    case MeasurementSelects::ClickPoints:
        return info->name + QStringLiteral(": укажите точку на графике");
    case MeasurementSelects::Nothing:
        return info->name + QStringLiteral(": щёлкните там, где поставить текст");
    case MeasurementSelects::TraceThenDrawingPoint:
        return info->name + QStringLiteral(": щёлкните по графику, чтобы выбрать файл чертежа");
    }
    // Reached only when selects holds a value outside the five enumerators handled above.
    return QString();
}

// A code whose row has no tree group (the two levelling rows) or that is unknown sets *known to
// false but still returns Lengths, so a caller always gets a usable group; known may be null when
// the flag is not needed.
TreeGroup treeGroupForType(int type, bool* known)
{
    const MeasurementTypeInfo* info = measurementTypeInfo(type);
    const TreeGroup group = info ? info->group : TreeGroup::None;
    if (known)
        *known = group != TreeGroup::None;
    // M_LAY_FLAT has G::None, so *known becomes false and Lengths comes back; M_RA gives Roughness
    // with *known true.
    return group == TreeGroup::None ? TreeGroup::Lengths : group;
}

// Whether a tool's measurements stay in the tree, judged by the group of the row its reportedType
// names rather than the code's own row: M_RDE_SPECIFIED (reported 12) takes M_RDE's Deviations and
// gives true, M_LAY_FLAT (reported 8, group None) gives false, and an unknown code gives false
// because known stays false.
bool toolKeepsMeasurements(int code)
{
    const MeasurementTypeInfo* info = measurementTypeInfo(code);
    bool known = false;
    if (info)
        treeGroupForType(info->reportedType, &known);
    return known;
}
