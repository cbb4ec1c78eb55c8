#include "profileanalisiswidget.h"
#include "ui_profileanalisiswidget.h"

#include "appicons.h"
#include "constants.h"
#include "contourtrace.h"
#include "dataprovider.h"
#include "devicecontrolwidget.h"
#include "displayunit.h"
#include "fastsettingswidget.h"
#include "filedataprovider.h"
#include "logger.h"
#include "plotwidget.h"
#include "processingcontrolsbar.h"
#include "profileplots.h"
#include "profiletoolbar.h"
#include "profiletrace.h"
#include "settings.h"
#include "suffixaxisticker.h"
#include "tracecurve.h"
#include "tracefilewriter.h"
#include "tracegraphsholder.h"
#include "tracelist.h"
#include "tracelistrules.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTreeWidgetItem>

#include <algorithm>
#include <climits>
#include <optional>
#include <utility>

namespace
{

void logInfo(const QString& text)
{
    logger.log(LogLevel::INFO, text.toStdString());
}

// Blocks the keyboard filter's signals while a box of this window is open and gives it back
// the state it had.
class KeyFilterPause
{
public:
    explicit KeyFilterPause(QObject* filter) : m_filter(filter)
    {
        if (m_filter)
            m_wasBlocked = m_filter->blockSignals(true);
    }
    ~KeyFilterPause()
    {
        if (m_filter)
            m_filter->blockSignals(m_wasBlocked);
    }

private:
    QObject* m_filter;
    bool m_wasBlocked = false;
};

} // namespace

ProfileAnalisisWidget::ProfileAnalisisWidget(QWidget* mainWindow)
    : AnalisysWidget(QStringLiteral("ПРОФИЛЬ"))
{
    Q_UNUSED(mainWindow)
    construct(new DeviceControlWidget(nullptr));
}

