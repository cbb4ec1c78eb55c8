#include "compareplanedxf.h"

#include "curvepoints.h"
#include "drawingset.h"
#include "drawingstore.h"
#include "dxfreader.h"
#include "emeasurements.h"
#include "logger.h"
#include "plotwidget.h"
#include "reperpoint.h"
#include "threadhandoff.h"

#include <QFile>
#include <QFileDialog>
#include <QFutureWatcher>
#include <QMouseEvent>
#include <QThreadPool>

#include <cmath>

namespace
{

QString askWithDialog(QWidget* parent, const QString& caption, const QString& dir, const QString& filter)
{
    return QFileDialog::getOpenFileName(parent, caption, dir, filter);
}

qint64& fitOnWorkerFrom()
{
    static qint64 work = ComparePlaneDXF::kFitOnWorkerFrom;
    return work;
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

qint64 ComparePlaneDXF::setFitOnWorkerFrom(qint64 work)
{
    const qint64 previous = fitOnWorkerFrom();
    fitOnWorkerFrom() = work;
    return previous;
}

ComparePlaneDXF::ComparePlaneDXF(QWidget* parent, PlotWidget* plot, int curveCount)
    : ComparePlaneMeasurement(M_COMPARE_PLANE_DXF, plot, measurementTypeName(M_COMPARE_PLANE_DXF),
                              curveCount),
      traceCurveCount(curveCount)
{
    const QString fileName = currentChooser()(parent, QStringLiteral("Импортировать чертёж"), QString(),
                                              QStringLiteral("Чертёж (*.dxf)"));
    if (fileName.isEmpty())
        return; // cancelled: nothing imported, nothing to tell
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        refuse(fileName, drawingOpenFailure(fileName));
        return;
    }
    // Read in millimetres and kept so (DrawingSet): the display unit only decides where the
    // outlines and the snap points are drawn.
    const DxfImport read = importDrawing(file, 1.0);
    file.close();
    if (!read.ok()) {
        refuse(fileName, read.error);
        return;
    }

    DrawingStore& drawingStore = store();
    DrawingSet& drawings = drawingStore.drawings();
    drawings.place(id(), read.drawing, fileName);
    imported = true;
    // Named after its file, so two drawings on a tab (one file imported twice too) read apart.
    measurementName = QStringLiteral("Чертёж ") + drawings.title(id());
    drawingStore.refresh();
    placedScale = drawings.view().perMillimetre;
    QVector<QPointF> snapPoints;
    snapPoints.reserve(read.drawing.size() * 13);
    for (const DrawingEntity& entity : read.drawing.entities)
        for (const QPointF& p : entity.reperPoints())
            snapPoints += drawings.view().toView(p, false);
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
    // A fit still running is dropped: its task holds only the job, and the watcher goes with
    // this object, so nothing comes back.
    if (fitWatcher)
        fitWatcher->cancel();
    if (!plotAlive())
        return; // the store and its items went with the plot
    // Only this comparison's drawing goes: another drawing of the plot stays with its row.
    if (DrawingStore* s = DrawingStore::find(parentPlot))
        s->removeOwner(id());
}

DrawingStore& ComparePlaneDXF::store() const
{
    return DrawingStore::forPlot(parentPlot);
}

void ComparePlaneDXF::refuse(const QString& fileName, const QString& why)
{
    importErrorText = drawingRefusalText(fileName, why);
    logger.log(LogLevel::ERROR, ("Can't import drawing " + fileName + ": " + why).toStdString());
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
        while (drawingReperCount > 0 && !reperPoints.isEmpty()) {
            --drawingReperCount;
            removeLastReperPoint();
        }
        const QVector<QPointF> trace =
            curvePoints(parentPlot->curveCount() > 0 ? parentPlot->curve(0) : nullptr);
        if (trace.isEmpty()) {
            translateDrawing(tracePoint.x() - key, tracePoint.y() - value);
            endFit();
            return;
        }
        DrawingSet& drawings = store().drawings();
        auto job =
            std::make_shared<DrawingFitJob>(drawings.prepareFit(id(), tracePoint, drawingPoint, trace));
        if (job->valid && job->work() >= fitOnWorkerFrom()) {
            startFitOnWorker(std::move(job));
            return;
        }
        DrawingSet::runFit(*job);
        drawings.applyFit(*job);
        endFit();
    }
}

