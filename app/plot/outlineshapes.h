#pragma once

#include "plotpicturecache.h"

#include <qcustomplot.h>

#include <QVector>

// One outline of a drawing: a straight segment from `a` to `b`, or the arc of the ellipse
// inscribed in the box with corners `a` and `b` from `startAngle` over `spanAngle` (sixteenths
// of a degree, as QPainter::drawArc; a full turn for circles and ellipses). Plot coordinates.
struct OutlineShape {
    enum Kind { Segment, Arc };
    Kind kind = Segment;
    QPointF a;
    QPointF b;
    int startAngle = 0;
    int spanAngle = 360 * 16;
};

// The outlines of an imported drawing (thousands of segments and arcs) as one plottable on the
// layer "overlay", drawn with one pen (black by default) instead of an item each. Painted into
// a cached picture of the axis rectangle that is reused while the shapes, the axis ranges and
// the rectangle stay the same, so a replot (every mouse move of a measurement) costs one image
// copy; exports draw the shapes directly. Outlines far beyond the painter's range are handed
// over only within the axis rectangle. Not selectable, no legend entry, not counted by
// rescaleAxes, and not a curve (the selection marker never rests on it).
class OutlineShapes : public QCPAbstractPlottable
{
    Q_OBJECT
public:
    explicit OutlineShapes(QCustomPlot* plot);
    ~OutlineShapes() override;

    int shapeCount() const { return mShapes.size(); }
    const OutlineShape& shape(int i) const { return mShapes.at(i); }
    const QVector<OutlineShape>& shapes() const { return mShapes; }
    void append(const OutlineShape& shape);
    // Replaces shape i (nothing out of range).
    void setShape(int i, const OutlineShape& shape);
    void setShapes(const QVector<OutlineShape>& shapes);

    double selectTest(const QPointF& pos, bool onlySelectable, QVariant* details = nullptr) const override;
    QCPRange getKeyRange(bool& foundRange, QCP::SignDomain inSignDomain = QCP::sdBoth) const override;
    QCPRange getValueRange(bool& foundRange, QCP::SignDomain inSignDomain = QCP::sdBoth,
                           const QCPRange& inKeyRange = QCPRange()) const override;

protected:
    void draw(QCPPainter* painter) override;
    void drawLegendIcon(QCPPainter* painter, const QRectF& rect) const override;

private:
    void paintShapes(QCPPainter* painter, const QRectF& clip) const;

    QVector<OutlineShape> mShapes;
    PlotPictureCache mCache;
    QPen mCachePen; // the pen the cached picture was painted with
};
