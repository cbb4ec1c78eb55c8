/*
 * Runs the instrument from one panel. init loads the stored speed, filter and trace length into
 * the selectors before connecting their handlers, wires the jog and trace buttons to the owned
 * Device, and starts a one-second status timer. Each selector change is stored, sent to the
 * instrument and saved. Device signals drive the enabled state, the status text, the progress bar
 * and a modal progress dialog. m_traceRunning marks a trace the panel started.
 * lockControls/unlockControls and the lockButtons/unlockButtons signals bracket each trace.
 * m_calibrationPending turns the next start press into a calibration.
 */
#include "devicecontrolwidget.h"

#include "devicedataprovider.h"
#include "devicestatustext.h"
#include "keyreceiver.h"
#include "progressbar.h"
#include "referenceradialog.h"
#include "settings.h"
#include "ui_devicecontrolwidget.h"

#include <QDebug>
#include <QIcon>

// Q_INIT_RESOURCE cannot be used inside a namespace, so the call sits in a file-scope function.
static void initDeviceIcons()
{
    Q_INIT_RESOURCE(device_icons);
}

namespace
{
const int statusIntervalMs = 1000;
// Indexed by the speed selector's index; currentSpeed returns 0 for any other index.
const double speedTable[] = {0.25, 0.5, 1.0, 2.0};
// These defaults replace a stored speed or filter index that is outside the selector's range.
const int defaultSpeedIndex = 0;
const int defaultFilterIndex = 1;
} // namespace

DeviceControlWidget::DeviceControlWidget(QWidget* parent) : QWidget(parent)
{
    init();
}

// Takes an injected port enumerator and timing for the Device; init runs the same way as in the
// other constructor.
DeviceControlWidget::DeviceControlWidget(QWidget* parent, PortEnumerator enumerator, DeviceTiming timing)
    : QWidget(parent), m_device(std::move(enumerator), timing)
{
    init();
}

DeviceControlWidget::~DeviceControlWidget()
{
    // The timer is stopped first, so no status tick reaches a half-destroyed panel.
    m_statusTimer.stop();
    // The filter's map points at this panel's buttons: it must not outlive them.
    delete m_keyReceiver;
    m_keyReceiver = nullptr;
    // ui goes last, after the key receiver that refers to its buttons.
    delete ui;
}

void DeviceControlWidget::init()
{
    // The icon resource is registered before setupUi and connectJogButton load icons from it.
    initDeviceIcons();
    // The panel's and the quick settings' signals carry these types; registered so they may
    // also be connected across threads and observed by signal spies.
    qRegisterMetaType<E_ANALISIS_TYPE>("E_ANALISIS_TYPE");
    qRegisterMetaType<MovementSettings::E_NEEDLE_PRESSING>("MovementSettings::E_NEEDLE_PRESSING");
    ui = new Ui::DeviceControlWidget;
    ui->setupUi(this);

    // The maximum grows as the instrument reports larger values (onBarValue).
    ui->progressBar->setRange(0, 1);
    ui->stopTraceButton->setEnabled(false);

    ui->speedComboBox->clear();
    // Each item's data is the speedNames key, and items follow the map's key order.
    for (auto it = speedNames.constBegin(); it != speedNames.constEnd(); ++it)
        ui->speedComboBox->addItem(it.value(), it.key());

    // No handler is connected yet: setting the controls sends nothing and saves nothing.
    // A stored index the selectors do not have falls back to the default choice.
    const Settings& s = Settings::instance();
    const int speed = s.current_speed >= 0 && s.current_speed < ui->speedComboBox->count()
                          ? s.current_speed
                          : defaultSpeedIndex;
    const int filter =
        s.spinbox_filter_length_index >= 0 && s.spinbox_filter_length_index < ui->filterComboBox->count()
            ? s.spinbox_filter_length_index
            : defaultFilterIndex;
    ui->speedComboBox->setCurrentIndex(speed);
    ui->filterComboBox->setCurrentIndex(filter);
    ui->traceLengthSpinBox->setValue(s.trace_length);

    // Stays disabled until setEnableAdditionalTraceButton enables it.
    ui->additionalTracePushButton->setEnabled(false);

    connect(ui->speedComboBox, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &DeviceControlWidget::onSpeedChanged);
    // updateInterface, called next, shows this button again on a profile instrument.
    ui->calibSensorPushButton->hide();
    updateInterface();

    connect(ui->filterComboBox, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &DeviceControlWidget::setFilterIndex);
    connect(ui->traceLengthSpinBox, qOverload<int>(&QSpinBox::valueChanged), this,
            &DeviceControlWidget::onTraceLengthChanged);

    connectJogButton(ui->xplusButton, "Spine_right_red", "Spine_right_black", &Device::moveX, 1);
    connectJogButton(ui->xminusButton, "Spine_left_red", "Spine_left_black", &Device::moveX, -1);
    connectJogButton(ui->yplusButton, "table_fwd_red", "table_fwd_black", &Device::moveY, 1);
    connectJogButton(ui->yminusButton, "table_back_red", "table_back_black", &Device::moveY, -1);
    connectJogButton(ui->zplusButton, "kontur_up_red", "kontur_up_black", &Device::moveZ, 1);
    connectJogButton(ui->zminusButton, "kontur_down_red", "kontur_down_black", &Device::moveZ, -1);
    connect(ui->autoMinMaxCalibButton, &QPushButton::pressed, &m_device, &Device::autoMinMaxCalib);

    // The device signals are connected before the timer starts, so the first status tick already
    // finds the panel wired.
    connectDevice();
    connectTraceButtons();

    m_statusTimer.setInterval(statusIntervalMs);
    connect(&m_statusTimer, &QTimer::timeout, this, &DeviceControlWidget::onStatusTimer);
    m_statusTimer.start();
}

