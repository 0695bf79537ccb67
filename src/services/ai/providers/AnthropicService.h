#pragma once

// The client of Anthropic's Messages interface: paged model lists kept in the model cache,
// whole and streamed replies, chat titles, and the mapping of every failure to AIServiceError.

#include "services/ai/providers/AIServiceProtocol.h"

#include <QUrl>

namespace mirefell::ai {

namespace support {
struct SignedRequest;
} // namespace support

class AnthropicService final : public SharedDiscoveryService<AnthropicService> {
public:
    static QUrl defaultBaseURL() { return QUrl(QStringLiteral("https://api.anthropic.com/v1")); }
    static constexpr const char* apiVersion = "2023-06-01";
    static constexpr double availabilityCacheDuration = 60;
    // The model that names chats, whichever model the author chose.
    static constexpr const char* titleModel = "claude-haiku-4-5-20251001";

    // Without a session the client makes its own (120 s per request, 300 s per transfer);
    // without a key provider it reads the Anthropic key from the keychain store.
    static std::shared_ptr<AnthropicService> create(QUrl baseURL = defaultBaseURL(),
                                                    std::shared_ptr<AISession> session = {},
                                                    APIKeyProvider apiKeyProvider = {});

    AIProviderType providerType() const override { return AIProviderType::anthropic; }
    QCoro::Task<bool> checkAvailability() override;
    using ModelDiscoveryService::availableModels;
    QCoro::Task<std::vector<AIModelInfo>> availableModels(ModelDiscoveryCachePolicy policy) override;
    QCoro::Task<AIChatResponse> chat(AIChatRequest request) override;
    QCoro::Task<std::shared_ptr<AIStream>> stream(AIChatRequest request) override;

protected:
    QCoro::Task<QString> chooseTitleModel() override;

public:
    const QUrl& baseURL() const { return m_baseURL; }
    const std::shared_ptr<AISession>& session() const { return m_session; }
    void setClock(ServiceClock clock) { m_clock = std::move(clock); }

    // "claude-haiku-4-5-20251001" reads "Claude Haiku 4 5 20251001".
    static QString fallbackName(const QString& id);

private:
    AnthropicService(QUrl baseURL, std::shared_ptr<AISession> session, APIKeyProvider apiKeyProvider);
    QCoro::Task<std::pair<HttpRequest, QString>> authorizedRequest(QUrl url);
    QByteArray messagesBody(const AIChatRequest& request, bool stream) const;
    // A request to the Messages interface with its body and the key it carries.
    QCoro::Task<support::SignedRequest> messagesRequest(AIChatRequest request, bool stream);
    QDateTime now() const;

    QUrl m_baseURL;
    std::shared_ptr<AISession> m_session;
    APIKeyProvider m_apiKeyProvider;
    std::optional<QDateTime> m_lastAvailabilityCheck;
    bool m_cachedAvailability = false;
    ServiceClock m_clock;
};

// Reads a provider's key from the shared keychain store under the one key rule.
APIKeyProvider keychainKeyProvider(AIProviderType provider);

} // namespace mirefell::ai
