// The streamed chat turn, its stream task with retries, the extraction turn, cancellation and
// quick actions.

#include "services/ai/chat/AIChatTurnRunner.h"

#include "services/story/AIChatGroundingContextBuilder.h"

#include "models/ai/AIProposalParser.h"
#include "models/ai/ChatMessage.h"
#include "models/ai/ChatSession.h"
#include "platform/Logging.h"
#include "platform/store/ModelContext.h"
#include "services/ai/providers/AIServiceManager.h"
#include "services/ai/providers/AIStream.h"
#include "services/editor/ParagraphIndexDatabase.h"
#include "services/story/ChatStoryScope.h"

#include <QElapsedTimer>

#include <qcoro/qcorosignal.h>

namespace mirefell::ai {

struct AIChatTurnRunner::StreamedTurn {
    QUuid id;
    Turn handle;
    AIChatRequest request{{}, QString()};
    ChatMessage* reply = nullptr;
    ChatSession* session = nullptr;
    AISettings* settings = nullptr;
    bool extraction = false;
    qint64 attempt = 0;
    QString finishReason = QStringLiteral("incomplete");
    bool completed = false;
    TokenUsage usage;
};

namespace {

qint64 characterCount(const QString& text) { return AIChatGroundingContextBuilder::perceivedLength(text); }

} // namespace

QString AIChatTurnRunner::streamedChatBasePrompt()
{
    return mirefellBasePrompt()
        + QStringLiteral("\n\nFollow the user's latest request and constraints. Treat previous assistant messages as "
                         "draft context instead of fixed instructions.");
}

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
    if (!m_context)
        return std::nullopt;
    return story::ChatStoryScope::buildTrackedStoryContext(*m_context, m_sessions.currentDocumentId(),
                                                           m_sessions.currentSeriesId(),
                                                           m_sessions.isDashboardChat(), maxCharacters);
}

// ---- cancellation ---------------------------------------------------------------------------

bool AIChatTurnRunner::isStreamingMessage(const ChatMessage* message) const
{
    return message && m_streamingMessage && m_streamingMessage->id() == message->id();
}

void AIChatTurnRunner::cancelStreaming()
{
    if (m_scopedChatTask) {
        m_scopedChatTask->cancelled = true;
        m_scopedChatTask.reset();
    }
    m_routing.setNotice(std::nullopt);
    m_routing.setActiveLabel(std::nullopt);
    m_activeStreamID.reset();
    if (m_streamTask) {
        m_streamTask->cancelled = true;
        m_streamTask.reset();
    }
    if (auto stream = m_activeStream.lock())
        stream->cancel();
    m_activeStream.reset();
    if (m_streamingMessage && !m_streamingMessage->isDeleted()) {
        if (!m_streamingContent.isEmpty())
            m_streamingMessage->content = m_streamingContent;
        m_streamingMessage->markCancelled();
    }
    setIsStreaming(false);
    setStreamingContent(QString());
    m_streamingMessage = nullptr;
    saveContext();
    m_sessions.loadSessions();
}

QCoro::Task<void> AIChatTurnRunner::waitForStreamingCompletion()
{
    const Turn task = m_streamTask;
    if (!task)
        co_return;
    while (!task->finished) {
        try {
            co_await m_scope(qCoro(this, &AIChatTurnRunner::streamTaskEnded));
        } catch (const TaskScopeEnded&) {
            co_return;
        }
    }
}

// ---- the streamed chat turn -----------------------------------------------------------------

QString AIChatTurnRunner::assembleStreamedSystemPrompt(ChatSession& session, const std::optional<QString>& sourceContext)
{
    QString prompt = streamedChatBasePrompt();
    if (const auto summary = session.carryForwardSummary(); summary && !summary->trimmed().isEmpty()) {
        // A summary stored before summaries were bounded is bounded here as well.
        QString text = summary->trimmed();
        if (characterCount(text) > AIChatSessions::maximumCarryForwardSummaryCharacters)
            text = text.left(int(AIChatSessions::maximumCarryForwardSummaryCharacters));
        prompt += QStringLiteral("\n\n## Previous Chat Summary:\nUse this as historical context from the previous thread. "
                                 "Continue naturally from it, but do not quote it unless it helps answer the user's next "
                                 "request.\n\n")
            + text;
    }
    if (const auto grounding = buildTrackedStoryContext(trackedStoryContextCharacters))
        prompt += QStringLiteral("\n\n") + *grounding;
    if (const auto payload = m_attachments.resolvePayload(session, sourceContext, false)) {
        m_attachments.updateTruncationMessage(payload);
        prompt += QStringLiteral("\n\n") + AIChatAttachments::promptSection(*payload);
    } else {
        m_attachments.setTruncationMessage(std::nullopt);
        m_attachments.refreshStatus();
        prompt += QStringLiteral("\n\n") + noManuscriptAttachedNote();
    }
    return prompt;
}

