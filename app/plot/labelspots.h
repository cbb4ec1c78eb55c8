#pragma once

#include <qcustomplot.h>

#include <QList>
#include <QPointF>
#include <QVector>

// The places a measurement offers its label (plot coordinates, with a pixel shift), in its order
// of preference; the placer (labelplacement.h) takes the first that is clear.

// One place for a label: its anchor in plot coordinates, the position alignment of the text at
// it, and a shift of the text from the anchor in pixels, in the text's own frame (x along its
// lines, y down its lines; turned with the text's rotation).
struct LabelSpot {
    QPointF anchor;
    Qt::Alignment alignment;
    QPointF shift;
};

// The four spots at a corner of the text touching the anchor, `gap` pixels off it diagonally,
// the one facing away from `from` (pixel direction from → anchor) first, then the two beside,
// then the one facing back.
QVector<LabelSpot> cornerSpotsAway(QPointF anchor, QPointF awayPixels, double gap);

// The spot past every stroke of the items as seen from `centre` towards `towards` (plot
// coordinates): anchored `gap` pixels beyond the farthest stroke end in that direction, the text
// in the corner facing away. Every stroke lies nearer the centre, so the text keeps clear of all.
LabelSpot spotPastStrokes(QCPItemText* label, QPointF centre, QPointF towards,
                          const QList<QCPAbstractItem*>& items, double gap);

// The spots of a dimension's label, which stands at the middle of its dimension line with the
// alignment and rotation set: on that side of the line `gap` pixels off it, then on the other
// side, the same three times as far off, then past the end of the line ahead along the text,
// then past the end behind it, and last as it stands.
QVector<LabelSpot> dimensionLabelSpots(QCPItemText* label, QCPItemLine* dimension, double gap);
