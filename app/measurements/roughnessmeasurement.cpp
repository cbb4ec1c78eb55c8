/*
 * Measures a roughness parameter over one or more range-selection steps. It shows the value on a
 * dimension bracket drawn at the cursor's height. Each recalculation turns the selected stretch
 * into a micrometre profile. It runs the cut-off search only when the profile or the
 * standardisation setting differs from the cached input, and then lays out the four overlay items.
 * Left-button releases move the measurement through its steps and then freeze the selection. The
 * freeze starts label placement, and the next release finishes it. placementPending ties these
 * together: it silences the value status text while the label is being placed.
 */
#include "roughnessmeasurement.h"

#include "curvepoints.h"
#include "labelplacement.h"
#include "plotwidget.h"
#include "singleprecision.h"

#include <constants.h>
#include <cutoff.h>
#include <displayunit.h>
#include <logger.h>
#include <numberformat.h>
#include <settings.h>

#include <QMouseEvent>
#include <cmath>

RoughnessMeasurement::RoughnessMeasurement(int type, PlotWidget* plot, const QString& name, int steps)
    : Measurement(type, plot, 2), measurementName(name), steps(steps)
{
    // The items are made only with a plot; without one they stay null and every later step checks
    // for that.
    if (parentPlot) {
        leftLine = new QCPItemLine(parentPlot);
        rightLine = new QCPItemLine(parentPlot);
        dimension = new QCPItemLine(parentPlot);
        // Both ends of the dimension line carry arrows, so the bracket reads as a span.
        dimension->setHead(QCPLineEnding(QCPLineEnding::esLineArrow, 8, 10, false));
        dimension->setTail(QCPLineEnding(QCPLineEnding::esLineArrow, 8, 10, false));
        label = new QCPItemText(parentPlot);
        label->setFont(plotFont);
        for (QCPAbstractItem* item :
             {static_cast<QCPAbstractItem*>(leftLine), static_cast<QCPAbstractItem*>(rightLine),
              static_cast<QCPAbstractItem*>(dimension), static_cast<QCPAbstractItem*>(label)}) {
            item->setLayer(QStringLiteral("overlay"));
            // The items are not selectable, so clicks fall through to the curves being selected.
            item->setSelectable(false);
        }
        for (QCPItemLine* line : {leftLine, rightLine, dimension})
            line->setPen(blackPen);
        // The release handler advances the steps and runs placement.
        addConnection(
            connect(parentPlot, &QCustomPlot::mouseRelease, this, &RoughnessMeasurement::onMouseRelease));
        labelPlacer =
            std::make_unique<LabelPlacer>(label, QList<QCPAbstractItem*>{leftLine, rightLine, dimension});
    }
    // The bracket starts green, the highlighted look.
    setHighlighted(true);
    for (QCPAbstractItem* item :
         {static_cast<QCPAbstractItem*>(leftLine), static_cast<QCPAbstractItem*>(rightLine),
          static_cast<QCPAbstractItem*>(dimension), static_cast<QCPAbstractItem*>(label)})
        if (item)
            item->setVisible(false);
}

RoughnessMeasurement::~RoughnessMeasurement()
{
    // The log line is written while name() and the value are still available, before the items are
    // removed.
    logger.log(LogLevel::INFO, (name() + QStringLiteral(" delete with value: ") + valueText()).toStdString());
    removeFromPlot({leftLine, rightLine, dimension, label});
}

void RoughnessMeasurement::prepareSelection(int curveCount)
{
    if (!parentPlot)
        return;
    parentPlot->setInteractions(QCP::iRangeZoom | QCP::iSelectPlottables | PlotWidget::iRangeSelection);
    parentPlot->setSelectionRectMode(int(PlotWidget::srmSelectRealtime));
    // The loop stops at whichever is fewer, curveCount or the plot's curves.
    for (int i = 0; i < curveCount && i < parentPlot->curveCount(); ++i)
        if (QCPCurve* c = parentPlot->curve(i))
            c->setSelectable(QCP::stDataRange);
}

QString RoughnessMeasurement::valueText() const
{
    // This stays noValueText until a recalculation finds a value.
    if (!hasResult)
        return noValueText;
    return fixedNumberText(roughness, 4) + unitText;
}

void RoughnessMeasurement::setLabelLarge(bool large)
{
    if (label)
        setLabelItemLarge(label, large);
}

void RoughnessMeasurement::updateLabel()
{
    if (label)
        label->setText(labelText);
}

void RoughnessMeasurement::setupSelectionMarker()
{
    if (parentPlot)
        parentPlot->setSelectionMarkerVisible(true);
}

void RoughnessMeasurement::setHighlighted(bool on)
{
    // Only the pens of the three lines change; the label keeps its look.
    for (QCPItemLine* line : {leftLine, rightLine, dimension})
        if (line)
            line->setPen(on ? greenPen : blackPen);
}

void RoughnessMeasurement::setStandardCutoff(StandardCutoff fn)
{
    standard = std::move(fn);
    // A new choice of cut-off invalidates the cache, so the next recalculation searches again.
    cacheValid = false;
}

