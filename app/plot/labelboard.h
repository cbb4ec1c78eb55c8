#pragma once

#include "curveindex.h"
#include "labelplacement.h"
#include "labelsettling.h"

#include <qcustomplot.h>

#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QSet>
#include <QTimer>
#include <QVector>

#include <functional>

// The value labels of one plot and what they keep clear of (a child of the plot, made by the
// first label placed on it). After each layout of the plot it places again only the labels that
// need it (see LabelPlacer), in the order they were made, once each: a label placed in this
// round is an obstacle where it now stands to the ones after it, and a label moving never makes
// another be placed again, unless that one found no free place before. When a round leaves a
// label with no free place, its settling (LabelSettling: changed -> placing -> placed ->
// resting) has those labels look thoroughly once the plot rests, a slice at a time, and ends in
// one drawing; `isResting` and `rested` tell when it is over, `unclearLabels` and `unclear` how
// many labels it could not clear (`settleNow` does it at once). It keeps one `CurveIndex`
// per curve, made again when the curve's points change, so the obstacles near a label cost what
// its neighbourhood holds.
class LabelBoard : public QObject
{
    Q_OBJECT
public:
    // The board of the plot, made on first use.
    static LabelBoard* of(QCustomPlot* plot);

    void add(LabelPlacer* placer);
    void remove(LabelPlacer* placer);
    // The labels kept, in the order they are placed.
    QList<const LabelPlacer*> labels() const;

    // See plotObstacles (labelplacement.h).
    PlotObstacles obstacles(QCPItemText* label, const QList<QCPAbstractItem*>& own, const QRectF& region);
    // The elements (pixels) of the other groups' shown labels near `region`.
    QVector<QPointF> otherElements(const LabelPlacer* placer, const QRectF& region) const;

    // While held (a drag over the plot under way) no label looks for a place: one placed
    // meanwhile stands at its first place, and the rounds only run the layout steps. The round
    // after the hold (queued when it ends) places every label that needs it, with all that
    // changed during the hold, so a drag's moves cost no label search.
    // Ending it queues that round unless `replot` is false (the plot is going).
    void setHeld(bool on, bool replot = true);
    bool isHeld() const { return held; }

    // Whether labels with no free place wait for the plot to rest to look again, or are looking
    // (a slice at a time), or wait for the drawing that ends their looking (see LabelSettling).
    bool isSettling() const;
    // Whether the labels rest: nothing changed since they were last placed, or the passes that
    // followed a change are over and drawn (see LabelSettling); `rested` says when.
    bool isResting() const;
    // Where the settling stands (tests look for its passes under way).
    LabelSettling::State settlingState() const { return settling->state(); }
    // How many shown labels had no free place when they last came to rest (`unclear` says it
    // once when they come to rest so, with a log line).
    int unclearLabels() const;
    // Their looking done at once, at the plot's last layout (a picture about to be taken); true
    // when labels were placed again (the plot is then to be drawn again).
    bool settleNow();
    static constexpr int kSettleMs = 150;

    // Work that lays items out at the plot's present scale (a deviation band's scale), run at
    // every layout before any label is placed, in the order added; the key removes it.
    int addLayoutStep(std::function<void()> step);
    void removeLayoutStep(int key);

    // A region no label stands in (pixels at the plot's present scale, asked at every look; an
    // empty one keeps nothing out): to every label whose element lies outside it, it is an
    // obstacle like a text. The labels of what the region belongs to have their elements on it
    // or in it and may stand in it. The key removes it.
    int addKeepOut(std::function<QRectF()> region);
    void removeKeepOut(int key);
    // A curve's pixels as its points' index bounds them (none when it shows nothing).
    QRectF curvePixels(QCPAbstractPlottable* plottable) { return curveBox(plottable); }

signals:
    void rested();
    void unclear(int count);

private:
    friend class LabelSettling;
    explicit LabelBoard(QCustomPlot* plot);
    void relayout();

    // What moved, appeared or went since the last round: the pixels it covered or covers, and
    // the item (null for a curve or an item gone).
    struct Changed {
        QRectF box;
        const QCPAbstractItem* item;
    };

    // What an item other than a kept label looks like on screen: where it stands and what it
    // shows, and the pixels it covers.
    struct ItemLook {
        QVector<double> look;
        QRectF box;
    };
    QHash<QCPAbstractItem*, ItemLook> itemLooks() const;
    // The steps of a round: the items and curves as they stand now, with what changed, then the
    // labels placed again that need it.
    QHash<QCPAbstractItem*, ItemLook> itemsNow(bool viewChanged, QVector<Changed>* changed) const;
    QHash<const QCPAbstractPlottable*, QPair<quint64, QRectF>> curvesNowAndChanged(bool viewChanged,
                                                                                   QVector<Changed>* changed);
    // How many labels it placed.
    int placeAgain(bool viewChanged, const QVector<Changed>& changed);
    QVector<double> viewLook() const;
    bool isKept(const QCPAbstractItem* item) const;
    struct CurveEntry {
        QPointer<QCPAbstractPlottable> plottable;
        quint64 fingerprint = 0;
        int checkedInRound = -1;
        CurveIndex index;
    };
    // The index of the plottable's points, made again when they changed (checked once a round).
    const CurveIndex& indexOf(QCPAbstractPlottable* plottable);
    QRectF curveBox(QCPAbstractPlottable* plottable); // pixels, from the index

    QCustomPlot* plot;
    QList<LabelPlacer*> placers;
    QHash<const QCPAbstractPlottable*, CurveEntry> curves;
    int round = 0;
    bool inRound = false;
    bool held = false;
    QVector<double> lastView;
    QHash<QCPAbstractItem*, ItemLook> lastItems;
    QHash<const QCPAbstractPlottable*, QPair<quint64, QRectF>> lastCurves;
    QMap<int, std::function<void()>> layoutSteps;
    int lastStepKey = 0;
    QMap<int, std::function<QRectF()>> keepOuts;
    LabelSettling* settling;
    // The labels (and leaders) a pass of placeAllAgain has not placed yet: no obstacle then.
    QSet<const QCPAbstractItem*> unplaced;
};
