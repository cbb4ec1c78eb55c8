#pragma once

#include "labelplacement.h"

#include <QDeadlineTimer>
#include <QList>
#include <QObject>
#include <QTimer>
#include <QVector>

class LabelBoard;

// How the labels of a plot come to rest after a change, as a state of its own:
//
//   changed -> placing -> placed -> resting
//
// A round of the board that placed labels and left some without a free place makes it
// `Changed`: once the plot has rested LabelBoard::kSettleMs (a label following the pointer, a
// pan or a zoom costs no more) it is `Placing`: those labels look thoroughly among the others
// as they stand, then, if some still have none, all are placed anew with those first, at most
// kMostPasses passes, the best kept (a pass that clears no more labels is undone), a slice of
// at most kSliceMs at a time (the time is checked between the steps of a label's search, so no
// event holds the window long). Then it is `Placed`: the plot is drawn once, and the round of
// that drawing brings it to `Resting` whatever that round placed, so placing ends by
// construction. Labels still without a free place are said once (a log line, `unclearLabels`,
// `unclear`) and keep their best place until the next change. A label that stood clear when
// the passes began keeps its place unless a pass that moved it cleared more labels than stood
// clear before. A change while placing stops the passes, the labels standing again as they
// stood before them, and starts again from `Changed`: how far the passes had come when the
// change came (the machine's speed) never shows.
class LabelSettling : public QObject
{
    Q_OBJECT
public:
    enum class State { Resting, Changed, Placing, Placed };
    static constexpr int kMostPasses = 4;
    static constexpr qint64 kSliceMs = 12;
    // The budget of a slice (kSliceMs unless a test sets another: 0 makes every slice one step).
    // It decides when the labels are placed, never where.
    static void setSliceMs(qint64 ms);
    static qint64 sliceMs();

    explicit LabelSettling(LabelBoard* board);

    State state() const { return now; }
    // How many shown labels had no free place when the plot last came to rest.
    int unclearLabels() const { return unclearAtRest; }

    // A round of the board is over: `placed` labels were placed in it, for a change of the view,
    // an item or a curve (`external`) or of their own look only.
    void roundDone(int placed, bool external);
    // Placing at once, to its end, at the plot's last layout (a picture about to be taken);
    // true when labels were placed again (the plot is then to be drawn again).
    bool finishNow();
    // The passes stopped (a drag holds the board, a label came or went); with `again`, they
    // start anew once the plot rests.
    void stop(bool again);

signals:
    // The plot's labels came to rest (a round that placed none, or the round after the passes).
    void rested();
    // They came to rest with `count` labels still without a free place.
    void unclear(int count);

private:
    void setState(State state);
    void comeToRest();
    void slice();
    void startPasses();
    void beginPass();
    bool runPasses(qint64 budget); // true when done; budget -1: no limit
    int overlappingCount() const;
    QVector<LabelPlacer::Placed> placedNow() const;

    LabelBoard* board;
    State now = State::Resting;
    int unclearAtRest = 0;
    // Changes met in the round of the drawing that ended the passes, in a row: one such is
    // placed again thoroughly (an operator's change that came just then), no more.
    int changesWhilePlaced = 0;
    static constexpr int kMostChangesWhilePlaced = 1;
    QTimer* restTimer;
    QTimer* sliceTimer;
    struct Passes {
        int pass = 0;
        int best = 0;
        QList<LabelPlacer*> order;
        QList<LabelPlacer*> hard; // found without a free place in any pass so far, in that order
        int next = 0;
        QList<LabelPlacer*> keptFor;
        QVector<LabelPlacer::Placed> kept;
        // How the labels stood before the first pass, to stand so again when stopped.
        QList<LabelPlacer*> startFor;
        QVector<LabelPlacer::Placed> start;
    };
    // Every label as it stood before the passes (their state being Placing).
    void standAsBefore();
    static qint64 budgetMs;
    Passes passes;
};
