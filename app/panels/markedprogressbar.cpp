/*
 * Paints the standard progress bar, then draws an antialiased red line, 2 pixels wide, across its
 * vertical middle.
 */
#include "markedprogressbar.h"

#include <QPainter>
#include <QPen>

MarkedProgressBar::MarkedProgressBar(QWidget* parent) : QProgressBar(parent) {}

void MarkedProgressBar::paintEvent(QPaintEvent* event)
{
    QProgressBar::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QPen(QBrush(Qt::red), 2, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    // For example, a bar 200 px high gets its mark at y 100.
    const int y = height() / 2;
    painter.drawLine(0, y, width(), y);
}
