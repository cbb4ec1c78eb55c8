#pragma once

#include <QDialog>
#include <QString>

class Device;
class QTimer;

namespace Ui
{
class TermiteDialog;
}

// A small terminal on the instrument's port for service work: shows everything the instrument
// sends (as text, refreshed every 100 ms) and sends typed lines unchanged but for line breaks.
// The Device's reader keeps decoding the stream meanwhile.
class TermiteDialog : public QDialog
{
    Q_OBJECT
public:
    TermiteDialog(QWidget* parent, Device* device);
    ~TermiteDialog() override;

    Ui::TermiteDialog* form() const { return ui; }

private:
    void flush();
    void send();
    void pause();
    void resume();

    Device* m_device;
    QString m_buffer;
    QTimer* m_flushTimer;
    Ui::TermiteDialog* ui;
    bool m_running = true;
};
