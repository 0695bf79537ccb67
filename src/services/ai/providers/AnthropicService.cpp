/*
 * Supplies the Anthropic-specific steps of a hosted chat client: signing requests, building chat
 * bodies, reading whole or streamed replies, and listing models. Whole replies pass through
 * readReply(), streamed ones through an AnthropicStreamHandler made for that stream, and both
 * attach token usage with a calculated cost. Error objects become AIServiceError values, with rate
 * limits told apart by the error's type. The coroutines hold a shared pointer to the service, so
 * it outlives their waits.
 */
#include "services/ai/providers/AnthropicService.h"

#include "services/ai/providers/AnthropicBodies.h"
#include "services/ai/providers/ClientSupport.h"
#include "services/ai/providers/CloudModelCatalog.h"

namespace mirefell::ai {

using namespace support;

namespace {

// An error inside a stream comes after the head was accepted and has no HTTP status of its own,
// hence the 0.
AIServiceError streamError(const AnthropicErrorResponse& error, const QString& model)
{
    if (error.type == QLatin1String("rate_limit_error"))
        return AIServiceError::rateLimited(model);
    return AIServiceError::httpError(0, error.message.value_or(QStringLiteral("Unknown error")));
}

// Keeps the token counts between events, because the usage is reported in pieces and is needed as
// a whole at message_stop. Event types without a branch are ignored.
class AnthropicStreamHandler final : public KeyedStreamHandler {
public:
    using KeyedStreamHandler::KeyedStreamHandler;

