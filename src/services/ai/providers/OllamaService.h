#pragma once

// The client of an Ollama server: installed models with their context lengths, whole and
// line-streamed replies, the bounded series chat, chat titles, and summaries that run only on a
// server on this computer.

#include "services/ai/providers/AIServiceProtocol.h"

#include <QUrl>

namespace mirefell::ai {

class LocalSummaryError final : public AIError {
public:
    enum class Kind { requiresLoopback, requiresModel, incomplete };
    explicit LocalSummaryError(Kind kind) : m_kind(kind) {}
    Kind kind() const { return m_kind; }
    QString description() const override;

private:
    Kind m_kind;
};

class OllamaService final : public SharedDiscoveryService<OllamaService> {
public:
    static QString defaultEndpoint() { return QStringLiteral("http://localhost:11434"); }

    // An endpoint that is not a valid absolute URL is replaced by the local default; any other is
    // used as given. Without a session the client makes its own (300 s per request, 600 s per
    // transfer).
    static std::shared_ptr<OllamaService> create(const QString& endpoint = defaultEndpoint(),
                                                 std::shared_ptr<AISession> session = {});

    AIProviderType providerType() const override { return AIProviderType::ollama; }
    QCoro::Task<bool> checkAvailability() override;
    using ModelDiscoveryService::availableModels;
    QCoro::Task<std::vector<AIModelInfo>> availableModels(ModelDiscoveryCachePolicy policy) override;
    QCoro::Task<AIChatResponse> chat(AIChatRequest request) override;
    // A chat with the thinking phase, prompt truncation and context shifting switched off.
    QCoro::Task<AIChatResponse> chatForSeries(AIChatRequest request);
    QCoro::Task<std::shared_ptr<AIStream>> stream(AIChatRequest request) override;

protected:
    QCoro::Task<QString> chooseTitleModel() override;
    QCoro::Task<AIChatResponse> askForTitle(AIChatRequest request) override;

public:
    QCoro::Task<QString> summarizeLocally(QString instructions, QString passage, std::optional<QString> preferredModel,
                                          qint64 responseBudget, qint64 contextTokens,
                                          std::function<QCoro::Task<void>()> onGenerationStart = {});

    const QUrl& endpoint() const { return m_endpoint; }
    const std::shared_ptr<AISession>& session() const { return m_session; }

    struct ModelDetails {
        std::optional<qint64> contextLength;
        std::optional<qint64> maxOutputTokens;
    };
    // The limits read from an "api/show" answer.
    static ModelDetails parseModelDetails(const QByteArray& body);

private:
    OllamaService(QUrl endpoint, std::shared_ptr<AISession> session);
    QCoro::Task<ModelDetails> fetchModelDetails(QString id);
    QCoro::Task<AIChatResponse> chatResponse(AIChatRequest request, bool boundedSeries);
    QByteArray chatBody(const AIChatRequest& request, bool stream, bool bounded) const;

    QUrl m_endpoint;
    std::shared_ptr<AISession> m_session;
};

} // namespace mirefell::ai
