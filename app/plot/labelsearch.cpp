#include "labelsearch.h"

#include "labelboard.h"

#include <QFontMetricsF>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

using namespace labelgeometry;

namespace
{

using labelsearch::kRoomCap;

// The move that brings a box inside a rectangle (a box larger than the rectangle: its top left
// corner at the rectangle's).
QPointF shiftInside(const QRectF& box, const QRectF& rect)
{
    auto along = [](double lo, double hi, double rlo, double rhi) {
        if (hi - lo >= rhi - rlo)
            return rlo - lo;
        if (lo < rlo)
            return rlo - lo;
        if (hi > rhi)
            return rhi - hi;
        return 0.0;
    };
    return QPointF(along(box.left(), box.right(), rect.left(), rect.right()),
                   along(box.top(), box.bottom(), rect.top(), rect.bottom()));
}

// A hair inside, so a box drawn at fractional pixels is still counted as inside.
bool boxInside(const QRectF& box, const QRectF& rect)
{
    return rect.adjusted(-0.5, -0.5, 0.5, 0.5).contains(box);
}

// The obstacles with their boxes, so a place is compared only with those near it.
struct NearObstacles {
    explicit NearObstacles(const PlotObstacles& o) : all(o)
    {
        for (const StrokeShape& s : all.strokes)
            strokeBoxes.append(QRectF(s.from, s.to)
                                   .normalized()
                                   .adjusted(-s.halfWidth, -s.halfWidth, s.halfWidth, s.halfWidth));
        for (const QPolygonF& t : all.texts)
            textBoxes.append(t.boundingRect());
    }
    // The room of the text from the obstacles, no more than `cap`; with `enough`, the search ends
    // as soon as the room is below it.
    double room(const QPolygonF& text, const QRectF& box, double cap,
                double enough = -std::numeric_limits<double>::infinity()) const
    {
        const QRectF near = box.adjusted(-cap, -cap, cap, cap);
        double r = cap;
        for (int i = 0; i < all.texts.size() && r >= enough; ++i)
            if (textBoxes.at(i).intersects(near))
                r = std::min(r, polygonClearance(text, all.texts.at(i)));
        for (int i = 0; i < all.strokes.size() && r >= enough; ++i) {
            if (!strokeBoxes.at(i).intersects(near))
                continue;
            const StrokeShape& s = all.strokes.at(i);
            r = std::min(r, polygonToSegment(text, s.from, s.to) - s.halfWidth);
        }
        return r;
    }
    // Whether a leader from a to b (a hairline) runs through another text or closer to it than
    // `gap`.
    bool crossesText(QPointF a, QPointF b, double gap) const
    {
        const QRectF box = QRectF(a, b).normalized().adjusted(-gap - 1, -gap - 1, gap + 1, gap + 1);
        for (int i = 0; i < all.texts.size(); ++i)
            if (textBoxes.at(i).intersects(box) && polygonToSegment(all.texts.at(i), a, b) - 0.5 < gap)
                return true;
        return false;
    }
    const PlotObstacles& all;
    QVector<QRectF> strokeBoxes;
    QVector<QRectF> textBoxes;
};

} // namespace

