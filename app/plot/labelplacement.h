#pragma once

#include "labelgeometry.h"
#include "labelspots.h"

#include <qcustomplot.h>

#include <QDeadlineTimer>
#include <QFont>
#include <QList>
#include <QPair>
#include <QPointF>
#include <QPointer>
#include <QPolygonF>
#include <QVector>

#include <functional>

// Value labels that are never covered by lines or by other labels. A measurement's label stands
// beside its arrows, legs or dimension lines; which side keeps it clear depends on where the
// operator puts it, on the plot's scale and on what else is drawn there (the other
// measurements' lines and labels, the curves), so the label is placed on screen (in pixels)
// among a few spots, the first that keeps its text clear of all of them winning.
//
// The geometry (labelgeometry.h) and the spots (labelspots.h) are rooms of their own.

// What else a label must keep clear of on its plot (see PlotObstacles), from the plot's board.
PlotObstacles plotObstacles(QCustomPlot* plot, QCPItemText* label, const QList<QCPAbstractItem*>& own,
                            const QRectF& region);

class LabelBoard;

// The font a text's owner gave it: its font, unless its placer stands it smaller for want of room
// (see LabelPlacer::place); what an owner that changes the font for a while keeps to restore.
QFont labelOwnerFont(const QCPItemText* label);

// Keeps one text item clear of the lines of its measurement and of everything else on the plot,
// whole inside its axis rectangle: given the spots, it takes the first whose text lies inside the
// rectangle and keeps kLabelGap pixels clear of its own lines and of the plot's other lines,
// labels and curves; when none does, each spot is tried again moved one, two and three text
// heights off, then every spot whose text would leave the rectangle moved back inside it, and
// when still none does, the spot inside clear of its own lines with the most room from the rest
// (or with the most room from its own lines), marked as overlapping. A measurement out of view
// (no spot and none of its own lines inside the rectangle) keeps its label out of view too,
// where a spot allows.
//
// With an element (`setElement`: the point the label belongs to, such as a dimension line's
// middle or the point on an angle's arc where the label was put), the label stays next to it:
// places within kNearPixels of it come first in their order, then free places around it out to
// kLeaderReach pixels, nearest first, then (only when none of those is free) free places out to
// five times as far, then (placed thoroughly, see placeThoroughly) free places anywhere in the
// plot, nearest first and in every direction, and places clear of everything by less than the
// gap (kTightGap), and a label
// standing farther than kNearPixels from it gets a thin leader line from the element to the
// text, never through or by another text; a place over something is the last resort. A large
// text (a picture's designation) that finds no free place is first tried smaller (see place()).
//
// A label never stands nearer another label's element than its own (labels of one group, the
// values of one scale, excepted): such a place counts as taken, like one whose leader would run
// through another label.
//
// Every label of a plot is kept by the plot's one `LabelBoard`: after each layout of the plot it
// places again only the labels whose own lines, text or spots changed, those near an item that
// moved, appeared or went, and all of them after a zoom, a resize or a change of a curve's
// points; a replot that changes nothing (the selection marker following the pointer) places none,
// and a label placed never makes another be placed again in a later replot.
//
// What placing sees, and its limits:
// - A label looks only at the region its places span (plus a few pixels): items, labels and
//   curve pieces outside it do not count. The curves in the region come as a few strokes per
//   pixel column (`CurveIndex::pieces`), whatever the number of points or their roughness, so a
//   label is never put on a curve it did not see.
// - A curve's change is known from its owner: whoever changes a plottable's points marks them
//   (`markPointsChanged`, curveindex.h); the points themselves are not compared. A change left
//   unmarked (with the same number of points and the same ends) moves no label until the next
//   zoom, resize or mark.
// - Labels are placed one after another, in the order they were made; a label placed earlier
//   does not move for a later one, which then finds the best place left (`overlapping()`).
class LabelPlacer
{
public:
    static constexpr double kLabelGap = 2.0;
    // How far a text keeps from an edge of the plot an axis is drawn along (pixels).
    static constexpr double kAxisGap = 1.0;
    // Where no place keeps kLabelGap, one this clear is taken before one over something.
    static constexpr double kTightGap = 1.5;
    // A label within this many pixels of its element needs no leader line.
    static constexpr double kNearPixels = 20.0;
    // How far from its element a label may go to find a free place (pixels).
    static constexpr double kLeaderReach = 64.0;
    // A text larger than this (points) with no free place is tried again smaller, each step this
    // much of the one before, down to the smallest size.
    static constexpr double kShrinkAbovePoints = 10.0;
    static constexpr double kShrinkStep = 0.8;
    static constexpr double kSmallestPoints = 8.0;
    // While the text stands smaller, the owner's font is kept on it under this property name.
    static constexpr const char* kOwnerFontProperty = "zn_label_owner_font";
    // With no free place within reach, free places anywhere in the plot are found on a grid of
    // cells this large (pixels); the nearest ones, this many, are tried.
    static constexpr double kFreeCell = 4.0;
    static constexpr int kMostFreeSpots = 48;
    static constexpr int kFreeSectors = 48;

