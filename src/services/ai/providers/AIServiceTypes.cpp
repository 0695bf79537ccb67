/*
 * Gives the provider-neutral values their behaviour: failures become text for display, messages,
 * usage and models go to and from JSON, and a chat's title is requested and tidied. A factory
 * stores a failure's kind and payload, description() turns the two into a translated sentence, and
 * describeFailure() finds the text of whatever exception it is handed. Redaction works on the
 * stored payload, so it has to happen before the text is taken. titleRequest() and
 * titleFromReply() are the two ends of one exchange.
 */
#include "services/ai/providers/AIServiceTypes.h"

#include "platform/RawEnum.h"
#include "platform/Uuid.h"
#include "platform/ondevice/OnDeviceModel.h"

#include <QCoreApplication>
#include <QHashFunctions>
#include <QRegularExpression>
#include <QTextBoundaryFinder>

namespace mirefell::ai {

QString providerDisplayName(AIProviderType provider)
{
    switch (provider) {
    case AIProviderType::ollama: return QCoreApplication::translate("AIProvider", "Ollama (Local)");
    case AIProviderType::openAICompatibleLocal:
        return QCoreApplication::translate("AIProvider", "OpenAI-Compatible Local Server");
    case AIProviderType::openAI: return QCoreApplication::translate("AIProvider", "OpenAI");
    case AIProviderType::anthropic: return QCoreApplication::translate("AIProvider", "Anthropic (Claude)");
    case AIProviderType::gemini: return QCoreApplication::translate("AIProvider", "Google Gemini");
    }
    return {};
}

bool isSelfHosted(AIProviderType provider)
{
    // requiresAPIKey() and isCloudProvider() are the negation of this test, so a newly added
    // provider counts as a cloud one that needs a key until it is listed here.
    return provider == AIProviderType::ollama || provider == AIProviderType::openAICompatibleLocal;
}

std::vector<AIProviderType> allProviders()
{
    return allCases<AIProviderType>();
}

// ---- failures ---------------------------------------------------------------------------

const char* AIError::what() const noexcept
{
    // The returned pointer has to outlive this call, so the text is kept in the exception itself;
    // it holds until the next what() on the same object or the object's end.
    m_what = description().toStdString();
    return m_what.c_str();
}

AIServiceError AIServiceError::httpError(qint64 statusCode, std::optional<QString> message)
{
    AIServiceError e(Kind::httpError);
    e.m_statusCode = statusCode;
    // Kept as the client passed it: each client decides whether its provider's error object is
    // read for a message or the body is shown whole.
    e.m_message = std::move(message);
    return e;
}

AIServiceError AIServiceError::decodingError(QString what)
{
    AIServiceError e(Kind::decodingError);
    e.m_message = std::move(what);
    return e;
}

AIServiceError AIServiceError::networkError(QString what)
{
    AIServiceError e(Kind::networkError);
    e.m_message = std::move(what);
    return e;
}

AIServiceError AIServiceError::fromDecodingError(const std::exception_ptr& failure)
{
    // Only the text survives the conversion, not the type. A wrapped network error with the
    // payload "x" then reads "Failed to decode response: Network error: x".
    return decodingError(describeFailure(failure));
}

AIServiceError AIServiceError::fromDecodingError(const std::exception& failure)
{
    return decodingError(describeFailure(failure));
}

AIServiceError AIServiceError::fromNetworkError(const std::exception_ptr& failure)
{
    return networkError(describeFailure(failure));
}

AIServiceError AIServiceError::fromNetworkError(const std::exception& failure)
{
    return networkError(describeFailure(failure));
}

AIServiceError AIServiceError::streamingError(QString what)
{
    AIServiceError e(Kind::streamingError);
    e.m_message = std::move(what);
    return e;
}

AIServiceError AIServiceError::rateLimited(std::optional<QString> detail)
{
    AIServiceError e(Kind::rateLimited);
    e.m_message = std::move(detail);
    return e;
}

QString AIServiceError::description() const
{
    auto tr = [](const char* text) { return QCoreApplication::translate("AIServiceError", text); };
    switch (m_kind) {
    case Kind::httpError:
        // The message is filled in last, so a "%1" inside a server's own text is not taken for a
        // placeholder. Status 404 without a message gives "HTTP error 404: Unknown error".
        return tr("HTTP error %1: %2").arg(m_statusCode).arg(m_message ? *m_message : tr("Unknown error"));
    case Kind::decodingError: return tr("Failed to decode response: %1").arg(m_message.value_or(QString()));
    case Kind::networkError: return tr("Network error: %1").arg(m_message.value_or(QString()));
    case Kind::streamingError: return tr("Streaming error: %1").arg(m_message.value_or(QString()));
    case Kind::rateLimited: {
        if (!m_message)
            return tr("Rate limit exceeded. Please wait a moment and try again, or switch to a different model.");
        // A detail with a space inside is taken for a finished sentence and shown as it is,
        // trimmed; a single word is put into the sentence below as the name of what was limited.
        const QString trimmed = m_message->trimmed();
        if (trimmed.contains(QLatin1Char(' ')) || trimmed.contains(QLatin1String("cloud ai"), Qt::CaseInsensitive))
            return trimmed;
        return tr("Rate limit exceeded for %1. This model may require a paid API plan, or you may need to wait before trying again.")
            .arg(*m_message);
    }
    case Kind::invalidURL: return tr("Invalid URL configuration");
    case Kind::invalidResponse: return tr("Invalid response from AI provider");
    case Kind::noAPIKey: return tr("API key not configured");
    case Kind::noModelSelected: return tr("No model selected. Choose an AI model in Settings.");
    case Kind::providerUnavailable: return tr("AI provider is currently unavailable");
    case Kind::cancelled: return tr("Request was cancelled");
    case Kind::contextLengthExceeded: return tr("Context length exceeded. Try with a shorter message.");
    case Kind::proxyUnavailable:
        return tr("The cloud AI service is temporarily unavailable. Please try again later.");
    }
    return {};
}

static QString redactedText(QString text, const QString& secret)
{
    // An empty search string matches at every position, so replace() would scatter the marker
    // between all the characters.
    if (!secret.isEmpty())
        text.replace(secret, QStringLiteral("[redacted]"));
    return text;
}

AIServiceError AIServiceError::redacting(const QString& secret) const
{
    AIServiceError copy = *this;
    if (copy.m_message)
        copy.m_message = redactedText(*copy.m_message, secret);
    return copy;
}

PlatformError PlatformError::redacting(const QString& secret) const
{
    // The kind is carried over, so a caller can still tell a time-out from a cancellation after
    // the text has been cleaned of the secret.
    return PlatformError(m_kind, redactedText(m_description, secret));
}

QString describeFailure(const std::exception_ptr& failure)
{
    // Rethrowing a null exception_ptr is undefined behaviour, hence the early empty text. For the
    // rest, rethrowing is what gives access to the type of the stored exception.
    if (!failure)
        return {};
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& e) {
        return describeFailure(e);
    } catch (...) {
        return QCoreApplication::translate("AIServiceError", "Unknown error");
    }
}

