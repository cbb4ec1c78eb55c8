#include "mainwindow.h"
#include "ui_mainwindow.h"

#include "logger.h"

#include <QTabBar>

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent), ui(new Ui::MainWindow)
{
    ui->setupUi(this);
    // The profile tab stays for the whole run: no close button.
    ui->tabWidget->tabBar()->setTabButton(0, QTabBar::RightSide, nullptr);
    ui->tabWidget->tabBar()->setTabButton(0, QTabBar::LeftSide, nullptr);
    logger.log(LogLevel::INFO, "Start Programm");
}

MainWindow::~MainWindow()
{
    logger.log(LogLevel::INFO, "End programm");
    delete ui;
}
