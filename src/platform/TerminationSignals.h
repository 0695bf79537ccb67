#pragma once

#include <QObject>

#include <functional>

class QSocketNotifier;

namespace mirefell {

// Turns SIGTERM, SIGINT and SIGHUP into work on the event loop: the handler the application
// gives (its session end, which saves without asking), else a normal application quit.
class TerminationSignals : public QObject {
    Q_OBJECT
public:
    // Installs the handlers once; later calls return the same object.
    static TerminationSignals* install();
    // What a signal does from now on; none: QCoreApplication::quit().
    void setHandler(std::function<void(int signalNumber)> handler) { m_handler = std::move(handler); }

private:
    explicit TerminationSignals(QObject* parent = nullptr);
    void readSignal();
    QSocketNotifier* m_notifier = nullptr;
    std::function<void(int)> m_handler;
};

} // namespace mirefell
