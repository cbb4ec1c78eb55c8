#include "mainwindow.h"
#include "ui_mainwindow.h"

#include "appicons.h"
#include "contouranalisiswidget.h"
#include "device.h"
#include "devicecontrolwidget.h"
#include "dialogcalibration.h"
#include "filedataprovider.h"
#include "keyreceiver.h"
#include "logger.h"
#include "paramsdialog.h"
#include "profileanalisiswidget.h"
#include "profilereport.h"
#include "profilesession.h"
#include "prompts.h"
#include "quitquestion.h"
#include "settings.h"
#include "settingsdialog.h"
#include "shellservices.h"
#include "tracefiletype.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDebug>
#include <QPointer>
#include <QShortcut>
#include <QStatusBar>
#include <QTabBar>

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent), ui(new Ui::MainWindow)
{
    initAppIcons();
    ui->setupUi(this);
    logger.log(LogLevel::INFO, "Start Programm");
    construct(new ProfileAnalisisWidget(this));
}

MainWindow::MainWindow(QWidget* parent, PortEnumerator enumerator, DeviceTiming timing)
    : QMainWindow(parent), ui(new Ui::MainWindow)
{
    initAppIcons();
    ui->setupUi(this);
    logger.log(LogLevel::INFO, "Start Programm");
    construct(new ProfileAnalisisWidget(this, std::move(enumerator), timing));
}

void MainWindow::construct(ProfileAnalisisWidget* profile)
{
    m_profile = profile;
    // Quitting asks one question, naming the profile window's traces kept only there among the tabs.
    m_profile->setClosingAskedByShell(true);
    connect(this, &MainWindow::settingsChanged, m_profile, &ProfileAnalisisWidget::settingsChanged);
    ui->tabWidget->addTab(m_profile, QStringLiteral("ПРОФИЛЬ"));
    ui->tabWidget->setTabToolTip(0, QStringLiteral("ПРОФИЛЬ"));
    // Many tabs share the bar, their names shortened to what tells them apart (TabNameBar); only
    // tabs that do not fit even so scroll, which could take ПРОФИЛЬ out of sight.
    ui->tabWidget->setUsesScrollButtons(true);
    connect(ui->tabWidget, &QTabWidget::currentChanged, this, &MainWindow::onTabChanged);
    connect(ui->actionOpenTrace, &QAction::triggered, this, &MainWindow::openNewTrace);
    connect(ui->actionSave, &QAction::triggered, this, &MainWindow::saveAction);
    m_saveShortcut = new QShortcut(QKeySequence(Qt::CTRL + Qt::Key_S), this);
    connect(m_saveShortcut, &QShortcut::activated, ui->actionSave, &QAction::trigger);
    connect(m_profile, SIGNAL(readyForMeasurment(QVector<TraceRef>)), this,
            SLOT(createMeasurmentWidget(QVector<TraceRef>)));
    connect(ui->tabWidget, &QTabWidget::tabCloseRequested, this, &MainWindow::closeTab);
    ui->tabWidget->setTabsClosable(true);
    if (QWidget* button = ui->tabWidget->tabBar()->tabButton(0, QTabBar::RightSide))
        button->deleteLater();
    ui->tabWidget->tabBar()->setTabButton(0, QTabBar::RightSide, nullptr);
    connect(ui->actionSettings, &QAction::triggered, this, &MainWindow::settingsAction);
    connect(ui->actionPrint, &QAction::triggered, this, &MainWindow::printAction);
    m_printShortcut = new QShortcut(QKeySequence(Qt::CTRL + Qt::Key_P), this);
    connect(m_printShortcut, &QShortcut::activated, ui->actionPrint, &QAction::trigger);
    connect(m_profile, &ProfileAnalisisWidget::lockButtons, this, [this] { setMenusLocked(true); });
    connect(m_profile, &ProfileAnalisisWidget::unlockButtons, this, [this] { setMenusLocked(false); });

    // What the dialogs reach through the shell.
    ShellServices& services = shellServices();
    DeviceControlWidget* panel = m_profile->deviceControlWidget();
    services.device = [panel]() { return panel ? panel->device() : nullptr; };
    // After a calibration changed them, the coefficients go to the instrument once: when the
    // settings were applied and at the end of every read, so an absent instrument gets them
    // later (the request is cleared, and saved, only when they were sent).
    const auto uploadCoefficients = [panel] {
        if (panel)
            panel->device()->uploadPendingCoefficients();
    };
    connect(this, &MainWindow::settingsChanged, this, uploadCoefficients);
    connect(&m_profile->session(), &ProfileSession::readEnded, this, uploadCoefficients);
    services.openContourCalibration = openContourCalibrationDialog;
    services.createContourWindow = [](QWidget* mainWindow, const QVector<TraceRef>& traces) {
        auto* window = new ContourAnalisisWidget(mainWindow, false);
        window->setTraces(traces);
        return static_cast<AnalisysWidget*>(window);
    };
    m_profile->setReportWriter(writeProfileReports);
    services.openParamsDialog = [](QWidget* parent) {
        ParamsDialog dialog(parent);
        dialog.setWindowFlags(dialog.windowFlags() & ~Qt::WindowContextHelpButtonHint);
        prompts().exec(&dialog);
    };

    if (KeyReceiver* keys = m_profile->keyReceiver())
        qApp->installEventFilter(keys);

    // A settings file that cannot be written is told once in the status bar (the store logs it);
    // the store's writer thread may find it, so the message is shown on this window's thread.
    const QPointer<MainWindow> window(this);
    Settings::instance().setSaveFailureListener([window](const QString& message) {
        QMetaObject::invokeMethod(
            qApp,
            [window, message] {
                if (window)
                    window->statusBar()->showMessage(message);
            },
            Qt::QueuedConnection);
    });
}

