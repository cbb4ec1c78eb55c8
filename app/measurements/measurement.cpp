/*
 * Implements the shared base of the contour measurements. The constructor wires each plottable's
 * selection changes into the per-step records and the plot's mouse moves into a cursor,
 * recalculate and replot cycle, then creates the owned reference points. Families open steps with
 * nextStep, stop selection with freezeSelection and end with finish, which cuts the kept
 * connections. The reading, the status line and the deletion log line are all derived from the
 * family's valueText and value. destroy logs that line before deleting. Two file-level counters
 * give process-wide ids and the number of live objects.
 */
#include "measurement.h"

#include "emeasurements.h"
#include "labelplacement.h"
#include "plotwidget.h"
#include "reperpoint.h"
#include "singleprecision.h"

#include <constants.h>
#include <displayunit.h>
#include <logger.h>

#include <QFont>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>

#include <cmath>

namespace
{

// Ids are handed out once per process and never reused.
int nextMeasurementId = 0;
// Raised in the constructor and lowered in the destructor, so liveCount counts the objects between
// those two points.
int liveMeasurements = 0;

} // namespace

Measurement::Measurement(int type, PlotWidget* plot, int reperPointCount)
    : parentPlot(plot), measurementType(type), plotGuard(plot)
{
    // Pre-increment: the first measurement gets id 1, so lastIssuedId returns 0 only before any
    // measurement was made.
    measurementId = ++nextMeasurementId;
    ++liveMeasurements;
    if (parentPlot) {
        // Only the plottables present now are connected; graphSelectionChanged reads the sender
        // back to know which curve a step belongs to.
        for (int i = 0; i < parentPlot->plottableCount(); ++i) {
            addConnection(
                connect(parentPlot->plottable(i),
                        QOverload<const QCPDataSelection&>::of(&QCPAbstractPlottable::selectionChanged), this,
                        &Measurement::graphSelectionChanged));
        }
        // Kept in connections, so finish and the destructor can cut the cursor tracking; after
        // finish, mouse moves no longer recalculate.
        addConnection(connect(parentPlot, &QCustomPlot::mouseMove, this, &Measurement::onMouseMove));
    }
    createReperPoints(reperPointCount);
}

Measurement::~Measurement()
{
    // Cut first, so no mouse move or selection signal reaches this object while its points are
    // being torn down.
    disconnectAll();
    --liveMeasurements;
    for (ReperPoint* p : qAsConst(reperPoints)) {
        emit reperPointRemoved(p);
        // plotGuard is a QPointer and becomes null once the plot is destroyed, while parentPlot
        // alone would still hold the old address.
        if (!plotGuard)
            p->forgetPlot(); // its items went with the plot
        delete p;
    }
    reperPoints.clear();
}

void Measurement::setPrompt(const QString& text)
{
    pendingPrompt = text;
    // Repeated calls before the announcement only replace the text: one timer is queued, and it
    // sends the latest prompt.
    if (promptPending)
        return;
    promptPending = true;
    // No manager to announce it (a measurement made on its own): the event loop does.
    QPointer<Measurement> self(this);
    // The QPointer check makes the queued call skip a measurement deleted before the event loop
    // reaches it.
    QTimer::singleShot(0, this, [self]() {
        if (self)
            self->announcePrompt();
    });
}

void Measurement::announcePrompt()
{
    // Clearing the flag makes a second call (the manager's, then the timer's) send nothing, so the
    // prompt goes out once.
    if (!promptPending)
        return;
    promptPending = false;
    emit statusText(pendingPrompt);
}

int Measurement::lastIssuedId()
{
    return nextMeasurementId;
}

int Measurement::liveCount()
{
    return liveMeasurements;
}

SelectionStep* Measurement::selection(int i)
{
    // The result points into the vector; nextStep or an append in graphSelectionChanged can
    // reallocate it, so a caller should not keep it across those.
    return i >= 0 && i < selectionSteps.size() ? &selectionSteps[i] : nullptr;
}

