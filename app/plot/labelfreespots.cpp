/*
 * Finds candidate places for a label's text in two ways: free boxes in a grid over the search
 * bounds, and rings of places at fixed radii around the element. freeSpots marks the grid cells
 * near the obstacles cached in the Search, sums them, and tests every box of the text's size. It
 * then sorts the empty boxes by distance and thins them by direction and spacing. Obstacles are
 * gathered again only when the cached region no longer holds the grown area. Every place is turned
 * into plot coordinates through coordOf and dropped when that is not finite.
 */
#include "labelsearch.h"

#include "labelboard.h"

#include <algorithm>
#include <cmath>

using namespace labelgeometry;

namespace
{

using labelsearch::kRoomCap;

// The cells of a grid over `area` that a long stroke passes within `r` of, marked: walked a cell
// at a time along its longer extent.
void markLong(QVector<int>* marked, int columns, int rows, const QRectF& area, const StrokeShape& st,
              double r)
{
    const QPointF d = st.to - st.from;
    const double cell = LabelPlacer::kFreeCell;
    // Walking the axis of larger change keeps the division by d.x() or d.y() off zero; a
    // zero-length stroke never gets here, since it takes one step.
    const bool alongX = std::abs(d.x()) >= std::abs(d.y());
    // The walk is clipped to the area's span on that axis, so a very long line costs only the
    // cells it can reach.
    const double from = alongX ? std::max(std::min(st.from.x(), st.to.x()), area.left())
                               : std::max(std::min(st.from.y(), st.to.y()), area.top());
    const double to = alongX ? std::min(std::max(st.from.x(), st.to.x()), area.right())
                             : std::min(std::max(st.from.y(), st.to.y()), area.bottom());
    // Half-cell steps, with v capped at `to` when t is computed, so the last samples land on the
    // clipped end: from 0 to 10 with cells of 4 samples 0, 2, 4, 6, 8, 10, and then 10 twice more.
    for (double v = from; v <= to + cell; v += cell / 2) {
        const double t =
            alongX ? (std::min(v, to) - st.from.x()) / d.x() : (std::min(v, to) - st.from.y()) / d.y();
        const QPointF p = st.from + d * std::clamp(t, 0.0, 1.0);
        const int c0 = std::clamp(int((p.x() - r - area.left()) / cell), 0, columns - 1);
        const int c1 = std::clamp(int((p.x() + r - area.left()) / cell), 0, columns - 1);
        const int r0 = std::clamp(int((p.y() - r - area.top()) / cell), 0, rows - 1);
        const int r1 = std::clamp(int((p.y() + r - area.top()) / cell), 0, rows - 1);
        for (int y = r0; y <= r1; ++y)
            for (int x = c0; x <= c1; ++x)
                (*marked)[(y + 1) * (columns + 1) + x + 1] = 1;
    }
}

} // namespace

