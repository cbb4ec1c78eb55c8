#pragma once

#include <QProgressBar>

// The instrument panel's vertical console bar with a red mark across its middle,
// so the operator sees at a glance whether the console is above or below half range.
class MarkedProgressBar : public QProgressBar
{
    Q_OBJECT
public:
    explicit MarkedProgressBar(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
