/*
 * Chooses the client that serves a provider and passes chat, stream, model list and title requests
 * to the client of the current provider. The choice is made in service(): an override wins, then
 * the self-hosted clients, then the relay or direct cloud client depending on the edition.
 * Requests keep a shared pointer to their client, so replacing a client affects later requests and
 * not those in progress. Availability checks go through the same choice and fill a status map that
 * the query methods read. seriesService stands apart: it builds a client with its own session for
 * one request unless an override is set.
 */
#include "services/ai/providers/AIServiceManager.h"

#include "platform/Check.h"
#include "services/ai/providers/AnthropicService.h"
#include "services/ai/providers/GeminiService.h"
#include "services/ai/providers/OllamaService.h"
#include "services/ai/providers/OpenAICompatibleLocalService.h"
#include "services/ai/providers/OpenAIService.h"
#include "services/ai/providers/ProxyAIService.h"

#include <QElapsedTimer>
#include <QPointer>

namespace mirefell::ai {

// The five clients exist from the start in either edition; relay clients are added by proxyService
// when first needed.
AIServiceManager::AIServiceManager(AppVariant variant, QObject* parent)
    : QObject(parent), m_variant(variant), m_ollama(OllamaService::create()),
      m_compatible(OpenAICompatibleLocalService::create(QString())), m_openAI(OpenAIService::create()),
      m_anthropic(AnthropicService::create()), m_gemini(GeminiService::create())
{
}

AIServiceManager::~AIServiceManager() = default;

AIServiceManager& AIServiceManager::shared()
{
    // Created on the first call and never deleted, so the clients are not torn down during static
    // destruction at exit.
    static AIServiceManager* instance = new AIServiceManager();
    return *instance;
}

void AIServiceManager::setOllamaService(std::shared_ptr<OllamaService> service)
{
    // Compares pointers, so a new client with equal settings still counts as a change and is
    // signalled.
    if (service == m_ollama)
        return;
    m_ollama = std::move(service);
    emit servicesChanged();
}

void AIServiceManager::setOpenAICompatibleLocalService(std::shared_ptr<OpenAICompatibleLocalService> service)
{
    if (service == m_compatible)
        return;
    m_compatible = std::move(service);
    emit servicesChanged();
}

// service() hands this client out only outside the relay edition and without an override, but
// replacing it signals servicesChanged in any case.
void AIServiceManager::setOpenAIService(std::shared_ptr<OpenAIService> service)
{
    if (service == m_openAI)
        return;
    m_openAI = std::move(service);
    emit servicesChanged();
}

void AIServiceManager::setAnthropicService(std::shared_ptr<AnthropicService> service)
{
    if (service == m_anthropic)
        return;
    m_anthropic = std::move(service);
    emit servicesChanged();
}

void AIServiceManager::setGeminiService(std::shared_ptr<GeminiService> service)
{
    if (service == m_gemini)
        return;
    m_gemini = std::move(service);
    emit servicesChanged();
}

// The current model is left as it is, so a caller who switches provider also has to choose a model
// that fits the new one.
void AIServiceManager::setCurrentProvider(AIProviderType provider)
{
    if (provider == m_currentProvider)
        return;
    m_currentProvider = provider;
    emit currentProviderChanged();
}

void AIServiceManager::setCurrentModel(const QString& model)
{
    if (model == m_currentModel)
        return;
    m_currentModel = model;
    emit currentModelChanged();
}

std::shared_ptr<ProxyAIService> AIServiceManager::proxyService(AIProviderType provider)
{
    auto it = m_proxies.find(provider);
    if (it != m_proxies.end())
        return it->second;
    auto client = ProxyAIService::create(provider);
    // Stored before the signal, so a listener that asks for the same provider finds this client
    // and does not create a second one.
    m_proxies[provider] = client;
    emit proxyServicesChanged();
    return client;
}

std::shared_ptr<AIServiceProtocol> AIServiceManager::service(AIProviderType provider)
{
    // Every request picks its client here; the clients and their network access live on the GUI
    // thread, and the relay clients are made here on first use.
    MIREFELL_CHECK_GUI_THREAD();
    if (auto it = m_overrides.find(provider); it != m_overrides.end())
        return it->second;
    // The self-hosted providers are settled before the edition is looked at, so they are reached
    // directly even in the relay edition.
    switch (provider) {
    case AIProviderType::ollama: return m_ollama;
    case AIProviderType::openAICompatibleLocal: return m_compatible;
    default: break;
    }
    if (usesProxy(m_variant))
        return proxyService(provider);
    switch (provider) {
    case AIProviderType::openAI: return m_openAI;
    case AIProviderType::anthropic: return m_anthropic;
    default: return m_gemini;
    }
}

// QCoro runs this up to its first suspension at once, so provider and model are fixed at the call;
// a later change does not redirect the request. The frame keeps the resolved request and the
// client alive until the answer arrives.
QCoro::Task<AIChatResponse> AIServiceManager::chat(AIChatRequest request)
{
    const auto resolved = request.resolvingModel(m_currentModel);
    auto client = service(m_currentProvider);
    auto asking = client->chat(resolved);
    co_return co_await std::move(asking);
}

// Completes when the stream is handed over, not when its content has ended. From then on this
// coroutine no longer holds the client.
QCoro::Task<std::shared_ptr<AIStream>> AIServiceManager::stream(AIChatRequest request)
{
    const auto resolved = request.resolvingModel(m_currentModel);
    auto client = service(m_currentProvider);
    auto opening = client->stream(resolved);
    co_return co_await std::move(opening);
}

QCoro::Task<std::vector<AIModelInfo>> AIServiceManager::availableModels()
{
    auto client = service(m_currentProvider);
    co_return co_await client->availableModels();
}

// The text is taken by value, so it lives in the coroutine frame and the caller's string may go
// away during the wait. The current model is not involved.
QCoro::Task<QString> AIServiceManager::generateTitle(QString text)
{
    auto client = service(m_currentProvider);
    auto titling = client->generateTitle(text);
    co_return co_await std::move(titling);
}

void AIServiceManager::recordStatus(AIProviderStatus status)
{
    m_statuses[status.provider] = std::move(status);
    emit providerStatusesChanged();
}

// Asks each client without looking up keys first, so any negative answer is recorded as
// providerUnavailable, whatever the cause.
QCoro::Task<void> AIServiceManager::checkAllProviders()
{
    QPointer<AIServiceManager> guard(this);
    if (!m_checkingAvailability) {
        m_checkingAvailability = true;
        emit isCheckingAvailabilityChanged();
    }

    auto checkOne = [guard](AIProviderType provider, std::shared_ptr<AIServiceProtocol> client) -> QCoro::Task<void> {
        QElapsedTimer timer;
        timer.start();
        const bool available = co_await client->checkAvailability();
        const qint64 latency = timer.elapsed();
        // The client is held by the coroutine's own parameter, but the manager may have been
        // destroyed during the wait, and the answer is then dropped.
        if (!guard)
            co_return;
        AIProviderStatus status{provider, available, QDateTime::currentDateTimeUtc(), std::nullopt, std::nullopt};
        if (available)
            status.latencyMs = latency;
        else
            status.error = AIServiceError(AIServiceError::Kind::providerUnavailable);
        guard->recordStatus(std::move(status));
    };

    // All five start at once; each status is recorded as its answer arrives.
    std::vector<QCoro::Task<void>> checks;
    // The clients are picked now. One that is replaced during the run still delivers the status
    // recorded for its provider.
    for (auto provider : allProviders())
        checks.push_back(checkOne(provider, service(provider)));
    for (auto& check : checks)
        co_await check;

    // An overlapping run may already have cleared the flag; testing it avoids a second signal for
    // the same change.
    if (guard && guard->m_checkingAvailability) {
        guard->m_checkingAvailability = false;
        emit guard->isCheckingAvailabilityChanged();
    }
}

bool AIServiceManager::hasAvailableProvider() const
{
    for (const auto& [provider, status] : m_statuses)
        if (status.isAvailable)
            return true;
    return false;
}

// Prefers the current provider and otherwise takes the first available one in the map's key order,
// not the fastest. Before any check has been recorded the result is empty.
std::optional<AIProviderType> AIServiceManager::firstAvailableProvider() const
{
    if (auto it = m_statuses.find(m_currentProvider); it != m_statuses.end() && it->second.isAvailable)
        return m_currentProvider;
    for (const auto& [provider, status] : m_statuses)
        if (status.isAvailable)
            return provider;
    return std::nullopt;
}

void AIServiceManager::updateOllamaEndpoint(const QString& endpoint)
{
    // A new client takes the place of the old one, so a request in progress finishes on the old
    // endpoint.
    setOllamaService(OllamaService::create(endpoint));
}

void AIServiceManager::updateOpenAICompatibleLocalEndpoint(const QString& endpoint)
{
    setOpenAICompatibleLocalService(OpenAICompatibleLocalService::create(endpoint));
}

// The service must not be null: the lookups test whether an entry exists, not what it points to.
// The override holds in both editions and for self-hosted providers too.
void AIServiceManager::overrideService(std::shared_ptr<AIServiceProtocol> service, AIProviderType provider)
{
    m_overrides[provider] = std::move(service);
    emit serviceOverridesChanged();
}

// The normal choice applies from the next lookup; clients already handed out carry on. The signal
// fires even if there was nothing to clear.
void AIServiceManager::clearServiceOverrides()
{
    m_overrides.clear();
    emit serviceOverridesChanged();
}

std::unique_ptr<ScopedChatBackend> AIServiceManager::seriesService(AIProviderType provider, const QString& endpoint)
{
    // The override is shared and brings no session for the backend to hold. The endpoint is not
    // examined in this case.
    if (auto it = m_overrides.find(provider); it != m_overrides.end())
        return std::make_unique<ScopedChatBackend>(it->second, nullptr);

    const bool selfHosted = isSelfHosted(provider);
    if (selfHosted) {
        // Strict mode rejects malformed text instead of repairing it. A host name and port without
        // a scheme in front is refused as well, since the name before the colon is read as the
        // scheme. For cloud providers the endpoint is ignored.
        const QUrl url(endpoint, QUrl::StrictMode);
        const QString scheme = url.scheme().toLower();
        if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
            || url.host().isEmpty() || !url.userName().isEmpty() || !url.password().isEmpty())
            throw AIServiceError(AIServiceError::Kind::invalidURL);
    }
    // The client and the returned backend share this one session, apart from the sessions of the
    // manager's long-lived clients.
    auto session = selfHosted ? AISession::create({300, 600, true}) : AISession::create({120, 300, true});
    std::shared_ptr<AIServiceProtocol> client;
    switch (provider) {
    case AIProviderType::ollama: client = OllamaService::create(endpoint, session); break;
    case AIProviderType::openAICompatibleLocal:
        client = OpenAICompatibleLocalService::create(endpoint, session);
        break;
    default:
        // Follows the same order as service(), but creates a new client each time and does not add
        // relay clients to m_proxies.
        if (usesProxy(m_variant))
            client = ProxyAIService::create(provider, std::nullopt, session);
        else if (provider == AIProviderType::openAI)
            client = OpenAIService::create(OpenAIService::defaultBaseURL(), session);
        else if (provider == AIProviderType::anthropic)
            client = AnthropicService::create(AnthropicService::defaultBaseURL(), session);
        else
            client = GeminiService::create(GeminiService::defaultBaseURL(), session);
    }
    return std::make_unique<ScopedChatBackend>(std::move(client), std::move(session));
}

} // namespace mirefell::ai
