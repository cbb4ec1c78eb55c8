#include "tracecurve.h"

#include "curveindex.h"
#include "curvescan.h"
#include "polylinedecimation.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

// Shared by the curve's drawing and its kept runs (TraceCurve::PixelPoints holds two).
namespace TraceCurveDrawing
{

// Pixel mapping of one axis, linear axes done inline for speed.
struct AxisMap {
    explicit AxisMap(const QCPAxis* a) : axis(a)
    {
        linear = a->scaleType() == QCPAxis::stLinear;
        const double p0 = a->coordToPixel(0.0);
        const double p1 = a->coordToPixel(1.0);
        offset = p0;
        scale = p1 - p0;
    }
    double operator()(double v) const { return linear ? offset + v * scale : axis->coordToPixel(v); }
    const QCPAxis* axis;
    bool linear;
    double offset = 0, scale = 1;
};

} // namespace TraceCurveDrawing

using TraceCurveDrawing::AxisMap;

namespace
{

// Strokes a polyline. A pen wider than a pixel goes in short pieces that share their end
// points: the painter outlines a wide line as one shape, and the outline of thousands of
// zigzag segments (a long profile reduced to its pixel columns) takes it a third of a second
// where short pieces take a few milliseconds. The pieces meet where the line's own joins would
// be, so the line looks the same.
void strokePolyline(QPainter* painter, const QPolygonF& line)
{
    const int kPiece = 16;
    if (painter->pen().widthF() <= 1 || line.size() <= kPiece + 1) {
        painter->drawPolyline(line);
        return;
    }
    for (int i = 0; i + 1 < line.size(); i += kPiece)
        painter->drawPolyline(line.constData() + i, std::min(kPiece + 1, int(line.size()) - i));
}

// Strokes a polyline with a pen wider than a pixel at the cost of the pixels it covers. A line
// reduced to its pixel columns is, where it is dense, a zigzag within each column (its first,
// lowest, highest and last point) and a step to the next column: the painter outlines every
// such stroke and fills it, which for a rough profile over a large plot costs tens of
// milliseconds per curve whatever the pixel count. Consecutive segments that stay within one
// pixel column (`vertical`: row) cover no more than the band of that column between their lowest
// and highest point, as wide as the pen (half a pen further at the ends, where the joins and caps
// reach): each such column is filled as one rectangle. What leaves its column (a sparse
// stretch, a zoom that spreads the points) is stroked as before. Screen drawing only: an export
// strokes the line itself.
void strokeByColumns(QPainter* painter, const QPolygonF& line, bool vertical)
{
    const QPen pen = painter->pen();
    const double half = pen.widthF() / 2;
    // Along the columns (a), across them (b).
    const auto along = [vertical](const QPointF& p) { return vertical ? p.y() : p.x(); };
    const auto across = [vertical](const QPointF& p) { return vertical ? p.x() : p.y(); };
    QVector<QRectF> rects;
    QVector<QPolygonF> strokes;
    bool open = false;
    double a0 = 0, a1 = 0, b0 = 0, b1 = 0;
    const auto flush = [&] {
        if (!open)
            return;
        open = false;
        const QRectF r(QPointF(a0 - half, b0 - half), QPointF(a1 + half, b1 + half));
        rects.append(vertical ? QRectF(r.top(), r.left(), r.height(), r.width()) : r);
    };
    for (int i = 0; i + 1 < line.size(); ++i) {
        const QPointF& p = line.at(i);
        const QPointF& q = line.at(i + 1);
        const double pa = along(p), qa = along(q);
        const double lo = std::min(pa, qa), hi = std::max(pa, qa);
        if (hi - lo < 1.0) {
            if (open && std::max(a1, hi) - std::min(a0, lo) < 1.0) {
                a0 = std::min(a0, lo);
                a1 = std::max(a1, hi);
                b0 = std::min({b0, across(p), across(q)});
                b1 = std::max({b1, across(p), across(q)});
                continue;
            }
            flush();
            open = true;
            a0 = lo;
            a1 = hi;
            b0 = std::min(across(p), across(q));
            b1 = std::max(across(p), across(q));
            continue;
        }
        flush();
        if (!strokes.isEmpty() && strokes.last().last() == p)
            strokes.last().append(q);
        else
            strokes.append(QPolygonF(QVector<QPointF>{p, q}));
    }
    flush();
    if (!rects.isEmpty()) {
        painter->save();
        painter->setPen(Qt::NoPen);
        painter->setBrush(pen.brush());
        painter->drawRects(rects);
        painter->restore();
    }
    for (const QPolygonF& stroke : strokes)
        strokePolyline(painter, stroke);
}

} // namespace