ProfileAnalisisWidget::ProfileAnalisisWidget(QWidget* mainWindow, PortEnumerator enumerator, DeviceTiming timing)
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
    for (QObject* o : std::initializer_list<QObject*>{ui->traceList, ui->fastSettingsWidget, plotMain, plotHist,
                                                       plotRMR, plotMain->yAxis})
        disconnect(o, nullptr, this, nullptr);
    disconnect(m_deviceControl, nullptr, nullptr, nullptr);
    if (traceList()) {
        traceList()->setRemovalCheck(nullptr);
        traceList()->setRegistry(nullptr, nullptr);
    }
    // Writes under way end before the traces go. The window's boxes are gone with the classes
    // derived from it: a failure now is logged by the gate (finishWrites, on closing, showed the
    // ones before).
    m_gate.finishQuietly();
    // The holders go while the plots exist; a trace a contour tab still shows is deleted when
    // that tab lets it go (the tabs may go after this window).
    m_store.clear();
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
    m_toolbar = new ProfileToolbar(ui, plotMain, m_store, ui->traceList, this);
    resetView();
    connectPanels();
    createProcessingControls();

    m_store.setReadCheck([this](const AbstractTrace* trace) {
        DataProvider* p = dataProvider();
        return p && p->trace() == trace && !p->isFinished();
    });
    traceList()->setRegistry(&m_store, &m_gate);
    traceList()->setRemovalCheck([this](int id) { return mayRemove(id); });
    TraceFileGate::Prompts prompts;
    prompts.ask = [this](const QString& title, const QString& text, const QString& yes, const QString& no) {
        return askQuestion(title, text, yes, no);
    };
    prompts.warning = [this](const QString& title, const QString& text) { showWarning(title, text); };
    m_gate.setPrompts(prompts);

    connect(&m_follower, &ReadFollower::frameShown, this, &ProfileAnalisisWidget::resetView);
    // A main trace's entry names the file it is written to.
    connect(&m_gate, &TraceFileGate::fileChanged, this, [this](int id, const QString& path) {
        AbstractTrace* t = m_store.trace(id);
        if (t && t->getType() != AT_ADDITIONAL_TRACE)
            traceList()->setEntryName(id, mainTraceEntryName(path));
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
    FastSettingsWidget* quick = ui->fastSettingsWidget;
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
    connect(panel, &DeviceControlWidget::lockButtons, quick, [this, quick] {
        quick->lockAllButtons();
        m_processing->setChainControlsEnabled(false);
    });
    connect(panel, &DeviceControlWidget::unlockButtons, quick, [this, quick] {
        quick->unlockAllButtons();
        m_processing->setChainControlsEnabled(true);
    });
    connect(panel, &DeviceControlWidget::enableFastSettings, quick, &FastSettingsWidget::enableFastSettings);
    connect(panel, &DeviceControlWidget::newDeviceType, quick, [this, quick](int type) {
        quick->setInerface(type);
        m_processing->adaptToDeviceType(type);
    });
    connect(quick, &FastSettingsWidget::setDeviceType, panel, &DeviceControlWidget::setDeviceType);
    connect(quick, &FastSettingsWidget::changePressingPower, panel, &DeviceControlWidget::changePressingPower);
    connect(quick, &FastSettingsWidget::setMMPerRotation, panel, &DeviceControlWidget::setMMPerRotation);

    connect(list, &TraceList::traceDeleted, this, &ProfileAnalisisWidget::deleteTrace);
    connect(list, &TraceList::setGraphSelected, this, &ProfileAnalisisWidget::onGraphSelected);
    connect(list, &TraceList::setGraphVisible, this, &ProfileAnalisisWidget::onGraphVisible);
    connect(ui->actionReset, &QAction::triggered, this, &ProfileAnalisisWidget::onReset);
    connect(panel, &DeviceControlWidget::deleteAllTrace, this, &ProfileAnalisisWidget::onRemoveOldestTrace);
    connect(list, &TraceList::fileterChanged, this, &ProfileAnalisisWidget::cutoffChanged);
    connect(list, &TraceList::createTrace, this, &ProfileAnalisisWidget::addJoinedTrace);
    connect(ui->actionCut, &QAction::triggered, this, &ProfileAnalisisWidget::onCut);

    connect(plotMain, &QCustomPlot::afterReplot, this, &ProfileAnalisisWidget::recalcParamPlots);
    connect(plotRMR, &QCustomPlot::mousePress, this,
            [this](QMouseEvent* event) { ProfilePlots::setLevelAt(plotMain, plotRMR, event); });
    connect(panel, &DeviceControlWidget::statusBarText, this,
            [this](const QString& text) { ui->statusBar->showMessage(text); });
}

// ---------------------------------------------------------------------------------------------
// Traces and their chains

AbstractTrace* ProfileAnalisisWidget::buildTrace(int type)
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
    QList<int> shown;
    for (auto it = graphHolders.constBegin(); it != graphHolders.constEnd(); ++it)
        if (it.value() && it.value()->trace)
            shown.append(it.key());
    m_session.rebuildChains(shown, processingControls());
    for (int id : qAsConst(shown))
        if (TraceGraphsHolder* holder = m_store.holder(id))
            holder->refresh();
    plotMain->replot(QCustomPlot::rpRefreshHint);
    resetView();
}

void ProfileAnalisisWidget::createProcessingControls()
{
    auto* spacer = new QWidget(this);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_processing = new ProcessingControlsBar(this);
    ui->toolBar->addWidget(spacer);
    ui->toolBar->addWidget(m_processing);
    m_processing->adaptToDeviceType(Settings::instance().device_type);
    profileModeComboBox = m_processing->profileMode;
    threadAngleCheckBox = m_processing->threadAngle;
    threadAngleSpinBox = m_processing->threadAngleValue;
    medianFilterCheckBox = m_processing->median;
    medianFilterSpinBox = m_processing->medianWindow;
    histogramDensitySpinBox = m_processing->histogramDensity;
    connect(m_processing, &ProcessingControlsBar::medianChanged, this,
            [this](bool on, int window) { traceList()->setMedianFilter(on, window); });
    connect(m_processing, &ProcessingControlsBar::chainChanged, this, &ProfileAnalisisWidget::rebuildProcessing);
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
    // rebuilding its curve would only hold the window up.
    if (processingControls().profileMode != 0)
        rebuildProcessing();
}

