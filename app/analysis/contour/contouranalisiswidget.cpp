#include "contouranalisiswidget.h"
#include "ui_contouranalisiswidget.h"

#include "abstracttrace.h"
#include "appicons.h"
#include "contourcalibration.h"
#include "contourcurves.h"
#include "contourquestions.h"
#include "contourreport.h"
#include "contourtoolrules.h"
#include "contourview.h"
#include "contourviewcontrol.h"
#include "deviationplot.h"
#include "drawingstore.h"
#include "labelboard.h"
#include "logger.h"
#include "measurement.h"
#include "measurementrows.h"
#include "measurementsmanager.h"
#include "measurementtreewidget.h"
#include "plotwidget.h"
#include "settings.h"
#include "suffixaxisticker.h"
#include "toolpanels.h"

#include <QCloseEvent>
#include <QDebug>
#include <QKeyEvent>
#include <QProgressBar>
#include <QSet>

ContourAnalisisWidget::CountQuestion ContourAnalisisWidget::askSelectionCount = askSelectionCountWithDialog;
ContourAnalisisWidget::RadiusQuestion ContourAnalisisWidget::askInscribedRadius =
    askInscribedRadiusWithDialog;
ContourAnalisisWidget::DiscardQuestion ContourAnalisisWidget::askDiscardMeasurements =
    askDiscardMeasurementsWithBox;
ContourAnalisisWidget::Notice ContourAnalisisWidget::showNotice = showNoticeBox;
ContourAnalisisWidget::Notice ContourAnalisisWidget::showWarning = showWarningBox;

ContourAnalisisWidget::ContourAnalisisWidget(QWidget* parent, bool calibrationMode)
    : AnalisysWidget(QStringLiteral("КОНТУР")), calibrationMode(calibrationMode)
{
    Q_UNUSED(parent)
    initAppIcons();
    ui = new Ui::ContourAnalisisWidget;
    ui->setupUi(this);
    QList<QFrame*> frames;
    for (const auto& p : contourToolPanels(ui))
        frames << p.second;
    panels = new ToolPanelPlacer(ui->plot, frames, this);

    Settings& s = Settings::instance();
    if (calibrationMode) {
        savedAnglesInDeg = s.angles_in_deg;
        s.changeUnsaved([](Settings& changed) { changed.angles_in_deg = true; });
    }
    // Curves and the unit change on them. A unit change's end draws a tab in sight in the next
    // event (its labels placed then) with the view it had, its ranges in the new unit; a new
    // tab whose curves have just come is fitted to them first.
    curves = new ContourCurves(
        ui->plot, &session,
        [this] {
            if (!isVisible()) {
                unitViewOwed = viewFitted;
                return;
            }
            if (viewFitted)
                view->showKeptStretch(session.unit().perMicrometre());
            else
                resetScale(true);
        },
        this);
    createPlot();
    // The plot shows the session's drawings; the measurements reach them through its store.
    DrawingStore::forPlot(ui->plot).attach(&session.drawings());
    manager = new MeasurementsManager(ui->plot, this);
    curves->setManager(manager);
    rows = new MeasurementRows(ui->measurementTree, manager, this);

    connect(manager, &MeasurementsManager::enableButton, ui->pushButtonErrorPlane, &QWidget::setEnabled);
    connect(manager, &MeasurementsManager::measurementChanged, rows, &MeasurementRows::update);
    connect(manager, &MeasurementsManager::deleteMeasurement, this,
            [this](Measurement* m) { deleteMeasurement(m->id()); });
    connect(ui->measurementTree, &QTreeWidget::itemSelectionChanged, this,
            [this]() { delButtonPress(ui->measurementTree); });
    connect(manager, &MeasurementsManager::statusText, this,
            [this](const QString& text) { ui->statusbar->showMessage(text); });
    // A drawing's long read or fit shows how far it is, beside the status text that names it.
    workProgress = new QProgressBar(ui->statusbar);
    workProgress->setRange(0, 100);
    workProgress->setMaximumWidth(180);
    workProgress->hide();
    ui->statusbar->addPermanentWidget(workProgress);
    connect(manager, &MeasurementsManager::workProgress, this, [this](int percent) {
        workProgress->setVisible(percent >= 0);
        if (percent >= 0)
            workProgress->setValue(percent);
    });
    // Told once the press that asked for the file is over, not inside the plot's mouse handling.
    connect(
        manager, &MeasurementsManager::drawingRefused, this,
        [this](const QString& text) {
            if (showWarning)
                showWarning(this, drawingRefusedTitle(), text);
        },
        Qt::QueuedConnection);
    // The turn the levelling made goes into the session: the curves and the fitted drawings
    // are drawn from it (so both follow it alike) before the measurements are measured again.
    connect(manager, &MeasurementsManager::setNewAngleAndCenterRot, this,
            [this](double angle, QPointF centre) {
                session.level(angle, centre);
                reloadCurves();
            });

    ui->pushButtonErrorPlane->setEnabled(false);
    connect(ui->detailNameEdit, &QLineEdit::textChanged, this,
            [this](const QString& text) { session.setPartName(text); });
    ui->detailNameEdit->setText(s.default_trace_file_name);

    connect(ui->measurementTree, &MeasurementTreeWidget::deleteMeasurement, this,
            &ContourAnalisisWidget::deleteMeasurement);
    connect(ui->measurementTree, &MeasurementTreeWidget::equidistant, this,
            &ContourAnalisisWidget::addMeasurement);
    connect(ui->measurementTree, &QTreeWidget::itemSelectionChanged, this,
            &ContourAnalisisWidget::processMeasurementSelection);

    const QList<QPair<QAction*, QFrame*>> panels = contourToolPanels(ui);
    for (const auto& p : panels) {
        QAction* action = p.first;
        QFrame* frame = p.second;
        connect(action, &QAction::toggled, this,
                [this, action, frame](bool checked) { onPanelToggled(action, frame, checked); });
    }

    applyAxisUnit();

    if (!calibrationMode) {
        ui->groupBox->hide();
        ui->discardChangesPushButton->hide();
        ui->savePushButton->hide();
        return;
    }
    ui->detailNameEdit->hide();
    ui->detailNameLabel->hide();
    ui->CommentLabel->hide();
    ui->commentTextEdit->hide();
    ui->measurementTree->setCalibrationLayout(true);
    calibration = new ContourCalibration(this, ui);
    calibration->setUpForm(s.is_developer_mode);
    // The reprocessed traces are drawn again, the levelling in force applied, and every view
    // of the measurements reads their new values.
    connect(calibration, &ContourCalibration::tracesReprocessed, this, [this]() {
        reloadCurves();
        manager->refreshAll(true);
    });
    connect(ui->discardChangesPushButton, &QPushButton::clicked, this,
            &ContourAnalisisWidget::discardCalibration);
    connect(ui->savePushButton, &QPushButton::clicked, this, &ContourAnalisisWidget::saveCalibration);
    connect(ui->saveAsPushButton, &QPushButton::clicked, this, &ContourAnalisisWidget::saveCalibrationAs);
}