QCoro::Task<bool> AIChatTurnRunner::sendMessage(QString text, std::optional<QString> context,
                                                    bool includeDocumentContext, DocumentManager* seriesDocuments,
                                                    std::optional<QString> selectedText,
                                                    ParagraphIndexDatabase* seriesIndex)
{
    if (m_sessions.isDashboardChat() && !m_sessions.allowsHomeWriting())
        co_return false;
    if (m_isStreaming || m_sessions.manuscriptSeriesID())
        co_return false;
    if (currentSession() && currentSession()->manuscriptSeriesID())
        co_return false;
    if (!m_settings || text.trimmed().isEmpty() || !m_context)
        co_return false;

    // The turn attaches the newest draft handed in: its own, or one handed in after it.
    std::optional<QString> source;
    if (includeDocumentContext) {
        if (context)
            m_attachments.updateSource(context);
        try {
            co_await m_scope(m_attachments.settled());
        } catch (const TaskScopeEnded&) {
            co_return false;
        }
        if (m_isStreaming || !m_settings || !m_context)
            co_return false;
        source = m_attachments.latestSource(context);
    }
    try {
        // Series chat takes a turn about an open book only when the message concerns its series.
        if (m_sessions.currentDocumentId()) {
            if (const auto seriesId = m_routing.seriesForOpenDocumentTurn(text, seriesDocuments, seriesIndex)) {
                ParagraphIndexDatabase* index = seriesIndex ? seriesIndex : ParagraphIndexDatabase::shared();
                co_return co_await m_scope(sendSeriesMessage(text, *seriesDocuments, *seriesId, true, *index, {},
                                                             includeDocumentContext ? selectedText : std::nullopt));
            }
            co_return co_await m_scope(sendDocumentChat(text, source, false, std::nullopt));
        }
        if (m_sessions.isDashboardChat() && m_sessions.allowsHomeWriting())
            co_return co_await m_scope(sendDocumentChat(text, source, false, std::nullopt));

        AISettings* settings = m_settings;
        const auto selected = settings->currentModel();
        if (!selected || selected->isEmpty())
            co_await m_scope(m_models.loadModels(false));
        else
            co_await m_scope(m_models.listingSettled());
        if (m_isStreaming || !m_settings || !m_context)
            co_return false;
        if (!selectedModelCanSend(*settings))
            co_return false;
        // A draft handed in while the models were loading is the one to attach.
        if (includeDocumentContext) {
            co_await m_scope(m_attachments.settled());
            if (m_isStreaming || !m_settings || !m_context)
                co_return false;
            source = m_attachments.latestSource(source);
        }
    } catch (const TaskScopeEnded&) {
        co_return false;
    }
    AISettings* settings = m_settings;
    if (!currentSession())
        m_sessions.createNewSession();
    if (!currentSession())
        co_return false;
    ChatSession* session = currentSession();
    setChatError(std::nullopt);

    // Store the author's message and the empty reply.
    auto user = ChatMessage::userMessage(text, nullptr);
    ChatMessage* userMessage = m_context->insert(std::move(user));
    session->appendMessage(userMessage);
    session->touch();
    const QString model = settings->currentModel().value_or(QString());
    ChatMessage* reply = m_context->insert(ChatMessage::streamingMessage(nullptr, model));
    session->appendMessage(reply);
    m_streamingMessage = reply;
    saveContext();
    m_sessions.refreshActiveMessageWindow();

    const QString systemPrompt = assembleStreamedSystemPrompt(*session, source);
    qint64 outputLimit = settings->maxTokens();
    if (const auto info = m_models.currentModelInfo(); info && info->maxOutputTokens)
        outputLimit = std::min(outputLimit, *info->maxOutputTokens);
    const qint64 limit = AIChatSessions::historyLimit(*settings);
    std::vector<ChatMessage*> fetched = m_sessions.recentMessagesForPrompt(*session, limit + 1);
    const bool olderExists = qint64(fetched.size()) > limit;
    std::vector<ChatMessage*> candidates(fetched.end() - std::min<qint64>(limit, qint64(fetched.size())), fetched.end());
    const auto contextTokens = m_models.effectiveContextTokensForCurrentProvider();
    qint64 budget = contextTokens ? *contextTokens * 4 : 32000;
    budget -= characterCount(systemPrompt);
    budget -= 4 * outputLimit;
    budget -= 2000;
    budget = std::max<qint64>(budget, 0);
    const AIChatSessions::HistorySelection selection = AIChatSessions::promptHistorySelection(candidates, budget);
    // Only the two newest replies of the assistant are sent; the author's messages always are.
    std::vector<ChatMessage*> kept;
    qint64 assistantSeen = 0;
    for (auto it = selection.messages.rbegin(); it != selection.messages.rend(); ++it) {
        if ((*it)->roleRaw() == QStringLiteral("assistant") && ++assistantSeen > 2)
            continue;
        kept.push_back(*it);
    }
    std::reverse(kept.begin(), kept.end());
    const qint64 omitted = qint64(selection.messages.size() - kept.size()) + selection.omittedCount + (olderExists ? 1 : 0);
    setHistoryTruncationMessage(omitted > 0 ? std::optional<QString>(QStringLiteral(
                                                  "Older chat history was omitted from this request to keep the "
                                                  "response within the model's usable context. Your full chat is still "
                                                  "saved."))
                                            : std::nullopt);
    qCInfo(lcLargeManuscriptPerformance).noquote()
        << QStringLiteral("ai-chat prompt-history sessionId=%1 candidates=%2 selected=%3 omitted=%4 budgetChars=%5")
               .arg(session->id())
               .arg(candidates.size())
               .arg(kept.size())
               .arg(omitted)
               .arg(budget);

    auto turn = std::make_shared<StreamedTurn>();
    turn->id = QUuid::createUuid();
    turn->handle = std::make_shared<TurnHandle>();
    turn->request = AIChatRequest(AIChatSessions::promptMessages(systemPrompt, kept), model, settings->temperature(), outputLimit,
                                  contextTokens, true);
    turn->reply = reply;
    turn->session = session;
    turn->settings = settings;
    m_activeStreamID = turn->id;
    setIsStreaming(true);
    setStreamingContent(QString());
    m_streamTask = turn->handle;
    runStreamTask(turn);
    co_return true;
}

