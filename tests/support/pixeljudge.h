#pragma once

// What a reader sees of a plot's texts, judged from the drawn picture alone: the plot is drawn
// once without any of its shown texts (value labels, scale values, names), and once with each
// text alone; the pixels a text adds are its ink. A text's ink must lie over nothing but the
// plot's background and grid (no curve, line, arc, leader, band or axis), apart from every other
// text's ink, and whole inside the plot's axis rectangle. Nothing of the labels' own geometry is
// used: a fault in how the placer measures texts or strokes shows here as a fault of the picture
// (header only: link the plot layer).

#include "plottexts.h"

#include <qcustomplot.h>

#include <QColor>
#include <QImage>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QVector>

#include <algorithm>
#include <cstdlib>

struct PixelJudgement {
    int texts = 0;        // shown texts judged
    QStringList overlaps; // a text over a stroke, over another text, or cut by the plot's edge
    QVector<QRect> inks;  // each judged text's ink, in the order of `names`
    QStringList names;
    QString describe() const { return overlaps.join(QStringLiteral("\n")); }
    // The ink of the text that reads `text` (an empty rectangle when none shows it).
    QRect inkOf(const QString& text) const
    {
        const int i = names.indexOf(text);
        return i < 0 ? QRect() : inks.at(i);
    }
};

namespace pixeljudge
{

inline QImage drawn(QCustomPlot* plot)
{
    // Drawn at the plot's own size as it stands: the drawing lays the plot out again, and those
    // who place things after a layout (the label board) are not told, so nothing moves.
    const bool blocked = plot->blockSignals(true);
    const QImage image =
        plot->toPixmap(plot->width(), plot->height(), 1.0).toImage().convertToFormat(QImage::Format_RGB32);
    plot->blockSignals(blocked);
    return image;
}

inline bool near(QRgb a, QRgb b, int tolerance)
{
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
           std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

} // namespace pixeljudge

// The plot as its replot last laid it out. `backgrounds` are the colours a text may stand on
// besides the plot's background and its grid's pens (none needed for the contour plot).
inline PixelJudgement judgeLabelPixels(QCustomPlot* plot, const QVector<QColor>& backgrounds = {})
{
    using namespace pixeljudge;
    PixelJudgement judged;
    const QVector<QCPItemText*> texts = shownTexts(plot);
    judged.texts = texts.size();

    QVector<QRgb> clear = {qRgb(255, 255, 255)};
    if (plot->background().isNull() && plot->axisRect())
        clear.append(plot->axisRect()->backgroundBrush().color().rgb());
    for (QCPAxis* axis : plot->axisRect() ? plot->axisRect()->axes() : QList<QCPAxis*>()) {
        clear.append(axis->grid()->pen().color().rgb());
        clear.append(axis->grid()->subGridPen().color().rgb());
        clear.append(axis->grid()->zeroLinePen().color().rgb());
    }
    for (const QColor& c : backgrounds)
        clear.append(c.rgb());
    auto isClear = [&](QRgb px) {
        return std::any_of(clear.begin(), clear.end(), [px](QRgb c) { return near(px, c, 24); });
    };

    for (QCPItemText* t : texts)
        t->setVisible(false);
    const QImage base = drawn(plot);
    const QRect area = plot->axisRect() ? plot->axisRect()->rect() : base.rect();
    for (QCPItemText* t : texts) {
        t->setVisible(true);
        const QImage with = drawn(plot);
        t->setVisible(false);
        QRect ink;
        for (int y = 0; y < base.height(); ++y) {
            const QRgb* a = reinterpret_cast<const QRgb*>(base.constScanLine(y));
            const QRgb* b = reinterpret_cast<const QRgb*>(with.constScanLine(y));
            for (int x = 0; x < base.width(); ++x)
                if (a[x] != b[x])
                    ink = ink.united(QRect(x, y, 1, 1));
        }
        judged.inks.append(ink);
        judged.names.append(t->text().simplified());
    }
    for (QCPItemText* t : texts)
        t->setVisible(true);

    for (int i = 0; i < texts.size(); ++i) {
        const QRect ink = judged.inks.at(i);
        const QString name = QStringLiteral("\"%1\"").arg(judged.names.at(i));
        if (ink.isEmpty())
            continue; // out of view
        if (ink.left() <= area.left() || ink.top() <= area.top() || ink.right() >= area.right() ||
            ink.bottom() >= area.bottom())
            judged.overlaps
                << QStringLiteral("%1 at the plot's edge (%2,%3)").arg(name).arg(ink.x()).arg(ink.y());
        // A stroke's pixel within the ink's box (the shading beside an antialiased line may
        // touch it from outside); another text's ink within a pixel of it is a fault below.
        const QRect around = ink.intersected(base.rect());
        int covered = 0;
        QPoint first;
        for (int y = around.top(); y <= around.bottom(); ++y) {
            const QRgb* row = reinterpret_cast<const QRgb*>(base.constScanLine(y));
            for (int x = around.left(); x <= around.right(); ++x)
                if (!isClear(row[x]) && covered++ == 0)
                    first = QPoint(x, y);
        }
        if (covered > 0)
            judged.overlaps << QStringLiteral("%1 over %2 stroke pixels, first at (%3,%4)")
                                   .arg(name)
                                   .arg(covered)
                                   .arg(first.x())
                                   .arg(first.y());
        for (int j = i + 1; j < texts.size(); ++j)
            if (!judged.inks.at(j).isEmpty() && ink.adjusted(-1, -1, 1, 1).intersects(judged.inks.at(j)))
                judged.overlaps << QStringLiteral("%1 over \"%2\" (%3,%4 %5x%6 and %7,%8 %9x%10)")
                                       .arg(name, judged.names.at(j))
                                       .arg(ink.x())
                                       .arg(ink.y())
                                       .arg(ink.width())
                                       .arg(ink.height())
                                       .arg(judged.inks.at(j).x())
                                       .arg(judged.inks.at(j).y())
                                       .arg(judged.inks.at(j).width())
                                       .arg(judged.inks.at(j).height());
    }
    return judged;
}
