#pragma once

#include "measurementreading.h"
#include "selectionstep.h"

#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QString>
#include <QVector>

#include <initializer_list>

class PlotWidget;
class QCPAbstractItem;
class QCPAbstractPlottable;
class QCPItemText;
class QFont;
class QCPDataSelection;
class QMouseEvent;
class ReperPoint;

// Base of every measurement made with the mouse on a contour plot. It keeps the type code, a
// process-wide serial id, the plot, one record per selection step, the last cursor position in
// millimetres, the kept signal connections, the frozen and finished flags, the designation
// shown in report mode and the owned reference points. It follows the plot's mouse moves and
// recalculates on each; the families build their mouse handling from nextStep,
// freezeSelection and finish.
class Measurement : public QObject
{
    Q_OBJECT
public:
    // Connects every plottable the plot holds now (their selection changes fill the records)
    // and the plot's mouse moves, then creates reperPointCount hidden reference points.
    Measurement(int type, PlotWidget* plot, int reperPointCount);
    // Cuts the kept connections, announces every reference point as removed and deletes it
    // (leaving the plot alone when the plot went first).
    ~Measurement() override;

    // --- the operations every family gives (in this order) ---
    virtual QString name() const = 0;
    virtual QString valueText() const = 0;
    virtual double value() const = 0;
    virtual void recalculate() = 0;
    virtual QString groupName() const = 0;
    virtual void setLabelLarge(bool large) = 0;
    virtual void updateLabel() = 0;
    virtual void setupSelectionMarker() {}
    virtual void setHighlighted(bool on) = 0;
    virtual void applySettings() {}
    virtual double nominalValue() const { return 0.0; }
    virtual double deviationFactor() const { return 1.0; }
    // True while the measurement holds a result: by default while its value text is neither
    // empty nor "неизвестно".
    virtual bool hasValue() const;
    // The unit of the value as its text shows it ("мм", "мкм", "°"; "dms" for an angle in
    // degrees, minutes and seconds); empty for a family without a numeric value.
    virtual QString valueUnit() const { return QString(); }
    // Finishes an unfinished measurement whose work stands as it is (a value waiting for its
    // label's placing click: the label stays where it is shown), as the placing click would.
    // False, and nothing changed, when there is no such work: the measurement may be dropped.
    virtual bool finishAsItStands() { return false; }
    // The current value as every view of it reads it (tree row, group mean, status, report).
    MeasurementReading reading() const;
    // What the status bar says of a finished measurement now, in the unit in force: the name,
    // ": " and the reading's text ("Радиус: 1.5000мм"), the name alone without a text.
    virtual QString statusReading() const;

    // The one way an owner deletes a measurement: logs deletionLogLine (read while the object
    // is whole: a family destructor would see only its own class), then deletes it. Null does
    // nothing.
    static void destroy(Measurement* m);
    // "Delete measurment #12 Средняя точка with value: 1.0000; 2.0000мм": the number, the name
    // and the last value as the views show it ("неизвестно" for one dropped before it had one, no
    // value part for a finished element without one, such as a drawing); empty for the
    // levelling, which has no value and logged its turn when made.
    QString deletionLogLine() const;

    int id() const { return measurementId; }
    int type() const { return measurementType; }
    bool isFinished() const { return finished; }
    bool isSelectionFrozen() const { return selectionFrozen; }
    PlotWidget* plot() const { return parentPlot; }
    // False once the plot has been destroyed (its items went with it). A measurement whose
    // plot went first is deleted without touching the plot: every family's destructor removes
    // its items through removeFromPlot, which checks this.
    bool plotAlive() const { return !plotGuard.isNull(); }
    // True when finishing takes a separate click that places the value label.
    bool placesValueLabel() const { return placeValueLabel; }

    // Sends the prompt the constructor left for the status bar (a constructor's own signals reach
    // nobody: the window wires a measurement only after it is built). The manager calls this
    // right after wiring; without one the prompt goes out from the event loop. Once only.
    void announcePrompt();