// The pixel point of each data point, as the line is drawn now.
struct TraceCurve::PixelPoints {
    AxisMap key, value;
    bool vertical;
    const QCPCurveData* points;
    double lo, hi; // the columns in view (the clip rectangle, a pixel wider each side)
    QPointF operator()(int i) const
    {
        const double k = key(points[i].key), v = value(points[i].value);
        return vertical ? QPointF(v, k) : QPointF(k, v);
    }
    // The same pixel points from the same data points.
    bool operator==(const PixelPoints& o) const
    {
        return key.linear && value.linear && o.key.linear && o.value.linear && key.offset == o.key.offset &&
               key.scale == o.key.scale && value.offset == o.value.offset && value.scale == o.value.scale &&
               vertical == o.vertical && points == o.points && lo == o.lo && hi == o.hi;
    }
};

quint64 curvePointsChecksum(const QCPCurveDataContainer& data)
{
    return CurveScan::checksum(data);
}

TraceCurve::TraceCurve(QCPAxis* keyAxis, QCPAxis* valueAxis) : QCPCurve(keyAxis, valueAxis) {}

TraceCurve::~TraceCurve() = default;

void TraceCurve::setData(QSharedPointer<QCPCurveDataContainer> data, const CurveScan::Summary& summary)
{
    QCPCurve::setData(data);
    mSummary = summary;
    mSummaryContainer = mDataContainer.data();
    mSummaryCount = mDataContainer->size();
    mSummaryPoints = mSummaryCount > 0 ? static_cast<const void*>(&*mDataContainer->constBegin()) : nullptr;
    if (mSummaryCount > 0) {
        mSummaryFirst = *mDataContainer->constBegin();
        mSummaryLast = *(mDataContainer->constEnd() - 1);
    }
    mGivenIndex = CurveIndex();
    mIndexGiven = false;
}

void TraceCurve::setData(QSharedPointer<QCPCurveDataContainer> data, const CurveScan::Summary& summary,
                         const CurveIndex& index)
{
    setData(std::move(data), summary);
    mGivenIndex = index;
    mIndexGiven = index.pointCount() == mDataContainer->size();
}

const CurveIndex& TraceCurve::pointIndex() const
{
    const quint64 fingerprint = curveFingerprint(this);
    if (!mHitIndexBuilt || fingerprint != mHitFingerprint) {
        if (mIndexGiven && summaryHolds())
            mHitIndex = mGivenIndex;
        else
            mHitIndex = CurveIndex::of(*mDataContainer,
                                       [](const QCPCurveData& d) { return QPointF(d.key, d.value); });
        mHitFingerprint = fingerprint;
        mHitIndexBuilt = true;
    }
    return mHitIndex;
}

bool TraceCurve::summaryHolds() const
{
    const int n = mDataContainer->size();
    const auto same = [](const QCPCurveData& a, const QCPCurveData& b) {
        return std::memcmp(&a, &b, sizeof a) == 0;
    };
    return mSummaryContainer == mDataContainer.data() && mSummaryCount == n &&
           mSummaryPoints == (n > 0 ? static_cast<const void*>(&*mDataContainer->constBegin()) : nullptr) &&
           (n == 0 || (same(mSummaryFirst, *mDataContainer->constBegin()) &&
                       same(mSummaryLast, *(mDataContainer->constEnd() - 1))));
}

const CurvePyramid* TraceCurve::pyramid() const
{
    return summaryHolds() && mSummary.pyramid && mSummary.pyramid->points() == mDataContainer->size()
               ? mSummary.pyramid.get()
               : nullptr;
}

quint64 TraceCurve::pointsChecksum() const
{
    return summaryHolds() ? mSummary.checksum : curvePointsChecksum(*mDataContainer);
}

QCPRange TraceCurve::getKeyRange(bool& foundRange, QCP::SignDomain inSignDomain) const
{
    if (inSignDomain != QCP::sdBoth)
        return QCPCurve::getKeyRange(foundRange, inSignDomain);
    if (summaryHolds()) {
        foundRange = mSummary.keyFound;
        return mSummary.keyRange;
    }
    return CurveScan::keyRange(*mDataContainer, foundRange);
}