const SelectionStep* Measurement::selection(int i) const
{
    return i >= 0 && i < selectionSteps.size() ? &selectionSteps[i] : nullptr;
}

bool Measurement::allStepsSelected() const
{
    if (selectionSteps.isEmpty())
        return false;
    for (const SelectionStep& s : selectionSteps)
        if (!s.plottable)
            return false;
    return true;
}

bool Measurement::currentStepSelected() const
{
    const SelectionStep* s = selection(int(currentStep));
    // end is exclusive, so end > begin means at least one data point; the 0..0 range stored for a
    // click beside the curves fails this test.
    return s && s->plottable && s->end > s->begin;
}

bool Measurement::anyStepSelected() const
{
    for (const SelectionStep& s : selectionSteps)
        if (s.plottable && s.end > s.begin)
            return true;
    return false;
}

void Measurement::nextStep()
{
    selectionSteps.append(SelectionStep());
    // Example: with records 0 and 1, nextStep appends record 2 and currentStep becomes 2; the next
    // selection change then overwrites record 2 instead of appending.
    currentStep = selectionSteps.size() - 1;
}

void Measurement::freezeSelection()
{
    selectionFrozen = true;
}

void Measurement::finish()
{
    finished = true;
    // This also stops onMouseMove, so the value stays as the last recalculation left it.
    disconnectAll();
    setHighlighted(false);
    // The replot is skipped once the plot is gone, since parentPlot would then point to a
    // destroyed object.
    if (plotGuard)
        parentPlot->replot(QCustomPlot::rpRefreshHint);
}

QPointF Measurement::cursorInDisplayUnits() const
{
    // cursor is kept in millimetres; at 2 display units per millimetre, 1.5 mm reads as 3.0.
    return cursor * DisplayUnit::current().perMillimetre();
}

void Measurement::addConnection(const QMetaObject::Connection& connection)
{
    connections.append(connection);
}

void Measurement::disconnectAll()
{
    // The list is never cleared, so finish followed by the destructor disconnects the same handles
    // twice; the second disconnect finds them already cut and does nothing.
    for (const QMetaObject::Connection& c : qAsConst(connections))
        disconnect(c);
}

void Measurement::createReperPoints(int count)
{
    for (int i = 0; i < count; ++i)
        reperPoints.append(new ReperPoint(parentPlot, this));
}

void Measurement::setReperPoint(int index, QPointF position)
{
    // value() gives nullptr for an index outside the list, so a bad index is ignored rather than
    // read out of range.
    ReperPoint* p = reperPoints.value(index, nullptr);
    if (!p)
        return;
    p->setPosition(position);
    p->setVisible(true);
    // Sent after the move and the show, so listeners read the new position.
    emit reperPointChanged(p);
}

void Measurement::removeLastReperPoint()
{
    if (reperPoints.isEmpty())
        return;
    ReperPoint* p = reperPoints.takeLast();
    p->setVisible(false);
    // Sent before the delete, so listeners can drop their references while the point still exists.
    emit reperPointRemoved(p);
    delete p;
}

void Measurement::enableReperPointSelection()
{
    for (ReperPoint* p : qAsConst(reperPoints))
        p->enableSelection();
}

void Measurement::disableReperPointSelection()
{
    for (ReperPoint* p : qAsConst(reperPoints))
        p->disableSelection();
}

void Measurement::onMouseMove(QMouseEvent* event)
{
    if (!event || !parentPlot)
        return;
    const QPoint pos = event->pos();
    const double y = toSingle(parentPlot->yAxis->pixelToCoord(pos.y()));
    const double x = toSingle(parentPlot->xAxis->pixelToCoord(pos.x()));
    // The axis coordinates are in the display unit; millimetresPer converts them back, so cursor
    // stays in millimetres whatever unit is shown.
    cursor = QPointF(x, y) * DisplayUnit::current().millimetresPer();
    recalculate();
    // A queued replot merges the many mouse moves of one event-loop pass into a single redraw.
    parentPlot->replot(QCustomPlot::rpQueuedReplot);
    emit measumentChanged();
}