TraceGraphsHolder* ProfileAnalisisWidget::makeHolder(AbstractTrace* trace)
{
    auto* holder = new TraceGraphsHolder(this, trace->id, trace, plotMain, plotHist, plotRMR);
    m_store.setHolder(trace->id, holder);
    holder->setUnit(DisplayUnit::current().holderCode(), false);
    holder->setHistogramDensity(histogramDensitySpinBox->value());
    return holder;
}

TraceGraphsHolder* ProfileAnalisisWidget::holderOfSender() const
{
    DataProvider* p = sendingProvider();
    AbstractTrace* trace = p ? p->trace() : nullptr;
    return trace ? graphHolders.value(trace->id, nullptr) : nullptr;
}

// ---------------------------------------------------------------------------------------------
// Reading

void ProfileAnalisisWidget::dataReadStarted()
{
    DataProvider* p = sendingProvider();
    AbstractTrace* trace = p ? p->trace() : nullptr;
    if (!trace)
        return;
    // A file that turns out unreadable leaves the window as it was before its read.
    if (!p->isLive())
        m_toolbar->keepView();
    m_toolbar->lock();
    traceList()->uncheckProfileTraces();
    emit lockButtons();
    m_store.setReading(trace->id);
    makeHolder(trace);
    m_follower.begin(trace->id);
    if (trace->getType() == AT_ADDITIONAL_TRACE) {
        traceList()->addAdditionalTrace(trace, false);
    } else {
        traceList()->addMainTrace(trace);
        // A file source sets the trace's path on its task only later: the entry is named after
        // the file being read from the start.
        if (!p->isLive() && !p->name.isEmpty())
            traceList()->setEntryName(trace->id, mainTraceEntryName(p->name));
    }
}

void ProfileAnalisisWidget::dataBatchReady(int from, int count)
{
    // A batch announced before the read's start (a live source) finds no plot objects yet:
    // its points appear when the read ends.
    TraceGraphsHolder* holder = holderOfSender();
    if (!holder || !holder->traceCurve || from < 0 || count <= 0)
        return;
    m_follower.announce(holder->traceId, int(std::min<qint64>(qint64(from) + count, INT_MAX)));
}

void ProfileAnalisisWidget::dataReset()
{
    // The source has cleared the trace's points itself; only the curve is emptied here.
    TraceGraphsHolder* holder = holderOfSender();
    if (!holder)
        return;
    holder->clearCurve();
    m_follower.reset(holder->traceId);
}

void ProfileAnalisisWidget::dataReadError(QString text)
{
    // A file that could not be read leaves nothing behind but this message: its trace goes
    // when its read ends.
    DataProvider* p = sendingProvider();
    if (p && !p->isLive() && p->trace())
        m_failedReads.insert(p->trace()->id);
    showWarning(QStringLiteral("Ошибка чтения трассы"), text);
}

void ProfileAnalisisWidget::dataReadFinished()
{
    DataProvider* p = sendingProvider();
    AbstractTrace* trace = p ? p->trace() : nullptr;
    if (!p)
        return;
    m_follower.stop();
    auto endRead = [this] {
        m_toolbar->unlock();
        m_store.setReading(-1);
        emit unlockButtons();
    };
    // Found by address only: a trace that went while it was read is not touched.
    if (!trace || m_store.traces().key(trace, -1) < 0) {
        // The trace is gone (deleted while read): only the window's lock ends.
        endRead();
        return;
    }
    if (m_failedReads.remove(trace->id)) {
        endRead();
        discardTrace(trace);
        if (!m_toolbar->restoreView())
            resetView();
        return;
    }
    m_toolbar->forgetView();
    const bool live = p->isLive();
    const int id = trace->id;
    const auto* file = qobject_cast<const FileDataProvider*>(p);
    const ProfileSession::ReadEnd end = m_session.endRead(id, live, file ? file->facts() : FileFacts());
    // A question may have waited for the operator.
    trace = m_store.trace(id);
    if (!trace) {
        endRead();
        return;
    }
    if (trace->getType() != AT_ADDITIONAL_TRACE)
        traceList()->setEntryName(trace->id, mainTraceEntryName(trace->getFilePath()));

    // Curves, axes, the info panel's layout and the selection all change below: the plots are
    // drawn once, at the end, instead of after each change (a million points per drawing).
    std::optional<PlotWidget::ReplotBatch> batch(std::in_place, {plotMain, plotHist, plotRMR});

    const bool rLine = ui->actionRLine->isChecked();
    const bool rFit = ui->actionRFit->isChecked();
    const bool points = ui->actionPTS->isChecked();
    for (AbstractTrace* child : m_session.adoptRepeats(id)) {
        TraceGraphsHolder* h = makeHolder(child);
        h->updateData(rLine, rFit);
        h->setScatterMode(points);
        traceList()->addAdditionalTrace(child, true);
        h->setVisible(false);
    }

    if (TraceGraphsHolder* holder = graphHolders.value(trace->id, nullptr)) {
        holder->updateData(rLine, rFit);
        holder->setScatterMode(points);
    }
    settingsChanged();
    if (live) {
        // The operator sees the trace while the automatic cut-off choice may ask about it.
        batch.reset();
        if (TraceGraphsHolder* holder = graphHolders.value(id, nullptr))
            holder->adjustCutoff(true);
        m_session.rewriteCopy(id, end);
        batch.emplace({plotMain, plotHist, plotRMR});
    }
    plotMain->rescaleAxes(true);
    resetView();
    m_toolbar->unlock();
    emit unlockButtons();
    traceList()->selectTrace(id);
}

