#pragma once

#include "measurement.h"

#include <displayunit.h>

#include <QPointer>

#include <functional>

class QCPItemText;
class QMouseEvent;
class QWidget;

// "Текст": a free text put on the plot where the operator clicks. The text is asked for in a
// small input dialog; cancelling it, or an empty text, waits for the next click. No value.
class Agtextplacement : public Measurement
{
    Q_OBJECT
public:
    // Asks for the text with the given parent; false when the operator cancelled.
    using TextPrompt = std::function<bool(QWidget* parent, QString* text)>;

    Agtextplacement(QWidget* parent, PlotWidget* plot);
    ~Agtextplacement() override;

    // Replaces the prompt of every text label (tests answer it); an empty function restores
    // the input dialog. Returns the previous prompt.
    static TextPrompt setTextPrompt(TextPrompt prompt);

    QString name() const override;
    QString valueText() const override;
    double value() const override;
    void recalculate() override {}
    QString groupName() const override;
    void setLabelLarge(bool large) override;
    void updateLabel() override {}
    void setupSelectionMarker() override;
    void setHighlighted(bool) override {}
    // A placed text keeps its place on the part: after a unit change its position is scaled
    // into the new unit.
    void applySettings() override;

    QCPItemText* textLabelItem() const { return textItem; }

private:
    void onMouseRelease(QMouseEvent* event);

    QCPItemText* textItem = nullptr;
    QString measurementName;
    QPointer<QWidget> parentWidget;
    DisplayUnit placedUnit; // the unit of the text's position
};