void Measurement::graphSelectionChanged(const QCPDataSelection& sel)
{
    // Once frozen, clicks still change QCustomPlot's own selection, but the records stay as they
    // are.
    if (selectionFrozen)
        return;
    auto* plottable = qobject_cast<QCPAbstractPlottable*>(sender());
    // A click beside the curves brings an empty selection: the range 0..0 of the sender.
    const QCPDataRange r = sel.isEmpty() ? QCPDataRange(0, 0) : sel.dataRange(0);
    // Only the first data range is kept; any further ranges of a multi-range selection are
    // dropped.
    const SelectionStep step{r.begin(), r.end(), plottable};
    // On the first selection the vector is empty and currentStep is 0, so the step is appended;
    // afterwards a repeated drag on the same step overwrites its record.
    if (currentStep < selectionSteps.size())
        selectionSteps[int(currentStep)] = step;
    else
        selectionSteps.append(step);
}

void Measurement::removeFromPlot(std::initializer_list<QCPAbstractItem*> items)
{
    if (!plotAlive())
        return;
    for (QCPAbstractItem* item : items)
        if (item && parentPlot->hasItem(item))
            parentPlot->removeItem(item);
}

QFont Measurement::labelFont(bool large)
{
    return QFont(QStringLiteral("MS Shell Dlg 2"), large ? 20 : 8);
}

void Measurement::setLabelItemLarge(QCPItemText* label, bool large)
{
    if (!label)
        return;
    // The label's own font waits on the label itself while the report font is shown.
    static const char* const ownFont = "zn_own_label_font";
    // The label's own font is stored as a dynamic property on the label itself, and whether that
    // property is valid tells if the label is currently large.
    const QVariant kept = label->property(ownFont);
    if (large) {
        // Only the first large call saves the font; a second one would otherwise save the report
        // font over the label's own.
        if (!kept.isValid())
            label->setProperty(ownFont, labelOwnerFont(label));
        label->setFont(labelFont(true));
    } else if (kept.isValid()) {
        label->setFont(kept.value<QFont>());
        // Clearing the property marks the label as back on its own font, so the next large call
        // saves that font afresh.
        label->setProperty(ownFont, QVariant());
    }
}

bool Measurement::hasValue() const
{
    const QString text = valueText();
    return !text.isEmpty() && text != noValueText;
}

MeasurementReading Measurement::reading() const
{
    MeasurementReading r;
    const double number = value();
    // Both tests are needed: a shown text with a NaN or infinite value still reads as unknown.
    r.known = hasValue() && std::isfinite(number);
    if (r.known) {
        r.number = number;
        r.text = valueText();
        r.quantity = quantityKey(type(), valueUnit());
    } else {
        // A family without a numeric value shows nothing; any other shows that it has none.
        r.text = valueText().isEmpty() ? QString() : noValueText;
    }
    return r;
}

QString Measurement::statusReading() const
{
    const QString text = reading().text;
    return text.isEmpty() ? name() : name() + QStringLiteral(": ") + text;
}

QString Measurement::deletionLogLine() const
{
    if (type() == M_LAY_FLAT || type() == M_LAY_FLAT_BY_TWO)
        return QString();
    QString text = reading().text;
    // One dropped before its value was taken (a click point still waiting) has none yet.
    if (text.isEmpty() && !isFinished())
        text = noValueText;
    QString line = QStringLiteral("Delete measurment #%1 %2").arg(id()).arg(name());
    if (!text.isEmpty())
        line += QStringLiteral(" with value: ") + text;
    return line;
}

void Measurement::destroy(Measurement* m)
{
    if (!m)
        return;
    const QString line = m->deletionLogLine();
    // An empty line (the levelling) logs nothing, but the object is still deleted.
    if (!line.isEmpty())
        logger.log(LogLevel::INFO, line.toStdString());
    delete m;
}
