#pragma once

#include "traceref.h"

#include <QList>
#include <QVector>

#include <functional>

class AnalisysWidget;
class Device;
class QWidget;

// What the shell's dialogs reach in the windows above them: the instrument and the dialogs
// owned by the analysis layer. The main window fills these in; an empty entry means the
// service is not there (no instrument panel, no calibration window) and the dialog does nothing.
struct ShellServices {
    // The instrument panel's Device (the one of the application), or null.
    std::function<Device*()> device;
    // Opens the contour calibration dialog modally on the traces, with `parent` as parent.
    std::function<void(QWidget* parent, const QList<TraceRef>& traces)> openContourCalibration;
    // Opens the parameter choice dialog modally with `parent` as parent.
    std::function<void(QWidget* parent)> openParamsDialog;
    // Creates the contour window (normal mode) of a new measurement tab showing `traces`;
    // `mainWindow` is the parent argument. Without it no measurement tab can be opened.
    std::function<AnalisysWidget*(QWidget* mainWindow, const QVector<TraceRef>& traces)> createContourWindow;
};

ShellServices& shellServices();
