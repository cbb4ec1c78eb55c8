#include "contourcalibration.h"
#include "ui_contouranalisiswidget.h"

#include "consoleselectdialog.h"
#include "constants.h"
#include "contourtrace.h"
#include "settings.h"

#include <QCheckBox>
#include <QDoubleSpinBox>

ContourCalibration::ContourCalibration(QWidget* window, Ui::ContourAnalisisWidget* form)
    : QObject(window), ui(form), window(window),
      baseline(ContourCalibrationValues::fromSettings(Settings::instance()))
{
}

void ContourCalibration::setUpForm(bool developerMode)
{
    if (!developerMode) {
        for (QWidget* w :
             QList<QWidget*>{ui->xAxisCompressionRatioLabel, ui->xAxisCompressionRatioSpinBox,
                             ui->yAxisCompressionRatioLabel, ui->yAxisCompressionRatioSpinBox,
                             ui->displacementCoefficientLabel, ui->displacementCoefficientSpinBox,
                             ui->enableGaussFilterCheckBox, ui->enableRadiusEliminationCheckBox,
                             ui->rackPerpendicularLabel, ui->rackPerpendicularSpinBox})
            w->hide();
    }
    fillFields();
    for (QWidget* w : QList<QWidget*>{
             ui->downHeadRadiusSpinBox, ui->downHeadRadiusLable, ui->upperHeadRadiusLable,
             ui->upperHeadRadiusSpinBox, ui->doubleSidedProbeHighLabel, ui->doubleSidedProbeHighSpinBox,
             ui->needleBiasLabel, ui->needleBiasSpinBox, ui->roughnessRatioLabel, ui->roughnessRatioSpinBox,
             ui->roughnessReferenceValueLabel, ui->roughnessReferenceValueSpinBox,
             ui->referenceBallRadiusSpinBox, ui->referenceBallRadiusLabel, ui->calibrationRoughnessPushButton,
             ui->calibrationCirclePushButton})
        w->hide();
    connectFields();
}

void ContourCalibration::setTraces(const QVector<AbstractTrace*>& shown)
{
    traces = shown;
    if (shown.isEmpty() || !shown.first() || shown.first()->getType() == AT_PROFILE)
        return;
    bool down = false, up = false;
    for (AbstractTrace* trace : shown) {
        auto* contour = dynamic_cast<ContourTrace*>(trace);
        if (!contour)
            continue;
        if (contour->needlePressing == 1) {
            down = true;
            ui->downHeadRadiusLable->show();
            ui->downHeadRadiusSpinBox->show();
        } else {
            up = true;
            ui->upperHeadRadiusLable->show();
            ui->upperHeadRadiusSpinBox->show();
        }
        if (trace->getType() == AT_CONTOUR_PROFILE) {
            ui->roughnessRatioLabel->show();
            ui->roughnessRatioSpinBox->show();
        }
    }
    if (down && up) {
        for (QWidget* w : QList<QWidget*>{ui->needleBiasLabel, ui->needleBiasSpinBox,
                                          ui->doubleSidedProbeHighLabel, ui->doubleSidedProbeHighSpinBox})
            w->show();
    }
}

void ContourCalibration::fillFields()
{
    const Settings& s = Settings::instance();
    ContourCalibrationValues v = ContourCalibrationValues::fromSettings(s);
    // The current console's stored set, when there is one, for the probe arm's values.
    v.takeConsoleVector(s.consoleCalibrations.value(s.current_console));
    ui->downHeadRadiusSpinBox->setValue(v.toolHeadRadiusDown);
    ui->upperHeadRadiusSpinBox->setValue(v.toolHeadRadiusUp);
    ui->doubleSidedProbeHighSpinBox->setValue(v.doubleSidedProbeHigh);
    ui->needleBiasSpinBox->setValue(v.needleBias);
    ui->roughnessRatioSpinBox->setValue(v.roughnessRatio);
    ui->rackPerpendicularSpinBox->setValue(v.rackPerpendicular);
    ui->referenceBallRadiusSpinBox->setValue(v.referenceBallRadius);
    ui->roughnessReferenceValueSpinBox->setValue(v.roughnessReferenceValue);
    ui->xAxisCompressionRatioSpinBox->setValue(v.xAxisCompressionRatio);
    ui->yAxisCompressionRatioSpinBox->setValue(v.yAxisCompressionRatio);
    ui->displacementCoefficientSpinBox->setValue(v.displacementCoefficient);
    ui->enableRadiusEliminationCheckBox->setChecked(v.radiusEliminationDisabled);
    ui->enableGaussFilterCheckBox->setChecked(v.gaussFilterDisabled);
}