    LabelPlacer(QCPItemText* label, QList<QCPAbstractItem*> lines);
    ~LabelPlacer();
    LabelPlacer(const LabelPlacer&) = delete;
    LabelPlacer& operator=(const LabelPlacer&) = delete;

    // The spots in order of preference; places the label at once (or, nothing having changed,
    // puts it back where it was placed).
    void setSpots(const QVector<LabelSpot>& spots);
    // Spots that depend on the plot's scale (a spot past the strokes), asked again before every
    // placing; places the label at once.
    void setSpotSource(std::function<QVector<LabelSpot>()> source);
    // The point the label belongs to (plot coordinates); see the class comment.
    void setElement(QPointF element);
    // An optional label (a middle tick value of a scale) is hidden while it has no clear place
    // or no spot, and shown again once it has one; the others always show (their owner decides).
    void setOptional(bool on);
    // Labels of one group (the values of one scale) may stand nearer each other's elements than
    // their own; by default each label is a group of its own.
    void setGroup(const void* key);
    // Places the label among the spots at the plot's present scale. No spots: nothing. Placed
    // thoroughly, a text larger than kShrinkAbovePoints with no free place is tried again at
    // sizes kShrinkStep of the one before, down to kSmallestPoints, and stands at the first size
    // with a free place (at its owner's size when none has one); the owner's font is kept and
    // comes back at the next placing that has room for it, and a font the owner sets anew is
    // taken as its own.
    void place();
    // The same, looking further where no place near the element is free: at the free places
    // anywhere in the plot, at places clear by less than the gap, and (a large text) at smaller
    // sizes. The plot's board does this when a round leaves a label with no free place.
    void placeThoroughly();
    // The same within a slice of time: the deadline is looked at between the steps of the search
    // (the places near, far, anywhere, tight; each size) and among a step's places, once
    // `*stepped` is true (set here when a step was done, so a slice gets on by one step at
    // least). False when the time ran out first: the label stands as before, and the next call
    // goes on from the step it had come to (unless forgetThoroughProgress was called, or
    // another placing came between).
    bool placeThoroughly(const QDeadlineTimer& deadline, bool* stepped);
    void forgetThoroughProgress();