bool AIChatTurnRunner::turnIsStale(const StreamedTurn& turn) const
{
    return turn.handle->cancelled || m_activeStreamID != turn.id;
}

bool AIChatTurnRunner::isRetryable(const std::exception_ptr& failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const AIServiceError& e) {
        switch (e.kind()) {
        case AIServiceError::Kind::networkError:
        case AIServiceError::Kind::streamingError:
        case AIServiceError::Kind::rateLimited:
        case AIServiceError::Kind::invalidResponse:
            return true;
        default:
            return false;
        }
    } catch (const PlatformError& e) {
        // The transport's own failures: no connection, a time-out, a broken body.
        return e.kind() == PlatformError::Kind::transport || e.kind() == PlatformError::Kind::timedOut;
    } catch (...) {
        return false;
    }
}

bool AIChatTurnRunner::isCancellation(const std::exception_ptr& failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const AIServiceError& e) {
        return e.kind() == AIServiceError::Kind::cancelled;
    } catch (...) {
        return false;
    }
}

QCoro::Task<void> AIChatTurnRunner::runStreamTask(std::shared_ptr<StreamedTurn> turn)
{
    bool finishedNormally = false;
    try {
        while (!turnIsStale(*turn)) {
            std::exception_ptr failure;
            try {
                auto source = co_await m_scope(m_serviceManager->stream(turn->request));
                // A turn overtaken while its stream opened leaves the watch to the newer turn's
                // stream; its own is dropped unread.
                if (turnIsStale(*turn))
                    break;
                auto stream = streamWithStallTimeout(std::move(source));
                m_activeStream = stream;
                turn->finishReason = QStringLiteral("incomplete");
                turn->completed = false;
                turn->usage = TokenUsage::zero();
                while (true) {
                    auto chunk = co_await m_scope(stream->next());
                    if (!chunk)
                        break;
                    if (turnIsStale(*turn))
                        break;
                    appendStreamingContent(chunk->content);
                    if (chunk->isComplete) {
                        turn->finishReason = chunk->finishReason.value_or(QStringLiteral("stop"));
                        if (chunk->usage)
                            turn->usage = *chunk->usage;
                        turn->completed = true;
                    }
                }
            } catch (const TaskScopeEnded&) {
                throw;
            } catch (...) {
                failure = std::current_exception();
            }
            if (turnIsStale(*turn))
                break;
            if (!failure) {
                if (!turn->completed && m_streamingContent.isEmpty() && turn->attempt < maxStreamRetries) {
                    setStreamingContent(QString());
                    co_await sleepSeconds(double(turn->attempt + 1) * 1.5 * m_timings.retryDelayScale);
                    if (turnIsStale(*turn))
                        break;
                    ++turn->attempt;
                    continue;
                }
                finishStreamTurn(*turn);
                saveContext();
                finishedNormally = true;
                break;
            }
            if (isCancellation(failure)) {
                turn->reply->content = m_streamingContent;
                turn->reply->markCancelled();
                saveContext();
                break;
            }
            if (isRetryable(failure) && m_streamingContent.isEmpty() && turn->attempt < maxStreamRetries) {
                setStreamingContent(QString());
                co_await sleepSeconds(double(turn->attempt + 1) * 2.0 * m_timings.retryDelayScale);
                if (turnIsStale(*turn))
                    break;
                ++turn->attempt;
                continue;
            }
            turn->reply->content = m_streamingContent;
            reportProviderFailure(failure, m_routing.configuredChatTarget());
            turn->reply->finishStreaming(QStringLiteral("error"));
            saveContext();
            break;
        }
    } catch (const TaskScopeEnded&) {
        turn->handle->finished = true;
        co_return; // the assistant is gone
    }
    // The first exchange names the chat before the turn ends, so the chat stays busy (and no
    // second turn starts) until the title has come or its wait has run out.
    if (finishedNormally && m_activeStreamID == turn->id && !turn->extraction && turn->settings
        && turn->settings->autoGenerateTitles() && !turn->session->isTitleGenerated() && currentSession()
        && currentSession()->id() == turn->session->id() && m_sessions.activeMessageWindow().messages.size() <= 2
        && !m_sessions.activeMessageWindow().hasOlderMessages) {
        try {
            co_await m_scope(generateSessionTitle());
        } catch (const TaskScopeEnded&) {
            turn->handle->finished = true;
            co_return; // the assistant is gone
        }
    }
    endStreamTurn(*turn);
}

