#pragma once
// Time as the application sees it: waits (autosave countdowns, the editor settle pause, how long
// a voice sample counts as playing) and "now". Whatever waits on time takes a Clock, so tests
// hand it one they advance by hand instead of sleeping.

#include <QDateTime>
#include <QObject>

#include <qcoro/qcorotask.h>

#include <chrono>

namespace mirefell {

class Clock : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~Clock() override = default;

    virtual QCoro::Task<void> sleep(std::chrono::milliseconds duration);
    virtual QDateTime now() const { return QDateTime::currentDateTimeUtc(); }

    // The wall clock, with the event loop's timers for the waits.
    static Clock& system();
};

} // namespace mirefell