bool LabelPlacer::searchPlace(bool tight, int attempt)
{
    Search search;
    search.xAxis = label->position->keyAxis();
    search.yAxis = label->position->valueAxis();
    if (!search.xAxis || !search.yAxis) {
        apply(spots.first());
        return true;
    }
    prepareSearch(&search);
    // Where it stood next to its element, still clear: kept at the cost of that one look (a zoom
    // places every label again; most stay).
    if (attempt == 0 && !thorough && keepNearPlace(&search))
        return true;
    const QVector<LabelSpot> candidates = candidateSpots(search);
    QVector<Trial> asTheyStand;
    QVector<Trial> movedIn;
    collectTrials(search, candidates, &asTheyStand, &movedIn);
    if (asTheyStand.isEmpty()) {
        apply(spots.first());
        return true;
    }
    if (keepOutOfView(search, candidates, asTheyStand))
        return true;
    QVector<Trial> trials = orderedTrials(search, asTheyStand, movedIn);
    reach = QRectF();
    // Where it stood, moved only as its element moved on screen: kept while clear.
    if (attempt == 0 && !thorough && keepPlace(&search, candidates, trials))
        return true;
    // Else it moves the least it can: among the places near its element, then among those
    // farther, each kind of place in its turn, those nearest where it stood first.
    nearestToKeptFirst(search, &trials);
    // The steps, each done whole in a slice of time (see placeThoroughly) unless its time runs
    // out among its places.
    auto step = [&](int index, const std::function<bool()>& run) {
        if (!stepRuns(attempt, index))
            return false;
        const bool taken = run();
        if (progress.stepped && !progress.interrupted)
            *progress.stepped = true;
        return taken && !progress.interrupted;
    };
    if (step(0, [&] { return chooseAmong(&search, candidates, trials, false, kLabelGap); }))
        return true;
    // Nothing free near the element: free places farther off, joined to it by a leader, come
    // before a place over something (looked for only now, so the usual search stays small; an
    // optional label is hidden instead).
    const bool looksFar = search.withElement && !optional;
    QVector<LabelSpot> far;
    QVector<Trial> farTrials;
    if (looksFar) {
        far = candidates + farSpots(search);
        QVector<Trial> farStand;
        QVector<Trial> farMovedIn;
        collectTrials(search, far.mid(candidates.size()), &farStand, &farMovedIn);
        for (QVector<Trial>* list : {&farStand, &farMovedIn})
            for (Trial& t : *list)
                t.candidate += candidates.size();
        farTrials = orderedTrials(search, farStand, farMovedIn);
        nearestToKeptFirst(search, &farTrials);
        if (step(1, [&] { return chooseAmong(&search, far, farTrials, false, kLabelGap); }))
            return true;
    }
    // Looking thoroughly (see placeThoroughly): the free places anywhere in the plot, nearest
    // first.
    if (looksFar && thorough && step(2, [&] {
            const QVector<LabelSpot> anywhere = far + freeSpots(&search);
            QVector<Trial> freeStand;
            QVector<Trial> freeMovedIn;
            collectTrials(search, anywhere.mid(far.size()), &freeStand, &freeMovedIn);
            for (Trial& t : freeStand)
                t.candidate += far.size();
            return chooseAmong(&search, anywhere, orderedTrials(search, freeStand, {}), false, kLabelGap);
        }))
        return true;
    // Then places closer to their neighbours than the gap, but clear of them, the same way.
    if (thorough && tight && !optional) {
        if (step(3, [&] { return chooseAmong(&search, candidates, trials, false, kTightGap); }))
            return true;
        if (looksFar && step(4, [&] { return chooseAmong(&search, far, farTrials, false, kTightGap); }))
            return true;
    }
    if (progress.interrupted)
        return false;
    // The last resort is no step of its own: it looks at the places of the first again.
    chooseAmong(&search, candidates, trials, true, kLabelGap);
    return false;
}

void LabelPlacer::prepareSearch(Search* search) const
{
    for (const QPointer<QCPAbstractItem>& item : qAsConst(lines))
        if (item)
            search->ownStrokes += itemStrokes(item.data());
    search->rotation = label->rotation();
    // Inside the rectangle, kAxisGap clear of each edge an axis is drawn along.
    if (QCPAxisRect* rect = label->clipAxisRect())
        if (rect->width() > 4 * kLabelGap && rect->height() > 4 * kLabelGap) {
            search->rect = QRectF(rect->rect());
            auto gapAt = [rect](QCPAxis::AxisType type) {
                for (const QCPAxis* axis : rect->axes(type))
                    if (axis->visible())
                        return kAxisGap;
                return 0.0;
            };
            search->bounds = search->rect.adjusted(gapAt(QCPAxis::atLeft), gapAt(QCPAxis::atTop),
                                                   -gapAt(QCPAxis::atRight), -gapAt(QCPAxis::atBottom));
        }
    search->elementPixel = hasElement ? search->pixelOf(element) : QPointF();
    search->withElement = hasElement && finitePoint(search->elementPixel);
}

QVector<LabelSpot> LabelPlacer::candidateSpots(const Search& search) const
{
    // The given spots, then each moved off by one to three text heights along its own y, then
    // (with an element) places around the element, the text on the side away from it.
    QVector<LabelSpot> candidates = spots;
    const double height = std::max(1.0, QFontMetricsF(label->font()).height() * 0.8);
    for (int k = 1; k <= 3; ++k)
        for (const LabelSpot& spot : qAsConst(spots))
            for (int sign : {-1, 1})
                candidates.append({spot.anchor, spot.alignment, spot.shift + QPointF(0, sign * k * height)});
    if (!search.withElement)
        return candidates;
    for (double radius : {8.0, 14.0, 20.0, 28.0, 38.0, 50.0, kLeaderReach})
        candidates += ringSpots(search, radius, 12);
    return candidates;
}

