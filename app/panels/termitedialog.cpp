/*
 * Gives a raw terminal to the instrument. Text typed into the entry is sent unchanged through the
 * Device and echoed to the display. Rows from the device are collected in a buffer, which a 100 ms
 * timer appends to the display in batches. Stop and Start switch whether incoming rows are kept;
 * rows that arrive while stopped are dropped, not buffered.
 */
#include "termitedialog.h"

#include "device.h"
#include "ui_termitedialog.h"

#include <QScrollBar>
#include <QTextCursor>
#include <QTimer>

namespace
{
const int flushIntervalMs = 100;
}

TermiteDialog::TermiteDialog(QWidget* parent, Device* device)
    : QDialog(parent), m_device(device), m_flushTimer(new QTimer(this)), ui(new Ui::TermiteDialog)
{
    ui->setupUi(this);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    ui->startPushButton->setEnabled(false);
    ui->displayPlainTextEdit->setReadOnly(true);

    m_flushTimer->setInterval(flushIntervalMs);
    connect(m_flushTimer, &QTimer::timeout, this, &TermiteDialog::flush);
    m_flushTimer->start();

    if (m_device) {
        // Rows are only appended to the buffer here, so a burst of rows costs one display insert
        // per timer tick.
        connect(m_device, &Device::rowDataFromDevice, this, [this](QString data) {
            if (m_running)
                m_buffer.append(data);
        });
    }
    connect(ui->enterPushButton, &QPushButton::released, this, &TermiteDialog::send);
    // A newline, whether typed or pasted, presses Enter, so Return sends the text.
    connect(ui->enterTextEdit, &QTextEdit::textChanged, this, [this]() {
        if (ui->enterTextEdit->toPlainText().contains(QLatin1Char('\n')))
            ui->enterPushButton->click();
    });
    connect(ui->stopPushButton, &QPushButton::released, this, &TermiteDialog::pause);
    connect(ui->startPushButton, &QPushButton::released, this, &TermiteDialog::resume);
    connect(ui->clearPushButton, &QPushButton::released, ui->displayPlainTextEdit, &QPlainTextEdit::clear);
}

TermiteDialog::~TermiteDialog()
{
    m_flushTimer->stop();
    m_flushTimer->deleteLater();
    delete ui;
}

void TermiteDialog::flush()
{
    if (m_buffer.isEmpty())
        return;
    QPlainTextEdit* display = ui->displayPlainTextEdit;
    // The cursor is moved to the end first, because a click in the display could have placed it
    // elsewhere.
    display->moveCursor(QTextCursor::End);
    display->insertPlainText(m_buffer);
    display->verticalScrollBar()->setValue(display->verticalScrollBar()->maximum());
    m_buffer.clear();
}

void TermiteDialog::send()
{
    QString text = ui->enterTextEdit->toPlainText();
    if (text.isEmpty())
        return;
    if (m_device)
        m_device->sendRawText(text);
    // Only the echo gets a line break; for example, "M1" is sent as is but shown as "M1\n".
    if (!text.contains(QLatin1Char('\n')))
        text.append(QLatin1Char('\n'));
    QPlainTextEdit* display = ui->displayPlainTextEdit;
    display->insertPlainText(text);
    display->verticalScrollBar()->setValue(display->verticalScrollBar()->maximum());
    // Clearing fires textChanged again, but empty text has no newline, so no second send follows.
    ui->enterTextEdit->clear();
}

void TermiteDialog::pause()
{
    ui->stopPushButton->setEnabled(false);
    ui->startPushButton->setEnabled(true);
    m_running = false;
}

void TermiteDialog::resume()
{
    ui->stopPushButton->setEnabled(true);
    ui->startPushButton->setEnabled(false);
    m_running = true;
}
