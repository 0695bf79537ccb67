/*
 * Talks to OpenAI's Responses endpoint by filling in the hooks of HostedChatService: path,
 * signing, body, refusal and reply reading. A whole reply goes through readReply, a streamed one
 * line by line through the handler that streamHandler makes, and both take their token counts from
 * OpenAIResponsesAdapter. The two paths also share errorOf, so a rate limit or an unknown model
 * gives the same kind of error whether it comes as an HTTP status or inside a stream that has
 * already begun.
 */
#include "services/ai/providers/OpenAIService.h"

#include "services/ai/providers/ClientSupport.h"
#include "services/ai/providers/CloudModelCatalog.h"
#include "services/ai/providers/OpenAIBodies.h"

namespace mirefell::ai {

using namespace support;

namespace {

// The rate-limit type is tested first and wins over the error code. With notFoundRule set, the
// code "model_not_found" gives 404 whatever status was passed in, so a stream event, which passes
// 0, still reports a missing model as 404.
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
    // A body that is valid JSON but holds no error object takes the same way out as one that is
    // not JSON: the status with the caller's fallback text.
    const auto envelope = tryDecode<OpenAIStandaloneError>(body);
    if (envelope && envelope->error)
        return errorOf(*envelope->error, model, status, true);
    return AIServiceError::httpError(status, std::move(otherwise));
}

// Turns Responses events into stream chunks. It remembers the latest token counts between lines,
// so one handler must serve one stream and no more.
class OpenAIStreamHandler final : public KeyedStreamHandler {
public:
    using KeyedStreamHandler::KeyedStreamHandler;

    void handleLine(QByteArrayView line, AIStream& stream) override
    {
        // Lines that carry no data payload are skipped without touching the stream.
        const auto payload = dataPayload(line);
        if (!payload)
            return;
        const auto event = tryDecode<OpenAIResponsesStreamEvent>(*payload);
        // A payload that does not decode as an event may still be a bare error object, which ends
        // the stream; other undecodable payloads are ignored and reading goes on.
        if (!event) {
            const auto envelope = tryDecode<OpenAIStandaloneError>(*payload);
            if (envelope && envelope->error)
                stream.fail(errorOf(*envelope->error, model(), 0, false).redacting(key()));
            return;
        }
        if (event->type == QLatin1String("response.output_text.delta") && event->delta)
            stream.yield(AIStreamChunk{*event->delta, false, std::nullopt, std::nullopt});
        // Starts from the counts kept from earlier events, so a completed event that brings no
        // response object still reports the last known usage.
        auto counts = std::pair{m_input, m_output};
        if (event->response)
            counts = OpenAIResponsesAdapter::usage(*event->response);
        if (event->type == QLatin1String("response.completed")) {
            const double cost = CostCalculator::calculateCost(AIProviderType::openAI, model(), counts.first,
                                                              counts.second);
            // The closing chunk has no text, since the deltas have already delivered it; it
            // carries the usage and the cost. It has to be yielded before finish() ends the
            // stream.
            stream.yield(AIStreamChunk{QString(), true, TokenUsage::make(counts.first, counts.second, cost),
                                       std::nullopt});
            stream.finish();
            return;
        }
        // The event's own error takes precedence over one nested in its response. The status
        // passed on is 0 because the failure comes from an event, not from an HTTP status.
        std::optional<OpenAIErrorResponse> error = event->error;
        if (!error && event->response)
            error = event->response->error;
        if (error) {
            stream.fail(errorOf(*error, model(), 0, true).redacting(key()));
            return;
        }
        m_input = counts.first;
        m_output = counts.second;
    }

private:
    // Input and output tokens as of the last event that neither completed nor failed the stream;
    // both are 0 until a response reports usage.
    qint64 m_input = 0;
    qint64 m_output = 0;
};

} // namespace

std::shared_ptr<OpenAIService> OpenAIService::create(QUrl baseURL, std::shared_ptr<AISession> session,
                                                     APIKeyProvider apiKeyProvider)
{
    // The constructor is private, so std::make_shared cannot reach it. The object must be owned by
    // a shared_ptr because its coroutines call shared_from_this().
    return std::shared_ptr<OpenAIService>(new OpenAIService(std::move(baseURL), std::move(session),
                                                            std::move(apiKeyProvider)));
}

OpenAIService::OpenAIService(QUrl baseURL, std::shared_ptr<AISession> session, APIKeyProvider apiKeyProvider)
    : HostedChatService(AIProviderType::openAI, std::move(baseURL), std::move(session), std::move(apiKeyProvider),
                        QString::fromLatin1(titleModel))
{
}