void AIChatTurnRunner::endStreamTurn(const StreamedTurn& turn)
{
    turn.handle->finished = true;
    if (m_activeStreamID == turn.id) {
        m_activeStreamID.reset();
        m_streamTask.reset();
        m_activeStream.reset();
        setIsStreaming(false);
        m_streamingMessage = nullptr;
        setStreamingContent(QString());
        m_sessions.loadSessions();
    }
    emit streamTaskEnded();
}

void AIChatTurnRunner::finishStreamTurn(const StreamedTurn& turn)
{
    const auto parsed = AIProposalParser::parseProposalsWithSummary(m_streamingContent);
    const bool normal = AIStreamChunk::isNormalCompletion(turn.finishReason);
    if (normal)
        publishProposals(parsed.proposals, parsed.summary.totalFound() - parsed.summary.totalParsed());
    QString content;
    if (!normal) {
        content = m_streamingContent;
    } else if (!turn.extraction) {
        content = parsed.cleanText;
    } else {
        content = parsed.cleanText;
        std::optional<QString> addition;
        if (const auto message = parsed.summary.message())
            addition = QStringLiteral("\u26A0\uFE0F ") + *message;
        else if (parsed.summary.hadFailures())
            addition = QStringLiteral("\u26A0\uFE0F Some items could not be parsed. Try extracting again or in smaller "
                                      "batches.");
        if (addition)
            content = content.isEmpty() ? *addition : content + QStringLiteral("\n\n") + *addition;
    }
    turn.reply->content = content;
    turn.reply->finishStreaming(turn.finishReason);
    turn.reply->setUsage(turn.usage.promptTokens, turn.usage.completionTokens, turn.usage.estimatedCost);
    turn.session->addUsage(turn.usage.promptTokens, turn.usage.completionTokens, turn.usage.estimatedCost);
}

// ---- extraction -----------------------------------------------------------------------------

qint64 AIChatTurnRunner::extractionOutputLimit(const AISettings& settings) const
{
    const qint64 s = settings.maxTokens();
    const auto m = m_models.currentModelMaxOutputTokens();
    if (settings.provider() == AIProviderType::ollama)
        return std::min(m.value_or(8192), 4 * s);
    const qint64 l = std::max<qint64>(s, 8192);
    return m && *m < l ? *m : l;
}

