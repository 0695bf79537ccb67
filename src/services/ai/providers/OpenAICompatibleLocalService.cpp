/*
 * Connects to a server that speaks the chat-completions interface, usually on the local network,
 * with an optional bearer key. create() normalizes the address once and keeps it unset if it is
 * unacceptable, which each later operation then reports. Requests pass through authorizedRequest,
 * which adds the key and also hands it back so that rethrowRedacted can take it out of errors.
 * Whole answers are checked by validate() and decoded in place; streamed ones go line by line
 * through ChatCompletionsStreamHandler. fetchModels serves both the model list and the
 * availability check.
 */
#include "services/ai/providers/OpenAICompatibleLocalService.h"

#include "services/ai/providers/ChatCompletionsBodies.h"
#include "services/ai/providers/ClientSupport.h"
#include "services/ai/providers/ModelCache.h"

#include "platform/keychain/KeychainService.h"

namespace mirefell::ai {

using namespace support;

// Declared at namespace scope, not in the unnamed namespace below, where it would name a different
// function private to this source.
APIKeyProvider keychainKeyProvider(AIProviderType provider);

namespace {

// The failure of an answer that is not a success; `body` is absent for a streamed request.
void validate(const HttpResponse& response, const std::optional<QByteArray>& body, const std::optional<QString>& model)
{
    if (!response.isHTTP)
        throw AIServiceError(AIServiceError::Kind::invalidResponse);
    if (response.statusCode >= 200 && response.statusCode <= 299)
        return;
    std::optional<QString> message;
    if (body) {
        // The message inside an error envelope is preferred: {"error":{"message":"no such model"}}
        // gives "no such model". Any other body is passed on as plain text.
        const auto envelope = tryDecode<chatcompletions::ErrorResponse>(*body);
        if (envelope && envelope->error && envelope->error->message)
            message = envelope->error->message;
        else
            message = QString::fromUtf8(*body);
    }
    // Tested after the success range and ahead of the general case; a rate limit carries the model
    // and not the server's message.
    if (response.statusCode == 429)
        throw AIServiceError::rateLimited(model);
    throw AIServiceError::httpError(response.statusCode, message);
}

// Reads server-sent event lines and remembers the token counts until the end, since usage may
// arrive in an event before the closing marker. It also keeps the key, for redaction alone.
class ChatCompletionsStreamHandler final : public StreamLineHandler {
public:
    explicit ChatCompletionsStreamHandler(QString key) : m_key(std::move(key)) {}

    void handleLine(QByteArrayView line, AIStream& stream) override
    {
        const auto payload = dataPayload(line, "data:");
        if (!payload)
            return;
        const QByteArrayView trimmed = trimmedBlanks(*payload);
        // The marker is not JSON, so it has to be caught before parsing or a normal ending would
        // be reported as a failure.
        if (trimmed == "[DONE]") {
            finalChunk(stream);
            return;
        }
        QString failure;
        std::optional<ChatCompletionStreamEvent> event;
        // Parsing and decoding are separate steps so that broken JSON and JSON of the wrong shape
        // give different messages.
        const auto parsed = json::parseUntrusted(trimmed.toByteArray());
        if (!parsed) {
            failure = QStringLiteral("The data couldn't be read because it isn't valid JSON.");
        } else {
            try {
                event = json::decodeValue<ChatCompletionStreamEvent>(*parsed);
            } catch (const json::DecodingError& e) {
                failure = QStringLiteral("The data couldn't be read because it is missing or has the wrong type (%1).")
                              .arg(e.message());
            }
        }
        // An unreadable event fails the whole stream, whereas a line without a payload was merely
        // skipped above.
        if (!event) {
            stream.fail(AIServiceError::networkError(failure));
            return;
        }
        // Later usage replaces earlier usage and is not added to it: events with 12/5 and then
        // 12/30 end in 12 prompt and 30 completion tokens.
        if (event->usage) {
            m_prompt = event->usage->promptTokens.value_or(0);
            m_completion = event->usage->completionTokens.value_or(0);
        }
        // An event may have no choices, for example one that brings only usage, so emptiness is
        // tested before front(). Only the first choice is streamed.
        if (!event->choices.empty() && event->choices.front().delta.content
            && !event->choices.front().delta.content->isEmpty())
            stream.yield(AIStreamChunk{*event->choices.front().delta.content, false, std::nullopt, std::nullopt});
    }

    // A server that closes the connection without the marker still gets a final chunk with the
    // counts seen so far.
    void handleEnd(AIStream& stream) override { finalChunk(stream); }

