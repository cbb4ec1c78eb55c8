/*
 * Keeps one text label placed and restores it cheaply between replots. It signs up with its plot's
 * board and sums up everything its placing depends on as a vector of numbers (the look). A new
 * spot list or replot either puts the label back at the spot it last took, when the look is
 * unchanged, or places it again. place() deals with blank text, no spots and a held board, then
 * runs searchPlace, and when placing thoroughly it tries a large text again at smaller sizes.
 * placed() and restore() copy and bring back the whole outcome, so a search cut into slices of
 * time leaves the label as it stood until the search is done. Kept places, keyed by font, rotation
 * and text, let a label stand again at a pixel offset from its reference without searching, while
 * its spots and lines stand the same around that reference.
 */
#include "labelplacement.h"

#include "labelboard.h"

#include <QVariant>

#include <algorithm>
#include <cmath>

using namespace labelgeometry;

namespace
{

// A number as a look compares it: every value that is not a number alike, so an item standing
// nowhere looks the same at every replot.
void pushLook(QVector<double>* out, double v)
{
    // A NaN never equals itself, so it would make two looks unequal when nothing changed; every
    // non-finite value, NaN or either infinity, is pushed as the same fixed number instead.
    out->append(std::isfinite(v) ? v : 1.5e308);
}

} // namespace

PlotObstacles plotObstacles(QCustomPlot* plot, QCPItemText* label, const QList<QCPAbstractItem*>& own,
                            const QRectF& region)
{
    LabelBoard* board = LabelBoard::of(plot);
    // With no board the label has nothing else to keep clear of.
    return board ? board->obstacles(label, own, region) : PlotObstacles();
}

LabelPlacer::LabelPlacer(QCPItemText* label, QList<QCPAbstractItem*> items) : label(label)
{
    // Held as QPointer, so an item deleted elsewhere drops out of ownItems and of the look instead
    // of dangling.
    for (QCPAbstractItem* item : items)
        lines.append(item);
    // Only a label already on a plot signs up; otherwise board stays null and the destructor has
    // nothing to remove.
    if (label && label->parentPlot()) {
        board = LabelBoard::of(label->parentPlot());
        board->add(this);
    }
}

LabelPlacer::~LabelPlacer()
{
    if (board)
        board->remove(this);
    // The leader belongs to the plot, not to this object, so it is taken off the plot here; the
    // QPointer is null if the plot already deleted it.
    if (leader && leader->parentPlot())
        leader->parentPlot()->removeItem(leader.data());
}

QCPItemLine* LabelPlacer::leaderLine() const
{
    return leader && leader->visible() ? leader.data() : nullptr;
}

QList<QCPAbstractItem*> LabelPlacer::ownItems() const
{
    QList<QCPAbstractItem*> items;
    for (const QPointer<QCPAbstractItem>& item : lines)
        if (item)
            items.append(item.data());
    if (leader)
        items.append(leader.data());
    return items;
}

QVector<double> LabelPlacer::ownLook() const
{
    QVector<double> out;
    if (!label || !label->parentPlot())
        return out;
    // Text and font count by their hashes. An optional label counts as shown even while hidden, so
    // hiding it here does not change the look and force another placing at the next round.
    out << double(qHash(label->text())) << double(qHash(label->font().toString())) << label->rotation()
        << (optional || label->visible() ? 1.0 : 0.0) << (label->selected() ? 1.0 : 0.0);
    for (const QCPAxis* axis : {label->position->keyAxis(), label->position->valueAxis()})
        if (axis)
            out << axis->range().lower << axis->range().upper << (axis->rangeReversed() ? 1.0 : 0.0);
    if (const QCPAxisRect* rect = label->clipAxisRect())
        out << rect->left() << rect->top() << rect->width() << rect->height();
    // The source is asked afresh, so spots that move with the scale change the look.
    const QVector<LabelSpot> now = spotSource ? spotSource() : spots;
    for (const LabelSpot& spot : now) {
        pushLook(&out, spot.anchor.x());
        pushLook(&out, spot.anchor.y());
        out << double(spot.alignment) << spot.shift.x() << spot.shift.y();
    }
    // The flag comes first, so a look with an element never matches one without.
    out << (hasElement ? 1.0 : 0.0);
    if (hasElement) {
        pushLook(&out, element.x());
        pushLook(&out, element.y());
    }
    for (const QPointer<QCPAbstractItem>& item : lines)
        if (item)
            for (const StrokeShape& s : itemStrokes(item.data()))
                for (double v : {s.from.x(), s.from.y(), s.to.x(), s.to.y()})
                    pushLook(&out, v);
    return out;
}

