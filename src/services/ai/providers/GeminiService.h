#pragma once

// The client of Google's Gemini interface (v1beta): paged model lists of the models that can
// generate content, whole and streamed replies, chat titles, and key errors with hints that
// point the author to Google AI Studio. The key travels in a header, never in the URL, and is
// taken out of every error text.

#include "services/ai/providers/AIServiceProtocol.h"

#include <QUrl>

namespace mirefell::ai {

struct GeminiChatRequest;

namespace support {
struct SignedRequest;
} // namespace support

class GeminiService final : public SharedDiscoveryService<GeminiService> {
public:
    static QUrl defaultBaseURL() { return QUrl(QStringLiteral("https://generativelanguage.googleapis.com/v1beta")); }

    static std::shared_ptr<GeminiService> create(QUrl baseURL = defaultBaseURL(),
                                                 std::shared_ptr<AISession> session = {},
                                                 APIKeyProvider apiKeyProvider = {});

    AIProviderType providerType() const override { return AIProviderType::gemini; }
    QCoro::Task<bool> checkAvailability() override;
    using ModelDiscoveryService::availableModels;
    QCoro::Task<std::vector<AIModelInfo>> availableModels(ModelDiscoveryCachePolicy policy) override;
    QCoro::Task<AIChatResponse> chat(AIChatRequest request) override;
    QCoro::Task<std::shared_ptr<AIStream>> stream(AIChatRequest request) override;

protected:
    QCoro::Task<QString> chooseTitleModel() override;

public:
    static GeminiChatRequest makeChatRequest(const AIChatRequest& request);
    static AIServiceError modelListError(qint64 statusCode, const QByteArray& body, const QString& apiKey);

    const std::shared_ptr<AISession>& session() const { return m_session; }

private:
    GeminiService(QUrl baseURL, std::shared_ptr<AISession> session, APIKeyProvider apiKeyProvider);
    QCoro::Task<QString> requireKey();
    // A generation request with its body and the key it carries in a header; one whose URL is
    // not valid is invalidURL, for a whole reply and a stream alike.
    QCoro::Task<support::SignedRequest> signedPost(QString path, AIChatRequest request,
                                                   QList<std::pair<QString, QString>> query);

    QUrl m_baseURL;
    std::shared_ptr<AISession> m_session;
    APIKeyProvider m_apiKeyProvider;
};

} // namespace mirefell::ai
