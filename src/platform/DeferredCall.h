#pragma once
// A call made once on a later turn of the event loop, however often it is asked for before then:
// a screen that hears of several changes in one turn rebuilds once. The call is dropped with
// its context object.

#include <QObject>
#include <QTimer>

#include <functional>
#include <utility>

namespace mirefell {

class DeferredCall {
public:
    DeferredCall(QObject* context, std::function<void()> call) : m_context(context), m_call(std::move(call)) {}
    DeferredCall(const DeferredCall&) = delete;
    DeferredCall& operator=(const DeferredCall&) = delete;

    void schedule()
    {
        if (m_pending)
            return;
        m_pending = true;
        QTimer::singleShot(0, m_context, [this] {
            m_pending = false;
            m_call();
        });
    }
    bool isPending() const { return m_pending; }

private:
    QObject* m_context;
    std::function<void()> m_call;
    bool m_pending = false;
};

} // namespace mirefell
