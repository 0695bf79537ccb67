#include "services/ai/providers/AnthropicService.h"

#include "services/ai/providers/AnthropicBodies.h"
#include "services/ai/providers/ClientSupport.h"
#include "services/ai/providers/CloudModelCatalog.h"
#include "services/ai/providers/ModelCache.h"
#include "services/ai/providers/ProviderKeys.h"

namespace mirefell::ai {

using namespace support;

namespace {

AIServiceError streamError(const AnthropicErrorResponse& error, const QString& model)
{
    if (error.type == QLatin1String("rate_limit_error"))
        return AIServiceError::rateLimited(model);
    return AIServiceError::httpError(0, error.message.value_or(QStringLiteral("Unknown error")));
}

class AnthropicStreamHandler final : public StreamLineHandler {
public:
    AnthropicStreamHandler(QString model, QString key) : m_model(std::move(model)), m_key(std::move(key)) {}

    void handleLine(QByteArrayView line, AIStream& stream) override
    {
        const auto payload = dataPayload(line);
        if (!payload)
            return;
        const auto event = tryDecode<AnthropicStreamEvent>(*payload);
        if (!event) {
            const auto envelope = tryDecode<AnthropicStandaloneError>(*payload);
            if (envelope && envelope->error)
                stream.fail(streamError(*envelope->error, m_model).redacting(m_key));
            return;
        }
        const QString& type = event->type;
        if (type == QLatin1String("message_start")) {
            if (event->message && event->message->usage)
                m_inputTokens = event->message->usage->inputTokens.value_or(0);
        } else if (type == QLatin1String("content_block_delta")) {
            if (event->delta && event->delta->text)
                stream.yield(AIStreamChunk{*event->delta->text, false, std::nullopt, std::nullopt});
        } else if (type == QLatin1String("message_delta")) {
            if (event->usage)
                m_outputTokens = event->usage->outputTokens.value_or(0);
        } else if (type == QLatin1String("message_stop")) {
            const double cost = CostCalculator::calculateCost(AIProviderType::anthropic, m_model, m_inputTokens,
                                                              m_outputTokens);
            stream.yield(AIStreamChunk{QString(), true, TokenUsage::make(m_inputTokens, m_outputTokens, cost),
                                       std::nullopt});
            stream.finish();
        } else if (type == QLatin1String("error")) {
            const auto error = tryDecode<AnthropicStreamError>(*payload);
            if (error && error->error)
                stream.fail(streamError(*error->error, m_model).redacting(m_key));
        }
    }