void ComparePlaneDXF::startFitOnWorker(std::shared_ptr<DrawingFitJob> job)
{
    fitJob = job;
    fitWatcher = new QFutureWatcher<void>(this);
    connect(fitWatcher, &QFutureWatcher<void>::finished, this, &ComparePlaneDXF::takeFitResult);
    fitWatcher->setFuture(ThreadHandOff::run(QThreadPool::globalInstance(), [job] {
        DrawingSet::runFit(*job);
        ThreadHandOff::give(job.get()); // the fitted copy, handed back
    }));
}

void ComparePlaneDXF::takeFitResult()
{
    if (!fitJob)
        return;
    const std::shared_ptr<DrawingFitJob> job = std::move(fitJob);
    fitJob.reset();
    fitWatcher->disconnect(this);
    fitWatcher->deleteLater();
    fitWatcher = nullptr;
    ThreadHandOff::take(job.get());
    if (!plotAlive())
        return;
    if (DrawingStore* s = DrawingStore::find(parentPlot))
        s->drawings().applyFit(*job);
    endFit();
}

void ComparePlaneDXF::endFit()
{
    store().refresh();
    parentPlot->replot(QCustomPlot::rpRefreshHint);
    emit statusText(QString());
    disableReperPointSelection();
    finish();
    emit measumentFinished();
}

void ComparePlaneDXF::recalculate()
{
    DrawingStore* s = DrawingStore::find(parentPlot);
    if (!s || !s->drawings().contains(id()))
        return;
    // The drawing is kept in millimetres and drawn in the view in force; what this comparison
    // holds in the display unit follows: the clicked points and the snap points of a drawing
    // not yet fitted.
    s->refresh();
    const double perMillimetre = s->drawings().view().perMillimetre;
    const double factor = perMillimetre / placedScale;
    if (!std::isfinite(factor) || factor == 0 || factor == 1)
        return;
    placedScale = perMillimetre;
    tracePoint *= factor;
    drawingPoint *= factor;
    const int n = reperPoints.size();
    for (int i = n - drawingReperCount; i < n; ++i)
        if (ReperPoint* p = reperPoints.value(i, nullptr))
            p->setPosition(p->position() * factor);
}

bool ComparePlaneDXF::finishAsItStands()
{
    if (fitJob) {
        // Both clicks were made: the fit is the operator's, so it is waited for.
        fitWatcher->waitForFinished();
        takeFitResult();
        return true;
    }
    // An imported drawing stays where it is, unfitted; a refused import is no work.
    if (finished || !importErrorText.isEmpty() || !store().drawings().contains(id()))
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
    if (fitJob)
        return; // the fit in progress would overwrite the move
    DrawingStore& s = store();
    Drawing d = s.drawingOf(id());
    d.translate(dx, dy);
    s.setDrawingOf(id(), d);
    parentPlot->replot(QCustomPlot::rpRefreshHint);
}

void ComparePlaneDXF::rotateDrawing(double degrees)
{
    if (fitJob)
        return; // the fit in progress would overwrite the move
    DrawingStore& s = store();
    Drawing d = s.drawingOf(id());
    d.rotate(degrees, tracePoint);
    s.setDrawingOf(id(), d);
    parentPlot->replot(QCustomPlot::rpRefreshHint);
}

void ComparePlaneDXF::scaleDrawing(double factor)
{
    if (fitJob)
        return; // the fit in progress would overwrite the move
    DrawingStore& s = store();
    Drawing d = s.drawingOf(id());
    d.scale(factor);
    s.setDrawingOf(id(), d);
    parentPlot->replot(QCustomPlot::rpRefreshHint);
}