bool LabelPlacer::standsAsPlaced() const
{
    // A label never placed, or gone, counts as standing as placed, so placeOrRestore does not
    // re-apply anything.
    if (!label || chosen < 0)
        return true;
    const QPointF at = label->position->coords();
    const QPointF was = appliedCoords;
    // Both coordinates being non-finite also counts as the same place, as in pushLook.
    auto same = [](double a, double b) { return a == b || (!std::isfinite(a) && !std::isfinite(b)); };
    return same(at.x(), was.x()) && same(at.y(), was.y()) && label->positionAlignment() == appliedAlignment;
}

void LabelPlacer::placeOrRestore()
{
    if (!label)
        return;
    // Placed before but changed: standing at a kept place is tried first and needs a board to
    // place it properly later; with no such place it is searched for at once.
    if (chosen < 0 || ownLook() != placedLook) {
        // Placed before: it stands where it was kept, and looks among the others at the
        // plot's next round, when they too stand where they are to stay (a measurement's
        // labels changed one after another, as when the report mode ends, do not push each
        // other about).
        if (chosen >= 0 && board && standAtKept())
            return;
        place();
        return;
    }
    // Someone else moved or realigned the item; the chosen spot and shift are applied again.
    if (!standsAsPlaced())
        apply(chosenSpotAsApplied, chosenScreenShift);
    showLeader(chosenWithLeader, leaderEnd);
}

void LabelPlacer::setSpots(const QVector<LabelSpot>& newSpots)
{
    // The source is dropped so ownLook and place read this list.
    spotSource = nullptr;
    spots = newSpots;
    placeOrRestore();
}

void LabelPlacer::setSpotSource(std::function<QVector<LabelSpot>()> source)
{
    spotSource = std::move(source);
    // The list is emptied; place() fills it from the source each time.
    spots.clear();
    placeOrRestore();
}

void LabelPlacer::setElement(QPointF point)
{
    // Takes effect at the next placing only; nothing here places the label, and no call clears the
    // element.
    hasElement = true;
    element = point;
}

void LabelPlacer::setOptional(bool on)
{
    optional = on;
}

void LabelPlacer::setGroup(const void* key)
{
    group = key;
}

bool LabelPlacer::elementPixel(QPointF* pixel) const
{
    // False also when the pixel is not finite, so callers never measure from a point off any
    // scale.
    if (!hasElement || !label || !label->visible() || !label->position->keyAxis() ||
        !label->position->valueAxis())
        return false;
    *pixel = QPointF(label->position->keyAxis()->coordToPixel(element.x()),
                     label->position->valueAxis()->coordToPixel(element.y()));
    return finitePoint(*pixel);
}

void LabelPlacer::apply(const LabelSpot& spot, QPointF screenShift)
{
    label->setPositionAlignment(spot.alignment);
    label->position->setCoords(spot.anchor);
    const QCPAxisRect* rect = label->position->axisRect();
    // The pixel shift needs a real axis rectangle to convert through; with no shift at all the
    // plain anchor stands.
    if (rect && rect->width() > 0 && rect->height() > 0 && !(spot.shift.isNull() && screenShift.isNull())) {
        // The spot's own shift turns with the text's rotation; the screen shift is added as it is.
        const QPointF pixel =
            label->position->pixelPosition() + turned(spot.shift, label->rotation()) + screenShift;
        // A non-finite pixel leaves the label at its plain anchor.
        if (finitePoint(pixel))
            label->position->setPixelPosition(pixel);
    }
    // What the item reports is stored, not the spot, so standsAsPlaced compares like with like.
    appliedCoords = label->position->coords();
    appliedAlignment = label->positionAlignment();
}

