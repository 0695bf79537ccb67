#pragma once

// A provider client of its own for one request (document chat, library tasks, series replies),
// on a session that nothing else uses and that refuses every redirect. Invalidating the backend,
// or dropping it, cancels whatever still runs on its session.

#include "services/ai/providers/AIServiceProtocol.h"

#include <memory>

namespace mirefell::ai {

class ScopedChatBackend {
public:
    ScopedChatBackend(std::shared_ptr<AIServiceProtocol> service, std::shared_ptr<AISession> session)
        : m_service(std::move(service)), m_session(std::move(session))
    {
    }
    ~ScopedChatBackend() { invalidate(); }
    ScopedChatBackend(const ScopedChatBackend&) = delete;
    ScopedChatBackend& operator=(const ScopedChatBackend&) = delete;

    const std::shared_ptr<AIServiceProtocol>& service() const { return m_service; }
    // Absent when the backend wraps an override.
    const std::shared_ptr<AISession>& session() const { return m_session; }
    void invalidate()
    {
        if (m_session)
            m_session->invalidate();
    }

private:
    std::shared_ptr<AIServiceProtocol> m_service;
    std::shared_ptr<AISession> m_session;
};

} // namespace mirefell::ai
