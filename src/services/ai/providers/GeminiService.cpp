/*
 * Talks to Gemini: it lists the usable models, sends a chat for a whole reply and opens a streamed
 * one. Both kinds of chat pass through signedPost(), which fetches the key, converts the
 * conversation and builds the request, and then through the shared helpers that send it and take
 * the key out of failure texts. Errors are sorted in separate places for the model list, a whole
 * reply and a running stream, because each has different texts and rules. The model cache ties the
 * operations together: listing fills it, and a chat refused with 400 or 404 empties it so that the
 * next listing asks again.
 */
#include "services/ai/providers/GeminiService.h"

#include "services/ai/providers/ClientSupport.h"
#include "services/ai/providers/CloudModelCatalog.h"
#include "services/ai/providers/GeminiBodies.h"
#include "services/ai/providers/ModelCache.h"
#include "services/ai/providers/ProviderKeys.h"

#include "platform/keychain/KeychainService.h"

namespace mirefell::ai {

using namespace support;

// Declared by hand, so a change to the function's parameters has to be repeated here or the
// program no longer links.
APIKeyProvider keychainKeyProvider(AIProviderType provider);

namespace {

// Either sign is enough, since the quota word can come with another code. An empty optional equals
// neither value, so missing fields count as not exhausted.
bool isExhausted(const std::optional<qint64>& code, const std::optional<QString>& status)
{
    return code == 429 || status == QLatin1String("RESOURCE_EXHAUSTED");
}

// Turns the event lines of one reply into chunks. It keeps the latest token counts between lines,
// so each stream needs a handler of its own.
class GeminiStreamHandler final : public StreamLineHandler {
public:
    GeminiStreamHandler(QString model, QString key) : m_model(std::move(model)), m_key(std::move(key)) {}

    void handleLine(QByteArrayView line, AIStream& stream) override
    {
        // Lines without the "data: " prefix, such as the blank ones between events, carry no
        // payload and are passed over.
        const auto payload = dataPayload(line);
        if (!payload)
            return;
        if (const auto response = tryDecode<GeminiResponse>(*payload)) {
            // A failure can arrive after the stream was opened with status 200, so each event is
            // checked for one before its text is used.
            if (response->error) {
                const auto& error = *response->error;
                const qint64 code = error.code.value_or(0);
                const QString message = error.message.value_or(QStringLiteral("Unknown error"));
                if (isExhausted(code, error.status))
                    stream.fail(AIServiceError::rateLimited(m_model).redacting(m_key));
                else if (code == 404 || error.status == QLatin1String("NOT_FOUND"))
                    stream.fail(AIServiceError::httpError(404, QStringLiteral("Model not found: ") + message)
                                    .redacting(m_key));
                else
                    stream.fail(AIServiceError::httpError(code, message).redacting(m_key));
                return;
            }
            // Points into the decoded response, so it must not be kept beyond this block. Only the
            // first candidate is followed.
            const GeminiCandidate* first =
                response->candidates && !response->candidates->empty() ? &response->candidates->front() : nullptr;
            if (first && first->content && first->content->parts && !first->content->parts->empty()
                && first->content->parts->front().text)
                stream.yield(AIStreamChunk{*first->content->parts->front().text, false, std::nullopt, std::nullopt});
            // An event's counts replace the earlier ones and are not added to them, and a count
            // that is missing keeps its last value. After 12 and 5, an event that reports only 9
            // completion tokens leaves 12 and 9.
            qint64 prompt = m_prompt;
            qint64 completion = m_completion;
            if (response->usageMetadata) {
                prompt = response->usageMetadata->promptTokenCount.value_or(m_prompt);
                completion = response->usageMetadata->candidatesTokenCount.value_or(m_completion);
            }
            // Comes after the text was yielded, because the closing event can still carry a last
            // piece. The closing chunk itself has no text, only the usage, the cost and the reason
            // in lower case.
            if (first && first->finishReason) {
                const double cost = CostCalculator::calculateCost(AIProviderType::gemini, m_model, prompt, completion);
                stream.yield(AIStreamChunk{QString(), true, TokenUsage::make(prompt, completion, cost),
                                           first->finishReason->toLower()});
                stream.finish();
                return;
            }
            // Remembered for the following events; the closing event returns above because nothing
            // reads the counts after it.
            m_prompt = prompt;
            m_completion = completion;
            return;
        }
        // Reached only when the payload does not decode as a response. An envelope without an
        // error inside still ends the stream, with code 0 and "Unknown error", while a payload
        // that fits neither shape is ignored.
        if (const auto envelope = tryDecode<GeminiStandaloneError>(*payload)) {
            const qint64 code = envelope->error ? envelope->error->code.value_or(0) : 0;
            const QString message = envelope->error && envelope->error->message ? *envelope->error->message
                                                                                 : QStringLiteral("Unknown error");
            const auto status = envelope->error ? envelope->error->status : std::nullopt;
            if (isExhausted(code, status))
                stream.fail(AIServiceError::rateLimited(m_model).redacting(m_key));
            else
                stream.fail(AIServiceError::httpError(code, message).redacting(m_key));
        }
    }