void RoughnessMeasurement::recalculate()
{
    if (!allStepsSelected())
        return;
    const SelectionStep* step = selection(0);
    const CurveRange run = curveRange(*step);
    if (run.isEmpty())
        return;
    const QCPCurveData p0 = *run.first;
    const QCPCurveData pe = curveDataAt(run.curve, step->end);

    // The profile is in micrometres, as calculateParameter expects. The items are placed in the
    // plot's own coordinates.
    const double factor = DisplayUnit::current().micrometresPer();
    TraceData profile(2);
    profile[0].resize(run.size());
    profile[1].resize(run.size());
    for (int i = 0; i < run.size(); ++i) {
        profile[0][i] = run.first[i].key * factor;
        profile[1][i] = run.first[i].value * factor;
    }

    // The search depends only on the profile and the standard: moving the cursor alone reuses it.
    const int standardValue = Settings::instance().standartisation_value;
    // The costly search reruns only when the cache is invalid, the standardisation setting
    // changed, or the stretch's data differs from the last search.
    if (!cacheValid || standardValue != cachedStandard || profile != cachedProfile) {
        // An empty function falls back to Algos::standardCutoff.
        const StandardCutoff choice =
            standard ? standard : StandardCutoff([](double v) { return Algos::standardCutoff(v); });
        cached = searchRoughnessCutoff(
            profile, [this](const TraceData& p, double c) { return calculateParameter(p, c); }, choice);
        // This counts real searches only; a reuse from the cache leaves it unchanged.
        ++searches;
        cachedProfile = std::move(profile);
        cachedStandard = standardValue;
        cacheValid = true;
    }
    // When no cut-off is found, the items and the last value are left as they were.
    if (!cached.found)
        return;

    const double cy = toSingle(cursorInDisplayUnits().y());
    const QPointF a = toSingle(QPointF(p0.key, p0.value));
    const QPointF e = toSingle(QPointF(pe.key, pe.value));
    // Each edge runs upright from its end of the stretch to the cursor's height, and the dimension
    // line spans between them at that height.
    leftLine->start->setCoords(a.x(), a.y());
    leftLine->end->setCoords(a.x(), cy);
    rightLine->start->setCoords(e.x(), e.y());
    rightLine->end->setCoords(e.x(), cy);
    dimension->start->setCoords(a.x(), cy);
    dimension->end->setCoords(e.x(), cy);
    roughness = cached.value;
    hasResult = true;

    label->position->setCoords(toSingle((a.x() + e.x()) / 2), cy);
    label->setRotation(0);
    const QString valueLine = measurementName + QStringLiteral(": ") + valueText();
    // The bracket lies below the start point, so the label hangs downward, with the value line
    // first and nearest the dimension line. Otherwise the label stands upward with the value last,
    // again nearest the line.
    if (a.y() > cy) {
        label->setText(valueLine + QStringLiteral("\n") + labelText);
        label->setPositionAlignment(Qt::AlignHCenter | Qt::AlignTop);
    } else {
        label->setText(labelText + QStringLiteral("\n") + valueLine);
        label->setPositionAlignment(Qt::AlignHCenter | Qt::AlignBottom);
    }
    for (QCPAbstractItem* item :
         {static_cast<QCPAbstractItem*>(leftLine), static_cast<QCPAbstractItem*>(rightLine),
          static_cast<QCPAbstractItem*>(dimension), static_cast<QCPAbstractItem*>(label)})
        item->setVisible(true);
    // The label belongs to the middle of its dimension line.
    labelPlacer->setElement(label->position->coords());
    labelPlacer->setSpots(dimensionLabelSpots(label, dimension, 4.0));
    // While the label is being placed the prompt stays: the click fixes the value.
    if (!placementPending)
        emit statusText(valueLine);
}

void RoughnessMeasurement::onMouseRelease(QMouseEvent* event)
{
    // Only left-button releases move the measurement on.
    if (!event || event->button() != Qt::LeftButton || !parentPlot)
        return;
    if (!placementPending) {
        if (!currentStepSelected())
            return; // a drag that selected nothing uses up no step
        // furtherSteps counts the steps begun after the first. With steps = 2, the first release
        // starts step 2 and the second one freezes the selection.
        if (furtherSteps < steps - 1) {
            ++furtherSteps;
            nextStep();
            return;
        }
        // The selection is frozen before placement begins. Recalculations then only move the
        // bracket with the cursor, and the marker is hidden while the label is placed.
        freezeSelection();
        emit statusText(QStringLiteral("Расположите значение"));
        parentPlot->setSelectionMarkerVisible(false);
        placementPending = true;
        parentPlot->replot(QCustomPlot::rpRefreshHint);
        return;
    }
    // The release while placement is pending is the click that fixes the value.
    finishAsItStands();
}

bool RoughnessMeasurement::finishAsItStands()
{
    // A second finishing click, or a click before the selection is frozen, does nothing and
    // returns false.
    if (finished || !placementPending)
        return false;
    finish();
    // The marker hidden for placement is shown again.
    parentPlot->setSelectionMarkerVisible(true);
    const QString text = measurementName + QStringLiteral(": ") + valueText();
    emit statusText(text);
    logger.log(LogLevel::INFO, "Finished");
    logger.log(LogLevel::INFO, ("Result - " + text).toStdString());
    return true;
}