QCPRange TraceCurve::getValueRange(bool& foundRange, QCP::SignDomain inSignDomain,
                                   const QCPRange& inKeyRange) const
{
    if (inSignDomain != QCP::sdBoth || inKeyRange != QCPRange())
        return QCPCurve::getValueRange(foundRange, inSignDomain, inKeyRange);
    if (summaryHolds()) {
        foundRange = mSummary.valueFound;
        return mSummary.valueRange;
    }
    return CurveScan::valueRange(*mDataContainer, foundRange);
}

bool TraceCurve::manyPoints() const
{
    return mDataContainer->size() >= kDecimationThreshold &&
           (mBrush.style() == Qt::NoBrush || mBrush.color().alpha() == 0) && mKeyAxis && mValueAxis;
}

void TraceCurve::draw(QCPPainter* painter)
{
    if (manyPoints() && mLineStyle == lsLine && mScatterStyle.isNone())
        drawLineWithPicture(painter);
    else if (manyPoints() && mLineStyle == lsNone && !mScatterStyle.isNone())
        drawReducedScatters(painter);
    else
        QCPCurve::draw(painter);
}

void TraceCurve::drawReducedScatters(QCPPainter* painter)
{
    const AxisMap keyMap(mKeyAxis.data()), valueMap(mValueAxis.data());
    const bool vertical = mKeyAxis->orientation() == Qt::Vertical;
    const QCPCurveData* points = &*mDataContainer->constBegin();
    const QRect clip = clipRect();
    const double margin = mScatterStyle.size() + 1;
    const QRectF visible = QRectF(clip).adjusted(-margin, -margin, margin, margin);
    const int width = int(visible.width()) + 1, height = int(visible.height()) + 1;

    QList<QCPDataRange> selected, unselected;
    getDataSegments(selected, unselected);
    const QList<QCPDataRange> all = unselected + selected;
    for (int s = 0; s < all.size(); ++s) {
        const bool isSelected = s >= unselected.size();
        const QCPScatterStyle style = isSelected && mSelectionDecorator
                                          ? mSelectionDecorator->getFinalScatterStyle(mScatterStyle)
                                          : mScatterStyle;
        // One scatter per pixel: more in the same pixel would paint the same spot again.
        QVector<bool> taken(width * height, false);
        QVector<QPointF> scatters;
        const QCPDataRange range = all.at(s);
        for (int i = range.begin(); i < range.end(); ++i) {
            const double k = keyMap(points[i].key), v = valueMap(points[i].value);
            const QPointF p = vertical ? QPointF(v, k) : QPointF(k, v);
            if (!visible.contains(p))
                continue;
            const int cell = int(p.y() - visible.top()) * width + int(p.x() - visible.left());
            if (taken[cell])
                continue;
            taken[cell] = true;
            scatters << p;
        }
        if ((style.shape() == QCPScatterStyle::ssCircle || style.shape() == QCPScatterStyle::ssDisc) &&
            style.size() <= 2) {
            // Circles of a pixel or two are dots: drawn in one call instead of one shape each.
            applyScattersAntialiasingHint(painter);
            style.applyTo(painter, mPen);
            QPen pen = painter->pen();
            pen.setWidthF(qMax(1.0, style.size()));
            pen.setCapStyle(Qt::RoundCap);
            painter->setPen(pen);
            painter->drawPoints(scatters.constData(), scatters.size());
        } else {
            drawScatterPlot(painter, scatters, style);
        }
    }
    if (mSelectionDecorator)
        mSelectionDecorator->drawDecoration(painter, selection());
}

bool TraceCurve::LineLook::operator==(const LineLook& o) const
{
    return clip == o.clip && keyRange.lower == o.keyRange.lower && keyRange.upper == o.keyRange.upper &&
           valueRange.lower == o.valueRange.lower && valueRange.upper == o.valueRange.upper &&
           keyReversed == o.keyReversed && valueReversed == o.valueReversed && keyLog == o.keyLog &&
           valueLog == o.valueLog && vertical == o.vertical && pen == o.pen && selectedPen == o.selectedPen &&
           selection == o.selection && antialiased == o.antialiased && shiftX == o.shiftX &&
           shiftY == o.shiftY && pixelRatio == o.pixelRatio && points == o.points && count == o.count;
}