    // Where the label stands as placed last, to put it back there.
    // Where a label stood clear last, from its reference (its element on screen, or its first
    // spot's anchor) in pixels: a label keeps its place while that place stays clear, whatever
    // changed elsewhere.
    struct Kept {
        bool valid = false;
        QPointF offset; // its position
        QPointF centre; // its text's middle
        Qt::Alignment alignment;
        // Its spots and its own lines as they stood from the reference then (pixels): kept only
        // while they stand so (a change elsewhere, of the unit, of the font), not once the
        // operator moved them (the label is then placed among them anew).
        QVector<double> spotsThen;
    };
    struct Placed {
        int chosen;
        LabelSpot spot;
        QPointF screenShift;
        bool movedInside;
        bool overlaps;
        bool withLeader;
        QPointF leaderEnd;
        QVector<double> look;
        QRectF reach;
        QFont font;
        bool shrunk;
        bool visible;
        QVector<QPair<QString, Kept>> keptFor;
    };
    Placed placed() const;
    void restore(const Placed& p);
    // The spot taken last (-1 before any); from the number of spots on, one of the spots moved
    // off: spot i moved k text heights up (-) or down (+) is spots·(2k−1) + 2i (up) or + 2i + 1;
    // from spots·7 on, a place around the element (the farther ones after the near ones). A spot moved back
    // inside the axis rectangle keeps its number (see movedInside).
    int chosenSpot() const { return chosen; }
    // Whether the spot taken was moved to bring the text inside the axis rectangle.
    bool movedInside() const { return chosenMovedInside; }
    // Whether the label, as placed last, covers or touches a line, a label or a curve (no spot
    // inside the axis rectangle was clear).
    bool overlapping() const { return chosenOverlaps; }
    // The leader line joining the label to its element; null while none is shown.
    QCPItemLine* leaderLine() const;
    // The leader line item, shown or not (null before the first leader).
    QCPItemLine* leaderItem() const { return leader.data(); }
    // For tests: how many times the label was placed (each a search among its spots).
    int placements() const { return placementCount; }
    // The text item kept, and the group it belongs to (see setGroup).
    QCPItemText* text() const { return label.data(); }
    const void* groupKey() const { return group; }
    // The element on screen, while the label shows and has one.
    bool elementPixel(QPointF* pixel) const;

private:
    friend class LabelBoard;
    friend class LabelSettling;
    struct Search;
    struct Trial;

    // One search among the places at the label's present font, with `tight` among those closer
    // to their neighbours than the gap too; true when the place taken is free.
    bool searchPlace(bool tight, int attempt = 0);
    // Whether a step of a search in a slice of time is to run now: not when an earlier call found
    // it fails, not when the time is out (then the search stops there, to go on from it).
    bool stepRuns(int attempt, int step);
    bool outOfTime() const;
    // The steps of one placing (see place()).
    void prepareSearch(Search* search) const;
    QVector<LabelSpot> candidateSpots(const Search& search) const;
    void collectTrials(const Search& search, const QVector<LabelSpot>& candidates,
                       QVector<Trial>* asTheyStand, QVector<Trial>* movedIn) const;
    bool keepOutOfView(const Search& search, const QVector<LabelSpot>& candidates,
                       const QVector<Trial>& asTheyStand);
    QVector<Trial> orderedTrials(const Search& search, const QVector<Trial>& asTheyStand,
                                 const QVector<Trial>& movedIn) const;
    // Takes the first place of the trials `gap` pixels clear of everything; with none, the one
    // with the most room when `lastResort`, else nothing. True when a place was taken.
    // `strict`: a place nearer another label's element is not taken.
    bool chooseAmong(Search* search, const QVector<LabelSpot>& candidates, const QVector<Trial>& trials,
                     bool lastResort, double gap, bool strict = false);
    // The place it stood at (see Kept), moved as its reference moved on screen, taken while it
    // is clear (a place with a leader only while no place next to the element is free).
    bool keepPlace(Search* search, const QVector<LabelSpot>& candidates, const QVector<Trial>& trials);
    // The same before any other place is weighed, for a place next to its element with that
    // element in view (no leader): most labels placed again after a zoom stay, at the cost of
    // one look.
    bool keepNearPlace(Search* search);
    // The trials in the order that moves it least: those without a leader first, each kind
    // nearest where it stood first.
    void nearestToKeptFirst(const Search& search, QVector<Trial>* trials) const;
    // Its element on screen, or its first spot's anchor without one.
    QPointF keptReference(const Search& search) const;
    // The kept place as a trial, moved with `reference`, with its spot: none where its spots stand
    // otherwise now, its position is no number, or it leaves the search's bounds.
    bool keptTrial(const Search& search, const Kept& kept, QPointF reference, Trial* trial,
                   LabelSpot* spot) const;
    QVector<LabelSpot> ringSpots(const Search& search, double radius, int count) const;
    QVector<LabelSpot> farSpots(const Search& search) const;
    QVector<LabelSpot> freeSpots(Search* search) const;
    void take(const Search& search, const QVector<LabelSpot>& candidates, const Trial& t, bool overlaps,
              bool withLeader);