QString describeFailure(const std::exception& failure)
{
    // The casts look at the dynamic type, so the failure must be passed as the thrown object
    // itself; a copy sliced to std::exception would fall through to the generic what().
    if (const auto* e = dynamic_cast<const AIError*>(&failure))
        return e->description();
    if (const auto* e = dynamic_cast<const OnDeviceModelError*>(&failure))
        return e->description();
    if (const auto* e = dynamic_cast<const json::DecodingError*>(&failure))
        return e->message();
    return QString::fromUtf8(failure.what());
}

// ---- values -----------------------------------------------------------------------------

ChatMessageData::ChatMessageData(MessageRole role, QString content)
    : id(Uuid::make()), role(role), content(std::move(content)), timestamp(QDateTime::currentDateTimeUtc())
{
}

// Takes the id and time as given, which lets fromJson() restore a message with its identity. The
// shorter constructor makes a new id and stamps the current UTC time instead.
ChatMessageData::ChatMessageData(QString id, MessageRole role, QString content, QDateTime timestamp)
    : id(std::move(id)), role(role), content(std::move(content)), timestamp(std::move(timestamp))
{
}

ChatMessageData ChatMessageData::fromJson(const json::Json& j)
{
    return ChatMessageData(json::require<QString>(j, "id"), json::requireRaw<MessageRole>(j, "role"),
                           json::require<QString>(j, "content"), json::require<QDateTime>(j, "timestamp"));
}

json::OrderedJson ChatMessageData::toJson() const
{
    json::OrderedJson j = json::OrderedJson::object();
    json::put(j, "id", id);
    json::putRaw(j, "role", role);
    json::put(j, "content", content);
    json::put(j, "timestamp", timestamp);
    return j;
}

TokenUsage TokenUsage::fromJson(const json::Json& j)
{
    // The values fill the struct in declaration order, so reordering its fields would silently
    // swap counts. The total is taken as stored, whereas make() adds it up: a stored 10, 5 and 20
    // stays 20.
    return {json::require<qint64>(j, "promptTokens"), json::require<qint64>(j, "completionTokens"),
            json::require<qint64>(j, "totalTokens"), json::require<double>(j, "estimatedCost")};
}

json::OrderedJson TokenUsage::toJson() const
{
    json::OrderedJson j = json::OrderedJson::object();
    json::put(j, "promptTokens", promptTokens);
    json::put(j, "completionTokens", completionTokens);
    json::put(j, "totalTokens", totalTokens);
    json::put(j, "estimatedCost", estimatedCost);
    return j;
}