QVector<LabelSpot> LabelPlacer::freeSpots(Search* search) const
{
    // The plot as a grid of cells, those that a stroke or a text (with the gap around it) touches
    // marked, summed so that whether a box holds a marked cell costs four look-ups; every box of
    // the text's size that holds none is a free place. The nearest to the element come first,
    // a few cells apart, so their leaders leave it in many directions.
    QVector<LabelSpot> out;
    // Distances are taken from the element, so without it or without bounds there is nothing to
    // rank.
    if (!search->bounded() || !search->withElement)
        return out;
    const QRectF area = search->bounds;
    const int columns = int(std::ceil(area.width() / kFreeCell));
    const int rows = int(std::ceil(area.height() / kFreeCell));
    // At least two cells each way are needed for a box to fit with the +1 slack below.
    if (columns < 2 || rows < 2)
        return out;
    const TextBoxShape shape(label);
    const QRectF text = shape.cornersAt(QPointF(), Qt::AlignHCenter | Qt::AlignVCenter).boundingRect();
    // One cell more than the text with its gap rounds up to, as a margin over the whole-cell
    // marks.
    const int wide = int(std::ceil((text.width() + 2 * kLabelGap) / kFreeCell)) + 1;
    const int high = int(std::ceil((text.height() + 2 * kLabelGap) / kFreeCell)) + 1;
    if (wide >= columns || high >= rows)
        return out;

    // Row 0 and column 0 stay zero, so the prefix sums and sum() need no edge cases.
    QVector<int> marked((columns + 1) * (rows + 1), 0);
    auto mark = [&](QRectF box) {
        box = box.intersected(area);
        if (box.isEmpty())
            return;
        // A box edge on area.right() or area.bottom() would index one past the grid, hence the
        // clamp.
        const int c0 = std::clamp(int((box.left() - area.left()) / kFreeCell), 0, columns - 1);
        const int c1 = std::clamp(int((box.right() - area.left()) / kFreeCell), 0, columns - 1);
        const int r0 = std::clamp(int((box.top() - area.top()) / kFreeCell), 0, rows - 1);
        const int r1 = std::clamp(int((box.bottom() - area.top()) / kFreeCell), 0, rows - 1);
        for (int r = r0; r <= r1; ++r)
            for (int c = c0; c <= c1; ++c)
                marked[(r + 1) * (columns + 1) + c + 1] = 1;
    };
    // Obstacles are gathered over the area grown by kRoomCap and reused while foundIn still
    // contains that grown area.
    const QRectF all = area.adjusted(-kRoomCap, -kRoomCap, kRoomCap, kRoomCap);
    if (!search->foundIn.isValid() || !search->foundIn.contains(all)) {
        search->found = board ? board->obstacles(label, ownItems(), all)
                              : plotObstacles(label->parentPlot(), label, ownItems(), all);
        if (board)
            search->otherElements = board->otherElements(this, all);
        search->foundIn = all;
    }
    const PlotObstacles& found = search->found;
    auto markStroke = [&](const StrokeShape& st) {
        // A cell is marked when it lies within the label gap of the stroke's drawn edge.
        const double r = st.halfWidth + kLabelGap;
        const double length = std::hypot(st.to.x() - st.from.x(), st.to.y() - st.from.y());
        // Samples every half cell, so the squares of side 2r overlap: a stroke 10 cells long gives
        // 20 steps and 21 squares.
        const int steps = std::max(1, int(std::ceil(length / (kFreeCell / 2))));
        // Strokes far longer than the grid, such as straight lines, are walked only over their
        // part inside the area.
        if (steps > 4 * (columns + rows))
            return markLong(&marked, columns, rows, area, st, r);
        for (int i = 0; i <= steps; ++i) {
            const QPointF p = st.from + (st.to - st.from) * (double(i) / steps);
            mark(QRectF(p.x() - r, p.y() - r, 2 * r, 2 * r));
        }
    };
    for (const StrokeShape& st : found.strokes)
        markStroke(st);
    for (const StrokeShape& st : search->ownStrokes)
        markStroke(st);
    for (const QPolygonF& t : found.texts)
        mark(t.boundingRect().adjusted(-kLabelGap, -kLabelGap, kLabelGap, kLabelGap));
    // Summed: the count of marked cells above and left of each corner.
    for (int r = 1; r <= rows; ++r)
        for (int c = 1; c <= columns; ++c)
            marked[r * (columns + 1) + c] += marked[(r - 1) * (columns + 1) + c] +
                                             marked[r * (columns + 1) + c - 1] -
                                             marked[(r - 1) * (columns + 1) + c - 1];
    // With row and column 0 zero, four look-ups give the count of marked cells in the half-open
    // block, and 0 means an empty box.
    auto sum = [&](int r0, int c0, int r1, int c1) { // cells r0..r1-1, c0..c1-1
        return marked[r1 * (columns + 1) + c1] - marked[r0 * (columns + 1) + c1] -
               marked[r1 * (columns + 1) + c0] + marked[r0 * (columns + 1) + c0];
    };
    struct Free {
        double distance;
        QPointF centre;
    };
    QVector<Free> free;
    for (int r = 0; r + high <= rows; ++r)
        for (int c = 0; c + wide <= columns; ++c)
            if (sum(r, c, r + high, c + wide) == 0) {
                // The centre of the wide-by-high block of cells, not of the smaller text box
                // inside it.
                const QPointF centre(area.left() + (c + wide / 2.0) * kFreeCell,
                                     area.top() + (r + high / 2.0) * kFreeCell);
                const QRectF box(centre - QPointF(text.width() / 2, text.height() / 2), text.size());
                // The text box's nearest point to the element, which is the element itself when
                // the box covers it, giving distance 0.
                const QPointF q(std::clamp(search->elementPixel.x(), box.left(), box.right()),
                                std::clamp(search->elementPixel.y(), box.top(), box.bottom()));
                free.append(
                    {std::hypot(q.x() - search->elementPixel.x(), q.y() - search->elementPixel.y()), centre});
            }
    std::sort(free.begin(), free.end(), [](const Free& a, const Free& b) { return a.distance < b.distance; });
    // The nearest, a few cells apart, and the nearest in each direction from the element (a
    // leader may find its way out only one way).
    QVector<QPointF> taken;
    QVector<bool> sectorTaken(kFreeSectors, false);
    for (const Free& f : qAsConst(free)) {
        const QPointF d = f.centre - search->elementPixel;
        // atan2 spans -pi to pi and is mapped onto 0..kFreeSectors; the clamp catches the end at
        // exactly pi. With 8 sectors, a spot straight to the right falls in sector 4.
        const int sector =
            std::clamp(int((std::atan2(d.y(), d.x()) + kPi) / (2 * kPi) * kFreeSectors), 0, kFreeSectors - 1);
        const bool firstInSector = !sectorTaken.at(sector);
        // The first spot in each sector is kept even past kMostFreeSpots or beside another spot;
        // later ones need room under the cap and a distance of at least 3 cells in x or y from
        // every kept spot.
        if (!firstInSector &&
            (taken.size() >= kMostFreeSpots || std::any_of(taken.cbegin(), taken.cend(), [&](QPointF p) {
                 return std::abs(p.x() - f.centre.x()) < 3 * kFreeCell &&
                        std::abs(p.y() - f.centre.y()) < 3 * kFreeCell;
             })))
            continue;
        // Marked before the finiteness test, so a spot whose plot coordinate is not finite still
        // claims its sector and blocks its neighbours.
        sectorTaken[sector] = true;
        taken.append(f.centre);
        const QPointF anchor = search->coordOf(f.centre);
        if (finitePoint(anchor))
            out.append({anchor, Qt::AlignHCenter | Qt::AlignVCenter, QPointF()});
    }
    return out;
}