void LabelPlacer::showLeader(bool on, QPointF to)
{
    if (!label)
        return;
    // A leader shows only for a visible label on a visible layer (or none); otherwise an existing
    // one is hidden, not deleted.
    const bool shown = on && label->visible() && (!label->layer() || label->layer()->visible());
    if (!shown) {
        if (leader && leader->visible())
            leader->setVisible(false);
        return;
    }
    QCustomPlot* plot = label->parentPlot();
    if (!leader) {
        // Made on first need, unselectable, on the label's layer with its clipping and axes: its
        // start is in plot coordinates, its end in pixels.
        leader = new QCPItemLine(plot);
        leader->setSelectable(false);
        if (label->layer())
            leader->setLayer(label->layer());
        leader->setClipToAxisRect(label->clipToAxisRect());
        leader->setClipAxisRect(label->clipAxisRect());
        for (QCPItemPosition* position : {leader->start, leader->end})
            position->setAxes(label->position->keyAxis(), label->position->valueAxis());
    }
    // The colour is set on each showing, so it follows a recoloured label.
    leader->setPen(QPen(label->color(), 1));
    leader->start->setCoords(element);
    leader->end->setPixelPosition(to);
    leader->setVisible(true);
}

void LabelPlacer::place()
{
    if (!label)
        return;
    if (spotSource)
        spots = spotSource();
    if (!spots.isEmpty() && label->text().trimmed().isEmpty()) {
        // A blank text shows nothing: it stands at its first spot, takes no room and has no
        // leader.
        chosenSpotAsApplied = spots.first();
        chosenScreenShift = QPointF();
        apply(chosenSpotAsApplied);
        chosen = 0;
        chosenMovedInside = false;
        chosenOverlaps = false;
        chosenWithLeader = false;
        showLeader(false);
        placedLook = ownLook();
        return;
    }
    if (spots.isEmpty()) {
        // Nothing to show it at: an optional label goes, with its leader.
        if (optional && label->visible())
            label->setVisible(false);
        showLeader(false);
        return;
    }
    // The held branch sets chosen to -1, so the next placeOrRestore searches again instead of
    // restoring.
    if (board && board->isHeld()) {
        // A drag under way: the label stands at its first place (an optional one not at all)
        // and is placed for good at the round that ends the hold.
        if (optional && label->visible())
            label->setVisible(false);
        apply(spots.first());
        showLeader(false);
        chosen = -1;
        return;
    }
    ++placementCount;
    // An ordinary placing drops any unfinished sliced search, so a later slice starts over.
    if (!thorough)
        progress = Progress();
    // The owner's font, unless it is the one this placer shrank it to.
    if (!shrunk || label->font() != appliedFont)
        ownerFont = label->font();
    if (shrunk) {
        label->setFont(ownerFont);
        setShrunk(false);
    }
    // No free place at the owner's size: a large text (a picture's designations) is tried again
    // smaller, step by step down to the smallest readable size, and stands at the first size
    // that has a free place (places tighter than the gap are looked at only at the last size);
    // free at none, it keeps the owner's size.
    const double from = ownerFont.pointSizeF();
    // Example: a 14 pt text, placed thoroughly, tries 14 (attempt 0), 11, 9 and 8 pt (attempts 1
    // to 3, tight only at 8), then 14 pt again as a last resort with attempt 4. A 10 pt text never
    // shrinks.
    const bool shrinks = thorough && from > kShrinkAbovePoints;
    int attempt = 0;
    // Tight places are searched at once only when no smaller size follows.
    if (searchPlace(thorough && !shrinks, attempt++) || !shrinks || progress.interrupted)
        return;
    double size = from;
    while (size > kSmallestPoints) {
        // Each size is rounded to a whole point and never goes below the smallest.
        size = std::max(kSmallestPoints, std::round(size * kShrinkStep));
        QFont smaller = ownerFont;
        smaller.setPointSizeF(size);
        label->setFont(smaller);
        appliedFont = smaller;
        setShrunk(true);
        if (searchPlace(size <= kSmallestPoints, attempt++) || progress.interrupted)
            return;
    }
    // Free at no size: the owner's size, at the place with the most room.
    label->setFont(ownerFont);
    setShrunk(false);
    searchPlace(true, attempt);
}

LabelPlacer::Placed LabelPlacer::placed() const
{
    // The font and visibility are read from the item, so a restore brings back what actually
    // showed.
    return {chosen,
            chosenSpotAsApplied,
            chosenScreenShift,
            chosenMovedInside,
            chosenOverlaps,
            chosenWithLeader,
            leaderEnd,
            placedLook,
            reach,
            label ? label->font() : QFont(),
            shrunk,
            label && label->visible(),
            keptFor};
}

