#pragma once

#include "analisyswidget.h"

// An analysis window that only shows traces it is given, as a contour tab does.
class HoldingTab : public AnalisysWidget
{
public:
    HoldingTab() : AnalisysWidget(QStringLiteral("ИЗМЕРЕНИЯ #1")) {}
    void enterReportMode() override {}
    void leaveReportMode() override {}
    void saveReport(QWidget*) override {}
    void saveData() override {}
};
