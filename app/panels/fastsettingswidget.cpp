/*
 * Keeps the quick settings panel and the shared Settings store in step. The constructor fills
 * every control from the store before it connects any handler. Each handler then writes its one
 * field through changeAndSave, which saves it, and the pressing, mm-per-rotation and mode handlers
 * also emit the change to the instrument panel. refillLists copies the controller and console
 * lists under the settings lock, rebuilds both combos, and writes the chosen names back without
 * saving.
 */
#include "fastsettingswidget.h"

#include "consolecalibration.h"
#include "settings.h"
#include "ui_fastsettingswidget.h"

namespace
{
// Stored names that mean no entry is chosen; refillLists replaces them with the first listed
// entry.
const QString noControllerName = QStringLiteral("No name");
const QString noConsoleName = QStringLiteral("No console");
// Measurement-mode index that selects the contour-profile type; every other index selects the
// contour type.
const int roughnessSensorMode = 2;
} // namespace

FastSettingsWidget::FastSettingsWidget(QWidget* parent) : QWidget(parent), ui(new Ui::FastSettingsWidget)
{
    ui->setupUi(this);
    // Loading runs before connectSignals, so filling the controls neither re-saves the settings
    // nor emits to the instrument panel.
    loadSettings();
    connectSignals();
}

FastSettingsWidget::~FastSettingsWidget()
{
    delete ui;
}

void FastSettingsWidget::loadSettings()
{
    Settings& s = Settings::instance();
    ui->mmPerRotationSpinBox->hide();
    ui->mmPerRotationLabel->hide();
    // Only these two fields are copied under the lock; the remaining fields are read without it.
    int needlePressing, deviceType;
    {
        const Settings::Lock lock(s); // the instrument's reader task writes these
        needlePressing = s.needle_pressing;
        deviceType = s.device_type;
    }
    ui->needlePressingComboBox->setCurrentIndex(needlePressing);
    ui->mmPerRotationSpinBox->setValue(s.mm_per_rotation);
    ui->measurementModeComboBox->setCurrentIndex(s.measurement_mode);
    ui->traceFileNameLineEdit->setText(s.default_trace_file_name);
    setInerface(deviceType);
    // Selects the entry whose name equals the stored one, and with duplicate names the last match
    // wins. When nothing matches, the combo keeps the first item, which QComboBox selects when it
    // is added to an empty list.
    for (const QString& name : s.controllers) {
        ui->controllersComboBox->addItem(name);
        if (name == s.current_controller_name)
            ui->controllersComboBox->setCurrentIndex(ui->controllersComboBox->count() - 1);
    }
    for (const QString& name : s.consoles) {
        ui->consoleComboBox->addItem(name);
        if (name == s.current_console)
            ui->consoleComboBox->setCurrentIndex(ui->consoleComboBox->count() - 1);
    }
}

void FastSettingsWidget::connectSignals()
{
    connect(ui->needlePressingComboBox, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &FastSettingsWidget::onNeedlePressingChanged);
    connect(ui->mmPerRotationSpinBox, qOverload<double>(&QDoubleSpinBox::valueChanged), this,
            &FastSettingsWidget::onMmPerRotationChanged);
    connect(ui->measurementModeComboBox, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &FastSettingsWidget::onMeasurementModeChanged);
    connect(ui->traceFileNameLineEdit, &QLineEdit::textChanged, this,
            &FastSettingsWidget::onTraceFileNameChanged);
    connect(ui->controllersComboBox, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &FastSettingsWidget::onControllerChanged);
    connect(ui->consoleComboBox, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &FastSettingsWidget::onConsoleChanged);
}

void FastSettingsWidget::onNeedlePressingChanged(int index)
{
    // The power is read inside the same changeAndSave call, so the emitted direction and power
    // match what was saved.
    int power = 0;
    Settings::instance().changeAndSave([&](Settings& s) {
        s.needle_pressing = index;
        power = s.power_pressing;
    });
    emit changePressingPower(static_cast<MovementSettings::E_NEEDLE_PRESSING>(index), power);
    ui->needlePressingComboBox->clearFocus();
}

void FastSettingsWidget::onMmPerRotationChanged(double value)
{
    Settings::instance().changeAndSave([value](Settings& s) { s.mm_per_rotation = value; });
    emit setMMPerRotation(ui->mmPerRotationSpinBox->value());
    ui->mmPerRotationSpinBox->clearFocus();
}