void LabelPlacer::collectTrials(const Search& search, const QVector<LabelSpot>& candidates,
                                QVector<Trial>* asTheyStand, QVector<Trial>* movedIn) const
{
    // Every candidate as it stands, and moved back inside the rectangle where it leaves it.
    const TextBoxShape shape(label);
    auto distanceFromElement = [&](const QPolygonF& corners) {
        if (!search.withElement)
            return 0.0;
        const QPointF q = nearestOnPolygon(corners, search.elementPixel);
        return std::hypot(q.x() - search.elementPixel.x(), q.y() - search.elementPixel.y());
    };
    for (int i = 0; i < candidates.size(); ++i) {
        const LabelSpot& spot = candidates.at(i);
        const QPointF at = search.pixelOf(spot.anchor) + turned(spot.shift, search.rotation);
        if (!finitePoint(at))
            continue;
        const QPolygonF corners = shape.cornersAt(at, spot.alignment);
        const QRectF box = corners.boundingRect();
        const bool inside = !search.bounded() || boxInside(box, search.bounds);
        asTheyStand->append({i, QPointF(), corners, box, inside, distanceFromElement(corners)});
        if (inside)
            continue;
        const QPointF shift = shiftInside(box, search.bounds);
        if (finitePoint(shift)) {
            const QPolygonF movedCorners = corners.translated(shift);
            movedIn->append(
                {i, shift, movedCorners, box.translated(shift), true, distanceFromElement(movedCorners)});
        }
    }
}

bool LabelPlacer::keepOutOfView(const Search& search, const QVector<LabelSpot>& candidates,
                                const QVector<Trial>& asTheyStand)
{
    // A measurement out of view: its label stays out of view too (off the rectangle whole), where
    // a spot allows; a label half over the plot's edge would show cut.
    if (!search.bounded())
        return false;
    for (const LabelSpot& spot : qAsConst(spots))
        if (search.rect.contains(search.pixelOf(spot.anchor)))
            return false;
    for (const StrokeShape& s : search.ownStrokes)
        if (QRectF(s.from, s.to).normalized().adjusted(-0.5, -0.5, 0.5, 0.5).intersects(search.rect))
            return false;
    for (const Trial& t : asTheyStand) {
        if (!t.box.intersects(search.rect)) {
            reach = t.box;
            take(search, candidates, t, false, false);
            return true;
        }
    }
    return false;
}

QVector<LabelPlacer::Trial> LabelPlacer::orderedTrials(const Search& search,
                                                       const QVector<Trial>& asTheyStand,
                                                       const QVector<Trial>& movedIn) const
{
    // The spots inside first, in their order, then those moved in. With an element, the places
    // near it keep that order and come before those farther off, nearest first, out to the
    // leader's reach.
    QVector<Trial> trials;
    for (const Trial& t : asTheyStand)
        if (t.inside)
            trials.append(t);
    trials += movedIn;
    if (search.withElement) {
        auto near = [](const Trial& t) { return t.fromElement <= kNearPixels; };
        std::stable_partition(trials.begin(), trials.end(), near);
        const auto firstFar = std::find_if_not(trials.begin(), trials.end(), near);
        std::stable_sort(firstFar, trials.end(),
                         [](const Trial& a, const Trial& b) { return a.fromElement < b.fromElement; });
    }
    if (trials.isEmpty())
        trials = asTheyStand;
    return trials;
}

QPointF LabelPlacer::keptReference(const Search& search) const
{
    // The element when it has one, else its first spot's anchor.
    if (search.withElement)
        return search.elementPixel;
    return spots.isEmpty() ? QPointF(qQNaN(), qQNaN()) : search.pixelOf(spots.first().anchor);
}

bool LabelPlacer::keptTrial(const Search& search, const Kept& kept, QPointF reference, Trial* trial,
                            LabelSpot* spot) const
{
    if (!sameSpots(spotsFrom(search.xAxis, search.yAxis, reference, spots), kept.spotsThen))
        return false;
    const QPointF at = reference + kept.offset;
    if (!finitePoint(at))
        return false;
    const QPolygonF corners = TextBoxShape(label).cornersAt(at, kept.alignment);
    const QRectF box = corners.boundingRect();
    if (search.bounded() && !boxInside(box, search.bounds))
        return false;
    double fromElement = 0.0;
    if (search.withElement) {
        const QPointF q = nearestOnPolygon(corners, search.elementPixel);
        fromElement = std::hypot(q.x() - search.elementPixel.x(), q.y() - search.elementPixel.y());
    }
    *trial = Trial{0, QPointF(), corners, box, true, fromElement};
    *spot = LabelSpot{search.coordOf(at), kept.alignment, QPointF()};
    return true;
}

