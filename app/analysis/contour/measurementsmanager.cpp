#include "measurementsmanager.h"

#include "compareplanedxf.h"
#include "emeasurements.h"
#include "geometryofmeasurement.h"
#include "geometrypairing.h"
#include "measurement.h"
#include "measurementfactory.h"
#include "plotwidget.h"
#include "reperpoint.h"
#include "reperpointcontroller.h"

#include <logger.h>

#include <QMouseEvent>
#include <QPointer>

MeasurementsManager::MeasurementsManager(PlotWidget* plot, QWidget* window) : parentPlot(plot), window(window)
{
    qRegisterMetaType<Measurement*>("Measurement*");
    reperPointController = new ReperPointController(plot);
    connect(plot, &QCustomPlot::mouseMove, reperPointController, &ReperPointController::mouseMove);
    connect(plot, &QCustomPlot::mousePress, this, &MeasurementsManager::onLeftPress);
    // Connected before any measurement's own release handler, so it sees the release first.
    connect(plot, &QCustomPlot::mouseRelease, this, &MeasurementsManager::onLeftRelease);
}

MeasurementsManager::~MeasurementsManager()
{
    for (Measurement* m : measurements) {
        if (m == currentMeasurement)
            currentMeasurement = nullptr;
        Measurement::destroy(m);
    }
    measurements.clear();
    Measurement::destroy(currentMeasurement);
    currentMeasurement = nullptr;
    delete reperPointController;
}

void MeasurementsManager::setTraces(const QVector<const AbstractTrace*>& shown)
{
    traces = shown;
    traceCount = shown.size();
}

bool MeasurementsManager::isKept(Measurement* m) const
{
    return m && measurements.contains(m);
}

void MeasurementsManager::dropUnfinishedCurrent()
{
    Measurement* m = currentMeasurement;
    if (!m || m->isFinished())
        return;
    // Its prompt goes with it.
    showStatus(0, measurementToolPrompt(tool));
    const bool kept = isKept(m);
    emit deleteMeasurement(m);
    // The window removes a kept one through removeMeasurement; an unkept one is ours to delete.
    if (!kept || isKept(m)) {
        measurements.removeAll(m);
        if (currentMeasurement == m)
            currentMeasurement = nullptr;
        Measurement::destroy(m);
    }
    currentMeasurement = nullptr;
}

void MeasurementsManager::settleUnfinishedCurrent()
{
    Measurement* m = currentMeasurement;
    if (!m || m->isFinished())
        return;
    // Work that stands (a value waiting only for its label's place, an imported drawing) is
    // finished where it is and kept; only a selection still being made is dropped.
    if (m->finishAsItStands()) {
        if (isKept(m))
            emit measurementChanged(m);
        m->setupSelectionMarker();
        return;
    }
    logger.log(LogLevel::INFO, (m->name() + QStringLiteral(" dropped unfinished")).toStdString());
    dropUnfinishedCurrent();
}

void MeasurementsManager::setMode(int type, bool keep, bool snap, const QString& parameter)
{
    if (snap)
        reperPointController->enableSelection();
    else
        reperPointController->disableSelection();
    toolParameter = parameter;

    if (currentMeasurement) {
        if (type != tool) {
            if (!currentMeasurement->isFinished())
                settleUnfinishedCurrent();
            else
                currentMeasurement->setupSelectionMarker();
        } else {
            currentMeasurement->setupSelectionMarker();
        }
    }
    keepMeasurement = keep;
    tool = type;
    // The tool says at once what it waits for; no tool leaves no prompt behind.
    showStatus(0, measurementToolPrompt(type));

    if (type == M_TEXT_PLACEMENT)
        parentPlot->setCursor(Qt::IBeamCursor);
    if (type == M_NONE || type == M_TEXT_PLACEMENT) {
        parentPlot->setInteractions(int(parentPlot->interactions()) | PlotWidget::iRangeSelection);
        parentPlot->setSelectionMarkerVisible(false);
    } else {
        parentPlot->setInteractions(PlotWidget::iRangeSelection);
        parentPlot->setSelectionMarkerVisible(true);
    }
}