ContourAnalisisWidget::~ContourAnalisisWidget()
{
    // Each measurement that goes with the tab logs its own deletion, its number and last value.
    // The tree's rows go with the form after the manager: their signals reach nothing here.
    ui->measurementTree->disconnect(this);
    // The manager and its measurements go before the plot they draw on.
    delete manager;
    manager = nullptr;
    // The view control filters the plot's events through the form: it goes before the form, as
    // the plot still gets events while the window's children are taken down.
    delete view;
    view = nullptr;
    // Every conversion still under way reads the traces this window holds: they end first.
    // Nothing is drawn any more.
    delete curves;
    curves = nullptr;
    delete ui;
    ui = nullptr;
    if (calibrationMode) {
        const bool inDegrees = savedAnglesInDeg;
        Settings::instance().changeAndSave([inDegrees](Settings& s) { s.angles_in_deg = inDegrees; });
    }
}

bool ContourAnalisisWidget::isCalibrationSaved() const
{
    return !calibration || calibration->isSaved();
}

PlotWidget* ContourAnalisisWidget::plot() const
{
    return ui->plot;
}

MeasurementTreeWidget* ContourAnalisisWidget::tree() const
{
    return ui->measurementTree;
}

QString ContourAnalisisWidget::partName() const
{
    return session.partName();
}

QString ContourAnalisisWidget::comment() const
{
    return ui->commentTextEdit->toPlainText();
}