bool LabelPlacer::keepPlace(Search* search, const QVector<LabelSpot>& candidates,
                            const QVector<Trial>& trials)
{
    const Kept kept = keptAtThisLook();
    if (!kept.valid || optional)
        return false;
    Trial t;
    LabelSpot keptSpot;
    if (!keptTrial(*search, kept, keptReference(*search), &t, &keptSpot))
        return false;
    // A place with a leader yields to a free one next to the element.
    if (search->needsLeader(t.fromElement)) {
        QVector<Trial> near;
        for (const Trial& n : trials)
            if (!search->needsLeader(n.fromElement))
                near.append(n);
        if (!near.isEmpty() && chooseAmong(search, candidates, near, false, kLabelGap, true))
            return true;
    }
    const int wasChosen = chosen;
    const bool wasMovedInside = chosenMovedInside;
    // Once taken, a place is kept while clear by the tighter gap (a neighbour a pixel nearer
    // after the view moved a little does not move it).
    if (!chooseAmong(search, {keptSpot}, {t}, false, kTightGap))
        return false;
    chosen = wasChosen;
    chosenMovedInside = wasMovedInside;
    return true;
}

bool LabelPlacer::keepNearPlace(Search* search)
{
    // Only a place that needs no leader, its element in view: the other cases weigh the places
    // around (keepPlace, keepOutOfView).
    if (optional || !search->withElement || !search->bounded() ||
        !search->rect.contains(search->elementPixel))
        return false;
    const Kept kept = keptAtThisLook();
    if (!kept.valid)
        return false;
    Trial t;
    LabelSpot keptSpot;
    if (!keptTrial(*search, kept, search->elementPixel, &t, &keptSpot) || search->needsLeader(t.fromElement))
        return false;
    const int wasChosen = chosen;
    const bool wasMovedInside = chosenMovedInside;
    reach = QRectF();
    if (!chooseAmong(search, {keptSpot}, {t}, false, kTightGap, true))
        return false;
    chosen = wasChosen;
    chosenMovedInside = wasMovedInside;
    return true;
}

void LabelPlacer::nearestToKeptFirst(const Search& search, QVector<Trial>* trials) const
{
    const Kept kept = keptAtThisLook();
    if (!kept.valid ||
        !sameSpots(spotsFrom(search.xAxis, search.yAxis, keptReference(search), spots), kept.spotsThen))
        return;
    const QPointF centre = keptReference(search) + kept.centre;
    if (!finitePoint(centre))
        return;
    auto leader = [&](const Trial& t) { return search.needsLeader(t.fromElement); };
    auto away = [&](const Trial& t) {
        const QPointF d = t.box.center() - centre;
        return std::hypot(d.x(), d.y());
    };
    // The given spots, those moved off them, the places around the element: a kind before the
    // next, as when placed first; within a kind the nearest where it stood.
    const int given = spots.size();
    auto kind = [&](const Trial& t) { return t.candidate < given ? 0 : t.candidate < 7 * given ? 1 : 2; };
    std::stable_sort(trials->begin(), trials->end(), [&](const Trial& a, const Trial& b) {
        if (leader(a) != leader(b))
            return !leader(a);
        if (kind(a) != kind(b))
            return kind(a) < kind(b);
        return away(a) < away(b);
    });
}

