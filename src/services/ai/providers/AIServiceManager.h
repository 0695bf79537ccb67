#pragma once

// The one road from every AI feature to the configured provider. The manager holds one client
// per provider, the provider and model in use, the last availability of each provider and the
// clients that override the normal choice; it settles the model of a request and hands it to the
// current provider's client, passing results and failures through unchanged. It lives on the
// GUI thread and never blocks it: every operation is a coroutine on the event loop.
//
// Every field is observable: its signal fires when the value changes (clients by identity).

#include "services/ai/providers/AIServiceProtocol.h"
#include "services/ai/providers/AppVariant.h"
#include "services/ai/providers/ScopedChatBackend.h"

#include <QObject>

#include <map>
#include <memory>

namespace mirefell::ai {

class OllamaService;
class OpenAICompatibleLocalService;
class OpenAIService;
class AnthropicService;
class GeminiService;
class ProxyAIService;

class AIServiceManager : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString currentModel READ currentModel WRITE setCurrentModel NOTIFY currentModelChanged)
    Q_PROPERTY(bool isCheckingAvailability READ isCheckingAvailability NOTIFY isCheckingAvailabilityChanged)
public:
    explicit AIServiceManager(AppVariant variant = currentAppVariant(), QObject* parent = nullptr);
    ~AIServiceManager() override;

    static AIServiceManager& shared();

    AppVariant variant() const { return m_variant; }

    // ---- clients ----
    std::shared_ptr<OllamaService> ollamaService() const { return m_ollama; }
    void setOllamaService(std::shared_ptr<OllamaService> service);
    std::shared_ptr<OpenAICompatibleLocalService> openAICompatibleLocalService() const { return m_compatible; }
    void setOpenAICompatibleLocalService(std::shared_ptr<OpenAICompatibleLocalService> service);
    std::shared_ptr<OpenAIService> openAIService() const { return m_openAI; }
    void setOpenAIService(std::shared_ptr<OpenAIService> service);
    std::shared_ptr<AnthropicService> anthropicService() const { return m_anthropic; }
    void setAnthropicService(std::shared_ptr<AnthropicService> service);
    std::shared_ptr<GeminiService> geminiService() const { return m_gemini; }
    void setGeminiService(std::shared_ptr<GeminiService> service);

    // The client that serves `provider`: an override, else the self-hosted client, else the
    // relay client in the relay edition, else the direct cloud client.
    std::shared_ptr<AIServiceProtocol> service(AIProviderType provider);
    // The client that serves the current provider.
    std::shared_ptr<AIServiceProtocol> currentService() { return service(m_currentProvider); }

    // ---- choice ----
    AIProviderType currentProvider() const { return m_currentProvider; }
    void setCurrentProvider(AIProviderType provider);
    QString currentModel() const { return m_currentModel; }
    void setCurrentModel(const QString& model);

    // ---- requests ----
    // The request's own model, else the current model; noModelSelected when neither is set.
    QCoro::Task<AIChatResponse> chat(AIChatRequest request);
    QCoro::Task<std::shared_ptr<AIStream>> stream(AIChatRequest request);
    QCoro::Task<std::vector<AIModelInfo>> availableModels();
    QCoro::Task<QString> generateTitle(QString text);

    // ---- availability ----
    QCoro::Task<void> checkAllProviders();
    const std::map<AIProviderType, AIProviderStatus>& providerStatuses() const { return m_statuses; }
    bool isCheckingAvailability() const { return m_checkingAvailability; }
    bool hasAvailableProvider() const;
    std::optional<AIProviderType> firstAvailableProvider() const;

    // ---- endpoints and overrides ----
    void updateOllamaEndpoint(const QString& endpoint);
    void updateOpenAICompatibleLocalEndpoint(const QString& endpoint);
    void overrideService(std::shared_ptr<AIServiceProtocol> service, AIProviderType provider);
    void clearServiceOverrides();

    // A client of its own for one request, on a session that refuses redirects. A self-hosted
    // endpoint must be an http or https URL with a host and without a user name or password;
    // throws AIServiceError::invalidURL otherwise.
    std::unique_ptr<ScopedChatBackend> seriesService(AIProviderType provider, const QString& endpoint);

    // The relay clients made so far (one per provider, on first use).
    const std::map<AIProviderType, std::shared_ptr<ProxyAIService>>& proxyServices() const { return m_proxies; }

signals:
    void currentProviderChanged();
    void currentModelChanged();
    void servicesChanged();
    void serviceOverridesChanged();
    void proxyServicesChanged();
    void providerStatusesChanged();
    void isCheckingAvailabilityChanged();

private:
    std::shared_ptr<ProxyAIService> proxyService(AIProviderType provider);
    void recordStatus(AIProviderStatus status);

    AppVariant m_variant;
    std::shared_ptr<OllamaService> m_ollama;
    std::shared_ptr<OpenAICompatibleLocalService> m_compatible;
    std::shared_ptr<OpenAIService> m_openAI;
    std::shared_ptr<AnthropicService> m_anthropic;
    std::shared_ptr<GeminiService> m_gemini;
    std::map<AIProviderType, std::shared_ptr<ProxyAIService>> m_proxies;
    std::map<AIProviderType, std::shared_ptr<AIServiceProtocol>> m_overrides;
    AIProviderType m_currentProvider = AIProviderType::ollama;
    QString m_currentModel;
    std::map<AIProviderType, AIProviderStatus> m_statuses;
    // Set by every run of the checks and cleared by the first run to end: overlapping runs are
    // not counted.
    bool m_checkingAvailability = false;
};

} // namespace mirefell::ai
