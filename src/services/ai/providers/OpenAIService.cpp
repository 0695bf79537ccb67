#include "services/ai/providers/OpenAIService.h"

#include "services/ai/providers/ClientSupport.h"
#include "services/ai/providers/CloudModelCatalog.h"
#include "services/ai/providers/ModelCache.h"
#include "services/ai/providers/OpenAIBodies.h"

#include "platform/keychain/KeychainService.h"

namespace mirefell::ai {

using namespace support;

APIKeyProvider keychainKeyProvider(AIProviderType provider);

namespace {

AIServiceError errorOf(const OpenAIErrorResponse& error, const QString& model, qint64 status, bool notFoundRule)
{
    const QString message = error.message.value_or(QStringLiteral("Unknown error"));
    if (error.type == QLatin1String("rate_limit_exceeded"))
        return AIServiceError::rateLimited(model);
    if (notFoundRule && error.code == QLatin1String("model_not_found"))
        return AIServiceError::httpError(404, QStringLiteral("Model not found: ") + message);
    return AIServiceError::httpError(status, message);
}

// The failure of a chat or stream answered with any status but 200 and 429: the server's error
// object when the body is one, else an HTTP error carrying `otherwise`.
AIServiceError refusalOf(qint64 status, const QByteArray& body, const QString& model, std::optional<QString> otherwise)
{
    const auto envelope = tryDecode<OpenAIStandaloneError>(body);
    if (envelope && envelope->error)
        return errorOf(*envelope->error, model, status, true);
    return AIServiceError::httpError(status, std::move(otherwise));
}

class OpenAIStreamHandler final : public StreamLineHandler {
public:
    OpenAIStreamHandler(QString model, QString key) : m_model(std::move(model)), m_key(std::move(key)) {}

    void handleLine(QByteArrayView line, AIStream& stream) override
    {
        const auto payload = dataPayload(line);
        if (!payload)
            return;
        const auto event = tryDecode<OpenAIResponsesStreamEvent>(*payload);
        if (!event) {
            const auto envelope = tryDecode<OpenAIStandaloneError>(*payload);
            if (envelope && envelope->error)
                stream.fail(errorOf(*envelope->error, m_model, 0, false).redacting(m_key));
            return;
        }
        if (event->type == QLatin1String("response.output_text.delta") && event->delta)
            stream.yield(AIStreamChunk{*event->delta, false, std::nullopt, std::nullopt});
        auto counts = std::pair{m_input, m_output};
        if (event->response)
            counts = OpenAIResponsesAdapter::usage(*event->response);
        if (event->type == QLatin1String("response.completed")) {
            const double cost = CostCalculator::calculateCost(AIProviderType::openAI, m_model, counts.first,
                                                              counts.second);
            stream.yield(AIStreamChunk{QString(), true, TokenUsage::make(counts.first, counts.second, cost),
                                       std::nullopt});
            stream.finish();
            return;
        }
        std::optional<OpenAIErrorResponse> error = event->error;
        if (!error && event->response)
            error = event->response->error;
        if (error) {
            stream.fail(errorOf(*error, m_model, 0, true).redacting(m_key));
            return;
        }
        m_input = counts.first;
        m_output = counts.second;
    }

    std::exception_ptr readFailure(const QString& description) override
    {
        return std::make_exception_ptr(AIServiceError::networkError(description).redacting(m_key));
    }

private:
    QString m_model;
    QString m_key;
    qint64 m_input = 0;
    qint64 m_output = 0;
};

} // namespace

std::shared_ptr<OpenAIService> OpenAIService::create(QUrl baseURL, std::shared_ptr<AISession> session,
                                                     APIKeyProvider apiKeyProvider)
{
    if (!session)
        session = AISession::create({120, 300, false});
    if (!apiKeyProvider)
        apiKeyProvider = keychainKeyProvider(AIProviderType::openAI);
    return std::shared_ptr<OpenAIService>(new OpenAIService(std::move(baseURL), std::move(session),
                                                            std::move(apiKeyProvider)));
}

OpenAIService::OpenAIService(QUrl baseURL, std::shared_ptr<AISession> session, APIKeyProvider apiKeyProvider)
    : m_baseURL(std::move(baseURL)), m_session(std::move(session)), m_apiKeyProvider(std::move(apiKeyProvider))
{
}

QDateTime OpenAIService::now() const
{
    return m_clock ? m_clock() : QDateTime::currentDateTimeUtc();
}

bool OpenAIService::isTextGenerationModel(const QString& id)
{
    static const char* const rejected[] = {"embedding", "moderation", "whisper", "transcri", "tts",
                                           "speech", "audio", "realtime", "dall-e", "gpt-image",
                                           "image-generation", "sora", "omni-moderation"};
    const QString lowered = id.toLower();
    for (const char* part : rejected)
        if (lowered.contains(QLatin1String(part)))
            return false;
    return true;
}

QString OpenAIService::formatModelName(const QString& id)
{
    QString name = id;
    name.replace(QLatin1Char('-'), QLatin1Char(' '));
    // Capitalised form: the first letter of each word upper case, the rest lower case.
    bool wordStart = true;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar c = name.at(i);
        if (c.isSpace()) {
            wordStart = true;
            continue;
        }
        name[i] = wordStart ? c.toUpper() : c.toLower();
        wordStart = false;
    }
    name.replace(QLatin1String("Gpt"), QLatin1String("GPT"));
    name.replace(QLatin1String("O1"), QLatin1String("o1"));
    name.replace(QLatin1String("O3"), QLatin1String("o3"));
    name.replace(QLatin1String("O4"), QLatin1String("o4"));
    return name;
}

