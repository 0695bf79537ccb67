// Which turn a chat message or an extraction takes, cancellation and quick actions.

#include "services/ai/chat/AIChatTurnRunner.h"

#include "services/ai/chat/AIChatStreamedTurn.h"

#include "services/story/AIChatGroundingContextBuilder.h"

#include "models/ai/AIProposalParser.h"
#include "models/ai/ChatMessage.h"
#include "models/ai/ChatSession.h"
#include "platform/AsyncPulse.h"
#include "platform/Logging.h"
#include "platform/store/ModelContext.h"
#include "services/ai/providers/AIServiceManager.h"
#include "services/ai/providers/AIStream.h"
#include "services/story/ChatStoryScope.h"

#include <QElapsedTimer>

#include <qcoro/qcorosignal.h>

namespace mirefell::ai {

// Counts four characters as one token and rounds up: 8 characters give 2, 9 give 9 / 4 + 1 = 3,
// and zero or a negative count gives 0. Adding the remainder's token after the division, instead
// of adding 3 before it, keeps even the largest count from overflowing.
qint64 AIChatTurnHost::estimatedTokens(qint64 characters)
{
    return characters <= 0 ? 0 : characters / 4 + (characters % 4 ? 1 : 0);
}

// The text is built on the first call and kept for the life of the program, so callers may hold on
// to the reference.
const QString& AIChatTurnHost::noManuscriptAttachedNote()
{
    static const QString note = QStringLiteral(
        "## Manuscript Attachment Status:\nNo manuscript text is attached to this turn.\nDo not claim that a draft or "
        "document is currently open, attached, or being quoted unless manuscript context is explicitly supplied "
        "again.\nYou may use facts stated elsewhere in this conversation and any non-manuscript grounding already "
        "provided, but treat earlier manuscript references as historical chat context rather than proof that a "
        "manuscript is currently attached.");
    return note;
}

// ---- grounding ------------------------------------------------------------------------------

std::optional<QString> AIChatTurnRunner::buildTrackedStoryContext(qint64 maxCharacters) const
{
    // Without a store there is nothing to read the story from, so the caller gets no grounding at
    // all, not an empty string.
    if (!m_context)
        return std::nullopt;
    return story::ChatStoryScope::buildTrackedStoryContext(*m_context, m_sessions.currentDocumentId(),
                                                           m_sessions.currentSeriesId(),
                                                           m_sessions.isDashboardChat(), maxCharacters);
}

// ---- cancellation ---------------------------------------------------------------------------

void AIChatTurnRunner::cancelStreaming()
{
    // The flag is set before the handle is dropped, because afterwards the runner can no longer
    // reach the turn to tell it to stop. The same order holds for the stream task below.
    if (m_scopedChatTask) {
        m_scopedChatTask->cancelled = true;
        m_scopedChatTask.reset();
    }
    m_routing.setNotice(std::nullopt);
    m_routing.setActiveLabel(std::nullopt);
    // From here holdsChat() is false for the stopped turn's id, so when it resumes from a wait it
    // finds that it no longer owns the chat.
    m_activeStreamID.reset();
    if (m_streamTask) {
        m_streamTask->cancelled = true;
        m_streamTask.reset();
    }
    // The runner only watches the stream through a weak pointer. If the stream is already gone,
    // lock() gives null and there is no transfer to stop.
    if (auto stream = m_activeStream.lock())
        stream->cancel();
    m_activeStream.reset();
    // The message may have been deleted while its reply was streaming, so it is checked before it
    // is written to.
    if (m_streamingMessage && !m_streamingMessage->isDeleted()) {
        // Text that already arrived is kept in the message, which has to happen before the
        // streaming content is cleared below. With nothing streamed yet, the message's content
        // stays as it was.
        if (!m_streamingContent.isEmpty())
            m_streamingMessage->content = m_streamingContent;
        m_streamingMessage->markCancelled();
    }
    setIsStreaming(false);
    setStreamingContent(QString());
    m_streamingMessage = nullptr;
    m_chatHold.reset();
    // Saving comes before the session list is loaded again, so the partial reply and its cancelled
    // mark are handed to the store first.
    saveContext();
    m_sessions.loadSessions();
}

QCoro::Task<bool> AIChatTurnRunner::sendMessage(QString text, std::optional<QString> context,
                                                    bool includeDocumentContext, DocumentManager* seriesDocuments,
                                                    std::optional<QString> selectedText,
                                                    ParagraphIndexDatabase* seriesIndex)
{
    return sendChatMessage(std::move(text), std::move(context), includeDocumentContext, seriesDocuments,
                           std::move(selectedText), seriesIndex, std::nullopt);
}

// Runs in a fixed order: refuse chats this road does not serve, settle the draft, pick the road
// (series, document or streamed), then make sure a model can send. Text and options are taken by
// value because the coroutine still needs them after its waits. False also covers every refusal,
// most of them without an error message.
QCoro::Task<bool> AIChatTurnRunner::sendChatMessage(QString text, std::optional<QString> context,
                                                        bool includeDocumentContext, DocumentManager* seriesDocuments,
                                                        std::optional<QString> selectedText,
                                                        ParagraphIndexDatabase* seriesIndex,
                                                        std::optional<QString> taskInstruction)
{
    if (m_sessions.isDashboardChat() && !m_sessions.allowsHomeWriting())
        co_return false;
    if (chatTaken() || m_sessions.manuscriptSeriesID())
        co_return false;
    // The scope and the current session are asked separately, since either one may carry a series
    // id; one is enough to refuse the message here.
    if (currentSession() && currentSession()->manuscriptSeriesID())
        co_return false;
    if (!m_settings || text.trimmed().isEmpty() || !m_context)
        co_return false;

    // The turn attaches the draft it was handed, or else the one handed in last.
    std::optional<QString> source;
    if (includeDocumentContext) {
        if (context) {
            // Recording the draft lets a later message that arrives without a context find it
            // through latestSource().
            m_attachments.updateSource(context);
            source = context;
        } else {
            // The draft handed in last may still be being prepared; the one before it would leave
            // the author's newest words out.
            try {
                co_await m_scope(m_attachments.settled());
            } catch (const TaskScopeEnded&) {
                co_return false;
            }
            // The wait let other work run: a turn may have started or the settings or store may
            // have gone, so the earlier checks are repeated.
            if (m_isStreaming || !m_settings || !m_context)
                co_return false;
            source = m_attachments.latestSource(std::nullopt);
        }
    }
    try {
        // Series chat takes a turn about an open book only when the message concerns its series.
        if (m_sessions.currentDocumentId()) {
            // A series id comes back only when both the library and the index were passed, which
            // is why the two pointers can be dereferenced below. Both must outlive the awaited
            // turn.
            if (const auto seriesId = m_routing.seriesForOpenDocumentTurn(text, seriesDocuments, seriesIndex)) {
                co_return co_await m_scope(sendSeriesMessage(text, *seriesDocuments, *seriesId, true, *seriesIndex, {},
                                                             includeDocumentContext ? selectedText : std::nullopt));
            }
            co_return co_await m_scope(sendDocumentChat(text, source, false, std::nullopt, taskInstruction));
        }
        if (m_sessions.isDashboardChat() && m_sessions.allowsHomeWriting())
            co_return co_await m_scope(sendDocumentChat(text, source, false, std::nullopt, taskInstruction));

        AISettings* settings = m_settings;
        const auto selected = settings->currentModel();
        // A chosen model with a list at hand sends at once; only a missing one waits for a listing.
        if (!selected || selected->isEmpty() || m_models.availableModels().empty())
            co_await m_scope(m_models.loadModels(false));
        if (m_isStreaming || !m_settings || !m_context)
            co_return false;
        // The model is read again because the listing may have changed the choice since it was
        // first looked up.
        if (const auto model = settings->currentModel(); !model || model->isEmpty()) {
            setChatError(QStringLiteral("No model selected. Please choose a model in Settings."));
            co_return false;
        }
        if (!selectedModelCanSend(*settings))
            co_return false;
    } catch (const TaskScopeEnded&) {
        // The scope has ended, so the coroutine leaves without touching the runner's members.
        co_return false;
    }
    // Another surface may have started a turn of this chat while this one waited.
    if (turnRunsElsewhere())
        co_return false;
    co_return AIChatStreamedTurn::start(*this, text, source, m_timings.retryDelayScale, taskInstruction);
}

// ---- extraction -----------------------------------------------------------------------------

qint64 AIChatTurnRunner::extractionOutputLimit(const AISettings& settings) const
{
    const qint64 s = settings.maxTokens();
    const auto m = m_models.currentModelMaxOutputTokens();
    // The limit is four times the setting, capped by the model's maximum or by 8192 when that is
    // unknown. A setting of 1000 with no known maximum gives 4000; a setting of 4096 gives 8192.
    if (settings.provider() == AIProviderType::ollama)
        return std::min(m.value_or(8192), 4 * s);
    // Other providers get at least 8192, unless the model allows less: a setting of 1000 becomes
    // 8192, but 4096 on a model whose maximum is 4096. A setting of 16000 with no known maximum
    // stays 16000.
    const qint64 l = std::max<qint64>(s, 8192);
    return m && *m < l ? *m : l;
}

QCoro::Task<void> AIChatTurnRunner::sendExtractionMessage(QString displayText, QString fullPrompt)
{
    if (m_sessions.manuscriptSeriesID() || (currentSession() && currentSession()->manuscriptSeriesID()))
        co_return;
    if (chatTaken())
        co_return;
    if (m_sessions.currentDocumentId()) {
        try {
            // The chat's display text and the full prompt travel separately, and the true marks
            // the input as already containing manuscript text, so no source is passed.
            co_await m_scope(sendDocumentChat(displayText, std::nullopt, true, fullPrompt));
        } catch (const TaskScopeEnded&) {
        }
        co_return;
    }
    if (!m_settings || !m_context)
        co_return;
    AIChatStreamedTurn::startExtraction(*this, displayText, fullPrompt, m_timings.retryDelayScale);
}

// ---- quick actions --------------------------------------------------------------------------

bool AIChatTurnRunner::isStreamingMessage(const ChatMessage& message) const
{
    // Ids are compared, not addresses, so another object for the same message also matches. With
    // no reply being filled the answer is false.
    return m_streamingMessage && m_streamingMessage->id() == message.id();
}

QCoro::Task<void> AIChatTurnRunner::waitForStreamingCompletion()
{
    if (!m_streamTask || m_streamTask->finished)
        co_return;
    // The callback shares ownership of the pulse, so it can still fire safely if this coroutine is
    // destroyed first. It is stored in the turn itself, so a cancellation that drops the runner's
    // handle does not remove it.
    auto gone = std::make_shared<AsyncPulse>();
    m_streamTask->whenGone.push_back([gone] { gone->fire(); });
    co_await gone->wait();
}

QCoro::Task<void> AIChatTurnRunner::sendQuickAction(WritingTaskPrompt task, QString selectedText,
                                                        std::optional<QString> context)
{
    const auto prompt = WriterPromptBuilder::buildTaskPrompt(task, selectedText, context);
    const ChatMessageData* user = nullptr;
    // Searching from the end picks the last user message. The pointer refers into prompt, which
    // therefore has to stay alive and unchanged until the content is copied.
    for (auto it = prompt.rbegin(); it != prompt.rend(); ++it) {
        if (it->role == MessageRole::user) {
            user = &*it;
            break;
        }
    }
    if (!user)
        co_return;
    // The author's message is the selection and its context, the same for every task; the task
    // itself goes with the turn's own system prompt, so the chat never shows it.
    const QString turnText = user->content;
    const QString instruction = taskSystemPrompt(task);
    try {
        if (m_sessions.currentDocumentId()) {
            // This road calls sendDocumentChat() directly and so skips the recording that
            // sendChatMessage() does; the draft is recorded here instead.
            if (context)
                m_attachments.updateSource(context);
            // Either a context or a selection makes the input count as manuscript text; an action
            // with neither passes false.
            co_await m_scope(sendDocumentChat(turnText, context, context.has_value() || !selectedText.isEmpty(),
                                              std::nullopt, instruction));
        } else {
            // No library, selection or index is handed on: the selection is already part of the
            // turn's text.
            co_await m_scope(sendChatMessage(turnText, context, context.has_value(), nullptr, std::nullopt, nullptr,
                                             instruction));
        }
    } catch (const TaskScopeEnded&) {
    }
}

} // namespace mirefell::ai
