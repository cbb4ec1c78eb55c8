#pragma once

#include <QMap>
#include <QObject>
#include <QSet>

class QAbstractButton;

// Application-wide event filter that turns the mapped keys into presses and releases of
// the instrument panel's buttons, so the keyboard takes the same roads as the mouse.
// The filter is off while its signals are blocked (QObject::blockSignals).
//
// Only keys typed into the main window are the panel's: a key addressed to any other window
// (a file dialog, a message box, an input dialog, any dialog of the application), or typed
// while a modal dialog is open, goes on to that window untouched, as while the filter is off.
//
// Return and Space (trace start and stop) act on their release as the buttons do on a click,
// and only when their press was acted on.
// Every other mapped key is a jog key: its button is held exactly while the key is held.
// A jog button that the filter set down is always raised again: by the release of its key
// in whichever window it arrives, when the filter is switched off, and when a window of the
// application loses activation. Disabled jog buttons are not driven.
class KeyReceiver : public QObject
{
    Q_OBJECT
public:
    KeyReceiver();

    // Replaces the whole key map (Qt key code -> button). Buttons held down by the filter are
    // raised first, so a changed map cannot leave an axis moving.
    void setKeyMap(const QMap<int, QAbstractButton*>& map);
    const QMap<int, QAbstractButton*>& keyMap() const { return m_keyMap; }

    // 1: releases are acted on; 0: the next mapped release is swallowed (its press went elsewhere).
    int protectionFromRelease() const { return m_protectionFromRelease; }

    // Raises every button the filter set down; jog buttons also emit released() (the axis stops).
    void releaseHeldButtons();
    // Keys whose buttons the filter has set down and not yet raised.
    QList<int> heldKeys() const { return m_held.values(); }

    // True for the keys that start or stop a trace; every other mapped key jogs an axis.
    static bool isTriggerKey(int key);

    bool eventFilter(QObject* watched, QEvent* event) override;

    // True when a key addressed to `watched` belongs to the main window: `watched` is the main
    // window's window object ("MainWindowWindow") or a widget inside it, and no modal dialog is
    // open.
    static bool isForMainWindow(const QObject* watched);

private:
    bool handlePress(QObject* watched, int key);
    bool handleRelease(QObject* watched, int key);
    void raise(int key, bool emitReleased);

    QMap<int, QAbstractButton*> m_keyMap;
    int m_protectionFromRelease = 1;
    QSet<int> m_held;
};