void LabelPlacer::restore(const Placed& p)
{
    if (!label)
        return;
    chosen = p.chosen;
    chosenSpotAsApplied = p.spot;
    chosenScreenShift = p.screenShift;
    chosenMovedInside = p.movedInside;
    chosenOverlaps = p.overlaps;
    chosenWithLeader = p.withLeader;
    leaderEnd = p.leaderEnd;
    reach = p.reach;
    keptFor = p.keptFor;
    // The font is set only when it differs.
    if (label->font() != p.font)
        label->setFont(p.font);
    setShrunk(p.shrunk);
    if (shrunk)
        appliedFont = p.font;
    // Only an optional label's visibility belongs to this placer.
    if (optional && label->visible() != p.visible)
        label->setVisible(p.visible);
    if (chosen >= 0)
        apply(chosenSpotAsApplied, chosenScreenShift);
    showLeader(chosenWithLeader, leaderEnd);
    // The look is set last, as a copy of the one the snapshot was made at.
    placedLook = p.look;
}

bool LabelPlacer::standAtKept()
{
    // Optional labels and labels never placed are always searched for.
    if (!label || optional || chosen < 0)
        return false;
    const Kept k = keptAtThisLook();
    if (!k.valid)
        return false;
    const QCPAxis* x = label->position->keyAxis();
    const QCPAxis* y = label->position->valueAxis();
    if (!x || !y)
        return false;
    const QVector<LabelSpot> now = spotSource ? spotSource() : spots;
    QPointF reference;
    if (hasElement) {
        reference = QPointF(x->coordToPixel(element.x()), y->coordToPixel(element.y()));
    } else {
        if (now.isEmpty())
            return false;
        reference = QPointF(x->coordToPixel(now.first().anchor.x()), y->coordToPixel(now.first().anchor.y()));
    }
    // Spots and own lines are compared relative to the reference: a pan moves them all alike and
    // keeps the place, a dragged spot or line does not.
    if (!sameSpots(spotsFrom(x, y, reference, now), k.spotsThen))
        return false;
    const QPointF at = reference + k.offset;
    if (!finitePoint(at))
        return false;
    label->setPositionAlignment(k.alignment);
    // No clearance is checked here; the board places the label properly afterwards.
    label->position->setPixelPosition(at);
    // Its leader follows it (from the element to where the text now stands).
    if (chosenWithLeader && leader && leader->visible()) {
        const QPolygonF corners = TextBoxShape(label).cornersAt(at, k.alignment);
        const QPointF e(x->coordToPixel(element.x()), y->coordToPixel(element.y()));
        const QPointF q = nearestOnPolygon(corners, e);
        const QPointF d = q - e;
        const double length = std::hypot(d.x(), d.y());
        // The leader ends kLabelGap short of the text: with the nearest corner point 10 px from
        // the element, the end is 8 px from it; at 2 px or less the end is that point itself.
        showLeader(true, length > kLabelGap ? q - d / length * kLabelGap : q);
    }
    return true;
}

QVector<double> LabelPlacer::spotsFrom(const QCPAxis* x, const QCPAxis* y, QPointF reference,
                                       const QVector<LabelSpot>& list) const
{
    // Pixel offsets from the reference, not positions, so a uniform shift on screen gives the same
    // vector.
    QVector<double> out;
    for (const LabelSpot& spot : list) {
        const QPointF d =
            QPointF(x->coordToPixel(spot.anchor.x()), y->coordToPixel(spot.anchor.y())) - reference;
        pushLook(&out, d.x());
        pushLook(&out, d.y());
        out << double(spot.alignment) << spot.shift.x() << spot.shift.y();
    }
    // And its own lines: a measurement drawn anew (a drag, another point) is placed anew.
    for (const QPointer<QCPAbstractItem>& item : lines)
        if (item)
            for (const StrokeShape& st : itemStrokes(item.data()))
                for (const QPointF& p : {st.from - reference, st.to - reference}) {
                    pushLook(&out, p.x());
                    pushLook(&out, p.y());
                }
    return out;
}

