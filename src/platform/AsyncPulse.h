#pragma once

// A wake-up for one waiting coroutine that may be fired any number of times before the waiter
// runs: the waiter resumes once, on a later turn of the event loop, and a fire that comes while
// nobody waits is kept for the next wait. (Awaiting a signal that can fire twice before the
// awaiting coroutine resumes would resume it twice.)

#include <QObject>

#include <coroutine>
#include <utility>

namespace mirefell {

class AsyncPulse : public QObject {
public:
    void fire()
    {
        m_fired = true;
        if (m_waiter) {
            auto waiter = std::exchange(m_waiter, {});
            QMetaObject::invokeMethod(this, [waiter] { waiter.resume(); }, Qt::QueuedConnection);
        }
    }

    struct Awaiter {
        AsyncPulse* pulse;
        bool await_ready() const noexcept { return pulse->m_fired; }
        void await_suspend(std::coroutine_handle<> handle) noexcept { pulse->m_waiter = handle; }
        void await_resume() const noexcept { pulse->m_fired = false; }
    };
    Awaiter wait() { return Awaiter{this}; }

private:
    std::coroutine_handle<> m_waiter;
    bool m_fired = false;
};

} // namespace mirefell
