#include "profileanalisiswidget.h"
#include "ui_profileanalisiswidget.h"

#include "abstracttrace.h"
#include "appicons.h"
#include "closingcheck.h"
#include "constants.h"
#include "curvesaway.h"
#include "cutoffquestion.h"
#include "dataprovider.h"
#include "devicecontrolwidget.h"
#include "displayunit.h"
#include "fastsettingswidget.h"
#include "logger.h"
#include "plotwidget.h"
#include "processingchain.h"
#include "processingcontrolsbar.h"
#include "profileboxes.h"
#include "profilepanels.h"
#include "profileplots.h"
#include "profilereadhost.h"
#include "profiletoolbar.h"
#include "profiletrace.h"
#include "rerunview.h"
#include "settings.h"
#include "tracegraphsholder.h"
#include "tracelist.h"
#include "tracelistrules.h"

#include <QApplication>
#include <QDoubleSpinBox>
#include <QSpinBox>

#include <memory>
#include <utility>

ProfileAnalisisWidget::ProfileAnalisisWidget(QWidget* mainWindow) : AnalisysWidget(QStringLiteral("ПРОФИЛЬ"))
{
    Q_UNUSED(mainWindow)
    construct(new DeviceControlWidget(nullptr));
}

ProfileAnalisisWidget::ProfileAnalisisWidget(QWidget* mainWindow, PortEnumerator enumerator,
                                             DeviceTiming timing)
    : AnalisysWidget(QStringLiteral("ПРОФИЛЬ"))
{
    Q_UNUSED(mainWindow)
    construct(new DeviceControlWidget(nullptr, std::move(enumerator), timing));
}

ProfileAnalisisWidget::~ProfileAnalisisWidget()
{
    // A task still filling a trace ends before the traces go.
    stopDataProvider();
    m_follower.stop();
    // The form's widgets outlive this part of the window: nothing they emit while they are
    // taken down may reach it.
    for (QObject* o : std::initializer_list<QObject*>{ui->traceList, ui->fastSettingsWidget, plotMain,
                                                      plotHist, plotRMR, plotMain->yAxis})
        disconnect(o, nullptr, this, nullptr);
    disconnect(m_deviceControl, nullptr, nullptr, nullptr);
    if (traceList()) {
        traceList()->setRemovalCheck(nullptr);
        traceList()->setSession(nullptr);
    }
    // Writes under way end before the traces go. The window's boxes are gone with the classes
    // derived from it: a failure now is logged by the gate (finishWrites, on closing, showed the
    // ones before). The holders go while the plots exist; a trace a contour tab still shows is
    // deleted when that tab lets it go (the tabs may go after this window).
    m_session.shutDown();
    delete ui;
    ui = nullptr;
}

