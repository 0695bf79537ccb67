/*
 * Reaches the hosted models through a relay that is given the account's session token instead of a
 * provider key. Each listing, chat or stream first goes through authorizedRequest, which reads the
 * token and hands it back with the request, so that the caller can strike it from error texts.
 * Chat and stream share chatBody and statusError, while ProxyStreamHandler reads the streamed
 * lines. Model lists are kept in the shared ModelCache and the availability answer in the service
 * itself.
 */
#include "services/ai/providers/ProxyAIService.h"

#include "services/ai/providers/AppVariant.h"
#include "services/ai/providers/ClientSupport.h"
#include "services/ai/providers/CloudModelCatalog.h"
#include "services/ai/providers/ModelCache.h"
#include "services/ai/providers/WireRecord.h"

#include "platform/Logging.h"
#include "platform/RawEnum.h"
#include "platform/Uuid.h"
#include "platform/Settings.h"
#include "platform/preferences/AIPreferences.h"
#include "platform/keychain/KeychainService.h"

#include <QHostAddress>
#include <QStringList>

MIREFELL_LOG(lcRelay, "AIService")

namespace mirefell::ai {

using namespace support;

namespace {

struct ProxyChatMessage {
    QString role;
    QString content;
    MIREFELL_WIRE(ProxyChatMessage, WIRE(role, "role"), WIRE(content, "content"))
};

// The body of both chat and stream calls. The names on the wire are not uniform, "max_tokens" next
// to "idempotencyKey", so they must not be derived from the field names.
struct ProxyChatRequestBody {
    QString provider;
    QString model;
    std::vector<ProxyChatMessage> messages;
    double temperature = 0;
    qint64 maxTokens = 0;
    QString idempotencyKey;
    MIREFELL_WIRE(ProxyChatRequestBody, WIRE(provider, "provider"), WIRE(model, "model"), WIRE(messages, "messages"),
                  WIRE(temperature, "temperature"), WIRE(maxTokens, "max_tokens"),
                  WIRE(idempotencyKey, "idempotencyKey"))
};

struct ProxyUsage {
    std::optional<qint64> promptTokens;
    std::optional<qint64> completionTokens;
    std::optional<qint64> totalTokens;
    MIREFELL_WIRE(ProxyUsage, WIRE(promptTokens, "promptTokens"), WIRE(completionTokens, "completionTokens"),
                  WIRE(totalTokens, "totalTokens"))
};

// All fields are optional; chat() supplies the requested model, empty content and zero tokens for
// those that are missing.
struct ProxyChatResponse {
    std::optional<QString> finishReason;
    std::optional<QString> provider;
    std::optional<QString> model;
    std::optional<QString> content;
    std::optional<ProxyUsage> usage;
    std::optional<bool> idempotencyReplay;
    MIREFELL_WIRE(ProxyChatResponse, WIRE(finishReason, "finishReason"), WIRE(provider, "provider"),
                  WIRE(model, "model"), WIRE(content, "content"), WIRE(usage, "usage"),
                  WIRE(idempotencyReplay, "idempotencyReplay"))
};

// One data line of a streamed reply. A line may carry text, usage, the end mark or several of
// these at once.
struct ProxyStreamChunk {
    std::optional<QString> finishReason;
    std::optional<QString> content;
    std::optional<bool> isComplete;
    std::optional<ProxyUsage> usage;
    std::optional<bool> idempotencyReplay;
    MIREFELL_WIRE(ProxyStreamChunk, WIRE(finishReason, "finishReason"), WIRE(content, "content"),
                  WIRE(isComplete, "isComplete"), WIRE(usage, "usage"), WIRE(idempotencyReplay, "idempotencyReplay"))
};

struct ProxyModelsResponse {
    QStringList models;
    MIREFELL_WIRE(ProxyModelsResponse, WIRE(models, "models"))
};

// The relay's error body: a code in "error", a text for the user in "message" and, for a busy
// relay, a waiting time.
struct ProxyErrorResponse {
    std::optional<QString> error;
    std::optional<QString> message;
    std::optional<qint64> retryAfterSeconds;
    MIREFELL_WIRE(ProxyErrorResponse, WIRE(error, "error"), WIRE(message, "message"),
                  WIRE(retryAfterSeconds, "retryAfterSeconds"))