// While a jog button is held, its axis moves in `direction` and the button shows the pressed icon.
// On release the same move is called with 0 and the released icon returns. Icons come from the
// registered resource by name.
void DeviceControlWidget::connectJogButton(QPushButton* button, const char* pressedIcon,
                                           const char* releasedIcon, void (Device::*move)(int), int direction)
{
    const QIcon down(QStringLiteral(":/icons/icons/%1.png").arg(QLatin1String(pressedIcon)));
    const QIcon up(QStringLiteral(":/icons/icons/%1.png").arg(QLatin1String(releasedIcon)));
    connect(button, &QPushButton::pressed, this, [this, button, down, move, direction]() {
        button->setIcon(down);
        (m_device.*move)(direction);
    });
    connect(button, &QPushButton::released, this, [this, button, up, move]() {
        button->setIcon(up);
        (m_device.*move)(0);
    });
}

void DeviceControlWidget::connectDevice()
{
    connect(&m_device, &Device::deviceOpened, this, &DeviceControlWidget::onDeviceOpened);
    connect(&m_device, &Device::deviceLost, this, &DeviceControlWidget::onDeviceLost);
    connect(&m_device, &Device::setBarValue, this, &DeviceControlWidget::onBarValue);
    // The layout is switched to the new type before others hear of it.
    connect(&m_device, &Device::newDeviceType, this, [this](int type) {
        updateInterface();
        emit newDeviceType(type);
    });
    connect(&m_device, &Device::deleteAllTrace, this, &DeviceControlWidget::deleteAllTrace);
    connect(&m_device, &Device::setStatusProgressBar, this, &DeviceControlWidget::setStatusProgressBar);
    connect(&m_device, &Device::openLoader, this, &DeviceControlWidget::onOpenLoader);
    connect(&m_device, &Device::prepareTrace, this, &DeviceControlWidget::onPrepareTrace);
    // The instrument's start alarm is a press of the start button, except while a trace of the
    // instrument still runs that the panel already took for ended (a false alarm in the stream
    // between): a second source would take the rest of that trace.
    connect(&m_device, &Device::pushButtonStartTrace, this, [this]() {
        if (!m_traceRunning && m_device.isTraceStarted())
            return;
        // Emitting released runs onStartReleased, just as a real press of the start button would.
        emit ui->startTraceButton->released();
    });
    connect(&m_device, &Device::pushButtonStopTrace, this, &DeviceControlWidget::onPushButtonStopTrace);
    connect(&m_device, &Device::normalStatus, this, &DeviceControlWidget::onNormalStatus);
    connect(&m_device, &Device::needCalibration, this, &DeviceControlWidget::onNeedCalibration);
    // Another alarm ends the operation the loader follows; the progress alarms keep it.
    connect(&m_device, &Device::alarmChanged, this, [this](int alarm) {
        if (!isProgressAlarm(alarm))
            closeLoader();
    });
}

