#pragma once

#include <QMap>
#include <QObject>

class PlotWidget;
class QMouseEvent;
class ReperPoint;

// Collects the reference points that measurements announce and, on every mouse move over the
// plot, pulls the cursor onto a point of a finished measurement within snapDistance pixels
// (Manhattan distance) and highlights it. It never owns or deletes points.
class ReperPointController : public QObject
{
    Q_OBJECT
public:
    static constexpr int snapDistance = 5;

    explicit ReperPointController(PlotWidget* plot);
    ~ReperPointController() override = default;

    void enableSelection();
    void disableSelection();
    int pointCount() const { return points.size(); }
    bool contains(ReperPoint* p) const { return points.contains(p); }

public slots:
    void reperPointChanged(ReperPoint* p);
    void reperPointRemoved(ReperPoint* p);
    void mouseMove(QMouseEvent* e);

signals:
    // The cursor was moved onto a point: its pixel position on the plot.
    void cursorSnapped(QPoint plotPixel);

private:
    PlotWidget* parentPlot = nullptr;
    QMap<ReperPoint*, ReperPoint*> points;
};
