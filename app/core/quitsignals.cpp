#include "quitsignals.h"

#include <QCoreApplication>
#include <QTimer>

#include <atomic>
#include <csignal>

namespace
{

// Written by the signal handler, read by a timer on the GUI thread (a handler may do nothing
// more than set a lock-free flag).
std::atomic<bool> quitRequested{false};

extern "C" void onTerminationSignal(int)
{
    quitRequested.store(true);
}

} // namespace

void quitOnTerminationSignals()
{
    auto* app = QCoreApplication::instance();
    if (!app)
        return;
    struct sigaction action = {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
    auto* poll = new QTimer(app);
    QObject::connect(poll, &QTimer::timeout, app, [] {
        if (quitRequested.exchange(false))
            QCoreApplication::quit();
    });
    poll->start(100);
}
