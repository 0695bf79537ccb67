// The document chat turn: the on-device model when preferred and available, else the configured
// provider through a backend of its own; nothing is written to the chat until the reply is whole.

#include "services/ai/AIChatTurnRunner.h"

#include "services/ai/AIChatGroundingContextBuilder.h"

#include "models/ai/AIProposalParser.h"
#include "models/ai/ChatMessage.h"
#include "models/ai/ChatSession.h"
#include "platform/store/ModelContext.h"
#include "services/ai/AIServiceManager.h"
#include "services/ai/AIStream.h"
#include "services/ai/ScopedChatBackend.h"

namespace mirefell::ai {

// State of one turn, captured by sendDocumentChat before the run begins and held through a
// shared_ptr across suspensions. documentTurnOwns compares it with the live state, so a setting
// changed midway ends the turn rather than mixing old and new values. Of its own fields, only
// onDeviceReason is filled in later.
struct AIChatTurnRunner::DocumentTurn {
    QUuid id;
    Turn handle;
    QString text;
    std::optional<QString> source;
    bool inputContainsManuscript = false;
    // When set, this is an extraction turn: the prompt goes to the model in place of text, while
    // text is still what the chat stores as the user's message. Grounding, summary, attached
    // source and history stay empty.
    std::optional<QString> extractionPrompt;
    std::optional<QString> documentId;
    ChatSession* session = nullptr;
    // Kept beside the pointer so that ownership is tested by comparing ids with the current
    // session, without dereferencing session.
    QString sessionId;
    bool prefersOnDevice = false;
    // Empty when no provider is configured; the on-device route can still answer, and only the
    // provider route refuses the turn for it.
    std::optional<ConfiguredChatTarget> target;
    std::optional<QString> draftFingerprint;
    bool attachSwitch = false;
    std::optional<QString> grounding;
    std::optional<QString> summary;
    bool attachSource = false;
    std::vector<ChatMessage*> history;
    AISettings* settings = nullptr;
    // Why the on-device model did not answer; it prefixes the missing-provider error and is passed
    // to the provider notice.
    std::optional<QString> onDeviceReason;
    bool extraction() const { return extractionPrompt.has_value(); }
};

namespace {

// Ends a turn that lost the chat or was refused on the way; nothing more is reported.
struct EndDocumentTurn {};

qint64 chatCharacterCount(const QString& text) { return AIChatGroundingContextBuilder::perceivedLength(text); }

// Counts the starts of runs of non-space characters, so repeated spaces add nothing: "one  two\n"
// gives 2, and blank text gives 0. A dash standing alone counts as a word.
qint64 chatWordCount(const QString& text)
{
    qint64 words = 0;
    bool inWord = false;
    for (const QChar c : text) {
        const bool space = c.isSpace();
        if (!space && !inWord)
            ++words;
        inWord = !space;
    }
    return words;
}

// A message with no recorded flag counts as carrying manuscript text, so unknown history errs
// towards true. An empty history gives false.
bool carriesManuscript(const std::vector<ChatMessage*>& history)
{
    return std::any_of(history.begin(), history.end(), [](const ChatMessage* m) {
        return m->includesManuscriptContext().value_or(true);
    });
}

} // namespace

// Tells whether the turn may still touch the chat: not cancelled, still the active stream, same
// document and session, same routing choice and target. The run repeats this after awaits, because
// any of these can change while it is suspended.
bool AIChatTurnRunner::documentTurnOwns(const DocumentTurn& turn) const
{
    return !turn.handle->cancelled && m_activeStreamID == turn.id && m_sessions.currentDocumentId() == turn.documentId
        && currentSession() && currentSession()->id() == turn.sessionId && m_routing.prefersOnDeviceChat() == turn.prefersOnDevice
        && m_routing.configuredChatTarget() == turn.target;
}

// Builds the system text in a fixed order: base prompt, instruction on earlier replies, carried
// summary, grounding, then the manuscript section. Both routes use it and differ only in how they
// make that section.
QString AIChatTurnRunner::documentSystemPrompt(const DocumentTurn& turn,
                                                   const std::optional<QString>& manuscriptSection) const
{
    QString prompt = mirefellBasePrompt();
    // An extraction turn gets the base prompt alone, since its whole instruction travels in the
    // user message.
    if (turn.extraction())
        return prompt;
    prompt += QStringLiteral("\n\nFollow the user's latest request and constraints. Treat previous assistant messages as "
                             "draft context instead of fixed instructions.");
    if (turn.summary && !turn.summary->trimmed().isEmpty()) {
        QString summary = *turn.summary;
        if (chatCharacterCount(summary) > AIChatSessions::maximumCarryForwardSummaryCharacters)
            summary = summary.left(int(AIChatSessions::maximumCarryForwardSummaryCharacters));
        prompt += QStringLiteral("\n\n## Previous Chat Summary:\nUse this as historical context.\n") + summary;
    }
    if (turn.grounding)
        prompt += QStringLiteral("\n\n") + *turn.grounding;
    // With no section, the model is given the note that no manuscript is attached, so this part of
    // the prompt is never left out of an ordinary turn.
    prompt += QStringLiteral("\n\n") + manuscriptSection.value_or(noManuscriptAttachedNote());
    return prompt;
}

// Orders the request as system prompt, history, then the new user message. History is a separate
// parameter because each route may send fewer messages than turn.history holds.
std::vector<ChatMessageData> AIChatTurnRunner::documentMessages(const DocumentTurn& turn, const QString& prompt,
                                                                    const std::vector<ChatMessage*>& history) const
{
    std::vector<ChatMessageData> messages;
    messages.emplace_back(MessageRole::system, prompt);
    // Any stored role other than "system" or "assistant" is sent as user.
    for (const ChatMessage* m : history) {
        const QString& raw = m->roleRaw();
        const MessageRole role = raw == QStringLiteral("system")      ? MessageRole::system
            : raw == QStringLiteral("assistant") ? MessageRole::assistant
                                                  : MessageRole::user;
        messages.emplace_back(role, m->content());
    }
    messages.emplace_back(MessageRole::user, turn.extractionPrompt.value_or(turn.text));
    return messages;
}

// Checks whether a turn may start, captures its state and hands it to runDocumentChat. The
// parameters are taken by value because the coroutine suspends before it reads them. The early
// exits return false without setting a chat error.
QCoro::Task<bool> AIChatTurnRunner::sendDocumentChat(QString text, std::optional<QString> source,
                                                         bool inputContainsManuscript,
                                                         std::optional<QString> extractionPrompt)
{
    // The turn's draft and its fingerprint are those of the newest draft handed in.
    try {
        co_await m_scope(m_attachments.settled());
    } catch (const TaskScopeEnded&) {
        // The scope has ended while waiting, so this returns without reading any member.
        co_return false;
    }
    if (source)
        source = m_attachments.latestSource(source);
    if (!m_settings || !m_context)
        co_return false;
    // Without an open document, only a dashboard chat that allows home writing may go on.
    if (!m_sessions.currentDocumentId() && !(m_sessions.isDashboardChat() && m_sessions.allowsHomeWriting()))
        co_return false;
    // Tested after the await above, and nothing suspends between here and setIsStreaming(true).
    // Two sends that were both waiting for attachments therefore cannot both start; an await added
    // in between would break that.
    if (m_isStreaming || text.trimmed().isEmpty())
        co_return false;
    if (!currentSession())
        m_sessions.createNewSession();
    // Checks again because a session may still be missing after creation, and turns away sessions
    // bound to a manuscript series.
    if (!currentSession() || currentSession()->manuscriptSeriesID())
        co_return false;

    auto turn = std::make_shared<DocumentTurn>();
    turn->id = QUuid::createUuid();
    turn->handle = std::make_shared<TurnHandle>();
    turn->text = text;
    turn->source = source;
    turn->inputContainsManuscript = inputContainsManuscript;
    turn->extractionPrompt = extractionPrompt;
    turn->documentId = m_sessions.currentDocumentId();
    turn->session = currentSession();
    turn->sessionId = currentSession()->id();
    turn->prefersOnDevice = m_routing.prefersOnDeviceChat();
    turn->target = m_routing.configuredChatTarget();
    turn->draftFingerprint = m_attachments.sourceFingerprint();
    turn->settings = m_settings;
    turn->attachSwitch = m_settings->includeDocumentContext();
    if (!turn->extraction()) {
        turn->grounding = buildTrackedStoryContext(trackedStoryContextCharacters);
        turn->summary = currentSession()->carryForwardSummary();
        turn->attachSource = turn->attachSwitch && source && !source->trimmed().isEmpty();
        // Taken before the new text is stored, so the text reaches the model once, as the last
        // message, and not again through the history.
        turn->history = m_sessions.recentMessagesForPrompt(*currentSession(), AIChatSessions::historyLimit(*m_settings));
    }

    setChatError(std::nullopt);
    setShowChatProviderSettings(false);
    m_routing.setNotice(std::nullopt);
    setHistoryTruncationMessage(std::nullopt);
    // Must be set before the run starts: documentTurnOwns compares the turn's id with this one,
    // and a mismatch would end the turn at its first check.
    m_activeStreamID = turn->id;
    setIsStreaming(true);
    setStreamingContent(QStringLiteral("Preparing a reply\u2026"));
    m_scopedChatTask = turn->handle;
    try {
        co_return co_await m_scope(runDocumentChat(turn));
    } catch (const TaskScopeEnded&) {
        co_return false;
    }
}

// Tries the on-device model first when preferred, and falls through to the provider if that model
// is unavailable or cannot take even an empty history. EndDocumentTurn leaves through the common
// cleanup at the end, while TaskScopeEnded returns early without it.
QCoro::Task<bool> AIChatTurnRunner::runDocumentChat(std::shared_ptr<DocumentTurn> turn)
{
    bool result = false;
    // Declared outside the try so that both exits can invalidate it.
    std::unique_ptr<ScopedChatBackend> backend;
    try {
        AISettings& settings = *turn->settings;
        const qint64 extractionLimit = extractionOutputLimit(settings);
        bool useProvider = true;

        // ---- on-device route ----
        if (turn->prefersOnDevice) {
            if (m_routing.onDeviceAvailable()) {
                useProvider = false;
                std::optional<QString> section;
                if (turn->attachSource) {
                    DocumentContextPayload payload;
                    payload.artifact = *turn->source;
                    payload.fingerprint = turn->draftFingerprint.value_or(QString());
                    // The whole source is sent here, so source and artifact counts are equal.
                    payload.sourceWordCount = payload.artifactWordCount = chatWordCount(*turn->source);
                    payload.sourceCharacterCount = payload.artifactCharacterCount = chatCharacterCount(*turn->source);
                    section = AIChatAttachments::promptSection(payload);
                }
                const QString prompt = documentSystemPrompt(*turn, section);
                // Ordinary replies are held between 128 and 512 tokens: a setting of 2000 gives
                // 512, and 50 gives 128. Extraction uses its own limit instead.
                const qint64 outputLimit = turn->extraction() ? extractionLimit
                                                              : std::clamp<qint64>(settings.maxTokens(), 128, 512);
                // A copy, because retries shorten it while turn->history stays whole for the
                // omission notice and for the provider route.
                std::vector<ChatMessage*> slice = turn->history;
                while (true) {
                    if (!documentTurnOwns(*turn))
                        throw EndDocumentTurn{};
                    AIChatRequest request(documentMessages(*turn, prompt, slice), onDeviceModelName(),
                                          settings.temperature(), outputLimit, 4096, false);
                    std::exception_ptr failure;
                    AIChatResponse response;
                    try {
                        response = co_await m_scope(m_routing.onDeviceChat().respond(request, false));
                    } catch (const TaskScopeEnded&) {
                        // Passed on so that the catch-all below does not treat the end of the
                        // scope as a model failure.
                        throw;
                    } catch (...) {
                        failure = std::current_exception();
                    }
                    if (!failure) {
                        setHistoryTruncationMessage(
                            slice.size() < turn->history.size()
                                ? std::optional<QString>(QStringLiteral("Older chat history was omitted to fit "
                                                                        "On-Device Model. Your full chat is still saved."))
                                : std::nullopt);
                        m_attachments.setTruncationMessage(std::nullopt);
                        if (!documentTurnOwns(*turn))
                            throw EndDocumentTurn{};
                        // Marks the reply as drawing on manuscript material from any source. It
                        // looks at the slice actually sent, not the full history, since dropped
                        // messages had no part in the answer.
                        const bool flag = turn->attachSource || turn->inputContainsManuscript || turn->grounding
                            || turn->summary || carriesManuscript(slice);
                        result = co_await m_scope(completeDocumentTurn(turn, response.content, response.usage,
                                                                        onDeviceModelName(), flag));
                        break;
                    }
                    try {
                        std::rethrow_exception(failure);
                    } catch (const OnDeviceChatError& e) {
                        if (e.kind() == OnDeviceChatError::Kind::unavailable) {
                            turn->onDeviceReason = e.description();
                            useProvider = true;
                            break;
                        }
                        // Nothing is left to drop, so a shorter request is impossible and the
                        // provider takes over.
                        if (slice.empty()) {
                            turn->onDeviceReason = e.description();
                            useProvider = true;
                            break;
                        }
                        // Drops half of the history from the front, and at least one message so
                        // that the loop must end. Five messages shrink to 3, 2, 1 and 0; if the
                        // empty history fails as well, the provider is used.
                        const std::size_t drop = std::max<std::size_t>(1, slice.size() / 2);
                        slice.erase(slice.begin(), slice.begin() + std::ptrdiff_t(drop));
                        continue;
                    } catch (...) {
                        // Errors of other types end the turn here; useProvider stays false, so the
                        // text is not sent to the provider after them.
                        failDocumentTurn(*turn, failure);
                        result = false;
                        break;
                    }
                }
            } else {
                turn->onDeviceReason = OnDeviceChatError(OnDeviceChatError::Kind::unavailable).description();
            }
        }

        // ---- provider route ----
        if (useProvider) {
            // The on-device attempt may have suspended for a while, so ownership is tested before
            // anything is shown or sent.
            if (!documentTurnOwns(*turn))
                throw EndDocumentTurn{};
            if (!turn->target) {
                setShowChatProviderSettings(true);
                QString message = QStringLiteral("Choose a fallback provider and model in AI Settings.");
                if (turn->onDeviceReason)
                    message = *turn->onDeviceReason + QLatin1Char(' ') + message;
                setChatError(message);
                throw EndDocumentTurn{};
            }
            if (!selectedModelCanSend(settings)) {
                setShowChatProviderSettings(true);
                throw EndDocumentTurn{};
            }
            // Stays empty if nothing is attached or resolving yields nothing; the prompt then
            // carries the no-manuscript note, and the payload adds nothing to the reply's flag.
            std::optional<DocumentContextPayload> payload;
            if (turn->attachSource)
                payload = m_attachments.resolvePayload(*turn->session, turn->source, false);
            m_attachments.updateTruncationMessage(payload);
            std::optional<QString> section;
            if (payload)
                section = AIChatAttachments::promptSection(*payload);
            const QString prompt = documentSystemPrompt(*turn, section);
            // The user's setting, lowered to the model's own maximum when that is known: 8000
            // against a maximum of 4096 gives 4096. Extraction replaces it outright.
            qint64 outputLimit = settings.maxTokens();
            if (turn->extraction())
                outputLimit = extractionLimit;
            else if (const auto info = currentModelInfo(); info && info->maxOutputTokens)
                outputLimit = std::min(outputLimit, *info->maxOutputTokens);
            const auto contextTokens = effectiveContextTokensForCurrentProvider();
            // A draft beyond the model's context is not sent: the provider would only refuse it.
            if (turn->extraction() && extractionExceedsContext(prompt, *turn->extractionPrompt, outputLimit)) {
                recordUnsentExtraction(*turn->session, turn->text, turn->target->model);
                throw EndDocumentTurn{};
            }
            // The history budget is in characters, at four per token, with 32000 when the context
            // size is unknown. For 16000 tokens, a 10000-character prompt, 500 characters of text
            // and 2000 output tokens: 64000 - 10000 - 500 - 8000 - 2000 = 43500. A negative result
            // becomes 0.
            qint64 budget = contextTokens ? *contextTokens * 4 : 32000;
            budget -= chatCharacterCount(prompt);
            budget -= chatCharacterCount(turn->extractionPrompt.value_or(turn->text));
            budget -= outputLimit * 4;
            budget -= 2000;
            budget = std::max<qint64>(budget, 0);
            const auto selection = AIChatSessions::promptHistorySelection(turn->history, budget);
            if (selection.messages.size() < turn->history.size())
                setHistoryTruncationMessage(
                    QStringLiteral("Older chat history was omitted from this request. Your full chat is still saved."));
            const bool flag = payload.has_value() || turn->inputContainsManuscript || turn->grounding || turn->summary
                || carriesManuscript(selection.messages);
            AIChatRequest request(documentMessages(*turn, prompt, selection.messages), turn->target->model,
                                  settings.temperature(), outputLimit, contextTokens, true);
            // The draft and the context must still be those the turn started with; a draft handed
            // in meanwhile counts once it is known.
            if (turn->attachSource || turn->inputContainsManuscript) {
                co_await m_scope(m_attachments.settled());
                // Waiting for the attachments can suspend, so ownership comes first; otherwise a
                // turn that lost its chat could put the error below into another one.
                if (!documentTurnOwns(*turn))
                    throw EndDocumentTurn{};
                if (m_attachments.sourceFingerprint() != turn->draftFingerprint
                    || (turn->attachSource && settings.includeDocumentContext() != turn->attachSwitch)) {
                    setChatError(QStringLiteral("The draft changed. Send again to use its latest text."));
                    throw EndDocumentTurn{};
                }
            }
            // Rebuilds the context and compares it with the captured copy, since the prompt
            // already contains the old text. Extraction turns skip this because they carry neither
            // part.
            if (!turn->extraction()) {
                if (buildTrackedStoryContext(trackedStoryContextCharacters) != turn->grounding
                    || turn->session->carryForwardSummary() != turn->summary) {
                    setChatError(QStringLiteral("The chat context changed. Send again to use the latest context."));
                    throw EndDocumentTurn{};
                }
            }
            // Comes after the checks that can refuse the turn, so a refused turn announces no
            // provider.
            m_routing.showConfiguredChatNotice(*turn->target, turn->onDeviceReason, flag);
            m_routing.setActiveLabel(turn->target->label(m_routing.usesRelay()) + QStringLiteral(" · ") + turn->target->model);
            TokenUsage usage;
            try {
                backend = m_serviceManager->seriesService(turn->target->provider, turn->target->endpoint);
                auto source = co_await m_scope(backend->service()->stream(request));
                if (!documentTurnOwns(*turn))
                    throw EndDocumentTurn{};
                // Removes the "Preparing a reply" placeholder. Chunks are appended to this same
                // text and it is later stored as the reply, so the placeholder would otherwise
                // become part of it.
                setStreamingContent(QString());
                auto stream = streamWithStallTimeout(std::move(source));
                m_activeStream = stream;
                while (true) {
                    auto chunk = co_await m_scope(stream->next());
                    // An empty chunk marks the end of the stream.
                    if (!chunk)
                        break;
                    if (!documentTurnOwns(*turn))
                        throw EndDocumentTurn{};
                    appendStreamingContent(chunk->content);
                    // A later usage report replaces an earlier one rather than adding to it.
                    if (chunk->usage)
                        usage = *chunk->usage;
                }
                if (!documentTurnOwns(*turn))
                    throw EndDocumentTurn{};
                result = co_await m_scope(completeDocumentTurn(turn, m_streamingContent, usage, request.model, flag));
            } catch (const TaskScopeEnded&) {
                // This and the next handler pass on the two control exceptions, which the
                // catch-all would otherwise report as provider failures.
                throw;
            } catch (const EndDocumentTurn&) {
                throw;
            } catch (...) {
                failDocumentTurn(*turn, std::current_exception());
                result = false;
            }
        }
    } catch (const EndDocumentTurn&) {
        result = false;
    } catch (const TaskScopeEnded&) {
        // The assistant is gone: touch nothing of it.
        turn->handle->finished = true;
        if (backend)
            backend->invalidate();
        co_return false;
    }
    if (backend)
        backend->invalidate();
    turn->handle->finished = true;
    // Resets the shared state only if this turn is still the active one. If another id has taken
    // its place, clearing here would switch off that turn's streaming display and drop its handle.
    if (m_activeStreamID == turn->id) {
        m_activeStreamID.reset();
        m_scopedChatTask.reset();
        m_activeStream.reset();
        m_routing.setActiveLabel(std::nullopt);
        setIsStreaming(false);
        setStreamingContent(QString());
        m_sessions.loadSessions();
    }
    co_return result;
}

// Last step of both routes: parses the reply, stores the question and answer together, saves, then
// signals any proposals. It returns true only after a successful save.
QCoro::Task<bool> AIChatTurnRunner::completeDocumentTurn(std::shared_ptr<DocumentTurn> turn, QString replyText,
                                                             TokenUsage usage, QString modelName, bool manuscriptFlag)
{
    const auto parsed = AIProposalParser::parseProposalsWithSummary(replyText);
    // A reply holding only proposals is accepted; one with neither text nor proposals is reported
    // as an invalid response, and nothing is stored.
    if (parsed.cleanText.trimmed().isEmpty() && parsed.proposals.empty()) {
        failDocumentTurn(*turn, std::make_exception_ptr(AIServiceError(AIServiceError::Kind::invalidResponse)));
        co_return false;
    }
    ChatSession* session = turn->session;
    auto user = ChatMessage::userMessage(turn->text, nullptr);
    // The two flags differ: the user's message is marked by its own input, the reply by everything
    // sent with it. carriesManuscript reads them when later turns include these messages.
    user->includesManuscriptContext = turn->inputContainsManuscript;
    auto reply = ChatMessage::assistantMessage(parsed.cleanText, nullptr);
    reply->includesManuscriptContext = manuscriptFlag;
    reply->model = modelName;
    reply->seriesAnswerSourcesData = std::nullopt;
    reply->setUsage(usage.promptTokens, usage.completionTokens, usage.estimatedCost);
    // Ownership moves to the context here; the returned pointers are what the session receives, as
    // user and reply are empty from now on.
    ChatMessage* storedUser = m_context->insert(std::move(user));
    ChatMessage* storedReply = m_context->insert(std::move(reply));
    session->appendMessage(storedUser);
    session->appendMessage(storedReply);
    // Only a session still bearing the default title is renamed, from the first 64 characters of
    // the user's text, so a title already set is kept.
    if (session->title() == ChatSession::defaultTitle() && turn->settings->autoGenerateTitles())
        session->updateTitle(turn->text.left(64), true);
    session->touch();
    session->addUsage(usage.promptTokens, usage.completionTokens, usage.estimatedCost);
    if (auto saved = m_context->save(); !saved) {
        failDocumentTurn(*turn, std::make_exception_ptr(AssistantMessageError(saved.error().description())));
        co_return false;
    }
    if (!parsed.proposals.empty())
        emit repliedWithProposals(parsed.proposals);
    // Sent after each successful save, even when the count is zero: 3 found and 2 parsed gives 1.
    emit repliedWithUnreadableProposals(parsed.summary.totalFound() - parsed.summary.totalParsed());
    co_return true;
}

// Reports a failure only while the turn still owns the chat, so an error from a cancelled or
// replaced turn does not appear in another one.
void AIChatTurnRunner::failDocumentTurn(const DocumentTurn& turn, const std::exception_ptr& failure)
{
    if (!documentTurnOwns(turn))
        return;
    try {
        std::rethrow_exception(failure);
    } catch (const AIServiceError& e) {
        // A bad address or missing key opens the provider settings, and other service errors close
        // them. Exceptions of other types leave that panel as it is and are only reported.
        setShowChatProviderSettings(e.kind() == AIServiceError::Kind::invalidURL
                                    || e.kind() == AIServiceError::Kind::noAPIKey);
    } catch (...) {
    }
    reportProviderFailure(failure, turn.target);
}

} // namespace mirefell::ai
