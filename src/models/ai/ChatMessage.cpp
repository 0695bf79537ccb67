/*
 * Builds chat messages for each role, moves a streamed reply to its finished or cancelled state,
 * and decodes the structured data kept as bytes on the record. A streamed reply starts empty with
 * its streaming flag set, and one of the two closing methods clears it. The flags and finish
 * reason they leave decide whether the author gets a notice about an incomplete reply.
 */
#include "models/ai/ChatMessage.h"

#include "models/ai/ChatSession.h"
#include "models/ai/FinishReason.h"
#include "platform/JsonLimits.h"

namespace mirefell {

MIREFELL_RECORD_DEFINITIONS(ChatMessage)

ChatMessage::ChatMessage(MessageRole role, const QString& content, ChatSession* session)
{
    roleRaw = toRaw(role);
    // The parameters content and session hide the fields of the same name, so the fields need
    // this-> here.
    this->content = content;
    timestamp = QDateTime::currentDateTimeUtc();
    this->session = session;
}

std::unique_ptr<ChatMessage> ChatMessage::userMessage(const QString& content, ChatSession* session)
{
    return std::make_unique<ChatMessage>(MessageRole::user, content, session);
}

std::unique_ptr<ChatMessage> ChatMessage::assistantMessage(const QString& content, ChatSession* session)
{
    return std::make_unique<ChatMessage>(MessageRole::assistant, content, session);
}

std::unique_ptr<ChatMessage> ChatMessage::systemMessage(const QString& content, ChatSession* session)
{
    return std::make_unique<ChatMessage>(MessageRole::system, content, session);
}

std::unique_ptr<ChatMessage> ChatMessage::streamingMessage(ChatSession* session, const std::optional<QString>& model)
{
    auto message = std::make_unique<ChatMessage>(MessageRole::assistant, QString(), session);
    message->isStreaming = true;
    message->model = model;
    return message;
}

void ChatMessage::setUsage(qint64 prompt, qint64 completion, double cost)
{
    // The figures replace earlier ones and are not added up, so pass totals for the message.
    promptTokens = prompt;
    completionTokens = completion;
    estimatedCost = cost;
}

void ChatMessage::finishStreaming(const std::optional<QString>& reason)
{
    isStreaming = false;
    // Without a reason, incompleteResponseMessage() has nothing to report and returns no notice.
    finishReason = reason;
}

void ChatMessage::markCancelled()
{
    isStreaming = false;
    // This flag alone suppresses the incomplete-reply notice, whatever the finish reason says.
    wasCancelled = true;
    finishReason = QStringLiteral("cancelled");
}

std::optional<QString> ChatMessage::incompleteResponseMessage() const
{
    // The reason is tested last but must be present before it is dereferenced below.
    if (role() != MessageRole::assistant || isStreaming() || wasCancelled() || !finishReason())
        return std::nullopt;
    // A reply that failed before any text arrived has no partial text to speak of: the notice
    // would claim a saved text that does not exist, and the chat's error already tells the author.
    if (content().isEmpty() && finishReason()->compare(QLatin1String("error"), Qt::CaseInsensitive) == 0)
        return std::nullopt;
    return incompleteResponseNotice(*finishReason());
}

std::optional<SeriesAnswerSources> ChatMessage::seriesAnswerSources() const
{
    if (!seriesAnswerSourcesData())
        return std::nullopt;
    // Bytes that do not parse, JSON of the wrong shape and another version all read as no sources;
    // the stored bytes stay untouched.
    const auto document = json::parseUntrusted(*seriesAnswerSourcesData());
    if (!document)
        return std::nullopt;
    try {
        auto sources = SeriesAnswerSources::fromJson(*document);
        // Only an exact match is accepted, so raising currentVersion makes sources stored under
        // the earlier number read as absent.
        if (sources.version != SeriesAnswerSources::currentVersion)
            return std::nullopt;
        return sources;
    } catch (const json::DecodingError&) {
        return std::nullopt;
    }
}

void ChatMessage::setSeriesAnswerSources(const std::optional<SeriesAnswerSources>& sources)
{
    // Passing no sources clears the field.
    seriesAnswerSourcesData = sources ? store::encoded(*sources) : std::nullopt;
}

std::vector<LibraryAction> ChatMessage::libraryActions() const
{
    if (!libraryActionsData())
        return {};
    // A list that cannot be decoded reads as empty, so callers cannot tell it from a message
    // without actions.
    return LibraryAction::decodeList(*libraryActionsData()).value_or(std::vector<LibraryAction>{});
}

void ChatMessage::setLibraryActions(const std::vector<LibraryAction>& actions)
{
    libraryActionsData = LibraryAction::encodeList(actions);
}

} // namespace mirefell