void FastSettingsWidget::onMeasurementModeChanged(int mode)
{
    Settings::instance().changeAndSave([mode](Settings& s) { s.measurement_mode = mode; });
    // For example, mode 2 emits AT_CONTOUR_PROFILE, while mode 0 or 1 emits AT_CONTOUR.
    emit setDeviceType(mode == roughnessSensorMode ? AT_CONTOUR_PROFILE : AT_CONTOUR);
    ui->measurementModeComboBox->clearFocus();
}

void FastSettingsWidget::onTraceFileNameChanged(const QString& text)
{
    // Saves on every keystroke.
    Settings::instance().changeAndSave([&text](Settings& s) { s.default_trace_file_name = text; });
}

void FastSettingsWidget::onControllerChanged(int index)
{
    Settings& settings = Settings::instance();
    // Rejects -1, which QComboBox reports while it is empty or being cleared, and any index past
    // the end of the stored list.
    if (index >= 0 && !settings.controllers.isEmpty() && index < settings.controllers.size())
        settings.changeAndSave([index](Settings& s) { s.current_controller_name = s.controllers.at(index); });
    ui->controllersComboBox->clearFocus();
}

void FastSettingsWidget::onConsoleChanged(int index)
{
    Settings& settings = Settings::instance();
    if (index >= 0 && !settings.consoles.isEmpty()) {
        // The name is taken from the combo's text, and that console's calibration is applied
        // inside the same saved change.
        const QString console = ui->consoleComboBox->currentText();
        settings.changeAndSave([&console](Settings& s) {
            s.current_console = console;
            applyConsoleCalibration(s, console);
        });
    }
    ui->consoleComboBox->clearFocus();
}

void FastSettingsWidget::setLocked(bool locked)
{
    // Only these five controls are locked; the mm-per-rotation spin box is not among them.
    for (QWidget* w :
         {static_cast<QWidget*>(ui->needlePressingComboBox), static_cast<QWidget*>(ui->traceFileNameLineEdit),
          static_cast<QWidget*>(ui->controllersComboBox), static_cast<QWidget*>(ui->consoleComboBox),
          static_cast<QWidget*>(ui->measurementModeComboBox)})
        w->setEnabled(!locked);
}

void FastSettingsWidget::lockAllButtons()
{
    setLocked(true);
}

void FastSettingsWidget::unlockAllButtons()
{
    setLocked(false);
}

void FastSettingsWidget::enableFastSettings(bool enable)
{
    setEnabled(enable);
}

void FastSettingsWidget::setInerface(int type)
{
    // The profile instrument shows only the upper label, while the contour instruments show the
    // pressing, mode and console controls instead.
    const bool profile = type == AT_PROFILE;
    for (QWidget* w :
         {static_cast<QWidget*>(ui->needlePressingLabel), static_cast<QWidget*>(ui->needlePressingComboBox),
          static_cast<QWidget*>(ui->measurementModeLabel), static_cast<QWidget*>(ui->measurementModeComboBox),
          static_cast<QWidget*>(ui->consoleComboBox), static_cast<QWidget*>(ui->consoleLabel)})
        w->setVisible(!profile);
    ui->upperLabel->setVisible(profile);
}

void FastSettingsWidget::refillLists()
{
    Settings& s = Settings::instance();
    // The reader task may change and save settings meanwhile: the fields are read and written
    // under the settings lock, the lists filled without it.
    QString controller, console;
    QStringList controllers, consoles;
    {
        const Settings::Lock lock(s);
        controller = s.current_controller_name;
        console = s.current_console;
        controllers = s.controllers;
        consoles = s.consoles;
    }

    ui->controllersComboBox->clear();
    ui->consoleComboBox->clear();

    // A stored "No name" is replaced by the first listed name, which is then selected. For
    // example, with controllers {A, B}, A is chosen. A stored name that is not in the list is
    // still written back unchanged.
    for (const QString& name : qAsConst(controllers)) {
        ui->controllersComboBox->addItem(name);
        if (controller == noControllerName)
            controller = name;
        if (name == controller)
            ui->controllersComboBox->setCurrentIndex(ui->controllersComboBox->count() - 1);
    }
    for (const QString& name : qAsConst(consoles)) {
        ui->consoleComboBox->addItem(name);
        if (console == noConsoleName)
            console = name;
        if (name == console)
            ui->consoleComboBox->setCurrentIndex(ui->consoleComboBox->count() - 1);
    }

    // The names are written without saving, and a calibration is applied only when a real console
    // name was chosen.
    s.changeUnsaved([&](Settings& changed) {
        changed.current_controller_name = controller;
        changed.current_console = console;
        if (console != noConsoleName)
            applyConsoleCalibration(changed, console);
    });
}
