#pragma once
// Time for the document library: its waits (autosave countdowns, the editor settle pause, the
// poll of drainSaves) and "now". Tests replace it with a clock they advance by hand.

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

// A cancellation flag shared by a task and whoever may cancel it. The task checks it after
// every wait; cancelling never interrupts a wait, it makes the task leave at its next check.
struct CancelFlag {
    bool cancelled = false;
};
using CancelToken = std::shared_ptr<CancelFlag>;
inline bool isCancelled(const CancelToken& token) { return token && token->cancelled; }

// Opened once, to hand a document's write turn to the writer waiting for it.
class WriteTurnGate : public QObject {
    Q_OBJECT
signals:
    void opened();
};

} // namespace mirefell