AIChatRequest::AIChatRequest(std::vector<ChatMessageData> messages, QString model, double temperature,
                             qint64 maxTokens, std::optional<qint64> contextTokens, bool stream)
    : messages(std::move(messages)), model(std::move(model)), temperature(temperature), maxTokens(maxTokens),
      contextTokens(contextTokens), stream(stream)
{
}

AIChatRequest AIChatRequest::resolvingModel(const QString& defaultModel) const
{
    AIChatRequest copy = *this;
    // A model of blanks counts as none: "  " with the default " m2 " gives "m2", while " m1 " wins
    // over the default and becomes "m1".
    const QString own = model.trimmed();
    if (!own.isEmpty()) {
        copy.model = own;
        return copy;
    }
    const QString fallback = defaultModel.trimmed();
    if (!fallback.isEmpty()) {
        copy.model = fallback;
        return copy;
    }
    throw AIServiceError(AIServiceError::Kind::noModelSelected);
}

bool AIStreamChunk::isNormalCompletion(const std::optional<QString>& finishReason)
{
    // A missing reason is not a normal end. "END_TURN" is accepted through the lower-casing; a
    // reason outside the four, such as "length", is not.
    if (!finishReason)
        return false;
    const QString reason = finishReason->toLower();
    return reason == QLatin1String("stop") || reason == QLatin1String("end_turn")
        || reason == QLatin1String("stop_sequence") || reason == QLatin1String("completed");
}

namespace {

// An absent value hashes apart from every present one.
template <typename T>
size_t hashOptional(const std::optional<T>& value, size_t seed)
{
    return value ? qHashMulti(seed, true, *value) : ::qHash(false, seed);
}

} // namespace

size_t qHash(const AIModelInfo& info, size_t seed)
{
    // Each step's result seeds the next, so the same number mixes in differently as a context
    // length and as an output limit. The defaulted equality picks up a new field by itself; this
    // chain has to be extended by hand.
    seed = qHashMulti(seed, info.id, info.name, int(info.provider));
    seed = hashOptional(info.contextLength, seed);
    seed = hashOptional(info.maxOutputTokens, seed);
    return hashOptional(info.description, seed);
}

AIModelInfo AIModelInfo::fromJson(const json::Json& j)
{
    AIModelInfo info;
    info.id = json::require<QString>(j, "id");
    info.name = json::require<QString>(j, "name");
    info.provider = json::requireRaw<AIProviderType>(j, "provider");
    info.contextLength = json::optional<qint64>(j, "contextLength");
    info.maxOutputTokens = json::optional<qint64>(j, "maxOutputTokens");
    info.description = json::optional<QString>(j, "description");
    return info;
}

json::OrderedJson AIModelInfo::toJson() const
{
    json::OrderedJson j = json::OrderedJson::object();
    json::put(j, "id", id);
    json::put(j, "name", name);
    json::putRaw(j, "provider", provider);
    json::put(j, "contextLength", contextLength);
    json::put(j, "maxOutputTokens", maxOutputTokens);
    json::put(j, "description", description);
    return j;
}

QString titleSystemPrompt()
{
    // titleFromReply() trims and shortens but strips no quotes or punctuation, so that part
    // depends on the model following these words.
    return QStringLiteral("Generate a very short title (3-5 words maximum) that summarizes the user's message. "
                          "Return ONLY the title, no quotes, no punctuation, no explanation.");
}

AIChatRequest titleRequest(const QString& text, const QString& model)
{
    // Temperature 0.3, at most 20 reply tokens, no context size and no streaming: the title comes
    // as one whole reply, which titleFromReply() needs in order to measure it.
    return AIChatRequest({ChatMessageData(MessageRole::system, titleSystemPrompt()),
                          ChatMessageData(MessageRole::user, text)},
                         model, 0.3, 20, std::nullopt, false);
}

static qsizetype perceivedLength(const QString& text)
{
    // Counts what a reader sees as characters, where QString::size() would count UTF-16 units: an
    // emoji joined from several code points is one. The finder starts at 0 and reports each later
    // boundary, so "ab" yields 1, 2, then -1, a count of 2; empty text gives 0.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    while (finder.toNextBoundary() != -1)
        ++count;
    return count;
}

QString titleFromReply(const QString& reply)
{
    const QString title = reply.trimmed();
    if (perceivedLength(title) > 50) {
        // Empty pieces are kept, so a double space uses up one of the five: "a  b" splits into
        // "a", "" and "b". A long reply without any space has one piece and comes back whole.
        const QStringList pieces = title.split(QLatin1Char(' '));
        return pieces.mid(0, 5).join(QLatin1Char(' '));
    }
    // Reached by a reply of nothing but whitespace as well, since the trimming came first. The
    // fallback is not translated.
    if (title.isEmpty())
        return QStringLiteral("New Chat");
    return title;
}

} // namespace mirefell::ai