bool LabelPlacer::chooseAmong(Search* search, const QVector<LabelSpot>& candidates,
                              const QVector<Trial>& trials, bool lastResort, double gap, bool strict)
{
    if (trials.isEmpty())
        return false;
    QRectF region;
    for (const Trial& t : trials)
        region = region.united(t.box);
    region.adjust(-kRoomCap, -kRoomCap, kRoomCap, kRoomCap);
    reach = reach.united(region);
    // The obstacles of a region are looked up once a search (its steps look at the same trials
    // again with a smaller gap, or within the whole plot's).
    if (!search->foundIn.isValid() || !search->foundIn.contains(region)) {
        const QList<QCPAbstractItem*> own = ownItems();
        search->found = board ? board->obstacles(label, own, region)
                              : plotObstacles(label->parentPlot(), label, own, region);
        if (board && search->withElement)
            search->otherElements = board->otherElements(this, region);
        search->foundIn = region;
    }
    const NearObstacles others(search->found);

    auto needsLeader = [&](const Trial& t) { return search->needsLeader(t.fromElement); };
    // Its leader would run through another label.
    auto misleads = [&](const Trial& t) {
        return needsLeader(t) && others.crossesText(search->elementPixel,
                                                    nearestOnPolygon(t.corners, search->elementPixel), gap);
    };

    // The first clear place; the room is looked at in full only when none is clear.
    QVector<double> ownRooms(trials.size());
    int clearButNearer = -1;
    for (int i = 0; i < trials.size(); ++i) {
        if (!lastResort && i % 8 == 7 && outOfTime()) {
            // Out of time among the places of a step: the step is done anew in the next slice.
            progress.attempt = progress.currentAttempt;
            progress.step = progress.currentStep;
            progress.interrupted = true;
            return false;
        }
        const Trial& t = trials.at(i);
        ownRooms[i] = strokeClearance(t.corners, search->ownStrokes);
        if (ownRooms.at(i) < gap || others.room(t.corners, t.box, kRoomCap, gap) < gap || misleads(t))
            continue;
        // Nearer another label's element than its own: taken only when no clear place around its
        // own element is free of that, and then joined to its own by a leader.
        if (search->withElement && search->nearerAnother(t.corners, t.fromElement)) {
            if (clearButNearer < 0)
                clearButNearer = i;
            continue;
        }
        take(*search, candidates, t, false, needsLeader(t));
        return true;
    }
    if (clearButNearer >= 0 && !strict) {
        take(*search, candidates, trials.at(clearButNearer), false, true);
        return true;
    }
    if (!lastResort)
        return false;
    int bestClearOwn = -1;
    double bestClearOwnRoom = -std::numeric_limits<double>::infinity();
    int bestOwn = 0;
    for (int i = 0; i < trials.size(); ++i) {
        const Trial& t = trials.at(i);
        if (ownRooms.at(i) > ownRooms.at(bestOwn))
            bestOwn = i;
        if (ownRooms.at(i) < kLabelGap)
            continue;
        double otherRoom = others.room(t.corners, t.box, kRoomCap);
        if (misleads(t))
            otherRoom = std::min(otherRoom, 0.0);
        if (otherRoom > bestClearOwnRoom) {
            bestClearOwnRoom = otherRoom;
            bestClearOwn = i;
        }
    }
    const Trial& taken = trials.at(bestClearOwn >= 0 ? bestClearOwn : bestOwn);
    take(*search, candidates, taken, true, needsLeader(taken));
    return true;
}

void LabelPlacer::take(const Search& search, const QVector<LabelSpot>& candidates, const Trial& t,
                       bool overlaps, bool withLeader)
{
    chosenSpotAsApplied = candidates.at(t.candidate);
    chosenScreenShift = t.screenShift;
    apply(chosenSpotAsApplied, chosenScreenShift);
    chosen = t.candidate;
    chosenMovedInside = !t.screenShift.isNull();
    chosenOverlaps = overlaps;
    chosenWithLeader = withLeader;
    // An optional label with no clear place is not shown (it looks again when things move).
    if (optional && label->visible() == overlaps)
        label->setVisible(!overlaps);
    if (withLeader) {
        // From the element to a hair short of the text.
        const QPointF q = nearestOnPolygon(t.corners, search.elementPixel);
        const QPointF d = q - search.elementPixel;
        const double length = std::hypot(d.x(), d.y());
        leaderEnd = length > kLabelGap ? q - d / length * kLabelGap : q;
    }
    showLeader(withLeader, leaderEnd);
    placedLook = ownLook();
    // Remembered as it stands from its element (or first spot), to keep it there.
    const QPointF reference = keptReference(search);
    const QPointF at = label->position->pixelPosition();
    Kept kept;
    kept.valid = finitePoint(reference) && finitePoint(at) && !overlaps;
    kept.offset = at - reference;
    kept.centre = t.box.center() - reference;
    kept.alignment = label->positionAlignment();
    kept.spotsThen = spotsFrom(search.xAxis, search.yAxis, reference, spots);
    keep(kept);
}
