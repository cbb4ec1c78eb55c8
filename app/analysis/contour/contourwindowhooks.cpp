// The contour window's calibration handlers: every edit of the parameter group goes into the
// settings and the shown contour traces, which are reprocessed and redrawn, and the kept
// measurements are recomputed; save, save as and discard end the calibration.
#include "contouranalisiswidget.h"
#include "ui_contouranalisiswidget.h"

#include "consoleselectdialog.h"
#include "constants.h"
#include "contourtrace.h"
#include "measurement.h"
#include "measurementsmanager.h"
#include "plotwidget.h"
#include "settings.h"

#include <QCheckBox>
#include <QDoubleSpinBox>

namespace
{

// The calibration values as they were when the window was built, kept by the window as a child
// object, taken before the first edit reaches the settings.
class CalibrationBaseline : public QObject
{
public:
    explicit CalibrationBaseline(QObject* parent)
        : QObject(parent)
    {
        setObjectName(QStringLiteral("calibrationBaseline"));
        const Settings& s = Settings::instance();
        values = {s.tool_head_radius_down,    s.tool_head_radius_up,       s.double_sided_probe_high,
                  s.needle_bias,              s.x_axis_compression_ratio,  s.y_axis_compression_ratio,
                  s.displacement_coefficient, s.rack_prpendicular,         s.reference_ball_radius,
                  s.roughness_reference_value, s.roughness_ratio};
        gauss = s.is_disabled_gauss_filter;
        radiusElimination = s.is_disabled_radius_elimination;
    }

    void restore() const
    {
        Settings::instance().changeUnsaved([this](Settings& s) {
            s.tool_head_radius_down = values[0];
            s.tool_head_radius_up = values[1];
            s.double_sided_probe_high = values[2];
            s.needle_bias = values[3];
            s.x_axis_compression_ratio = values[4];
            s.y_axis_compression_ratio = values[5];
            s.displacement_coefficient = values[6];
            s.rack_prpendicular = values[7];
            s.reference_ball_radius = values[8];
            s.roughness_reference_value = values[9];
            s.roughness_ratio = values[10];
            s.is_disabled_gauss_filter = gauss;
            s.is_disabled_radius_elimination = radiusElimination;
        });
    }

    // An instrument coefficient differs from its value at the start (exact comparison).
    bool instrumentCoefficientsChanged() const
    {
        const Settings& s = Settings::instance();
        return s.x_axis_compression_ratio != values[4] || s.y_axis_compression_ratio != values[5]
            || s.rack_prpendicular != values[7] || s.displacement_coefficient != values[6];
    }

    QVector<double> values;
    bool gauss = true;
    bool radiusElimination = true;
};

CalibrationBaseline* baselineOf(QObject* window)
{
    // Found by name: the class has no meta-object of its own, so a typed search would match any child.
    auto* b = dynamic_cast<CalibrationBaseline*>(
        window->findChild<QObject*>(QStringLiteral("calibrationBaseline"), Qt::FindDirectChildrenOnly));
    return b ? b : new CalibrationBaseline(window);
}

QVector<double> consoleVectorFromSettings()
{
    const Settings& s = Settings::instance();
    return {s.tool_head_radius_down, s.tool_head_radius_up, s.double_sided_probe_high, s.needle_bias,
            s.roughness_ratio};
}

} // namespace