void ProfileAnalisisWidget::construct(DeviceControlWidget* panel)
{
    initAppIcons();
    ui = new Ui::ProfileAnalisisWidget;
    ui->setupUi(this);
    m_deviceControl = panel;
    m_deviceControl->setObjectName(QStringLiteral("deviceControlWidget"));
    ui->groupBox_2->layout()->addWidget(m_deviceControl);

    ui->actionTermalPrinter->setVisible(false);
    ui->actionReport->setVisible(false);
    connect(ui->actionToMeasurement, &QAction::triggered, this, &ProfileAnalisisWidget::onHandOver);

    setupPlots();
    m_toolbar = new ProfileToolbar(ui, plotMain, store(), m_graphs, ui->traceList, this);
    resetView();
    connectPanels();
    createProcessingControls();
    wireProfilePanels(m_deviceControl, ui->fastSettingsWidget, m_processing, ui->statusBar);

    m_session.setReadCheck([this](const AbstractTrace* trace) {
        DataProvider* p = dataProvider();
        return p && p->trace() == trace && !p->isFinished();
    });
    traceList()->setSession(&m_session);
    traceList()->setRemovalCheck([this](int id) { return mayRemove(id); });
    TraceFileGate::Prompts prompts;
    prompts.ask = [this](const QString& title, const QString& text, const QString& yes, const QString& no) {
        return askQuestion(title, text, yes, no);
    };
    prompts.warning = [this](const QString& title, const QString& text) { showWarning(title, text); };
    m_session.setPrompts(prompts);
    ProfileSession::WindowPrompts asks;
    asks.cutoffChange = [this](int cutoffUm) { return askCutoffChange(cutoffUm); };
    asks.panelCutoff = [this](int index) { m_deviceControl->setFilterIndex(index); };
    asks.savePath = [this](const QString& caption, const QString& suggested, const QString& filter) {
        return askSaveFileName(caption, suggested, filter);
    };
    asks.critical = [this](const QString& title, const QString& text) { showCritical(title, text); };
    m_session.setWindowPrompts(asks);

    ReadDisplay::Parts parts;
    parts.session = &m_session;
    parts.graphs = &m_graphs;
    parts.follower = &m_follower;
    parts.toolbar = m_toolbar;
    parts.list = traceList();
    parts.plotMain = plotMain;
    parts.plotHist = plotHist;
    parts.plotRMR = plotRMR;
    m_readHost = std::make_unique<ProfileReadHost>(*this);
    m_readDisplay = std::make_unique<ReadDisplay>(parts, *m_readHost);
    connect(&m_follower, &ReadFollower::frameShown, this, &ProfileAnalisisWidget::resetView);
    followChainReruns(m_session, m_graphs, this, [this] { resetView(); });
    // A main trace's entry names the file it is written to.
    connect(&m_session.gate(), &TraceFileGate::fileChanged, this, [this](int id, const QString&) {
        const AbstractTrace* t = store().trace(id);
        if (t && t->getType() != AT_ADDITIONAL_TRACE)
            traceList()->nameMainEntries();
    });
    // Writes still under way when the application quits end first, a failure reported.
    connect(qApp, &QCoreApplication::aboutToQuit, this, &ProfileAnalisisWidget::finishWrites);

    m_deviceControl->createKeyReceiver();
    m_keyReceiver = m_deviceControl->setupKeyboardControl();
    applyAxisUnit();
}

FastSettingsWidget* ProfileAnalisisWidget::fastSettingsWidget() const
{
    return ui ? ui->fastSettingsWidget : nullptr;
}

TraceList* ProfileAnalisisWidget::traceList() const
{
    return ui ? ui->traceList : nullptr;
}

void ProfileAnalisisWidget::connectPanels()
{
    DeviceControlWidget* panel = m_deviceControl;
    TraceList* list = ui->traceList;

    connect(panel, &DeviceControlWidget::newTrace, this, [this](DataProvider* p, E_ANALISIS_TYPE type) {
        setDataProvider(p);
        startReading(type);
    });
    connect(panel, &DeviceControlWidget::lockButtons, this, [this] {
        m_toolbar->lock();
        emit lockButtons();
    });
    connect(panel, &DeviceControlWidget::unlockButtons, this, [this] {
        m_toolbar->unlock();
        emit unlockButtons();
    });
    connect(list, &TraceList::traceDeleted, this, &ProfileAnalisisWidget::deleteTrace);
    connect(list, &TraceList::setGraphSelected, this, [this](int id, bool selected) {
        m_graphs.highlight(id, selected);
        plotMain->replot(QCustomPlot::rpRefreshHint);
    });
    connect(list, &TraceList::setGraphVisible, this, [this](int id, bool visible) {
        if (m_graphs.show(id, visible))
            resetView();
    });
    connect(ui->actionReset, &QAction::triggered, this, &ProfileAnalisisWidget::onReset);
    connect(panel, &DeviceControlWidget::deleteAllTrace, this, &ProfileAnalisisWidget::onRemoveOldestTrace);
    connect(list, &TraceList::fileterChanged, this, &ProfileAnalisisWidget::cutoffChanged);
    connect(list, &TraceList::createTrace, this, &ProfileAnalisisWidget::addJoinedTrace);
    connect(ui->actionCut, &QAction::triggered, this, &ProfileAnalisisWidget::onCut);

    // The side plots as an event of their own: a replot of long curves and their histograms
    // and bearing ratios would hold the window twice as long in one.
    connect(plotMain, &QCustomPlot::afterReplot, this, &ProfileAnalisisWidget::recalcParamPlots,
            Qt::QueuedConnection);
    connect(plotRMR, &QCustomPlot::mousePress, this,
            [this](QMouseEvent* event) { ProfilePlots::setLevelAt(plotMain, plotRMR, event); });
}

