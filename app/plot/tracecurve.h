#pragma once

#include "curveindex.h"
#include "curvescan.h"
#include "polylinedecimation.h"

#include <qcustomplot.h>

#include <QImage>

#include <memory>

// A position-dependent sum of the points' bytes (a Fletcher sum over 64-bit words): any change
// of a value, and any exchange of two points, changes it; 0 without points.
quint64 curvePointsChecksum(const QCPCurveDataContainer& data);

// The curve of a trace on the profile plot. It behaves as the library's curve, but with many
// points it draws its line reduced to the visible pixel columns and hit-tests without
// building the whole line first, so a trace of a million points stays responsive.
//
// A long line drawn twice in a row with nothing changed (points, pens, selection, axes, size)
// is kept as a picture: a replot for a moving marker or measurement then only paints the
// picture. Everything the line looks like is compared before each use, the points included,
// so a change made anywhere (even into the data in place) draws the line anew. Exports
// (vector or scaled painting) always draw the line itself.
class TraceCurve : public QCPCurve
{
    Q_OBJECT
public:
    // Below this many points the library's own drawing is used.
    static constexpr int kDecimationThreshold = 20000;
    // From this many points on, the line is drawn from its runs (PolylineDecimation::Runs), found
    // in pieces on several threads, whenever it is drawn anew (a zoom, a pan): the same strokes
    // as one pass over the points.
    static constexpr int kParallelRunsFrom = PolylineDecimation::Runs::kParallelFrom;

    TraceCurve(QCPAxis* keyAxis, QCPAxis* valueAxis);
    ~TraceCurve() override;

    using QCPCurve::setData;
    // Sets the points with their summary (CurveScan::summarize), worked out where they were
    // made: while the curve keeps these points (the same container, start and count), its
    // checksum and ranges come from the summary instead of a pass over the points. Whoever
    // changes the points in place sets them again.
    void setData(QSharedPointer<QCPCurveDataContainer> data, const CurveScan::Summary& summary);
    // The same with the points' index made there too: the hit test and the labels' obstacles take
    // it while the summary holds, instead of indexing a long trace's points on the window's thread.
    void setData(QSharedPointer<QCPCurveDataContainer> data, const CurveScan::Summary& summary,
                 const CurveIndex& index);
    // The index of the points as they are now: the one given with them, or made at the first
    // use after they changed.
    const CurveIndex& pointIndex() const;
    // The summary given with the points while the curve keeps them, else null.
    const CurveScan::Summary* heldSummary() const { return summaryHolds() ? &mSummary : nullptr; }
    // The checksum of the points (curvePointsChecksum), from the summary when it holds.
    quint64 pointsChecksum() const;

    double selectTest(const QPointF& pos, bool onlySelectable, QVariant* details = nullptr) const override;
    // The library's ranges, found on several threads for a long curve.
    QCPRange getKeyRange(bool& foundRange, QCP::SignDomain inSignDomain = QCP::sdBoth) const override;
    QCPRange getValueRange(bool& foundRange, QCP::SignDomain inSignDomain = QCP::sdBoth,
                           const QCPRange& inKeyRange = QCPRange()) const override;

    // For tests and benchmarks: how many times the line was drawn into the kept picture.
    int pictureRenders() const { return mPictureRenders; }

protected:
    void draw(QCPPainter* painter) override;

private:
    // What the reduced line looks like: drawn the same as long as this stays the same.
    struct LineLook {
        QRect clip;
        QCPRange keyRange, valueRange;
        bool keyReversed = false, valueReversed = false, keyLog = false, valueLog = false;
        bool vertical = false;
        QPen pen, selectedPen;
        QCPDataSelection selection;
        bool antialiased = false;
        qreal shiftX = 0, shiftY = 0; // the painter's translation
        qreal pixelRatio = 1;
        const void* points = nullptr;
        int count = 0;
        quint64 checksum = 0; // of the points, when `summed`
        bool summed = false;
        // Everything but the points' sum.
        bool operator==(const LineLook& o) const;
    };
    LineLook lineLook(QCPPainter* painter) const;
    void drawLineWithPicture(QCPPainter* painter);

    bool manyPoints() const;
    struct PixelPoints;
    PixelPoints pixelPoints() const;
    // The runs of the whole line at the present scale (kept with the picture, and drawn from
    // for a long line), or none.
    bool longLine() const;
    void keepRuns();
    void dropRuns();
    // Whether the kept runs are of the points at this scale (kept for the points as they are).
    bool runsFit(const PixelPoints& map) const;
    // The line with `shown` drawn selected, and only the selected stretches of it.
    void drawReducedLine(QCPPainter* painter, const QCPDataSelection& shown);
    QCPDataSelection selectedPart(const QCPDataSelection& shown) const;
    void drawSelectedPieces(QCPPainter* painter, const QCPDataSelection& shown);
    void drawPieces(QCPPainter* painter, const QCPDataRange& range, const QPen& pen);
    // Whether the selection's pen hides the line's own where it is drawn over it.
    bool selectionCoversLine(const LineLook& look) const;
    void drawReducedScatters(QCPPainter* painter);

    // The summary given with the points, and the points it is of.
    bool summaryHolds() const;
    // The blocks of the summary, while it holds and has them; else null.
    const CurvePyramid* pyramid() const;
    // The reduced line of `range` from the blocks (the same as from its points), false without them.
    bool decimateFromPyramid(const PixelPoints& map, const QCPDataRange& range,
                             QVector<QPolygonF>& pieces) const;
    CurveScan::Summary mSummary;
    const void* mSummaryContainer = nullptr;
    const void* mSummaryPoints = nullptr;
    int mSummaryCount = -1;
    // The first and the last point as they were given: points set anew in a buffer that happens
    // to take the old one's place show here (a cheap look, not a proof).
    QCPCurveData mSummaryFirst, mSummaryLast;
    CurveIndex mGivenIndex; // given with the points of the summary
    bool mIndexGiven = false;

    LineLook mLastLook;
    bool mHasLastLook = false;
    QImage mPicture; // the line as last drawn with mLastLook, null when not kept
    QRect mPictureRect;
    int mPictureRenders = 0;
    PolylineDecimation::Runs mRuns;
    std::unique_ptr<PixelPoints> mRunsMap; // what the runs were made from; null without runs
    // The checksum of the summary the runs' points had, when they had one.
    quint64 mRunsChecksum = 0;
    bool mRunsSummed = false;
    // The points' index for the hit test, made again when the points' fingerprint changes.
    mutable CurveIndex mHitIndex;
    mutable quint64 mHitFingerprint = 0;
    mutable bool mHitIndexBuilt = false;
};