void ContourAnalisisWidget::calibrationDataValueChangedManually(double val)
{
    Q_UNUSED(val)
    baselineOf(this);
    calibrationSaved = false;

    Settings& s = Settings::instance();
    QObject* editor = sender();
    using TraceField = double ContourTrace::*;
    struct Row {
        QDoubleSpinBox* box;
        double* setting;
        TraceField traceField;
    };
    const Row rows[] = {
        {ui->downHeadRadiusSpinBox, &s.tool_head_radius_down, &ContourTrace::toolHeadRadiusDown},
        {ui->upperHeadRadiusSpinBox, &s.tool_head_radius_up, &ContourTrace::toolHeadRadiusUp},
        {ui->doubleSidedProbeHighSpinBox, &s.double_sided_probe_high, &ContourTrace::doubleSidedProbeHigh},
        {ui->needleBiasSpinBox, &s.needle_bias, &ContourTrace::needleBias},
        {ui->rackPerpendicularSpinBox, &s.rack_prpendicular, &ContourTrace::rackPerpendicular},
        {ui->referenceBallRadiusSpinBox, &s.reference_ball_radius, nullptr},
        {ui->roughnessReferenceValueSpinBox, &s.roughness_reference_value, nullptr},
        {ui->roughnessRatioSpinBox, &s.roughness_ratio, &ContourTrace::roughnessRatio},
        {ui->xAxisCompressionRatioSpinBox, &s.x_axis_compression_ratio, &ContourTrace::xAxisCompressionRatio},
        {ui->yAxisCompressionRatioSpinBox, &s.y_axis_compression_ratio, &ContourTrace::yAxisCompressionRatio},
        {ui->displacementCoefficientSpinBox, &s.displacement_coefficient, &ContourTrace::displacementCoefficient},
    };
    for (const Row& row : rows) {
        if (editor != row.box)
            continue;
        const double value = row.box->value();
        s.changeUnsaved([&](Settings&) { *row.setting = value; });
        if (row.traceField) {
            for (AbstractTrace* t : traces) {
                if (!t || (t->getType() != AT_CONTOUR && t->getType() != AT_CONTOUR_PROFILE))
                    continue;
                if (auto* c = dynamic_cast<ContourTrace*>(t))
                    c->*row.traceField = row.box->value();
            }
        }
    }
    // The check boxes reach this slot through a lambda, so the sender is not known there:
    // their states are copied on every edit.
    const bool gauss = ui->enableGaussFilterCheckBox->isChecked();
    const bool radiusElimination = ui->enableRadiusEliminationCheckBox->isChecked();
    s.changeUnsaved([&](Settings& changed) {
        changed.is_disabled_gauss_filter = gauss;
        changed.is_disabled_radius_elimination = radiusElimination;
    });

    for (int i = 0; i < traces.size() && i < curves.size(); ++i) {
        if (traces[i])
            traces[i]->reprocess();
        loadCurve(i);
    }
    // The levelling in force is applied again to the fresh points.
    applyLevelling();
    for (Measurement* m : manager->kept()) {
        m->applySettings();
        m->recalculate();
        updateMeasurementItem(m);
    }
    ui->plot->replot(QCustomPlot::rpRefreshHint);
}

namespace
{

// Stores the console vector under the chosen or current console and saves, with the upload
// request when `coefficientsChanged`; false when the operator chose no console (nothing is
// stored then).
bool storeConsoleCalibration(QWidget* window, bool alwaysAsk, bool coefficientsChanged)
{
    Settings& settings = Settings::instance();
    const QVector<double> vector = consoleVectorFromSettings();
    // A current console that is not in the list would never reach the file: ask as for an
    // empty list.
    QString chosen;
    if (alwaysAsk || settings.consoles.isEmpty() || !settings.consoles.contains(settings.current_console)) {
        if (!consoleChooser()(window, &chosen) || chosen.isEmpty())
            return false;
    }
    settings.changeAndSave([&](Settings& s) {
        if (!chosen.isEmpty()) {
            s.current_console = chosen;
            if (!s.consoles.contains(chosen))
                s.consoles << chosen;
        }
        s.consoleCalibrations[s.current_console] = vector;
        if (coefficientsChanged)
            s.upload_device_settings = true;
    });
    return true;
}

} // namespace

void ContourAnalisisWidget::storeCalibration(bool askForConsole)
{
    CalibrationBaseline* baseline = baselineOf(this);
    if (!storeConsoleCalibration(this, askForConsole, baseline->instrumentCoefficientsChanged()))
        return;
    calibrationSaved = true;
    emit closeDialogCalibration();
}

void ContourAnalisisWidget::saveCalibration()
{
    storeCalibration(false);
}

void ContourAnalisisWidget::saveCalibrationAs()
{
    storeCalibration(true);
}

void ContourAnalisisWidget::discardCalibration()
{
    baselineOf(this)->restore();
    calibrationSaved = true;
    emit closeDialogCalibration();
}