    std::exception_ptr readFailure(const QString& description) override
    {
        return std::make_exception_ptr(AIServiceError::networkError(description).redacting(m_key));
    }

private:
    QString m_model;
    QString m_key;
    qint64 m_inputTokens = 0;
    qint64 m_outputTokens = 0;
};

} // namespace

APIKeyProvider keychainKeyProvider(AIProviderType provider)
{
    // A cloud provider cannot answer without its key, so a keyring that cannot be read is said so;
    // the local server's key is optional and its absence is no failure.
    if (provider == AIProviderType::openAICompatibleLocal)
        return [provider]() -> QCoro::Task<std::optional<QString>> { co_return co_await ProviderKeys::apiKey(provider); };
    return [provider]() -> QCoro::Task<std::optional<QString>> {
        co_return co_await ProviderKeys::requiredApiKey(provider);
    };
}

std::shared_ptr<AnthropicService> AnthropicService::create(QUrl baseURL, std::shared_ptr<AISession> session,
                                                           APIKeyProvider apiKeyProvider)
{
    if (!session)
        session = AISession::create({120, 300, false});
    if (!apiKeyProvider)
        apiKeyProvider = keychainKeyProvider(AIProviderType::anthropic);
    return std::shared_ptr<AnthropicService>(
        new AnthropicService(std::move(baseURL), std::move(session), std::move(apiKeyProvider)));
}

AnthropicService::AnthropicService(QUrl baseURL, std::shared_ptr<AISession> session, APIKeyProvider apiKeyProvider)
    : m_baseURL(std::move(baseURL)), m_session(std::move(session)), m_apiKeyProvider(std::move(apiKeyProvider))
{
}

QDateTime AnthropicService::now() const
{
    return m_clock ? m_clock() : QDateTime::currentDateTimeUtc();
}

QString AnthropicService::fallbackName(const QString& id)
{
    QString spaced = id;
    spaced.replace(QLatin1Char('-'), QLatin1Char(' '));
    QStringList pieces;
    for (const QString& piece : spaced.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (piece.compare(QLatin1String("claude"), Qt::CaseInsensitive) == 0)
            pieces << QStringLiteral("Claude");
        else
            pieces << piece.left(1).toUpper() + piece.mid(1).toLower();
    }
    return pieces.join(QLatin1Char(' '));
}

QCoro::Task<std::pair<HttpRequest, QString>> AnthropicService::authorizedRequest(QUrl url)
{
    // Whatever text the key provider gives is the key, an empty one included: the keyring's reader
    // already turns blank or masked items into no key, and the provider's answer decides the rest.
    const auto key = co_await m_apiKeyProvider();
    if (!key)
        throw AIServiceError(AIServiceError::Kind::noAPIKey);
    HttpRequest request = jsonRequest(url, "GET", 60);
    // A null value would drop the header; an empty key still goes out as an empty header.
    const QByteArray keyBytes = key->isEmpty() ? QByteArray("") : key->toUtf8();
    request.setHeader("x-api-key", keyBytes);
    request.setHeader("anthropic-version", apiVersion);
    co_return std::pair{request, *key};
}

QCoro::Task<bool> AnthropicService::checkAvailability()
{
    auto self = shared_from_this();
    if (m_lastAvailabilityCheck && m_lastAvailabilityCheck->msecsTo(now()) < qint64(availabilityCacheDuration * 1000))
        co_return m_cachedAvailability;
    const auto key = co_await m_apiKeyProvider();
    if (key) {
        m_cachedAvailability = true;
        m_lastAvailabilityCheck = now();
        co_return true;
    }
    m_cachedAvailability = false;
    co_return false;
}

QCoro::Task<std::vector<AIModelInfo>> AnthropicService::availableModels(ModelDiscoveryCachePolicy policy)
{
    auto self = shared_from_this();
    if (policy == ModelDiscoveryCachePolicy::useCache)
        if (auto cached = ModelCache::shared().getCachedModels(AIProviderType::anthropic))
            co_return *cached;

    std::vector<AnthropicModelData> collected;
    std::optional<QString> cursor;
    QString key;
    try {
        for (;;) {
            QList<std::pair<QString, QString>> query{{QStringLiteral("limit"), QStringLiteral("1000")}};
            if (cursor)
                query.append({QStringLiteral("after_id"), *cursor});
            const QUrl url = appendingPath(m_baseURL, QStringLiteral("models"), query);
            if (!url.isValid())
                throw AIServiceError(AIServiceError::Kind::invalidURL);
            auto authorizing = authorizedRequest(url);
            auto [request, usedKey] = co_await std::move(authorizing);
            key = usedKey;
            request.timeoutSeconds = 10;
            auto fetching = fetch(m_session, request);
            const auto response = co_await std::move(fetching);
            if (!response.isHTTP)
                throw AIServiceError(AIServiceError::Kind::invalidResponse);
            if (response.statusCode != 200)
                throw AIServiceError::httpError(response.statusCode, utf8Text(response.body));
            auto page = decodeBody<AnthropicModelsResponse>(response.body);
            for (auto& model : page.data)
                collected.push_back(std::move(model));
            if (page.hasMore == true && page.lastID)
                cursor = page.lastID;
            else
                break;
        }
    } catch (...) {
        rethrowRedacted(key);
    }

    std::vector<AIModelInfo> models;
    for (const auto& data : collected)
        models.push_back(AIModelInfo{data.id, data.displayName ? *data.displayName : fallbackName(data.id),
                                     AIProviderType::anthropic, data.maxInputTokens, data.maxTokens, std::nullopt});
    sortByLocalizedName(models);
    if (models.empty())
        throw AIServiceError(AIServiceError::Kind::providerUnavailable);
    ModelCache::shared().cacheModels(models, AIProviderType::anthropic);
    co_return models;
}

QByteArray AnthropicService::messagesBody(const AIChatRequest& request, bool stream) const
{
    AnthropicChatRequest body;
    body.model = request.model;
    for (const auto& message : request.messages) {
        if (message.role == MessageRole::system) {
            body.system = message.content; // the last system message wins
            continue;
        }
        body.messages.push_back(AnthropicMessage{message.role == MessageRole::user ? QStringLiteral("user")
                                                                                     : QStringLiteral("assistant"),
                                                 message.content});
    }
    body.maxTokens = request.maxTokens;
    if (CloudModelCapabilities::supportsTemperature(AIProviderType::anthropic, request.model)) {
        requireFinite(request.temperature);
        body.temperature = request.temperature;
    }
    body.stream = stream;
    return wire::bytes(body);
}

QCoro::Task<SignedRequest> AnthropicService::messagesRequest(AIChatRequest chatRequest, bool stream)
{
    auto authorizing = authorizedRequest(appendingPath(m_baseURL, QStringLiteral("messages")));
    auto [request, key] = co_await std::move(authorizing);
    request.method = "POST";
    request.body = messagesBody(chatRequest, stream);
    co_return SignedRequest{request, key};
}

QCoro::Task<AIChatResponse> AnthropicService::chat(AIChatRequest chatRequest)
{
    auto self = shared_from_this();
    ReplyReading reading;
    reading.model = chatRequest.model;
    reading.refusal = [&chatRequest](const HttpResponse& response) {
        const auto envelope = tryDecode<AnthropicStandaloneError>(response.body);
        if (envelope && envelope->error) {
            if (envelope->error->type == QLatin1String("rate_limit_error"))
                return AIServiceError::rateLimited(chatRequest.model);
            return AIServiceError::httpError(response.statusCode,
                                             envelope->error->message.value_or(QStringLiteral("Unknown error")));
        }
        return AIServiceError::httpError(response.statusCode, utf8Text(response.body));
    };
    reading.read = [&chatRequest](const QByteArray& bytes) {
        AIChatResponse reply;
        const auto body = decodeBody<AnthropicResponse>(bytes);
        if (body.content)
            for (const auto& block : *body.content)
                if (block.text)
                    reply.content += *block.text;
        const qint64 input = body.usage ? body.usage->inputTokens.value_or(0) : 0;
        const qint64 output = body.usage ? body.usage->outputTokens.value_or(0) : 0;
        reply.usage = TokenUsage::make(
            input, output, CostCalculator::calculateCost(AIProviderType::anthropic, chatRequest.model, input, output));
        reply.finishReason = body.stopReason;
        reply.model = body.model.value_or(chatRequest.model);
        return reply;
    };
    auto fetching = fetchReply(m_session, messagesRequest(chatRequest, false), std::move(reading));
    co_return co_await std::move(fetching);
}

QCoro::Task<std::shared_ptr<AIStream>> AnthropicService::stream(AIChatRequest chatRequest)
{
    auto self = shared_from_this();
    StreamStatusRules rules;
    rules.model = chatRequest.model;
    auto opening = openSignedStream(m_session, messagesRequest(chatRequest, true), std::move(rules),
                                    [model = chatRequest.model](const QString& key) {
                                        return std::make_unique<AnthropicStreamHandler>(model, key);
                                    });
    co_return co_await std::move(opening);
}

QCoro::Task<QString> AnthropicService::chooseTitleModel()
{
    co_return QString::fromLatin1(titleModel);
}

} // namespace mirefell::ai
