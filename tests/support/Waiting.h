#pragma once

// Waiting in tests for what they check: events are processed until a condition holds, never for a
// fixed time, so a test holds on a loaded machine as on an idle one.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>

namespace mirefell::test {

// Processes events until `done` holds or the time runs out; whether it holds. The answer is the
// test's to check: a wait whose end goes unchecked lets the test go on as if it had held.
// `done` is asked once per turn and its last answer is the wait's, so a condition that acts on
// what it finds (rejects the dialog it waited for) is not asked again once it held.
//
// Objects the code let go with deleteLater() are deleted on the way, as the application's event
// loop deletes them: processEvents() alone never deletes one whose deleteLater() ran outside any
// event (straight from the test's own calls), so a wait for such an object to go would end
// only if some other wait happened to deliver it. QTest::qWaitFor delivers them the same way.
template <class Predicate>
[[nodiscard]] bool pumpUntil(Predicate done, int milliseconds = 10000)
{
    QElapsedTimer timer;
    timer.start();
    for (;;) {
        if (done())
            return true;
        if (timer.elapsed() >= milliseconds)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Lets the work this turn has queued run (posted events, zero-time timers, deferred deletes)
// before a check that something did not happen, where there is no effect to wait for.
inline void runQueuedWork()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace mirefell::test
