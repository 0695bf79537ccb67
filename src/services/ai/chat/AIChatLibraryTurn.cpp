// The home chat's library turns: deciding whether a message asks the application to act on the
// library, and answering a library request with proposed actions that the author reviews.

#include "services/ai/chat/AIChatLibraryTurn.h"

#include "services/story/AIChatGroundingContextBuilder.h"
#include "services/ai/chat/AIChatReplyStream.h"
#include "services/ai/chat/AIChatRouting.h"
#include "services/ai/chat/AIChatSessions.h"
#include "services/ai/chat/ChatModelChoice.h"

#include "models/ai/AISettings.h"
#include "models/ai/ChatMessage.h"
#include "models/ai/ChatSession.h"
#include "models/ai/LibraryAction.h"
#include "platform/store/ModelContext.h"
#include "services/ai/providers/AIServiceManager.h"
#include "services/ai/providers/AIStream.h"
#include "services/ai/actions/LibraryActionService.h"
#include "services/ai/actions/LibraryChatRouting.h"
#include "services/ai/chat/AIChatText.h"
#include "services/ai/providers/ScopedChatBackend.h"

namespace mirefell::ai {

// Works out with a model whether a message is a library request, and turns such a request into
// actions stored for review. inferTask() returns only a parsed answer and stores no message, while
// send() saves the author's message together with the reply and its actions. Both claim the chat,
// then let route() or propose() ask the on-device model through askOnDevice(), with the configured
// provider as fallback after requireProvider(). owns() compares the host with the values captured
// at the start, so an overtaken turn stops without writing. EndTurn leads to end(), which releases
// the chat; TaskScopeEnded leaves the host alone.
struct AIChatLibraryTurn::EndTurn {};

namespace {

// Gives "kind: state outcome" for each action, joined by semicolons, and an empty string for a
// message without actions.
QString libraryActionSummary(const ChatMessage& message)
{
    QStringList parts;
    for (const auto& action : message.libraryActions())
        parts << toRaw(action.kind) + QStringLiteral(": ") + toRaw(action.state) + QLatin1Char(' ')
                + action.outcome.value_or(QString());
    return parts.join(QStringLiteral("; "));
}

// Counts the message contents only, in the same perceived characters as the document turn's
// budget; roles add nothing.
qint64 listSize(const std::vector<ChatMessageData>& messages)
{
    qint64 size = 0;
    for (const auto& m : messages)
        size += AIChatGroundingContextBuilder::perceivedLength(m.content);
    return size;
}

// Ends in an open heading, so the caller has to append the library candidates directly after it.
QString libraryAssistantPrompt() { return LibraryActionService::instructions() + QStringLiteral("\n\nLibrary metadata:\n"); }

} // namespace

// The session is tested for null before its id is read. No document id is compared, so opening
// another document does not by itself end a library turn.
bool AIChatLibraryTurn::owns() const
{
    return !handle->cancelled && r.holdsChat(id) && r.currentSession()
        && r.currentSession()->id() == sessionId && r.routing().prefersOnDeviceChat() == prefersOnDevice
        && r.routing().configuredChatTarget() == target;
}

// The handle is marked finished in any case, but the display is reset only if this turn still held
// the chat; otherwise it belongs to another turn. propose() passes true; route() passes false, as
// it has stored no message that would call for reloading the sessions.
void AIChatLibraryTurn::end(bool clearContent)
{
    handle->finished = true;
    if (!r.releaseChat(id))
        return;
    r.setIsStreaming(false);
    r.routing().setActiveLabel(std::nullopt);
    if (clearContent) {
        r.setStreamingContent(QString());
        r.sessions().loadSessions();
    }
}

// Three outcomes are possible: a response, a reason why there is none, or neither. The callers go
// on to the provider in the last two cases and can show the reason there.
QCoro::Task<AIChatLibraryTurn::OnDeviceAnswer> AIChatLibraryTurn::askOnDevice(std::function<AIChatRequest()> request,
                                                                              std::optional<QString> label)
{
    OnDeviceAnswer answer;
    // Neither field is set, since the author did not ask for the device and there is no fallback
    // to explain.
    if (!prefersOnDevice)
        co_return answer;
    if (!r.routing().onDeviceAvailable()) {
        answer.reason = OnDeviceChatError(OnDeviceChatError::Kind::unavailable).description();
        co_return answer;
    }
    if (label)
        r.routing().setActiveLabel(*label);
    try {
        // The request is built only at this point, so a turn that does not use the device is
        // spared the work.
        answer.response = co_await r.scope()(r.routing().onDeviceChat().respond(request(), false));
    } catch (const TaskScopeEnded&) {
        throw;
    } catch (...) {
        // There is no retry with a shorter history as in the document turn: any failure becomes
        // the reason and the provider is next.
        answer.reason = describeFailure(std::current_exception());
    }
    co_return answer;
}

// Returns only when there is a target that can send, so callers may dereference target afterwards.
// Otherwise it throws EndTurn, which the callers must let through to their own handler.
QCoro::Task<void> AIChatLibraryTurn::requireProvider(QString missing)
{
    // The model's window budgets the request: a listing still under way at the start ends first.
    co_await r.scope()(r.models().listingSettled());
    // The turn was overtaken during the wait, so it ends without showing the settings or an error.
    if (!owns())
        throw EndTurn{};
    if (!target || !r.selectedModelCanSend(*settings)) {
        r.setShowChatProviderSettings(true);
        r.setChatError(missing);
        throw EndTurn{};
    }
}

// ---- routing --------------------------------------------------------------------------------

QCoro::Task<std::optional<bool>> AIChatLibraryTurn::inferTask(AIChatTurnHost& r, QString text)
{
    // An empty result means that there is no answer, because the turn was refused, failed or got
    // an unreadable reply. It must not be taken for false, which is an answer.
    if (r.chatTaken() || !r.settings() || !r.modelContext())
        co_return std::nullopt;
    if (!r.currentSession())
        r.sessions().createNewSession();
    if (!r.currentSession())
        co_return std::nullopt;
    std::vector<ChatMessage*> history;
    // Up to four messages are quoted with at most 800 characters each, so their text adds 3200
    // characters at the most, besides roles and action states.
    history = r.sessions().recentMessagesForPrompt(*r.currentSession(), 4);
    QStringList lines;
    // The action states follow the text, so the model also sees what became of earlier proposals.
    for (const ChatMessage* m : history)
        lines << m->roleRaw() + QStringLiteral(": ") + GraphemeText::leftOf(m->content(), 800) + QLatin1Char(' ')
                + libraryActionSummary(*m);
    const QString userPrompt = QStringLiteral("Recent conversation:\n") + lines.join(QLatin1Char('\n'))
        + QStringLiteral("\nLatest user message:\n") + text;

    auto turn = std::make_shared<AIChatLibraryTurn>(r);
    turn->id = QUuid::createUuid();
    turn->handle = std::make_shared<AIChatTurnHost::TurnHandle>();
    turn->session = r.currentSession();
    turn->sessionId = r.currentSession()->id();
    turn->prefersOnDevice = r.routing().prefersOnDeviceChat();
    turn->target = r.routing().configuredChatTarget();
    turn->settings = r.settings();
    // Nothing has been awaited since chatTaken() was tested, so no other turn can have come in
    // between.
    r.claimChat(turn->id, turn->handle);
    r.setIsStreaming(true);
    r.setStreamingContent(QString());
    r.setChatError(std::nullopt);
    // The parsed answer travels in this holder and route() returns success separately, because
    // false is a valid answer and not a failure.
    auto answer = std::make_shared<std::optional<bool>>();
    try {
        const bool ok = co_await r.scope()(turn->route(userPrompt, answer));
        co_return ok ? *answer : std::nullopt;
    } catch (const TaskScopeEnded&) {
        co_return std::nullopt;
    }
}

// Asks the device first and the provider if that gave nothing readable. The holder is filled only
// when the turn still owns the chat and the reply could be parsed.
QCoro::Task<bool> AIChatLibraryTurn::route(QString userPrompt, std::shared_ptr<std::optional<bool>> answer)
{
    std::vector<ChatMessageData> messages;
    messages.emplace_back(MessageRole::system, LibraryChatRouting::instructions());
    messages.emplace_back(MessageRole::user, userPrompt);
    bool result = false;
    std::unique_ptr<ScopedChatBackend> backend;
    try {
        // The lambda refers to messages, which lives in this coroutine's frame and so outlasts the
        // awaited call.
        auto asking = askOnDevice([&messages] { return AIChatRequest(messages, onDeviceModelName(), 0.0, 64, 4096, false); },
                                  std::nullopt);
        OnDeviceAnswer onDevice = co_await std::move(asking);
        std::optional<AIChatResponse> reply;
        std::optional<QString> reason = onDevice.reason;
        // An answer that cannot be parsed is treated like a failure of the device: the provider
        // gets the same question, and its notice carries the reason.
        if (onDevice.response) {
            if (LibraryChatRouting::parse(onDevice.response->content))
                reply = onDevice.response;
            else
                reason = AIServiceError(AIServiceError::Kind::invalidResponse).description();
        }
        if (!reply) {
            auto settling = requireProvider(
                QStringLiteral("Choose an AI provider and model in Settings to interpret this message."));
            co_await std::move(settling);
            r.routing().showConfiguredChatNotice(*target, reason, false);
            try {
                backend = r.serviceManager().seriesService(target->provider, target->endpoint);
                // The messages, the temperature of zero and the limit of 64 output tokens match
                // the on-device request; the model and the context window differ.
                AIChatRequest request(messages, target->model, 0.0, 64,
                                      r.models().effectiveContextTokensForCurrentProvider(), false);
                reply = co_await r.scope()(backend->service()->chat(request));
                backend->invalidate();
            } catch (const TaskScopeEnded&) {
                throw;
            } catch (...) {
                if (backend)
                    backend->invalidate();
                // An overtaken turn keeps its failure to itself, but still goes through EndTurn so
                // that end() runs.
                if (owns())
                    r.reportProviderFailure(std::current_exception(), target);
                throw EndTurn{};
            }
        }
        // A reply that came back but cannot be read (empty, cut off, or naming neither tool) is
        // not guessed at: the author is asked to rephrase and the message goes nowhere.
        const bool normal = !reply->finishReason || AIStreamChunk::isNormalCompletion(reply->finishReason);
        // A missing finish reason counts as normal. An on-device answer that parsed above is still
        // refused here if its own finish reason is not a normal one.
        const auto parsed = normal ? LibraryChatRouting::parse(reply->content) : std::nullopt;
        // The provider call was a wait, so ownership is tested before the answer or an error is
        // handed out.
        if (owns()) {
            if (parsed) {
                *answer = parsed;
                result = true;
            } else {
                r.setChatError(QStringLiteral("Could not interpret this message. Please try rephrasing it."));
            }
        }
    } catch (const EndTurn&) {
        result = false;
    } catch (const TaskScopeEnded&) {
        handle->finished = true;
        co_return false;
    }
    end(false);
    co_return result;
}

// ---- the library assistant turn -------------------------------------------------------------

QCoro::Task<bool> AIChatLibraryTurn::send(AIChatTurnHost& r, QString text, LibraryActionSnapshot library)
{
    if (r.chatTaken() || !r.modelContext() || !r.settings() || text.trimmed().isEmpty())
        co_return false;
    if (!r.currentSession())
        r.sessions().createNewSession();
    if (!r.currentSession())
        co_return false;
    // In the dashboard chat the session must have the home scope; elsewhere it must have no
    // dashboard scope at all. A home session met outside the dashboard is therefore refused.
    if (r.sessions().isDashboardChat() ? r.currentSession()->dashboardScope() != ChatSession::homeScope()
                          : r.currentSession()->dashboardScope().has_value())
        co_return false;
    // Both sides must name the same series, or both none; a session of one series does not take a
    // request made in another.
    if (r.currentSession()->manuscriptSeriesID() != r.sessions().manuscriptSeriesID())
        co_return false;

    auto turn = std::make_shared<AIChatLibraryTurn>(r);
    turn->id = QUuid::createUuid();
    turn->handle = std::make_shared<AIChatTurnHost::TurnHandle>();
    turn->session = r.currentSession();
    turn->sessionId = r.currentSession()->id();
    turn->settings = r.settings();
    turn->message = text;
    r.claimChat(turn->id, turn->handle);
    r.setIsStreaming(true);
    r.setStreamingContent(QString());
    r.setChatError(std::nullopt);
    // Captured after the claim, but still before the first wait, so owns() does not run on a
    // half-filled turn.
    turn->prefersOnDevice = r.routing().prefersOnDeviceChat();
    turn->target = r.routing().configuredChatTarget();
    // Taken before the new message is stored, which is why the request builder in propose() adds
    // the author's text itself.
    std::vector<ChatMessage*> history = r.sessions().recentMessagesForPrompt(*r.currentSession(), 12);
    try {
        co_return co_await r.scope()(turn->propose(history, library));
    } catch (const TaskScopeEnded&) {
        co_return false;
    }
}

// Builds a request that fits the model, gets the reply from the device or the provider, and stores
// it with its parsed actions. Errors after the claim end in EndTurn, so the cleanup at the bottom
// is shared.
QCoro::Task<bool> AIChatLibraryTurn::propose(std::vector<ChatMessage*> history, LibraryActionSnapshot library)
{
    const QString text = message;
    // Rebuilds the whole message list for a given number of library candidates and history
    // messages. It captures this coroutine's locals by reference and must not outlive it.
    const auto build = [&](qint64 candidateLimit, qint64 historyLimit) {
        QStringList recent;
        // The search text for candidates uses up to four recent messages, whatever historyLimit
        // says: with 12 messages it starts at index 8, with 3 at index 0. Dropping history from
        // the request therefore does not change which candidates are searched for.
        const std::size_t from = history.size() > 4 ? history.size() - 4 : 0;
        for (std::size_t i = from; i < history.size(); ++i)
            recent << history[i]->content();
        const QString query = recent.join(QLatin1Char(' ')) + QLatin1Char(' ') + text;
        QString system = libraryAssistantPrompt() + library.promptCandidates(query, candidateLimit)
            + QStringLiteral("\nCurrent document ID: ") + r.sessions().currentDocumentId().value_or(QStringLiteral("none"))
            + QStringLiteral(". Current series ID: ") + r.sessions().currentSeriesId().value_or(QStringLiteral("none"))
            + QStringLiteral(".")
            + QStringLiteral("\nThis turn handles library tasks. Existing manuscript text is not attached. Do not claim "
                             "to edit existing manuscript content.");
        std::vector<ChatMessageData> messages;
        messages.emplace_back(MessageRole::system, system);
        // Keeps the newest messages: 12 with a limit of 2 start at index 10. A limit of zero
        // starts at the end and sends none, and a limit above the size starts at 0.
        const std::size_t start = historyLimit <= 0 ? history.size()
                                                    : history.size() - std::min<std::size_t>(history.size(), std::size_t(historyLimit));
        for (std::size_t i = start; i < history.size(); ++i) {
            const ChatMessage* m = history[i];
            // Cut at whole characters, as the routing excerpt is: never half a surrogate pair.
            QString content = GraphemeText::leftOf(m->content(), 2000);
            // The action states are added after the text was cut, so a long message cannot push
            // them out.
            const auto actions = m->libraryActions();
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
        AISettings& settings = *this->settings;
        QString content;
        TokenUsage usage;
        QString model;
        QString finishReason = QStringLiteral("incomplete");
        bool completed = false;
        bool answered = false;
        auto asking = askOnDevice(
            [&] {
                // The device gets a fixed small request, 12 candidates and 2 messages, for its
                // window of 4096 tokens. The output setting is held between 512 and 1024: 300
                // becomes 512 and 4000 becomes 1024.
                return AIChatRequest(build(12, 2), onDeviceModelName(), settings.temperature(),
                                     std::clamp<qint64>(settings.maxTokens(), 512, 1024), 4096, false);
            },
            onDeviceModelName() + QStringLiteral(" · On This Device"));
        OnDeviceAnswer onDevice = co_await std::move(asking);
        const std::optional<QString> reason = onDevice.reason;
        if (const auto& response = onDevice.response) {
            content = response->content;
            usage = response->usage;
            model = onDeviceModelName();
            // A response without a finish reason counts as complete, and its reason is then
            // recorded as "stop".
            completed = !response->finishReason || AIStreamChunk::isNormalCompletion(response->finishReason);
            finishReason = response->finishReason.value_or(QStringLiteral("stop"));
            answered = true;
        }
        if (!answered) {
            QString missing = QStringLiteral("Choose an AI provider and model in Settings.");
            // The reason the device gave no answer is put in front, so the author sees both why a
            // provider is needed and what to choose.
            if (reason)
                missing = *reason + QLatin1Char(' ') + missing;
            auto settling = requireProvider(missing);
            co_await std::move(settling);
            // Safe to dereference only after requireProvider() has returned. The local copy
            // shadows the member for the rest of this block.
            const ConfiguredChatTarget target = *this->target;
            r.routing().showConfiguredChatNotice(target, reason, false);
            r.routing().setActiveLabel(
                target.cloudDestination(r.routing().usesRelay()).value_or(providerDisplayName(target.provider))
                + QStringLiteral(" · ") + target.model);
            // The author's setting is capped by the model's own maximum where that is known,
            // before the budget below is worked out from it.
            qint64 maxTokens = settings.maxTokens();
            if (const auto info = r.models().currentModelInfo(); info && info->maxOutputTokens)
                maxTokens = std::min(maxTokens, *info->maxOutputTokens);
            const auto contextTokens = r.models().effectiveContextTokensForCurrentProvider();
            // Characters at four to a token, less the room for the reply and 2000 more. A window
            // of 8192 tokens with 1000 for output gives 32768 - 4000 - 2000 = 26768.
            qint64 budget = (contextTokens ? *contextTokens * 4 : 32000) - 4 * maxTokens - 2000;
            // The floor is 2000. With a window of 4096 tokens and 4096 for output the sum is
            // -2000, and the budget becomes 2000.
            if (budget < 2001)
                budget = 2000;
            qint64 candidates = 80;
            qint64 historyLimit = 12;
            std::vector<ChatMessageData> messages = build(candidates, historyLimit);
            // Each pass halves both limits and builds again: 80 candidates with 12 messages, then
            // 40 with 6, 20 with 3, 10 with 1 and 8 with 0. If the last of these is still too
            // large, the turn ends without a request.
            while (listSize(messages) > budget) {
                if (candidates < 9 && historyLimit <= 0) {
                    if (owns())
                        r.reportChatError(AssistantMessageError(
                            QStringLiteral("The assistant returned an incomplete or invalid action. Please try again.")));
                    throw EndTurn{};
                }
                historyLimit /= 2;
                // Below 17 the count goes straight to 8, which is its lowest value. Together with
                // a history limit of zero, that is what stops the loop.
                candidates = candidates < 17 ? 8 : candidates / 2;
                messages = build(candidates, historyLimit);
            }
            try {
                backend = r.serviceManager().seriesService(target.provider, target.endpoint);
                AIChatRequest request(std::move(messages), target.model, settings.temperature(), maxTokens,
                                      contextTokens, true);
                auto source = co_await r.scope()(backend->service()->stream(request));
                // Overtaken while the stream opened: the newer turn keeps the watch of its stream.
                if (!owns())
                    throw EndTurn{};
                auto reading = readReplyStream(r, std::move(source), [this] { return owns(); });
                const ReadReplyStream read = co_await std::move(reading);
                if (read.lost)
                    throw EndTurn{};
                finishReason = read.finishReason;
                completed = read.completed;
                if (read.usage)
                    usage = *read.usage;
                // The stream has been read to its end, so the backend is not needed while the
                // reply is parsed and saved.
                backend->invalidate();
            } catch (const TaskScopeEnded&) {
                throw;
            } catch (const EndTurn&) {
                // Passed on unchanged; the catch-all would report an overtaken turn as a provider
                // failure.
                throw;
            } catch (...) {
                if (backend)
                    backend->invalidate();
                if (owns())
                    r.reportProviderFailure(std::current_exception(), target);
                throw EndTurn{};
            }
            // The streamed text was gathered in the host, so it has to be copied before end(true)
            // clears it.
            content = r.streamingContent();
            model = target.model;
            // Both are needed: the stream ran to its end, and the finish reason is one that counts
            // as normal.
            completed = completed && AIStreamChunk::isNormalCompletion(finishReason);
        }
        // Covers both routes. No co_await follows, so the chat stays this turn's own through
        // parsing and saving.
        if (!owns())
            throw EndTurn{};
        // The parser is told whether the reply was whole. If it returns an error, the turn ends
        // before any message is stored.
        auto parsed = LibraryAction::parse(content, completed);
        if (!parsed) {
            r.reportChatError(AssistantMessageError(errorDescription(parsed.error())));
            throw EndTurn{};
        }
        // Each action goes through the snapshot handed to send(), the same one whose candidates
        // the model was shown.
        std::vector<LibraryAction> actions;
        for (const auto& action : parsed->actions)
            actions.push_back(library.prepared(action));
        // A reply that consists of actions alone still gets a visible sentence, so the stored
        // message is not blank.
        QString replyText = parsed->visibleText;
        if (replyText.isEmpty())
            replyText = actions.empty() ? QStringLiteral("No library actions were produced.")
                                        : QStringLiteral("Review the proposed actions below.");
        ChatSession* session = this->session;
        auto user = ChatMessage::userMessage(text, nullptr);
        // Set to false explicitly, here and on the reply: the document turn reads an unset flag as
        // manuscript text when such messages are in its history.
        user->includesManuscriptContext = false;
        auto reply = ChatMessage::assistantMessage(replyText, nullptr);
        reply->setLibraryActions(actions);
        reply->includesManuscriptContext = false;
        reply->model = model;
        // Every normal ending is stored as "stop"; an incomplete reply keeps the reason it came
        // with.
        reply->finishReason = completed ? QStringLiteral("stop") : finishReason;
        reply->setUsage(usage.promptTokens, usage.completionTokens, usage.estimatedCost);
        // Both messages are stored only now, once the reply has been parsed, and in the order of
        // the conversation.
        ChatMessage* storedUser = r.modelContext()->insert(std::move(user));
        ChatMessage* storedReply = r.modelContext()->insert(std::move(reply));
        session->appendMessage(storedUser);
        session->appendMessage(storedReply);
        session->addUsage(usage.promptTokens, usage.completionTokens, usage.estimatedCost);
        session->touch();
        if (session->title() == ChatSession::defaultTitle())
            session->updateTitle(GraphemeText::leftOf(text, 64), true);
        if (auto saved = r.modelContext()->save(); !saved) {
            r.reportChatError(AssistantMessageError(saved.error().description()));
            throw EndTurn{};
        }
        result = true;
    } catch (const EndTurn&) {
        result = false;
    } catch (const TaskScopeEnded&) {
        // The host may be gone, so only the turn's own handle is touched and end() is skipped.
        handle->finished = true;
        co_return false;
    }
    // Also reached through EndTurn, for example when the chat was lost while the stream was read.
    // The pointer is empty if the device answered.
    if (backend)
        backend->invalidate();
    // The saved messages already hold the reply, so the streaming text can be cleared and the
    // sessions reloaded.
    end(true);
    co_return result;
}

} // namespace mirefell::ai