    // What the placing depends on besides the other items: the text, font, rotation and
    // visibility, the spots and the element, the own lines on screen and the plot's scale.
    QVector<double> ownLook() const;
    // Whether the label stands as this placer left it.
    bool standsAsPlaced() const;
    // Places the label again when its own look changed, else puts it back at the spot taken.
    void placeOrRestore();
    void apply(const LabelSpot& spot, QPointF screenShift = QPointF());
    void showLeader(bool on, QPointF to = QPointF());
    QList<QCPAbstractItem*> ownItems() const;

    QPointer<QCPItemText> label;
    QList<QPointer<QCPAbstractItem>> lines;
    QVector<LabelSpot> spots;
    std::function<QVector<LabelSpot>()> spotSource;
    bool hasElement = false;
    QPointF element;
    bool optional = false;
    const void* group = nullptr;
    int chosen = -1;
    LabelSpot chosenSpotAsApplied{};
    QPointF appliedCoords;
    Qt::Alignment appliedAlignment;
    QPointF chosenScreenShift;
    bool chosenMovedInside = false;
    bool chosenOverlaps = false;
    bool chosenWithLeader = false;
    QPointF leaderEnd; // pixels
    QVector<double> placedLook;
    QRectF reach; // the pixels the last placing looked at
    int placementCount = 0;
    QPointer<QCPItemLine> leader;
    QPointer<LabelBoard> board;
    void setShrunk(bool on);
    bool thorough = false; // within placeThoroughly
    // A thorough placing within a slice of time (placeThoroughly with a deadline).
    struct Progress {
        bool active = false;
        int attempt = 0; // the size tried (0: the owner's), and the step within it, to go on from
        int step = 0;
        bool interrupted = false;
        int currentAttempt = 0;
        int currentStep = 0;
        const QDeadlineTimer* deadline = nullptr;
        bool* stepped = nullptr;
        QVector<Placed> before; // how it stood before the first slice (one element)
    };
    Progress progress;
    QFont ownerFont;   // the font its owner gave the text
    QFont appliedFont; // the smaller one it stands in, while shrunk
    bool shrunk = false;
    // Where it stood clear last for each of its last few looks (font, rotation and text; see
    // Kept), the latest last: a text shown a while otherwise (the report mode's designation)
    // comes back to the place it had; a text new at a font takes the latest place at that font
    // (a value in another unit stands where the value stood).
    QVector<QPair<QString, Kept>> keptFor;
    static constexpr int kKeptLooks = 8; // a text tried at each smaller size counts once each
    QString keptKey() const;             // font and rotation
    // Its spots from the reference on screen (see Kept::spotsThen).
    QVector<double> spotsFrom(const QCPAxis* x, const QCPAxis* y, QPointF reference,
                              const QVector<LabelSpot>& spots) const;
    static bool sameSpots(const QVector<double>& a, const QVector<double>& b);
    void keep(const Kept& kept);
    // Stands the label where it was kept at its present look, without looking (the board does
    // this for every label it is about to place again); false when it has no such place.
    bool standAtKept();
    Kept keptAtThisLook() const;
};
