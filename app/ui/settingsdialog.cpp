/*
 * Settings dialog. The constructor fills the widgets from the Settings store, wires the buttons
 * and adapts the layout to the instrument type. OK writes every widget back in one save. The
 * colour pickers and the organisation-name field change the store as they are edited, without
 * waiting for OK. Service entries go through the service-password gate in
 * openUsersDialogWithPassword. Calibration either stores a reference Ra and starts the device's
 * calibration (profile instrument) or opens contour calibration on the traces the lookup yields at
 * that moment.
 */
#include "settingsdialog.h"
#include "ui_settingsdialog.h"

#include "colorpickerwidget.h"
#include "device.h"
#include "logger.h"
#include "prompts.h"
#include "referenceradialog.h"
#include "secrethash.h"
#include "settings.h"
#include "shellservices.h"
#include "termitedialog.h"
#include "usersdialog.h"

#include <QDebug>
#include <QGuiApplication>
#include <QScreen>

namespace
{

const QString serviceTitle = QStringLiteral("Сервис-пароль");
const QString noTraceText =
    QStringLiteral("Нет трассы для калибровки. Откройте или запишите хотя бы одну трассу");

const QString noInstrumentText = QStringLiteral("Прибор не подключён. Эталонное значение Ra сохранено; "
                                                "калибровку можно начать после подключения прибора");

// A wrong (or empty) service password: nothing opens, and the operator is told why.
void showWrongPassword(QWidget* parent)
{
    prompts().critical(parent, QStringLiteral("Неверный пароль"),
                       QStringLiteral("Пароль указан в руководстве по эксплуатации"));
}

// An empty lookup counts as no traces, so the calibration checks below treat it like a window with
// nothing open.
QList<TraceRef> currentTraces(const SettingsDialog::TraceLookup& lookup)
{
    return lookup ? lookup() : QList<TraceRef>();
}

bool isProfileInstrument()
{
    // The instrument type is read afresh on each call, so a change to device_type shows on the
    // next use.
    return Settings::instance().read([](const Settings& s) { return s.device_type; }) == AT_PROFILE;
}

} // namespace

SettingsDialog::SettingsDialog(QWidget* parent, TraceLookup traces)
    : QDialog(parent), ui(new Ui::SettingsDialog), m_traces(std::move(traces))
{
    ui->setupUi(this);
    Settings& s = Settings::instance();
    // Taken before any edit can run, so a typed developer code can always be replaced by the name
    // the dialog opened with.
    m_openingFactoryName = s.factory_name;
    loadWidgets();
    setDeveloperWidgetsVisible(s.is_developer_mode);
    // Assigned directly rather than through the picker's signal, so opening the dialog does not
    // mark the colours as changed.
    ui->graphColorWidget->color = QColor(s.graph_color);
    ui->graphSelectionColorWidget->color = QColor(s.selected_graph_color);
    ui->visualObjectColorWidget->color = QColor(s.visual_objects_color);

    // OK saves through the accepted signal. Cancel saves nothing here, but colour and
    // organisation-name edits have already reached the store.
    connect(this, &QDialog::accepted, this, &SettingsDialog::acceptSettings);
    // Mode 1 opens the inspectors list and mode 0 the consoles list, each only after the service
    // password.
    connect(ui->openUsersDialog, &QPushButton::clicked, this,
            [this] { openUsersDialogWithPassword(1, m_traces, this); });
    connect(ui->consoleButton, &QPushButton::clicked, this,
            [this] { openUsersDialogWithPassword(0, m_traces, this); });
    connect(ui->consoleSettingsButton, &QPushButton::released, this, &SettingsDialog::calibrate);
    connect(ui->paramsSettingsPushButton, &QPushButton::released, this, [this] {
        if (shellServices().openParamsDialog)
            shellServices().openParamsDialog(this);
    });
    // A chosen colour is kept in memory and saved with the next save (accepting saves).
    connect(ui->graphColorWidget, &ColorPickerWidget::colorChanged, this, [](QColor c) {
        Settings::instance().changeUnsaved([&](Settings& s) { s.graph_color = c.name(); });
    });
    connect(ui->graphSelectionColorWidget, &ColorPickerWidget::colorChanged, this, [](QColor c) {
        Settings::instance().changeUnsaved([&](Settings& s) { s.selected_graph_color = c.name(); });
    });
    connect(ui->visualObjectColorWidget, &ColorPickerWidget::colorChanged, this, [](QColor c) {
        Settings::instance().changeUnsaved([&](Settings& s) { s.visual_objects_color = c.name(); });
    });
    connect(ui->axisUnit, &QComboBox::currentTextChanged, this, [](const QString& t) {
        logger.log(LogLevel::INFO, ("axisUnit change value to " + t).toStdString());
    });
    connect(ui->anglesInDoubleCB, &QCheckBox::stateChanged, this, [](int state) {
        logger.log(LogLevel::INFO,
                   state == Qt::Checked ? "anglesInDoubleCB turned on" : "anglesInDoubleCB turned off");
    });
    connect(ui->alternativeControlCheckBox, &QCheckBox::stateChanged, this, [](int state) {
        logger.log(LogLevel::INFO, state == Qt::Checked ? "alternativeManagementCheckBox turned on"
                                                        : "alternativeManagementCheckBox turned off");
    });
    connect(ui->pressingPowerComboBox, &QComboBox::currentTextChanged, this, [](const QString& t) {
        logger.log(LogLevel::INFO, ("needlePressingComboBox change value to " + t).toStdString());
    });
    connect(ui->termitePushButton, &QPushButton::released, this, &SettingsDialog::openTermite);
    connect(ui->facoryNameLineEdit, &QLineEdit::textChanged, this, &SettingsDialog::organisationNameEdited);

    // On a profile instrument the first service button becomes calibration and the console and
    // pressing-force controls are hidden. Otherwise the filter question and the parameters button
    // are hidden.
    if (isProfileInstrument()) {
        ui->consoleSettingsButton->setText(QStringLiteral("Калибровка"));
        ui->consoleButton->hide();
        ui->alternativeControlCheckBox->hide();
        ui->pressingPowerLabel->hide();
        ui->pressingPowerComboBox->hide();
    } else {
        ui->askBeforeChangeFilterCheckBox->hide();
        ui->paramsSettingsPushButton->hide();
    }
}

