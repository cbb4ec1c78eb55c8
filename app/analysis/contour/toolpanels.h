#pragma once

#include <QList>
#include <QMap>
#include <QObject>

class QFrame;
class QSize;
class QWidget;

// The tool panels of the contour window: each a small frame over the plot's left edge holding
// the buttons of one tool group. Every button shows its icon and its whole caption on one line,
// one button under the other, so no caption is cut (a row of icon-sized buttons cut every
// caption to a few letters).

// Lays the panel's buttons out one under the other, in the order of the form's grid (row by
// row), each as wide as the widest caption needs and at least as high as the form made it; the
// panel takes its new size. A button's caption is kept as its tool tip too.
void arrangeToolPanel(QFrame* panel);

// Moves the panel to its place at the left edge of an area of the given size (the plot),
// `preferredY` from the top, raised as far as needed to show it whole (never above the top).
// A panel wider than the area shows its captions shortened with "…" to fit; the tool tips keep
// them whole, and a wider area gives them back whole.
void placeToolPanel(QFrame* panel, int preferredY, const QSize& area);

// The tool panels of a window over its plot, each laid out (arrangeToolPanel) and kept at the
// height the form gave it (placeToolPanel), again whenever the plot is resized; at most one is
// shown.
class ToolPanelPlacer : public QObject
{
public:
    // The panels start hidden.
    ToolPanelPlacer(QWidget* plot, const QList<QFrame*>& panels, QObject* parent);
    const QList<QFrame*>& panels() const { return list; }
    void hideAll();
    // Hides the others and shows `panel` in its place, raised.
    void showOnly(QFrame* panel);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* plot;
    QList<QFrame*> list;
    QMap<QFrame*, int> tops; // where each panel sits below the plot's top when the plot is high enough
};
