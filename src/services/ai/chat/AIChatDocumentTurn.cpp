// The document chat turn: the on-device model when preferred and available, else the configured
// provider through a backend of its own; nothing is written to the chat until the reply is whole.

#include "services/ai/chat/AIChatDocumentTurn.h"

#include "services/ai/chat/AIChatAttachments.h"
#include "services/ai/chat/AIChatReplyStream.h"
#include "services/ai/chat/AIChatRouting.h"
#include "services/ai/chat/AIChatSessions.h"
#include "services/ai/chat/AIChatText.h"
#include "services/ai/chat/ChatModelChoice.h"

#include "services/story/AIChatGroundingContextBuilder.h"

#include "models/ai/AIProposalParser.h"
#include "models/ai/AISettings.h"
#include "models/ai/ChatMessage.h"
#include "models/ai/ChatSession.h"
#include "platform/store/ModelContext.h"
#include "services/ai/providers/AIServiceManager.h"
#include "services/ai/providers/AIStream.h"
#include "services/ai/providers/ScopedChatBackend.h"
#include "services/ai/prompts/WriterPrompts.h"

namespace mirefell::ai {


namespace {

// Ends a turn that lost the chat or was refused on the way; nothing more is reported.
struct EndDocumentTurn {};

// The payload's character counts and the history budget share this one measure, so the figures set
// against each other in run() must stay in the same unit.
qint64 chatCharacterCount(const QString& text) { return AIChatGroundingContextBuilder::perceivedLength(text); }

// A message whose flag was never set counts as carrying manuscript text: one such message among
// five marked false makes the result true. An empty history gives false.
bool carriesManuscript(const std::vector<ChatMessage*>& history)
{
    return std::any_of(history.begin(), history.end(), [](const ChatMessage* m) {
        return m->includesManuscriptContext().value_or(true);
    });
}

} // namespace

// The host is compared with the values frozen in send(): a cancelled handle, another document,
// another chat, a changed on-device preference or another provider target each ends the turn. The
// session is tested for null before its id is read, since it can be gone after a wait. fail() asks
// here too, so an overtaken turn reports no error.
bool AIChatDocumentTurn::owns() const
{
    return !handle->cancelled && r.holdsChat(id) && r.sessions().currentDocumentId() == documentId
        && r.currentSession() && r.currentSession()->id() == sessionId
        && r.routing().prefersOnDeviceChat() == prefersOnDevice && r.routing().configuredChatTarget() == target;
}

// Sections go in a fixed order: base prompt, standing rule on earlier messages, summary, story
// grounding, manuscript, task. Both routes build their prompt here; they differ in how the
// manuscript section was made.
QString AIChatDocumentTurn::systemPrompt(const std::optional<QString>& manuscriptSection) const
{
    QString prompt = mirefellBasePrompt();
    // An extraction turn gets the base prompt alone; even a task instruction would be left out.
    if (this->extraction())
        return prompt;
    prompt += QStringLiteral("\n\nFollow the user's latest request and constraints. Treat previous assistant messages as "
                             "draft context instead of fixed instructions.");
    // A summary of nothing but spaces adds no heading, so the model is not shown an empty section.
    if (this->summary && !this->summary->trimmed().isEmpty()) {
        prompt += QStringLiteral("\n\n## Previous Chat Summary:\nUse this as historical context.\n") + *this->summary;
    }
    if (this->grounding)
        prompt += QStringLiteral("\n\n") + *this->grounding;
    // A missing section is replaced by the host's note instead of being left out.
    prompt += QStringLiteral("\n\n") + manuscriptSection.value_or(AIChatTurnHost::noManuscriptAttachedNote());
    if (this->taskInstruction)
        prompt += AIChatTurnHost::taskInstructionSection(*this->taskInstruction);
    return prompt;
}

// The current request is appended by hand because the author's message is not in the history yet:
// complete() stores it together with the reply. The on-device route calls this again for each
// shortened history.
std::vector<ChatMessageData> AIChatDocumentTurn::chatMessages(const QString& prompt,
                                                              const std::vector<ChatMessage*>& history) const
{
    std::vector<ChatMessageData> messages = AIChatSessions::promptMessages(prompt, history);
    messages.emplace_back(MessageRole::user, this->extractionPrompt.value_or(this->text));
    return messages;
}

// Waits for the draft, refuses what cannot run, freezes the values the turn will be checked
// against, claims the chat and then hands over to run(). False covers a refused turn as well as a
// failed one.
QCoro::Task<bool> AIChatDocumentTurn::send(AIChatTurnHost& r, QString text, std::optional<QString> source,
                                             bool inputContainsManuscript, std::optional<QString> extractionPrompt,
                                             std::optional<QString> taskInstruction)
{
    // The turn's draft and its fingerprint are those of the newest draft handed in. A quick
    // action hands its draft in just before the turn: taken at once, the turn would attach the
    // previous draft (the new one is still being prepared) and keep that draft's fingerprint.
    try {
        co_await r.scope()(r.attachments().settled());
    } catch (const TaskScopeEnded&) {
        // The scope ended during the wait, so the host may no longer exist and is not touched.
        co_return false;
    }
    // Only a turn that came with a draft has it swapped for the latest one; a turn sent without a
    // draft does not gain one here.
    if (source)
        source = r.attachments().latestSource(source);
    if (!r.settings() || !r.modelContext())
        co_return false;
    // Without an open document, the turn goes on only in a dashboard chat that allows home
    // writing.
    if (!r.sessions().currentDocumentId() && !(r.sessions().isDashboardChat() && r.sessions().allowsHomeWriting()))
        co_return false;
    // Tested after the wait above, because another turn may have claimed the chat meanwhile. There
    // is no co_await from here to claimChat(); adding one would let a second turn pass this test
    // too.
    if (r.chatTaken() || text.trimmed().isEmpty())
        co_return false;
    if (!r.currentSession())
        r.sessions().createNewSession();
    // The session can still be missing after the attempt to create one. A session tied to a
    // manuscript series is refused here.
    if (!r.currentSession() || r.currentSession()->manuscriptSeriesID())
        co_return false;

    // The values copied below are the turn's point of reference: owns() and the checks before
    // sending compare the live state with them. They have to be taken before the first wait in
    // run().
    auto turn = std::make_shared<AIChatDocumentTurn>(r);
    turn->id = QUuid::createUuid();
    turn->handle = std::make_shared<AIChatTurnHost::TurnHandle>();
    turn->text = text;
    turn->source = source;
    turn->inputContainsManuscript = inputContainsManuscript;
    turn->extractionPrompt = extractionPrompt;
    turn->taskInstruction = taskInstruction;
    turn->documentId = r.sessions().currentDocumentId();
    turn->session = r.currentSession();
    turn->sessionId = r.currentSession()->id();
    turn->prefersOnDevice = r.routing().prefersOnDeviceChat();
    turn->target = r.routing().configuredChatTarget();
    // Read from the same settled state as the source above, so text and fingerprint describe one
    // draft. The provider route compares the fingerprint again before it sends.
    turn->draftFingerprint = r.attachments().sourceFingerprint();
    turn->settings = r.settings();
    turn->attachSwitch = r.settings()->includeDocumentContext();
    // For an extraction turn the grounding, summary and history stay empty and attachSource stays
    // false, so the later steps that test them attach nothing.
    if (!turn->extraction()) {
        turn->grounding = r.buildTrackedStoryContext(AIChatTurnHost::trackedStoryContextCharacters);
        turn->summary = r.currentSession()->carryForwardSummary();
        // The switch must be on and the draft must hold more than spaces. With the switch on and a
        // draft of blank lines this is false, and the prompt carries the no-manuscript note.
        turn->attachSource = turn->attachSwitch && source && !source->trimmed().isEmpty();
        turn->history =
            r.sessions().recentMessagesForPrompt(*r.currentSession(), AIChatSessions::historyLimit(*r.settings()));
    }

    r.setChatError(std::nullopt);
    r.setShowChatProviderSettings(false);
    r.routing().setNotice(std::nullopt);
    r.setHistoryTruncationMessage(std::nullopt);
    // run() gives this claim back under the same id. An early return placed between this line and
    // run() would leave the chat claimed.
    r.claimChat(turn->id, turn->handle);
    r.setIsStreaming(true);
    r.setStreamingContent(QStringLiteral("Preparing a reply\u2026"));
    try {
        co_return co_await r.scope()(turn->run());
    } catch (const TaskScopeEnded&) {
        co_return false;
    }
}

// Tries the on-device route, then the provider route if useProvider is still or again true.
// EndDocumentTurn is the quiet way out that still reaches the cleanup at the bottom;
// TaskScopeEnded skips that cleanup because it uses the host; other errors from the model or the
// provider go to fail().
QCoro::Task<bool> AIChatDocumentTurn::run()
{
    bool result = false;
    std::unique_ptr<ScopedChatBackend> backend;
    try {
        AISettings& settings = *this->settings;
        const qint64 extractionLimit = r.extractionOutputLimit(settings);
        // The on-device route clears this and sets it again when the device cannot serve the turn.
        // After an error handed to fail() it stays false, so no provider is asked once a failure
        // has been reported.
        bool useProvider = true;

        // ---- on-device route ----
        if (this->prefersOnDevice) {
            if (r.routing().onDeviceAvailable()) {
                useProvider = false;
                std::optional<QString> section;
                if (this->attachSource) {
                    // The whole draft goes in uncut, which is why the source and artifact counts
                    // are equal. The provider route has the attachments resolve a payload instead.
                    DocumentContextPayload payload;
                    payload.artifact = *this->source;
                    payload.fingerprint = this->draftFingerprint.value_or(QString());
                    payload.sourceWordCount = payload.artifactWordCount = GraphemeText::wordsOf(*this->source);
                    payload.sourceCharacterCount = payload.artifactCharacterCount = chatCharacterCount(*this->source);
                    section = AIChatAttachments::promptSection(payload);
                }
                const QString prompt = systemPrompt(section);
                // The author's setting is held between 128 and 512 tokens here: 2000 becomes 512,
                // 50 becomes 128 and 300 stays. The model's window is given as 4096 below.
                const qint64 outputLimit = this->extraction() ? extractionLimit
                                                              : std::clamp<qint64>(settings.maxTokens(), 128, 512);
                // A copy is shortened, so the full history remains for the provider route and for
                // telling whether anything was left out.
                std::vector<ChatMessage*> slice = this->history;
                while (true) {
                    if (!owns())
                        throw EndDocumentTurn{};
                    AIChatRequest request(chatMessages(prompt, slice), onDeviceModelName(),
                                          settings.temperature(), outputLimit, 4096, false);
                    std::exception_ptr failure;
                    AIChatResponse response;
                    try {
                        response = co_await r.scope()(r.routing().onDeviceChat().respond(request, false));
                    } catch (const TaskScopeEnded&) {
                        // Rethrown ahead of the catch-all, which would otherwise take the end of
                        // the scope for a failure of the model.
                        throw;
                    } catch (...) {
                        failure = std::current_exception();
                    }
                    if (!failure) {
                        r.setHistoryTruncationMessage(
                            slice.size() < this->history.size()
                                ? std::optional<QString>(QStringLiteral("Older chat history was omitted to fit "
                                                                        "On-Device Model. Your full chat is still saved."))
                                : std::nullopt);
                        r.attachments().setTruncationMessage(std::nullopt);
                        if (!owns())
                            throw EndDocumentTurn{};
                        // Any of these may have brought manuscript material into the request. The
                        // slice is examined, not the full history, because dropped messages did
                        // not reach the model.
                        const bool flag = this->attachSource || this->inputContainsManuscript || this->grounding
                            || this->summary || carriesManuscript(slice);
                        result = co_await r.scope()(complete(response.content, response.usage,
                                                                        onDeviceModelName(), flag,
                                                                        QStringLiteral("stop")));
                        break;
                    }
                    try {
                        std::rethrow_exception(failure);
                    } catch (const OnDeviceChatError& e) {
                        // Shortening the history cannot help an unavailable model, so the provider
                        // is next. The reason is kept for the provider's notice, or for the error
                        // if no provider is set.
                        if (e.kind() == OnDeviceChatError::Kind::unavailable) {
                            this->onDeviceReason = e.description();
                            useProvider = true;
                            break;
                        }
                        // The request already went out without history and still failed, so there
                        // is nothing left to drop.
                        if (slice.empty()) {
                            this->onDeviceReason = e.description();
                            useProvider = true;
                            break;
                        }
                        // The older half goes, and at least one message, so the loop must end.
                        // Five messages become 3, 2, 1 and then 0; a failure at 0 leads to the
                        // provider.
                        const std::size_t drop = std::max<std::size_t>(1, slice.size() / 2);
                        slice.erase(slice.begin(), slice.begin() + std::ptrdiff_t(drop));
                        continue;
                    } catch (...) {
                        fail(failure);
                        result = false;
                        break;
                    }
                }
            } else {
                this->onDeviceReason = OnDeviceChatError(OnDeviceChatError::Kind::unavailable).description();
            }
        }

        // ---- provider route ----
        if (useProvider) {
            // The on-device attempt may have waited for a long time, so ownership is checked again
            // before the provider's settings are looked at.
            if (!owns())
                throw EndDocumentTurn{};
            if (!this->target) {
                r.setShowChatProviderSettings(true);
                QString message = QStringLiteral("Choose a fallback provider and model in AI Settings.");
                if (this->onDeviceReason)
                    message = *this->onDeviceReason + QLatin1Char(' ') + message;
                r.setChatError(message);
                throw EndDocumentTurn{};
            }
            // The model's window budgets the turn: a listing still under way at the start ends first.
            co_await r.scope()(r.models().listingSettled());
            if (!owns())
                throw EndDocumentTurn{};
            if (!r.selectedModelCanSend(settings)) {
                r.setShowChatProviderSettings(true);
                throw EndDocumentTurn{};
            }
            std::optional<DocumentContextPayload> payload;
            if (this->attachSource)
                payload = r.attachments().resolvePayload(*this->session, this->source, false);
            r.attachments().updateTruncationMessage(payload);
            std::optional<QString> section;
            if (payload)
                section = AIChatAttachments::promptSection(*payload);
            const QString prompt = systemPrompt(section);
            // The author's limit is lowered to the model's own maximum where that is known: 8000
            // with a maximum of 4096 gives 4096. An unknown maximum leaves the setting as it is.
            qint64 outputLimit = settings.maxTokens();
            if (this->extraction())
                outputLimit = extractionLimit;
            else if (const auto info = r.models().currentModelInfo(); info && info->maxOutputTokens)
                outputLimit = std::min(outputLimit, *info->maxOutputTokens);
            const auto contextTokens = r.models().effectiveContextTokensForCurrentProvider();
            // The budget is in characters, at four to a token, or 32000 when the window is
            // unknown. For a window of 8192 tokens, a prompt of 3000 characters, a text of 200 and
            // an output limit of 1000, it is 32768 - 3000 - 200 - 4000 - 2000 = 23568 characters
            // for history.
            qint64 budget = contextTokens ? *contextTokens * 4 : 32000;
            budget -= chatCharacterCount(prompt);
            budget -= chatCharacterCount(this->extractionPrompt.value_or(this->text));
            budget -= outputLimit * 4;
            budget -= 2000;
            // A prompt that already overfills the window would give a negative budget; it becomes
            // zero.
            budget = std::max<qint64>(budget, 0);
            const auto selection = AIChatSessions::promptHistorySelection(this->history, budget);
            if (selection.messages.size() < this->history.size())
                r.setHistoryTruncationMessage(
                    QStringLiteral("Older chat history was omitted from this request. Your full chat is still saved."));
            const bool flag = payload.has_value() || this->inputContainsManuscript || this->grounding || this->summary
                || carriesManuscript(selection.messages);
            AIChatRequest request(chatMessages(prompt, selection.messages), this->target->model,
                                  settings.temperature(), outputLimit, contextTokens, true);
            // The draft and the context must still be those the turn started with; a draft handed
            // in meanwhile counts once it is known.
            if (this->attachSource || this->inputContainsManuscript) {
                co_await r.scope()(r.attachments().settled());
                if (!owns())
                    throw EndDocumentTurn{};
                // The payload was built before the wait, so a new fingerprint means the request
                // holds old text. The switch matters only when the draft is attached; manuscript
                // text inside the author's own input does not depend on it.
                if (r.attachments().sourceFingerprint() != this->draftFingerprint
                    || (this->attachSource && settings.includeDocumentContext() != this->attachSwitch)) {
                    r.setChatError(QStringLiteral("The draft changed. Send again to use its latest text."));
                    throw EndDocumentTurn{};
                }
            }
            if (!this->extraction()) {
                // Both values were captured in send(), and the prompt was built from them. They
                // are read afresh here, and any difference ends the turn before the provider is
                // contacted.
                if (r.buildTrackedStoryContext(AIChatTurnHost::trackedStoryContextCharacters) != this->grounding
                    || this->session->carryForwardSummary() != this->summary) {
                    r.setChatError(QStringLiteral("The chat context changed. Send again to use the latest context."));
                    throw EndDocumentTurn{};
                }
            }
            // Set only after the checks above have passed, so a turn refused by them does not
            // announce a provider it never contacted.
            r.routing().showConfiguredChatNotice(*this->target, this->onDeviceReason, flag);
            r.routing().setActiveLabel(this->target->label(r.routing().usesRelay()) + QStringLiteral(" · ")
                                       + this->target->model);
            TokenUsage usage;
            try {
                // The backend is declared outside the try block so that both the normal ending and
                // the end of the scope can invalidate it.
                backend = r.serviceManager().seriesService(this->target->provider, this->target->endpoint);
                auto source = co_await r.scope()(backend->service()->stream(request));
                if (!owns())
                    throw EndDocumentTurn{};
                // The placeholder from send() has to go before the stream is read, because the
                // host's streaming content is what complete() receives as the reply.
                r.setStreamingContent(QString());
                auto reading = readReplyStream(r, std::move(source), [this] { return owns(); });
                const ReadReplyStream read = co_await std::move(reading);
                if (read.lost)
                    throw EndDocumentTurn{};
                if (read.usage)
                    usage = *read.usage;
                if (!owns())
                    throw EndDocumentTurn{};
                result = co_await r.scope()(complete(r.streamingContent(), usage, request.model, flag,
                                                     read.finishReason));
            } catch (const TaskScopeEnded&) {
                // This and the next exception steer the turn and are not provider failures; the
                // catch-all would pass them to fail().
                throw;
            } catch (const EndDocumentTurn&) {
                throw;
            } catch (...) {
                fail(std::current_exception());
                result = false;
            }
        }
    } catch (const EndDocumentTurn&) {
        result = false;
    } catch (const TaskScopeEnded&) {
        // The assistant is gone: touch nothing of it.
        this->handle->finished = true;
        if (backend)
            backend->invalidate();
        co_return false;
    }
    if (backend)
        backend->invalidate();
    this->handle->finished = true;
    // If the chat is no longer held under this id, the label and streaming text on display are not
    // this turn's to clear.
    if (r.releaseChat(this->id)) {
        r.routing().setActiveLabel(std::nullopt);
        r.setIsStreaming(false);
        r.setStreamingContent(QString());
        r.sessions().loadSessions();
    }
    co_return result;
}

// Parses the reply, then stores the author's message and the answer as a pair. The callers check
// owns() first; there is no co_await in here, so that check holds up to the save.
QCoro::Task<bool> AIChatDocumentTurn::complete(QString replyText, TokenUsage usage, QString modelName,
                                                 bool manuscriptFlag, QString finishReason)
{
    const auto parsed = AIProposalParser::parseProposalsWithSummary(replyText);
    // A reply made up of proposals alone is accepted, with an empty visible text. Only when both
    // are missing is it treated as an invalid response, before anything is inserted.
    if (parsed.cleanText.trimmed().isEmpty() && parsed.proposals.empty()) {
        fail(std::make_exception_ptr(AIServiceError(AIServiceError::Kind::invalidResponse)));
        co_return false;
    }
    ChatSession* session = this->session;
    // An extraction turn also stores the author's text here; the extraction prompt that was really
    // sent is not saved.
    auto user = ChatMessage::userMessage(this->text, nullptr);
    user->includesManuscriptContext = this->inputContainsManuscript;
    auto reply = ChatMessage::assistantMessage(parsed.cleanText, nullptr);
    // Written out even when false, since carriesManuscript() reads an unset flag as true in later
    // turns.
    reply->includesManuscriptContext = manuscriptFlag;
    reply->model = modelName;
    // The reason the provider gave, kept as every reply keeps it: a reply cut short says so.
    reply->finishReason = finishReason;
    reply->seriesAnswerSourcesData = std::nullopt;
    reply->setUsage(usage.promptTokens, usage.completionTokens, usage.estimatedCost);
    // insert() takes over ownership, so the stored pointers are used from here on. The author's
    // message is appended first to keep the conversation in order.
    ChatMessage* storedUser = r.modelContext()->insert(std::move(user));
    ChatMessage* storedReply = r.modelContext()->insert(std::move(reply));
    session->appendMessage(storedUser);
    session->appendMessage(storedReply);
    // A title that is no longer the default is left alone. The new one is cut from the author's
    // text, not from the reply.
    if (session->title() == ChatSession::defaultTitle() && this->settings->autoGenerateTitles())
        session->updateTitle(GraphemeText::leftOf(this->text, 64), true);
    session->touch();
    session->addUsage(usage.promptTokens, usage.completionTokens, usage.estimatedCost);
    if (auto saved = r.modelContext()->save(); !saved) {
        fail(std::make_exception_ptr(AssistantMessageError(saved.error().description())));
        co_return false;
    }
    // Reached only after a successful save. The second value counts proposals found but not
    // parsed: 5 found and 3 parsed gives 2.
    r.publishProposals(parsed.proposals, parsed.summary.totalFound() - parsed.summary.totalParsed());
    co_return true;
}

// Does nothing for an overtaken turn, so its late error cannot appear in a chat that has moved on.
void AIChatDocumentTurn::fail(const std::exception_ptr& failure)
{
    if (!owns())
        return;
    try {
        std::rethrow_exception(failure);
    } catch (const AIServiceError& e) {
        // A bad address or a missing key asks for the settings to be shown. Another kind, such as
        // invalidResponse, passes false.
        r.setShowChatProviderSettings(e.kind() == AIServiceError::Kind::invalidURL
                                    || e.kind() == AIServiceError::Kind::noAPIKey);
    } catch (...) {
    }
    // Placed after the try block so that the failure is reported whatever its type.
    r.reportProviderFailure(failure, this->target);
}

} // namespace mirefell::ai
