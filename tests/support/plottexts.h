#pragma once

// What both label judges start from: which of a plot's layerables a reader sees, and the texts
// among them (header only: link the plot layer).

#include <qcustomplot.h>

#include <QVector>

// Shown, on a shown layer (a layer hidden with its measurement hides its items).
inline bool shownOnPlot(const QCPLayerable* l)
{
    return l && l->visible() && (!l->layer() || l->layer()->visible());
}

// The shown text items with something to read (value labels, scale values, names), in the
// plot's order.
inline QVector<QCPItemText*> shownTexts(QCustomPlot* plot)
{
    QVector<QCPItemText*> texts;
    for (int i = 0; i < plot->itemCount(); ++i)
        if (auto* t = qobject_cast<QCPItemText*>(plot->item(i));
            shownOnPlot(t) && !t->text().trimmed().isEmpty())
            texts.append(t);
    return texts;
}