void MeasurementsManager::onLeftPress(QMouseEvent* event)
{
    if (!event || event->button() != Qt::LeftButton)
        return;
    if (currentMeasurement && !currentMeasurement->isFinished())
        return;
    if (currentMeasurement) {
        if (!isKept(currentMeasurement))
            Measurement::destroy(currentMeasurement);
        currentMeasurement = nullptr;
    }
    createMeasurement(window);
    connectMeasurement();
}

void MeasurementsManager::onLeftRelease(QMouseEvent* event)
{
    if (!event || event->button() != Qt::LeftButton)
        return;
    Measurement* m = currentMeasurement;
    if (!m || m->isFinished() || m->anyStepSelected())
        return;
    const MeasurementTypeInfo* info = measurementTypeInfo(m->type());
    if (!info || info->selects != MeasurementSelects::DataRanges)
        return;
    logger.log(LogLevel::INFO, (m->name() + QStringLiteral(" dropped: nothing selected")).toStdString());
    dropUnfinishedCurrent();
}

void MeasurementsManager::createMeasurement(QWidget* dialogParent)
{
    if (tool == M_NONE)
        return;
    MeasurementContext context;
    context.plot = parentPlot;
    context.traceCount = traceCount;
    context.window = dialogParent;
    context.parameter = toolParameter;
    context.layFlatAngle = &layFlatAngle;
    context.layFlatCenter = &layFlatCenter;
    const int code = tool;
    currentMeasurement = createMeasurementOfType(code, context);
    if (code == M_TEXT_PLACEMENT)
        parentPlot->setSelectionMarkerVisible(false);
    if (code == M_COMPARE_PLANE_DXF) {
        // A cancelled dialog or a refused file imported nothing: no row, no measurement; the
        // operator is told why a file was refused.
        auto* comparison = qobject_cast<ComparePlaneDXF*>(currentMeasurement);
        if (comparison && !comparison->isImported() && !comparison->isImporting()) {
            const QString refusal = comparison->importError();
            delete comparison; // never shown anywhere: its deletion is no operator's action
            currentMeasurement = nullptr;
            showStatus(0, QString());
            if (!refusal.isEmpty())
                emit drawingRefused(refusal);
        }
        // The deviation from a drawing is offered only while this window holds a drawing.
        emit enableButton(plotHasDrawing());
        tool = M_NONE;
    }
}

void MeasurementsManager::connectMeasurement()
{
    Measurement* m = currentMeasurement;
    if (!m)
        return;
    if (keepMeasurement) {
        measurements.append(m);
        // Forwarded for the measurement that changed, whichever is current at that moment.
        connect(m, &Measurement::measumentChanged, this, [this, m]() { emit measurementChanged(m); });
        emit measurementChanged(m);
    }
    connect(m, &Measurement::graphDataChanged, this, &MeasurementsManager::recalculateAll);
    connect(m, &Measurement::setNewAngleAndCenterRot, this, &MeasurementsManager::setNewAngleAndCenterRot);
    connect(m, &Measurement::reperPointChanged, reperPointController,
            &ReperPointController::reperPointChanged);
    connect(m, &Measurement::reperPointRemoved, reperPointController,
            &ReperPointController::reperPointRemoved);
    connect(m, &Measurement::statusText, this, [this, m](const QString& text) {
        // Only the measurement being made (or just made) speaks: another one recalculated (the
        // report's labels, a refresh) never takes the status bar from it.
        if (m != currentMeasurement)
            return;
        // A finished one with nothing to say shows what it reads (the drawing after its fit).
        showStatus(m->id(), text.isEmpty() && m->isFinished() ? readingStatus(m) : text);
    });
    connect(m, &Measurement::measumentFinished, this, &MeasurementsManager::pairFinishedMeasurement);
    if (auto* comparison = qobject_cast<ComparePlaneDXF*>(m)) {
        connect(comparison, &ComparePlaneDXF::workProgress, this, &MeasurementsManager::workProgress);
        // Taken in an event of its own: a refused drawing is deleted there, never inside its
        // own signal.
        const QPointer<ComparePlaneDXF> guarded(comparison);
        connect(
            comparison, &ComparePlaneDXF::importEnded, this,
            [this, guarded] {
                if (guarded)
                    drawingImportEnded(guarded);
            },
            Qt::QueuedConnection);
    }
    // What the constructor had to say (the drawing comparison's first hint) reaches the status bar now.
    m->announcePrompt();
}

