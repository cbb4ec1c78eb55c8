#pragma once

class QFrame;
class QSize;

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
