#pragma once

// What a reader sees of a plot's labels, judged on the plot as last laid out (after a replot, or
// the drawing of a picture): every shown text item with text (value labels, scale values, names)
// against every stroke drawn inside the plot (the items' lines, arrow heads, arcs and leaders,
// the curves' lines point by point, the axes) and against every other text; and every label kept
// by the plot's label board against its element: joined to it by a leader, or else within
// reach of it and nearer it than any other label's element (the values of one scale excepted). The
// curves are walked point by point here, not through what the labels are placed with, so a
// piece the placing missed is still found (header only: link the plot layer).

#include "labelboard.h"
#include "labelplacement.h"
#include "plottexts.h"
#include "plotwidget.h"

#include <qcustomplot.h>

#include <QHash>
#include <QPolygonF>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QVector>

#include <algorithm>
#include <cmath>

struct LabelJudgement {
    int labels = 0;       // shown texts judged
    QStringList overlaps; // a text over a stroke or another text, or cut by the plot's edge
    QStringList strays;   // a label without a leader away from its element, or nearer another's
    int faults() const { return overlaps.size() + strays.size(); }
    QString describe() const { return (overlaps + strays).join(QStringLiteral("\n")); }
};

namespace labeljudge
{

inline bool finite(QPointF p)
{
    return std::isfinite(p.x()) && std::isfinite(p.y());
}

inline QString nameOf(const QCPAbstractItem* item)
{
    if (auto* text = qobject_cast<const QCPItemText*>(item))
        return QStringLiteral("\"%1\"").arg(text->text().simplified());
    return QString::fromLatin1(item->metaObject()->className());
}

struct Text {
    QCPItemText* item;
    QPolygonF corners;
    QRectF box;
};

inline double distanceToPolygon(const QPolygonF& polygon, QPointF p)
{
    if (polygon.containsPoint(p, Qt::OddEvenFill))
        return 0.0;
    double best = 1e300;
    for (int i = 0; i < polygon.size(); ++i) {
        const QPointF a = polygon.at(i);
        const QPointF ab = polygon.at((i + 1) % polygon.size()) - a;
        const double len2 = QPointF::dotProduct(ab, ab);
        const double t = len2 > 0 ? std::clamp(QPointF::dotProduct(p - a, ab) / len2, 0.0, 1.0) : 0.0;
        const QPointF q = a + ab * t;
        best = std::min(best, std::hypot(q.x() - p.x(), q.y() - p.y()));
    }
    return best;
}

} // namespace labeljudge

