#include "contourtools.h"
#include "ui_contouranalisiswidget.h"

QList<ContourToolBinding> contourToolBindings(Ui::ContourAnalisisWidget* ui)
{
    return {
        {ui->actionLayFlat, ui->pushButtonlayFlat, M_LAY_FLAT},
        {ui->actionLayFlat, ui->pushButtonLayFlatByTwo, M_LAY_FLAT_BY_TWO},
        {ui->actionDistance, ui->pushButtonHorisontalDistance, M_HORIZONTAL_DISTANCE},
        {ui->actionDistance, ui->pushButtonVerticalDistance, M_VERTICAL_DISTANCE},
        {ui->actionDistance, ui->pushButtonDirectDistance, M_DIRECT_DISTANCE},
        {ui->actionDistance, ui->pushButtonMeanHeight, M_MEAN_HEIGHT},
        {ui->actionAngle, ui->pushButtonDirectAngle, M_REGULAR_ANGLE},
        {ui->actionAngle, ui->pushButtonHHorizonAngle, M_HORIZONTAL_ANGLE},
        {ui->actionAngle, ui->pushButtonVHorizonAngle, M_VERTICAL_ANGLE},
        {ui->actionRadius, ui->pushButtonRadius, M_REGULAR_RADIUS},
        {ui->actionRadius, ui->pushButtonMultiRadius, M_ARCS_RADIUS},
        {ui->actionErrors, ui->pushButtonRMSE, M_RMSE},
        {ui->actionErrors, ui->pushButtonRadiusError, M_RDE},
        {ui->actionErrors, ui->pushButtonRDESpecified, M_RDE_SPECIFIED},
        {ui->actionErrors, ui->pushButtonRadiusErrorFilter, M_RDE_FILTER},
        {ui->actionErrors, ui->pushButtonRadiusErrorByTwoSegment, M_RDE_BY_TWO_SEGMENT},
        {ui->actionErrors, ui->pushButtonRadiusErrorFilterMultypleSegments, M_RDE_FILTER_BY_TWO_SEGMENT},
        {ui->actionR, ui->pushButtonCalculateRA, M_RA},
        {ui->actionR, ui->pushButtonCalculateRZ, M_RZ},
        {ui->actionCircumferenceAdditionalGeometry, ui->pushButtonCircumSelect, M_CIRCUMF_AG},
        {ui->actionCircumferenceAdditionalGeometry, ui->pushButtonAGCircumSpecified, M_CIRCUMF_AG_SPECIFIED},
        {ui->actionLineAdditionalGeometry, ui->pushButtonAddGeomHorizontalLine, M_CLICK_HORIZONTAL_LINE},
        {ui->actionLineAdditionalGeometry, ui->pushButtonAddGeomVerticlaLine, M_CLICK_VERTICAL_LINE},
        {ui->actionLineAdditionalGeometry, ui->pushButtonAddGeomDoubleClickLine, M_CLICK_DOUBLE_LINE},
        {ui->actionLineAdditionalGeometry, ui->pushButtonAddGeomPoint, M_CLICK_POINT},
        {ui->actionLineAdditionalGeometry, ui->pushButtonAddGoemMiddlePoint, M_MIDDLE_POINT},
        {ui->actionLineAdditionalGeometry, ui->pushButtonAddGeomThread, M_THREAD},
        {ui->actionLineAdditionalGeometry, ui->pushButtonFindMaxPoint, M_FIND_MAX_POINT},
        {ui->actionLineAdditionalGeometry, ui->pushButtonFindMinPoint, M_FIND_MIN_POINT},
        {ui->actionLineAdditionalGeometry, ui->pushButtonAddGeomText, M_TEXT_PLACEMENT},
        {ui->actionDXF, ui->pushButtonDXFPlane, M_COMPARE_PLANE_DXF},
        {ui->actionDXF, ui->pushButtonErrorPlane, M_ERROR_PLANE},
    };
}

QList<QPair<QAction*, QFrame*>> contourToolPanels(Ui::ContourAnalisisWidget* ui)
{
    return {
        {ui->actionScale, ui->frameScale},
        {ui->actionLayFlat, ui->frameLayFlat},
        {ui->actionDistance, ui->frameDistance},
        {ui->actionAngle, ui->frameAngle},
        {ui->actionRadius, ui->frameRadius},
        {ui->actionErrors, ui->frameErrors},
        {ui->actionR, ui->frameR},
        {ui->actionCircumferenceAdditionalGeometry, ui->frameAddGeomCircumference},
        {ui->actionLineAdditionalGeometry, ui->frameAddGeomLine},
        {ui->actionDXF, ui->frameDXF},
    };
}

QList<QPushButton*> contourToolButtons(Ui::ContourAnalisisWidget* ui)
{
    return {ui->pushButtonPAN,
            ui->pushButtonScaleX,
            ui->pushButtonScaleY,
            ui->pushButtonlayFlat,
            ui->pushButtonLayFlatByTwo,
            ui->pushButtonRST,
            ui->pushButtonHorisontalDistance,
            ui->pushButtonVerticalDistance,
            ui->pushButtonDirectDistance,
            ui->pushButtonMeanHeight,
            ui->pushButtonDirectAngle,
            ui->pushButtonHHorizonAngle,
            ui->pushButtonVHorizonAngle,
            ui->pushButtonRadius,
            ui->pushButtonMultiRadius,
            ui->pushButtonRMSE,
            ui->pushButtonRadiusError,
            ui->pushButtonRDESpecified,
            ui->pushButtonRadiusErrorFilter,
            ui->pushButtonRadiusErrorByTwoSegment,
            ui->pushButtonRadiusErrorFilterMultypleSegments,
            ui->pushButtonCalculateRA,
            ui->pushButtonCalculateRZ,
            ui->pushButtonAddGeomHorizontalLine,
            ui->pushButtonAddGeomVerticlaLine,
            ui->pushButtonAddGeomDoubleClickLine,
            ui->pushButtonAddGeomPoint,
            ui->pushButtonAddGoemMiddlePoint,
            ui->pushButtonFindMaxPoint,
            ui->pushButtonFindMinPoint,
            ui->pushButtonAddGeomThread,
            ui->pushButtonAddGeomText,
            ui->pushButtonCircumSelect,
            ui->pushButtonAGCircumSpecified,
            ui->pushButtonDXFPlane,
            ui->pushButtonErrorPlane};
}

QList<QAction*> contourToolActions(Ui::ContourAnalisisWidget* ui)
{
    return {ui->actionDistance,
            ui->actionErrors,
            ui->actionRadius,
            ui->actionAngle,
            ui->actionAvgDiameter,
            ui->actionScale,
            ui->actionLayFlat,
            ui->actionR,
            ui->actionLineAdditionalGeometry,
            ui->actionCircumferenceAdditionalGeometry,
            ui->actionDXF};
}