// ---------------------------------------------------------------------------------------------
// Traces and their chains

TraceRef ProfileAnalisisWidget::buildTrace(int type)
{
    return m_session.buildTrace(type, processingControls(), m_deviceControl->currentSpeed());
}

bool ProfileAnalisisWidget::startReading(int type)
{
    const int before = m_session.lastBuilt();
    const bool started = AnalisysWidget::startReading(type);
    // From the moment its task may run, the trace is being read: nothing deletes it, writes its
    // points or counts them in its parent's values until its read has ended.
    DataProvider* p = dataProvider();
    const int built = m_session.lastBuilt();
    if (built != before && p && p->trace() && p->trace()->id == built)
        m_session.setReading(built);
    return started;
}

void ProfileAnalisisWidget::rebuildProcessing()
{
    if (!rebuildShownChains(m_session, m_graphs, processingControls()))
        return;
    plotMain->replot(QCustomPlot::rpRefreshHint);
    resetView();
}

void ProfileAnalisisWidget::createProcessingControls()
{
    m_processing = new ProcessingControlsBar(this);
    m_processing->addTo(ui->toolBar, ui->processingToolBar);
    m_processing->adaptToDeviceType(
        Settings::instance().read([](const Settings& s) { return s.device_type; }));
    profileModeComboBox = m_processing->profileMode;
    threadAngleCheckBox = m_processing->threadAngle;
    threadAngleSpinBox = m_processing->threadAngleValue;
    medianFilterCheckBox = m_processing->median;
    medianFilterSpinBox = m_processing->medianWindow;
    histogramDensitySpinBox = m_processing->histogramDensity;
    connect(m_processing, &ProcessingControlsBar::medianChanged, this,
            [this](bool on, int window) { traceList()->setMedianFilter(on, window); });
    connect(m_processing, &ProcessingControlsBar::chainChanged, this,
            &ProfileAnalisisWidget::rebuildProcessing);
    connect(m_processing, &ProcessingControlsBar::histogramDensityChanged, this, [this](int value) {
        for (TraceGraphsHolder* h : qAsConst(graphHolders))
            h->setHistogramDensity(value);
        plotMain->replot(QCustomPlot::rpRefreshHint);
    });
}

ProcessingControls ProfileAnalisisWidget::processingControls() const
{
    return m_processing->controls();
}

void ProfileAnalisisWidget::cutoffChanged()
{
    // The primary profile is the same at every cut-off: reprocessing a long trace and
    // rebuilding its curve would only hold the window up. Otherwise only the trace whose
    // cut-off changed (the selected one) gets its chain run anew, away from the window's thread.
    if (const AbstractTrace* trace = store().selected())
        m_session.rerunCutoff(trace->id, processingControls());
}

TraceGraphsHolder* ProfileAnalisisWidget::makeHolder(const AbstractTrace* trace)
{
    auto* holder = new TraceGraphsHolder(this, trace->id, trace, plotMain, plotHist, plotRMR);
    m_graphs.set(trace->id, holder);
    holder->setUnit(DisplayUnit::current().holderCode(), false);
    holder->setHistogramDensity(histogramDensitySpinBox->value());
    return holder;
}

void ProfileAnalisisWidget::settingsChanged()
{
    Settings& s = Settings::instance();
    const auto pressing =
        s.read([](const Settings& r) { return std::make_pair(r.needle_pressing, r.power_pressing); });
    m_deviceControl->applyPressingSettings(pressing.first, pressing.second);
    ui->fastSettingsWidget->refillLists();
    traceList()->applySettings();
    applyAxisUnit();
    m_keyReceiver = m_deviceControl->setupKeyboardControl();
}