void DeviceControlWidget::connectTraceButtons()
{
    connect(ui->startTraceButton, &QPushButton::released, this, &DeviceControlWidget::onStartReleased);
    connect(ui->additionalTracePushButton, &QPushButton::released, this,
            &DeviceControlWidget::onAdditionalTraceReleased);
    connect(ui->stopTraceButton, &QPushButton::released, this, &DeviceControlWidget::onStopReleased);
    // With m_device as context, the connection goes away when the device is destroyed.
    connect(ui->calibrationPushButton, &QPushButton::released, &m_device,
            [this]() { m_device.calibration(); });
    connect(ui->calibSensorPushButton, &QPushButton::released, this,
            &DeviceControlWidget::onCalibSensorReleased);
}

// --- settings-bound controls ---------------------------------------------------------------

void DeviceControlWidget::onSpeedChanged(int index)
{
    // The index is saved first and then sent; focus leaves the selector.
    Settings::instance().changeAndSave([index](Settings& s) { s.current_speed = index; });
    m_device.setSpeed(index);
    ui->speedComboBox->clearFocus();
}

// Changes a setting with `store`, sends the matching command with `send`, then saves.
template <typename Store, typename Send> static void storeSendAndSave(Store store, Send send)
{
    Settings& s = Settings::instance();
    s.changeUnsaved(store);
    // The command goes out without the settings lock: a write may block for its time-out.
    send();
    // The setting is saved after the send, so a slow or failed write still leaves the stored value
    // on disk.
    s.save();
}

void DeviceControlWidget::onTraceLengthChanged(int value)
{
    storeSendAndSave([value](Settings& s) { s.trace_length = value; },
                     [this, value]() { m_device.setTraceLength(value); });
}

void DeviceControlWidget::setFilterIndex(int index)
{
    // The slot can also be called from outside, so indexes the selector lacks are refused before
    // anything is stored or sent.
    if (index < 0 || index >= ui->filterComboBox->count()) {
        qDebug() << "Filter index out of range:" << index;
        return;
    }
    storeSendAndSave([index](Settings& s) { s.spinbox_filter_length_index = index; },
                     [this, index]() { m_device.setFilter(index); });
    // When the selector itself called in, the index is already current and no second change signal
    // follows.
    ui->filterComboBox->setCurrentIndex(index);
}

double DeviceControlWidget::currentSpeed() const
{
    const int index = ui->speedComboBox->currentIndex();
    // -1 (an empty selector) and any index past the table give 0.
    if (index < 0 || index > 3)
        return 0.0;
    return speedTable[index];
}

void DeviceControlWidget::applyPressingSettings(int needlePressing, int power)
{
    // The int from the caller is cast to the pressing enum. Resolution scaling is refreshed after
    // the power, in that order.
    m_device.changePresingPower(static_cast<MovementSettings::E_NEEDLE_PRESSING>(needlePressing), power);
    m_device.changeResolutionScaling();
}

// --- slots ---------------------------------------------------------------------------------

void DeviceControlWidget::setDeviceType(int type)
{
    m_device.setType(type);
}

void DeviceControlWidget::changePressingPower(MovementSettings::E_NEEDLE_PRESSING needlePressing,
                                              int pressingPorwer)
{
    m_device.changePresingPower(needlePressing, pressingPorwer);
}

void DeviceControlWidget::setMMPerRotation(double value)
{
    m_device.setMMPerRotation(value);
}

void DeviceControlWidget::setEnableAdditionalTraceButton(bool enabled)
{
    ui->additionalTracePushButton->setEnabled(enabled);
}

// --- layout by instrument type -------------------------------------------------------------

void DeviceControlWidget::updateInterface()
{
    // A profile instrument shows the trace-length, filter, additional-trace and sensor-calibration
    // controls. Any other type shows the jog and min/max calibration controls instead.
    const bool profile = m_device.type() == AT_PROFILE;
    const QList<QWidget*> contourOnly = {ui->xplusButton,           ui->xminusButton,         ui->zplusButton,
                                         ui->zminusButton,          ui->yminusButton,         ui->yplusButton,
                                         ui->autoMinMaxCalibButton, ui->calibrationPushButton};
    const QList<QWidget*> profileOnly = {
        ui->traceLengthSpinBox, ui->traceLengthLabel,          ui->filterComboBox,
        ui->filterLabel,        ui->additionalTracePushButton, ui->calibSensorPushButton};
    for (QWidget* w : contourOnly)
        w->setVisible(!profile);
    for (QWidget* w : profileOnly)
        w->setVisible(profile);
}

// --- connection state, status text, console bar ---------------------------------------------

