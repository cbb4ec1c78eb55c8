/*
 * Gives the tab widget a TabNameBar, installed when it is constructed.
 */
#include "maintabwidget.h"

#include "tabnamebar.h"

MainTabWidget::MainTabWidget(QWidget* parent) : QTabWidget(parent)
{
    setTabBar(new TabNameBar(this));
}
