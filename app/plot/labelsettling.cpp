#include "labelsettling.h"

#include "labelboard.h"
#include "logger.h"

#include <algorithm>

LabelSettling::LabelSettling(LabelBoard* board)
    : QObject(board), board(board), restTimer(new QTimer(this)), sliceTimer(new QTimer(this))
{
    restTimer->setSingleShot(true);
    restTimer->setInterval(LabelBoard::kSettleMs);
    connect(restTimer, &QTimer::timeout, this, &LabelSettling::slice);
    sliceTimer->setSingleShot(true);
    sliceTimer->setInterval(0);
    connect(sliceTimer, &QTimer::timeout, this, &LabelSettling::slice);
}

qint64 LabelSettling::budgetMs = LabelSettling::kSliceMs;

void LabelSettling::setSliceMs(qint64 ms)
{
    budgetMs = std::max<qint64>(0, ms);
}

qint64 LabelSettling::sliceMs()
{
    return budgetMs;
}

void LabelSettling::setState(State state)
{
    now = state;
}

void LabelSettling::roundDone(int placed, bool external)
{
    if (now == State::Placed) {
        // The round of the drawing that ends the passes: the labels rest (a label it placed
        // again without a free place waits for the next change), unless the view, an item or a
        // curve changed meanwhile, once.
        if (placed == 0 || !external || overlappingCount() == 0 ||
            changesWhilePlaced >= kMostChangesWhilePlaced) {
            changesWhilePlaced = 0;
            comeToRest();
            return;
        }
        ++changesWhilePlaced;
        setState(State::Changed);
        restTimer->start();
        return;
    }
    if (placed == 0)
        return;
    changesWhilePlaced = 0;
    if (now == State::Placing)
        stop(false);
    if (overlappingCount() > 0) {
        setState(State::Changed);
        restTimer->start();
    } else {
        restTimer->stop();
        comeToRest();
    }
}

void LabelSettling::comeToRest()
{
    const bool wasResting = now == State::Resting;
    restTimer->stop();
    sliceTimer->stop();
    setState(State::Resting);
    const int count = overlappingCount();
    const bool told = wasResting && count == unclearAtRest;
    unclearAtRest = count;
    if (count > 0 && !told) {
        logInfo(QStringLiteral("Labels: %1 of %2 found no clear place; each keeps its best one")
                    .arg(count)
                    .arg(board->placers.size()));
        emit unclear(count);
    }
    emit rested();
}

void LabelSettling::stop(bool again)
{
    sliceTimer->stop();
    board->unplaced.clear();
    for (LabelPlacer* p : qAsConst(board->placers))
        p->forgetThoroughProgress();
    const bool wasPlacing = now == State::Placing;
    if (wasPlacing)
        standAsBefore();
    passes = Passes();
    if (wasPlacing)
        setState(State::Changed);
    if (again && now == State::Changed)
        restTimer->start();
}

bool LabelSettling::finishNow()
{
    if (board->held || (now != State::Changed && now != State::Placing))
        return false;
    restTimer->stop();
    sliceTimer->stop();
    if (now == State::Changed) {
        if (overlappingCount() == 0) {
            comeToRest();
            return false;
        }
        startPasses();
    }
    runPasses(-1);
    // Drawn next by the caller: that drawing's round brings the labels to rest.
    setState(State::Placed);
    return true;
}

void LabelSettling::slice()
{
    if (board->held) {
        stop(false);
        return;
    }
    if (now == State::Changed) {
        if (overlappingCount() == 0) {
            comeToRest();
            return;
        }
        startPasses();
    }
    if (now != State::Placing)
        return;
    if (!runPasses(budgetMs)) {
        sliceTimer->start();
        return;
    }
    // One drawing at the end; its round brings the labels to rest.
    setState(State::Placed);
    board->plot->replot(QCustomPlot::rpQueuedReplot);
}

int LabelSettling::overlappingCount() const
{
    return int(std::count_if(board->placers.cbegin(), board->placers.cend(), [](const LabelPlacer* p) {
        return p->text() && p->text()->visible() && p->overlapping();
    }));
}