SettingsDialog::~SettingsDialog()
{
    delete ui;
}

void SettingsDialog::loadWidgets()
{
    const Settings& s = Settings::instance();
    ui->anglesInDoubleCB->setChecked(s.angles_in_deg);
    ui->alternativeMeasurementCB->setChecked(s.alternative_measurement);
    ui->axisUnit->setCurrentIndex(s.axis_unit);
    ui->alternativeControlCheckBox->setChecked(s.alternative_managment);
    // The combo box index is one less than the stored value (power_pressing 1 is index 0);
    // acceptSettings adds the 1 back.
    ui->pressingPowerComboBox->setCurrentIndex(s.read([](const Settings& r) { return r.power_pressing; }) -
                                               1);
    ui->standartisationComboBox->setCurrentIndex(s.standartisation_value);
    ui->askBeforeChangeFilterCheckBox->setChecked(s.is_ask_before_change_filter);
    // Loading must not run the developer-mode rule (it saves): the line edit is filled quietly.
    {
        const QSignalBlocker quiet(ui->facoryNameLineEdit);
        ui->facoryNameLineEdit->setText(s.factory_name);
    }
    ui->scaleXResolutionSpinBox->setValue(s.scale_x_resolution);
    ui->scaleZResolutionSpinBox->setValue(s.scale_z_resolution);
    ui->scaleRResolutionSpinBox->setValue(s.scale_r_resolution);
    ui->demoCheckBox->setChecked(s.demo_regime);
}

void SettingsDialog::setDeveloperWidgetsVisible(bool visible)
{
    // The same nine widgets are shown or hidden together whenever developer mode changes.
    for (QWidget* w :
         {static_cast<QWidget*>(ui->scaleXResolutionSpinBox),
          static_cast<QWidget*>(ui->scaleZResolutionSpinBox),
          static_cast<QWidget*>(ui->scaleRResolutionSpinBox),
          static_cast<QWidget*>(ui->scaleXResolutionLabel), static_cast<QWidget*>(ui->scaleZResolutionLabel),
          static_cast<QWidget*>(ui->scaleRResolutionLabel), static_cast<QWidget*>(ui->demoCheckBox),
          static_cast<QWidget*>(ui->termitePushButton), static_cast<QWidget*>(ui->termteLabel)})
        w->setVisible(visible);
}

QString SettingsDialog::organisationNameToStore(const QString& text) const
{
    // The developer code is never written to the settings file.
    return secretMatches(text, Settings::instance().developer_code_hash) ? m_openingFactoryName : text;
}

// Runs on every keystroke. Each edit saves at once and switches developer mode on or off. This
// means that erasing one character of the code turns the mode off again, and the mode stays as set
// even if the dialog is then cancelled.
void SettingsDialog::organisationNameEdited(const QString& text)
{
    Settings& settings = Settings::instance();
    const bool developer = secretMatches(text, settings.developer_code_hash);
    setDeveloperWidgetsVisible(developer);
    settings.changeAndSave([&](Settings& s) {
        s.is_developer_mode = developer;
        // While the code is in the field, the stored name stays the opening one.
        s.factory_name = developer ? m_openingFactoryName : text;
    });
}