Measurement* MeasurementsManager::findMeasurement(int id) const
{
    for (Measurement* m : measurements)
        if (m->id() == id)
            return m;
    return nullptr;
}

void MeasurementsManager::removeMeasurement(int id)
{
    Measurement* m = findMeasurement(id);
    if (!m)
        return;
    measurements.removeAll(m);
    if (currentMeasurement == m) {
        currentMeasurement = nullptr;
        // A prompt of the one that goes ("Расположите значение") must not stay behind.
        if (!m->isFinished())
            showStatus(0, measurementToolPrompt(tool));
    }
    // The value of one that is gone is nobody's reading: the tool's prompt (or nothing) instead.
    if (statusSpeaker == id)
        showStatus(0, measurementToolPrompt(tool));
    const bool drawing = m->type() == M_COMPARE_PLANE_DXF;
    Measurement::destroy(m);
    if (drawing) {
        emit enableButton(plotHasDrawing());
        // The deviations from the drawing are measured again against what is left (none:
        // "неизвестно").
        refreshAll(false);
    }
}

void MeasurementsManager::recalculateAll()
{
    refreshAll(false);
}

void MeasurementsManager::refreshAll(bool settingsChanged)
{
    // A copy: a view answering a change never removes a measurement, but the list must not
    // move under the loop if one did.
    const QList<Measurement*> all = measurements;
    for (Measurement* m : all)
        if (isKept(m))
            refreshOne(m->id(), settingsChanged);
    finishRefresh();
}

void MeasurementsManager::refreshOne(int id, bool settingsChanged)
{
    Measurement* m = findMeasurement(id);
    if (!isKept(m))
        return;
    if (settingsChanged)
        m->applySettings();
    m->recalculate();
    emit measurementChanged(m);
}

void MeasurementsManager::finishRefresh()
{
    // The status bar shows the current reading of the measurement that spoke last, kept or the
    // current one (the levelling just made), in the unit in force. One gone since cannot say it
    // again: its text in a unit no longer in force goes.
    Measurement* speaker = findMeasurement(statusSpeaker);
    if (!speaker && currentMeasurement && currentMeasurement->id() == statusSpeaker)
        speaker = currentMeasurement;
    const bool unitChanged = statusUnit.code() != DisplayUnit::current().code();
    if (speaker && speaker->isFinished()) {
        const QString now = readingStatus(speaker);
        if (now != lastStatus)
            showStatus(speaker->id(), now);
    } else if (!speaker && statusSpeaker != 0 && unitChanged && !lastStatus.isEmpty()) {
        showStatus(0, QString());
    }
    statusUnit = DisplayUnit::current();
    parentPlot->replot(QCustomPlot::rpRefreshHint);
}

QString MeasurementsManager::readingStatus(Measurement* m)
{
    return m->statusReading();
}

void MeasurementsManager::showStatus(int speaker, const QString& text)
{
    statusSpeaker = speaker;
    lastStatus = text;
    statusUnit = DisplayUnit::current();
    emit statusText(text);
}

