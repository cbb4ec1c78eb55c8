#include "compareplanedxf.h"

#include "curvepoints.h"
#include "drawingset.h"
#include "drawingstore.h"
#include "dxfreader.h"
#include "emeasurements.h"
#include "filedialogs.h"
#include "logger.h"
#include "plotwidget.h"
#include "reperpoint.h"
#include "threadhandoff.h"

#include <QFile>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QMouseEvent>
#include <QThreadPool>
#include <QTimer>

#include <cmath>

namespace
{

QString askWithDialog(QWidget* parent, const QString& caption, const QString& dir, const QString& filter)
{
    return FileDialogs::openFileName(parent, caption, dir, filter);
}

qint64& fitOnWorkerFrom()
{
    static qint64 work = ComparePlaneDXF::kFitOnWorkerFrom;
    return work;
}

qint64& importOnWorkerFrom()
{
    static qint64 bytes = ComparePlaneDXF::kImportOnWorkerFrom;
    return bytes;
}

// How long a read or fit runs before its progress is shown, and how often it is told then.
constexpr int kProgressAfterMs = 300;
constexpr int kProgressEveryMs = 150;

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

// A drawing read away from the window thread: the file, what the reader made of it and the
// snap points of its entities (mm, as placed), or why it could not be opened.
struct DrawingImportJob {
    QString fileName;
    QString openError;
    DxfImport read;
    QVector<QPointF> snapPoints;
    std::shared_ptr<WorkControl> control = std::make_shared<WorkControl>();

