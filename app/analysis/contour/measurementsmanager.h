#pragma once

#include "emeasurements.h"

#include <displayunit.h>

#include <QList>
#include <QObject>
#include <QPointF>
#include <QString>
#include <QVector>

class AbstractTrace;
class ComparePlaneDXF;
class Measurement;
class PlotWidget;
class QMouseEvent;
class QWidget;
class ReperPointController;

// The measurements of one contour window: the active tool, the factory run by a left press on
// the plot, the wiring of every new measurement, keeping and deleting measurements, their
// recalculation after the trace data changed, the reference-point controller, the pairing of
// finished geometry elements and the equidistant lines.
class MeasurementsManager : public QObject
{
    Q_OBJECT

public:
    // `window` is the parent of the dialogs some tools open.
    MeasurementsManager(PlotWidget* plot, QWidget* window);
    ~MeasurementsManager() override;

    void setTraces(const QVector<const AbstractTrace*>& shown);
    void setMode(int type, bool keep, bool snap, const QString& parameter);
    void createMeasurement(QWidget* window);
    void connectMeasurement();
    Measurement* findMeasurement(int id) const;
    void removeMeasurement(int id);

    void pairFinishedMeasurement();
    void pairGeometry(Measurement* other, Measurement* current);
    void addEquidistant(int id, int type, double distance);

    int currentTool() const { return tool; }
    Measurement* current() const { return currentMeasurement; }
    const QList<Measurement*>& kept() const { return measurements; }
    ReperPointController* controller() const { return reperPointController; }
    PlotWidget* plot() const { return parentPlot; }

    int traceCount = 0;
    QVector<const AbstractTrace*> traces;
    double layFlatAngle = 0.0;
    QPointF layFlatCenter;

    // The one path of every change that can move the kept measurements' values (levelling,
    // the display unit and other settings, a reference drawing gone, the traces reprocessed):
    // each is recalculated in list order (taking the settings first when `settingsChanged`)
    // and announced through measurementChanged, so every view reads its new value; the status
    // bar shows the current reading of the measurement that spoke last when it is finished (a
    // text of another unit that nobody can say again is cleared); then replot.
    void refreshAll(bool settingsChanged);
    // refreshAll in steps, each its own piece of work: refreshOne for each kept measurement
    // (by id: one removed meanwhile is passed over), then finishRefresh.
    void refreshOne(int id, bool settingsChanged);
    void finishRefresh();

    // Esc: stops a drawing's import (the comparison goes) or its fit (the drawing stays where it
    // was before the second click, unfitted). False when no such work runs.
    bool stopRunningWork();

public slots:
    void onLeftPress(QMouseEvent* event);
    // A left release that leaves a range tool's measurement without any selected stretch (a
    // click, a drag that caught no curve) drops it: it measured nothing, so no row and nothing
    // in the protocol. Runs before the measurement's own release handler.
    void onLeftRelease(QMouseEvent* event);
    // refreshAll without new settings (a measurement changed the trace data: levelling).
    void recalculateAll();

signals:
    void enableButton(bool enable);
    void measurementChanged(Measurement* m);
    void deleteMeasurement(Measurement* m);
    void statusText(QString status);
    void setNewAngleAndCenterRot(double angle, QPointF center_rot);
    // A drawing file was not imported: the text names the file and why.
    void drawingRefused(QString text);
    // The progress of a drawing's read or fit in per cent; -1 once none runs.
    void workProgress(int percent);

private:
    // At a tool change: finishes the unfinished measurement in progress where its work stands
    // (Measurement::finishAsItStands) and keeps it; else logs and drops it.
    void settleUnfinishedCurrent();
    // Drops the unfinished measurement in progress (the window removes its row; one that was
    // not kept is deleted here).
    void dropUnfinishedCurrent();
    bool isKept(Measurement* m) const;
    // A drawing read on a worker was placed or refused.
    void drawingImportEnded(ComparePlaneDXF* comparison);
    // True while this window's plot holds an imported drawing with elements.
    bool plotHasDrawing() const;

    QList<Measurement*> measurements;
    Measurement* currentMeasurement = nullptr;
    ReperPointController* reperPointController = nullptr;
    int tool = M_NONE;
    bool keepMeasurement = false;
    QString toolParameter;
    PlotWidget* parentPlot = nullptr;
    QWidget* window = nullptr;
    // The status bar's text now: what `m` reads ("Радиус: 1.5000мм", the name alone for an
    // element without a value).
    static QString readingStatus(Measurement* m);
    void showStatus(int speaker, const QString& text);

    // The measurement whose status text was shown last (0: a tool's prompt, nobody's), that
    // text and the unit it was written in.
    int statusSpeaker = 0;
    QString lastStatus;
    DisplayUnit statusUnit;
};