void ProfileAnalisisWidget::saveReport(QWidget* parent)
{
    if (m_reportWriter)
        m_reportWriter(this, parent);
}

// ---------------------------------------------------------------------------------------------
// Plots

void ProfileAnalisisWidget::setupPlots()
{
    plotMain = ui->plotMain;
    plotHist = ui->plotHist;
    plotRMR = ui->plotRMR;
    ProfilePlots::setUp(plotMain, plotHist, plotRMR);
}

void ProfileAnalisisWidget::resetView()
{
    m_follower.skipFrame();
    ProfilePlots::fitView(plotMain);
}

void ProfileAnalisisWidget::applyAxisUnit()
{
    // The curves whose unit changes are built again in the new one, a long trace's on a worker;
    // the plots stay as they are until they show, then the view is fitted to them.
    const double perMicrometre = DisplayUnit::current().perMicrometre();
    QVector<int> changed;
    for (auto it = graphHolders.cbegin(); it != graphHolders.cend(); ++it)
        if (it.value()->unitFactor != perMicrometre)
            changed.append(it.key());
    ProfilePlots::applyUnit(plotMain, plotHist, plotRMR, graphHolders, false);
    auto held = std::make_shared<PlotWidget::ReplotBatch>(
        std::initializer_list<PlotWidget*>{plotMain, plotHist, plotRMR});
    drawCurvesAway(m_graphs, changed, ui->actionRLine->isChecked(), ui->actionRFit->isChecked(), this,
                   [this, held]() mutable {
                       ui->actionReset->trigger();
                       held.reset(); // the plots drawn once, fitted
                   });
}

void ProfileAnalisisWidget::updateParamPlots()
{
    ProfilePlots::updateSidePlots(plotHist, plotRMR, graphHolders, ui->actionRLine->isChecked(),
                                  ui->actionRFit->isChecked(), ui->actionPTS->isChecked());
}

void ProfileAnalisisWidget::recalcParamPlots()
{
    if (!isReading())
        updateParamPlots();
}

// ---------------------------------------------------------------------------------------------
// Toolbar and processing controls

QList<QAction*> ProfileAnalisisWidget::toolbarActions() const
{
    return m_toolbar->actions();
}

void ProfileAnalisisWidget::onReset()
{
    logInfo(QStringLiteral("Reset action in profileanaliswidget"));
    resetView();
}

// ---------------------------------------------------------------------------------------------
// Boxes and dialogs

void ProfileAnalisisWidget::finishWrites()
{
    // The gate's prompts are still the window's: every failure is shown before this returns.
    m_session.waitForWrites();
}

QString ProfileAnalisisWidget::windowOnlyWork()
{
    finishWrites();
    return windowOnlyText(store(), m_session.gate());
}

void ProfileAnalisisWidget::showEvent(QShowEvent* event)
{
    AnalisysWidget::showEvent(event);
    m_closeGuard.watch(window());
}

void ProfileAnalisisWidget::showWarning(const QString& title, const QString& text)
{
    ProfileBoxes::show(this, m_keyReceiver, QMessageBox::Warning, title, text);
}

void ProfileAnalisisWidget::showCritical(const QString& title, const QString& text)
{
    ProfileBoxes::show(this, m_keyReceiver, QMessageBox::Critical, title, text);
}

bool ProfileAnalisisWidget::askQuestion(const QString& title, const QString& text, const QString& yes,
                                        const QString& no)
{
    return ProfileBoxes::ask(this, m_keyReceiver, title, text, yes, no);
}

CutoffChoice::Answer ProfileAnalisisWidget::askCutoffChange(int cutoffUm)
{
    return askCutoffChangeBox(this, m_keyReceiver, cutoffUm);
}

QString ProfileAnalisisWidget::askSaveFileName(const QString& caption, const QString& suggested,
                                               const QString& filter)
{
    return ProfileBoxes::savePath(this, m_keyReceiver, caption, suggested, filter);
}