    void setLabelText(const QString& text) { labelText = text; }
    void clearLabelText() { labelText.clear(); }
    QString designation() const { return labelText; }

    // --- selection records ---
    int selectionCount() const { return selectionSteps.size(); }
    // Record i; null when i is negative or not below the record count.
    SelectionStep* selection(int i);
    const SelectionStep* selection(int i) const;
    // False without records; else true when every record has a plottable.
    bool allStepsSelected() const;
    qint64 currentStepIndex() const { return currentStep; }
    // True when the current record holds a selection: a plottable and at least one data point.
    // A drag that picked no curve (or whose two ends found the same point) leaves it false; such
    // a drag is no step, so the release handlers neither open the next step nor finish on it.
    bool currentStepSelected() const;
    // True when some record holds a selection (a plottable and at least one data point): the
    // measurement has something to measure.
    bool anyStepSelected() const;
    // Starts the next step: appends an empty record and makes it the current one, so the next
    // selection change fills it.
    void nextStep();
    // Later selection changes are ignored.
    void freezeSelection();
    // Finished: every kept connection cut, items unhighlighted, replot.
    void finish();

    // --- cursor ---
    // The last cursor position in millimetres.
    QPointF cursorInMillimetres() const { return cursor; }
    // The cursor in the plot's display unit ("view/axis_unit").
    QPointF cursorInDisplayUnits() const;

    // --- connections ---
    void addConnection(const QMetaObject::Connection& connection);
    void disconnectAll();

    // --- reference points ---
    void createReperPoints(int count);
    // Moves point index (0 … count − 1, the caller keeps to it), shows it and announces it.
    void setReperPoint(int index, QPointF position);
    // Hides the last point, takes it off the list, announces its removal and deletes it;
    // nothing without points.
    void removeLastReperPoint();
    void enableReperPointSelection();
    void disableReperPointSelection();
    const QList<ReperPoint*>& reperPointList() const { return reperPoints; }

    // The id the last measurement of the process took (0 before the first); ids never repeat.
    static int lastIssuedId();
    // Measurements alive in the process.
    static int liveCount();
    // The font of a measurement's value label in report mode ("MS Shell Dlg 2", 20 pt when
    // large, 8 pt otherwise).
    static QFont labelFont(bool large);
    // Report mode on a value label: large sets the report font and keeps the label's own;
    // not large gives the label its own font back exactly, as it was before (a label never
    // made large keeps its font).
    static void setLabelItemLarge(QCPItemText* label, bool large);

signals:
    void measumentChanged();
    void graphDataChanged();
    void reperPointChanged(ReperPoint* pt);
    void reperPointRemoved(ReperPoint* pt);
    void statusText(QString string);
    void measumentFinished();
    void setNewAngleAndCenterRot(double angle, QPointF center_rot);

protected:
    // Removes items the family put on the plot (the plot deletes them). Nothing once the plot is gone (they
    // went with it), for a null pointer, or for one the plot no longer holds. The one way a family's
    // destructor takes its items off the plot.
    void removeFromPlot(std::initializer_list<QCPAbstractItem*> items);
    // The first status text, for a constructor to leave: sent by announcePrompt.
    void setPrompt(const QString& text);

protected slots:
    // The cursor handler: stores the cursor in millimetres, recalculates, replots and
    // announces the change.
    void onMouseMove(QMouseEvent* event);

private slots:
    void graphSelectionChanged(const QCPDataSelection& sel);

protected:
    bool placeValueLabel = true;
    QVector<SelectionStep> selectionSteps;
    qint64 currentStep = 0;
    QString labelText;
    PlotWidget* parentPlot = nullptr;
    QPointF cursor; // millimetres
    int measurementId = 0;
    QList<QMetaObject::Connection> connections;
    bool finished = false;
    bool selectionFrozen = false;
    int measurementType = 0;
    QList<ReperPoint*> reperPoints;

private:
    QPointer<PlotWidget> plotGuard;
    QString pendingPrompt;
    bool promptPending = false;
};
