/*
 * Builds the progress dialog from three rows: process name, bar and status. When the parent is the
 * instrument panel, the panel's progress signal feeds showStatus, and the final step closes the
 * dialog shortly afterwards.
 */
#include "progressbar.h"

#include "devicecontrolwidget.h"

#include <QLabel>
#include <QProgressBar>
#include <QTimer>
#include <QVBoxLayout>

namespace
{
const int closeDelayMs = 500;
}

ProgressBar::ProgressBar(QWidget* parent)
    : QDialog(parent), statusNameLabel(new QLabel(this)), processNameLabel(new QLabel(this)),
      progressBar(new QProgressBar(this))
{
    resize(325, 100);
    statusNameLabel->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    processNameLabel->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(processNameLabel);
    layout->addWidget(progressBar);
    layout->addWidget(statusNameLabel);
    setLayout(layout);

    // qobject_cast gives null for any other parent, which leaves the dialog to direct showStatus
    // calls.
    if (auto* panel = qobject_cast<DeviceControlWidget*>(parent)) {
        connect(panel, &DeviceControlWidget::setStatusProgressBar, this,
                [this](int status, int maxValue, QString processName, QString statusName) {
                    showStatus(status, maxValue, processName, statusName);
                });
    }
}

void ProgressBar::showStatus(int status, int maxValue, const QString& processName, const QString& statusName)
{
    processNameLabel->setText(processName);
    progressBar->setRange(0, maxValue);
    progressBar->setValue(status);
    statusNameLabel->setText(statusName);
    // m_closing keeps repeated final steps from arming several close timers. For example, two
    // 100-of-100 steps within 500 ms schedule a single close.
    if (status == maxValue && !m_closing) {
        // A timer rather than a sleep keeps the window painted and responsive meanwhile.
        m_closing = true;
        // The timer's context is this dialog, so it is dropped if the dialog is destroyed first.
        QTimer::singleShot(closeDelayMs, this, [this]() {
            m_closing = false;
            close();
        });
    }
}
