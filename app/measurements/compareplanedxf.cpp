#include "compareplanedxf.h"

#include "curvepoints.h"
#include "drawingfit.h"
#include "drawingstore.h"
#include "dxfreader.h"
#include "emeasurements.h"
#include "logger.h"
#include "plotwidget.h"
#include "reperpoint.h"

#include <QDebug>
#include <QFile>
#include <QFileDialog>
#include <QMouseEvent>

#include <cmath>

namespace
{

QString askWithDialog(QWidget* parent, const QString& caption, const QString& dir, const QString& filter)
{
    return QFileDialog::getOpenFileName(parent, caption, dir, filter);
}

ComparePlaneDXF::FileChooser& currentChooser()
{
    static ComparePlaneDXF::FileChooser chooser = askWithDialog;
    return chooser;
}

QVector<QPointF> curvePoints(QCPCurve* curve)
{
    QVector<QPointF> pts;
    if (!curve)
        return pts;
    pts.reserve(curve->data()->size());
    for (auto it = curve->data()->constBegin(); it != curve->data()->constEnd(); ++it)
        pts << QPointF(it->key, it->value);
    return pts;
}

} // namespace

ComparePlaneDXF::FileChooser ComparePlaneDXF::setFileChooser(FileChooser chooser)
{
    FileChooser previous = currentChooser();
    currentChooser() = chooser ? std::move(chooser) : FileChooser(askWithDialog);
    return previous;
}

ComparePlaneDXF::ComparePlaneDXF(QWidget* parent, PlotWidget* plot, int curveCount)
    : ComparePlaneMeasurement(M_COMPARE_PLANE_DXF, plot, QStringLiteral("Чертёж DXF"), curveCount),
      traceCurveCount(curveCount)
{
    const QString fileName = currentChooser()(parent, QStringLiteral("Импортировать чертёж"), QString(),
                                              QStringLiteral("Чертёж (*.dxf)"));
    QFile file(fileName);
    if (fileName.isEmpty() || !file.open(QIODevice::ReadOnly)) {
        qDebug() << "Can't open file " << fileName;
        if (!fileName.isEmpty())
            refuse(QStringLiteral("Чертёж не прочитан: не удаётся открыть файл ") + fileName);
        return;
    }
    const double scale = unitScale();
    const DxfImport imported = importDrawing(file, scale);
    file.close();
    if (!imported.ok()) {
        refuse(imported.error);
        return;
    }

    DrawingStore& drawingStore = store();
    // Each comparison keeps its own entities in the unit they were placed in (a drawing
    // imported earlier follows a unit change through its own comparison).
    placedScale = scale;
    drawingStore.setUnitScale(scale);
    QVector<QPointF> snapPoints;
    snapPoints.reserve(imported.drawing.size() * 13);
    for (const DrawingEntity& entity : imported.drawing.entities) {
        drawingStore.append(entity, this);
        snapPoints += entity.reperPoints();
    }
    // The drawing's points share one plottable: an item and a curve for each of them made a
    // drawing of 10^4 entities take many seconds to place and to delete.
    const QList<ReperPoint*> points = ReperPoint::createShared(plot, this, snapPoints);
    reperPoints.reserve(reperPoints.size() + points.size());
    for (ReperPoint* p : points) {
        reperPoints.append(p);
        emit reperPointChanged(p);
    }
    drawingReperCount += points.size();

    plot->setSelectionMarkerVisible(true);
    setPrompt(QStringLiteral("Выберите первую точку на трассе"));
    addConnection(connect(plot, &QCustomPlot::mousePress, this, &ComparePlaneDXF::onPress));
    // The drawing is on the plot as soon as it is read, not at the next mouse move.
    plot->replot(QCustomPlot::rpRefreshHint);
}

ComparePlaneDXF::~ComparePlaneDXF()
{
    logger.log(LogLevel::INFO, (name() + QStringLiteral(" delete")).toStdString());
    if (!plotAlive())
        return; // the store and its items went with the plot
    // Only this comparison's drawing goes: another drawing of the plot stays with its row.
    if (DrawingStore* s = DrawingStore::find(parentPlot))
        s->removeOwner(this);
}

DrawingStore& ComparePlaneDXF::store() const
{
    return DrawingStore::forPlot(parentPlot);
}