bool LabelPlacer::sameSpots(const QVector<double>& a, const QVector<double>& b)
{
    if (a.size() != b.size())
        return false;
    // Within half a pixel: the same spots.
    for (int i = 0; i < a.size(); ++i)
        if (!(std::abs(a.at(i) - b.at(i)) <= 0.5))
            return false;
    return true;
}

QString LabelPlacer::keptKey() const
{
    // Joined with a control character, which font keys and numbers do not contain, so a prefix
    // test can match font and rotation alone.
    return label ? label->font().key() + QChar(0x1f) + QString::number(label->rotation()) : QString();
}

LabelPlacer::Kept LabelPlacer::keptAtThisLook() const
{
    const QString font = keptKey();
    const QString look = font + QChar(0x1f) + label->text();
    // The latest entry for exactly this text first; failing that, the latest at the same font and
    // rotation with any text.
    for (auto it = keptFor.crbegin(); it != keptFor.crend(); ++it)
        if (it->first == look)
            return it->second;
    for (auto it = keptFor.crbegin(); it != keptFor.crend(); ++it)
        if (it->first.startsWith(font + QChar(0x1f)))
            return it->second;
    return Kept();
}

void LabelPlacer::keep(const Kept& kept)
{
    const QString look = keptKey() + QChar(0x1f) + label->text();
    // One entry per look, the newest moved to the end; past kKeptLooks the oldest goes.
    for (int i = keptFor.size() - 1; i >= 0; --i)
        if (keptFor.at(i).first == look)
            keptFor.remove(i);
    keptFor.append({look, kept});
    if (keptFor.size() > kKeptLooks)
        keptFor.removeFirst();
}

void LabelPlacer::setShrunk(bool on)
{
    shrunk = on;
    // The property holds the owner's font only while shrunk; labelOwnerFont falls back to the
    // item's font otherwise.
    if (label)
        label->setProperty(kOwnerFontProperty, on ? QVariant(ownerFont) : QVariant());
}

QFont labelOwnerFont(const QCPItemText* label)
{
    if (!label)
        return QFont();
    const QVariant owner = label->property(LabelPlacer::kOwnerFontProperty);
    return owner.isValid() ? owner.value<QFont>() : label->font();
}

void LabelPlacer::placeThoroughly()
{
    // An unsliced thorough placing always searches from the start.
    forgetThoroughProgress();
    thorough = true;
    place();
    thorough = false;
}

bool LabelPlacer::placeThoroughly(const QDeadlineTimer& deadline, bool* stepped)
{
    // Only the first slice takes the snapshot; later slices keep the point reached.
    if (!progress.active) {
        progress = Progress();
        progress.active = true;
        progress.before = {placed()};
    }
    progress.interrupted = false;
    // The deadline and flag belong to the caller and are pointed to only during this call.
    progress.deadline = &deadline;
    progress.stepped = stepped;
    thorough = true;
    place();
    thorough = false;
    progress.deadline = nullptr;
    progress.stepped = nullptr;
    if (progress.interrupted) {
        // It stands as before until its search is done.
        restore(progress.before.constFirst());
        return false;
    }
    progress = Progress();
    return true;
}

void LabelPlacer::forgetThoroughProgress()
{
    progress = Progress();
}

bool LabelPlacer::outOfTime() const
{
    // Time counts only once a step is done in this slice, so each slice gets at least one step
    // further.
    return progress.deadline && progress.stepped && *progress.stepped && progress.deadline->hasExpired();
}

bool LabelPlacer::stepRuns(int attempt, int step)
{
    // Outside a sliced search every step runs.
    if (!progress.active || !progress.deadline)
        return true;
    if (progress.interrupted)
        return false;
    // Example: stopped at attempt 1, step 2: every step of attempt 0 and steps 0 and 1 of attempt
    // 1 are skipped, and step 2 runs again.
    if (attempt < progress.attempt || (attempt == progress.attempt && step < progress.step))
        return false; // an earlier slice found no place in it
    if (outOfTime()) {
        // The stopping point is saved for the next slice to resume from.
        progress.attempt = attempt;
        progress.step = step;
        progress.interrupted = true;
        return false;
    }
    progress.currentAttempt = attempt;
    progress.currentStep = step;
    return true;
}