TraceCurve::LineLook TraceCurve::lineLook(QCPPainter* painter) const
{
    LineLook look;
    look.clip = clipRect();
    look.keyRange = mKeyAxis->range();
    look.valueRange = mValueAxis->range();
    look.keyReversed = mKeyAxis->rangeReversed();
    look.valueReversed = mValueAxis->rangeReversed();
    look.keyLog = mKeyAxis->scaleType() != QCPAxis::stLinear;
    look.valueLog = mValueAxis->scaleType() != QCPAxis::stLinear;
    look.vertical = mKeyAxis->orientation() == Qt::Vertical;
    look.pen = mPen;
    if (mSelectionDecorator)
        look.selectedPen = mSelectionDecorator->pen();
    look.selection = selection();
    look.antialiased = painter->antialiasing();
    look.shiftX = painter->transform().dx();
    look.shiftY = painter->transform().dy();
    look.pixelRatio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    look.count = mDataContainer->size();
    look.points = look.count > 0 ? static_cast<const void*>(&*mDataContainer->constBegin()) : nullptr;
    return look;
}

void TraceCurve::drawLineWithPicture(QCPPainter* painter)
{
    // Exports (vectors, scaled pixmaps) and decorated selections draw the line itself.
    const bool plainScreen =
        !painter->modes().testFlag(QCPPainter::pmVectorized) &&
        !painter->modes().testFlag(QCPPainter::pmNoCaching) &&
        painter->transform().type() <= QTransform::TxTranslate && painter->device() &&
        (!mSelectionDecorator || mSelectionDecorator->scatterStyle().isNone() || selection().isEmpty());
    if (!plainScreen) {
        mPicture = QImage();
        mHasLastLook = false;
        dropRuns();
        drawReducedLine(painter, selection());
        return;
    }
    LineLook look = lineLook(painter);
    // A selection whose pen covers the line's own is drawn over the picture of the line without
    // it: a range being dragged then costs its own points, not the whole line's.
    const QCPDataSelection shownSelection = look.selection;
    const bool overSelection = !shownSelection.isEmpty() && selectionCoversLine(look);
    if (overSelection)
        look.selection = QCPDataSelection();
    // The points are summed only when all else looks the same: a zoom, a pan or a selection
    // being dragged changes the look anyway, and a sum over a million points costs more than
    // the rest of the look. A line last drawn without its sum was drawn directly: its picture is
    // made now, from the points as they are, and later replots compare their sums with this one.
    bool same = mHasLastLook && look == mLastLook;
    if (same) {
        look.checksum = pointsChecksum();
        look.summed = true;
        if (!mLastLook.summed)
            mPicture = QImage();
        else
            same = look.checksum == mLastLook.checksum;
    }
    mLastLook = look;
    mHasLastLook = true;
    if (!same) {
        // Changed since the last draw (or never drawn): drawn directly; a line that changes on
        // every replot (a band following the cursor) is never copied into a picture.
        // A selection drawn over the line is drawn so here too: the picture shows the same.
        // A long line is drawn from its runs, found on several threads; they stay for the
        // picture made at the next replot, when its points are still these.
        mPicture = QImage();
        dropRuns();
        if (longLine())
            keepRuns();
        drawReducedLine(painter, look.selection);
        if (overSelection)
            drawSelectedPieces(painter, shownSelection);
        return;
    }
    // The layer clips one pixel above the clip rectangle; the picture holds that strip too.
    const QRect rect = look.clip.adjusted(0, -1, 0, 0);
    if (mPicture.isNull() || mPictureRect != rect) {
        const qreal ratio = look.pixelRatio;
        QImage picture(QSize(int(std::ceil(rect.width() * ratio)), int(std::ceil(rect.height() * ratio))),
                       QImage::Format_ARGB32_Premultiplied);
        // The line's runs kept with its picture, when it is drawn whole: a selection dragged
        // over it is then reduced from them. A long line is drawn from them in any case.
        if (look.selection.isEmpty() || longLine())
            keepRuns();
        else
            dropRuns();
        if (picture.isNull()) { // no memory for it: draw the line itself
            drawReducedLine(painter, look.selection);
            if (overSelection)
                drawSelectedPieces(painter, shownSelection);
            return;
        }
        picture.setDevicePixelRatio(ratio);
        picture.fill(Qt::transparent);
        {
            // The same device mapping as the plot's painter (its half-pixel shift for
            // antialiasing included), moved so that the rectangle starts at the picture's origin.
            QCPPainter p(&picture);
            p.setRenderHints(painter->renderHints());
            p.setModes(painter->modes());
            p.setAntialiasing(look.antialiased);
            p.setTransform(QTransform::fromTranslate(look.shiftX - rect.left(), look.shiftY - rect.top()));
            drawReducedLine(&p, look.selection);
        }
        mPicture = picture;
        mPictureRect = rect;
        ++mPictureRenders;
    }
    painter->save();
    painter->resetTransform();
    painter->drawImage(mPictureRect.topLeft(), mPicture);
    painter->restore();
    if (overSelection)
        drawSelectedPieces(painter, shownSelection);
}