void ComparePlaneDXF::refuse(const QString& reason)
{
    importErrorText = reason;
    logger.log(LogLevel::WARNING, reason.toStdString());
    setPrompt(reason);
}

void ComparePlaneDXF::setTraceCurvesSelectable(QCP::SelectionType type)
{
    for (int i = 0; i < traceCurveCount && i < parentPlot->curveCount(); ++i)
        if (QCPCurve* c = parentPlot->curve(i))
            c->setSelectable(type);
}

void ComparePlaneDXF::onPress(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const int index = int(parentPlot->selectionMarkerIndex());
    QCPCurve* curve = parentPlot->selectionMarkerCurve();
    const double key = curvePointKey(curve, index);
    const double value = curvePointValue(curve, index);

    if (step == 0) {
        traceIndex = index;
        tracePoint = QPointF(key, value);
        // Only the drawing's reference points are left for the marker.
        setTraceCurvesSelectable(QCP::stNone);
        step = 1;
        enableReperPointSelection();
        emit statusText(QStringLiteral("Выберите соответствующую ей точку на чертеже"));
    } else if (step == 1) {
        setTraceCurvesSelectable(QCP::stDataRange);
        parentPlot->setSelectionMarkerVisible(false);
        drawingPoint = QPointF(key, value);
        step = 2;
        translateDrawing(tracePoint.x() - key, tracePoint.y() - value);
        while (drawingReperCount > 0 && !reperPoints.isEmpty()) {
            --drawingReperCount;
            removeLastReperPoint();
        }
        DrawingStore& drawingStore = store();
        const QVector<QPointF> trace =
            curvePoints(parentPlot->curveCount() > 0 ? parentPlot->curve(0) : nullptr);
        Drawing d = drawingStore.drawingOf(this);
        if (!trace.isEmpty() && !d.isEmpty()) {
            fitDrawingRotation(d, tracePoint, trace);
            fitDrawingShift(d, unitScale(), trace);
            drawingStore.setDrawingOf(this, d);
        }
        parentPlot->replot(QCustomPlot::rpRefreshHint);
        emit statusText(QString());
        disableReperPointSelection();
        finish();
        emit measumentFinished();
    }
}

void ComparePlaneDXF::recalculate()
{
    DrawingStore* s = DrawingStore::find(parentPlot);
    if (!s || !(placedScale > 0))
        return;
    const double factor = unitScale() / placedScale;
    if (!std::isfinite(factor) || factor == 0 || factor == 1)
        return;
    scaleDrawing(factor);
    placedScale = unitScale();
    s->setUnitScale(placedScale);
    tracePoint *= factor;
    drawingPoint *= factor;
    // The snap points of a drawing not yet fitted follow it.
    const int n = reperPoints.size();
    for (int i = n - drawingReperCount; i < n; ++i)
        if (ReperPoint* p = reperPoints.value(i, nullptr))
            p->setPosition(p->position() * factor);
}

bool ComparePlaneDXF::finishAsItStands()
{
    // An imported drawing stays where it is, unfitted; a refused import is no work.
    if (finished || !importErrorText.isEmpty() || !(placedScale > 0))
        return false;
    setTraceCurvesSelectable(QCP::stDataRange);
    while (drawingReperCount > 0 && !reperPoints.isEmpty()) {
        --drawingReperCount;
        removeLastReperPoint();
    }
    disableReperPointSelection();
    logger.log(LogLevel::INFO, "Drawing kept unfitted");
    finish();
    return true;
}

void ComparePlaneDXF::translateDrawing(double dx, double dy)
{
    DrawingStore& s = store();
    Drawing d = s.drawingOf(this);
    d.translate(dx, dy);
    s.setDrawingOf(this, d);
    parentPlot->replot(QCustomPlot::rpRefreshHint);
}

void ComparePlaneDXF::rotateDrawing(double degrees)
{
    DrawingStore& s = store();
    Drawing d = s.drawingOf(this);
    d.rotate(degrees, tracePoint);
    s.setDrawingOf(this, d);
    parentPlot->replot(QCustomPlot::rpRefreshHint);
}

void ComparePlaneDXF::scaleDrawing(double factor)
{
    DrawingStore& s = store();
    Drawing d = s.drawingOf(this);
    d.scale(factor);
    s.setDrawingOf(this, d);
}
