#include "closeguard.h"

#include "closingcheck.h"
#include "profilesession.h"

#include <QEvent>
#include <QWidget>

CloseGuard::CloseGuard(ProfileSession& session, QObject* parent) : QObject(parent), m_session(session) {}

void CloseGuard::watch(QWidget* top)
{
    if (top == m_top)
        return;
    if (m_top)
        m_top->removeEventFilter(this);
    m_top = top;
    if (top)
        top->installEventFilter(this);
}

bool CloseGuard::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_top && event->type() == QEvent::Close) {
        // The gate's prompts are the window's: every failure is shown before this goes on.
        m_session.waitForWrites();
        // Work that exists only in the window is not dropped unasked; "no" keeps everything open.
        if (!m_askedByShell && !confirmClosing(m_session.store(), m_session.gate())) {
            event->ignore();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}
