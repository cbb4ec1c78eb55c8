/*
 * While holding, the filter copies the target's mouse and wheel events into a queue and swallows
 * them. Release replays them in arrival order; discard drops them.
 */
#include "heldinput.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QWheelEvent>
#include <QWidget>

HeldInput::HeldInput(QWidget* target) : QObject(target), target(target)
{
    target->installEventFilter(this);
}

HeldInput::~HeldInput() = default;

void HeldInput::release()
{
    holding = false;
    // Swapped out first, so events arriving during replay find holding off and pass straight
    // through.
    std::vector<std::unique_ptr<QEvent>> events;
    events.swap(held);
    // A replayed event may destroy the target; the pointer then turns null and the rest is
    // dropped.
    QPointer<QWidget> alive(target);
    for (auto& event : events) {
        if (!alive)
            return;
        QCoreApplication::sendEvent(alive, event.get());
    }
}

void HeldInput::discard()
{
    holding = false;
    held.clear();
}

bool HeldInput::eventFilter(QObject* watched, QEvent* event)
{
    if (!holding || watched != target)
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
        held.push_back(std::make_unique<QMouseEvent>(*static_cast<QMouseEvent*>(event)));
        return true;
    case QEvent::Wheel:
        held.push_back(std::make_unique<QWheelEvent>(*static_cast<QWheelEvent*>(event)));
        return true;
    default:
        return false;
    }
}
