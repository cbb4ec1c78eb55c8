#pragma once

#include <QColor>
#include <QWidget>

// A colour swatch: a filled, outlined rectangle; a left click opens the colour dialog and a
// colour chosen there becomes the swatch's colour and is announced by colorChanged.
class ColorPickerWidget : public QWidget
{
    Q_OBJECT
public:
    explicit ColorPickerWidget(QWidget* parent = nullptr);

    // The colour shown. Assigning it directly emits nothing; call update() to repaint.
    QColor color;

signals:
    void colorChanged(QColor color);

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
};
