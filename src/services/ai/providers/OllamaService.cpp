/*
 * Talks to an Ollama server over HTTP: it lists models with their limits, sends chats whole or
 * streamed, and makes summaries on a loopback server. Chats, series chats and titles all run
 * through chatResponse, which shares chatBody with stream and summarizeLocally. Model listing asks
 * api/tags first, then api/show once per model, and stores the result in the shared ModelCache.
 * Public calls use the service's own session, except summarizeLocally, which opens a separate one
 * with stricter settings. Addresses are checked before a request starts, and availability and
 * detail lookups turn failures into plain values while the others throw.
 */
#include "services/ai/providers/OllamaService.h"

#include "services/ai/providers/ClientSupport.h"
#include "services/ai/providers/ModelCache.h"
#include "services/ai/providers/OllamaBodies.h"

#include "platform/RawEnum.h"

#include <QRegularExpression>

namespace mirefell::ai {

using namespace support;

// The switch has no default branch; the empty string after it answers only a value outside the
// enumerators.
QString LocalSummaryError::description() const
{
    switch (m_kind) {
    case Kind::requiresLoopback:
        return QCoreApplication::translate("OllamaService", "Set the Ollama URL to a server running on this computer.");
    case Kind::requiresModel:
        return QCoreApplication::translate("OllamaService", "Choose an installed local Ollama model in AI Settings.");
    case Kind::incomplete:
        return QCoreApplication::translate(
            "OllamaService", "Ollama returned an incomplete summary. Try a shorter passage or another local model.");
    }
    return {};
}

namespace {

// Turns each line of a streamed answer, a complete JSON object of its own, into chunks. It holds
// no state between lines, since the closing line carries the token counts itself.
class OllamaStreamHandler final : public StreamLineHandler {
public:
    void handleLine(QByteArrayView line, AIStream& stream) override
    {
        // A line that does not decode is skipped and the stream stays open, so one bad line does
        // not cost the rest of the reply.
        const auto reply = tryDecode<OllamaChatResponse>(line);
        if (!reply)
            return;
        // Text is yielded before done is looked at, because one line may carry both; the other
        // order would finish the stream ahead of its last words.
        if (reply->message && !reply->message->content.isEmpty())
            stream.yield(AIStreamChunk{reply->message->content, false, std::nullopt, std::nullopt});
        // The closing chunk has no text, only the final flag and the usage. It must be yielded
        // before finish().
        if (reply->done) {
            stream.yield(AIStreamChunk{QString(), true,
                                       TokenUsage::make(reply->promptEvalCount.value_or(0), reply->evalCount.value_or(0), 0.0),
                                       std::nullopt});
            stream.finish();
        }
    }
};

// Only a web server is asked: another scheme would have the network access read a file or speak
// another protocol. An endpoint of that kind fails each request as the transport does, before
// anything starts.
void requireWebAddress(const QUrl& url)
{
    // A scheme in capitals is accepted, but an address without a host is refused even when its
    // scheme is right.
    const QString scheme = url.scheme().toLower();
    if ((scheme != QLatin1String("http") && scheme != QLatin1String("https")) || url.host().isEmpty())
        throw PlatformError(PlatformError::Kind::transport,
                            QCoreApplication::translate("OllamaService",
                                                        "unsupported URL: only http and https addresses are reached"));
}

bool isLoopbackHost(const QString& host)
{
    const QString lowered = host.toLower();
    return lowered == QLatin1String("localhost") || lowered == QLatin1String("127.0.0.1")
        || lowered == QLatin1String("::1") || lowered == QLatin1String("[::1]");
}

} // namespace

std::shared_ptr<OllamaService> OllamaService::create(const QString& endpoint, std::shared_ptr<AISession> session)
{
    // The text as handed in when it is a valid absolute URL, else the local default. Any server
    // the author names is used as it stands (an Ollama on another machine as well as the local
    // one); an address that is not http or https fails each request as the transport does.
    QUrl url(endpoint, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty())
        url = QUrl(defaultEndpoint());
    if (!session)
        session = AISession::create({300, 600, false});
    return std::shared_ptr<OllamaService>(new OllamaService(url, std::move(session)));
}

OllamaService::OllamaService(QUrl endpoint, std::shared_ptr<AISession> session)
    : m_endpoint(std::move(endpoint)), m_session(std::move(session))
{
}

// True only for an HTTP 200 from api/tags. A refused address, a timeout or a transport failure
// ends in the catch and gives false, so callers need no error handling.
QCoro::Task<bool> OllamaService::checkAvailability()
{
    // Holds a reference across the suspension, so the service lives until the coroutine ends even
    // if the caller drops its own pointer.
    auto self = shared_from_this();
    HttpRequest request;
    request.url = appendingPath(m_endpoint, QStringLiteral("api/tags"));
    request.timeoutSeconds = 5;
    try {
        requireWebAddress(request.url);
        auto fetching = fetch(m_session, request);
        const auto response = co_await std::move(fetching);
        co_return response.isHTTP && response.statusCode == 200;
    } catch (...) {
        co_return false;
    }
}

// Reads limits from two places in order: the model_info object, then the parameters text, which
// fills only what is still unset. With a context_length of 131072 and a num_ctx line of 8192, the
// result is 131072. A limit found in neither stays unset.
OllamaService::ModelDetails OllamaService::parseModelDetails(const QByteArray& body)
{
    ModelDetails details;
    const auto parsed = json::parseUntrusted(body);
    // A body that is not JSON, or is JSON but not an object, gives empty details rather than an
    // error; find() below needs an object.
    if (!parsed || !parsed->is_object())
        return details;
    const auto info = parsed->find("model_info");
    if (info != parsed->end() && info->is_object()) {
        for (auto it = info->begin(); it != info->end(); ++it) {
            // Strings, arrays and fractional numbers are passed over before get() is called; the
            // next test drops zero and negative values.
            if (!it->is_number_integer() && !it->is_number_unsigned())
                continue;
            const qint64 value = it->get<qint64>();
            if (value < 1)
                continue;
            const std::string& key = it.key();
            // Keys begin with a part that varies by model, so only the ending is compared:
            // "llama.context_length" matches, a bare "context_length" does not because the dot is
            // required. If several keys match, the last one visited wins.
            auto endsWith = [&](std::string_view suffix) {
                return key.size() >= suffix.size() && key.compare(key.size() - suffix.size(), suffix.size(), suffix) == 0;
            };
            if (endsWith(".context_length"))
                details.contextLength = value;
            else if (endsWith(".max_output_length"))
                details.maxOutputTokens = value;
        }
    }
    const auto parameters = parsed->find("parameters");
    if (parameters != parsed->end() && parameters->is_string()) {
        const QString text = QString::fromStdString(parameters->get<std::string>());
        // Each line is a name and a value parted by a run of blanks: "num_ctx    8192" splits into
        // "num_ctx" and "8192". Lines with fewer than two pieces are skipped, and pieces after the
        // second are ignored.
        for (const QString& rawLine : text.split(QLatin1Char('\n'))) {
            const QStringList pieces = rawLine.trimmed().split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
            if (pieces.size() < 2)
                continue;
            bool ok = false;
            // Values such as "0.7" fail the integer conversion, and "-1" fails the range test, so
            // neither becomes a limit.
            const qint64 value = pieces.at(1).toLongLong(&ok);
            if (!ok || value < 1)
                continue;
            // The check for an unset limit keeps model_info ahead of this text, and also makes the
            // first of two repeated lines win.
            if (pieces.at(0) == QLatin1String("num_ctx") && !details.contextLength)
                details.contextLength = value;
            else if (pieces.at(0) == QLatin1String("num_predict") && !details.maxOutputTokens)
                details.maxOutputTokens = value;
        }
    }
    return details;
}

// Asks api/show about one model and answers with empty details on any failure, so one model that
// cannot be described does not spoil the whole list. It takes no reference to the service itself;
// availableModels holds one while it waits.
QCoro::Task<OllamaService::ModelDetails> OllamaService::fetchModelDetails(QString id)
{
    HttpRequest request = jsonRequest(appendingPath(m_endpoint, QStringLiteral("api/show")), "POST", 5);
    json::OrderedJson body = json::OrderedJson::object();
    body["name"] = json::toStd(id);
    request.body = QByteArray::fromStdString(body.dump());
    try {
        requireWebAddress(request.url);
        auto fetching = fetch(m_session, request);
        const auto response = co_await std::move(fetching);
        if (!response.isHTTP || response.statusCode != 200)
            co_return ModelDetails{};
        co_return parseModelDetails(response.body);
    } catch (...) {
        co_return ModelDetails{};
    }
}

// A policy other than useCache skips the cached list but still stores the fresh one. A failed
// listing throws before the cache is written, so a failure never replaces an earlier entry.
QCoro::Task<std::vector<AIModelInfo>> OllamaService::availableModels(ModelDiscoveryCachePolicy policy)
{
    auto self = shared_from_this();
    if (policy == ModelDiscoveryCachePolicy::useCache)
        if (auto cached = ModelCache::shared().getCachedModels(AIProviderType::ollama))
            co_return *cached;
    HttpRequest request;
    request.url = appendingPath(m_endpoint, QStringLiteral("api/tags"));
    request.timeoutSeconds = 60;
    requireWebAddress(request.url);
    auto fetching = fetch(m_session, request);
    const auto response = co_await std::move(fetching);
    if (!response.isHTTP)
        throw AIServiceError(AIServiceError::Kind::invalidResponse);
    if (response.statusCode != 200)
        throw AIServiceError::httpError(response.statusCode, std::nullopt);
    const auto tags = decodeBody<OllamaTagsResponse>(response.body);
    std::vector<AIModelInfo> models;
    // Details are fetched one model after another, so ten models mean ten further requests in
    // sequence. The result keeps the server's order.
    for (const auto& model : tags.models) {
        auto detailing = fetchModelDetails(model.name);
        const auto details = co_await std::move(detailing);
        // The name serves as both identifier and display name, and the parameter size, when given,
        // as the description.
        models.push_back(AIModelInfo{model.name, model.name, AIProviderType::ollama, details.contextLength,
                                     details.maxOutputTokens,
                                     model.details ? model.details->parameterSize : std::nullopt});
    }
    ModelCache::shared().cacheModels(models, AIProviderType::ollama);
    co_return models;
}

// Builds the api/chat body for whole, streamed and bounded requests alike. Options are attached in
// each case, while the three switches are set only when bounded is true; otherwise they stay
// unset.
QByteArray OllamaService::chatBody(const AIChatRequest& request, bool stream, bool bounded) const
{
    OllamaChatRequest body;
    body.model = request.model;
    for (const auto& message : request.messages)
        body.messages.push_back(OllamaChatMessage{toRaw(message.role), message.content});
    body.stream = stream;
    body.options = OllamaOptions{request.temperature, request.maxTokens, request.contextTokens};
    if (bounded) {
        body.think = false;
        body.truncate = false;
        body.shift = false;
    }
    return wire::bytes(body);
}

// The single path behind chat, chatForSeries and askForTitle, which differ only in boundedSeries.
// Parameters are taken by value because the coroutine still needs chatRequest after it has been
// suspended.
QCoro::Task<AIChatResponse> OllamaService::chatResponse(AIChatRequest chatRequest, bool boundedSeries)
{
    auto self = shared_from_this();
    HttpRequest request = jsonRequest(appendingPath(m_endpoint, QStringLiteral("api/chat")), "POST", 60);
    request.body = chatBody(chatRequest, false, boundedSeries);
    requireWebAddress(request.url);
    auto fetching = fetch(m_session, request);
    const auto response = co_await std::move(fetching);
    if (!response.isHTTP)
        throw AIServiceError(AIServiceError::Kind::invalidResponse);
    if (response.statusCode != 200)
        throw AIServiceError::httpError(response.statusCode, utf8Text(response.body));
    const auto reply = decodeBody<OllamaChatResponse>(response.body);
    AIChatResponse result;
    // A reply without a message gives empty content and no error; callers that need text must test
    // for it, as summarizeLocally does.
    result.content = reply.message ? reply.message->content : QString();
    result.usage = TokenUsage::make(reply.promptEvalCount.value_or(0), reply.evalCount.value_or(0), 0.0);
    if (reply.done)
        result.finishReason = QStringLiteral("stop");
    // Falls back to the requested model when the server does not name one.
    result.model = reply.model.value_or(chatRequest.model);
    co_return result;
}

QCoro::Task<AIChatResponse> OllamaService::chat(AIChatRequest request)
{
    auto asking = chatResponse(std::move(request), false);
    co_return co_await std::move(asking);
}

QCoro::Task<AIChatResponse> OllamaService::chatForSeries(AIChatRequest request)
{
    auto asking = chatResponse(std::move(request), true);
    co_return co_await std::move(asking);
}

// Waits only for the stream to open; the text arrives later through OllamaStreamHandler, whose
// ownership passes to the opening call. The body is built with the stream flag on and without the
// bounded switches.
QCoro::Task<std::shared_ptr<AIStream>> OllamaService::stream(AIChatRequest chatRequest)
{
    auto self = shared_from_this();
    HttpRequest request = jsonRequest(appendingPath(m_endpoint, QStringLiteral("api/chat")), "POST", 60);
    request.body = chatBody(chatRequest, true, false);
    // Ollama's 429 is an HTTP error like any other.
    StreamStatusRules rules;
    rules.rateLimitOn429 = false;
    requireWebAddress(request.url);
    auto opening = openReadingStream(m_session, request, std::move(rules), std::make_unique<OllamaStreamHandler>());
    auto stream = co_await std::move(opening);
    co_return stream;
}

QCoro::Task<QString> OllamaService::chooseTitleModel()
{
    auto choosing = listedTitleModel();
    co_return co_await std::move(choosing);
}

QCoro::Task<AIChatResponse> OllamaService::askForTitle(AIChatRequest request)
{
    auto asking = chatResponse(std::move(request), false);
    co_return co_await std::move(asking);
}

// Works in a fixed order: check that the endpoint is on this computer, list its models, choose a
// local one, announce the start, then send the chat. The passage is sent only in the last step, so
// an earlier failure leaves it unsent.
QCoro::Task<QString> OllamaService::summarizeLocally(QString instructions, QString passage,
                                                     std::optional<QString> preferredModel, qint64 responseBudget,
                                                     qint64 contextTokens,
                                                     std::function<QCoro::Task<void>()> onGenerationStart)
{
    auto self = shared_from_this();
    // Scheme, host and absence of a user name and password are all tested before the first
    // request. This covers what requireWebAddress checks, so that function is not called here.
    const QString scheme = m_endpoint.scheme().toLower();
    if ((scheme != QLatin1String("http") && scheme != QLatin1String("https")) || !isLoopbackHost(m_endpoint.host())
        || !m_endpoint.userName().isEmpty() || !m_endpoint.password().isEmpty())
        throw LocalSummaryError(LocalSummaryError::Kind::requiresLoopback);

    // A summary never follows a redirect off this computer.
    auto session = AISession::create({5, 600, true});
    HttpRequest check;
    check.url = appendingPath(m_endpoint, QStringLiteral("api/tags"));
    check.timeoutSeconds = 5;
    auto listing = fetch(session, check);
    const auto listed = co_await std::move(listing);
    if (!listed.isHTTP || listed.statusCode != 200)
        throw AIServiceError(AIServiceError::Kind::invalidResponse);
    const auto tags = decodeBody<OllamaTagsResponse>(listed.body);
    QStringList local;
    for (const auto& model : tags.models) {
        const QString lowered = model.name.toLower();
        // A model counts as local only with a positive size, no remote host or model, and a name
        // ending in neither ":cloud" nor "-cloud". The name is lowered just for this test; the
        // list keeps the original spelling.
        if (model.size.value_or(0) > 0 && !model.remoteHost && !model.remoteModel
            && !lowered.endsWith(QLatin1String(":cloud")) && !lowered.endsWith(QLatin1String("-cloud")))
            local << model.name;
    }
    QString chosen;
    // A preferred "llama3" matches "llama3" or "llama3:latest". If it is not among the local
    // models, nothing else takes its place and requiresModel is thrown. Without a preference the
    // choice is made only when exactly one local model exists; with two the user must choose.
    if (preferredModel && !preferredModel->isEmpty()) {
        for (const QString& name : local)
            if (name == *preferredModel || name == *preferredModel + QStringLiteral(":latest")) {
                chosen = name;
                break;
            }
    } else if (local.size() == 1) {
        chosen = local.front();
    }
    if (chosen.isEmpty())
        throw LocalSummaryError(LocalSummaryError::Kind::requiresModel);

    AIChatRequest summary({ChatMessageData(MessageRole::system, instructions), ChatMessageData(MessageRole::user, passage)},
                          chosen, 0.7, responseBudget, contextTokens, false);
    HttpRequest request = jsonRequest(appendingPath(m_endpoint, QStringLiteral("api/chat")), "POST", 60);
    request.body = chatBody(summary, false, true);
    // Awaited after the model is settled and before the chat is sent; an exception from the
    // callback therefore stops the summary without a generation request.
    if (onGenerationStart)
        co_await onGenerationStart();
    // Uses the session made above, not m_session, because only that one carries the redirect rule.
    auto fetching = fetch(session, request);
    const auto response = co_await std::move(fetching);
    if (!response.isHTTP)
        throw AIServiceError(AIServiceError::Kind::invalidResponse);
    if (response.statusCode != 200)
        throw AIServiceError::httpError(response.statusCode, utf8Text(response.body));
    const auto reply = decodeBody<OllamaChatResponse>(response.body);
    const QString text = reply.message ? reply.message->content.trimmed() : QString();
    // Partial text is never returned: the reply must be done, must not have stopped for length,
    // and must hold more than blanks. An absent doneReason passes, since an empty optional does
    // not equal "length".
    if (!reply.done || reply.doneReason == QLatin1String("length") || text.isEmpty())
        throw LocalSummaryError(LocalSummaryError::Kind::incomplete);
    co_return text;
}

} // namespace mirefell::ai
