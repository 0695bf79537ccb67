#pragma once

// The client of OpenAI's hosted API over its Responses interface: text-generation models with
// readable names, whole and streamed replies, chat titles, and the mapping of every failure to
// AIServiceError. The key is sent as a bearer token and kept out of every error text.

#include "services/ai/providers/AIServiceProtocol.h"

#include <QUrl>

namespace mirefell::ai {

namespace support {
struct SignedRequest;
} // namespace support

class OpenAIService final : public SharedDiscoveryService<OpenAIService> {
public:
    static QUrl defaultBaseURL() { return QUrl(QStringLiteral("https://api.openai.com/v1")); }
    static constexpr double availabilityCacheDuration = 60;
    static constexpr const char* titleModel = "gpt-5.6-luna";

    static std::shared_ptr<OpenAIService> create(QUrl baseURL = defaultBaseURL(),
                                                 std::shared_ptr<AISession> session = {},
                                                 APIKeyProvider apiKeyProvider = {});

    AIProviderType providerType() const override { return AIProviderType::openAI; }
    QCoro::Task<bool> checkAvailability() override;
    using ModelDiscoveryService::availableModels;
    QCoro::Task<std::vector<AIModelInfo>> availableModels(ModelDiscoveryCachePolicy policy) override;
    QCoro::Task<AIChatResponse> chat(AIChatRequest request) override;
    QCoro::Task<std::shared_ptr<AIStream>> stream(AIChatRequest request) override;

protected:
    QCoro::Task<QString> chooseTitleModel() override;

public:
    static bool isTextGenerationModel(const QString& id);
    // "gpt-4-turbo" reads "GPT 4 Turbo", "o3-mini" reads "o3 Mini".
    static QString formatModelName(const QString& id);

    const std::shared_ptr<AISession>& session() const { return m_session; }
    void setClock(ServiceClock clock) { m_clock = std::move(clock); }

private:
    OpenAIService(QUrl baseURL, std::shared_ptr<AISession> session, APIKeyProvider apiKeyProvider);
    QCoro::Task<std::pair<HttpRequest, QString>> authorizedRequest(QUrl url);
    // A request to the Responses interface with its body and the key it carries.
    QCoro::Task<support::SignedRequest> responsesRequest(AIChatRequest request, bool stream);
    QDateTime now() const;

    QUrl m_baseURL;
    std::shared_ptr<AISession> m_session;
    APIKeyProvider m_apiKeyProvider;
    std::optional<QDateTime> m_lastAvailabilityCheck;
    bool m_cachedAvailability = false;
    ServiceClock m_clock;
};

} // namespace mirefell::ai