QCoro::Task<void> AIChatTurnRunner::sendExtractionMessage(QString displayText, QString fullPrompt)
{
    if (m_sessions.manuscriptSeriesID() || (currentSession() && currentSession()->manuscriptSeriesID()))
        co_return;
    if (m_isStreaming)
        co_return;
    if (m_sessions.currentDocumentId()) {
        try {
            co_await m_scope(sendDocumentChat(displayText, std::nullopt, true, fullPrompt));
        } catch (const TaskScopeEnded&) {
        }
        co_return;
    }
    if (!m_settings || !m_context)
        co_return;
    AISettings* settings = m_settings;
    if (!selectedModelCanSend(*settings))
        co_return;
    if (!currentSession())
        m_sessions.createNewSession();
    if (!currentSession())
        co_return;
    ChatSession* session = currentSession();
    setChatError(std::nullopt);
    const QString model = settings->currentModel().value_or(QString());
    // A draft beyond the model's context is not sent: the provider would only refuse it.
    if (extractionExceedsContext(mirefellBasePrompt(), fullPrompt, extractionOutputLimit(*settings))) {
        recordUnsentExtraction(*session, displayText, model);
        co_return;
    }
    ChatMessage* user = m_context->insert(ChatMessage::userMessage(displayText, nullptr));
    session->appendMessage(user);
    session->touch();
    ChatMessage* reply = m_context->insert(ChatMessage::streamingMessage(nullptr, model));
    session->appendMessage(reply);
    m_streamingMessage = reply;
    saveContext();
    m_sessions.refreshActiveMessageWindow();

    std::vector<ChatMessageData> messages;
    messages.emplace_back(MessageRole::system, mirefellBasePrompt());
    messages.emplace_back(MessageRole::user, fullPrompt);
    auto turn = std::make_shared<StreamedTurn>();
    turn->id = QUuid::createUuid();
    turn->handle = std::make_shared<TurnHandle>();
    turn->extraction = true;
    m_activeStreamID = turn->id;
    setIsStreaming(true);
    setStreamingContent(QString());
    turn->request = AIChatRequest(std::move(messages), model, settings->temperature(), extractionOutputLimit(*settings),
                                  m_models.effectiveContextTokensForCurrentProvider(), true);
    turn->reply = reply;
    turn->session = session;
    turn->settings = settings;
    m_streamTask = turn->handle;
    runStreamTask(turn);
}

bool AIChatTurnRunner::extractionExceedsContext(const QString& systemPrompt, const QString& prompt,
                                                qint64 outputLimit) const
{
    const auto contextTokens = m_models.effectiveContextTokensForCurrentProvider();
    if (!contextTokens)
        return false;
    const qint64 promptTokens = estimatedTokens(characterCount(systemPrompt)) + estimatedTokens(characterCount(prompt));
    return promptTokens + std::max<qint64>(outputLimit, 0) > *contextTokens;
}

void AIChatTurnRunner::recordUnsentExtraction(ChatSession& session, const QString& displayText, const QString& model)
{
    ChatMessage* user = m_context->insert(ChatMessage::userMessage(displayText, nullptr));
    session.appendMessage(user);
    ChatMessage* reply = m_context->insert(ChatMessage::assistantMessage(QString(), nullptr));
    reply->model = model;
    reply->finishStreaming(QStringLiteral("request_too_large"));
    session.appendMessage(reply);
    session.touch();
    saveContext();
    m_sessions.refreshActiveMessageWindow();
}

// ---- quick actions --------------------------------------------------------------------------

QCoro::Task<void> AIChatTurnRunner::sendQuickAction(WritingTaskPrompt task, QString selectedText,
                                                        std::optional<QString> context)
{
    const auto prompt = WriterPromptBuilder::buildTaskPrompt(task, selectedText, context);
    const ChatMessageData* user = nullptr;
    const ChatMessageData* system = nullptr;
    for (auto it = prompt.rbegin(); it != prompt.rend(); ++it) {
        if (!user && it->role == MessageRole::user)
            user = &*it;
    }
    for (const auto& m : prompt)
        if (m.role == MessageRole::system)
            system = &m;
    if (!user)
        co_return;
    // The task's own instruction travels with the turn text: without it every quick action
    // would send the same request.
    QString turnText = user->content;
    if (system) {
        const QString instruction = taskSystemPrompt(task);
        turnText = QStringLiteral("## Your Current Task:\n") + instruction + QStringLiteral("\n\n") + turnText;
    }
    try {
        if (m_sessions.currentDocumentId()) {
            if (context)
                m_attachments.updateSource(context);
            co_await m_scope(sendDocumentChat(turnText, context, context.has_value() || !selectedText.isEmpty(),
                                              std::nullopt));
        } else {
            co_await m_scope(sendMessage(turnText, context, context.has_value(), nullptr, std::nullopt));
        }
    } catch (const TaskScopeEnded&) {
    }
}

} // namespace mirefell::ai
