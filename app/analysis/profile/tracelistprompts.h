#pragma once

#include <QPoint>
#include <QString>

#include <functional>

class QAction;
class QDialog;
class QMenu;
class QWidget;

// Everything the trace list, its join dialog and its menus ask the operator or the desktop,
// in one place: the defaults show the real boxes, menus and dialogs; tests replace them.
struct TraceListPrompts {
    // A warning box with an Ok button.
    std::function<void(QWidget* parent, const QString& title, const QString& text)> warning;
    // A question with two buttons; true for `yes`, false for `no` or a closed box.
    std::function<bool(QWidget* parent, const QString& title, const QString& text, const QString& yes,
                       const QString& no)>
        ask;
    // The overlap of a join in mm (0.01 … 1000, 2 decimals, starting at 10); false on cancel.
    std::function<bool(QWidget* parent, double* overlapMm)> askOverlap;
    // Runs a context menu at a global position; the chosen action or null.
    std::function<QAction*(QMenu* menu, const QPoint& globalPos)> execMenu;
    // Runs a modal dialog; its result code.
    std::function<int(QDialog* dialog)> execDialog;
    // Opens the desktop's file manager at a file's folder; false when no opener is available.
    std::function<bool(const QString& filePath)> showInFileManager;

    // The real boxes, menus, dialogs and the desktop's file manager.
    static TraceListPrompts standard();
};
