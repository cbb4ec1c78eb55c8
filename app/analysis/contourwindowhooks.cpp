// The contour window's report and calibration handlers. The report goes through the report
// generator, the calibration through the calibration dialog's store; until those are wired,
// the window offers neither.
#include "contouranalisiswidget.h"

#include <QDebug>

void ContourAnalisisWidget::saveReport(QWidget* parent)
{
    Q_UNUSED(parent)
    qDebug() << "contour report not available";
}

void ContourAnalisisWidget::calibrationDataValueChangedManually(double val)
{
    Q_UNUSED(val)
    calibrationSaved = false;
}

void ContourAnalisisWidget::saveCalibration()
{
    calibrationSaved = true;
    emit closeDialogCalibration();
}

void ContourAnalisisWidget::saveCalibrationAs()
{
    calibrationSaved = true;
    emit closeDialogCalibration();
}

void ContourAnalisisWidget::discardCalibration()
{
    calibrationSaved = true;
    emit closeDialogCalibration();
}
