/*
 * Shows the profile window's message boxes, two-button questions and save dialog. Each one holds a
 * scoped KeyFilterPause, so the key filter's signals are blocked only while the box runs its own
 * event loop. The filter gets its earlier state back when the function returns.
 */
#include "profileboxes.h"

#include "filedialogs.h"

#include <QFileDialog>
#include <QPushButton>

namespace
{

// Blocks the keyboard filter's signals while a box is open and gives it back the state it had.
class KeyFilterPause
{
public:
    explicit KeyFilterPause(QObject* filter) : m_filter(filter)
    {
        // blockSignals returns the previous state, so a pause nested in another restores "blocked"
        // instead of unblocking the outer one.
        if (m_filter)
            m_wasBlocked = m_filter->blockSignals(true);
    }
    ~KeyFilterPause()
    {
        if (m_filter)
            m_filter->blockSignals(m_wasBlocked);
    }
    KeyFilterPause(const KeyFilterPause&) = delete;
    KeyFilterPause& operator=(const KeyFilterPause&) = delete;

private:
    QObject* m_filter;
    bool m_wasBlocked = false;
};

} // namespace

namespace ProfileBoxes
{

void show(QWidget* parent, QObject* keys, QMessageBox::Icon icon, const QString& title, const QString& text)
{
    KeyFilterPause pause(keys);
    QMessageBox box(icon, title, text, QMessageBox::Ok, parent);
    box.exec();
}

bool ask(QWidget* parent, QObject* keys, const QString& title, const QString& text, const QString& yes,
         const QString& no)
{
    KeyFilterPause pause(keys);
    QMessageBox box(QMessageBox::Question, title, text, QMessageBox::NoButton, parent);
    QPushButton* yesButton = box.addButton(yes, QMessageBox::AcceptRole);
    // The `no` button is the default, so Enter answers no.
    box.setDefaultButton(box.addButton(no, QMessageBox::RejectRole));
    box.exec();
    // Any outcome other than a click on the `yes` button returns false, closing the box included.
    return box.clickedButton() == yesButton;
}

QString savePath(QWidget* parent, QObject* keys, const QString& caption, const QString& suggested,
                 const QString& filter)
{
    KeyFilterPause pause(keys);
    // No overwrite question here; what happens to an existing file is left to the caller.
    return FileDialogs::saveFileName(parent, caption, suggested, filter, QFileDialog::DontConfirmOverwrite);
}

} // namespace ProfileBoxes
