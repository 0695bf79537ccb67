// The home chat's library turns: deciding whether a message asks the application to act on the
// library, and answering a library request with proposed actions that the author reviews.

#include "services/ai/AIChatTurnRunner.h"

#include "services/ai/AIChatGroundingContextBuilder.h"

#include "models/ai/ChatMessage.h"
#include "models/ai/ChatSession.h"
#include "models/ai/LibraryAction.h"
#include "platform/store/ModelContext.h"
#include "services/ai/AIServiceManager.h"
#include "services/ai/AIStream.h"
#include "services/ai/LibraryActionService.h"
#include "services/ai/LibraryChatRouting.h"
#include "services/ai/ScopedChatBackend.h"

namespace mirefell::ai {

// Fixes what a turn started with, so later steps can tell whether it still holds after a
// suspension. Both the routing turn and the library turn fill one in, store its id in
// m_activeStreamID and its handle in m_scopedChatTask, then recheck it with scopedOwns before
// touching shared chat state. It is held by shared_ptr so that the starting method and the
// coroutine running the turn see the same object.
struct AIChatTurnRunner::ScopedSnapshot {
    QUuid id;
    Turn handle;
    // Not owned. The library turn dereferences it only after scopedOwns has confirmed that the
    // current session still has sessionId.
    ChatSession* session = nullptr;
    QString sessionId;
    bool prefersOnDevice = false;
    std::optional<ConfiguredChatTarget> target;
    AISettings* settings = nullptr;
    // Filled only for library turns; a routing turn passes its text inside the finished prompt
    // instead.
    QString text;
};

namespace {

// Thrown to leave nested steps of a turn for its single exit, where endScopedTurn runs. It carries
// no message, so any error the user should see has to be reported before the throw.
struct EndTurn {};

// Joins a message's actions as "kind: state outcome" with "; " between them, so the routing prompt
// shows what became of earlier proposals. A message without actions gives an empty string, and an
// action without an outcome ends in a bare space.
QString libraryActionSummary(const ChatMessage& message)
{
    QStringList parts;
    for (const auto& action : message.libraryActions())
        parts << toRaw(action.kind) + QStringLiteral(": ") + toRaw(action.state) + QLatin1Char(' ')
                + action.outcome.value_or(QString());
    return parts.join(QStringLiteral("; "));
}

// Counts message contents only, not roles, in the units of perceivedLength. The turn's budget has
// to be expressed in those same units for the comparison to mean anything.
qint64 listSize(const std::vector<ChatMessageData>& messages)
{
    qint64 size = 0;
    for (const auto& m : messages)
        size += AIChatGroundingContextBuilder::perceivedLength(m.content);
    return size;
}

// Ends on an open "Library metadata:" heading, so the caller must append the candidate list
// directly after it.
QString libraryAssistantPrompt() { return LibraryActionService::instructions() + QStringLiteral("\n\nLibrary metadata:\n"); }

} // namespace

// True while the turn may still write to shared state: not cancelled, still the active stream,
// same current session, and routing preferences unchanged since the start. Any co_await can let
// one of these change, so an earlier true says nothing once the coroutine has been suspended.
bool AIChatTurnRunner::scopedOwns(const ScopedSnapshot& snapshot) const
{
    return !snapshot.handle->cancelled && m_activeStreamID == snapshot.id && currentSession()
        && currentSession()->id() == snapshot.sessionId && m_routing.prefersOnDeviceChat() == snapshot.prefersOnDevice
        && m_routing.configuredChatTarget() == snapshot.target;
}

// Marks the handle finished in every case, but resets the shared streaming state only if this turn
// is still the active one. Without that test, a late-ending turn would clear the stream, label and
// flags of the turn that replaced it. With clearContent the streamed text is dropped and the
// session list reloaded.
void AIChatTurnRunner::endScopedTurn(const ScopedSnapshot& snapshot, bool clearContent)
{
    snapshot.handle->finished = true;
    if (m_activeStreamID != snapshot.id)
        return;
    m_activeStreamID.reset();
    m_scopedChatTask.reset();
    m_activeStream.reset();
    setIsStreaming(false);
    m_routing.setActiveLabel(std::nullopt);
    if (clearContent) {
        setStreamingContent(QString());
        m_sessions.loadSessions();
    }
}

// ---- routing --------------------------------------------------------------------------------

QCoro::Task<std::optional<bool>> AIChatTurnRunner::inferLibraryTask(QString text)
{
    if (m_isStreaming || !m_settings || !m_context)
        co_return std::nullopt;
    if (!currentSession())
        m_sessions.createNewSession();
    // createNewSession reports no result here, so the session is tested again before it is
    // dereferenced.
    if (!currentSession())
        co_return std::nullopt;
    std::vector<ChatMessage*> history;
    // Four messages, each cut to 800 characters below, keep the routing prompt short. The action
    // summary is added after the cut, so a long message cannot push it out.
    history = m_sessions.recentMessagesForPrompt(*currentSession(), 4);
    QStringList lines;
    for (const ChatMessage* m : history)
        lines << m->roleRaw() + QStringLiteral(": ") + m->content().left(800) + QLatin1Char(' ')
                + libraryActionSummary(*m);
    const QString userPrompt = QStringLiteral("Recent conversation:\n") + lines.join(QLatin1Char('\n'))
        + QStringLiteral("\nLatest user message:\n") + text;

    // Claims the runner for this turn. There is no co_await between the m_isStreaming test above
    // and setIsStreaming(true), so a second call cannot slip in between them.
    auto snapshot = std::make_shared<ScopedSnapshot>();
    snapshot->id = QUuid::createUuid();
    snapshot->handle = std::make_shared<TurnHandle>();
    snapshot->session = currentSession();
    snapshot->sessionId = currentSession()->id();
    snapshot->prefersOnDevice = m_routing.prefersOnDeviceChat();
    snapshot->target = m_routing.configuredChatTarget();
    snapshot->settings = m_settings;
    m_activeStreamID = snapshot->id;
    setIsStreaming(true);
    setStreamingContent(QString());
    setChatError(std::nullopt);
    m_scopedChatTask = snapshot->handle;
    // Shared with the routing coroutine, which writes the verdict here and uses its own bool
    // result to say whether the verdict counts.
    auto answer = std::make_shared<std::optional<bool>>();
    try {
        const bool ok = co_await m_scope(runRoutingTurn(snapshot, userPrompt, answer));
        co_return ok ? *answer : std::nullopt;
    } catch (const TaskScopeEnded&) {
        co_return std::nullopt;
    }
}

// Tries the on-device model first if preferred, then the configured provider, and stores the
// verdict in answer. Returns true only if the turn still owned the runner when the verdict was
// written.
QCoro::Task<bool> AIChatTurnRunner::runRoutingTurn(std::shared_ptr<ScopedSnapshot> snapshot, QString userPrompt,
                                                       std::shared_ptr<std::optional<bool>> answer)
{
    std::vector<ChatMessageData> messages;
    messages.emplace_back(MessageRole::system, LibraryChatRouting::instructions());
    messages.emplace_back(MessageRole::user, userPrompt);
    bool result = false;
    std::unique_ptr<ScopedChatBackend> backend;
    try {
        std::optional<AIChatResponse> reply;
        std::optional<QString> reason;
        if (snapshot->prefersOnDevice) {
            if (m_routing.onDeviceAvailable()) {
                try {
                    // Temperature 0 and a limit of 64 output tokens suit a short classification;
                    // the prompt is answered in one piece, not streamed.
                    AIChatRequest request(messages, onDeviceModelName(), 0.0, 64, 4096, false);
                    auto response = co_await m_scope(m_routing.onDeviceChat().respond(request, false));
                    // An unreadable on-device reply leaves reply empty, so the configured provider
                    // gets a try. The provider's own reply has no further fallback and is settled
                    // by the parse at the end.
                    if (LibraryChatRouting::parse(response.content))
                        reply = response;
                    else
                        reason = AIServiceError(AIServiceError::Kind::invalidResponse).description();
                } catch (const TaskScopeEnded&) {
                    // Rethrown ahead of the catch-all, which would otherwise treat the end of the
                    // scope as a model failure and go on to the configured provider.
                    throw;
                } catch (...) {
                    reason = describeFailure(std::current_exception());
                }
            } else {
                reason = OnDeviceChatError(OnDeviceChatError::Kind::unavailable).description();
            }
        }
        if (!reply) {
            // The on-device call may have suspended for a while, so ownership is checked before
            // showing settings, errors or notices for this turn.
            if (!scopedOwns(*snapshot))
                throw EndTurn{};
            if (!snapshot->target || !selectedModelCanSend(*snapshot->settings)) {
                setShowChatProviderSettings(true);
                setChatError(QStringLiteral("Choose an AI provider and model in Settings to interpret this message."));
                throw EndTurn{};
            }
            // The reason, if set, is why the on-device attempt did not produce an answer; it is
            // empty when on-device chat was not preferred.
            m_routing.showConfiguredChatNotice(*snapshot->target, reason, false);
            try {
                backend = m_serviceManager->seriesService(snapshot->target->provider, snapshot->target->endpoint);
                AIChatRequest request(messages, snapshot->target->model, 0.0, 64,
                                      effectiveContextTokensForCurrentProvider(), false);
                reply = co_await m_scope(backend->service()->chat(request));
                backend->invalidate();
            } catch (const TaskScopeEnded&) {
                throw;
            } catch (...) {
                if (backend)
                    backend->invalidate();
                // The failure is shown only if the turn still owns the chat; the turn ends either
                // way.
                if (scopedOwns(*snapshot))
                    reportProviderFailure(std::current_exception(), snapshot->target);
                throw EndTurn{};
            }
        }
        // A reply that came back but cannot be read (empty, cut off, or naming neither tool)
        // goes to writing, as the routing instructions ask for unclear messages: the author's
        // message is answered rather than dropped.
        const bool normal = !reply->finishReason || AIStreamChunk::isNormalCompletion(reply->finishReason);
        // An abnormal finish skips parsing altogether, so even a readable but cut-off reply
        // becomes false below, including one from the on-device model.
        const auto parsed = normal ? LibraryChatRouting::parse(reply->content) : std::nullopt;
        if (scopedOwns(*snapshot)) {
            *answer = parsed.value_or(false);
            result = true;
        }
    } catch (const EndTurn&) {
        result = false;
    } catch (const TaskScopeEnded&) {
        // Once the task scope has ended, only the turn's own handle is updated; the runner's
        // shared state is left alone and endScopedTurn is skipped.
        snapshot->handle->finished = true;
        co_return false;
    }
    // Content is left alone because a routing turn streams no text and stores no messages. This
    // also clears the streaming flag before inferLibraryTask returns, which matters because
    // sendLibraryMessage refuses to start while a stream is running.
    endScopedTurn(*snapshot, false);
    co_return result;
}

// ---- the library assistant turn -------------------------------------------------------------

QCoro::Task<bool> AIChatTurnRunner::sendDashboardMessage(QString text, LibraryActionSnapshot snapshot)
{
    if (!m_sessions.isDashboardChat())
        co_return false;
    try {
        co_return co_await m_scope(sendLibraryMessage(text, snapshot));
    } catch (const TaskScopeEnded&) {
        co_return false;
    }
}

// Checks that a turn may start in the current session, claims the runner, and hands over to
// runLibraryTurn. False covers both a refusal and a turn that failed; a refusal sets no chat
// error.
QCoro::Task<bool> AIChatTurnRunner::sendLibraryMessage(QString text, LibraryActionSnapshot library)
{
    if (m_isStreaming || !m_context || !m_settings || text.trimmed().isEmpty())
        co_return false;
    if (!currentSession())
        m_sessions.createNewSession();
    if (!currentSession())
        co_return false;
    // The session must match the kind of chat: in the dashboard its scope has to equal homeScope,
    // and elsewhere it must have no dashboard scope at all.
    if (m_sessions.isDashboardChat() ? currentSession()->dashboardScope() != ChatSession::homeScope()
                          : currentSession()->dashboardScope().has_value())
        co_return false;
    // Keeps the turn from being stored in a session that belongs to a different series than the
    // one the session store is on.
    if (currentSession()->manuscriptSeriesID() != m_sessions.manuscriptSeriesID())
        co_return false;

    auto snapshot = std::make_shared<ScopedSnapshot>();
    snapshot->id = QUuid::createUuid();
    snapshot->handle = std::make_shared<TurnHandle>();
    snapshot->session = currentSession();
    snapshot->sessionId = currentSession()->id();
    snapshot->settings = m_settings;
    snapshot->text = text;
    m_activeStreamID = snapshot->id;
    setIsStreaming(true);
    setStreamingContent(QString());
    setChatError(std::nullopt);
    snapshot->prefersOnDevice = m_routing.prefersOnDeviceChat();
    snapshot->target = m_routing.configuredChatTarget();
    // Read before the new message is stored, so the history does not contain it; the prompt
    // builder adds the text itself as the last message.
    std::vector<ChatMessage*> history = m_sessions.recentMessagesForPrompt(*currentSession(), 12);
    m_scopedChatTask = snapshot->handle;
    try {
        co_return co_await m_scope(runLibraryTurn(snapshot, history, library));
    } catch (const TaskScopeEnded&) {
        co_return false;
    }
}

// Builds the prompt, gets a reply from the on-device model or the configured provider, parses it
// into actions and stores both messages. Nothing is inserted until parsing has succeeded, so a
// failed model call leaves no trace in the session. The history pointers are read again for each
// prompt build, including after the on-device await, so the messages must stay alive until then.
QCoro::Task<bool> AIChatTurnRunner::runLibraryTurn(std::shared_ptr<ScopedSnapshot> snapshot,
                                                       std::vector<ChatMessage*> history, LibraryActionSnapshot library)
{
    const QString text = snapshot->text;
    // Rebuilds the whole message list for given limits, so that a prompt that is too long can be
    // retried with less. It captures locals by reference and must not outlive this coroutine.
    const auto build = [&](qint64 candidateLimit, qint64 historyLimit) {
        QStringList recent;
        // Candidates are matched against the last four messages plus the new text, whatever
        // historyLimit is. With 12 messages, from is 8 and indexes 8 to 11 are used.
        const std::size_t from = history.size() > 4 ? history.size() - 4 : 0;
        for (std::size_t i = from; i < history.size(); ++i)
            recent << history[i]->content();
        const QString query = recent.join(QLatin1Char(' ')) + QLatin1Char(' ') + text;
        QString system = libraryAssistantPrompt() + library.promptCandidates(query, candidateLimit)
            + QStringLiteral("\nCurrent document ID: ") + m_sessions.currentDocumentId().value_or(QStringLiteral("none"))
            + QStringLiteral(". Current series ID: ") + m_sessions.currentSeriesId().value_or(QStringLiteral("none"))
            + QStringLiteral(".")
            + QStringLiteral("\nThis turn handles library tasks. Existing manuscript text is not attached. Do not claim "
                             "to edit existing manuscript content.");
        std::vector<ChatMessageData> messages;
        messages.emplace_back(MessageRole::system, system);
        // Keeps the newest historyLimit messages: 12 messages with a limit of 3 start at index 9,
        // while 5 messages with a limit of 12 start at 0. A limit of zero starts at the end and
        // sends no history.
        const std::size_t start = historyLimit <= 0 ? history.size()
                                                    : history.size() - std::min<std::size_t>(history.size(), std::size_t(historyLimit));
        for (std::size_t i = start; i < history.size(); ++i) {
            const ChatMessage* m = history[i];
            QString content = m->content().left(2000);
            const auto actions = m->libraryActions();
            // Added after the 2000-character cut, so the model sees the status of each earlier
            // action even under a long message. An action without an outcome is described as
            // awaiting review.
            if (!actions.empty()) {
                QStringList lines;
                for (const auto& a : actions)
                    lines << toRaw(a.kind) + QStringLiteral(": ") + toRaw(a.state) + QStringLiteral(". ")
                            + a.outcome.value_or(QStringLiteral("Awaiting user review"));
                content += QStringLiteral("\nApplication action status:\n") + lines.join(QLatin1Char('\n'));
            }
            messages.emplace_back(m->role(), content);
        }
        messages.emplace_back(MessageRole::user, text);
        return messages;
    };

    bool result = false;
    std::unique_ptr<ScopedChatBackend> backend;
    try {
        AISettings& settings = *snapshot->settings;
        QString content;
        TokenUsage usage;
        QString model;
        // Stays "incomplete" unless a reply supplies a finish reason or signals completion, so a
        // stream that just stops is not taken for a whole answer.
        QString finishReason = QStringLiteral("incomplete");
        bool completed = false;
        bool answered = false;
        std::optional<QString> reason;
        if (snapshot->prefersOnDevice) {
            if (m_routing.onDeviceAvailable()) {
                m_routing.setActiveLabel(onDeviceModelName() + QStringLiteral(" · On This Device"));
                try {
                    // Uses fixed small limits, 12 candidates and 2 history messages, instead of
                    // the shrinking loop below. The output limit is clamped: a setting of 300
                    // becomes 512 and one of 4000 becomes 1024.
                    AIChatRequest request(build(12, 2), onDeviceModelName(), settings.temperature(),
                                          std::clamp<qint64>(settings.maxTokens(), 512, 1024), 4096, false);
                    auto response = co_await m_scope(m_routing.onDeviceChat().respond(request, false));
                    content = response.content;
                    usage = response.usage;
                    model = onDeviceModelName();
                    // A missing finish reason counts as a normal end and is recorded as "stop".
                    completed = !response.finishReason || AIStreamChunk::isNormalCompletion(response.finishReason);
                    finishReason = response.finishReason.value_or(QStringLiteral("stop"));
                    // Any reply that arrives counts as answered, even an incomplete one, so only
                    // an exception or an unavailable model leads to the configured provider.
                    answered = true;
                } catch (const TaskScopeEnded&) {
                    throw;
                } catch (...) {
                    reason = describeFailure(std::current_exception());
                }
            } else {
                reason = OnDeviceChatError(OnDeviceChatError::Kind::unavailable).description();
            }
        }
        if (!answered) {
            if (!scopedOwns(*snapshot))
                throw EndTurn{};
            if (!snapshot->target || !selectedModelCanSend(settings)) {
                setShowChatProviderSettings(true);
                QString message = QStringLiteral("Choose an AI provider and model in Settings.");
                if (reason)
                    message = *reason + QLatin1Char(' ') + message;
                setChatError(message);
                throw EndTurn{};
            }
            const ConfiguredChatTarget target = *snapshot->target;
            m_routing.showConfiguredChatNotice(target, reason, false);
            m_routing.setActiveLabel(target.cloudDestination(m_routing.usesRelay()).value_or(providerDisplayName(target.provider))
                                       + QStringLiteral(" · ") + target.model);
            // The user's limit is lowered to the model's own maximum output where that is known.
            qint64 maxTokens = settings.maxTokens();
            if (const auto info = currentModelInfo(); info && info->maxOutputTokens)
                maxTokens = std::min(maxTokens, *info->maxOutputTokens);
            const auto contextTokens = effectiveContextTokensForCurrentProvider();
            // Counts four units of length per token and takes off the reply's share and a 2000
            // margin. With 8192 context tokens and 1024 output tokens this gives 32768 - 4096 -
            // 2000 = 26672; with an unknown context size it gives 25904. Small contexts can make
            // it negative, hence the floor of 2000.
            qint64 budget = (contextTokens ? *contextTokens * 4 : 32000) - 4 * maxTokens - 2000;
            if (budget < 2001)
                budget = 2000;
            qint64 candidates = 80;
            qint64 historyLimit = 12;
            std::vector<ChatMessageData> messages = build(candidates, historyLimit);
            // Shrinks both limits together until the prompt fits. Candidates and history go 80/12,
            // 40/6, 20/3, 10/1, 8/0; if the last pair is still over budget, the turn ends without
            // calling the provider.
            while (listSize(messages) > budget) {
                if (candidates < 9 && historyLimit <= 0) {
                    if (scopedOwns(*snapshot))
                        reportChatError(AssistantMessageError(
                            QStringLiteral("The assistant returned an incomplete or invalid action. Please try again.")));
                    throw EndTurn{};
                }
                historyLimit /= 2;
                candidates = candidates < 17 ? 8 : candidates / 2;
                messages = build(candidates, historyLimit);
            }
            try {
                backend = m_serviceManager->seriesService(target.provider, target.endpoint);
                AIChatRequest request(std::move(messages), target.model, settings.temperature(), maxTokens,
                                      contextTokens, true);
                auto source = co_await m_scope(backend->service()->stream(request));
                auto stream = streamWithStallTimeout(std::move(source));
                m_activeStream = stream;
                while (true) {
                    auto chunk = co_await m_scope(stream->next());
                    if (!chunk)
                        break;
                    // Checked after every await and before appending, so a turn that has been
                    // cancelled or replaced cannot add text to another turn's streaming content.
                    if (!scopedOwns(*snapshot))
                        throw EndTurn{};
                    appendStreamingContent(chunk->content);
                    // The loop does not stop at the completing chunk, so usage arriving in a later
                    // chunk is still picked up. Only an empty result from next() ends it.
                    if (chunk->isComplete) {
                        finishReason = chunk->finishReason.value_or(QStringLiteral("stop"));
                        completed = true;
                    }
                    if (chunk->usage)
                        usage = *chunk->usage;
                }
                backend->invalidate();
            } catch (const TaskScopeEnded&) {
                throw;
            } catch (const EndTurn&) {
                // Passed on untouched, since the catch-all below would report a lost turn as a
                // provider failure.
                throw;
            } catch (...) {
                if (backend)
                    backend->invalidate();
                if (scopedOwns(*snapshot))
                    reportProviderFailure(std::current_exception(), target);
                throw EndTurn{};
            }
            // The reply is read back from the shared streaming content, which was emptied when the
            // turn was claimed and then grew only while the turn still owned the chat.
            content = m_streamingContent;
            model = target.model;
            // A stream needs both a completing chunk and a finish reason that counts as normal.
            completed = completed && AIStreamChunk::isNormalCompletion(finishReason);
        }
        // Last ownership check. No co_await follows before the save, so the session cannot be
        // switched by another coroutine while the messages are being stored.
        if (!scopedOwns(*snapshot))
            throw EndTurn{};
        auto parsed = LibraryAction::parse(content, completed);
        if (!parsed) {
            reportChatError(AssistantMessageError(errorDescription(parsed.error())));
            throw EndTurn{};
        }
        std::vector<LibraryAction> actions;
        // Each action is prepared against the library snapshot passed in with the message. The
        // results are only attached to the reply for review; nothing here carries them out.
        for (const auto& action : parsed->actions)
            actions.push_back(library.prepared(action));
        QString replyText = parsed->visibleText;
        // Gives the reply visible text when the model sent only actions, or nothing readable at
        // all.
        if (replyText.isEmpty())
            replyText = actions.empty() ? QStringLiteral("No library actions were produced.")
                                        : QStringLiteral("Review the proposed actions below.");
        ChatSession* session = snapshot->session;
        auto user = ChatMessage::userMessage(text, nullptr);
        user->includesManuscriptContext = false;
        auto reply = ChatMessage::assistantMessage(replyText, nullptr);
        reply->setLibraryActions(actions);
        reply->includesManuscriptContext = false;
        reply->model = model;
        reply->finishReason = completed ? QStringLiteral("stop") : finishReason;
        reply->setUsage(usage.promptTokens, usage.completionTokens, usage.estimatedCost);
        // The context takes ownership and returns plain pointers, which the session then lists
        // with the user's message first.
        ChatMessage* storedUser = m_context->insert(std::move(user));
        ChatMessage* storedReply = m_context->insert(std::move(reply));
        session->appendMessage(storedUser);
        session->appendMessage(storedReply);
        session->addUsage(usage.promptTokens, usage.completionTokens, usage.estimatedCost);
        session->touch();
        // Only a title that is still the default is replaced, by the first 64 characters of the
        // message, so later turns keep the existing one.
        if (session->title() == ChatSession::defaultTitle())
            session->updateTitle(text.left(64), true);
        if (auto saved = m_context->save(); !saved) {
            reportChatError(AssistantMessageError(saved.error().description()));
            throw EndTurn{};
        }
        result = true;
    } catch (const EndTurn&) {
        result = false;
    } catch (const TaskScopeEnded&) {
        snapshot->handle->finished = true;
        co_return false;
    }
    // Covers turns that left the stream loop through EndTurn, where no earlier invalidate ran. On
    // the other paths the backend has already been invalidated, so the call must tolerate being
    // repeated.
    if (backend)
        backend->invalidate();
    // Drops the streamed text and reloads the sessions, on success and on failure alike, provided
    // this turn is still the active one.
    endScopedTurn(*snapshot, true);
    co_return result;
}

} // namespace mirefell::ai
