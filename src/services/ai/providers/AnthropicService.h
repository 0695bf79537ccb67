#pragma once

// The client of Anthropic's Messages interface: paged model lists kept in the model cache,
// whole and streamed replies, chat titles, and the mapping of every failure to AIServiceError.

#include "services/ai/providers/HostedChatService.h"

namespace mirefell::ai {

class AnthropicService final : public HostedChatService {
public:
    static QUrl defaultBaseURL() { return QUrl(QStringLiteral("https://api.anthropic.com/v1")); }
    static constexpr const char* apiVersion = "2023-06-01";
    // The model that names chats, whichever model the author chose.
    static constexpr const char* titleModel = "claude-haiku-4-5-20251001";

    // Without a session the client makes its own (120 s per request, 300 s per transfer);
    // without a key provider it reads the Anthropic key from the keychain store.
    static std::shared_ptr<AnthropicService> create(QUrl baseURL = defaultBaseURL(),
                                                    std::shared_ptr<AISession> session = {},
                                                    APIKeyProvider apiKeyProvider = {});

    QCoro::Task<bool> checkAvailability() override;

    // "claude-haiku-4-5-20251001" reads "Claude Haiku 4 5 20251001".
    static QString fallbackName(const QString& id);

private:
    AnthropicService(QUrl baseURL, std::shared_ptr<AISession> session, APIKeyProvider apiKeyProvider);
    void sign(HttpRequest& request, const QString& key) const override;
    QString chatPath() const override { return QStringLiteral("messages"); }
    QByteArray chatBody(const AIChatRequest& request, bool stream) const override;
    AIChatResponse readReply(const QByteArray& body, const QString& model) const override;
    AIServiceError refusal(const HttpResponse& response, const QString& model) const override;
    std::unique_ptr<StreamLineHandler> streamHandler(const QString& model, const QString& key) const override;
    QCoro::Task<std::vector<AIModelInfo>> fetchModels() override;
};

} // namespace mirefell::ai
