#pragma once

#include "traceref.h"

#include <QDialog>
#include <QList>
#include <QMessageBox>

#include <functional>

class ContourAnalisisWidget;

// "Калибровка": hosts a contour window in calibration mode. It closes by the window's save,
// save as and discard (closeDialogCalibration), or, when nothing is left unsaved, by Escape and
// the close button; with unsaved changes those ask whether to save them first.
class DialogCalibration : public QDialog
{
    Q_OBJECT
public:
    explicit DialogCalibration(QWidget* parent = nullptr);

    void setWidget(ContourAnalisisWidget* window);
    ContourAnalisisWidget* widget() const { return m_window; }

    // The unsaved-changes question; true for "Сохранить", false for "Не сохранять" (also
    // Escape and closing the box). Tests replace it.
    using SaveQuestion = std::function<bool()>;
    static SaveQuestion askSaveChanges;

public slots:
    void reject() override;

private:
    ContourAnalisisWidget* m_window = nullptr;
};

// Opens the calibration dialog over `traces` modally with `parent`, sized to 70 % of the
// screen's available area; nothing without traces. The shell's dialogs reach it through their
// service entry.
void openContourCalibrationDialog(QWidget* parent, const QList<TraceRef>& traces);

// Called with the dialog just before it runs (tests drive it from here); empty by default.
extern std::function<void(DialogCalibration*)> calibrationDialogOpened;