    // A read failure happens after stream() has returned, beyond the reach of its catch block, so
    // the key is removed here.
    std::exception_ptr readFailure(const PlatformError& failure) override
    {
        return std::make_exception_ptr(AIServiceError::fromNetworkError(failure).redacting(m_key));
    }

private:
    // The closing chunk comes before finish() so that the reader receives the usage as part of the
    // stream.
    void finalChunk(AIStream& stream)
    {
        stream.yield(AIStreamChunk{QString(), true, TokenUsage::make(m_prompt, m_completion, 0.0), std::nullopt});
        stream.finish();
    }

    QString m_key;
    // Both counts stay 0 if the server sends no usage.
    qint64 m_prompt = 0;
    qint64 m_completion = 0;
};

} // namespace

std::shared_ptr<OpenAICompatibleLocalService> OpenAICompatibleLocalService::create(const QString& endpoint,
                                                                                   std::shared_ptr<AISession> session,
                                                                                   APIKeyProvider apiKeyProvider)
{
    // A bad address does not make create() throw. The base stays unset; model listing and chats
    // then throw invalidURL, and checkAvailability() returns false.
    std::optional<QUrl> base;
    try {
        base = normalizedBaseURL(endpoint);
    } catch (const AIServiceError&) {
    }
    if (!session)
        session = AISession::create({300, 600, false});
    // An empty provider is replaced here, so authorizedRequest can call it without a test.
    if (!apiKeyProvider)
        apiKeyProvider = keychainKeyProvider(AIProviderType::openAICompatibleLocal);
    return std::shared_ptr<OpenAICompatibleLocalService>(
        new OpenAICompatibleLocalService(std::move(base), std::move(session), std::move(apiKeyProvider)));
}

OpenAICompatibleLocalService::OpenAICompatibleLocalService(std::optional<QUrl> endpoint,
                                                           std::shared_ptr<AISession> session,
                                                           APIKeyProvider apiKeyProvider)
    : m_endpoint(std::move(endpoint)), m_session(std::move(session)), m_apiKeyProvider(std::move(apiKeyProvider))
{
}

QString OpenAICompatibleLocalService::normalizedBaseURLText(const QString& endpoint)
{
    const AIServiceError invalid(AIServiceError::Kind::invalidURL);
    const QString text = endpoint.trimmed();
    if (text.isEmpty())
        throw invalid;
    QUrl url(text, QUrl::StrictMode);
    if (!url.isValid())
        throw invalid;
    const QString scheme = url.scheme(); // the parsed scheme is in lower case
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        throw invalid;
    if (url.host().isEmpty())
        throw invalid;
    // The host is judged as the network will dial it: the parser reads "010.0.0.1" as 8.0.0.1.
    if (scheme == QLatin1String("http") && !isPrivateNetworkHost(url.host()))
        throw invalid;
    // Query and fragment are dropped because endpoint paths are later appended to this base.
    url.setQuery(QString());
    url.setFragment(QString());
    // Skipping empty parts folds doubled and trailing slashes, so "/v1/" becomes "/v1". An
    // existing "V1" counts as the version segment and keeps its case, so none is added twice.
    QStringList segments = url.path().split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (segments.isEmpty() || segments.last().compare(QLatin1String("v1"), Qt::CaseInsensitive) != 0)
        segments << QStringLiteral("v1");
    url.setPath(QLatin1Char('/') + segments.join(QLatin1Char('/')));
    if (!url.isValid())
        throw invalid;

    // The scheme and the authority (user, password, host and port) stay as the author wrote them;
    // the parser would lower-case them. The text must still read back as the URL checked above.
    const qsizetype colon = text.indexOf(QLatin1Char(':'));
    // Requires "://" right after the scheme, since the authority is cut from the text by position
    // below.
    if (colon <= 0 || text.mid(colon + 1, 2) != QLatin1String("//"))
        throw invalid;
    const qsizetype authorityStart = colon + 3;
    qsizetype authorityEnd = text.size();
    for (const QChar end : {QLatin1Char('/'), QLatin1Char('?'), QLatin1Char('#')}) {
        const qsizetype at = text.indexOf(end, authorityStart);
        if (at >= 0 && at < authorityEnd)
            authorityEnd = at;
    }
    const QString written = text.left(colon) + QStringLiteral("://")
        + text.mid(authorityStart, authorityEnd - authorityStart)
        + url.toString(QUrl::RemoveScheme | QUrl::RemoveAuthority);
    const QUrl readBack(written, QUrl::StrictMode);
    // Guards the join of written and parsed pieces: if the result does not parse to the URL that
    // passed the checks, it is refused.
    if (!readBack.isValid() || readBack != url)
        throw invalid;
    return written;
}

QUrl OpenAICompatibleLocalService::normalizedBaseURL(const QString& endpoint)
{
    return QUrl(normalizedBaseURLText(endpoint), QUrl::StrictMode);
}

// Decides from the text alone, without a name lookup, whether plain http is allowed. Accepted are
// localhost, names ending in ".local", the IPv6 loopback, certain IPv6 prefixes and the private
// IPv4 ranges.
bool OpenAICompatibleLocalService::isPrivateNetworkHost(const QString& hostText)
{
    QString host = hostText.toLower();
    while (host.startsWith(QLatin1Char('[')))
        host.remove(0, 1);
    while (host.endsWith(QLatin1Char(']')))
        host.chop(1);
    if (host == QLatin1String("localhost") || host.endsWith(QLatin1String(".local")) || host == QLatin1String("::1"))
        return true;
    // The prefixes are tried only when a colon marks an IPv6 address; otherwise a name such as
    // "fcserver" would pass as private.
    if (host.contains(QLatin1Char(':')))
        return host.startsWith(QLatin1String("fc")) || host.startsWith(QLatin1String("fd"))
            || host.startsWith(QLatin1String("fe80:"));
    const QStringList parts = host.split(QLatin1Char('.'));
    // Ordinary names end here: "example.com" has two parts, not four.
    if (parts.size() != 4)
        return false;
    // Every part a decimal integer from 0 to 255, leading zeros and all ("0010" is 10).
    int numbers[4];
    for (int i = 0; i < 4; ++i) {
        const QString& part = parts.at(i);
        if (part.isEmpty())
            return false;
        for (const QChar c : part)
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return false;
        qsizetype first = 0;
        // Stops before the last character, so "000" is reduced to "0" and not to nothing.
        while (first < part.size() - 1 && part.at(first) == QLatin1Char('0'))
            ++first;
        const QStringView digits = QStringView(part).mid(first);
        // With leading zeros gone, four or more digits mean at least 1000; refusing them first
        // also keeps toInt() from overflowing.
        if (digits.size() > 3)
            return false;
        numbers[i] = digits.toInt();
        if (numbers[i] > 255)
            return false;
    }
    const int a = numbers[0], b = numbers[1];
    return a == 10 || a == 127 || (a == 169 && b == 254) || (a == 172 && b >= 16 && b <= 31)
        || (a == 192 && b == 168);
}

// Asks the provider for the key at every request instead of storing it in the service. Without a
// key no Authorization header is set, and the returned text is empty.
QCoro::Task<std::pair<HttpRequest, QString>> OpenAICompatibleLocalService::authorizedRequest(QUrl url)
{
    // GET and 60 seconds are starting values: chat and stream change the method to POST, and
    // fetchModels shortens the timeout.
    HttpRequest request = jsonRequest(url, "GET", 60);
    const auto key = KeychainService::normalizedAPIKey(co_await m_apiKeyProvider());
    if (key)
        request.setHeader("Authorization", "Bearer " + key->toUtf8());
    co_return std::pair{request, key.value_or(QString())};
}

// Always asks the server and leaves the cache to availableModels. It throws when the address is
// unset, the request fails or the list is empty.
QCoro::Task<std::vector<AIModelInfo>> OpenAICompatibleLocalService::fetchModels()
{
    auto self = shared_from_this();
    if (!m_endpoint)
        throw AIServiceError(AIServiceError::Kind::invalidURL);
    // Declared outside the try block so that the catch block can see it; it is still empty if
    // obtaining the key is what failed.
    QString key;
    std::vector<AIModelInfo> models;
    try {
        auto authorizing = authorizedRequest(appendingPath(*m_endpoint, QStringLiteral("models")));
        auto [request, usedKey] = co_await std::move(authorizing);
        key = usedKey;
        request.timeoutSeconds = 10;
        auto fetching = fetch(m_session, request);
        const auto response = co_await std::move(fetching);
        validate(response, response.body, std::nullopt);
        const auto list = decodeBody<chatcompletions::ModelsResponse>(response.body);
        for (const auto& entry : list.data) {
            std::optional<QString> description;
            if (entry.ownedBy)
                description = QStringLiteral("Provided by ") + *entry.ownedBy;
            models.push_back(AIModelInfo{entry.id, entry.id, AIProviderType::openAICompatibleLocal, std::nullopt,
                                         std::nullopt, description});
        }
    } catch (...) {
        rethrowRedacted(key);
    }
    // A server that answers properly but lists no models counts as unavailable, which also makes
    // checkAvailability() false.
    if (models.empty())
        throw AIServiceError(AIServiceError::Kind::providerUnavailable);
    sortByLocalizedName(models);
    co_return models;
}

// The cache is written only after a successful fetch, whatever the policy, so a failure leaves it
// as it was. A cached answer is returned before the address is examined.
QCoro::Task<std::vector<AIModelInfo>> OpenAICompatibleLocalService::availableModels(ModelDiscoveryCachePolicy policy)
{
    auto self = shared_from_this();
    if (policy == ModelDiscoveryCachePolicy::useCache)
        if (auto cached = ModelCache::shared().getCachedModels(AIProviderType::openAICompatibleLocal))
            co_return *cached;
    auto models = co_await fetchModels();
    ModelCache::shared().cacheModels(models, AIProviderType::openAICompatibleLocal);
    co_return models;
}

// Performs a full model listing and discards it. The cache is neither read nor filled, so the
// answer reflects the server's present state.
QCoro::Task<bool> OpenAICompatibleLocalService::checkAvailability()
{
    auto self = shared_from_this();
    if (!m_endpoint)
        co_return false;
    try {
        co_await fetchModels();
    } catch (...) {
        co_return false;
    }
    co_return true;
}

// Sends one whole request and accepts it only with text in the first choice. The request is taken
// by value, as its model is still needed after the awaits.
QCoro::Task<AIChatResponse> OpenAICompatibleLocalService::chat(AIChatRequest chatRequest)
{
    auto self = shared_from_this();
    if (!m_endpoint)
        throw AIServiceError(AIServiceError::Kind::invalidURL);
    QString key;
    AIChatResponse reply;
    try {
        auto authorizing = authorizedRequest(appendingPath(*m_endpoint, QStringLiteral("chat/completions")));
        auto [request, usedKey] = co_await std::move(authorizing);
        key = usedKey;
        request.method = "POST";
        request.body = wire::bytes(ChatCompletionsRequest::from(chatRequest, false));
        auto fetching = fetch(m_session, request);
        const auto response = co_await std::move(fetching);
        validate(response, response.body, chatRequest.model);
        const auto body = decodeBody<ChatCompletionResponse>(response.body);
        // A successful status without usable text becomes an error with code 502, so callers never
        // receive an empty reply. Being thrown inside the try block, it goes through redaction
        // like the rest.
        if (body.choices.empty() || !body.choices.front().message.content
            || body.choices.front().message.content->isEmpty())
            throw AIServiceError::httpError(502, QStringLiteral("No assistant content returned"));
        reply.content = *body.choices.front().message.content;
        // Usage may be absent as a whole or lack one count; either way the missing number is 0.
        const qint64 prompt = body.usage ? body.usage->promptTokens.value_or(0) : 0;
        const qint64 completion = body.usage ? body.usage->completionTokens.value_or(0) : 0;
        reply.usage = TokenUsage::make(prompt, completion, 0.0);
        reply.finishReason = body.choices.front().finishReason;
        reply.model = body.model.value_or(chatRequest.model);
    } catch (...) {
        rethrowRedacted(key);
    }
    co_return reply;
}

// Failures up to the opening are redacted in the catch block here; those while reading are handled
// by the handler, which is given its own copy of the key.
QCoro::Task<std::shared_ptr<AIStream>> OpenAICompatibleLocalService::stream(AIChatRequest chatRequest)
{
    auto self = shared_from_this();
    if (!m_endpoint)
        throw AIServiceError(AIServiceError::Kind::invalidURL);
    QString key;
    std::shared_ptr<AIStream> result;
    try {
        auto authorizing = authorizedRequest(appendingPath(*m_endpoint, QStringLiteral("chat/completions")));
        auto [request, usedKey] = co_await std::move(authorizing);
        key = usedKey;
        request.method = "POST";
        // The same body builder as in chat(), with the stream flag on.
        request.body = wire::bytes(ChatCompletionsRequest::from(chatRequest, true));
        // Any 2xx streams, as validate() accepts for every other request of this server.
        StreamStatusRules rules;
        rules.acceptsAnySuccess = true;
        rules.model = chatRequest.model;
        // A refused stream fails on its status alone: its body is left unread.
        auto opening = openReadingStream(m_session, request, std::move(rules),
                                         std::make_unique<ChatCompletionsStreamHandler>(key));
        result = co_await std::move(opening);
    } catch (...) {
        rethrowRedacted(key);
    }
    co_return result;
}

} // namespace mirefell::ai