// Works by exclusion: an id passes unless one of the fragments occurs somewhere in it, in either
// case. "gpt-4o-transcribe" is dropped for "transcri", while a new, unfamiliar model name is kept.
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
    // These replacements are case-sensitive and match the capitalised form, so they must follow
    // the loop: "gpt-4o" becomes "Gpt 4o", then "GPT 4o". Capitals now stand only at word starts,
    // so an "o1" inside a word is left alone.
    name.replace(QLatin1String("Gpt"), QLatin1String("GPT"));
    name.replace(QLatin1String("O1"), QLatin1String("o1"));
    name.replace(QLatin1String("O3"), QLatin1String("o3"));
    name.replace(QLatin1String("O4"), QLatin1String("o4"));
    return name;
}

void OpenAIService::sign(HttpRequest& request, const QString& key) const
{
    // An empty key is still a key; the keyring's reader has already dropped blank or masked items.
    request.setHeader("Authorization", "Bearer " + key.toUtf8());
}

QCoro::Task<bool> OpenAIService::checkAvailability()
{
    // Keeps the service alive while the coroutine is suspended, even if the caller drops its last
    // reference.
    auto self = shared_from_this();
    if (const auto recent = recentAvailability())
        co_return *recent;
    HttpResponse response;
    try {
        auto signing = signedRequest(appendingPath(baseURL(), QStringLiteral("models")));
        auto [request, key] = co_await std::move(signing);
        request.timeoutSeconds = 10;
        auto fetching = fetch(session(), request);
        response = co_await std::move(fetching);
    } catch (...) {
        // A failure to build the signed request lands here as well as a network failure, and both
        // are remembered as unavailable.
        setCachedAvailability(false);
        co_return false;
    }
    // An answer that is not HTTP gives false without being remembered here, unlike the exceptions
    // above and the status below.
    if (!response.isHTTP)
        co_return false;
    co_return rememberAvailability(response.statusCode == 200);
}

QCoro::Task<std::vector<AIModelInfo>> OpenAIService::fetchModels()
{
    auto self = shared_from_this();
    OpenAIModelsResponse list;
    // The callback writes into the local list, which lives in the coroutine frame and so outlasts
    // the awaited call.
    auto fetching = fetchListing(appendingPath(baseURL(), QStringLiteral("models")), [&list](const QByteArray& body) {
        list = decodeBody<OpenAIModelsResponse>(body);
    });
    co_await std::move(fetching);
    std::vector<AIModelInfo> models;
    for (const auto& entry : list.data) {
        if (!isTextGenerationModel(entry.id))
            continue;
        std::optional<QString> description;
        if (entry.ownedBy)
            description = QStringLiteral("Provided by ") + *entry.ownedBy;
        models.push_back(AIModelInfo{entry.id, formatModelName(entry.id), AIProviderType::openAI, std::nullopt,
                                     std::nullopt, description});
    }
    co_return models;
}

QByteArray OpenAIService::chatBody(const AIChatRequest& request, bool stream) const
{
    const auto body = OpenAIResponsesAdapter::request(request, stream);
    return wire::bytes(body);
}

AIServiceError OpenAIService::refusal(const HttpResponse& response, const QString& model) const
{
    // The raw body is the fallback text, used when it holds no error object.
    return refusalOf(response.statusCode, response.body, model, utf8Text(response.body));
}

AIChatResponse OpenAIService::readReply(const QByteArray& bytes, const QString& model) const
{
    AIChatResponse reply;
    const auto decoded = decodeBody<OpenAIResponsesResponse>(bytes);
    const QString text = OpenAIResponsesAdapter::text(decoded);
    // A reply without assistant text, such as one whose output has no message item, is reported as
    // a 502 error instead of an empty answer.
    if (text.isEmpty())
        throw AIServiceError::httpError(502, QStringLiteral("No assistant content returned"));
    const auto [input, output] = OpenAIResponsesAdapter::usage(decoded);
    reply.content = text;
    // The cost is worked out for the model that was asked for, although reply.model below prefers
    // the name the server returns.
    reply.usage = TokenUsage::make(input, output,
                                   CostCalculator::calculateCost(AIProviderType::openAI, model, input, output));
    // The reason for an incomplete reply says more than its status: with status "incomplete" and
    // reason "max_output_tokens" the caller gets "max_output_tokens". Without a reason the plain
    // status, such as "completed", is used.
    reply.finishReason = decoded.incompleteDetails && decoded.incompleteDetails->reason
                             ? decoded.incompleteDetails->reason
                             : decoded.status;
    reply.model = decoded.model.value_or(model);
    return reply;
}

std::unique_ptr<StreamLineHandler> OpenAIService::streamHandler(const QString& model, const QString& key) const
{
    return std::make_unique<OpenAIStreamHandler>(model, key);
}

} // namespace mirefell::ai
