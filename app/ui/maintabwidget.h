#pragma once

#include <QTabWidget>

// The main window's tab widget: its bar is a TabNameBar (the number of a measurement tab stays in
// sight however many share the bar).
class MainTabWidget : public QTabWidget
{
    Q_OBJECT
public:
    explicit MainTabWidget(QWidget* parent = nullptr);
};