    // A connection that breaks off in the middle of a reply is reported as a network error, with
    // the key removed from its text.
    std::exception_ptr readFailure(const PlatformError& failure) override
    {
        return std::make_exception_ptr(AIServiceError::fromNetworkError(failure).redacting(m_key));
    }

private:
    QString m_model;
    QString m_key;
    qint64 m_prompt = 0;
    qint64 m_completion = 0;
};

// The error of a chat or stream answered with a status other than 200 and 429.
AIServiceError replyError(int status, const QByteArray& body, const QString& model, bool notFoundRule)
{
    // The fallback text for errors that bring no message of their own; the fixed words stand in
    // when the body is not valid UTF-8.
    const QString bodyText = utf8Text(body).value_or(QStringLiteral("No response body"));
    const auto envelope = tryDecode<GeminiStandaloneError>(body);
    if (envelope && envelope->error) {
        const auto& error = *envelope->error;
        // The code inside the body takes precedence over the HTTP status, which is used only when
        // the body names none.
        const qint64 code = error.code.value_or(status);
        const QString message = error.message.value_or(bodyText);
        // Tested first, so an answer with another status, say 403, still becomes a rate-limit
        // failure when its body says RESOURCE_EXHAUSTED.
        if (isExhausted(code, error.status))
            return AIServiceError::rateLimited(model);
        // Whole replies pass true here and streams false, so a stream opened for an unknown model
        // gets the plain "[model] message" text of the next line.
        if (notFoundRule && (code == 404 || error.status == QLatin1String("NOT_FOUND")))
            return AIServiceError::httpError(404, QStringLiteral("Model not found: [%1] %2").arg(model, message));
        return AIServiceError::httpError(code, QStringLiteral("[%1] %2").arg(model, message));
    }
    return AIServiceError::httpError(status, QStringLiteral("[%1] %2").arg(model, bodyText));
}

} // namespace

// A session or key provider that is not given is replaced by the default one. The service has to
// live in a shared_ptr, because its coroutines call shared_from_this().
std::shared_ptr<GeminiService> GeminiService::create(QUrl baseURL, std::shared_ptr<AISession> session,
                                                     APIKeyProvider apiKeyProvider)
{
    if (!session)
        session = AISession::create({120, 300, false});
    if (!apiKeyProvider)
        apiKeyProvider = keychainKeyProvider(AIProviderType::gemini);
    return std::shared_ptr<GeminiService>(new GeminiService(std::move(baseURL), std::move(session),
                                                            std::move(apiKeyProvider)));
}

GeminiService::GeminiService(QUrl baseURL, std::shared_ptr<AISession> session, APIKeyProvider apiKeyProvider)
    : m_baseURL(std::move(baseURL)), m_session(std::move(session)), m_apiKeyProvider(std::move(apiKeyProvider))
{
}

QCoro::Task<QString> GeminiService::requireKey()
{
    // A key that is blank once normalized is treated like a missing one, so no request goes out
    // without a usable key.
    const auto key = KeychainService::normalizedAPIKey(co_await m_apiKeyProvider());
    if (!key)
        throw AIServiceError(AIServiceError::Kind::noAPIKey);
    co_return *key;
}

QCoro::Task<bool> GeminiService::checkAvailability()
{
    // Keeps the service alive while the coroutine is suspended, even if the caller drops its last
    // reference meanwhile.
    auto self = shared_from_this();
    // The check never fails: a key provider that cannot answer (a keyring that cannot be read)
    // counts as no key.
    std::optional<QString> stored;
    try {
        stored = co_await m_apiKeyProvider();
    } catch (...) {
        stored.reset();
    }
    co_return KeychainService::normalizedAPIKey(stored).has_value();
}

// Chooses the failure for a refused model listing: quota problems first, then the server's message
// with a hint that suits the status. For 401 and 403 the hint stands alone when there is no
// message.
AIServiceError GeminiService::modelListError(qint64 statusCode, const QByteArray& body, const QString& apiKey)
{
    const auto envelope = tryDecode<GeminiStandaloneError>(body);
    const std::optional<GeminiErrorResponse> error = envelope ? envelope->error : std::nullopt;
    if (statusCode == 429 || (error && error->status == QLatin1String("RESOURCE_EXHAUSTED")))
        return AIServiceError::rateLimited(QStringLiteral(
            "Google Gemini quota or rate limit reached. Check your project’s usage in Google AI Studio or try again later."));
    // Prefers the message inside the error envelope and falls back to the raw body. It stays empty
    // when there is no such message and the body is not valid UTF-8.
    std::optional<QString> message = error && error->message ? error->message : utf8Text(body);
    // The test for an empty key matters, since QString::replace with an empty search text would
    // insert "[redacted]" between all the characters.
    if (message && !apiKey.isEmpty())
        message->replace(apiKey, QStringLiteral("[redacted]"));
    auto withHint = [&](const QString& hint) {
        return message ? *message + QLatin1Char(' ') + hint : hint;
    };
    switch (statusCode) {
    case 400:
        if (!message)
            return AIServiceError::httpError(400, std::nullopt);
        // Gemini reports a bad key as a 400 and not as a 401, so only the message tells it from a
        // malformed request.
        if (message->contains(QLatin1String("API key not valid"), Qt::CaseInsensitive))
            return AIServiceError::httpError(
                400, withHint(QStringLiteral(
                         "Check that the key is active and allowed to use the Gemini API in Google AI Studio.")));
        return AIServiceError::httpError(400, message);
    case 401:
        return AIServiceError::httpError(
            401, withHint(QStringLiteral("Google couldn’t authenticate the Gemini API key. Check the key in Google AI Studio.")));
    case 403:
        return AIServiceError::httpError(
            403, withHint(QStringLiteral("Check the key’s restrictions and project access in Google AI Studio.")));
    default:
        return AIServiceError::httpError(statusCode, message);
    }
}

// Lists the models page by page, keeps those that can generate text, sorts them and stores them in
// the cache. Any failing page fails the whole listing, so a partial list is neither returned nor
// cached.
QCoro::Task<std::vector<AIModelInfo>> GeminiService::availableModels(ModelDiscoveryCachePolicy policy)
{
    auto self = shared_from_this();
    // Fetched before the cache is consulted, so without a key the listing fails even when a cached
    // list exists.
    const QString key = co_await requireKey();
    if (policy == ModelDiscoveryCachePolicy::useCache)
        if (auto cached = ModelCache::shared().getCachedModels(AIProviderType::gemini))
            co_return *cached;

    std::vector<GeminiModelData> collected;
    try {
        std::optional<QString> pageToken;
        for (;;) {
            QList<std::pair<QString, QString>> query{{QStringLiteral("pageSize"), QStringLiteral("1000")}};
            if (pageToken)
                query.append({QStringLiteral("pageToken"), *pageToken});
            // Built anew for each round: the first request has only the page size, later ones add
            // the token from the page before.
            const QUrl url = appendingPath(m_baseURL, QStringLiteral("models"), query);
            if (!url.isValid())
                throw AIServiceError(AIServiceError::Kind::invalidURL);
            HttpRequest request;
            request.url = url;
            request.timeoutSeconds = 10;
            request.setHeader("x-goog-api-key", key.toUtf8());
            auto fetching = fetch(m_session, request);
            const auto response = co_await std::move(fetching);
            if (!response.isHTTP)
                throw AIServiceError(AIServiceError::Kind::invalidResponse);
            if (response.statusCode != 200)
                throw modelListError(response.statusCode, response.body, key);
            auto page = decodeBody<GeminiModelsResponse>(response.body);
            if (page.models)
                for (auto& model : *page.models)
                    collected.push_back(std::move(model));
            // An empty token ends the loop like a missing one; sending it back would ask for the
            // first page again.
            if (page.nextPageToken && !page.nextPageToken->isEmpty())
                pageToken = page.nextPageToken;
            else
                break;
        }
    } catch (...) {
        rethrowRedacted(key);
    }

    std::vector<AIModelInfo> models;
    for (const auto& data : collected) {
        // Leaves out models that cannot answer a chat, such as pure embedding models, and entries
        // that do not say what they support.
        if (!data.name || !data.supportedGenerationMethods
            || !data.supportedGenerationMethods->contains(QStringLiteral("generateContent")))
            continue;
        // "models/gemini-2.5-flash" is stored as "gemini-2.5-flash". The chat calls put "models/"
        // in front themselves, so keeping it here would double it in their path.
        QString id = *data.name;
        id.remove(QLatin1String("models/"));
        if (id.isEmpty())
            continue;
        models.push_back(AIModelInfo{id, data.displayName.value_or(id), AIProviderType::gemini, data.inputTokenLimit,
                                     data.outputTokenLimit, data.description});
    }
    sortByLocalizedName(models);
    // Checked before the cache is written, so an empty list never takes the place of a usable one.
    if (models.empty())
        throw AIServiceError(AIServiceError::Kind::providerUnavailable);
    ModelCache::shared().cacheModels(models, AIProviderType::gemini);
    co_return models;
}

// Builds turns that alternate between "user" and "model" and both start and end with the user.
// System "S", assistant "Hi", user "A", user "B" and assistant "C" become the system instruction
// "S" and a single user turn holding "A" and "B" with a blank line between them.
GeminiChatRequest GeminiService::makeChatRequest(const AIChatRequest& request)
{
    QStringList systemParts;
    std::vector<std::pair<QString, QString>> turns;
    for (const auto& message : request.messages) {
        const QString text = message.content.trimmed();
        // System messages are collected from anywhere in the conversation, because they travel in
        // a field of their own and not among the turns.
        if (message.role == MessageRole::system) {
            if (!text.isEmpty())
                systemParts << text;
            continue;
        }
        if (text.isEmpty())
            continue;
        const QString role = message.role == MessageRole::assistant ? QStringLiteral("model") : QStringLiteral("user");
        // An assistant message before any user message is dropped, so the first turn is always the
        // user's.
        if (turns.empty() && role == QLatin1String("model"))
            continue;
        // Joining neighbours of the same role keeps the turns alternating, also where a blank or
        // system message between them was left out.
        if (!turns.empty() && turns.back().first == role)
            turns.back().second += QStringLiteral("\n\n") + text;
        else
            turns.emplace_back(role, text);
    }
    // One removal is enough, since two model turns never stand side by side. It cannot empty the
    // list either, as the first turn is the user's.
    if (!turns.empty() && turns.back().first == QLatin1String("model"))
        turns.pop_back();
    // Reached only when no user message has any text. The last message is then sent as the user's
    // whatever its role, so a lone system text appears both as instruction and as turn; if it is
    // blank too, "Hello" goes out.
    if (turns.empty()) {
        QString last = request.messages.empty() ? QString() : request.messages.back().content.trimmed();
        turns.emplace_back(QStringLiteral("user"), last.isEmpty() ? QStringLiteral("Hello") : last);
    }
    GeminiChatRequest body;
    for (const auto& [role, text] : turns)
        body.contents.push_back(GeminiContent{role, std::vector<GeminiPart>{GeminiPart{text}}});
    const QString system = systemParts.join(QStringLiteral("\n\n"));
    if (!system.isEmpty())
        body.systemInstruction = GeminiContent{std::nullopt, std::vector<GeminiPart>{GeminiPart{system}}};
    GeminiGenerationConfig config;
    config.maxOutputTokens = request.maxTokens;
    // Otherwise the field stays empty, for models that are not to be sent a temperature.
    if (CloudModelCapabilities::supportsTemperature(AIProviderType::gemini, request.model))
        config.temperature = request.temperature;
    body.generationConfig = config;
    return body;
}

// Takes its arguments by value because the coroutine suspends while the key is fetched, and
// references to a caller's temporaries could be gone by the time it resumes.
QCoro::Task<SignedRequest> GeminiService::signedPost(QString path, AIChatRequest chatRequest,
                                                    QList<std::pair<QString, QString>> query)
{
    auto keying = requireKey();
    const QString key = co_await std::move(keying);
    const auto body = makeChatRequest(chatRequest);
    // The key travels in a header and not in the query, which keeps it out of the URL.
    HttpRequest http = jsonRequest(appendingPath(m_baseURL, path, query), "POST", 60);
    http.setHeader("x-goog-api-key", key.toUtf8());
    http.body = wire::bytes(body);
    if (!http.url.isValid())
        throw AIServiceError(AIServiceError::Kind::invalidURL);
    co_return SignedRequest{http, key};
}

// Prepares how refusals and bodies are read, then leaves the sending to fetchReply(). The
// callbacks hold chatRequest by reference; that works because it lives in this coroutine's frame,
// which lasts until the fetch has been awaited.
QCoro::Task<AIChatResponse> GeminiService::chat(AIChatRequest chatRequest)
{
    auto self = shared_from_this();
    ReplyReading reading;
    reading.model = chatRequest.model;
    reading.refusal = [&chatRequest](const HttpResponse& response) {
        // Either status can mean that the chosen model no longer exists, so the cached list is
        // dropped.
        if (response.statusCode == 400 || response.statusCode == 404)
            ModelCache::shared().invalidate(AIProviderType::gemini);
        return replyError(response.statusCode, response.body, chatRequest.model, true);
    };
    reading.read = [&chatRequest](const QByteArray& bytes) {
        AIChatResponse reply;
        const auto body = decodeBody<GeminiResponse>(bytes);
        // A 200 answer can still hold an error. What is thrown here passes through fetchReply(),
        // which takes the key out of its text.
        if (body.error) {
            const qint64 code = body.error->code.value_or(0);
            if (isExhausted(code, body.error->status))
                throw AIServiceError::rateLimited(chatRequest.model);
            throw AIServiceError::httpError(code, body.error->message.value_or(QStringLiteral("Unknown error")));
        }
        const GeminiCandidate* first =
            body.candidates && !body.candidates->empty() ? &body.candidates->front() : nullptr;
        // A reply may be split into several parts; their texts are joined in order without a
        // separator, and parts without text are skipped.
        if (first && first->content && first->content->parts)
            for (const auto& part : *first->content->parts)
                if (part.text)
                    reply.content += *part.text;
        // Counts that are missing become 0, and so does their share of the cost.
        const qint64 prompt = body.usageMetadata ? body.usageMetadata->promptTokenCount.value_or(0) : 0;
        const qint64 completion = body.usageMetadata ? body.usageMetadata->candidatesTokenCount.value_or(0) : 0;
        reply.usage = TokenUsage::make(
            prompt, completion, CostCalculator::calculateCost(AIProviderType::gemini, chatRequest.model, prompt, completion));
        reply.finishReason = first ? first->finishReason : std::nullopt;
        reply.model = chatRequest.model;
        return reply;
    };
    auto signing = signedPost(QStringLiteral("models/%1:generateContent").arg(chatRequest.model), chatRequest, {});
    auto fetching = fetchReply(m_session, std::move(signing), std::move(reading));
    co_return co_await std::move(fetching);
}

// Returns as soon as the stream is open. The callbacks hold their own copy of the model name, as
// the line handler is used by a stream that outlives this coroutine and its argument.
QCoro::Task<std::shared_ptr<AIStream>> GeminiService::stream(AIChatRequest chatRequest)
{
    auto self = shared_from_this();
    StreamStatusRules rules;
    rules.model = chatRequest.model;
    rules.bodyFailure = [model = chatRequest.model](int status, const QByteArray& body) {
        // The same cache rule as for whole replies, repeated here because a stream's refusal does
        // not go through chat().
        if (status == 400 || status == 404)
            ModelCache::shared().invalidate(AIProviderType::gemini);
        return replyError(status, body, model, false);
    };
    // With alt=sse Gemini answers in event-stream lines that begin with "data: ", the form the
    // line handler expects; without it the reply would be a JSON array.
    auto signing = signedPost(QStringLiteral("models/%1:streamGenerateContent").arg(chatRequest.model), chatRequest,
                              {{QStringLiteral("alt"), QStringLiteral("sse")}});
    auto opening = openSignedStream(m_session, std::move(signing), std::move(rules),
                                    [model = chatRequest.model](const QString& key) {
                                        return std::make_unique<GeminiStreamHandler>(model, key);
                                    });
    co_return co_await std::move(opening);
}

// The quick "flash" models title well and cheaply; any listed model serves otherwise.
QCoro::Task<QString> GeminiService::chooseTitleModel()
{
    auto choosing = listedTitleModel(QStringLiteral("flash"));
    co_return co_await std::move(choosing);
}

} // namespace mirefell::ai