void ContourAnalisisWidget::createPlot()
{
    view = new ContourViewControl(ui, &curves->curves(), this);
    connect(ui->pushButtonRST, &QPushButton::clicked, this, [this]() {
        logInfo(QStringLiteral("PushButtonRST was clicked"));
        resetLevelling();
        ui->pushButtonlayFlat->setCheckable(true);
        ui->actionLayFlat->toggle();
    });

    for (const ToolBinding& b : contourToolActionBindings(this))
        connect(b.panelAction, &QAction::toggled, this,
                [this, b](bool checked) { onToolActionToggled(b.panelAction, b.type, checked); });

    bindings = contourToolBindings(this);
    for (const ToolBinding& b : bindings)
        connect(b.button, &QPushButton::clicked, this,
                [this, b](bool checked) { onToolClicked(b, checked); });
}

QList<QFrame*> ContourAnalisisWidget::toolPanels() const
{
    return panels->panels();
}

void ContourAnalisisWidget::hideToolPanels()
{
    panels->hideAll();
}

void ContourAnalisisWidget::resetToolPanels(QAction* keep)
{
    for (QPushButton* b : contourToolButtons(ui, this)) {
        if (!b->isCheckable()) {
            b->click();
            b->setCheckable(true);
        }
    }
    for (QAction* a : contourToolActions(ui)) {
        if (a != keep)
            a->setChecked(false);
    }
}

void ContourAnalisisWidget::onPanelToggled(QAction* action, QFrame* panel, bool checked)
{
    panels->hideAll();
    if (checked) {
        resetToolPanels(action);
        logInfo(action->objectName() + QStringLiteral(" open"));
        panels->showOnly(panel);
    } else {
        logInfo(action->objectName() + QStringLiteral(" close"));
    }
}

void ContourAnalisisWidget::onToolActionToggled(QAction* action, E_MEASUREMENTS type, bool checked)
{
    if (checked) {
        resetToolPanels(action);
        manager->setMode(type, true, false, QString());
        ui->plot->setFocus(Qt::OtherFocusReason);
    } else {
        manager->setMode(M_NONE, true, false, QString());
    }
}

void ContourAnalisisWidget::onToolClicked(const ToolBinding& binding, bool checked)
{
    if (!checked) {
        manager->setMode(M_NONE, true, false, QString());
        return;
    }
    logInfo(binding.button->objectName() + QStringLiteral("was clicked"));
    ui->plot->setCursor(Qt::ArrowCursor);
    const ContourToolRule rule = contourToolRule(binding.type);
    QString parameter;
    if (rule.parameter == ContourToolRule::Parameter::SelectionCount) {
        int count = 0;
        if (askSelectionCount && askSelectionCount(this, &count))
            parameter = QString::number(count);
    } else if (rule.parameter == ContourToolRule::Parameter::InscribedRadius) {
        double radius = 0.0;
        if (askInscribedRadius && askInscribedRadius(this, session.unit().tickSuffix(), &radius))
            parameter = session.takeInscribedRadius(radius);
    }
    manager->setMode(binding.type, rule.keep, rule.snap, parameter);
    binding.panelAction->setIcon(binding.button->icon());
    binding.panelAction->toggle();
    binding.button->setCheckable(false);
    ui->plot->setInteractions(QCP::iRangeZoom | PlotWidget::iRangeSelection);
    // The keys go to the plot, never to the part name a hidden panel would pass the focus to.
    ui->plot->setFocus(Qt::OtherFocusReason);
}

// --- view ---

void ContourAnalisisWidget::resetScale(bool drawLater)
{
    // Fitted only in sight: a hidden window's plot has no size of its own yet.
    if (view->resetScale(drawLater) && isVisible())
        viewFitted = true;
}

void ContourAnalisisWidget::keyPressEvent(QKeyEvent* event)
{
    // Esc stops a drawing's read or fit; the plot and the tree pass it on to the window.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier &&
        manager->stopRunningWork()) {
        event->accept();
        return;
    }
    AnalisysWidget::keyPressEvent(event);
}

int ContourAnalisisWidget::unsavedWorkCount() const
{
    return calibrationMode ? 0 : manager->kept().size();
}

namespace
{
QStringList workOf(const QList<Measurement*>& kept)
{
    QStringList work;
    for (const Measurement* m : kept)
        work << QString::number(m->id()) + QLatin1Char(':') + m->reading().text;
    return work;
}
} // namespace

bool ContourAnalisisWidget::workInProtocol() const
{
    return !calibrationMode && !protocolWork.isEmpty() && protocolWork == workOf(manager->kept());
}