inline LabelJudgement judgeLabels(QCustomPlot* plot)
{
    using namespace labeljudge;
    LabelJudgement judged;
    const PlotWidget* widget = PlotWidget::of(plot);
    const QCPAbstractItem* marker = widget ? widget->selectionMarker() : nullptr;

    // The shown texts inside the plot (a label kept out of view with its measurement is not seen).
    QVector<Text> texts;
    QRectF all;
    for (QCPItemText* text : shownTexts(plot)) {
        const QPolygonF corners = textItemCorners(text);
        const QRectF box = corners.boundingRect();
        if (!finite(box.topLeft()) || !finite(box.bottomRight()))
            continue;
        if (text->clipToAxisRect() && text->clipAxisRect()) {
            const QRectF rect(text->clipAxisRect()->rect());
            if (!box.intersects(rect))
                continue;
            if (!rect.adjusted(-0.5, -0.5, 0.5, 0.5).contains(box))
                judged.overlaps << QStringLiteral("%1 cut by the plot's edge").arg(nameOf(text));
        }
        texts.append({text, corners, box});
        all = all.united(box);
    }
    judged.labels = texts.size();

    auto judgeStroke = [&](const StrokeShape& s, const QString& what) {
        const QRectF sbox =
            QRectF(s.from, s.to).normalized().adjusted(-s.halfWidth, -s.halfWidth, s.halfWidth, s.halfWidth);
        if (!sbox.intersects(all))
            return;
        for (const Text& t : qAsConst(texts))
            if (sbox.intersects(t.box) && strokeClearance(t.corners, {s}) < 0.0)
                judged.overlaps << QStringLiteral("%1 over %2").arg(nameOf(t.item), what);
    };

    // Texts over texts.
    for (int a = 0; a < texts.size(); ++a)
        for (int b = a + 1; b < texts.size(); ++b)
            if (texts.at(a).box.intersects(texts.at(b).box) &&
                polygonClearance(texts.at(a).corners, texts.at(b).corners) < 0.0)
                judged.overlaps
                    << QStringLiteral("%1 over %2").arg(nameOf(texts.at(a).item), nameOf(texts.at(b).item));

    // The items' strokes (lines with their heads, straight lines, arcs, ellipses, leaders).
    LabelBoard* board = plot->findChild<LabelBoard*>(QString(), Qt::FindDirectChildrenOnly);
    QHash<const QCPAbstractItem*, QString> leaders;
    if (board)
        for (const LabelPlacer* p : board->labels())
            if (p->leaderLine() && p->text())
                leaders.insert(p->leaderLine(), QStringLiteral("the leader of %1").arg(nameOf(p->text())));
    for (int i = 0; i < plot->itemCount(); ++i) {
        QCPAbstractItem* item = plot->item(i);
        if (!item || item == marker || qobject_cast<QCPItemText*>(item) || !shownOnPlot(item))
            continue;
        for (const StrokeShape& s : itemStrokes(item))
            judgeStroke(s, leaders.value(item, nameOf(item)));
    }

    // The curves' lines, every segment between two points that are numbers.
    for (int i = 0; i < plot->plottableCount(); ++i) {
        QCPAbstractPlottable* p = plot->plottable(i);
        if (!p || !shownOnPlot(p) || p->pen().style() == Qt::NoPen || !p->keyAxis() || !p->valueAxis())
            continue;
        const double half = std::max(1.0, p->pen().widthF()) / 2.0;
        const QString what = QStringLiteral("a curve");
        auto walk = [&](auto begin, auto end) {
            bool havePrevious = false;
            QPointF previous;
            for (auto it = begin; it != end; ++it) {
                const QPointF px(p->keyAxis()->coordToPixel(it->key),
                                 p->valueAxis()->coordToPixel(it->value));
                if (!finite(px)) {
                    havePrevious = false;
                    continue;
                }
                if (havePrevious)
                    judgeStroke({previous, px, half}, what);
                previous = px;
                havePrevious = true;
            }
        };
        if (auto* curve = qobject_cast<QCPCurve*>(p)) {
            if (curve->lineStyle() != QCPCurve::lsNone)
                walk(curve->data()->constBegin(), curve->data()->constEnd());
        } else if (auto* graph = qobject_cast<QCPGraph*>(p)) {
            if (graph->lineStyle() != QCPGraph::lsNone)
                walk(graph->data()->constBegin(), graph->data()->constEnd());
        }
    }

    // The axes' base lines.
    for (QCPAxisRect* rect : plot->axisRects())
        for (QCPAxis* axis : rect->axes()) {
            if (!axis->visible())
                continue;
            const QRectF r(rect->rect());
            const double half = std::max(1.0, axis->basePen().widthF()) / 2.0;
            switch (axis->axisType()) {
            case QCPAxis::atLeft:
                judgeStroke({r.topLeft(), r.bottomLeft(), half}, "the left axis");
                break;
            case QCPAxis::atRight:
                judgeStroke({r.topRight(), r.bottomRight(), half}, "the right axis");
                break;
            case QCPAxis::atTop:
                judgeStroke({r.topLeft(), r.topRight(), half}, "the top axis");
                break;
            case QCPAxis::atBottom:
                judgeStroke({r.bottomLeft(), r.bottomRight(), half}, "the bottom axis");
                break;
            }
        }

    // Each kept label beside its element, or joined to it.
    if (board) {
        const QList<const LabelPlacer*> placers = board->labels();
        QHash<const LabelPlacer*, QPointF> elements;
        for (const LabelPlacer* p : placers) {
            QPointF e;
            if (p->text() && shownOnPlot(p->text()) && p->elementPixel(&e))
                elements.insert(p, e);
        }
        for (const LabelPlacer* p : placers) {
            if (!elements.contains(p))
                continue;
            const QPolygonF corners = textItemCorners(p->text());
            const QRectF box = corners.boundingRect();
            if (p->text()->clipAxisRect() && !box.intersects(QRectF(p->text()->clipAxisRect()->rect())))
                continue;
            const QPointF e = elements.value(p);
            const double own = distanceToPolygon(corners, e);
            const QCPItemLine* leader = p->leaderLine();
            const bool joined = leader && std::hypot(leader->start->pixelPosition().x() - e.x(),
                                                     leader->start->pixelPosition().y() - e.y()) < 1.5;
            if (joined)
                continue;
            if (own > LabelPlacer::kNearPixels + 0.5)
                judged.strays << QStringLiteral("%1 %2 px from its element, no leader")
                                     .arg(nameOf(p->text()))
                                     .arg(qRound(own));
            for (auto it = elements.constBegin(); it != elements.constEnd(); ++it) {
                if (it.key() == p || (p->groupKey() && it.key()->groupKey() == p->groupKey()) ||
                    it.key()->text()->text().trimmed().isEmpty())
                    continue;
                const double other = distanceToPolygon(corners, it.value());
                if (other + 0.5 < own) {
                    judged.strays << QStringLiteral(
                                         "%1 nearer the element of %2 (%3 px) than its own (%4 px)")
                                         .arg(nameOf(p->text()), nameOf(it.key()->text()))
                                         .arg(qRound(other))
                                         .arg(qRound(own));
                    break;
                }
            }
        }
    }
    judged.overlaps.removeDuplicates();
    judged.strays.removeDuplicates();
    return judged;
}
