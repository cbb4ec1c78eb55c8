/*
 * Free-text measurement: a left click turns the pixel position into plot coordinates, asks for the
 * text through a prompt and, when one is given, places a black text item there and finishes. One
 * prompt, kept in a function-local static, serves every instance; it starts as an input dialog and
 * setTextPrompt swaps it. applySettings rescales the finished text's position when the display
 * unit changes.
 */
#include "agtextplacement.h"

#include "emeasurements.h"
#include "inputdialogwidth.h"
#include "plotwidget.h"

#include <QInputDialog>
#include <QMouseEvent>

#include <cmath>

namespace
{
bool askWithDialog(QWidget* parent, QString* text)
{
    QInputDialog dialog(parent);
    dialog.setWindowTitle(QStringLiteral("Введите текст"));
    dialog.setLabelText(QStringLiteral("Текст:"));
    dialog.setInputMode(QInputDialog::TextInput);
    dialog.setTextEchoMode(QLineEdit::Normal);
    widenInputDialogForTitle(&dialog);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    *text = dialog.textValue();
    return true;
}

// Function-local static: made on first use and shared by all instances.
Agtextplacement::TextPrompt& currentPrompt()
{
    static Agtextplacement::TextPrompt prompt = askWithDialog;
    return prompt;
}
} // namespace

Agtextplacement::Agtextplacement(QWidget* parent, PlotWidget* plot)
    : Measurement(M_TEXT_PLACEMENT, plot, 0), measurementName(measurementTypeName(M_TEXT_PLACEMENT)),
      parentWidget(parent)
{
    placeValueLabel = false;
    textItem = new QCPItemText(plot);
    addConnection(connect(plot, &QCustomPlot::mouseRelease, this, &Agtextplacement::onMouseRelease));
}

Agtextplacement::~Agtextplacement()
{
    removeFromPlot({textItem});
}

Agtextplacement::TextPrompt Agtextplacement::setTextPrompt(TextPrompt prompt)
{
    TextPrompt previous = currentPrompt();
    // An empty function could not be called in onMouseRelease, so the dialog takes its place.
    currentPrompt() = prompt ? std::move(prompt) : TextPrompt(askWithDialog);
    return previous;
}

QString Agtextplacement::name() const
{
    return measurementName;
}

QString Agtextplacement::valueText() const
{
    return QString();
}

double Agtextplacement::value() const
{
    return 0.0;
}

QString Agtextplacement::groupName() const
{
    return QStringLiteral("Текст");
}

void Agtextplacement::setLabelLarge(bool large)
{
    setLabelItemLarge(textItem, large);
}

void Agtextplacement::applySettings()
{
    const DisplayUnit now = DisplayUnit::current();
    // With factor 0.1, a text at (10, 2) moves to (1, 0.2); a non-finite factor or 1 leaves it. An
    // unfinished text is not moved, but placedUnit still follows the current unit.
    const double factor = placedUnit.factorTo(now);
    if (finished && textItem && std::isfinite(factor) && factor != 1.0)
        textItem->position->setCoords(textItem->position->coords() * factor);
    placedUnit = now;
}

void Agtextplacement::setupSelectionMarker()
{
    parentPlot->setSelectionMarkerVisible(false);
}

void Agtextplacement::onMouseRelease(QMouseEvent* event)
{
    // Once finished, clicks are ignored, so the text is placed only once.
    if (!event || event->button() != Qt::LeftButton || finished)
        return;
    const QPoint pos = event->pos();
    // The coordinates are taken before the prompt, from the click itself.
    const double x = parentPlot->xAxis->pixelToCoord(pos.x());
    const double y = parentPlot->yAxis->pixelToCoord(pos.y());

    // The dialog runs its own event loop: the measurement may be gone when it returns.
    QPointer<Agtextplacement> self(this);
    QString text;
    const bool accepted = currentPrompt()(parentWidget.data(), &text);
    // Cancel or an empty text returns without finishing, so the next click asks again.
    if (!self || !accepted || text.isEmpty())
        return;

    textItem->position->setCoords(x, y);
    placedUnit = DisplayUnit::current();
    textItem->setText(text);
    textItem->setColor(Qt::black);
    parentPlot->replot(QCustomPlot::rpRefreshHint);
    finish();
    emit measumentFinished();
    parentPlot->unsetCursor();
}
