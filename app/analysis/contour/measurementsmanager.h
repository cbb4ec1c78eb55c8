#pragma once

#include "emeasurements.h"

#include <QList>
#include <QObject>
#include <QPointF>
#include <QString>
#include <QVector>

class AbstractTrace;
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

    void setTraces(const QVector<AbstractTrace*>& shown);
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
    QVector<AbstractTrace*> traces;
    double layFlatAngle = 0.0;
    QPointF layFlatCenter;

public slots:
    void onLeftPress(QMouseEvent* event);
    void recalculateAll();

signals:
    void enableButton(bool enable);
    void measurementChanged(Measurement* m);
    void deleteMeasurement(Measurement* m);
    void statusText(QString status);
    void setNewAngleAndCenterRot(double angle, QPointF center_rot);

private:
    // Drops the unfinished measurement in progress (the window removes its row; one that was
    // not kept is deleted here).
    void dropUnfinishedCurrent();
    bool isKept(Measurement* m) const;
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
};
