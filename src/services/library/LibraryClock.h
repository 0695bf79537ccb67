#pragma once
// Time for the document library: its waits (autosave countdowns, the editor settle pause, the
// poll of drainSaves) and "now". Tests replace it with a clock they advance by hand.

#include "platform/TaskScope.h"

#include <QDateTime>
#include <QObject>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <memory>

namespace mirefell {

class LibraryClock : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~LibraryClock() override = default;

    virtual QCoro::Task<void> sleep(std::chrono::milliseconds duration);
    virtual QDateTime now() const { return QDateTime::currentDateTimeUtc(); }

    static LibraryClock& system();
};

// Opened once, to hand a document's write turn to the writer waiting for it.
class WriteTurnGate : public QObject {
    Q_OBJECT
signals:
    void opened();
};

} // namespace mirefell