    // Reads the file (any thread; touches nothing but the job).
    void run()
    {
        QFile file(fileName);
        if (!file.open(QIODevice::ReadOnly)) {
            openError = drawingOpenFailure(fileName);
            return;
        }
        // Read in millimetres and kept so (DrawingSet): the display unit only decides where the
        // outlines and the snap points are drawn.
        read = importDrawing(file, 1.0, control.get());
        file.close();
        if (!read.ok() || control->stopped())
            return;
        snapPoints.reserve(read.drawing.size() * 12);
        for (const DrawingEntity& entity : read.drawing.entities)
            snapPoints += entity.reperPoints();
    }
};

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

qint64 ComparePlaneDXF::setImportOnWorkerFrom(qint64 bytes)
{
    const qint64 previous = importOnWorkerFrom();
    importOnWorkerFrom() = bytes;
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
    importing = true;
    importJob = std::make_shared<DrawingImportJob>();
    importJob->fileName = fileName;
    if (QFileInfo(fileName).size() >= importOnWorkerFrom()) {
        startImport();
        return;
    }
    importJob->run();
    // Placed by the work it is, whatever the file's size: a drawing of many entities shows at
    // once and takes its snap points in later pieces of work, so the press costs its parse.
    const bool large = importJob->read.ok() && importJob->read.drawing.size() > kPlaceAtOnceUpTo;
    if (large)
        setPrompt(
            QStringLiteral("Импорт чертежа «%1»… (Esc — отменить)").arg(QFileInfo(fileName).fileName()));
    placeImport(large);
}

void ComparePlaneDXF::startImport()
{
    const std::shared_ptr<DrawingImportJob> job = importJob;
    setPrompt(
        QStringLiteral("Импорт чертежа «%1»… (Esc — отменить)").arg(QFileInfo(job->fileName).fileName()));
    importWatcher = new QFutureWatcher<void>(this);
    importWatcherUsed = true;
    connect(importWatcher, &QFutureWatcher<void>::finished, this, &ComparePlaneDXF::takeImport);
    watchProgress(job->control);
    importWatcher->setFuture(ThreadHandOff::run(QThreadPool::globalInstance(), [job] {
        job->run();
        ThreadHandOff::give(job.get()); // what was read, handed back
    }));
}

void ComparePlaneDXF::takeImport()
{
    if (!importWatcher)
        return;
    importWatcher->disconnect(this);
    importWatcher->deleteLater();
    importWatcher = nullptr;
    ThreadHandOff::take(importJob.get());
    if (!plotAlive())
        return;
    placeImport(true);
}

void ComparePlaneDXF::placeImport(bool inSteps)
{
    const std::shared_ptr<DrawingImportJob> job = importJob;
    if (!job->openError.isEmpty() || !job->read.ok()) {
        refuse(job->fileName, !job->openError.isEmpty() ? job->openError : job->read.error);
        endImport();
        return;
    }
    DrawingStore& drawingStore = store();
    DrawingSet& drawings = drawingStore.drawings();
    drawings.place(id(), job->read.drawing, job->fileName);
    imported = true;
    // Named after its file, so two drawings on a tab (one file imported twice too) read apart.
    measurementName = QStringLiteral("Чертёж ") + drawings.title(id());
    drawingStore.refresh();
    placedScale = drawings.view().perMillimetre;
    snapToMake = std::move(job->snapPoints);
    job->read.drawing = Drawing();
    snapMade = 0;
    if (inSteps) {
        // The drawing shows at once; its snap points follow a share per step.
        parentPlot->replot(QCustomPlot::rpQueuedReplot);
        QTimer::singleShot(0, this, &ComparePlaneDXF::placeSnapPoints);
        return;
    }
    do
        placeSnapPoints();
    while (importing);
}

void ComparePlaneDXF::placeSnapPoints()
{
    if (!importing || !plotAlive())
        return;
    // Made in the view in force now: a unit change meanwhile rescaled those made before.
    const DrawingView& view = store().drawings().view();
    const int end = std::min<int>(snapToMake.size(), snapMade + kSnapPointsPerStep);
    QVector<QPointF> share;
    share.reserve(end - snapMade);
    for (int i = snapMade; i < end; ++i)
        share += view.toView(snapToMake[i], false);
    snapMade = end;
    // The drawing's points share one plottable, made with the first share: an item and a curve
    // for each of them made a drawing of 10^4 entities take many seconds to place and to delete. They are
    // this comparison's own (it selects them for its second click), not the plot's snap points.
    ReperPoint* sibling =
        drawingReperCount > 0 ? reperPoints.value(reperPoints.size() - 1, nullptr) : nullptr;
    const QList<ReperPoint*> points = sibling ? ReperPoint::appendShared(sibling, share)
                                              : ReperPoint::createShared(parentPlot, this, share);
    reperPoints.reserve(reperPoints.size() + points.size());
    for (ReperPoint* p : points)
        reperPoints.append(p);
    drawingReperCount += points.size();
    if (snapMade < snapToMake.size()) {
        QTimer::singleShot(0, this, &ComparePlaneDXF::placeSnapPoints);
        return;
    }
    snapToMake = QVector<QPointF>();
    parentPlot->setSelectionMarkerVisible(true);
    addConnection(connect(parentPlot, &QCustomPlot::mousePress, this, &ComparePlaneDXF::onPress));
    setPrompt(QStringLiteral("Выберите первую точку на трассе"));
    // The drawing is on the plot as soon as it is read, not at the next mouse move (in a piece
    // of work of its own after a read on a pool thread).
    parentPlot->replot(importWatcherUsed ? QCustomPlot::rpQueuedReplot : QCustomPlot::rpRefreshHint);
    endImport();
}

void ComparePlaneDXF::endImport()
{
    importing = false;
    importJob.reset();
    stopWatching();
    emit importEnded();
}

void ComparePlaneDXF::watchProgress(std::shared_ptr<WorkControl> control)
{
    watched = std::move(control);
    progressShown = false;
    if (!progressTimer) {
        progressTimer = new QTimer(this);
        connect(progressTimer, &QTimer::timeout, this, [this] {
            if (!watched)
                return;
            progressShown = true;
            progressTimer->setInterval(kProgressEveryMs);
            // A read is four fifths of an import, the snap points made after it the rest.
            const int permille = watched->permille.load();
            if (!importing)
                emit workProgress(permille / 10);
            else if (snapToMake.isEmpty())
                emit workProgress(permille * 8 / 100);
            else
                emit workProgress(80 + 20 * snapMade / snapToMake.size());
        });
    }
    progressTimer->start(kProgressAfterMs);
}

void ComparePlaneDXF::stopWatching()
{
    watched.reset();
    if (progressTimer)
        progressTimer->stop();
    if (progressShown)
        emit workProgress(-1);
    progressShown = false;
}

ComparePlaneDXF::~ComparePlaneDXF()
{
    // A read or fit still running is stopped and dropped: its task holds only its job, and the
    // watchers go with this object, so nothing comes back.
    if (importJob)
        importJob->control->stop = true;
    if (fitJob)
        fitJob->control->stop = true;
    if (progressShown)
        emit workProgress(-1);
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
    emit statusText(QStringLiteral("Подгонка чертежа к трассе… (Esc или другой инструмент — отменить)"));
    watchProgress(job->control);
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
    stopWatching();
    ThreadHandOff::take(job.get());
    if (!plotAlive())
        return;
    if (DrawingStore* s = DrawingStore::find(parentPlot))
        s->drawings().applyFit(*job);
    endFit();
}

void ComparePlaneDXF::stopFit()
{
    if (!fitJob)
        return;
    // The task ends at its next probe and hands back nothing that is used: the drawing in the
    // store was never touched.
    fitJob->control->stop = true;
    fitJob.reset();
    fitWatcher->disconnect(this);
    fitWatcher->deleteLater();
    fitWatcher = nullptr;
    stopWatching();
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
    // A drawing still coming in is no work that stands: it is dropped (its read stopped when
    // it goes).
    if (importing)
        return false;
    const bool wasFitting = fitJob != nullptr;
    // Both clicks were made but the fit is not in: it stops, and the drawing stays where it was
    // before the second click.
    stopFit();
    // An imported drawing stays where it is, unfitted; a refused import is no work.
    if (finished || !importErrorText.isEmpty() || !store().drawings().contains(id()))
        return false;
    setTraceCurvesSelectable(QCP::stDataRange);
    while (drawingReperCount > 0 && !reperPoints.isEmpty()) {
        --drawingReperCount;
        removeLastReperPoint();
    }
    disableReperPointSelection();
    logger.log(LogLevel::INFO,
               wasFitting ? "Drawing fit cancelled, drawing kept unfitted" : "Drawing kept unfitted");
    finish();
    if (wasFitting) {
        // The fit's status goes: the drawing's own reading takes its place.
        emit statusText(QString());
        parentPlot->replot(QCustomPlot::rpQueuedReplot);
    }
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
