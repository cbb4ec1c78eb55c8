#pragma once

#include "plotpicturecache.h"

#include <qcustomplot.h>

#include <QVector>

// Many point marks in one plottable: the reference points of a drawing (thousands of them)
// cost one plot object instead of a tracer item and a curve each. Mark i is data point i of
// the curve (t = i, key = x, value = y), so the selection marker can rest on it and read its
// position like on any curve. A mark is drawn as a plus (7 px, `pen`) or, while highlighted,
// as a filled circle (`highlightPen`, `highlightBrush`); hidden marks are neither drawn nor hit.
//
// The marks are painted into a cached picture of the axis rectangle that is reused while the
// marks, the axis ranges and the rectangle stay the same, so a replot (every mouse move of a
// measurement) costs one image copy. Exports draw the marks directly.
class PointMarks : public QCPCurve
{
    Q_OBJECT
public:
    // Made on the plot's default axes, on the layer "overlay", not selectable, no legend entry.
    explicit PointMarks(QCustomPlot* plot);
    ~PointMarks() override;

    // Appends a mark at `pos`, hidden; returns its index.
    int addMark(const QPointF& pos);
    // Appends shown marks at `positions`; returns the index of the first.
    int addMarks(const QVector<QPointF>& positions);
    // Removes mark i: the last one is taken off the data (with any removed ones before it),
    // others are hidden and kept as unused slots so that the indexes of the rest stay.
    void removeMark(int i);
    // Marks not removed.
    int markCount() const { return mUsed; }
    // Slots, removed ones included (the data size).
    int slotCount() const { return mFlags.size(); }

    QPointF position(int i) const;
    void setPosition(int i, const QPointF& pos);
    bool isShown(int i) const;
    void setShown(int i, bool shown);
    bool isHighlighted(int i) const;
    void setHighlighted(int i, bool on);

    void setMarkPen(const QPen& pen);
    void setHighlightPen(const QPen& pen);
    void setHighlightBrush(const QBrush& brush);
    // The mark size in pixels (the plus's length, the circle's diameter).
    void setMarkSize(double size);

    // The nearest shown mark within the axis rectangle; details: its index as a one-point
    // data selection. -1 without one, or when not selectable and onlySelectable is set.
    double selectTest(const QPointF& pos, bool onlySelectable, QVariant* details = nullptr) const override;
    // Shown marks inside the rectangle.
    QCPDataSelection selectTestRect(const QRectF& rect, bool onlySelectable) const override;

protected:
    void draw(QCPPainter* painter) override;
    void drawLegendIcon(QCPPainter* painter, const QRectF& rect) const override;

private:
    enum Flag : quint8 { Used = 1, Shown = 2, Highlighted = 4 };
    bool has(int i, Flag f) const { return i >= 0 && i < mFlags.size() && (mFlags[i] & f); }
    void setFlag(int i, Flag f, bool on);
    void paintMarks(QCPPainter* painter, const QRect& clip) const;
    void invalidate() { mCache.invalidate(); }

    QVector<quint8> mFlags;
    int mUsed = 0;
    QPen mMarkPen;
    QPen mHighlightPen;
    QBrush mHighlightBrush;
    double mMarkSize = 7;

    PlotPictureCache mCache;
};
