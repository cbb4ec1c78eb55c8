/*
 * Left clicks ask the shared prompt table for a colour; a valid choice is stored, repainted and
 * announced.
 */
#include "colorpickerwidget.h"

#include "prompts.h"

#include <QMouseEvent>
#include <QPainter>

ColorPickerWidget::ColorPickerWidget(QWidget* parent) : QWidget(parent), color(Qt::red)
{
    // A new child has the toolkit's default geometry (100 x 30): the swatch keeps that size.
    setFixedSize(size());
}

void ColorPickerWidget::mousePressEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton)
        return;
    const QColor chosen = prompts().color(color, this, QStringLiteral("Выбор цвета"));
    // A cancelled dialog gives an invalid colour, so the swatch keeps its colour and emits
    // nothing.
    if (!chosen.isValid())
        return;
    color = chosen;
    update();
    emit colorChanged(chosen);
}

void ColorPickerWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(QPen(Qt::black, 1, Qt::SolidLine));
    painter.setBrush(QBrush(color, Qt::SolidPattern));
    // Minus one keeps the outline's right and bottom edges inside the widget.
    painter.drawRect(0, 0, width() - 1, height() - 1);
}