QCoro::Task<std::pair<HttpRequest, QString>> OpenAIService::authorizedRequest(QUrl url)
{
    // An empty key is still a key; the keyring's reader has already dropped blank or masked items.
    const auto key = co_await m_apiKeyProvider();
    if (!key)
        throw AIServiceError(AIServiceError::Kind::noAPIKey);
    HttpRequest request = jsonRequest(url, "GET", 60);
    request.setHeader("Authorization", "Bearer " + key->toUtf8());
    co_return std::pair{request, *key};
}

QCoro::Task<bool> OpenAIService::checkAvailability()
{
    auto self = shared_from_this();
    if (m_lastAvailabilityCheck && m_lastAvailabilityCheck->msecsTo(now()) < qint64(availabilityCacheDuration * 1000))
        co_return m_cachedAvailability;
    HttpResponse response;
    try {
        auto authorizing = authorizedRequest(appendingPath(m_baseURL, QStringLiteral("models")));
        auto [request, key] = co_await std::move(authorizing);
        request.timeoutSeconds = 10;
        auto fetching = fetch(m_session, request);
        response = co_await std::move(fetching);
    } catch (...) {
        m_cachedAvailability = false;
        co_return false;
    }
    if (!response.isHTTP)
        co_return false;
    m_cachedAvailability = response.statusCode == 200;
    m_lastAvailabilityCheck = now();
    co_return m_cachedAvailability;
}

QCoro::Task<std::vector<AIModelInfo>> OpenAIService::availableModels(ModelDiscoveryCachePolicy policy)
{
    auto self = shared_from_this();
    if (policy == ModelDiscoveryCachePolicy::useCache)
        if (auto cached = ModelCache::shared().getCachedModels(AIProviderType::openAI))
            co_return *cached;
    QString key;
    std::vector<AIModelInfo> models;
    try {
        auto authorizing = authorizedRequest(appendingPath(m_baseURL, QStringLiteral("models")));
        auto [request, usedKey] = co_await std::move(authorizing);
        key = usedKey;
        request.timeoutSeconds = 10;
        auto fetching = fetch(m_session, request);
        const auto response = co_await std::move(fetching);
        if (!response.isHTTP)
            throw AIServiceError(AIServiceError::Kind::invalidResponse);
        if (response.statusCode != 200)
            throw AIServiceError::httpError(response.statusCode, utf8Text(response.body));
        const auto list = decodeBody<OpenAIModelsResponse>(response.body);
        for (const auto& entry : list.data) {
            if (!isTextGenerationModel(entry.id))
                continue;
            std::optional<QString> description;
            if (entry.ownedBy)
                description = QStringLiteral("Provided by ") + *entry.ownedBy;
            models.push_back(AIModelInfo{entry.id, formatModelName(entry.id), AIProviderType::openAI, std::nullopt,
                                         std::nullopt, description});
        }
    } catch (...) {
        rethrowRedacted(key);
    }
    sortByLocalizedName(models);
    if (models.empty())
        throw AIServiceError(AIServiceError::Kind::providerUnavailable);
    ModelCache::shared().cacheModels(models, AIProviderType::openAI);
    co_return models;
}

QCoro::Task<SignedRequest> OpenAIService::responsesRequest(AIChatRequest chatRequest, bool stream)
{
    auto authorizing = authorizedRequest(appendingPath(m_baseURL, QStringLiteral("responses")));
    auto [request, key] = co_await std::move(authorizing);
    request.method = "POST";
    const auto body = OpenAIResponsesAdapter::request(chatRequest, stream);
    if (body.temperature)
        requireFinite(*body.temperature);
    request.body = wire::bytes(body);
    co_return SignedRequest{request, key};
}

QCoro::Task<AIChatResponse> OpenAIService::chat(AIChatRequest chatRequest)
{
    auto self = shared_from_this();
    ReplyReading reading;
    reading.model = chatRequest.model;
    reading.refusal = [&chatRequest](const HttpResponse& response) {
        return refusalOf(response.statusCode, response.body, chatRequest.model, utf8Text(response.body));
    };
    reading.read = [&chatRequest](const QByteArray& bytes) {
        AIChatResponse reply;
        const auto decoded = decodeBody<OpenAIResponsesResponse>(bytes);
        const QString text = OpenAIResponsesAdapter::text(decoded);
        if (text.isEmpty())
            throw AIServiceError::httpError(502, QStringLiteral("No assistant content returned"));
        const auto [input, output] = OpenAIResponsesAdapter::usage(decoded);
        reply.content = text;
        reply.usage = TokenUsage::make(input, output,
                                       CostCalculator::calculateCost(AIProviderType::openAI, chatRequest.model, input, output));
        reply.finishReason = decoded.incompleteDetails && decoded.incompleteDetails->reason
                                 ? decoded.incompleteDetails->reason
                                 : decoded.status;
        reply.model = decoded.model.value_or(chatRequest.model);
        return reply;
    };
    auto fetching = fetchReply(m_session, responsesRequest(chatRequest, false), std::move(reading));
    co_return co_await std::move(fetching);
}

QCoro::Task<std::shared_ptr<AIStream>> OpenAIService::stream(AIChatRequest chatRequest)
{
    auto self = shared_from_this();
    StreamStatusRules rules;
    rules.model = chatRequest.model;
    // A refused stream fails on its status alone (429 names the model); its body is left unread.
    auto opening = openSignedStream(m_session, responsesRequest(chatRequest, true), std::move(rules),
                                    [model = chatRequest.model](const QString& key) {
                                        return std::make_unique<OpenAIStreamHandler>(model, key);
                                    });
    co_return co_await std::move(opening);
}

QCoro::Task<QString> OpenAIService::chooseTitleModel()
{
    co_return QString::fromLatin1(titleModel);
}

} // namespace mirefell::ai