    QString userFacingRateLimitMessage() const
    {
        // The relay's own text wins unless it is blank; next comes the waiting time, so 30 gives
        // "Try again in about 30 seconds."; a missing, zero or negative time gives the general
        // sentence.
        if (message && !message->trimmed().isEmpty())
            return *message;
        if (retryAfterSeconds && *retryAfterSeconds >= 1)
            return QStringLiteral("Cloud AI is busy. Try again in about %1 seconds.").arg(*retryAfterSeconds);
        return QStringLiteral("Cloud AI is busy. Try again in a moment.");
    }
};

// The error of a chat or stream answered with another status than 200.
AIServiceError statusError(int status, const QByteArray& body)
{
    // A body that does not decode is no failure in itself: each branch below has an answer for it.
    const auto decoded = tryDecode<ProxyErrorResponse>(body);
    if (status == 401 || status == 403) {
        // This code must be looked for before the general answer, because signing in again would
        // not help with a model that is not offered. It is reported as 403 even if the relay
        // answered 401.
        if (decoded && decoded->error == QLatin1String("model_not_available"))
            return AIServiceError::httpError(
                403, decoded->message.value_or(QStringLiteral("The requested model is not available through Cloud AI.")));
        return ProxyAIService::refusedRequest();
    }
    // The error carries a sentence meant for the user, built from the relay's body where that can
    // be read.
    if (status == 429)
        return AIServiceError::rateLimited(decoded ? decoded->userFacingRateLimitMessage()
                                                   : QStringLiteral("Cloud AI is busy. Try again in a moment."));
    if (decoded && decoded->message)
        return AIServiceError::httpError(status, decoded->message);
    return AIServiceError::httpError(status, utf8Text(body));
}

// Turns the relay's data lines into chunks. It holds its own copies of provider, model and token,
// so it does not depend on the service that opened the stream.
class ProxyStreamHandler final : public StreamLineHandler {
public:
    ProxyStreamHandler(AIProviderType provider, QString model, QString token)
        : m_provider(provider), m_model(std::move(model)), m_token(std::move(token))
    {
    }

    void handleLine(QByteArrayView line, AIStream& stream) override
    {
        const auto payload = dataPayload(line);
        if (!payload)
            return;
        // The end mark is not JSON, so it is tested before decoding; otherwise it would be dropped
        // as an unreadable chunk.
        if (trimmedBlanks(*payload) == "[DONE]") {
            stream.finish();
            return;
        }
        const auto chunk = tryDecode<ProxyStreamChunk>(*payload);
        // An unreadable payload is skipped and the stream goes on with the next line.
        if (!chunk)
            return;
        // Stays empty when the chunk has no usage, so that a text chunk is not mistaken for one
        // that reports zero tokens and no cost.
        std::optional<TokenUsage> usage;
        if (chunk->usage) {
            const qint64 prompt = chunk->usage->promptTokens.value_or(0);
            const qint64 completion = chunk->usage->completionTokens.value_or(0);
            usage = TokenUsage::make(prompt, completion,
                                     CostCalculator::calculateCost(m_provider, m_model, prompt, completion));
        }
        const bool complete = chunk->isComplete.value_or(false);
        // The last chunk can carry text and usage as well as the end mark, so it is yielded before
        // the stream is finished.
        stream.yield(AIStreamChunk{chunk->content.value_or(QString()), complete, usage, chunk->finishReason});
        if (complete)
            stream.finish();
    }