void ProfileAnalisisWidget::settingsChanged()
{
    Settings& s = Settings::instance();
    m_deviceControl->applyPressingSettings(s.needle_pressing, s.power_pressing);
    ui->fastSettingsWidget->refillLists();
    traceList()->applySettings();
    applyAxisUnit();
    m_keyReceiver = m_deviceControl->setupKeyboardControl();
    // After a calibration changed them, the coefficients go to the instrument once; the flag
    // is cleared (and saved) only when they were sent, so an absent instrument gets them later.
    m_deviceControl->device()->uploadPendingCoefficients();
}

void ProfileAnalisisWidget::setFilterIndex(int index)
{
    m_deviceControl->setFilterIndex(index);
}

void ProfileAnalisisWidget::setTraceCutoff(AbstractTrace* trace, double cutoffUm)
{
    // The file is written again once the choice is made (dataReadFinished).
    if (trace)
        m_gate.setCutoff(trace->id, cutoffUm, false);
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
    ProfilePlots::applyUnit(plotMain, plotHist, plotRMR, graphHolders);
    ui->actionReset->trigger();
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
// Hand-over, deletion, joining, saving

QList<AbstractTrace*> ProfileAnalisisWidget::traces() const
{
    return m_store.traces().values();
}

std::function<QList<AbstractTrace*>()> ProfileAnalisisWidget::visibleTraceLookup() const
{
    QList<int> ids;
    for (AbstractTrace* t : visibleTraces())
        ids.append(t->id);
    const TraceStore* store = &m_store;
    return [store, ids] { return store->lookup(ids); };
}

QList<AbstractTrace*> ProfileAnalisisWidget::visibleTraces() const
{
    QList<AbstractTrace*> out;
    for (auto it = graphHolders.constBegin(); it != graphHolders.constEnd(); ++it)
        if (it.value() && it.value()->isVisible() && it.value()->trace)
            out.append(it.value()->trace);
    return out;
}

bool ProfileAnalisisWidget::hasVisibleTrace()
{
    QVector<int> types;
    for (AbstractTrace* t : visibleTraces())
        types.append(t->getType());
    switch (checkHandOver(graphHolders.size(), types)) {
    case HandOver::NoTrace:
        showWarning(QStringLiteral("Ошибка"), QStringLiteral("Нет трассы для измерения."));
        return false;
    case HandOver::NoneVisible:
        showWarning(QStringLiteral("Ошибка"),
                    QStringLiteral("Нет видимых трасс, сделайте хотя бы одну трассу видимой для дальнейших измерений"));
        return false;
    default:
        return true;
    }
}

void ProfileAnalisisWidget::onHandOver()
{
    logInfo(QStringLiteral("actionToMeasurement was pressed"));
    if (!hasVisibleTrace())
        return;
    QVector<AbstractTrace*> chosen;
    QVector<int> types;
    for (AbstractTrace* t : visibleTraces()) {
        chosen.append(t);
        types.append(t->getType());
    }
    if (checkHandOver(graphHolders.size(), types) == HandOver::MixedTypes) {
        showCritical(QStringLiteral("Ошибка"), QStringLiteral("Нельзя проводить измерения разных типов трасс"));
        return;
    }
    emit readyForMeasurment(chosen);
}

bool ProfileAnalisisWidget::mayRemove(int id)
{
    if (m_discarding)
        return true;
    // The question names the repeat and its trace as their entries do.
    auto* profile = dynamic_cast<ProfileTrace*>(m_store.trace(id));
    AbstractTrace* parent = profile ? profile->parentTrace : nullptr;
    const QTreeWidgetItem* entry = traceList()->findEntry(id);
    const QTreeWidgetItem* parentEntry = parent ? traceList()->findEntry(parent->id) : nullptr;
    return m_session.mayRemove(id, parentEntry != nullptr, entry ? entry->text(0) : QString(),
                               parentEntry ? parentEntry->text(0) : QString());
}

void ProfileAnalisisWidget::discardTrace(AbstractTrace* trace)
{
    const int id = trace->id;
    // Repeats the reader made before it failed were never handed over: they go with the trace.
    QVector<AbstractTrace*> unclaimed;
    if (auto* p = dynamic_cast<ProfileTrace*>(trace))
        for (AbstractTrace* r : p->additionalTraces)
            if (r && !m_store.contains(r->id))
                unclaimed.append(r);
    m_discarding = true;
    traceList()->removeTrace(trace);
    m_discarding = false;
    if (m_store.contains(id)) // it had no entry
        m_store.remove(id);
    qDeleteAll(unclaimed);
    if (m_store.traces().isEmpty())
        m_deviceControl->setEnableAdditionalTraceButton(false);
}

void ProfileAnalisisWidget::relist(AbstractTrace* trace)
{
    TraceList* list = traceList();
    if (!trace || list->findEntry(trace->id))
        return;
    auto* profile = dynamic_cast<ProfileTrace*>(trace);
    ProfileTrace* parent = profile ? dynamic_cast<ProfileTrace*>(profile->parentTrace) : nullptr;
    QTreeWidgetItem* parentEntry = parent ? list->findEntry(parent->id) : nullptr;
    if (trace->getType() == AT_ADDITIONAL_TRACE && parent && parentEntry) {
        parent->addAdditionalTrace(trace);
        parentEntry->addChild(
            list->createTraceItem(trace, additionalTraceEntryName(parentEntry->childCount()), true));
        list->fitEntries();
    } else {
        // A repeat without a listed parent is listed on its own: it stays reachable.
        list->addMainTrace(trace);
    }
    if (TraceGraphsHolder* h = m_store.holder(trace->id))
        h->setVisible(true);
}

void ProfileAnalisisWidget::deleteTrace(int id)
{
    AbstractTrace* trace = m_store.trace(id);
    if (trace && !m_discarding && (m_store.isBeingRead(id) || isTraceHeld(trace))) {
        // The list asks mayRemove before it lets a trace go; a direct call for a trace that
        // is shown or read leaves the trace, and it is listed again.
        relist(trace);
        resetView();
        return;
    }
    m_follower.forget(id);
    auto* profile = dynamic_cast<ProfileTrace*>(trace);
    AbstractTrace* parent = profile ? profile->parentTrace : nullptr;
    if (!m_session.remove(id, parent && traceList()->isListed(parent->id)))
        return;
    resetView();
    for (TraceGraphsHolder* h : m_store.holders())
        h->refresh();
    if (!isReading())
        updateParamPlots();
    if (m_store.traces().isEmpty())
        m_deviceControl->setEnableAdditionalTraceButton(false);
}

void ProfileAnalisisWidget::onRemoveOldestTrace()
{
    // The oldest trace that may go with its repeats: traces shown on a tab or still being read
    // are skipped without a word (the cycle runs unattended).
    const int id = m_store.oldestRemovable();
    if (id < 0)
        return;
    if (traceList()->findEntry(id)) {
        traceList()->removeTrace(m_store.trace(id));
    } else {
        // Built but never listed (its source did not start): nothing else would remove it.
        deleteTrace(id);
    }
    logInfo(QStringLiteral("Remove trace from tracelist ") + QString::number(id + 1));
}

void ProfileAnalisisWidget::addJoinedTrace(const QVector<QVector<double>>& data)
{
    if (data.size() < 2 || data.at(0).size() != data.at(1).size() || data.at(0).isEmpty())
        return;
    const QVector<double>& xs = data.at(0);
    const QVector<double>& ys = data.at(1);
    AbstractTrace* trace = buildTrace(AT_CONTOUR);
    // Its points are the joined contour as shown: no chain and no preparation, now or later.
    trace->clearPostProcessors();
    if (auto* c = dynamic_cast<ContourTrace*>(trace))
        c->preparedPoints = true;
    {
        TraceDataView work = trace->getData();
        (*work)[0] += xs;
        (*work)[1] += ys;
        if (work->size() > 2)
            (*work)[2].fill(0.0, xs.size());
    }
    {
        TraceDataView raw = trace->getRawData();
        (*raw)[0] = xs;
        (*raw)[1] = ys;
        (*raw)[2].fill(0.0, xs.size());
        trace->pointData = *raw;
    }
    TraceGraphsHolder* holder = makeHolder(trace);
    traceList()->addMainTrace(trace);
    const double f = holder->unitFactor;
    QVector<double> keys = xs, values = ys;
    for (int i = 0; i < keys.size(); ++i) {
        keys[i] *= f;
        values[i] *= f;
    }
    if (holder->traceCurve) {
        holder->traceCurve->addData(keys, values);
        holder->traceCurve->rescaleAxes(true);
    }
    plotMain->rescaleAxes(true);
    resetView();
    holder->updateData(ui->actionRLine->isChecked(), ui->actionRFit->isChecked());
    holder->setScatterMode(ui->actionPTS->isChecked());
    plotMain->rescaleAxes(true);
    resetView();
}

void ProfileAnalisisWidget::saveData()
{
    if (graphHolders.isEmpty()) {
        showWarning(QStringLiteral("Ошибка сохранения трассы"),
                    QStringLiteral("Нет трассы для сохранения, для начала откройте или измерьте трассу"));
        return;
    }
    // By id: each dialog waits for the operator, and a trace may go meanwhile.
    const QList<int> ids = m_store.traces().keys();
    for (int id : ids) {
        AbstractTrace* trace = m_store.trace(id);
        if (!trace || trace->getType() == AT_ADDITIONAL_TRACE)
            continue;
        const QString suggested = traceSavePath(
            suggestedTraceFileName(Settings::instance().default_trace_file_name, QDateTime::currentDateTime()));
        const QString path =
            traceSavePath(askSaveFileName(trace->getName(), suggested, QStringLiteral("Text files (*.txt);")));
        // The gate asks before an existing file is replaced: about this path, the one written.
        m_session.save(id, path);
    }
}

// ---------------------------------------------------------------------------------------------
// Toolbar and processing controls

void ProfileAnalisisWidget::onCut()
{
    logInfo(QStringLiteral("actionCut in profileAyaliswidget"));
    // Only the curves the operator sees are cut. A trace's repeats measure the same stretch:
    // the whole group is cut over the x range of the curve cut.
    QSet<int> cut;
    const QList<TraceGraphsHolder*> holders = graphHolders.values();
    for (TraceGraphsHolder* h : holders) {
        AbstractTrace* trace = h ? h->trace : nullptr;
        if (!trace || !h->isVisible() || cut.contains(h->traceId))
            continue;
        const quint64 before = trace->rawRevision();
        h->cutToSelection();
        if (trace->rawRevision() == before)
            continue;
        cut.insert(h->traceId);
        const QVector<double> x = trace->rawCopy().value(0);
        if (!x.isEmpty())
            cutGroupTo(trace, x.first(), x.last(), cut);
    }
    traceList()->showParamsAgain();
    plotMain->rescaleAxes(true);
    plotMain->deselectAll();
    plotMain->replot(QCustomPlot::rpRefreshHint);
}

void ProfileAnalisisWidget::cutGroupTo(AbstractTrace* trace, double from, double to, QSet<int>& cut)
{
    const QSet<int> before = cut;
    const QList<int> left = m_session.cutGroupTo(trace, from, to, cut);
    for (int id : qAsConst(cut))
        if (!before.contains(id) && !left.contains(id))
            if (TraceGraphsHolder* h = m_store.holder(id))
                h->refresh();
    QStringList uncut;
    for (int id : left) {
        const QTreeWidgetItem* entry = traceList()->findEntry(id);
        uncut << (entry ? entry->text(0) : QString::number(id + 1));
    }
    if (!uncut.isEmpty())
        showWarning(QStringLiteral("Обрезка трассы"),
                    QStringLiteral("Не обрезаны (на выбранном участке у них нет точек): %1.\n"
                                   "Их значения параметров не сравнимы с обрезанной трассой.")
                        .arg(uncut.join(QStringLiteral(", "))));
}

QList<QAction*> ProfileAnalisisWidget::toolbarActions() const
{
    return m_toolbar->actions();
}

void ProfileAnalisisWidget::onReset()
{
    logInfo(QStringLiteral("Reset action in profileanaliswidget"));
    resetView();
}

void ProfileAnalisisWidget::onGraphSelected(int id, bool selected)
{
    if (TraceGraphsHolder* h = graphHolders.value(id, nullptr)) {
        if (selected)
            h->highlight();
        else
            h->unhighlight();
    }
    plotMain->replot(QCustomPlot::rpRefreshHint);
}

void ProfileAnalisisWidget::onGraphVisible(int id, bool visible)
{
    if (TraceGraphsHolder* h = graphHolders.value(id, nullptr)) {
        h->setVisible(visible);
        // A hidden curve is neither selected nor selectable: a selection or a cut never lands
        // on a trace the operator does not see.
        if (h->traceCurve) {
            if (!visible)
                h->traceCurve->setSelection(QCPDataSelection());
            h->setSelectable(visible ? QCP::stDataRange : QCP::stNone);
        }
        resetView();
    }
}

// ---------------------------------------------------------------------------------------------
// Boxes and dialogs

void ProfileAnalisisWidget::finishWrites()
{
    // The gate's prompts are still the window's: every failure is shown before this returns.
    m_gate.waitForWrites();
}

bool ProfileAnalisisWidget::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_watchedTop && event->type() == QEvent::Close)
        finishWrites();
    return AnalisysWidget::eventFilter(watched, event);
}

