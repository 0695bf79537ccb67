#pragma once

// The client of the maker's relay service for one cloud provider, used by the edition whose
// cloud AI goes through the relay. It is reached with the bearer token of the author's account
// session; a missing token, or a request the relay refuses, fails with the refused-request error.

#include "services/ai/providers/AIServiceProtocol.h"

#include <QUrl>

namespace mirefell::ai {

class ProxyAIService final : public SharedService<ProxyAIService> {
public:
    static constexpr double availabilityCacheDuration = 120;
    // The relay's address: the "relayBaseURL" setting when it is an https address or an http one
    // on a loopback address, else the maker's relay host.
    static QUrl defaultBaseURL();
    // The keychain item that holds the account session's token.
    static QString sessionTokenItem() { return QStringLiteral("com.lorvane.relay.session-token"); }

    static std::shared_ptr<ProxyAIService> create(AIProviderType provider, std::optional<QUrl> baseURL = std::nullopt,
                                                  std::shared_ptr<AISession> session = {},
                                                  APIKeyProvider tokenProvider = {});

    AIProviderType providerType() const override { return m_provider; }
    QCoro::Task<bool> checkAvailability() override;
    QCoro::Task<std::vector<AIModelInfo>> availableModels() override;
    QCoro::Task<AIChatResponse> chat(AIChatRequest request) override;
    QCoro::Task<std::shared_ptr<AIStream>> stream(AIChatRequest request) override;

    static QString formatModelName(const QString& id);
    // The refused-request failure: no account token, or the relay refused the request.
    static AIServiceError refusedRequest();

    const QUrl& baseURL() const { return m_baseURL; }
    const std::shared_ptr<AISession>& session() const { return m_session; }
    void setClock(ServiceClock clock) { m_clock = std::move(clock); }

private:
    ProxyAIService(AIProviderType provider, QUrl baseURL, std::shared_ptr<AISession> session,
                   APIKeyProvider tokenProvider);
    QCoro::Task<std::pair<HttpRequest, QString>> authorizedRequest(QUrl url);
    QByteArray chatBody(const AIChatRequest& request) const;
    QDateTime now() const;

    AIProviderType m_provider;
    QUrl m_baseURL;
    std::shared_ptr<AISession> m_session;
    APIKeyProvider m_tokenProvider;
    std::optional<QDateTime> m_lastAvailabilityCheck;
    bool m_cachedAvailability = false;
    ServiceClock m_clock;
};

} // namespace mirefell::ai
