#pragma once

#include <QDialog>

class QLabel;
class QProgressBar;

// Frameless modal dialog that shows the progress of a longer instrument operation (the search
// for the surface maximum, the sensor calibration). Built on the instrument panel, it follows
// the panel's setStatusProgressBar signal and closes itself when the operation completes.
class ProgressBar : public QDialog
{
    Q_OBJECT
public:
    // When parent is the instrument panel, its progress signal drives the dialog.
    explicit ProgressBar(QWidget* parent = nullptr);

    // Shows one progress step; reaching maxValue closes the dialog 500 ms later, so the
    // full bar stays visible for a moment.
    void showStatus(int status, int maxValue, const QString& processName, const QString& statusName);

    QLabel* statusNameLabel;
    QLabel* processNameLabel;
    QProgressBar* progressBar;

private:
    bool m_closing = false;
};