void MeasurementsManager::pairFinishedMeasurement()
{
    Measurement* current = currentMeasurement;
    if (!current)
        return;
    // What it measured reaches its row (the click geometry announces no change of its own).
    if (isKept(current))
        emit measurementChanged(current);
    // An element that finished without a word of its own (a line, the thread's mean line)
    // still takes the status bar from the measurement before it.
    // A finished one whose last word was nothing (the drawing after its fit) shows what it reads.
    if (statusSpeaker != current->id() || lastStatus.isEmpty())
        showStatus(current->id(), readingStatus(current));
    const QList<Measurement*> candidates = measurements;
    for (Measurement* c : candidates) {
        if (c == current || c->placesValueLabel())
            continue;
        pairGeometry(c, current);
    }
}

void MeasurementsManager::pairGeometry(Measurement* other, Measurement* current)
{
    if (!other || !current)
        return;
    const QVector<QPointF> points = intersectionPoints(other, current);
    const int k = points.size();
    if (k > 0) {
        current->createReperPoints(k);
        const int n = current->reperPointList().size();
        for (int i = 0; i < k; ++i)
            current->setReperPoint(n - k + i, points[i]);
    }
    if (geometryKind(current->type()) != GeometryKind::Circle)
        reperPointController->enableSelection();
    parentPlot->replot(QCustomPlot::rpRefreshHint);
}

void MeasurementsManager::addEquidistant(int id, int type, double distance)
{
    if (!hasEquidistant(type))
        return;
    Measurement* source = findMeasurement(id);
    if (!source)
        return;
    LineCoefficients line;
    if (!lineCoefficientsOf(source, &line.first, &line.second))
        return;
    const LineCoefficients moved = equidistantCoefficients(line, distance);
    Measurement* created = createFinishedLine(type, parentPlot, moved.first, moved.second);
    if (!created)
        return;
    // A measurement in progress is settled first, as at a tool change, so it is never left
    // orphaned when the new line becomes the current one.
    settleUnfinishedCurrent();
    if (currentMeasurement && !isKept(currentMeasurement))
        Measurement::destroy(currentMeasurement);
    currentMeasurement = created;
    const bool keptBefore = keepMeasurement;
    connectMeasurement();
    pairFinishedMeasurement();
    if (keptBefore)
        emit measurementChanged(created);
    parentPlot->replot(QCustomPlot::rpRefreshHint);
}

void MeasurementsManager::drawingImportEnded(ComparePlaneDXF* comparison)
{
    if (!comparison->isImported()) {
        // Refused: it measured nothing, so no row and nothing in the protocol; the operator is
        // told why.
        // It was never shown as a drawing: its deletion is no operator's action (no log line).
        const QString refusal = comparison->importError();
        const bool wasCurrent = comparison == currentMeasurement;
        measurements.removeAll(comparison);
        if (wasCurrent)
            currentMeasurement = nullptr;
        emit deleteMeasurement(comparison); // its row goes
        delete comparison;
        if (wasCurrent)
            showStatus(0, measurementToolPrompt(tool));
        if (!refusal.isEmpty())
            emit drawingRefused(refusal);
    } else if (isKept(comparison)) {
        // Its row takes the drawing's name.
        emit measurementChanged(comparison);
    }
    // The deviation from a drawing is offered only while this window holds a drawing.
    emit enableButton(plotHasDrawing());
}

bool MeasurementsManager::stopRunningWork()
{
    auto* comparison = qobject_cast<ComparePlaneDXF*>(currentMeasurement);
    if (!comparison || comparison->isFinished() || !(comparison->isImporting() || comparison->isFitting()))
        return false;
    logger.log(LogLevel::INFO,
               comparison->isImporting() ? "Drawing import cancelled" : "Drawing fit cancelled");
    settleUnfinishedCurrent();
    return true;
}

bool MeasurementsManager::plotHasDrawing() const
{
    return plotHoldsDrawing(parentPlot);
}
