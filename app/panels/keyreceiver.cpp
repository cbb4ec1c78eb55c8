#include "keyreceiver.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDebug>
#include <QKeyEvent>
#include <QWidget>
#include <QWindow>

namespace
{
// The window object Qt creates for the main window (whose objectName is "MainWindow").
const char* const mainWindowObjectName = "MainWindowWindow";

bool isMainWindowObject(const QObject* watched)
{
    return watched->objectName() == QLatin1String(mainWindowObjectName);
}
} // namespace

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

bool KeyReceiver::isForMainWindow(const QObject* watched)
{
    // While a modal dialog is open no key is the panel's, whatever it is addressed to.
    if (QApplication::activeModalWidget())
        return false;
    if (const auto* widget = qobject_cast<const QWidget*>(watched)) {
        const QWindow* handle = widget->window()->windowHandle();
        return handle && isMainWindowObject(handle);
    }
    return isMainWindowObject(watched);
}

bool KeyReceiver::handlePress(QObject* watched, int key)
{
    // A key typed into another window (a file dialog's path field, a message box, an input
    // dialog) is that window's, as it is while the filter is off.
    if (signalsBlocked() || !isForMainWindow(watched)) {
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
        const bool acted = !isTriggerKey(key) || isForMainWindow(watched);
        raise(key, acted);
        // A trace key's release in another window goes on to that window.
        return acted;
    }
    // Only the main window's own window object (the release goes on from it to the focused
    // widget, where it must not be counted twice), and only while no modal dialog is open.
    if (!isMainWindowObject(watched) || QApplication::activeModalWidget())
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
    // A release whose press was not acted on does nothing: a trace key's press went to a
    // dialog (also a native one, whose keys never pass here), whose closing must not start
    // or stop a trace; a jog key has nothing to release, and a stop here could halt an axis
    // that a running trace is driving.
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
            return handlePress(watched, key);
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