bool TraceCurve::selectionCoversLine(const LineLook& look) const
{
    // Opaque, solid and no thinner than the line (a cosmetic pen of width 0 is one pixel).
    const auto width = [](const QPen& pen) { return pen.widthF() > 0 ? pen.widthF() : 1.0; };
    return mSelectionDecorator && look.selectedPen.style() == Qt::SolidLine &&
           look.selectedPen.brush().style() == Qt::SolidPattern && look.selectedPen.color().alpha() == 255 &&
           width(look.selectedPen) >= width(look.pen) &&
           look.selectedPen.isCosmetic() == look.pen.isCosmetic();
}

QCPDataSelection TraceCurve::selectedPart(const QCPDataSelection& shown) const
{
    // As the library's getDataSegments: a curve selectable only whole is selected whole.
    if (mSelectable == QCP::stWhole)
        return shown.isEmpty() ? QCPDataSelection()
                               : QCPDataSelection(QCPDataRange(0, mDataContainer->size()));
    QCPDataSelection selected = shown;
    selected.simplify();
    return selected;
}

void TraceCurve::drawReducedLine(QCPPainter* painter, const QCPDataSelection& shown)
{
    const int count = mDataContainer->size();
    const QCPDataRange whole(0, count);
    // As the library splits a selection: the unselected stretches each reach one point into
    // their neighbours, so the line stays joined.
    const QCPDataSelection selected = selectedPart(shown);
    const QList<QCPDataRange> unselected = selected.inverse(whole).dataRanges();
    for (const QCPDataRange& r : unselected)
        drawPieces(painter, r.adjusted(-1, 1).bounded(whole), mPen);
    drawSelectedPieces(painter, shown);
}

void TraceCurve::drawSelectedPieces(QCPPainter* painter, const QCPDataSelection& shown)
{
    const QCPDataRange whole(0, mDataContainer->size());
    const QCPDataSelection selected = selectedPart(shown);
    for (const QCPDataRange& r : selected.dataRanges())
        drawPieces(painter, r.bounded(whole), mSelectionDecorator ? mSelectionDecorator->pen() : mPen);
    if (mSelectionDecorator)
        mSelectionDecorator->drawDecoration(painter, shown);
}

TraceCurve::PixelPoints TraceCurve::pixelPoints() const
{
    PixelPoints map{AxisMap(mKeyAxis.data()),
                    AxisMap(mValueAxis.data()),
                    mKeyAxis->orientation() == Qt::Vertical,
                    &*mDataContainer->constBegin(),
                    0.0,
                    0.0};
    const QRect clip = clipRect();
    map.lo = (map.vertical ? clip.top() : clip.left()) - 1;
    map.hi = (map.vertical ? clip.bottom() : clip.right()) + 1;
    return map;
}

bool TraceCurve::longLine() const
{
    // Runs serve only a linear scale (PixelPoints::operator==).
    return mDataContainer->size() >= kParallelRunsFrom && mKeyAxis->scaleType() == QCPAxis::stLinear &&
           mValueAxis->scaleType() == QCPAxis::stLinear;
}

bool TraceCurve::runsFit(const PixelPoints& map) const
{
    return mRunsMap && *mRunsMap == map && mRuns.points() == mDataContainer->size();
}

void TraceCurve::keepRuns()
{
    // Points with their blocks need no runs: any stretch is reduced from the blocks.
    if (pyramid()) {
        dropRuns();
        return;
    }
    const PixelPoints map = pixelPoints();
    // Runs found at an earlier draw at this scale are taken again only for the same points, as
    // the summary given with them tells (a pass to sum them would cost as much as the runs).
    const bool summed = summaryHolds();
    if (runsFit(map) && mRunsSummed && summed && mRunsChecksum == mSummary.checksum)
        return;
    mRuns = PolylineDecimation::Runs::of(
        mDataContainer->size(), [&map](int i) { return map(i); }, map.vertical, map.lo, map.hi);
    mRunsMap = std::make_unique<PixelPoints>(map);
    mRunsSummed = summed;
    mRunsChecksum = summed ? mSummary.checksum : 0;
}