void ContourCalibration::connectFields()
{
    for (QDoubleSpinBox* box :
         {ui->downHeadRadiusSpinBox, ui->upperHeadRadiusSpinBox, ui->doubleSidedProbeHighSpinBox,
          ui->needleBiasSpinBox, ui->rackPerpendicularSpinBox, ui->referenceBallRadiusSpinBox,
          ui->roughnessReferenceValueSpinBox, ui->roughnessRatioSpinBox, ui->xAxisCompressionRatioSpinBox,
          ui->yAxisCompressionRatioSpinBox, ui->displacementCoefficientSpinBox})
        connect(box, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
                [this, box]() { edited(box); });
    for (QCheckBox* box : {ui->enableRadiusEliminationCheckBox, ui->enableGaussFilterCheckBox})
        connect(box, &QCheckBox::stateChanged, this, [this, box]() { edited(box); });
}

void ContourCalibration::edited(QObject* editor)
{
    saved = false;
    using TraceField = double ContourTrace::*;
    using ValueField = double ContourCalibrationValues::*;
    struct Row {
        QDoubleSpinBox* box;
        ValueField value;
        TraceField traceField;
    };
    const Row rows[] = {
        {ui->downHeadRadiusSpinBox, &ContourCalibrationValues::toolHeadRadiusDown,
         &ContourTrace::toolHeadRadiusDown},
        {ui->upperHeadRadiusSpinBox, &ContourCalibrationValues::toolHeadRadiusUp,
         &ContourTrace::toolHeadRadiusUp},
        {ui->doubleSidedProbeHighSpinBox, &ContourCalibrationValues::doubleSidedProbeHigh,
         &ContourTrace::doubleSidedProbeHigh},
        {ui->needleBiasSpinBox, &ContourCalibrationValues::needleBias, &ContourTrace::needleBias},
        {ui->rackPerpendicularSpinBox, &ContourCalibrationValues::rackPerpendicular,
         &ContourTrace::rackPerpendicular},
        {ui->referenceBallRadiusSpinBox, &ContourCalibrationValues::referenceBallRadius, nullptr},
        {ui->roughnessReferenceValueSpinBox, &ContourCalibrationValues::roughnessReferenceValue, nullptr},
        {ui->roughnessRatioSpinBox, &ContourCalibrationValues::roughnessRatio, &ContourTrace::roughnessRatio},
        {ui->xAxisCompressionRatioSpinBox, &ContourCalibrationValues::xAxisCompressionRatio,
         &ContourTrace::xAxisCompressionRatio},
        {ui->yAxisCompressionRatioSpinBox, &ContourCalibrationValues::yAxisCompressionRatio,
         &ContourTrace::yAxisCompressionRatio},
        {ui->displacementCoefficientSpinBox, &ContourCalibrationValues::displacementCoefficient,
         &ContourTrace::displacementCoefficient},
    };
    Settings& s = Settings::instance();
    ContourCalibrationValues values = ContourCalibrationValues::fromSettings(s);
    for (const Row& row : rows) {
        if (editor != row.box)
            continue;
        values.*row.value = row.box->value();
        if (!row.traceField)
            continue;
        for (AbstractTrace* t : traces) {
            if (!t || (t->getType() != AT_CONTOUR && t->getType() != AT_CONTOUR_PROFILE))
                continue;
            if (auto* c = dynamic_cast<ContourTrace*>(t))
                c->*row.traceField = row.box->value();
        }
    }
    // The switches are copied on every edit.
    values.gaussFilterDisabled = ui->enableGaussFilterCheckBox->isChecked();
    values.radiusEliminationDisabled = ui->enableRadiusEliminationCheckBox->isChecked();
    s.changeUnsaved([&values](Settings& changed) { values.writeTo(changed); });

    for (AbstractTrace* t : traces)
        if (t)
            t->reprocess();
    emit tracesReprocessed();
}

bool ContourCalibration::store(bool askForConsole)
{
    Settings& settings = Settings::instance();
    const ContourCalibrationValues now = ContourCalibrationValues::fromSettings(settings);
    // A current console that is not in the list would never reach the file: ask as for an
    // empty list.
    QString chosen;
    if (askForConsole || settings.consoles.isEmpty() ||
        !settings.consoles.contains(settings.current_console)) {
        if (!consoleChooser()(window, &chosen) || chosen.isEmpty())
            return false;
    }
    const bool coefficientsChanged = now.instrumentCoefficientsDiffer(baseline);
    settings.changeAndSave([&](Settings& s) {
        if (!chosen.isEmpty()) {
            s.current_console = chosen;
            if (!s.consoles.contains(chosen))
                s.consoles << chosen;
        }
        s.consoleCalibrations[s.current_console] = now.consoleVector();
        if (coefficientsChanged)
            s.upload_device_settings = true;
    });
    saved = true;
    return true;
}

void ContourCalibration::discard()
{
    const ContourCalibrationValues start = baseline;
    Settings::instance().changeUnsaved([&start](Settings& s) { start.writeTo(s); });
    saved = true;
}
