#pragma once

#include "compareplanemeasurement.h"

#include <QPointF>

#include <qcustomplot.h>

#include <workcontrol.h>

#include <functional>
#include <memory>

class QMouseEvent;
class QTimer;
class QWidget;
class DrawingStore;
struct DrawingFitJob;
struct DrawingImportJob;
template <typename T> class QFutureWatcher;

// "Чертёж DXF": lays a DXF drawing over the trace. The operator picks the file, clicks a trace
// point and then the corresponding point of the drawing; the drawing is moved onto the trace
// point, then turned and shifted until the sum of the trace points' distances to it is as
// small as the search makes it. The drawing lives in the drawings the plot's DrawingStore shows
// (the contour session's, in millimetres) under this comparison's id; the deviation from a
// drawing reads it there; destroying the measurement removes it. Once imported it is called
// after its file ("Чертёж «plate.dxf»", numbered from the second import of a name on: "Чертёж
// «plate.dxf» (2)", DrawingSet::title).
//
// The file is read on a pool thread, the status saying so ("Импорт чертежа «plate.dxf»…"); the
// drawing is then placed and its snap points made on the window thread a share at a time, so the
// window stays free while a drawing of 10^5 entities comes in. Until then (`isImporting`) the
// comparison takes no clicks; `importEnded` tells when it is placed or refused.
//
// A fit of a large drawing to a long trace (more work than `kFitOnWorkerFrom`) runs on a pool
// thread, the status saying so: until its result is put in place on the window thread the
// drawing stays where it was, the measurement is not finished, further clicks are ignored and the
// drawing is not moved (translateDrawing and the like do nothing). Deleting the measurement
// meanwhile drops the result; keeping it as it stands (a tool change, Esc) stops the fit and
// keeps the drawing where it was before the second click, unfitted. No road waits for the fit.
//
// A long read or fit (`workProgress`) reports its progress in per cent from its first 0.3 s on,
// and -1 once it is over.
//
// A file that cannot be read, that is damaged or that holds nothing to draw imports nothing:
// `importError` names the file and why (the line to blame among it), the log says the same, and
// the measurement takes no clicks; its owner tells the operator and drops it.
class ComparePlaneDXF : public ComparePlaneMeasurement
{
    Q_OBJECT
public:
    // Asks for the drawing file: parent, caption, start directory, filter; an empty name
    // when cancelled.
    using FileChooser = std::function<QString(QWidget* parent, const QString& caption, const QString& dir,
                                              const QString& filter)>;

    ComparePlaneDXF(QWidget* parent, PlotWidget* plot, int curveCount);
    // Empties the plot's drawing store, removing its items from the plot.
    ~ComparePlaneDXF() override;

    // Replaces the file dialog of every drawing comparison (tests answer it); an empty
    // function restores the dialog. Returns the previous chooser.
    static FileChooser setFileChooser(FileChooser chooser);

    // The drawing stays in millimetres and is drawn again in the view in force; the clicked
    // points and, before the fit, the snap points follow a change of the display unit.
    void recalculate() override;

    // 0 before the first click, 1 before the second, 2 once fitted.
    int stepIndex() const { return step; }
    QPointF tracePointAt() const { return tracePoint; }
    QPointF drawingPointAt() const { return drawingPoint; }
    int drawingReperPointCount() const { return drawingReperCount; }
    // Why the drawing was not imported, naming the file; empty after a good import or a
    // cancelled file dialog.
    QString importError() const { return importErrorText; }
    // True once a drawing was read and placed (not for a cancelled dialog or a refused file).
    bool isImported() const { return imported; }
    // True from the file's choice until the drawing is placed with its snap points or refused.
    bool isImporting() const { return importing; }

    // Keeps an imported drawing that is not yet fitted where it is (its snap points go); one
    // being fitted has its fit stopped and stays where it was before the second click. A drawing
    // still being imported is no work that stands (false: it is dropped, its read stopped).
    bool finishAsItStands() override;

    // Entities times trace points from which the fit runs on a pool thread: below it a fit takes
    // a few milliseconds on the window thread.
    static constexpr qint64 kFitOnWorkerFrom = 1000000;
    // Replaces that threshold for every drawing comparison (tests send small fits to the
    // worker); returns the previous one.
    static qint64 setFitOnWorkerFrom(qint64 work);
    // True from the second click until the fit run on a pool thread is in place (or stopped).
    bool isFitting() const { return fitJob != nullptr; }
    // Snap points made in one piece of the window thread's work while a drawing is placed.
    static constexpr int kSnapPointsPerStep = 20000;
    // A drawing read on the window thread (a small file) of more entities than this is placed
    // as a drawing read on the pool is: shown at once, its snap points in later pieces of work.
    static constexpr int kPlaceAtOnceUpTo = 1000;
    // File size (bytes) from which the drawing is read on a pool thread: a smaller file (some
    // 5000 entities) is read and placed at once within a few milliseconds.
    static constexpr qint64 kImportOnWorkerFrom = 400000;
    // Replaces that threshold for every drawing comparison (tests send small files to the
    // worker); returns the previous one.
    static qint64 setImportOnWorkerFrom(qint64 bytes);

    // Transformations of this comparison's drawing, items refreshed.
    void translateDrawing(double dx, double dy);
    void rotateDrawing(double degrees);
    void scaleDrawing(double factor);

signals:
    // The import is over: the drawing is placed (isImported) or refused (importError).
    void importEnded();
    // The progress of a long read or fit in per cent; -1 when none runs any more.
    void workProgress(int percent);

private:
    void onPress(QMouseEvent* event);
    void startImport();
    void takeImport();
    // The read job's result put in place: refused, or the drawing placed and its snap points
    // made (a share now and the rest in later steps when `inSteps`).
    void placeImport(bool inSteps);
    // Makes the next share of the snap points; the last one ends the import.
    void placeSnapPoints();
    void endImport();
    void startFitOnWorker(std::shared_ptr<DrawingFitJob> job);
    // Puts the worker's fit in place (once, when its task has ended).
    void takeFitResult();
    // Stops the fit in progress and forgets it: the drawing stays where it was.
    void stopFit();
    void endFit();
    // The progress of the work in `control` told from its first 0.3 s on, until stopWatching.
    void watchProgress(std::shared_ptr<WorkControl> control);
    void stopWatching();
    void refuse(const QString& fileName, const QString& why);
    void setTraceCurvesSelectable(QCP::SelectionType type);
    DrawingStore& store() const;

    int traceCurveCount = 0;
    quint16 step = 0;
    int traceIndex = 0;
    int drawingReperCount = 0;
    double placedScale = 0; // display units per mm of the clicked and snap points
    QPointF tracePoint;
    QPointF drawingPoint;
    QString importErrorText;
    bool imported = false;
    bool importing = false;
    // The read on a pool thread, while it runs, then the snap points (mm) still to make. The
    // task holds the job too, so it never reads anything of this object.
    std::shared_ptr<DrawingImportJob> importJob;
    QFutureWatcher<void>* importWatcher = nullptr; // a child: it goes with this object
    bool importWatcherUsed = false;                // the file was read on a pool thread
    QVector<QPointF> snapToMake;
    int snapMade = 0;
    // The fit on a pool thread, while it runs; the task holds the job too.
    std::shared_ptr<DrawingFitJob> fitJob;
    QFutureWatcher<void>* fitWatcher = nullptr; // a child: it goes with this object
    // The work whose progress is told, and the timer that tells it.
    std::shared_ptr<WorkControl> watched;
    QTimer* progressTimer = nullptr;
    bool progressShown = false;
};