void SettingsDialog::acceptSettings()
{
    logger.log(LogLevel::INFO, "Accept settings");
    // The stored name is worked out before the save, with the same developer-code rule as
    // organisationNameEdited, so accepting never writes the code itself.
    const QString factoryName = organisationNameToStore(ui->facoryNameLineEdit->text());
    Settings::instance().changeAndSave([&](Settings& s) {
        s.alternative_managment = ui->alternativeControlCheckBox->isChecked();
        // Stored value is the index plus 1, the inverse of loadWidgets.
        s.power_pressing = ui->pressingPowerComboBox->currentIndex() + 1;
        s.axis_unit = ui->axisUnit->currentIndex();
        s.demo_regime = ui->demoCheckBox->isChecked();
        s.angles_in_deg = ui->anglesInDoubleCB->isChecked();
        s.alternative_measurement = ui->alternativeMeasurementCB->isChecked();
        s.standartisation_value = ui->standartisationComboBox->currentIndex();
        s.is_ask_before_change_filter = ui->askBeforeChangeFilterCheckBox->checkState() == Qt::Checked;
        s.factory_name = factoryName;
        s.scale_x_resolution = ui->scaleXResolutionSpinBox->value();
        s.scale_z_resolution = ui->scaleZResolutionSpinBox->value();
        s.scale_r_resolution = ui->scaleRResolutionSpinBox->value();
    });
}

void SettingsDialog::openTermite()
{
    // With no device service or no device, the console does not open and nothing is said to the
    // operator.
    Device* device = shellServices().device ? shellServices().device() : nullptr;
    if (!device)
        return;
    TermiteDialog dialog(this, device);
    // Strips the context-help button from the title bar before the modal run.
    dialog.setWindowFlags(dialog.windowFlags() & ~Qt::WindowContextHelpButtonHint);
    prompts().exec(&dialog);
}

void SettingsDialog::calibrate()
{
    Settings& s = Settings::instance();
    if (isProfileInstrument()) {
        // The dialog starts from the stored reference Ra.
        ReferenceRaDialog dialog(s.calibration_Ra_value, this);
        if (prompts().exec(&dialog) != QDialog::Accepted)
            return;
        qDebug() << "Эталонное Ra:" << dialog.value();
        const double ra = dialog.value();
        // The new Ra is saved before the device check, so it is kept even when calibration cannot
        // start.
        s.changeAndSave([ra](Settings& changed) { changed.calibration_Ra_value = ra; });
        Device* device = shellServices().device ? shellServices().device() : nullptr;
        // A device that exists but is not open gets the same warning as no device.
        if (!device || !device->isOpen()) {
            prompts().warning(this, QStringLiteral("Калибровка не запущена"), noInstrumentText);
            return;
        }
        device->calibration();
        return;
    }

    // Traces are checked before the password is asked, so the operator is not asked for a password
    // that would lead nowhere.
    if (currentTraces(m_traces).isEmpty()) {
        prompts().warning(this, QStringLiteral("Ошибка"), noTraceText);
        return;
    }
    QString typed;
    const bool accepted = prompts().password(this, QStringLiteral("Система безопасности"),
                                             QStringLiteral("Введите пароль из руководства по эксплуатации"),
                                             windowFlags() & ~Qt::WindowContextHelpButtonHint, &typed);
    if (!accepted)
        return;
    // An empty entry is refused here, before any hashing.
    if (typed.isEmpty() || !secretMatches(typed, s.service_password_hash)) {
        showWrongPassword(this);
        return;
    }
    // Looked up again after the password question: a trace may have gone meanwhile.
    const QList<TraceRef> traces = currentTraces(m_traces);
    if (traces.isEmpty()) {
        prompts().warning(this, QStringLiteral("Ошибка"), noTraceText);
        return;
    }
    // Without a calibration service, the password is accepted but no window opens.
    if (shellServices().openContourCalibration)
        shellServices().openContourCalibration(this, traces);
    // Refills the widgets from the store after the calibration window returns, so the dialog shows
    // what the store now holds.
    loadWidgets();
}

void openUsersDialogWithPassword(int mode, SettingsDialog::TraceLookup traces, QWidget* parent)
{
    QString typed;
    const bool accepted =
        prompts().password(parent, serviceTitle, QStringLiteral("Сервис-пароль:"),
                           Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint, &typed);
    if (!accepted)
        return;
    // The typed text is checked against the stored service-password hash.
    if (typed.isEmpty() || !secretMatches(typed, Settings::instance().service_password_hash)) {
        showWrongPassword(parent);
        return;
    }
    // A child of the settings dialog, destroyed with it.
    auto* dialog = new UsersDialog(mode, std::move(traces), parent);
    dialog->setWindowFlags(dialog->windowFlags() & ~Qt::WindowContextHelpButtonHint);
    // Runs modally. The dialog object stays as a child of `parent` after it closes.
    prompts().exec(dialog);
}