QVector<LabelPlacer::Placed> LabelSettling::placedNow() const
{
    QVector<LabelPlacer::Placed> out;
    for (const LabelPlacer* p : board->placers)
        out.append(p->placed());
    return out;
}

// The labels without a free place look again, thoroughly, among the others as they stand;
// then, if some still have none, all are placed anew with those first (each label meeting only
// those placed before it in that pass), and so on, kMostPasses at most. A label found without a
// free place in any pass stays among the first of every later pass that places all anew, so a
// label crowded out by another that went first comes first the next time, not after it. The
// labels end where the best pass left them, and a pass is the best only when it left fewer
// labels without a free place than every pass before it (the first: the labels as they stood):
// labels that stood clear move only when that clears another, never for nothing.
void LabelSettling::startPasses()
{
    restTimer->stop();
    passes = Passes();
    setState(State::Placing);
    passes.best = overlappingCount();
    passes.keptFor = board->placers;
    passes.kept = placedNow();
    passes.startFor = passes.keptFor;
    passes.start = passes.kept;
    beginPass();
}

void LabelSettling::beginPass()
{
    const QList<LabelPlacer*>& placers = board->placers;
    passes.order.clear();
    passes.next = 0;
    // Those without a free place now join the ones found without one in the passes before.
    for (LabelPlacer* p : placers)
        if (p->text() && p->overlapping() && !passes.hard.contains(p))
            passes.hard.append(p);
    if (passes.pass % 2 == 0) {
        for (LabelPlacer* p : placers)
            if (p->text() && p->overlapping())
                passes.order.append(p);
    } else {
        for (LabelPlacer* p : qAsConst(passes.hard))
            if (placers.contains(p) && p->text())
                passes.order.append(p);
        for (LabelPlacer* p : placers)
            if (p->text() && !passes.order.contains(p))
                passes.order.append(p);
        for (LabelPlacer* p : qAsConst(passes.order))
            for (const QCPAbstractItem* item : {static_cast<const QCPAbstractItem*>(p->text()),
                                                static_cast<const QCPAbstractItem*>(p->leaderItem())})
                if (item)
                    board->unplaced << item;
    }
}

void LabelSettling::standAsBefore()
{
    const QList<LabelPlacer*>& placers = board->placers;
    for (int i = 0; i < passes.startFor.size() && i < passes.start.size(); ++i)
        if (placers.contains(passes.startFor.at(i)))
            passes.startFor.at(i)->restore(passes.start.at(i));
}

bool LabelSettling::runPasses(qint64 budget)
{
    const QDeadlineTimer deadline = budget >= 0 ? QDeadlineTimer(budget) : QDeadlineTimer::Forever;
    // Each slice gets on by at least one step of one label's search, however short its budget.
    bool stepped = false;
    const QList<LabelPlacer*>& placers = board->placers;
    for (;;) {
        while (passes.next < passes.order.size()) {
            LabelPlacer* p = passes.order.at(passes.next);
            if (!placers.contains(p) || !p->text()) {
                ++passes.next;
                continue;
            }
            board->unplaced.remove(p->text());
            board->unplaced.remove(p->leaderItem());
            if (!p->placeThoroughly(deadline, &stepped))
                return false; // its search goes on in the next slice
            ++passes.next;
            if (deadline.hasExpired() && passes.next < passes.order.size())
                return false;
        }
        board->unplaced.clear();
        const int count = overlappingCount();
        if (count < passes.best) {
            passes.best = count;
            passes.keptFor = placers;
            passes.kept = placedNow();
        }
        if (++passes.pass < kMostPasses && passes.best > 0) {
            beginPass();
            if (deadline.hasExpired())
                return false;
            continue;
        }
        break;
    }
    // The labels stand as the best pass left them: a pass that moved labels which stood clear
    // without clearing more than the best before it is undone.
    for (int i = 0; i < passes.keptFor.size() && i < passes.kept.size(); ++i)
        if (placers.contains(passes.keptFor.at(i)))
            passes.keptFor.at(i)->restore(passes.kept.at(i));
    passes = Passes();
    return true;
}
