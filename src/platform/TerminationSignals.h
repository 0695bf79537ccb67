#pragma once

#include <QObject>

class QSocketNotifier;

namespace mirefell {

// Turns SIGTERM, SIGINT and SIGHUP into a normal application quit on the event loop, so a
// logout or `kill` saves pending work the same way as choosing Quit.
class TerminationSignals : public QObject {
    Q_OBJECT
public:
    // Installs the handlers once; later calls return the same object.
    static TerminationSignals* install();

signals:
    void terminationRequested(int signalNumber);

private:
    explicit TerminationSignals(QObject* parent = nullptr);
    void readSignal();
    QSocketNotifier* m_notifier = nullptr;
};

} // namespace mirefell
