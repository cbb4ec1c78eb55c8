#pragma once

#include <QObject>
#include <QPointer>

class QCPAxis;
class QCPItemStraightLine;
class QCPItemText;

// A vertical marker line through a key-axis position with a value label above the axis rect.
// Its parent object is the axis; its items belong to the axis's plot and are removed with it.
class XAxisMarker : public QObject
{
    Q_OBJECT
public:
    explicit XAxisMarker(QCPAxis* axis);
    ~XAxisMarker() override;

    // The line through (x, 0) and (x, 1), the label with its bottom centre at x on the top edge
    // of the axis rect; stores x and value.
    void setPosition(double x, double value);
    void setVisible(bool visible);
    bool isVisible() const;
    void setText(const QString& text);

    QPointer<QCPAxis> axis;
    QPointer<QCPItemStraightLine> line;
    QPointer<QCPItemText> label;
    double x = 0;
    double value = 0;
};