void ContourAnalisisWidget::closeEvent(QCloseEvent* event)
{
    const int count = discardAgreed() ? 0 : unsavedWorkCount();
    if (count > 0 && askDiscardMeasurements && !askDiscardMeasurements(this, windowTitle(), count)) {
        event->ignore();
        return;
    }
    AnalisysWidget::closeEvent(event);
}

void ContourAnalisisWidget::showEvent(QShowEvent* event)
{
    AnalisysWidget::showEvent(event);
    shownOnce = true;
    takeWaitingSettings();
    // A new tab on a long trace: made and shown in one piece of work, its plot drawn in the next.
    // A tab shown again keeps the view it had (zoomed, panned, or in a unit taken while hidden).
    if (unitViewOwed)
        view->showKeptStretch(session.unit().perMicrometre());
    else if (viewFitted)
        view->redrawLater();
    else
        resetScale(true);
    unitViewOwed = false;
}

void ContourAnalisisWidget::resetLevelling()
{
    session.resetLevelling();
    redrawTraces();
    // The levelling's "Укладка готова" no longer holds.
    ui->statusbar->clearMessage();
}

// --- traces and unit ---

void ContourAnalisisWidget::setTraces(const QVector<TraceRef>& shown)
{
    const QVector<const AbstractTrace*> read = readOnly(shown);
    session.setTraces(read);
    holdTraces(read);
    manager->setTraces(read);
    curves->create(read);
    if (calibration)
        calibration->setTraces(shown);
    // A window not yet shown is fitted again when it is, and drawn then.
    resetScale(!isVisible());
}

void ContourAnalisisWidget::reloadCurves()
{
    curves->reload();
}

void ContourAnalisisWidget::redrawTraces()
{
    reloadCurves();
    // Every kept measurement reads the fresh points and every view shows its new value.
    manager->refreshAll(false);
    resetScale();
}

void ContourAnalisisWidget::applyAxisUnit()
{
    // Done here whole: a change under way in steps has nothing left to do.
    curves->dropUnitChange();
    session.setUnit(DisplayUnit::current());
    curves->axesTakeUnit();
    setAxisLabelSuffix(ui->plot->xAxis, session.unit().tickSuffix());
    setAxisLabelSuffix(ui->plot->yAxis, session.unit().tickSuffix());
    reloadCurves();
    // The measurements take the unit (and the other settings) before they are measured again.
    manager->refreshAll(true);
    resetScale();
}

void ContourAnalisisWidget::recalcAllMeasurements()
{
    // A tab behind another takes the change when it shows again: seven tabs with long traces
    // and many measurements would otherwise all work on it at once, for nothing seen.
    if (shownOnce && !isVisible()) {
        settingsWaiting = true;
        return;
    }
    takeSettings();
}

void ContourAnalisisWidget::takeWaitingSettings()
{
    if (!settingsWaiting)
        return;
    settingsWaiting = false;
    takeSettings();
}

void ContourAnalisisWidget::takeSettings()
{
    // The unit and the tick labels now, the rest in steps (ContourUnitChange); the plot is drawn
    // again only once it is all done, with the stretch of the part that was in view.
    if (viewFitted)
        view->beginUnitChange(session.unit().perMicrometre());
    session.setUnit(DisplayUnit::current());
    setAxisLabelSuffix(ui->plot->xAxis, session.unit().tickSuffix());
    setAxisLabelSuffix(ui->plot->yAxis, session.unit().tickSuffix());
    curves->changeUnit();
}

bool ContourAnalisisWidget::unitPending() const
{
    return settingsWaiting || curves->unitPending();
}

const QVector<QCPCurve*>& ContourAnalisisWidget::traceCurves() const
{
    return curves->curves();
}

// --- rows ---

void ContourAnalisisWidget::saveCalibration()
{
    if (calibration && calibration->store(false))
        emit closeDialogCalibration();
}

void ContourAnalisisWidget::saveCalibrationAs()
{
    if (calibration && calibration->store(true))
        emit closeDialogCalibration();
}

void ContourAnalisisWidget::discardCalibration()
{
    if (calibration)
        calibration->discard();
    emit closeDialogCalibration();
}

void ContourAnalisisWidget::saveData()
{
    // Nothing of a contour tab is written here: the operator is told where it is kept.
    if (showNotice)
        showNotice(this, contourSaveNoticeTitle(), contourSaveNoticeText());
}