QVector<LabelSpot> LabelPlacer::farSpots(const Search& search) const
{
    QVector<LabelSpot> out;
    // Six radii with 24 places each: at most 144 spots, the nearest ring first.
    for (double reach : {1.5, 2.0, 2.5, 3.0, 4.0, 5.0})
        out += ringSpots(search, reach * kLeaderReach, 24);
    return out;
}

QVector<LabelSpot> LabelPlacer::ringSpots(const Search& search, double radius, int count) const
{
    // Places evenly around the element, the text on the side away from it.
    QVector<LabelSpot> out;
    for (int j = 0; j < count; ++j) {
        const double a = j * 2.0 * kPi / count;
        const QPointF dir(std::cos(a), std::sin(a));
        const QPointF local = turned(dir, -search.rotation); // in the text's own frame
        // The text hangs away from the element. A direction pointing right in the text's frame,
        // with local.x() > 0.38, anchors on the left edge, so the text extends rightwards.
        // Near-axis directions between ±0.38 stay centred.
        const Qt::Alignment h = local.x() > 0.38    ? Qt::AlignLeft
                                : local.x() < -0.38 ? Qt::AlignRight
                                                    : Qt::AlignHCenter;
        const Qt::Alignment v = local.y() > 0.38    ? Qt::AlignTop
                                : local.y() < -0.38 ? Qt::AlignBottom
                                                    : Qt::AlignVCenter;
        // A point `radius` pixels out from the element, converted to plot coordinates.
        const QPointF anchor = search.coordOf(search.elementPixel + dir * radius);
        if (finitePoint(anchor))
            out.append({anchor, h | v, QPointF()});
    }
    return out;
}