void ProfileAnalisisWidget::showEvent(QShowEvent* event)
{
    AnalisysWidget::showEvent(event);
    // Closing the window this one is shown in (the main window, or this one alone) ends the
    // writes under way first.
    QWidget* top = window();
    if (top != m_watchedTop) {
        if (m_watchedTop)
            m_watchedTop->removeEventFilter(this);
        m_watchedTop = top;
        top->installEventFilter(this);
    }
}

void ProfileAnalisisWidget::showWarning(const QString& title, const QString& text)
{
    KeyFilterPause pause(m_keyReceiver);
    QMessageBox::warning(this, title, text, QMessageBox::Ok);
}

void ProfileAnalisisWidget::showCritical(const QString& title, const QString& text)
{
    KeyFilterPause pause(m_keyReceiver);
    QMessageBox::critical(this, title, text, QMessageBox::Ok);
}

bool ProfileAnalisisWidget::askQuestion(const QString& title, const QString& text, const QString& yes,
                                        const QString& no)
{
    KeyFilterPause pause(m_keyReceiver);
    QMessageBox box(QMessageBox::Question, title, text, QMessageBox::NoButton, this);
    QPushButton* yesButton = box.addButton(yes, QMessageBox::AcceptRole);
    box.setDefaultButton(box.addButton(no, QMessageBox::RejectRole));
    box.exec();
    return box.clickedButton() == yesButton;
}

QString ProfileAnalisisWidget::askSaveFileName(const QString& caption, const QString& suggested, const QString& filter)
{
    KeyFilterPause pause(m_keyReceiver);
    // The dialog does not ask before replacing a file: the name chosen may still get ".txt"
    // appended, and the question is asked about the file that will be written (saveData).
    QFileDialog dialog(this, caption, suggested, filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().first();
}
