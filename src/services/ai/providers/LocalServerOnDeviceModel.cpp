/*
 * Runs proofreading and chat prompts on a model server at a loopback address, either Ollama or one
 * that speaks the OpenAI format. The choice of server, endpoint and model comes from the settings
 * or from setChoice, and probeAvailability must confirm it before generate will send a prompt.
 * Requests go through exchange, which checks the address again and turns transport and HTTP
 * failures into OnDeviceModelError or CancellationError. Both respond overloads build on generate,
 * and the one with a schema also checks the reply against it. A changed choice clears the
 * confirmation and starts a new probe, and a probe counter keeps late answers from overwriting
 * newer ones.
 */
#include "services/ai/providers/LocalServerOnDeviceModel.h"

#include "services/ai/providers/AISession.h"
#include "services/ai/providers/ClientSupport.h"
#include "services/ai/providers/OllamaService.h"

#include "platform/JsonLimits.h"
#include "platform/Logging.h"
#include "platform/Settings.h"
#include "platform/preferences/OnDeviceModelPreferences.h"

#include <QHostAddress>
#include <QTimer>

namespace mirefell::ai {

namespace {

using ModelErrorKind = OnDeviceModelError::Kind;

// Reply bodies larger than this are not a proofreading or chat reply.
constexpr qsizetype onDeviceMaximumReplyBytes = 8 * 1024 * 1024;

// Expects text already in lower case. The word "context" alone is not enough: "context length
// exceeded" matches, "missing context" does not.
bool onDeviceMentionsContextOverflow(const QString& lowered)
{
    return lowered.contains(QLatin1String("context"))
        && (lowered.contains(QLatin1String("exceed")) || lowered.contains(QLatin1String("too long"))
            || lowered.contains(QLatin1String("length")) || lowered.contains(QLatin1String("window"))
            || lowered.contains(QLatin1String("size")));
}

// A broad test, since "format" alone is enough to match; onDeviceStatusFailure therefore asks
// about context overflow first.
bool onDeviceMentionsRefusedStructure(const QString& lowered)
{
    return lowered.contains(QLatin1String("schema")) || lowered.contains(QLatin1String("grammar"))
        || lowered.contains(QLatin1String("response_format")) || lowered.contains(QLatin1String("format"));
}

// The failure an HTTP status other than 200 stands for.
OnDeviceModelError onDeviceStatusFailure(int status, const QByteArray& body)
{
    // Only the first 4096 bytes are searched for keywords, so a huge error page costs little. The
    // text itself does not go into the error.
    const QString lowered = QString::fromUtf8(body.left(4096)).toLower();
    // probeAvailability reads this wording back: it looks for "redirect" and takes the three
    // digits after "HTTP ". Changing the text here means changing it there.
    const QString detail = QStringLiteral("HTTP %1").arg(status);
    if (status >= 300 && status < 400)
        return OnDeviceModelError(ModelErrorKind::assetsUnavailable, detail + QStringLiteral(" redirect refused"));
    if (status == 404)
        return OnDeviceModelError(ModelErrorKind::assetsUnavailable, detail);
    if (status == 429)
        return OnDeviceModelError(ModelErrorKind::rateLimited, detail);
    if (status == 503)
        return OnDeviceModelError(ModelErrorKind::concurrentRequest, detail);
    if (status == 408 || status == 504)
        return OnDeviceModelError(ModelErrorKind::timeout, detail);
    if (status == 400 || status == 413 || status == 422 || status == 500) {
        // 413 counts as a context limit whatever the body says. For the other three statuses the
        // body decides, and one that mentions both an exceeded context and a schema is a context
        // limit; one that mentions neither falls through to other.
        if (onDeviceMentionsContextOverflow(lowered) || status == 413)
            return OnDeviceModelError(ModelErrorKind::contextLimit, detail);
        if (onDeviceMentionsRefusedStructure(lowered))
            return OnDeviceModelError(ModelErrorKind::unsupportedGuide, detail);
    }
    return OnDeviceModelError(ModelErrorKind::other, detail);
}

// A value that is not an object, a missing key and a field of another type all give an empty
// string, so callers cannot tell these from a field that is really empty.
QString replyStringField(const json::Json& object, const char* key)
{
    if (!object.is_object())
        return {};
    const auto found = object.find(key);
    if (found == object.end() || !found->is_string())
        return {};
    return json::fromStd(found->get_ref<const std::string&>());
}

// Ollama's listing of the models it holds on this computer: a model with bytes on disk that
// does not forward to a remote host or a cloud service. `withoutSize` receives the names left
// out only because the listing gives them no size.
QStringList onDeviceOllamaLocalModels(const json::Json& listing, QStringList* withoutSize = nullptr)
{
    QStringList names;
    const auto models = listing.is_object() ? listing.find("models") : listing.end();
    if (models == listing.end() || !models->is_array())
        return names;
    for (const auto& model : *models) {
        // An entry that is not an object also yields an empty name and is skipped here, so the
        // lookups below work on objects only.
        const QString name = replyStringField(model, "name");
        if (name.isEmpty())
            continue;
        const auto size = model.find("size");
        // A missing size, one that is not a number and a size of 0 all count as no bytes. With
        // "size": 0 and no remote or cloud mark, the name goes to withoutSize instead of the
        // result.
        const bool hasBytes = size != model.end() && size->is_number() && size->get<double>() > 0;
        const bool remote = model.contains("remote_host") || model.contains("remote_model");
        const QString lowered = name.toLower();
        // Catches names such as "writer:cloud" and "writer:20b-cloud", in any letter case, even
        // when the entry has no remote field.
        const bool cloud = lowered.endsWith(QLatin1String(":cloud")) || lowered.endsWith(QLatin1String("-cloud"));
        if (hasBytes && !remote && !cloud)
            names << name;
        else if (!hasBytes && !remote && !cloud && withoutSize)
            *withoutSize << name;
    }
    return names;
}

// Reads the ids from the "data" array and skips entries without one: {"data":[{"id":"a"},{}]}
// gives just "a". Unlike the Ollama listing, nothing here filters out remote models.
QStringList onDeviceOpenAIModels(const json::Json& listing)
{
    QStringList names;
    const auto data = listing.is_object() ? listing.find("data") : listing.end();
    if (data == listing.end() || !data->is_array())
        return names;
    for (const auto& model : *data)
        if (const QString id = replyStringField(model, "id"); !id.isEmpty())
            names << id;
    return names;
}

std::optional<int> onDeviceContextFromProps(const json::Json& props)
{
    if (!props.is_object())
        return std::nullopt;
    const auto settings = props.find("default_generation_settings");
    // When the nested settings object exists, only that object is searched; the top level serves
    // as the holder when it is absent or not an object.
    const json::Json* holder = (settings != props.end() && settings->is_object()) ? &*settings : &props;
    const auto nctx = holder->find("n_ctx");
    if (nctx == holder->end() || !nctx->is_number_integer())
        return std::nullopt;
    const auto value = nctx->get<long long>();
    // The range is checked while the value is still a long long, so the cast to int below cannot
    // overflow: 8192 passes, 0 and anything above 1073741824 are treated as unknown.
    if (value < 1 || value > (1LL << 30))
        return std::nullopt;
    return int(value);
}

} // namespace

QString LocalServerOnDeviceModel::toRaw(ServerKind kind)
{
    switch (kind) {
    case ServerKind::ollama:
        return QStringLiteral("ollama");
    case ServerKind::openAICompatibleLocal:
        return QStringLiteral("openai_compatible_local");
    case ServerKind::none:
        break;
    }
    return QString();
}

// The reverse of toRaw. Any unknown text, the empty string that toRaw gives for none included,
// reads as none, which leaves the model switched off.
LocalServerOnDeviceModel::ServerKind LocalServerOnDeviceModel::serverFromRaw(const QString& raw)
{
    if (raw == QLatin1String("ollama"))
        return ServerKind::ollama;
    if (raw == QLatin1String("openai_compatible_local"))
        return ServerKind::openAICompatibleLocal;
    return ServerKind::none;
}

QString LocalServerOnDeviceModel::defaultEndpoint(ServerKind kind)
{
    switch (kind) {
    case ServerKind::ollama:
        return OllamaService::defaultEndpoint();
    case ServerKind::openAICompatibleLocal:
        return QStringLiteral("http://127.0.0.1:8080");
    case ServerKind::none:
        break;
    }
    return QString();
}

LocalServerOnDeviceModel::LocalServerOnDeviceModel(Settings& settings, QObject* parent)
    : OnDeviceModel(parent), m_settings(&settings)
{
    // Fills the choice directly, without a signal or a probe, so nothing is confirmed yet:
    // generate refuses until probeAvailability has succeeded.
    readSettings();
    connect(&settings, &Settings::valueChanged, this, &LocalServerOnDeviceModel::settingsChanged);
}

// A choice given this way is not tied to any Settings and changes only through setChoice.
LocalServerOnDeviceModel::LocalServerOnDeviceModel(Choice choice, QObject* parent)
    : OnDeviceModel(parent), m_choice(std::move(choice))
{
}

LocalServerOnDeviceModel::~LocalServerOnDeviceModel() = default;

void LocalServerOnDeviceModel::readSettings()
{
    Choice choice;
    choice.server = serverFromRaw(OnDeviceModelPreferences::server.value(*m_settings));
    // Trimming makes an endpoint of spaces count as empty, and endpointURL then falls back to the
    // server's default.
    choice.endpoint = OnDeviceModelPreferences::endpoint.value(*m_settings).trimmed();
    choice.model = OnDeviceModelPreferences::model.value(*m_settings).trimmed();
    m_choice = std::move(choice);
}

void LocalServerOnDeviceModel::settingsChanged(const QString& key)
{
    if (!OnDeviceModelPreferences::server.is(key) && !OnDeviceModelPreferences::endpoint.is(key)
        && !OnDeviceModelPreferences::model.is(key))
        return;
    Choice before = m_choice;
    readSettings();
    if (m_choice == before)
        return;
    // readSettings has already overwritten m_choice. The old value is put back so that setChoice
    // sees a difference; otherwise it would return early, and the stale confirmation would stay
    // with no signal and no probe.
    Choice changed = m_choice;
    m_choice = before;
    setChoice(std::move(changed));
}

void LocalServerOnDeviceModel::setChoice(Choice choice)
{
    if (choice == m_choice)
        return;
    m_choice = std::move(choice);
    // Cleared before the signal, so a listener that reacts to choiceChanged cannot generate or
    // count tokens on the strength of the previous choice.
    m_confirmed.reset();
    m_contextSize.reset();
    emit choiceChanged();
    // The task is not awaited; the outcome arrives through the state that settle writes and the
    // probed signal.
    probeAvailability();
}

QUrl LocalServerOnDeviceModel::endpointURL() const
{
    const QString text = m_choice.endpoint.isEmpty() ? defaultEndpoint(m_choice.server) : m_choice.endpoint;
    QUrl url(text, QUrl::StrictMode);
    url.setQuery(QString());
    url.setFragment(QString());
    QStringList segments = url.path().split(QLatin1Char('/'), Qt::SkipEmptyParts);
    // "http://127.0.0.1:8080/v1" and "http://127.0.0.1:8080" name the same server.
    if (m_choice.server == ServerKind::openAICompatibleLocal && !segments.isEmpty()
        && segments.last().compare(QLatin1String("v1"), Qt::CaseInsensitive) == 0)
        segments.removeLast();
    url.setPath(segments.isEmpty() ? QString() : QLatin1Char('/') + segments.join(QLatin1Char('/')));
    return url;
}

bool LocalServerOnDeviceModel::isLoopbackEndpoint(const QUrl& url)
{
    if (!url.isValid())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return false;
    if (!url.userName().isEmpty() || !url.password().isEmpty())
        return false;
    const QString host = url.host().toLower();
    if (host == QLatin1String("localhost"))
        return true;
    QHostAddress address;
    if (!address.setAddress(host))
        return false;
    return address.isLoopback();
}

QString LocalServerOnDeviceModel::choiceKey() const
{
    return toRaw(m_choice.server) + QLatin1Char('|') + endpointURL().toString() + QLatin1Char('|') + m_choice.model;
}

struct LocalServerOnDeviceModel::Exchange {
    // Stays 0 when the failure carried no HTTP status, which the probe reports as noAnswer.
    int status = 0;
    QByteArray body;
};

// Asks the server for its models, checks that the chosen one is among them, and records the result
// through settle. The returned value is the availability now in force, so a probe that was
// overtaken returns the current state and not its own finding.
QCoro::Task<OnDeviceAvailability> LocalServerOnDeviceModel::probeAvailability()
{
    // The newest probe holds the highest number; settle compares it after the awaits, when another
    // probe may have begun.
    const quint64 generation = ++m_probeGeneration;
    const Choice probing = m_choice;
    const QUrl base = endpointURL();
    QStringList withoutSize;
    auto settle = [this, generation, probing, &withoutSize](OnDeviceAvailability availability, Reason reason,
                                                            QStringList models, std::optional<int> context) {
        // A probe overtaken by a newer one, or by another choice, changes nothing.
        if (generation != m_probeGeneration || !(probing == m_choice))
            return;
        // All the details are written before setAvailability and probed, so that whoever reacts to
        // them reads the reason, models and context of this probe.
        m_reason = reason;
        m_localModels = std::move(models);
        m_modelsWithoutSize = withoutSize;
        m_contextSize = availability == OnDeviceAvailability::available ? context : std::nullopt;
        if (availability == OnDeviceAvailability::available)
            m_confirmed = probing;
        else
            m_confirmed.reset();
        setAvailability(availability);
        emit probed();
    };

    if (probing.server == ServerKind::none) {
        settle(OnDeviceAvailability::notEnabled, Reason::noServer, {}, std::nullopt);
        co_return availability();
    }
    if (!isLoopbackEndpoint(base)) {
        settle(OnDeviceAvailability::other, Reason::notLoopback, {}, std::nullopt);
        co_return availability();
    }

    const bool ollama = probing.server == ServerKind::ollama;
    Exchange listed;
    bool answered = true;
    try {
        auto listing = exchange(ollama ? QStringLiteral("api/tags") : QStringLiteral("v1/models"), "GET", {},
                                m_probeTimeout, {});
        // exchange throws for any status but 200, so a body that arrives here belongs to a 200
        // answer.
        const QByteArray body = co_await m_scope(std::move(listing));
        listed = {200, body};
    } catch (const OnDeviceModelError& e) {
        answered = false;
        // The status exists only in the error's text. "HTTP 503" gives 503; a refused redirect of
        // any 3xx code is recorded as 302, and has to be tested first because its text starts with
        // "HTTP " too. Other texts, such as "no answer in time", leave 0.
        const QString detail = e.detail();
        if (detail.contains(QLatin1String("redirect")))
            listed.status = 302;
        else if (detail.startsWith(QLatin1String("HTTP ")))
            listed.status = detail.mid(5, 3).toInt();
    } catch (const CancellationError&) {
        answered = false;
    }
    if (!answered) {
        // A 503 is read as a server that is up but still loading its model, so it is notReady
        // rather than a failure.
        if (listed.status == 503)
            settle(OnDeviceAvailability::notReady, Reason::loading, {}, std::nullopt);
        else if (listed.status >= 300 && listed.status < 400)
            settle(OnDeviceAvailability::other, Reason::redirected, {}, std::nullopt);
        else
            settle(OnDeviceAvailability::other, Reason::noAnswer, {}, std::nullopt);
        co_return availability();
    }

    const auto parsed = json::parseUntrusted(listed.body);
    if (!parsed) {
        settle(OnDeviceAvailability::other, Reason::noAnswer, {}, std::nullopt);
        co_return availability();
    }
    const QStringList models = ollama ? onDeviceOllamaLocalModels(*parsed, &withoutSize) : onDeviceOpenAIModels(*parsed);
    // No model has been chosen yet, but the list is still handed over so that one can be picked
    // from it.
    if (probing.model.isEmpty()) {
        settle(OnDeviceAvailability::notEnabled, Reason::noModel, models, std::nullopt);
        co_return availability();
    }
    // Ollama takes a name without a tag as ":latest", so "writer" is found as "writer:latest". A
    // name with a tag, such as "writer:8b", has to match in full.
    const bool listedHere = models.contains(probing.model)
        || (ollama && !probing.model.contains(QLatin1Char(':')) && models.contains(probing.model + QStringLiteral(":latest")));
    if (!listedHere) {
        settle(OnDeviceAvailability::other, Reason::modelNotLocal, models, std::nullopt);
        co_return availability();
    }

    // llama.cpp's server says how large its context is and counts tokens; Ollama does neither.
    std::optional<int> context;
    if (!ollama) {
        // The context size is optional. If the request fails or the answer is unreadable, context
        // stays empty and the model is still available; tokenCount then reports that it cannot
        // count.
        try {
            auto asking = exchange(QStringLiteral("props"), "GET", {}, m_probeTimeout, {});
            const QByteArray props = co_await m_scope(std::move(asking));
            if (const auto read = json::parseUntrusted(props))
                context = onDeviceContextFromProps(*read);
        } catch (const OnDeviceModelError&) {
        } catch (const CancellationError&) {
        }
    }
    settle(OnDeviceAvailability::available, Reason::none, models, context);
    co_return availability();
}

// Sends one request to the chosen server and returns the body of a 200 answer; everything else is
// thrown. The address is taken from the current choice and checked on each call, so a path to the
// server that skips requireUsableChoice, as the probe does, is still held to loopback.
QCoro::Task<QByteArray> LocalServerOnDeviceModel::exchange(QString path, QByteArray method, QByteArray body,
                                                          double timeout, CancelToken cancel)
{
    const QUrl base = endpointURL();
    if (!isLoopbackEndpoint(base))
        throw OnDeviceModelError(ModelErrorKind::assetsUnavailable, QStringLiteral("endpoint is not on this computer"));
    if (isCancelled(cancel))
        throw CancellationError();
    // A session of its own: no redirect is followed, and a cancel aborts this transfer alone.
    auto session = AISession::create({timeout, 600, true});
    HttpRequest request = support::jsonRequest(appendingPath(base, path), method, timeout);
    request.body = std::move(body);
    // A GET goes out without the headers that jsonRequest put on.
    if (request.method == "GET")
        request.headers.clear();
    QTimer watch;
    // The token is polled every 20 ms, since a running transfer does not look at it. Invalidating
    // the session ends the fetch with an error, which the handler below turns into
    // CancellationError. Without a token the timer never starts.
    if (cancel) {
        watch.setInterval(20);
        QObject::connect(&watch, &QTimer::timeout, session.get(), [cancel, raw = session.get()] {
            if (isCancelled(cancel))
                raw->invalidate();
        });
        watch.start();
    }
    HttpResponse response;
    try {
        auto fetching = fetch(session, request);
        response = co_await std::move(fetching);
    } catch (const PlatformError& e) {
        // Tested before the kind of error, because an aborted transfer also surfaces as a
        // PlatformError and would otherwise be reported as a server that gave no answer.
        if (isCancelled(cancel))
            throw CancellationError();
        if (e.kind() == PlatformError::Kind::timedOut)
            throw OnDeviceModelError(ModelErrorKind::timeout, QStringLiteral("no answer in time"));
        throw OnDeviceModelError(ModelErrorKind::assetsUnavailable, QStringLiteral("no answer"));
    } catch (const AIServiceError&) {
        // A redirect the session refused.
        throw OnDeviceModelError(ModelErrorKind::assetsUnavailable, QStringLiteral("HTTP 302 redirect refused"));
    }
    // A cancel that came just as the transfer finished still wins, and the reply is dropped.
    if (isCancelled(cancel))
        throw CancellationError();
    if (!response.isHTTP)
        throw OnDeviceModelError(ModelErrorKind::assetsUnavailable, QStringLiteral("no HTTP answer"));
    if (response.statusCode != 200)
        throw onDeviceStatusFailure(response.statusCode, response.body);
    // Bounds what the JSON parser is given: a body of exactly 8388608 bytes passes, one byte more
    // is a decoding error.
    if (response.body.size() > onDeviceMaximumReplyBytes)
        throw OnDeviceModelError(ModelErrorKind::decoding, QStringLiteral("reply too large"));
    co_return response.body;
}

QCoro::Task<int> LocalServerOnDeviceModel::tokenCount(QString text, CancelToken cancel)
{
    // Needs a probe that found a context size, so it depends on probeAvailability having succeeded
    // with a server that answers "props".
    if (!m_contextSize || m_choice.server != ServerKind::openAICompatibleLocal)
        throw OnDeviceModelError(ModelErrorKind::unsupportedCapability, QStringLiteral("no token counting"));
    json::OrderedJson body = json::OrderedJson::object();
    body["content"] = json::toStd(text);
    auto asking = exchange(QStringLiteral("tokenize"), "POST", QByteArray::fromStdString(body.dump()), m_requestTimeout,
                           cancel);
    const QByteArray reply = co_await m_scope(std::move(asking));
    const auto parsed = json::parseUntrusted(reply);
    // contains must come before the subscript: on a const JSON object, reading a missing key with
    // [] is undefined behaviour. The count is the array's length, so {"tokens":[5,9,2]} gives 3.
    if (!parsed || !parsed->is_object() || !parsed->contains("tokens") || !(*parsed)["tokens"].is_array())
        throw OnDeviceModelError(ModelErrorKind::unsupportedCapability, QStringLiteral("tokenize answer unreadable"));
    co_return int((*parsed)["tokens"].size());
}

QString LocalServerOnDeviceModel::instructionsWithSchema(const QString& instructions, const GenerationSchema& schema)
{
    return instructions + QStringLiteral("\n\nRespond with a JSON object that follows this JSON Schema:\n")
        + QString::fromUtf8(schema.jsonSchemaText());
}

// Writes the chat request in the form the chosen server expects. The messages are alike for both;
// the options, the token limit and the schema go under different names and at different levels.
QByteArray LocalServerOnDeviceModel::requestBody(const QString& instructions, const QString& prompt,
                                                 const GenerationSchema* schema,
                                                 const OnDeviceGenerationOptions& options) const
{
    json::OrderedJson messages = json::OrderedJson::array();
    // With a schema, its text goes into the system message as well as into the format field below,
    // so the model reads the shape it is held to.
    const QString system = schema ? instructionsWithSchema(instructions, *schema) : instructions;
    messages.push_back({{"role", "system"}, {"content", json::toStd(system)}});
    messages.push_back({{"role", "user"}, {"content", json::toStd(prompt)}});
    std::optional<double> temperature = options.temperature;
    // Greedy overrides any given temperature: 0.7 with greedy set is sent as 0.0. With neither,
    // the field is left out and the server's default applies.
    if (options.greedy)
        temperature = 0.0;
    // JSON has no way to write NaN or infinity, so such a value must be stopped before the body is
    // dumped.
    if (temperature)
        support::requireFinite(*temperature);

    json::OrderedJson body = json::OrderedJson::object();
    body["model"] = json::toStd(m_choice.model);
    body["messages"] = std::move(messages);
    // generate parses the whole body as a single JSON object, which a streamed reply would not be.
    body["stream"] = false;
    if (m_choice.server == ServerKind::ollama) {
        if (schema)
            body["format"] = schema->jsonSchema();
        json::OrderedJson ollamaOptions = json::OrderedJson::object();
        if (temperature)
            ollamaOptions["temperature"] = *temperature;
        if (options.maximumResponseTokens)
            ollamaOptions["num_predict"] = *options.maximumResponseTokens;
        ollamaOptions["num_ctx"] = requestedContextTokens;
        body["options"] = std::move(ollamaOptions);
        // Never think aloud, never cut the input, never slide the context: an input that does
        // not fit fails instead of being proofread in part.
        body["think"] = false;
        body["truncate"] = false;
        body["shift"] = false;
    } else {
        if (temperature)
            body["temperature"] = *temperature;
        if (options.maximumResponseTokens)
            body["max_tokens"] = *options.maximumResponseTokens;
        if (schema) {
            json::OrderedJson format = json::OrderedJson::object();
            format["type"] = "json_schema";
            format["json_schema"] = {{"name", "reply"}, {"strict", true}, {"schema", schema->jsonSchema()}};
            body["response_format"] = std::move(format);
        }
    }
    return QByteArray::fromStdString(body.dump());
}

// The confirmation has to equal the present choice, not merely exist. Throws assetsUnavailable,
// and generate calls it before it builds a request.
void LocalServerOnDeviceModel::requireUsableChoice() const
{
    // Only a model that the last probe found among the server's own models, at a loopback
    // address, is ever sent a passage.
    if (m_choice.server == ServerKind::none || m_choice.model.isEmpty() || !m_confirmed || !(*m_confirmed == m_choice)
        || !isLoopbackEndpoint(endpointURL()))
        throw OnDeviceModelError(ModelErrorKind::assetsUnavailable, QStringLiteral("model not confirmed local"));
}

QCoro::Task<QString> LocalServerOnDeviceModel::generate(QString instructions, QString prompt,
                                                        const GenerationSchema* schema,
                                                        OnDeviceGenerationOptions options, CancelToken cancel)
{
    requireUsableChoice();
    // Noted before the await, so the reply is read in the format of the server that was asked even
    // if the choice changes in the meantime.
    const bool ollama = m_choice.server == ServerKind::ollama;
    // The schema pointer is used here and not after the await below, so it need only stay valid
    // until the body is built.
    QByteArray body = requestBody(instructions, prompt, schema, options);
    auto asking = exchange(ollama ? QStringLiteral("api/chat") : QStringLiteral("v1/chat/completions"), "POST",
                           std::move(body), m_requestTimeout, cancel);
    const QByteArray replyBytes = co_await m_scope(std::move(asking));
    const auto parsed = json::parseUntrusted(replyBytes);
    if (!parsed || !parsed->is_object())
        throw OnDeviceModelError(ModelErrorKind::decoding, QStringLiteral("reply body is not JSON"));

    QString content;
    if (ollama) {
        const auto message = parsed->find("message");
        content = message != parsed->end() ? replyStringField(*message, "content") : QString();
        const auto done = parsed->find("done");
        // A missing or non-boolean "done" counts as unfinished. The partial text travels in the
        // error, as it does for the other cut-off replies, so the caller can still look at it.
        const bool finished = done != parsed->end() && done->is_boolean() && done->get<bool>();
        const QString reason = replyStringField(*parsed, "done_reason");
        if (!finished || reason == QLatin1String("length"))
            throw OnDeviceModelError(ModelErrorKind::decoding, QStringLiteral("reply cut off"), content);
    } else {
        const auto choices = parsed->find("choices");
        if (choices == parsed->end() || !choices->is_array() || choices->empty())
            throw OnDeviceModelError(ModelErrorKind::decoding, QStringLiteral("reply without choices"));
        const json::Json& first = choices->front();
        // For a first choice that is not an object, message equals end() and content stays empty;
        // the field lookup further down copes with that case as well.
        const auto message = first.is_object() ? first.find("message") : first.end();
        if (message != first.end() && message->is_object()) {
            content = replyStringField(*message, "content");
            const auto refusal = message->find("refusal");
            // A "refusal" that is null or empty is no refusal. A real one is thrown before
            // finish_reason is looked at.
            if (refusal != message->end() && refusal->is_string() && !refusal->get_ref<const std::string&>().empty())
                throw OnDeviceModelError(ModelErrorKind::refusal, QStringLiteral("model refused"));
        }
        const QString finish = replyStringField(first, "finish_reason");
        if (finish == QLatin1String("content_filter"))
            throw OnDeviceModelError(ModelErrorKind::guardrail, QStringLiteral("content filter"));
        if (finish == QLatin1String("length"))
            throw OnDeviceModelError(ModelErrorKind::decoding, QStringLiteral("reply cut off"), content);
    }
    co_return content;
}

QCoro::Task<QString> LocalServerOnDeviceModel::respond(QString instructions, QString prompt,
                                                       OnDeviceGenerationOptions options, CancelToken cancel)
{
    auto generating = generate(std::move(instructions), std::move(prompt), nullptr, options, std::move(cancel));
    co_return co_await std::move(generating);
}

// Asking the server for a schema does not prove that the reply follows it, so the content is
// parsed and then checked with violation. Both failures are decoding errors that carry the raw
// content.
QCoro::Task<json::Json> LocalServerOnDeviceModel::respond(QString instructions, QString prompt, GenerationSchema schema,
                                                          OnDeviceGenerationOptions options, CancelToken cancel)
{
    // schema is a by-value parameter and lives in this coroutine's frame, so the pointer holds
    // while generate is awaited.
    auto generating = generate(std::move(instructions), std::move(prompt), &schema, options, std::move(cancel));
    const QString content = co_await std::move(generating);
    const auto value = json::parseUntrusted(content.toUtf8());
    if (!value)
        throw OnDeviceModelError(ModelErrorKind::decoding, QStringLiteral("reply is not JSON"), content);
    if (auto breach = schema.violation(*value))
        throw OnDeviceModelError(ModelErrorKind::decoding, *breach, content);
    co_return *value;
}

} // namespace mirefell::ai
