/*
 * Builds a marker from a dashed straight line and a text label on the axis's plot, both placed
 * against the given key axis and the other axis of the same axis rect. setPosition moves the line
 * and the label together, and setVisible shows or hides both. The destructor removes the items
 * from their plot if they still exist. Every method checks its QPointers first, so items the plot
 * has already deleted are skipped.
 */
#include "xaxismarker.h"

#include <constants.h>

#include <qcustomplot.h>

XAxisMarker::XAxisMarker(QCPAxis* a) : QObject(a), axis(a)
{
    QCustomPlot* plot = a->parentPlot();
    // A horizontal key axis pairs with the left axis, any other with the bottom one.
    QCPAxis* valueAxis =
        a->axisRect()->axis(a->orientation() == Qt::Horizontal ? QCPAxis::atLeft : QCPAxis::atBottom);

    line = new QCPItemStraightLine(plot);
    line->point1->setAxes(a, valueAxis);
    line->point2->setAxes(a, valueAxis);
    line->setPen(magentaDashPen);
    line->setVisible(false);

    label = new QCPItemText(plot);
    label->setVisible(false);
    label->setLayer(QStringLiteral("overlay"));
    label->setClipToAxisRect(false);
    label->setPadding(QMargins(3, -1, 3, -1));
    label->setPositionAlignment(Qt::AlignHCenter | Qt::AlignBottom);
    label->setFont(plotFont);
    label->position->setAxes(a, valueAxis);
    label->position->setAxisRect(a->axisRect());
    label->position->setTypeX(QCPItemPosition::ptPlotCoords);
    // Y is a fraction of the axis rect, so 0 is its top edge, and the bottom-aligned label sits
    // just above the rect whatever the value range.
    label->position->setTypeY(QCPItemPosition::ptAxisRectRatio);
    label->setSelectable(false);
}

XAxisMarker::~XAxisMarker()
{
    // The items may already be gone with their plot.
    if (line && line->parentPlot())
        line->parentPlot()->removeItem(line.data());
    if (label && label->parentPlot())
        label->parentPlot()->removeItem(label.data());
}

void XAxisMarker::setPosition(double px, double pvalue)
{
    if (line) {
        line->point1->setCoords(px, 0);
        // A straight line is unbounded, so two points at the same x give a vertical line across
        // the whole rect.
        line->point2->setCoords(px, 1);
    }
    if (label)
        label->position->setCoords(px, 0);
    x = px;
    value = pvalue;
}

void XAxisMarker::setVisible(bool visible)
{
    if (line)
        line->setVisible(visible);
    if (label)
        label->setVisible(visible);
}

bool XAxisMarker::isVisible() const
{
    // Only the line is checked; setVisible keeps the label in step with it.
    return line && line->visible();
}

void XAxisMarker::setText(const QString& text)
{
    if (label)
        label->setText(text);
}