void DeviceControlWidget::onDeviceOpened()
{
    emit statusBarText(deviceConnectedText(m_device.portName()));
    // On every connection the instrument is set to speed index 0, whatever the selector shows.
    m_device.setSpeed(0);
    setEnabled(true);
    emit enableFastSettings(true);
}

void DeviceControlWidget::onDeviceLost()
{
    closeLoader();
    emit statusBarText(deviceNotFoundText());
    setEnabled(false);
    emit enableFastSettings(false);
    // A new search for the instrument starts at once, and the panel stays disabled until
    // deviceOpened.
    m_device.find();
}

void DeviceControlWidget::onStatusTimer()
{
    // Without a running worker the status bar keeps its connection text.
    if (!m_device.isWorkerRunning())
        return;
    // The positions are atomics read once each for the text.
    emit statusBarText(deviceStatusText(m_device.type(), m_device.portName(), m_device.xpos.load(),
                                        m_device.probeHight.load(), m_device.consoleHight.load()));
}

void DeviceControlWidget::onBarValue(int value)
{
    if (value > ui->progressBar->maximum())
        ui->progressBar->setMaximum(value);
    ui->progressBar->setValue(value);
}

// --- progress dialog -----------------------------------------------------------------------

void DeviceControlWidget::onOpenLoader()
{
    // The dialog is modal, and exec runs a nested event loop until closeLoader closes it.
    if (m_loader)
        return; // one dialog follows the whole operation
    QPointer<DeviceControlWidget> self(this);
    auto* loader = new ProgressBar(this);
    loader->setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    m_loader = loader;
    loader->exec();
    // The panel may be deleted during exec, and the dialog, as its child, goes with it; then no
    // member may be touched.
    if (!self)
        return;
    delete m_loader.data();
    m_loader = nullptr;
}

void DeviceControlWidget::closeLoader()
{
    if (m_loader)
        m_loader->close();
}

// --- trace roads -----------------------------------------------------------------------------

QList<QWidget*> DeviceControlWidget::lockedWidgets(bool withSpeed) const
{
    QList<QWidget*> list = {ui->startTraceButton,      ui->additionalTracePushButton,
                            ui->xminusButton,          ui->xplusButton,
                            ui->yplusButton,           ui->yminusButton,
                            ui->zminusButton,          ui->zplusButton,
                            ui->autoMinMaxCalibButton, ui->stopTraceButton,
                            ui->traceLengthSpinBox,    ui->traceLengthLabel,
                            ui->filterComboBox,        ui->filterLabel};
    // Only with withSpeed true are the speed selector and its label included.
    if (withSpeed)
        list << ui->speedComboBox << ui->speedLabel;
    list << ui->calibSensorPushButton << ui->calibrationPushButton;
    return list;
}

void DeviceControlWidget::lockControls()
{
    // On a contour instrument the speed stays selectable during a trace.
    for (QWidget* w : lockedWidgets(m_device.type() == AT_PROFILE))
        w->setEnabled(false);
}

void DeviceControlWidget::unlockControls()
{
    for (QWidget* w : lockedWidgets(true))
        w->setEnabled(true);
}

void DeviceControlWidget::sendTraceChoices()
{
    // Sent before every start, so the instrument runs with what the selectors show.
    m_device.setSpeed(ui->speedComboBox->currentIndex());
    m_device.setFilter(ui->filterComboBox->currentIndex());
    m_device.setTraceLength(ui->traceLengthSpinBox->value());
}

void DeviceControlWidget::startTrace(E_ANALISIS_TYPE type)
{
    // A second start while a trace runs, or a start without an open port, does nothing.
    if (m_traceRunning || !m_device.isOpen())
        return;
    lockControls();
    emit lockButtons();
    m_traceRunning = true;
    m_device.startTrace(true);
    ui->stopTraceButton->setEnabled(true);
    // A new provider is made for every trace and passed on with the trace type.
    auto* provider = new DeviceDataProvider(&m_device);
    emit newTrace(provider, type);
}

void DeviceControlWidget::onStartReleased()
{
    sendTraceChoices();
    // After onNeedCalibration the start button runs a calibration instead and gets back its trace
    // label.
    if (m_calibrationPending) {
        m_device.calibration();
        ui->startTraceButton->setText(QStringLiteral("Трасса"));
        m_calibrationPending = false;
        return;
    }
    startTrace(m_device.type());
}

void DeviceControlWidget::onAdditionalTraceReleased()
{
    sendTraceChoices();
    // Uses the same trace choices, with the additional-trace type in place of the instrument's
    // own.
    startTrace(AT_ADDITIONAL_TRACE);
}

