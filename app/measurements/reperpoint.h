#pragma once

#include <QList>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QVector>

class Measurement;
class PlotWidget;
class PointMarks;
class QCPCurve;
class QCPItemTracer;

// A reference point of a measurement (an end of a distance, a vertex, a centre): a tracer mark
// on the layer "overlay" and a one-point curve at the same place, so that the selection marker
// can rest on it once the curve is made selectable. The owning measurement creates, moves and
// deletes it; the mark is hidden until the owner places it.
//
// The thousands of points of a drawing are made together by `createShared`: they are the marks
// of one `PointMarks` plottable instead of an item and a curve each, and behave the same
// (position, highlight, visibility, selection); `curve()` is that shared curve, whose data
// point `markIndex()` is this point, and `tracerItem()` is null.
class ReperPoint : public QObject
{
    Q_OBJECT
public:
    ReperPoint(PlotWidget* plot, Measurement* owner);
    // Removes the tracer and the curve from the plot (which deletes them). A shared point gives
    // up its mark; the last one of its set removes the set's plottable.
    ~ReperPoint() override;

    // Shown points at `positions`, marks of one new PointMarks plottable on the plot's layer
    // "overlay", owned by `owner` like points made one by one (the caller lists, announces and
    // deletes them).
    static QList<ReperPoint*> createShared(PlotWidget* plot, Measurement* owner,
                                           const QVector<QPointF>& positions);
    // More shown points in the set of `sibling` (a shared point; its owner's), so that a drawing
    // made a share at a time is still one plottable. Empty for a point that is not shared or
    // whose set is gone.
    static QList<ReperPoint*> appendShared(ReperPoint* sibling, const QVector<QPointF>& positions);

    // Moves the tracer and replaces the curve's single point.
    void setPosition(QPointF pos);
    QPointF position() const;
    // Green circle when on, red plus when off; returns whether it was highlighted before.
    bool setHighlighted(bool on);
    bool isHighlighted() const;
    Measurement* measurement() const { return owner; }
    void setVisible(bool visible);
    bool isVisible() const;
    // The curve selectable as a whole / not selectable.
    void enableSelection();
    void disableSelection();

    // The plot is gone (with the tracer and the curve): the destructor leaves them alone.
    void forgetPlot() { parentPlot = nullptr; }

    // The tracer; null for a shared point.
    QCPItemTracer* tracerItem() const { return tracer; }
    // The curve holding the point: its own one-point curve, or the shared marks.
    QCPCurve* curve() const;
    // The point's data index in curve(): 0 for an own curve.
    int markIndex() const { return markIndex_ < 0 ? 0 : markIndex_; }

private:
    ReperPoint(PlotWidget* plot, Measurement* owner, PointMarks* marks, int index);

    QCPItemTracer* tracer = nullptr;
    Measurement* owner = nullptr;
    PlotWidget* parentPlot = nullptr;
    QCPCurve* pointCurve = nullptr;
    QPointer<PointMarks> marks; // shared points only
    int markIndex_ = -1;
};
