#pragma once
// Cancellation for coroutines.
//
// CancelToken: a flag shared by a task and whoever may cancel it. The task checks it after a
// wait; cancelling never interrupts a wait, it makes the task leave at its next check. The flag
// is atomic, so work the task hands to another thread may check the same token.
//
// TaskScope: the coroutines an object starts must not touch it once it is gone, yet a wait (a
// timer, a worker thread, another coroutine) may end after the object was destroyed. An object
// that starts coroutines owns a TaskScope; its destructor trips the scope's token, and every
// wait written as `co_await m_scope(awaitable)` ends the coroutine there instead of resuming it
// when the scope was tripped meanwhile: the coroutine unwinds with TaskScopeEnded, and so does
// every coroutine of the same owner awaiting it. A task nobody awaits ends quietly; a caller
// that awaits an owner's task itself sees TaskScopeEnded only when the owner went away.

// Only QCoro's task here: a file that awaits a QFuture through a scope includes
// <qcoro/qcorofuture.h> itself (without it the await does not compile), so the many files that
// never wait on a future do not parse QFuture and the thread pool.
#include <qcoro/qcorotask.h>

#include <atomic>
#include <coroutine>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

namespace mirefell {

struct CancelFlag {
    std::atomic<bool> cancelled{false};
};
using CancelToken = std::shared_ptr<CancelFlag>;
inline bool isCancelled(const CancelToken& token) { return token && token->cancelled; }

// What unwinds a coroutine whose scope ended while it waited.
struct TaskScopeEnded {};

namespace detail {
template <class Awaitable>
concept HasMemberCoAwait = requires(Awaitable& awaitable) { awaitable.operator co_await(); };
template <class Awaitable>
concept HasQCoroAwaiter = requires { typename QCoro::detail::awaiter_type_t<std::remove_cvref_t<Awaitable>>; };

template <class Awaitable>
auto awaiterOf(Awaitable& awaitable)
{
    if constexpr (HasMemberCoAwait<Awaitable>)
        return awaitable.operator co_await();
    else
        return QCoro::detail::awaiter_type_t<std::remove_cvref_t<Awaitable>>{awaitable};
}

// Awaits the wrapped awaitable and resumes only while the scope stands.
template <class Awaitable>
class ScopedAwait {
    static constexpr bool direct = !HasMemberCoAwait<Awaitable> && !HasQCoroAwaiter<Awaitable>;
    struct NoAwaiter {};
    using Awaiter = std::conditional_t<direct, NoAwaiter, decltype(awaiterOf(std::declval<Awaitable&>()))>;

public:
    ScopedAwait(Awaitable awaitable, CancelToken token)
        : m_awaitable(std::move(awaitable)), m_token(std::move(token))
    {
    }
    bool await_ready()
    {
        if constexpr (!direct)
            m_awaiter.emplace(awaiterOf(m_awaitable));
        return awaiter().await_ready();
    }
    auto await_suspend(std::coroutine_handle<> waiting) { return awaiter().await_suspend(waiting); }
    decltype(auto) await_resume()
    {
        if (m_token->cancelled)
            throw TaskScopeEnded{};
        return awaiter().await_resume();
    }

private:
    decltype(auto) awaiter()
    {
        if constexpr (direct)
            return (m_awaitable);
        else
            return (*m_awaiter);
    }
    Awaitable m_awaitable;
    CancelToken m_token;
    std::optional<Awaiter> m_awaiter;
};
} // namespace detail

class TaskScope {
public:
    TaskScope() = default;
    ~TaskScope() { m_token->cancelled = true; }
    TaskScope(const TaskScope&) = delete;
    TaskScope& operator=(const TaskScope&) = delete;

    // Tripped once the owner is gone; a token to hand to work that checks it itself.
    const CancelToken& token() const { return m_token; }

    // `co_await scope(awaitable)`: the awaitable's result, or the end of the coroutine when the
    // scope ended during the wait.
    template <class Awaitable>
    auto operator()(Awaitable&& awaitable) const
    {
        return detail::ScopedAwait<std::remove_cvref_t<Awaitable>>(std::forward<Awaitable>(awaitable), m_token);
    }

private:
    CancelToken m_token = std::make_shared<CancelFlag>();
};

} // namespace mirefell
