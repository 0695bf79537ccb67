#pragma once

// The client of OpenAI's hosted API over its Responses interface: text-generation models with
// readable names, whole and streamed replies, chat titles, and the mapping of every failure to
// AIServiceError. The key is sent as a bearer token and kept out of every error text.

#include "services/ai/providers/HostedChatService.h"

namespace mirefell::ai {

class OpenAIService final : public HostedChatService {
public:
    static QUrl defaultBaseURL() { return QUrl(QStringLiteral("https://api.openai.com/v1")); }
    static constexpr const char* titleModel = "gpt-5.6-luna";

    static std::shared_ptr<OpenAIService> create(QUrl baseURL = defaultBaseURL(),
                                                 std::shared_ptr<AISession> session = {},
                                                 APIKeyProvider apiKeyProvider = {});

    QCoro::Task<bool> checkAvailability() override;

    static bool isTextGenerationModel(const QString& id);
    // "gpt-4-turbo" reads "GPT 4 Turbo", "o3-mini" reads "o3 Mini".
    static QString formatModelName(const QString& id);

private:
    OpenAIService(QUrl baseURL, std::shared_ptr<AISession> session, APIKeyProvider apiKeyProvider);
    void sign(HttpRequest& request, const QString& key) const override;
    QString chatPath() const override { return QStringLiteral("responses"); }
    QByteArray chatBody(const AIChatRequest& request, bool stream) const override;
    AIChatResponse readReply(const QByteArray& body, const QString& model) const override;
    AIServiceError refusal(const HttpResponse& response, const QString& model) const override;
    std::unique_ptr<StreamLineHandler> streamHandler(const QString& model, const QString& key) const override;
    QCoro::Task<std::vector<AIModelInfo>> fetchModels() override;
};

} // namespace mirefell::ai