    std::exception_ptr readFailure(const PlatformError& failure) override
    {
        // A new error is built from the description alone, with the transport kind, and the token
        // is struck out before it reaches the reader of the stream.
        return std::make_exception_ptr(
            PlatformError(PlatformError::Kind::transport, failure.description()).redacting(m_token));
    }

private:
    AIProviderType m_provider;
    QString m_model;
    QString m_token;
};

// The returned provider reads the keychain each time it is called, so a token stored by a later
// sign-in is used from the next request on.
APIKeyProvider keychainTokenProvider()
{
    return []() -> QCoro::Task<std::optional<QString>> {
        auto& keychain = KeychainService::shared();
        auto call = keychain.secretStore().read(ProxyAIService::sessionTokenItem());
        const auto read = co_await std::move(call);
        // A failed read and a missing item both count as having no token, which authorizedRequest
        // turns into the sign-in error.
        if (read.status != SecretStore::Status::success)
            co_return std::nullopt;
        co_return KeychainService::normalizedAPIKey(utf8Text(read.data));
    };
}

} // namespace

// The relay receives the account's token, so it is reached over HTTPS; a plain address is taken
// only on this computer's loopback interface (a relay stand-in for tests and development).
static bool isAcceptedRelayAddress(const QUrl& url)
{
    // An address with a user name or password in it is refused under either scheme.
    if (!url.isValid() || url.host().isEmpty() || !url.userName().isEmpty() || !url.password().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return true;
    if (scheme != QLatin1String("http"))
        return false;
    if (url.host().compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    // The host is parsed as a literal IP address and no name is looked up, so a host name other
    // than localhost gives a null address and is refused over plain HTTP.
    const QHostAddress address(url.host());
    return !address.isNull() && address.isLoopback();
}

QUrl ProxyAIService::defaultBaseURL()
{
    // The built-in address is worked out once per process, while the setting is read at each call.
    // A changed setting therefore affects services created later, not those that already hold
    // their base URL.
    static const QUrl relay = proxyBaseURL(AppVariant::mas).value_or(QUrl());
    const QString configured = AIPreferences::relayBaseURL.value(Settings::standard());
    if (configured.isEmpty())
        return relay;
    const QUrl url(configured, QUrl::StrictMode);
    if (isAcceptedRelayAddress(url))
        return url;
    // The warning leaves out the configured value, which may contain a user name or password.
    qCWarning(lcRelay).noquote() << "the relay address setting is ignored: it is neither https nor a loopback address";
    return relay;
}

AIServiceError ProxyAIService::refusedRequest()
{
    // One error serves both a missing token and a 401 or 403 from the relay, since the user's
    // remedy is the same.
    return AIServiceError::httpError(401, QCoreApplication::translate(
                                              "ProxyAIService", "Cloud AI refused the request. Sign in again and try again."));
}

std::shared_ptr<ProxyAIService> ProxyAIService::create(AIProviderType provider, std::optional<QUrl> baseURL,
                                                       std::shared_ptr<AISession> session, APIKeyProvider tokenProvider)
{
    if (!session)
        session = AISession::create({120, 300, false});
    if (!tokenProvider)
        tokenProvider = keychainTokenProvider();
    // defaultBaseURL() is consulted only when the caller gives no address, so the relay setting
    // has no effect on an explicit one.
    return std::shared_ptr<ProxyAIService>(new ProxyAIService(provider, baseURL ? *baseURL : defaultBaseURL(),
                                                              std::move(session), std::move(tokenProvider)));
}

ProxyAIService::ProxyAIService(AIProviderType provider, QUrl baseURL, std::shared_ptr<AISession> session,
                               APIKeyProvider tokenProvider)
    : m_provider(provider), m_baseURL(std::move(baseURL)), m_session(std::move(session)),
      m_tokenProvider(std::move(tokenProvider))
{
}

// The clock for the age of the availability answer; m_clock replaces the system time when it is
// set.
QDateTime ProxyAIService::now() const
{
    return m_clock ? m_clock() : QDateTime::currentDateTimeUtc();
}

// Formats word by word, so "claude-3-5-sonnet" gives "Claude 3 5 Sonnet" and "o3-mini" gives "o3
// Mini". Empty pieces are skipped, and repeated hyphens therefore leave a single space.
QString ProxyAIService::formatModelName(const QString& id)
{
    QString spaced = id;
    spaced.replace(QLatin1Char('-'), QLatin1Char(' '));
    QStringList pieces;
    for (const QString& piece : spaced.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QString lower = piece.toLower();
        if (lower == QLatin1String("gpt"))
            pieces << QStringLiteral("GPT");
        else if (lower == QLatin1String("claude"))
            pieces << QStringLiteral("Claude");
        else if (lower == QLatin1String("gemini"))
            pieces << QStringLiteral("Gemini");
        else if (lower.startsWith(QLatin1String("o1")) || lower.startsWith(QLatin1String("o3")))
            pieces << piece;
        else {
            QString word = piece;
            bool afterLetter = false;
            for (qsizetype i = 0; i < word.size(); ++i) {
                const QChar c = word.at(i);
                if (c.isLetter()) {
                    // The first character is raised and a letter after another letter is lowered,
                    // but a letter after a digit or sign keeps its case: "TURBO" becomes "Turbo",
                    // while "4o" stays "4o".
                    word[i] = (i == 0) ? c.toUpper() : (afterLetter ? c.toLower() : c);
                    afterLetter = true;
                } else {
                    afterLetter = false;
                }
            }
            pieces << word;
        }
    }
    return pieces.join(QLatin1Char(' '));
}

QCoro::Task<std::pair<HttpRequest, QString>> ProxyAIService::authorizedRequest(QUrl url)
{
    // Normalised here as well, so a token provider supplied by the caller cannot send a blank or
    // masked token; without a usable one no request is made.
    const auto token = KeychainService::normalizedAPIKey(co_await m_tokenProvider());
    if (!token)
        throw refusedRequest();
    // GET and 60 seconds are starting values: the model listing shortens the time and chat and
    // stream change the method to POST.
    HttpRequest request = jsonRequest(url, "GET", 60);
    request.setHeader("Authorization", "Bearer " + token->toUtf8());
    co_return std::pair{request, *token};
}

QCoro::Task<bool> ProxyAIService::checkAvailability()
{
    auto self = shared_from_this();
    // A recent answer is reused whether it was true or false, so a relay that has just come back
    // can still read as unavailable until the time runs out.
    if (m_lastAvailabilityCheck && m_lastAvailabilityCheck->msecsTo(now()) < qint64(availabilityCacheDuration * 1000))
        co_return m_cachedAvailability;
    // The health request is built without authorizedRequest, so it works without a sign-in; true
    // means that the relay answers, not that the token is accepted.
    HttpRequest request;
    request.url = appendingPath(m_baseURL, QStringLiteral("health"));
    request.timeoutSeconds = 8;
    bool available = false;
    try {
        auto fetching = fetch(m_session, request);
        const auto response = co_await std::move(fetching);
        available = response.isHTTP && response.statusCode == 200;
    } catch (...) {
        available = false;
    }
    m_cachedAvailability = available;
    // The time is taken after the answer arrives, so a slow check does not use up part of its own
    // cache period.
    m_lastAvailabilityCheck = now();
    co_return available;
}

QCoro::Task<std::vector<AIModelInfo>> ProxyAIService::availableModels()
{
    auto self = shared_from_this();
    if (auto cached = ModelCache::shared().getCachedModels(m_provider))
        co_return *cached;
    // Declared outside the try block because the handler needs the token to strike it from the
    // error.
    QString token;
    std::vector<AIModelInfo> models;
    try {
        auto authorizing = authorizedRequest(appendingPath(m_baseURL, QStringLiteral("v1/models")));
        auto [request, usedToken] = co_await std::move(authorizing);
        token = usedToken;
        request.timeoutSeconds = 10;
        auto fetching = fetch(m_session, request);
        const auto response = co_await std::move(fetching);
        if (!response.isHTTP)
            throw AIServiceError(AIServiceError::Kind::invalidResponse);
        // Handled before the general status check, so that a refused token gives the sign-in
        // message instead of the relay's raw body.
        if (response.statusCode == 401 || response.statusCode == 403)
            throw refusedRequest();
        if (response.statusCode != 200)
            throw AIServiceError::httpError(response.statusCode, utf8Text(response.body));
        const auto list = decodeBody<ProxyModelsResponse>(response.body);
        const QString own = toRaw(m_provider).toLower();
        for (const QString& id : list.models) {
            const QString lowered = id.toLower();
            // The relay lists the models of all its providers together, so each id is sorted by
            // its name. An id that matches no rule counts as this provider's own: for Anthropic,
            // "gpt-4o" is dropped, "claude-3-opus" kept, and an unfamiliar name kept as well.
            QString inferred = own;
            if (lowered.startsWith(QLatin1String("gpt")) || lowered.startsWith(QLatin1String("o1"))
                || lowered.startsWith(QLatin1String("o3")) || lowered.startsWith(QLatin1String("o4")))
                inferred = QStringLiteral("openai");
            else if (lowered.contains(QLatin1String("claude")))
                inferred = QStringLiteral("anthropic");
            else if (lowered.contains(QLatin1String("gemini")))
                inferred = QStringLiteral("gemini");
            if (inferred == own)
                models.push_back(AIModelInfo{id, formatModelName(id), m_provider, std::nullopt, std::nullopt, std::nullopt});
        }
    } catch (...) {
        rethrowRedacted(token);
    }
    // Compares code points, not UTF-16 units or the rules of a language. Capitals come before
    // small letters, so "GPT 4o" stands before "Gemini" and "o3 Mini" after both; equal names keep
    // the relay's order.
    std::stable_sort(models.begin(), models.end(), [](const AIModelInfo& a, const AIModelInfo& b) {
        return QStringView(a.name).toUcs4() < QStringView(b.name).toUcs4();
    });
    // Stored after filtering and sorting, so a cached list is returned as it is.
    ModelCache::shared().cacheModels(models, m_provider);
    co_return models;
}

// Messages keep their roles and order, system messages included; the relay is told the provider
// because one address serves them all.
QByteArray ProxyAIService::chatBody(const AIChatRequest& request) const
{
    ProxyChatRequestBody body;
    body.provider = toRaw(m_provider);
    body.model = request.model;
    for (const auto& message : request.messages)
        body.messages.push_back(ProxyChatMessage{toRaw(message.role), message.content});
    body.temperature = request.temperature;
    body.maxTokens = request.maxTokens;
    // A fresh key for every call, a retry of the same request included: the relay answers a key
    // it has seen with the answer it gave then, so a retry after a failed or cut-off reply would
    // get that reply back instead of a new one.
    body.idempotencyKey = Uuid::make();
    return wire::bytes(body);
}

QCoro::Task<AIChatResponse> ProxyAIService::chat(AIChatRequest chatRequest)
{
    auto self = shared_from_this();
    QString token;
    AIChatResponse reply;
    try {
        auto authorizing = authorizedRequest(appendingPath(m_baseURL, QStringLiteral("v1/chat")));
        auto [request, usedToken] = co_await std::move(authorizing);
        token = usedToken;
        request.method = "POST";
        request.body = chatBody(chatRequest);
        auto fetching = fetch(m_session, request);
        const auto response = co_await std::move(fetching);
        if (!response.isHTTP)
            throw AIServiceError(AIServiceError::Kind::invalidResponse);
        if (response.statusCode != 200)
            throw statusError(response.statusCode, response.body);
        const auto body = decodeBody<ProxyChatResponse>(response.body);
        // Missing usage counts as zero tokens, so the reply still carries a usage record.
        const qint64 prompt = body.usage ? body.usage->promptTokens.value_or(0) : 0;
        const qint64 completion = body.usage ? body.usage->completionTokens.value_or(0) : 0;
        // The model named by the relay is preferred and must be set before the cost, which is
        // worked out for that model and not for the one requested.
        reply.model = body.model.value_or(chatRequest.model);
        reply.content = body.content.value_or(QString());
        reply.usage = TokenUsage::make(prompt, completion,
                                       CostCalculator::calculateCost(m_provider, reply.model, prompt, completion));
        reply.finishReason = body.finishReason;
    } catch (...) {
        rethrowRedacted(token);
    }
    co_return reply;
}

// Returns once the stream is open; the text then arrives through the handler. Failures while
// opening are thrown from here, and later read failures reach the stream through readFailure.
QCoro::Task<std::shared_ptr<AIStream>> ProxyAIService::stream(AIChatRequest chatRequest)
{
    auto self = shared_from_this();
    QString token;
    std::shared_ptr<AIStream> result;
    try {
        auto authorizing = authorizedRequest(appendingPath(m_baseURL, QStringLiteral("v1/stream")));
        auto [request, usedToken] = co_await std::move(authorizing);
        token = usedToken;
        request.method = "POST";
        request.body = chatBody(chatRequest);
        // The relay explains every refusal, a 429 included, in its body.
        StreamStatusRules rules;
        rules.rateLimitOn429 = false;
        // The same function as in chat(), so a refusal reads alike on both paths.
        rules.bodyFailure = statusError;
        auto opening = openReadingStream(m_session, request, std::move(rules),
                                         std::make_unique<ProxyStreamHandler>(m_provider, chatRequest.model, token));
        result = co_await std::move(opening);
    } catch (...) {
        rethrowRedacted(token);
    }
    co_return result;
}

} // namespace mirefell::ai