void TraceCurve::dropRuns()
{
    mRuns = PolylineDecimation::Runs();
    mRunsMap.reset();
    mRunsSummed = false;
    mRunsChecksum = 0;
}

void TraceCurve::drawPieces(QCPPainter* painter, const QCPDataRange& range, const QPen& pen)
{
    if (range.isEmpty() || pen.style() == Qt::NoPen || pen.color().alpha() == 0)
        return;
    const PixelPoints map = pixelPoints();
    const auto pointAt = [&map](int i) { return map(i); };
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    applyDefaultAntialiasingHint(painter);
    // The runs kept with the picture hold these points at this scale: a stretch of them (a range
    // being dragged over the line) costs its columns, not its points.
    QVector<QPolygonF> pieces;
    if (!decimateFromPyramid(map, range, pieces))
        pieces = runsFit(map)
                     ? mRuns.decimate(range.begin(), range.end(), pointAt, map.vertical, map.lo, map.hi)
                     : PolylineDecimation::decimate(range.begin(), range.end(), pointAt, map.vertical, map.lo,
                                                    map.hi);
    // A wide solid pen on the screen (a translation at most) fills the columns it covers.
    const bool byColumns = pen.widthF() > 1 && pen.style() == Qt::SolidLine &&
                           !painter->modes().testFlag(QCPPainter::pmVectorized) &&
                           painter->transform().type() <= QTransform::TxTranslate && painter->device() &&
                           painter->device()->devType() != QInternal::Printer &&
                           painter->device()->devType() != QInternal::Picture;
    for (const QPolygonF& piece : pieces) {
        if (byColumns)
            strokeByColumns(painter, piece, map.vertical);
        else
            strokePolyline(painter, piece);
    }
}

bool TraceCurve::decimateFromPyramid(const PixelPoints& map, const QCPDataRange& range,
                                     QVector<QPolygonF>& pieces) const
{
    const CurvePyramid* blocks = pyramid();
    if (!blocks || !map.key.linear || !map.value.linear)
        return false;
    QVector<PolylineDecimation::Run> runs;
    if (!blocks->runs(map.points, range.begin(), range.end(), {map.key.offset, map.key.scale},
                      {map.value.offset, map.value.scale}, map.lo, map.hi, runs))
        return false;
    const auto pointAt = [&map](int i) { return map(i); };
    PolylineDecimation::PieceBuilder builder;
    for (const PolylineDecimation::Run& r : qAsConst(runs)) {
        if (r.isBreak())
            builder.cut();
        else
            PolylineDecimation::keepRun(r, pointAt, [&builder](int, const QPointF& p) { builder.keep(p); });
    }
    pieces = builder.take();
    return true;
}

double TraceCurve::selectTest(const QPointF& pos, bool onlySelectable, QVariant* details) const
{
    if (!manyPoints() || (mLineStyle == lsNone && mScatterStyle.isNone()))
        return QCPCurve::selectTest(pos, onlySelectable, details);
    const bool withLine = mLineStyle != lsNone;
    if ((onlySelectable && mSelectable == QCP::stNone) || mDataContainer->isEmpty())
        return -1;
    if (!mKeyAxis->axisRect()->rect().contains(pos.toPoint()) &&
        !mParentPlot->interactions().testFlag(QCP::iSelectPlottablesBeyondAxisRect))
        return -1;

    const AxisMap keyMap(mKeyAxis.data()), valueMap(mValueAxis.data());
    const bool vertical = mKeyAxis->orientation() == Qt::Vertical;
    auto toPixel = [&](QPointF kv) {
        const double k = keyMap(kv.x()), v = valueMap(kv.y());
        return vertical ? QPointF(v, k) : QPointF(k, v);
    };

    // The nearest data point, and the nearest line segment (which may be nearer still), found
    // through the index of the points: a pointer move costs what lies near the pointer.
    const CurveIndex::Nearest nearest = pointIndex().nearest(pos, toPixel, withLine);
    const int bestIndex = std::max(0, nearest.index);
    if (details)
        details->setValue(QCPDataSelection(QCPDataRange(bestIndex, bestIndex + 1)));
    return nearest.index >= 0 ? nearest.distance : std::sqrt(std::numeric_limits<double>::max());
}
