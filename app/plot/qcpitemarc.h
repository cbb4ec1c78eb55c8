#pragma once

#include <qcustomplot.h>

// An arc of the ellipse inscribed in the rectangle spanned by topLeft and bottomRight, from
// startAngle over spanAngle (sixteenths of a degree, 0 at three o'clock, counter-clockwise on
// screen, as QPainter::drawArc). Hit testing is that of the whole ellipse outline.
class QCPItemArc : public QCPAbstractItem
{
    Q_OBJECT
    Q_PROPERTY(QPen pen READ pen WRITE setPen)
    Q_PROPERTY(QPen selectedPen READ selectedPen WRITE setSelectedPen)
    Q_PROPERTY(QBrush brush READ brush WRITE setBrush)
    Q_PROPERTY(QBrush selectedBrush READ selectedBrush WRITE setSelectedBrush)
public:
    explicit QCPItemArc(QCustomPlot* parentPlot);
    ~QCPItemArc() override;

    QPen pen() const { return mPen; }
    QPen selectedPen() const { return mSelectedPen; }
    QBrush brush() const { return mBrush; }
    QBrush selectedBrush() const { return mSelectedBrush; }

    void setPen(const QPen& pen);
    void setSelectedPen(const QPen& pen);
    void setBrush(const QBrush& brush);
    void setSelectedBrush(const QBrush& brush);

    double selectTest(const QPointF& pos, bool onlySelectable, QVariant* details = nullptr) const override;

    // The selected pen or brush while the item is selected, else the normal one.
    QPen mainPen() const;
    QBrush mainBrush() const;

    QCPItemPosition* const topLeft;
    QCPItemPosition* const bottomRight;
    int startAngle = 0;
    int spanAngle = 360 * 16;

protected:
    void draw(QCPPainter* painter) override;

    QPen mPen;
    QPen mSelectedPen;
    QBrush mBrush;
    QBrush mSelectedBrush;
};

// Strokes the arc of the ellipse inscribed in `arcRect` from `startAngle` over `spanAngle`
// (sixteenths of a degree, as QPainter::drawArc) with the painter's pen. A box beyond the
// painter's coordinate range (a circle of kilometres on a plot of millimetres) is not handed
// over: only the arc's parts inside `clip` are, as polylines.
void paintArc(QPainter* painter, const QRectF& arcRect, int startAngle, int spanAngle, const QRectF& clip);
