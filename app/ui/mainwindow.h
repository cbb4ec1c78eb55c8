#pragma once

#include <QMainWindow>

namespace Ui {
class MainWindow;
}

// The application's main window: one permanent profile tab and one tab per set of
// traces sent for measurement.
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

private:
    Ui::MainWindow* ui;
};
