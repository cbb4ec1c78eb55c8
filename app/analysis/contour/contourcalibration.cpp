/*
 * Connects the calibration parameter group of the contour form to a `ContourCalibrationEdit`.
 * `setUpForm` hides the rows that do not apply, fills the editors from `shownValues`, and then
 * wires every editor. From then on, each change to a spin box or check box passes through `edited`
 * into the edit and raises `tracesReprocessed`. `setTraces` shows the probe rows that the given
 * traces need. `store` and `discard` end the session, with `store` asking for a console when the
 * edit says one is needed.
 */
#include "contourcalibration.h"
#include "ui_contouranalisiswidget.h"

#include "consoleselectdialog.h"
#include "constants.h"
#include "contourtrace.h"

#include <QCheckBox>
#include <QDoubleSpinBox>

ContourCalibration::ContourCalibration(QWidget* window, Ui::ContourAnalisisWidget* form)
    : QObject(window), ui(form), window(window)
{
}

void ContourCalibration::setUpForm(bool developerMode)
{
    // Outside developer mode the instrument coefficients and both filter switches stay hidden for
    // the whole session; nothing below shows them again.
    if (!developerMode) {
        for (QWidget* w :
             QList<QWidget*>{ui->xAxisCompressionRatioLabel, ui->xAxisCompressionRatioSpinBox,
                             ui->yAxisCompressionRatioLabel, ui->yAxisCompressionRatioSpinBox,
                             ui->displacementCoefficientLabel, ui->displacementCoefficientSpinBox,
                             ui->enableGaussFilterCheckBox, ui->enableRadiusEliminationCheckBox,
                             ui->rackPerpendicularLabel, ui->rackPerpendicularSpinBox})
            w->hide();
    }
    // Filling comes before `connectFields`, so the `setValue` calls here raise no edit and do not
    // reprocess the traces.
    fillFields();
    // These probe rows start hidden in every mode; only `setTraces` shows them, depending on the
    // needle side and trace type.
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

void ContourCalibration::setTraces(const QVector<TraceRef>& shown)
{
    // The edit always takes the traces, even when the early return below leaves every probe row
    // hidden.
    edit.setTraces(shown);
    // An empty list, a null first trace or a plain profile first trace shows no probe rows.
    if (shown.isEmpty() || !shown.first() || shown.first()->getType() == AT_PROFILE)
        return;
    bool down = false, up = false;
    for (const TraceRef& trace : shown) {
        auto* contour = dynamic_cast<const ContourTrace*>(trace.get());
        if (!contour)
            continue;
        // A `needlePressing` of 1 counts as the down side; any other value counts as the up side.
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
    // The bias and double-sided height rows appear only when the traces include both needle sides.
    if (down && up) {
        for (QWidget* w : QList<QWidget*>{ui->needleBiasLabel, ui->needleBiasSpinBox,
                                          ui->doubleSidedProbeHighLabel, ui->doubleSidedProbeHighSpinBox})
            w->show();
    }
}

void ContourCalibration::fillFields()
{
    const ContourCalibrationValues v = ContourCalibrationEdit::shownValues();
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
    // The check boxes take the stored flags as they are, with no inversion.
    ui->enableRadiusEliminationCheckBox->setChecked(v.radiusEliminationDisabled);
    ui->enableGaussFilterCheckBox->setChecked(v.gaussFilterDisabled);
}

QList<QPair<QDoubleSpinBox*, ContourCalibrationEdit::Field>> ContourCalibration::fields() const
{
    using V = ContourCalibrationValues;
    // The check boxes are not listed here; `connectFields` wires them on their own.
    return {
        {ui->downHeadRadiusSpinBox, &V::toolHeadRadiusDown},
        {ui->upperHeadRadiusSpinBox, &V::toolHeadRadiusUp},
        {ui->doubleSidedProbeHighSpinBox, &V::doubleSidedProbeHigh},
        {ui->needleBiasSpinBox, &V::needleBias},
        {ui->rackPerpendicularSpinBox, &V::rackPerpendicular},
        {ui->referenceBallRadiusSpinBox, &V::referenceBallRadius},
        {ui->roughnessReferenceValueSpinBox, &V::roughnessReferenceValue},
        {ui->roughnessRatioSpinBox, &V::roughnessRatio},
        {ui->xAxisCompressionRatioSpinBox, &V::xAxisCompressionRatio},
        {ui->yAxisCompressionRatioSpinBox, &V::yAxisCompressionRatio},
        {ui->displacementCoefficientSpinBox, &V::displacementCoefficient},
    };
}

void ContourCalibration::connectFields()
{
    for (const auto& field : fields()) {
        QDoubleSpinBox* box = field.first;
        const ContourCalibrationEdit::Field value = field.second;
        connect(box, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
                [this, box, value]() { edited(value, box->value()); });
    }
    for (QCheckBox* box : {ui->enableRadiusEliminationCheckBox, ui->enableGaussFilterCheckBox})
        connect(box, &QCheckBox::stateChanged, this, [this]() { edited(nullptr, 0.0); });
}

void ContourCalibration::edited(ContourCalibrationEdit::Field field, double value)
{
    edit.edit(field, value, ui->enableGaussFilterCheckBox->isChecked(),
              ui->enableRadiusEliminationCheckBox->isChecked());
    // Emitted after every edit, including one that only flips a switch, so the window redraws the
    // reprocessed traces.
    emit tracesReprocessed();
}

bool ContourCalibration::store(bool askForConsole)
{
    QString chosen;
    // When no console question is needed, `chosen` stays empty and the edit stores under the
    // current console.
    if (ContourCalibrationEdit::needsConsole(askForConsole)) {
        // If the operator cancels or picks nothing, the method returns false and nothing is stored
        // or saved.
        if (!consoleChooser()(window, &chosen) || chosen.isEmpty())
            return false;
    }
    edit.store(chosen);
    return true;
}

void ContourCalibration::discard()
{
    edit.discard();
}