void DeviceControlWidget::onStopReleased()
{
    if (!m_traceRunning || !m_device.isOpen())
        return;
    m_traceRunning = false;
    const E_ANALISIS_TYPE type = m_device.type();
    // Only contour types unlock here. On other types the controls stay locked until normal status
    // or the instrument's stop alarm.
    if (type == AT_CONTOUR || type == AT_CONTOUR_PROFILE) {
        unlockControls();
        emit unlockButtons();
    }
    ui->stopTraceButton->setEnabled(false);
    m_device.stopTrace();
}

void DeviceControlWidget::onPrepareTrace()
{
    // A trace this panel started has already locked everything.
    if (m_traceRunning)
        return;
    lockControls();
    emit lockButtons();
}

void DeviceControlWidget::onPushButtonStopTrace()
{
    closeLoader();
    if (!m_traceRunning && m_device.isTraceStarted())
        m_device.stopTrace(); // the instrument ends a trace the panel already took for ended
    else
        ui->stopTraceButton->click();
    // Every control is unlocked whatever the instrument type.
    unlockControls();
    emit unlockButtons();
    ui->stopTraceButton->setEnabled(false);
}

void DeviceControlWidget::onNormalStatus()
{
    closeLoader();
    m_traceRunning = false;
    unlockControls();
    emit unlockButtons();
    ui->stopTraceButton->setEnabled(false);
}

void DeviceControlWidget::onNeedCalibration()
{
    onNormalStatus();
    // The next start press calibrates (onStartReleased).
    ui->startTraceButton->setText(QStringLiteral("Калибровка"));
    m_calibrationPending = true;
}

void DeviceControlWidget::onCalibSensorReleased()
{
    Settings& s = Settings::instance();
    ReferenceRaDialog dialog(s.calibration_Ra_value, this);
    // A cancelled dialog changes nothing and starts no calibration.
    if (dialog.exec() != QDialog::Accepted)
        return;
    const double value = dialog.value();
    qDebug() << "Эталонное Ra:" << value;
    // The reference Ra is saved before calibration starts.
    s.changeAndSave([value](Settings& changed) { changed.calibration_Ra_value = value; });
    m_device.calibration();
}

// --- keyboard --------------------------------------------------------------------------------

KeyReceiver* DeviceControlWidget::createKeyReceiver()
{
    // Only one receiver is made; the panel owns it and deletes it in its destructor.
    if (!m_keyReceiver)
        m_keyReceiver = new KeyReceiver();
    return m_keyReceiver;
}

KeyReceiver* DeviceControlWidget::setupKeyboardControl()
{
    createKeyReceiver();
    QMap<int, QAbstractButton*> map;
    map.insert(Qt::Key_Left, ui->xminusButton);
    map.insert(Qt::Key_Right, ui->xplusButton);
    map.insert(Qt::Key_Space, ui->stopTraceButton);
    map.insert(Qt::Key_Return, ui->startTraceButton);

    // The pair in column 1 answers Up and Down, the pair in column 5 Page Up and Page Down.
    const bool alternative = Settings::instance().alternative_managment;
    QPushButton* nearMinus = alternative ? ui->yminusButton : ui->zminusButton;
    QPushButton* nearPlus = alternative ? ui->yplusButton : ui->zplusButton;
    QPushButton* farMinus = alternative ? ui->zminusButton : ui->yminusButton;
    QPushButton* farPlus = alternative ? ui->zplusButton : ui->yplusButton;
    // The buttons are moved in the grid to match the keys. For example, with the alternative
    // setting the Y pair goes to column 1 and answers Up/Down, and the Z pair goes to column 5 and
    // answers Page Up/Down.
    ui->jogGridLayout->addWidget(farMinus, 3, 5);
    ui->jogGridLayout->addWidget(farPlus, 1, 5);
    ui->jogGridLayout->addWidget(nearMinus, 3, 1);
    ui->jogGridLayout->addWidget(nearPlus, 1, 1);
    map.insert(Qt::Key_Down, nearMinus);
    map.insert(Qt::Key_Up, nearPlus);
    map.insert(Qt::Key_PageUp, farPlus);
    map.insert(Qt::Key_PageDown, farMinus);

    // The receiver keeps pointers to these buttons, which is why the destructor deletes it before
    // the ui.
    m_keyReceiver->setKeyMap(map);
    return m_keyReceiver;
}
