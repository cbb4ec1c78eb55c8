#include "measurementsmanager.h"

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

MeasurementsManager::MeasurementsManager(PlotWidget* plot, QWidget* window) : parentPlot(plot), window(window)
{
    qRegisterMetaType<Measurement*>("Measurement*");
    reperPointController = new ReperPointController(plot);
    connect(plot, &QCustomPlot::mouseMove, reperPointController, &ReperPointController::mouseMove);
    connect(plot, &QCustomPlot::mousePress, this, &MeasurementsManager::onLeftPress);
}

MeasurementsManager::~MeasurementsManager()
{
    for (Measurement* m : measurements) {
        if (m == currentMeasurement)
            currentMeasurement = nullptr;
        delete m;
    }
    measurements.clear();
    delete currentMeasurement;
    currentMeasurement = nullptr;
    delete reperPointController;
}

void MeasurementsManager::setTraces(const QVector<AbstractTrace*>& shown)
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
        delete m;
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
            delete currentMeasurement;
        currentMeasurement = nullptr;
    }
    createMeasurement(window);
    connectMeasurement();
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
    delete m;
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
    // The status bar shows the current reading of the measurement that spoke last.
    // A kept one says it again; the levelling (not kept) cannot, and its text in a unit no
    // longer in force goes.
    Measurement* speaker = findMeasurement(statusSpeaker);
    const bool unitChanged = statusUnit.code() != DisplayUnit::current().code();
    if (speaker && speaker->isFinished() && !speaker->reading().text.isEmpty()) {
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
    const MeasurementReading r = m->reading();
    return r.text.isEmpty() ? m->name() : m->name() + QStringLiteral(": ") + r.text;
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
        delete currentMeasurement;
    currentMeasurement = created;
    const bool keptBefore = keepMeasurement;
    connectMeasurement();
    pairFinishedMeasurement();
    if (keptBefore)
        emit measurementChanged(created);
    parentPlot->replot(QCustomPlot::rpRefreshHint);
}

bool MeasurementsManager::plotHasDrawing() const
{
    return plotHoldsDrawing(parentPlot);
}