MainWindow::~MainWindow()
{
    // The dialogs' services point into this window.
    shellServices().device = nullptr;
    Settings::instance().setSaveFailureListener(nullptr);
    // The tabs go before the last line of the log, so what they log on their way out (the
    // measurements of a contour tab, the instrument's port) comes before it. The last tab
    // first: the contour tabs show traces the profile tab owns.
    disconnect(ui->tabWidget, nullptr, this, nullptr);
    for (int i = ui->tabWidget->count() - 1; i >= 0; --i) {
        QWidget* tab = ui->tabWidget->widget(i);
        ui->tabWidget->removeTab(i);
        delete tab;
    }
    m_profile = nullptr;
    logger.log(LogLevel::INFO, "End programm");
    delete ui;
}

void MainWindow::setKeyControlBlocked(bool blocked)
{
    if (KeyReceiver* keys = m_profile->keyReceiver())
        keys->blockSignals(blocked);
}

void MainWindow::onTabChanged(int index)
{
    setKeyControlBlocked(index > 0);
}

void MainWindow::setMenusLocked(bool locked)
{
    ui->menubar->setEnabled(!locked);
    // The shortcuts would reach the same actions past the locked menu bar.
    m_saveShortcut->setEnabled(!locked);
    m_printShortcut->setEnabled(!locked);
}

void MainWindow::openNewTrace()
{
    const QString path = prompts().openFileName(this, QStringLiteral("Открыть трассу"),
                                                QStringLiteral("Данные трассы (*.txt | *.igs | *.130)"));
    E_ANALISIS_TYPE type = AT_CONTOUR;
    QString error;
    TraceFileKind kind;
    if (!readTraceFileType(path, &type, &error, &kind)) {
        if (!error.isEmpty())
            prompts().warning(this, QStringLiteral("Ошибка"), error);
        return;
    }
    // The file's first line is read once: the source reads the file as decided here.
    m_profile->setDataProvider(new FileDataProvider(path, kind));
    m_profile->startReading(type);
}

void MainWindow::createMeasurmentWidget(QVector<TraceRef> t)
{
    // Numbers rise from 1: one past the last given, so a tab closed before never lends its number
    // to a new one and no two tabs share a name.
    const int n = m_lastTabNumber + 1;
    logger.log(LogLevel::INFO, "Create measurment #" + std::to_string(n));
    if (!shellServices().createContourWindow) {
        qDebug() << "No contour window to open a measurement tab";
        return;
    }
    QWidget* window = static_cast<AnalisysWidget*>(shellServices().createContourWindow(this, t));
    if (!window)
        return;
    m_lastTabNumber = n;
    const QString name = QStringLiteral("ИЗМЕРЕНИЯ #%1").arg(n);
    // The window knows its tab's name: its own close question names it.
    window->setWindowTitle(name);
    const int index = ui->tabWidget->addTab(window, name);
    // A tab shortened to its number still says its whole name.
    ui->tabWidget->setTabToolTip(index, name);
    ui->tabWidget->setCurrentWidget(window);
    // Signature form: the contour window's class lives in the analysis layer.
    connect(this, SIGNAL(settingsChanged()), window, SLOT(recalcAllMeasurements()));
}

