/*
 * Carries out the parts of a hosted chat client that do not depend on a provider's wire format,
 * and calls the subclass's virtual methods for the rest. A request starts in signedRequest, which
 * awaits the key and lets sign put it on; fetchListing then shortens its timeout for a listing,
 * while chatRequest turns it into a POST for chat and stream. The key travels beside the request
 * in SignedRequest, so it is still at hand when an error text has to be stripped of it. Model
 * lists pass through the shared ModelCache under the provider's type.
 */
#include "services/ai/providers/HostedChatService.h"

#include "services/ai/providers/ClientSupport.h"
#include "services/ai/providers/ModelCache.h"
#include "services/ai/providers/ProviderKeys.h"

namespace mirefell::ai {

using namespace support;

APIKeyProvider keychainKeyProvider(AIProviderType provider)
{
    // A cloud provider cannot answer without its key, so a keyring that cannot be read is said so;
    // the local server's key is optional and its absence is no failure. A cloud client gets the
    // item as stored: the Gemini client normalises it itself, the others send it as it is.
    if (provider == AIProviderType::openAICompatibleLocal)
        return [provider]() -> QCoro::Task<std::optional<QString>> { co_return co_await ProviderKeys::apiKey(provider); };
    return [provider]() -> QCoro::Task<std::optional<QString>> {
        co_return co_await ProviderKeys::storedApiKey(provider);
    };
}

HostedChatService::HostedChatService(AIProviderType provider, QUrl baseURL, std::shared_ptr<AISession> session,
                                     APIKeyProvider apiKeyProvider, QString titleModel)
    : m_provider(provider),
      m_baseURL(std::move(baseURL)),
      m_session(session ? std::move(session) : AISession::create({120, 300, false})),
      m_apiKeyProvider(apiKeyProvider ? std::move(apiKeyProvider) : keychainKeyProvider(provider)),
      m_titleModel(std::move(titleModel))
{
}

QDateTime HostedChatService::now() const
{
    return m_clock ? m_clock() : QDateTime::currentDateTimeUtc();
}

std::optional<bool> HostedChatService::recentAvailability() const
{
    // An answer found at 12:00:00 holds up to 12:00:59.999; at 12:01:00 the difference is 60000
    // ms, no longer below the limit, and the caller gets nullopt.
    if (m_lastAvailabilityCheck && m_lastAvailabilityCheck->msecsTo(now()) < qint64(availabilityCacheDuration * 1000))
        return m_cachedAvailability;
    return std::nullopt;
}

bool HostedChatService::rememberAvailability(bool available)
{
    m_cachedAvailability = available;
    m_lastAvailabilityCheck = now();
    return available;
}

QCoro::Task<SignedRequest> HostedChatService::signedRequest(QUrl url)
{
    // Whatever text the key provider gives is the key, an empty one included: the provider's
    // answer decides what it is worth.
    const auto key = co_await m_apiKeyProvider();
    if (!key)
        throw AIServiceError(AIServiceError::Kind::noAPIKey);
    HttpRequest request = jsonRequest(url, "GET", 60);
    sign(request, *key);
    co_return SignedRequest{request, *key};
}

QCoro::Task<void> HostedChatService::fetchListing(QUrl url, std::function<void(const QByteArray& body)> read)
{
    // Declared outside the try so that the handler can reach it. It stays empty until signing has
    // succeeded, so a failure before that has no key to take out.
    QString key;
    try {
        auto signing = signedRequest(url);
        auto [request, usedKey] = co_await std::move(signing);
        key = usedKey;
        request.timeoutSeconds = 10;
        auto fetching = fetch(m_session, request);
        const auto response = co_await std::move(fetching);
        if (!response.isHTTP)
            throw AIServiceError(AIServiceError::Kind::invalidResponse);
        if (response.statusCode != 200)
            throw AIServiceError::httpError(response.statusCode, utf8Text(response.body));
        read(response.body);
    } catch (...) {
        rethrowRedacted(key);
    }
}

QCoro::Task<std::vector<AIModelInfo>> HostedChatService::availableModels(ModelDiscoveryCachePolicy policy)
{
    // Holds a reference to the service while this coroutine is suspended; without it the last
    // owner could let go during the await and the members used afterwards would be gone.
    auto self = shared_from_this();
    if (policy == ModelDiscoveryCachePolicy::useCache)
        if (auto cached = ModelCache::shared().getCachedModels(m_provider))
            co_return *cached;
    auto fetching = fetchModels();
    std::vector<AIModelInfo> models = co_await std::move(fetching);
    sortByLocalizedName(models);
    // Checked before the list is stored, so an empty answer does not overwrite what the cache
    // holds.
    if (models.empty())
        throw AIServiceError(AIServiceError::Kind::providerUnavailable);
    ModelCache::shared().cacheModels(models, m_provider);
    co_return models;
}

QCoro::Task<SignedRequest> HostedChatService::chatRequest(AIChatRequest chat, bool stream)
{
    auto signing = signedRequest(appendingPath(m_baseURL, chatPath()));
    auto [request, key] = co_await std::move(signing);
    // sign has already run at this point, so a client's sign sees a GET without the chat body and
    // cannot base a header on that body.
    request.method = "POST";
    request.body = chatBody(chat, stream);
    co_return SignedRequest{request, key};
}

QCoro::Task<AIChatResponse> HostedChatService::chat(AIChatRequest request)
{
    auto self = shared_from_this();
    ReplyReading reading;
    reading.model = request.model;
    // Both callbacks use this, which self keeps alive until the reply has been read, and each
    // carries its own copy of the model name.
    reading.refusal = [this, model = request.model](const HttpResponse& response) { return refusal(response, model); };
    reading.read = [this, model = request.model](const QByteArray& body) { return readReply(body, model); };
    auto fetching = fetchReply(m_session, chatRequest(request, false), std::move(reading));
    co_return co_await std::move(fetching);
}

QCoro::Task<std::shared_ptr<AIStream>> HostedChatService::stream(AIChatRequest request)
{
    auto self = shared_from_this();
    StreamStatusRules rules;
    rules.model = request.model;
    // A refused stream fails on its status alone (429 names the model); its body is left unread.
    auto opening = openSignedStream(m_session, chatRequest(request, true), std::move(rules),
                                    [this, model = request.model](const QString& key) {
                                        return streamHandler(model, key);
                                    });
    co_return co_await std::move(opening);
}

QCoro::Task<QString> HostedChatService::chooseTitleModel()
{
    co_return m_titleModel;
}

} // namespace mirefell::ai
