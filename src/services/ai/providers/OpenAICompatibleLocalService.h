#pragma once

// The client of any server that offers the OpenAI chat-completions interface, usually a model
// server on this computer or the local network. Plain HTTP is accepted only for hosts on the
// local network, so manuscript text never crosses the internet unencrypted; HTTPS is accepted
// for any host. An API key is optional.

#include "services/ai/providers/AIServiceProtocol.h"

#include <QUrl>

namespace mirefell::ai {

class OpenAICompatibleLocalService final : public SharedDiscoveryService<OpenAICompatibleLocalService> {
public:
    // Without a session the client makes its own (300 s per request, 600 s per transfer);
    // without a key provider it reads the local server's optional key from the keychain store.
    static std::shared_ptr<OpenAICompatibleLocalService> create(const QString& endpoint,
                                                                std::shared_ptr<AISession> session = {},
                                                                APIKeyProvider apiKeyProvider = {});

    // The endpoint as a base URL ending in "/v1"; throws AIServiceError::invalidURL. The text
    // form keeps the scheme and the host as written; the URL reads them in lower case.
    static QString normalizedBaseURLText(const QString& endpoint);
    static QUrl normalizedBaseURL(const QString& endpoint);
    // Loopback, ".local" names, and the private, loopback and link-local address ranges.
    static bool isPrivateNetworkHost(const QString& host);

    AIProviderType providerType() const override { return AIProviderType::openAICompatibleLocal; }
    QCoro::Task<bool> checkAvailability() override;
    using ModelDiscoveryService::availableModels;
    QCoro::Task<std::vector<AIModelInfo>> availableModels(ModelDiscoveryCachePolicy policy) override;
    QCoro::Task<AIChatResponse> chat(AIChatRequest request) override;
    QCoro::Task<std::shared_ptr<AIStream>> stream(AIChatRequest request) override;

    const std::optional<QUrl>& endpoint() const { return m_endpoint; }
    const std::shared_ptr<AISession>& session() const { return m_session; }

private:
    OpenAICompatibleLocalService(std::optional<QUrl> endpoint, std::shared_ptr<AISession> session,
                                 APIKeyProvider apiKeyProvider);
    QCoro::Task<std::vector<AIModelInfo>> fetchModels();
    QCoro::Task<std::pair<HttpRequest, QString>> authorizedRequest(QUrl url);

    std::optional<QUrl> m_endpoint;
    std::shared_ptr<AISession> m_session;
    APIKeyProvider m_apiKeyProvider;
};

} // namespace mirefell::ai