void MainWindow::closeTab(int index)
{
    if (index <= 0)
        return; // the profile tab stays
    QWidget* window = ui->tabWidget->widget(index);
    // The tab asks before work that exists nowhere else is lost; it may stay.
    if (!window || !window->close())
        return;
    logger.log(LogLevel::INFO, "Delete tab measurmen #" + std::to_string(index));
    window->deleteLater();
    ui->tabWidget->removeTab(index);
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    // One question naming every tab whose work would be lost, before any tab goes: "Нет"
    // leaves every tab as it was.
    QList<QPair<QString, int>> unsaved;
    QList<QPair<QString, int>> inProtocol;
    QList<AnalisysWidget*> agreed;
    for (int i = 1; i < ui->tabWidget->count(); ++i) {
        auto* window = qobject_cast<AnalisysWidget*>(ui->tabWidget->widget(i));
        const int count = window ? window->unsavedWorkCount() : 0;
        if (count > 0) {
            (window->workInProtocol() ? inProtocol : unsaved).append({ui->tabWidget->tabText(i), count});
            agreed.append(window);
        }
    }
    const QString traces = m_profile ? m_profile->windowOnlyWork() : QString();
    if ((!unsaved.isEmpty() || !inProtocol.isEmpty() || !traces.isEmpty()) &&
        !prompts().question(this, quitQuestionTitle(), quitQuestionText(unsaved, traces, inProtocol))) {
        event->ignore();
        return;
    }
    for (AnalisysWidget* window : agreed)
        window->agreeToDiscard();
    for (int i = ui->tabWidget->count() - 1; i > 0; --i) {
        const int before = ui->tabWidget->count();
        closeTab(i);
        if (ui->tabWidget->count() == before) {
            event->ignore();
            return;
        }
    }
    QMainWindow::closeEvent(event);
}

void MainWindow::saveAction()
{
    setKeyControlBlocked(true);
    if (auto* window = qobject_cast<AnalisysWidget*>(ui->tabWidget->currentWidget()))
        window->saveData();
    // Keys drive the instrument only from the profile tab.
    setKeyControlBlocked(ui->tabWidget->currentIndex() != 0);
}

void MainWindow::settingsAction()
{
    logger.log(LogLevel::INFO, "Open SettingsDialog");
    setKeyControlBlocked(true);
    {
        SettingsDialog dialog(this, m_profile->visibleTraceLookup());
        dialog.setWindowFlags(dialog.windowFlags() & ~Qt::WindowContextHelpButtonHint);
        prompts().exec(&dialog);
    }
    logger.log(LogLevel::INFO, "Close SettingsDialog");
    emit settingsChanged();
    setKeyControlBlocked(ui->tabWidget->currentIndex() != 0);
}

bool MainWindow::askInspector()
{
    Settings& s = Settings::instance();
    if (!s.controllers.isEmpty())
        return true;
    QString name;
    const bool accepted = prompts().item(this, QStringLiteral("Контроллер"), QStringLiteral("Имя контролёра"),
                                         s.controllers, -1, true, &name);
    name = name.trimmed();
    if (!accepted)
        return false;
    // Only a real name is taken: an empty answer writes no report, and the operator is told why.
    if (name.isEmpty()) {
        prompts().warning(this, QStringLiteral("Ошибка печати отчёта"),
                          QStringLiteral("Отчёт не составлен: не указано имя контролёра"));
        return false;
    }
    s.changeAndSave([&](Settings& changed) {
        changed.current_controller_name = name;
        changed.controllers.append(name);
    });
    m_profile->settingsChanged();
    return true;
}

void MainWindow::printAction()
{
    setKeyControlBlocked(true);
    logger.log(LogLevel::INFO, "Saving report");
    if (m_profile->traces().isEmpty()) {
        prompts().warning(this, QStringLiteral("Ошибка печати отчёта"),
                          QStringLiteral("Нет трасс для сохранения отчёта"));
    } else if (askInspector()) {
        if (auto* window = qobject_cast<AnalisysWidget*>(ui->tabWidget->currentWidget()))
            window->saveReport(this);
    }
    setKeyControlBlocked(ui->tabWidget->currentIndex() != 0);
}
