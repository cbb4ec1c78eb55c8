#pragma once

#include "curveindex.h"
#include "labelplacement.h"

#include <qcustomplot.h>

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QVector>

// The value labels of one plot and what they keep clear of (a child of the plot, made by the
// first label placed on it). After each layout of the plot it places again only the labels that
// need it (see LabelPlacer), in the order they were made, once each: a label placed in this
// round is an obstacle where it now stands to the ones after it, and a label moving never makes
// another be placed again, unless that one found no free place before. It keeps one `CurveIndex`
// per curve, made again when the curve's points change, so the obstacles near a label cost what
// its neighbourhood holds.
class LabelBoard : public QObject
{
    Q_OBJECT
public:
    // The board of the plot, made on first use.
    static LabelBoard* of(QCustomPlot* plot);

    void add(LabelPlacer* placer);
    void remove(LabelPlacer* placer);

    // See plotObstacles (labelplacement.h).
    PlotObstacles obstacles(QCPItemText* label, const QList<QCPAbstractItem*>& own, const QRectF& region);

private:
    explicit LabelBoard(QCustomPlot* plot);
    void relayout();

    // What an item other than a kept label looks like on screen: where it stands and what it
    // shows, and the pixels it covers.
    struct ItemLook {
        QVector<double> look;
        QRectF box;
    };
    QHash<QCPAbstractItem*, ItemLook> itemLooks() const;
    QVector<double> viewLook() const;
    bool isKept(const QCPAbstractItem* item) const;

    struct CurveEntry {
        QPointer<QCPAbstractPlottable> plottable;
        quint64 fingerprint = 0;
        int checkedInRound = -1;
        CurveIndex index;
    };
    // The index of the plottable's points, made again when they changed (checked once a round).
    const CurveIndex& indexOf(QCPAbstractPlottable* plottable);
    QRectF curveBox(QCPAbstractPlottable* plottable); // pixels, from the index

    QCustomPlot* plot;
    QList<LabelPlacer*> placers;
    QHash<const QCPAbstractPlottable*, CurveEntry> curves;
    int round = 0;
    bool inRound = false;
    QVector<double> lastView;
    QHash<QCPAbstractItem*, ItemLook> lastItems;
    QHash<const QCPAbstractPlottable*, QPair<quint64, QRectF>> lastCurves;
};