    void handleLine(QByteArrayView line, AIStream& stream) override
    {
        const auto payload = dataPayload(line);
        if (!payload)
            return;
        const auto event = tryDecode<AnthropicStreamEvent>(*payload);
        // A payload that does not decode as an event is tried as a bare error envelope. If it is
        // not that either, it is skipped and the stream goes on.
        if (!event) {
            const auto envelope = tryDecode<AnthropicStandaloneError>(*payload);
            if (envelope && envelope->error)
                stream.fail(streamError(*envelope->error, model()).redacting(key()));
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
            // The count replaces the earlier one and is not added to it, because Anthropic reports
            // output tokens cumulatively: events with 5 and then 12 leave 12.
            if (event->usage)
                m_outputTokens = event->usage->outputTokens.value_or(0);
        } else if (type == QLatin1String("message_stop")) {
            const double cost = CostCalculator::calculateCost(AIProviderType::anthropic, model(), m_inputTokens,
                                                              m_outputTokens);
            // The closing chunk has no text, only the end flag and the usage. It must be yielded
            // before finish(), since a finished stream drops further chunks.
            stream.yield(AIStreamChunk{QString(), true, TokenUsage::make(m_inputTokens, m_outputTokens, cost),
                                       std::nullopt});
            stream.finish();
        } else if (type == QLatin1String("error")) {
            const auto error = tryDecode<AnthropicStreamError>(*payload);
            if (error && error->error)
                stream.fail(streamError(*error->error, model()).redacting(key()));
        }
    }

private:
    qint64 m_inputTokens = 0;
    qint64 m_outputTokens = 0;
};

} // namespace

std::shared_ptr<AnthropicService> AnthropicService::create(QUrl baseURL, std::shared_ptr<AISession> session,
                                                           APIKeyProvider apiKeyProvider)
{
    // The constructor is private, so make_shared cannot reach it. The service must be owned by a
    // shared_ptr for shared_from_this() in the coroutines to work.
    return std::shared_ptr<AnthropicService>(
        new AnthropicService(std::move(baseURL), std::move(session), std::move(apiKeyProvider)));
}

AnthropicService::AnthropicService(QUrl baseURL, std::shared_ptr<AISession> session, APIKeyProvider apiKeyProvider)
    : HostedChatService(AIProviderType::anthropic, std::move(baseURL), std::move(session), std::move(apiKeyProvider),
                        QString::fromLatin1(titleModel))
{
}

QString AnthropicService::fallbackName(const QString& id)
{
    QString spaced = id;
    spaced.replace(QLatin1Char('-'), QLatin1Char(' '));
    QStringList pieces;
    // Empty pieces are skipped, so doubled hyphens leave no gap: "claude--OPUS-4" gives "Claude
    // Opus 4".
    for (const QString& piece : spaced.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (piece.compare(QLatin1String("claude"), Qt::CaseInsensitive) == 0)
            pieces << QStringLiteral("Claude");
        else
            pieces << piece.left(1).toUpper() + piece.mid(1).toLower();
    }
    return pieces.join(QLatin1Char(' '));
}

void AnthropicService::sign(HttpRequest& request, const QString& key) const
{
    // A null value would drop the header; an empty key still goes out as an empty header.
    const QByteArray keyBytes = key.isEmpty() ? QByteArray("") : key.toUtf8();
    request.setHeader("x-api-key", keyBytes);
    request.setHeader("anthropic-version", apiVersion);
}

QCoro::Task<bool> AnthropicService::checkAvailability()
{
    auto self = shared_from_this();
    if (const auto recent = recentAvailability())
        co_return *recent;
    // The check never fails: a key provider that cannot answer (a keyring that cannot be read)
    // counts as no key.
    std::optional<QString> key;
    try {
        key = co_await apiKeyProvider()();
    } catch (...) {
        key.reset();
    }
    // Having a key is what counts as available; no request is sent to the service to test it.
    if (key)
        co_return rememberAvailability(true);
    setCachedAvailability(false);
    co_return false;
}

// Collects the pages first and converts them afterwards. If the first page has has_more true and
// last_id "m9", the second request adds after_id=m9. A failure on any page leaves through the
// exception, so no partial list is returned.
QCoro::Task<std::vector<AIModelInfo>> AnthropicService::fetchModels()
{
    auto self = shared_from_this();
    std::vector<AnthropicModelData> collected;
    std::optional<QString> cursor;
    for (;;) {
        QList<std::pair<QString, QString>> query{{QStringLiteral("limit"), QStringLiteral("1000")}};
        if (cursor)
            query.append({QStringLiteral("after_id"), *cursor});
        const QUrl url = appendingPath(baseURL(), QStringLiteral("models"), query);
        if (!url.isValid())
            throw AIServiceError(AIServiceError::Kind::invalidURL);
        AnthropicModelsResponse page;
        // The callback writes to page by reference; page lives in this coroutine's frame until the
        // await below has completed.
        auto fetching = fetchListing(url, [&page](const QByteArray& body) {
            page = decodeBody<AnthropicModelsResponse>(body);
        });
        co_await std::move(fetching);
        for (auto& model : page.data)
            collected.push_back(std::move(model));
        // Both parts are needed: without a last_id the next request would carry no new cursor and
        // the loop could fetch the same page again.
        if (page.hasMore == true && page.lastID)
            cursor = page.lastID;
        else
            break;
    }

    std::vector<AIModelInfo> models;
    for (const auto& data : collected)
        models.push_back(AIModelInfo{data.id, data.displayName ? *data.displayName : fallbackName(data.id),
                                     AIProviderType::anthropic, data.maxInputTokens, data.maxTokens, std::nullopt});
    co_return models;
}

QByteArray AnthropicService::chatBody(const AIChatRequest& request, bool stream) const
{
    AnthropicChatRequest body;
    body.model = request.model;
    for (const auto& message : request.messages) {
        if (message.role == MessageRole::system) {
            body.system = message.content; // the last system message wins
            continue;
        }
        // Every role other than user and system is sent as "assistant".
        body.messages.push_back(AnthropicMessage{message.role == MessageRole::user ? QStringLiteral("user")
                                                                                     : QStringLiteral("assistant"),
                                                 message.content});
    }
    body.maxTokens = request.maxTokens;
    // For a model that does not take a temperature the field stays unset, whatever the request
    // holds.
    if (CloudModelCapabilities::supportsTemperature(AIProviderType::anthropic, request.model)) {
        body.temperature = request.temperature;
    }
    body.stream = stream;
    return wire::bytes(body);
}

// The error's type decides on a rate limit, whatever the status. Otherwise the status is kept with
// the error's message; a body that is no error envelope, such as plain text "busy" with status
// 500, is passed on as the message itself.
AIServiceError AnthropicService::refusal(const HttpResponse& response, const QString& model) const
{
    const auto envelope = tryDecode<AnthropicStandaloneError>(response.body);
    if (envelope && envelope->error) {
        if (envelope->error->type == QLatin1String("rate_limit_error"))
            return AIServiceError::rateLimited(model);
        return AIServiceError::httpError(response.statusCode,
                                         envelope->error->message.value_or(QStringLiteral("Unknown error")));
    }
    return AIServiceError::httpError(response.statusCode, utf8Text(response.body));
}

AIChatResponse AnthropicService::readReply(const QByteArray& bytes, const QString& model) const
{
    AIChatResponse reply;
    const auto body = decodeBody<AnthropicResponse>(bytes);
    // Text blocks are joined without a separator, so "Hel" and "lo" give "Hello"; blocks without
    // text add nothing.
    if (body.content)
        for (const auto& block : *body.content)
            if (block.text)
                reply.content += *block.text;
    const qint64 input = body.usage ? body.usage->inputTokens.value_or(0) : 0;
    const qint64 output = body.usage ? body.usage->outputTokens.value_or(0) : 0;
    // The cost is worked out for the requested model, while the reply names the model the server
    // reported, if it did. Missing counts are taken as 0.
    reply.usage = TokenUsage::make(input, output,
                                   CostCalculator::calculateCost(AIProviderType::anthropic, model, input, output));
    reply.finishReason = body.stopReason;
    reply.model = body.model.value_or(model);
    return reply;
}

std::unique_ptr<StreamLineHandler> AnthropicService::streamHandler(const QString& model, const QString& key) const
{
    // Each stream needs its own handler, because the handler holds that stream's token counts.
    return std::make_unique<AnthropicStreamHandler>(model, key);
}

} // namespace mirefell::ai
