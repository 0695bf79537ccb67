/*
 * Carries a signal from the asynchronous handler to the Qt event loop over a socket pair. The
 * handler writes the signal number as one byte; the notifier wakes on the other end, and
 * readSignal passes the number on or quits the application.
 */
#include "platform/TerminationSignals.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace mirefell {

namespace {
// The signal handler writes to index 0 and the notifier watches index 1.
int signalPipe[2] = {-1, -1};

void onSignal(int number)
{
    // Only async-signal-safe work here: hand the number to the event loop.
    const unsigned char byte = static_cast<unsigned char>(number);
    [[maybe_unused]] auto written = ::write(signalPipe[0], &byte, 1);
}
} // namespace

TerminationSignals* TerminationSignals::install()
{
    static TerminationSignals* instance = nullptr;
    if (instance)
        return instance;
    // The pair must be open before sigaction below, or an early signal would write to descriptor
    // -1. On failure instance stays null, so a later call tries again.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPipe) != 0)
        return nullptr;
    instance = new TerminationSignals(QCoreApplication::instance());
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int number : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(number, &action, nullptr);
    return instance;
}

TerminationSignals::TerminationSignals(QObject* parent) : QObject(parent)
{
    m_notifier = new QSocketNotifier(signalPipe[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TerminationSignals::readSignal);
}

void TerminationSignals::readSignal()
{
    unsigned char byte = 0;
    if (::read(signalPipe[1], &byte, 1) != 1)
        return;
    if (m_handler)
        m_handler(byte);
    else
        QCoreApplication::quit();
}

} // namespace mirefell
