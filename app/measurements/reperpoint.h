#pragma once

#include <QObject>
#include <QPointF>

class Measurement;
class PlotWidget;
class QCPCurve;
class QCPItemTracer;

// A reference point of a measurement (an end of a distance, a vertex, a centre): a tracer mark
// on the layer "overlay" and a one-point curve at the same place, so that the selection marker
// can rest on it once the curve is made selectable. The owning measurement creates, moves and
// deletes it; the mark is hidden until the owner places it.
class ReperPoint : public QObject
{
    Q_OBJECT
public:
    ReperPoint(PlotWidget* plot, Measurement* owner);
    // Removes the tracer and the curve from the plot (which deletes them).
    ~ReperPoint() override;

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

    QCPItemTracer* tracerItem() const { return tracer; }
    QCPCurve* curve() const { return pointCurve; }

private:
    QCPItemTracer* tracer = nullptr;
    Measurement* owner = nullptr;
    PlotWidget* parentPlot = nullptr;
    QCPCurve* pointCurve = nullptr;
};