void ContourAnalisisWidget::addMeasurement(int index, E_MEASUREMENTS type, double distance)
{
    manager->addEquidistant(index, type, distance);
}

void ContourAnalisisWidget::deleteMeasurement(int index)
{
    rows->remove(index);
}

void ContourAnalisisWidget::processMeasurementSelection()
{
    rows->highlightSelected();
}

void ContourAnalisisWidget::delButtonPress(MeasurementTreeWidget* tree)
{
    Q_UNUSED(tree)
    rows->bindDeleteKey();
}

// Data and picture are taken on the window's thread, the report is made of them on another.
// The window's part goes in steps, each its own event, so the window answers between them:
// the report mode entered a few labels at a time (each few placed again with their
// designations at a layout of their own); the data taken; every deviation band made; the labels
// with no free place settled, a slice at a time; the picture drawn; the report mode left the same way, each
// measurement measured again for its label, the plot drawn once.
void ContourAnalisisWidget::saveReport(QWidget* parent)
{
    takeWaitingSettings();
    curves->settleUnit();
    const QString file = askContourReportFile(parent, !session.traces().isEmpty());
    if (file.isEmpty())
        return;
    nlohmann::json data;
    QPixmap picture;
    std::vector<std::function<void()>> steps;
    // The labels changed a few at a time, the plot laid out after each few (its board places
    // them then), so no one event places them all: the designations put on, and taken off again
    // with the values measured anew for them.
    const auto labelSteps = [this, &steps](bool on) {
        constexpr std::size_t kLabelsPerStep = 3;
        auto changes =
            std::make_shared<std::vector<MeasurementRows::LabelChange>>(rows->reportLabelChanges(on));
        for (std::size_t from = 0; from < changes->size(); from += kLabelsPerStep) {
            const std::size_t to = std::min(changes->size(), from + kLabelsPerStep);
            if (on) {
                steps.push_back([this, changes, from, to] {
                    for (std::size_t i = from; i < to; ++i)
                        (*changes)[i].apply();
                    ui->plot->layOutWithoutDrawing();
                });
                continue;
            }
            // Each label given its value again in a step of its own (a long deviation's band
            // costs its own), the few placed at a layout after them.
            for (std::size_t i = from; i < to; ++i)
                steps.push_back([this, changes, i] {
                    (*changes)[i].apply();
                    manager->refreshOne((*changes)[i].id, false);
                });
            steps.push_back([this] { ui->plot->layOutWithoutDrawing(); });
        }
        if (on)
            return;
        // The measurements without a row of designations.
        QSet<int> done;
        for (const MeasurementRows::LabelChange& c : *changes)
            done.insert(c.id);
        for (const Measurement* m : manager->kept())
            if (!done.contains(m->id()))
                steps.push_back([this, id = m->id()] { manager->refreshOne(id, false); });
    };
    steps.push_back([&] {
        takeWaitingSettings();
        curves->settleUnit();
        ui->plot->setSelectionMarkerVisible(false);
        labelSteps(true);
        steps.push_back([&] { data = reportData(); });
        // Long bands are made on a worker: the labels settle beside them, the picture shows them.
        steps.push_back([&] {
            waitForReportBands(ui->plot);
            settleReportLabels(LabelBoard::of(ui->plot));
        });
        steps.push_back([&] {
            waitForReportBands(ui->plot);
            picture = ui->plot->toPixmap(0, 0, 1.0);
        });
        steps.push_back([&] {
            ui->plot->setSelectionMarkerVisible(true);
            labelSteps(false);
            steps.push_back([this] { manager->finishRefresh(); });
        });
    });
    runReportSteps(steps);
    protocolWork = workOf(manager->kept());
    writeContourReport(parent, file, {picture}, std::move(data));
}

nlohmann::json ContourAnalisisWidget::reportData() const
{
    std::vector<MeasurementGroup> groups;
    if (ui->measurementTree)
        groups = ui->measurementTree->exportGroups();
    return contourReportData(session.reportInput(comment(), std::move(groups)));
}

void ContourAnalisisWidget::enterReportMode()
{
    // The report shows every value in the unit in force.
    takeWaitingSettings();
    curves->settleUnit();
    rows->applyReportLabels(true);
    ui->plot->setSelectionMarkerVisible(false);
}

void ContourAnalisisWidget::leaveReportMode()
{
    rows->applyReportLabels(false);
    ui->plot->setSelectionMarkerVisible(true);
}
