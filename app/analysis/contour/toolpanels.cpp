/*
 * Turns each tool panel's grid of buttons into one column of buttons with whole captions, then
 * places the panels at the plot's left edge, shortening captions when the plot is narrower than a
 * panel. arrangeToolPanel stores each button's whole caption in a property that showCaptions reads
 * back, so a panel must be arranged before it is placed. ToolPanelPlacer records each panel's form
 * position, arranges and hides the panels, and places every panel again on each resize of the
 * plot.
 */
#include "toolpanels.h"

#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QPushButton>
#include <QSize>
#include <QVBoxLayout>
#include <QVariant>

#include <algorithm>
#include <map>
#include <utility>

namespace
{

// The whole caption, kept apart from the button text because that text may be shortened.
const char* const captionProperty = "zn_tool_caption";

QString captionOf(const QPushButton* button)
{
    return button->property(captionProperty).toString();
}

// Only the layout's items that are buttons count; spacers and other widgets are skipped.
QList<QPushButton*> panelButtons(QFrame* panel)
{
    QList<QPushButton*> buttons;
    if (QLayout* column = panel->layout())
        for (int i = 0; i < column->count(); ++i)
            if (auto* b = qobject_cast<QPushButton*>(column->itemAt(i)->widget()))
                buttons << b;
    return buttons;
}

// Gives every button its caption, shortened to at most `room` pixels (negative: whole).
void showCaptions(QFrame* panel, int room)
{
    for (QPushButton* b : panelButtons(panel)) {
        const QString caption = captionOf(b);
        b->setText(room < 0 ? caption : b->fontMetrics().elidedText(caption, Qt::ElideRight, room));
    }
    // Activating the layout and adjusting the size makes panel->width() follow the new texts at
    // once, which placeToolPanel reads right after this call.
    panel->layout()->activate();
    panel->adjustSize();
}

} // namespace

void arrangeToolPanel(QFrame* panel)
{
    if (!panel)
        return;
    auto* grid = qobject_cast<QGridLayout*>(panel->layout());
    if (!grid)
        return; // already arranged
    // Keyed by (row, column), the map yields the buttons row by row and left to right, whatever
    // order the grid holds them in; a second button in the same cell replaces the first.
    std::map<std::pair<int, int>, QPushButton*> byCell;
    for (int i = 0; i < grid->count(); ++i) {
        int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
        grid->getItemPosition(i, &row, &column, &rowSpan, &columnSpan);
        if (auto* button = qobject_cast<QPushButton*>(grid->itemAt(i)->widget()))
            byCell[{row, column}] = button;
    }
    int left = 0, top = 0, right = 0, bottom = 0;
    grid->getContentsMargins(&left, &top, &right, &bottom);
    // A widget takes only one layout, so the grid must go before the column is created on the
    // panel.
    delete grid; // the buttons stay children of the panel

    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(left, top, right, bottom);
    column->setSpacing(2);
    // With a fixed size constraint the panel's size follows the column's size hint.
    column->setSizeConstraint(QLayout::SetFixedSize);
    for (const auto& cell : byCell) {
        QPushButton* button = cell.second;
        // Stored before any shortening, so this is the caption as the form gave it.
        button->setProperty(captionProperty, button->text());
        if (button->toolTip().isEmpty())
            button->setToolTip(button->text());
        // The height is pinned to what the form or the style asks for, whichever is more; only the
        // width stretches to the column.
        const int height = std::max(button->minimumHeight(), button->sizeHint().height());
        button->setMinimumSize(button->minimumWidth(), height);
        button->setMaximumSize(QWIDGETSIZE_MAX, height);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // Icons and captions start at one edge, as in a menu.
        button->setStyleSheet(QStringLiteral("text-align: left"));
        column->addWidget(button);
    }
    panel->adjustSize();
}

void placeToolPanel(QFrame* panel, int preferredY, const QSize& area)
{
    if (!panel || !panel->layout())
        return;
    // Whole captions first, so the measured width is the full need and a panel shortened before
    // gets its captions back in a wider area.
    showCaptions(panel, -1);
    if (panel->width() > area.width()) {
        int widest = 0;
        for (QPushButton* b : panelButtons(panel))
            widest = std::max(widest, b->fontMetrics().horizontalAdvance(captionOf(b)));
        // What a button needs besides its caption (icon, margins) stays; the captions give way.
        const int room = std::max(0, widest - (panel->width() - area.width()));
        showCaptions(panel, room);
    }
    // Example: preferredY 300, area height 400, panel height 150 gives min(300, 250) = 250; a
    // panel taller than the area goes to 0.
    const int y = std::max(0, std::min(preferredY, area.height() - panel->height()));
    panel->move(0, y);
}

ToolPanelPlacer::ToolPanelPlacer(QWidget* plot, const QList<QFrame*>& panels, QObject* parent)
    : QObject(parent), plot(plot), list(panels)
{
    for (QFrame* panel : list) {
        // Read before arranging or placing moves the panel, so this is the form's position.
        tops.insert(panel, panel->y());
        arrangeToolPanel(panel);
    }
    hideAll();
    plot->installEventFilter(this);
}

void ToolPanelPlacer::hideAll()
{
    for (QFrame* panel : list)
        panel->hide();
}

void ToolPanelPlacer::showOnly(QFrame* panel)
{
    hideAll();
    // A panel not in the list gets 0 from the map.
    placeToolPanel(panel, tops.value(panel), plot->size());
    panel->show();
    panel->raise();
}

bool ToolPanelPlacer::eventFilter(QObject* watched, QEvent* event)
{
    // A lower plot (a small screen) raises the panels so they show whole.
    if (watched == plot && event->type() == QEvent::Resize)
        for (QFrame* panel : list)
            placeToolPanel(panel, tops.value(panel), plot->size());
    // The base result lets the resize reach the plot as usual.
    return QObject::eventFilter(watched, event);
}
