#include "keyreceiver.h"

#include <QAbstractButton>
#include <QDebug>
#include <QKeyEvent>

namespace
{
const char* const mainWindowObjectName = "MainWindowWindow";
}

KeyReceiver::KeyReceiver() : QObject(nullptr) {}

bool KeyReceiver::isTriggerKey(int key)
{
    return key == Qt::Key_Return || key == Qt::Key_Space;
}

void KeyReceiver::setKeyMap(const QMap<int, QAbstractButton*>& map)
{
    releaseHeldButtons();
    m_keyMap = map;
}

void KeyReceiver::raise(int key, bool emitReleased)
{
    m_held.remove(key);
    QAbstractButton* button = m_keyMap.value(key, nullptr);
    if (!button)
        return;
    // A button disabled while held was already raised by Qt, which emitted released().
    const bool wasDown = button->isDown();
    button->setDown(false);
    if (emitReleased && wasDown)
        emit button->released();
}

void KeyReceiver::releaseHeldButtons()
{
    const QList<int> keys = m_held.values();
    for (int key : keys) {
        // A forced release stops a jog, but never starts or stops a trace.
        raise(key, !isTriggerKey(key));
    }
}

bool KeyReceiver::handlePress(int key)
{
    if (signalsBlocked()) {
        m_protectionFromRelease = 0;
        return false;
    }
    QAbstractButton* button = m_keyMap.value(key);
    // The key belongs to the panel, but an axis whose button is locked (a trace runs) does not
    // move, as it could not by mouse either.
    if (!isTriggerKey(key) && !button->isEnabled())
        return true;
    if (m_held.contains(key))
        return true;
    m_held.insert(key);
    button->setDown(true);
    emit button->pressed();
    return true;
}

bool KeyReceiver::handleRelease(QObject* watched, int key)
{
    if (m_held.contains(key)) {
        // The press was acted on: pair it, whichever window the release went to. A trace
        // button only reacts when the release reaches the main window, as a click would.
        const bool inMainWindow = watched->objectName() == QLatin1String(mainWindowObjectName);
        const bool acted = !isTriggerKey(key) || inMainWindow;
        raise(key, acted);
        // A trace key's release in another window goes on to that window.
        return acted;
    }
    if (watched->objectName() != QLatin1String(mainWindowObjectName))
        return false;
    if (signalsBlocked()) {
        m_protectionFromRelease = 1;
        return false;
    }
    if (m_protectionFromRelease <= 0) {
        ++m_protectionFromRelease;
        qDebug() << "protection from release: " << m_protectionFromRelease;
        return false;
    }
    if (isTriggerKey(key)) {
        QAbstractButton* button = m_keyMap.value(key);
        button->setDown(false);
        emit button->released();
    }
    // A jog key whose press was not acted on has nothing to release: sending a stop here
    // could halt an axis that a running trace is driving.
    return true;
}

bool KeyReceiver::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        if (signalsBlocked() && !m_held.isEmpty())
            releaseHeldButtons();
        auto* keyEvent = static_cast<QKeyEvent*>(event);
        const int key = keyEvent->key();
        if (keyEvent->isAutoRepeat() || !m_keyMap.contains(key) || !m_keyMap.value(key))
            break;
        if (event->type() == QEvent::KeyPress)
            return handlePress(key);
        return handleRelease(watched, key);
    }
    case QEvent::WindowDeactivate:
    case QEvent::ApplicationDeactivate:
        // The release of a held key will not reach us: stop the axis now.
        releaseHeldButtons();
        break;
    default:
        // Switching the filter off raises what it holds at the next event it sees.
        if (signalsBlocked() && !m_held.isEmpty())
            releaseHeldButtons();
        break;
    }
    return QObject::eventFilter(watched, event);
}
