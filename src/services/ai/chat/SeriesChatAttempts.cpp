// Whether a series question needs the books searched, and the answer attempts: the on-device
// model first when the author prefers it and it is available, then the configured provider,
// each running the chosen path from its first step. The general reply without manuscript
// evidence and the provider call live here too.

#include "services/ai/chat/SeriesChatTurn.h"

#include "services/ai/providers/AIServiceManager.h"
#include "services/ai/providers/OllamaService.h"
#include "services/ai/providers/ScopedChatBackend.h"
#include "services/ai/series/SeriesChatRouting.h"
#include "services/ai/series/SeriesOnDeviceChat.h"

#include "models/ai/ChatMessage.h"

namespace mirefell::ai {

// ---- routing ----------------------------------------------------------------------------------

QCoro::Task<bool> SeriesChatTurn::route(bool openingHandOver)
{
    answersWithModel = true;
    ensureOwns();
    bool searchWanted = true;
    // Each of these three modes settles the matter by itself: searchWanted stays true and no model
    // is asked.
    if (!(quoteLookupMode || forceSeriesSearch || openingHandOver)) {
        const std::vector<ChatMessageData> messages =
            SeriesChatRouting::prompt(question, previousQuestion, followsSearch);
        // Stays empty when no classifier could be asked or the one asked failed; the rule-based
        // fallback below then decides, so a classifier failure never fails the turn.
        std::optional<bool> decision;
        if (classify) {
            try {
                decision = co_await r.scope()(classify(messages));
            } catch (const TaskScopeEnded&) {
                // The end of the scope must not count as a classifier failure. The catch-all below
                // would swallow it, and the turn would go on to answer with the fallback decision.
                throw;
            } catch (...) {
                decision.reset();
            }
        } else if (r.routing().onDeviceAvailable()) {
            // The on-device model decides whenever it is there, whatever the chat preference.
            try {
                decision = co_await r.scope()(SeriesOnDeviceChat::shouldSearch(messages));
            } catch (const TaskScopeEnded&) {
                throw;
            } catch (...) {
                decision.reset();
            }
        } else if (!prefersOnDevice && configuredTarget && !configuredTarget->cloudDestination(r.routing().usesRelay())) {
            // Only a provider on this computer or its network is asked: the question stays here.
            std::vector<ChatMessageData> sent = messages;
            // sent is a copy of messages, so when it has a first entry, messages.front() exists
            // too. That entry is replaced by one with the same text plus the one-word reply
            // instruction.
            if (!sent.empty())
                sent.front() = ChatMessageData(MessageRole::system,
                                               messages.front().content + QStringLiteral("\nReply with exactly SEARCH or CHAT."));
            // The 32 sits where generalReply passes its reply token limit: one word is expected
            // back, so the reply is kept very short.
            AIChatRequest request(std::move(sent), configuredTarget->model, 0.0, 32,
                                  r.models().effectiveContextTokensForCurrentProvider(), false);
            try {
                const AIChatResponse reply = co_await configuredSeriesReply(std::move(request), configuredTarget->provider,
                                                                            configuredTarget->endpoint);
                decision = SeriesChatRouting::decision(reply.content);
            } catch (const TaskScopeEnded&) {
                throw;
            } catch (...) {
                decision.reset();
            }
        }
        searchWanted = decision ? *decision : SeriesChatRouting::fallback(question, followsSearch);
    }
    co_return co_await answer(searchWanted);
}

// ---- attempts ---------------------------------------------------------------------------------

namespace {

// Raises the user's limit to at least 128, then holds it to a quarter of the context and to the
// cap. With 4096 context tokens and a cap of 768, a setting of 4000 gives 768 and a setting of 50
// gives 128. The floor is applied first, so a 400-token context still gives 100.
qint64 seriesAttemptReplyLimit(const AISettings& settings, qint64 contextTokens, qint64 cap)
{
    const qint64 asked = std::max<qint64>(settings.maxTokens(), 128);
    return std::min({asked, contextTokens / 4, cap});
}

// Rethrows the stored exception to learn its type. An empty result means the failure did not come
// from the on-device model, and answer() then does not move on to the provider.
std::optional<OnDeviceChatError::Kind> seriesAttemptOnDeviceFailure(const std::exception_ptr& failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const OnDeviceChatError& e) {
        return e.kind();
    } catch (...) {
        return std::nullopt;
    }
}

} // namespace

QCoro::Task<bool> SeriesChatTurn::answer(bool searchWanted)
{
    ensureOwns();
    std::vector<bool> attempts; // true: on the device
    // Quote lookup runs on the device only, with no provider to fall back to, and is tried even
    // when onDeviceAvailable is false.
    if (quoteLookupMode)
        attempts = {true};
    else if (prefersOnDevice && onDeviceAvailable)
        attempts = {true, false};
    else
        attempts = {false};
    if (prefersOnDevice && !onDeviceAvailable)
        reason = OnDeviceChatError(OnDeviceChatError::Kind::unavailable).description();

    for (std::size_t at = 0; at < attempts.size(); ++at) {
        SeriesAttempt attempt;
        attempt.onDevice = attempts[at];
        if (attempt.onDevice) {
            attempt.modelLabel = onDeviceModelName();
            attempt.contextTokens = SeriesOnDeviceChat::conservativeContextTokens;
            attempt.replyTokenLimit = seriesAttemptReplyLimit(*settings, attempt.contextTokens, 512);
        } else {
            // Checked inside the loop, not before it, so an on-device attempt can answer even when
            // no provider is configured. If an earlier on-device failure left a reason, it is put
            // in front of the advice.
            if (!configuredTarget) {
                r.setShowChatProviderSettings(true);
                const QString choose = seriesChatText("Choose a fallback provider and model in AI Settings.");
                r.setChatError(reason ? *reason + QLatin1Char(' ') + choose : choose);
                co_return false;
            }
            if (!r.selectedModelCanSend(*settings)) {
                r.setShowChatProviderSettings(true);
                co_return false;
            }
            attempt.modelLabel = configuredTarget->model;
            attempt.cloudDestination = configuredTarget->cloudDestination(r.routing().usesRelay());
            // When the model's context is unknown, 4096 tokens are assumed; a quarter of that is
            // 1024, so the cap of 768 or the user's own setting decides the reply limit.
            attempt.contextTokens = r.models().effectiveContextTokensForCurrentProvider().value_or(4096);
            attempt.replyTokenLimit = seriesAttemptReplyLimit(*settings, attempt.contextTokens, 768);
        }
        std::exception_ptr failure;
        try {
            if (searchWanted)
                co_return co_await searchAndAnswer(attempt);
            // Awaited here rather than handed back as a task, so that a failure inside either path
            // reaches the handlers below.
            co_return co_await generalReply(attempt);
        } catch (const TaskScopeEnded&) {
            throw;
        } catch (const SeriesTurnEnded&) {
            throw;
        } catch (...) {
            failure = std::current_exception();
        }
        const auto onDeviceFailure = seriesAttemptOnDeviceFailure(failure);
        // Only an OnDeviceChatError from an on-device attempt leads to the next attempt. An empty
        // on-device reply, for example, throws AIServiceError in generalReply() and ends the turn
        // here without asking the provider.
        if (!attempt.onDevice || !onDeviceFailure) {
            fail(failure);
            co_return false;
        }
        // The attempt suspended, so ownership is checked again before the chat's error or the
        // reason is written.
        ensureOwns();
        const QString text = OnDeviceChatError(*onDeviceFailure).description();
        if (quoteLookupMode || at + 1 >= attempts.size()) {
            r.setChatError(text);
            co_return false;
        }
        // The next attempt runs its path again from the first step on the provider.
        reason = text;
    }
    co_return false;
}

// ---- the general reply ------------------------------------------------------------------------

namespace {

// Any raw role other than the two named ones counts as user. The search for the first user message
// in generalReply() follows the same rule.
MessageRole seriesAttemptRole(const QString& raw)
{
    if (raw == QStringLiteral("system"))
        return MessageRole::system;
    if (raw == QStringLiteral("assistant"))
        return MessageRole::assistant;
    return MessageRole::user;
}

QString seriesGeneralSystemPrompt()
{
    return QStringLiteral(
        "You are a writing assistant. Respond naturally to the user's latest message and help with\n"
        "general questions, writing advice, and brainstorming. You have no manuscript evidence for\n"
        "this turn. If the user needs an answer based on their books, suggest using Force Series Search.");
}

} // namespace

QCoro::Task<bool> SeriesChatTurn::generalReply(const SeriesAttempt& attempt)
{
    setProgress(seriesChatText("Preparing a reply…"));
    std::vector<ChatMessageData> messages;
    messages.emplace_back(MessageRole::system, seriesGeneralSystemPrompt());

    // History: nothing from before the latest reply that cited the books.
    std::vector<ChatMessage*> taken;
    for (auto it = recentMessages.rbegin(); it != recentMessages.rend(); ++it) {
        if ((*it)->seriesAnswerSources())
            break;
        taken.push_back(*it);
    }
    std::reverse(taken.begin(), taken.end());
    auto firstUser = std::find_if(taken.begin(), taken.end(), [](const ChatMessage* m) {
        return m->roleRaw() != QStringLiteral("system") && m->roleRaw() != QStringLiteral("assistant");
    });
    // History must open with a user message. If there is none, the search gives end() and the
    // whole history is dropped.
    taken.erase(taken.begin(), firstUser);
    // The budget is in UTF-8 bytes: one per token on the device, two on a provider. With 4096
    // context tokens, a reply limit of 768 and a 120-byte question it is (4096 - 768 - 768) * 2 -
    // 120 = 5000. A small context can make it negative, hence the clamp to zero, which sends the
    // question without history.
    qint64 budget = (attempt.contextTokens - attempt.replyTokenLimit - 768) * (attempt.onDevice ? 1 : 2)
        - qint64(question.toUtf8().size());
    budget = std::max<qint64>(budget, 0);
    std::vector<ChatMessage*> entered;
    // Goes from newest to oldest and stops at the first message that does not fit instead of
    // skipping it, so the history kept has no gaps. Each message costs 32 on top of its bytes:
    // 1000 bytes take 1032 from the budget.
    for (auto it = taken.rbegin(); it != taken.rend(); ++it) {
        const qint64 cost = qint64((*it)->content().toUtf8().size()) + 32;
        if (cost > budget)
            break;
        budget -= cost;
        entered.push_back(*it);
    }
    std::reverse(entered.begin(), entered.end());
    auto oldestUser = std::find_if(entered.begin(), entered.end(), [](const ChatMessage* m) {
        return seriesAttemptRole(m->roleRaw()) == MessageRole::user;
    });
    // The budget may have cut between a question and its reply, leaving the reply first, so the
    // opening is trimmed to a user message once more.
    entered.erase(entered.begin(), oldestUser);
    for (const ChatMessage* m : entered)
        messages.emplace_back(seriesAttemptRole(m->roleRaw()), m->content());
    messages.emplace_back(MessageRole::user, question);

    AIChatRequest request(std::move(messages), attempt.modelLabel, 0.5, attempt.replyTokenLimit, attempt.contextTokens,
                          false);
    if (!attempt.onDevice && configuredTarget)
        r.routing().showConfiguredChatNotice(*configuredTarget, reason, false);
    const AIChatResponse response = co_await providerReply(std::move(request), false, attempt);
    const QString text = response.content.trimmed();
    // A reply of nothing but whitespace counts as a failure, so no blank message is saved;
    // answer() catches this and ends the turn.
    if (text.isEmpty())
        throw AIServiceError(AIServiceError::Kind::invalidResponse);
    // The reply may have taken long; ownership is checked again before anything is saved to the
    // chat.
    ensureOwns();
    saveChatReply(text, attempt.modelLabel, response.usage, std::nullopt, false, false);
    co_return true;
}

// ---- reply generation and the provider call ---------------------------------------------------

QCoro::Task<AIChatResponse> SeriesChatTurn::providerReply(AIChatRequest request, bool grounded,
                                                          const SeriesAttempt& attempt)
{
    if (attempt.onDevice) {
        // Without a respond function the attempt fails as unavailable, the kind of error that lets
        // answer() go on to the provider.
        if (!r.routing().onDeviceChat().respond)
            throw OnDeviceChatError(OnDeviceChatError::Kind::unavailable);
        co_return co_await r.scope()(r.routing().onDeviceChat().respond(std::move(request), grounded));
    }
    if (!configuredTarget)
        throw AIServiceError(AIServiceError::Kind::invalidResponse);
    r.routing().setActiveLabel(configuredTarget->label(r.routing().usesRelay()) + QStringLiteral(" · ")
                               + configuredTarget->model);
    co_return co_await configuredSeriesReply(std::move(request), configuredTarget->provider, configuredTarget->endpoint);
}

// Serves both the routing question and the real replies. The parameters are taken by value so that
// the coroutine owns them while it is suspended.
QCoro::Task<AIChatResponse> SeriesChatTurn::configuredSeriesReply(AIChatRequest request, AIProviderType provider,
                                                                  QString endpoint)
{
    // A backend of its own for this one call, released whether the call succeeds or fails.
    std::unique_ptr<ScopedChatBackend> backend = r.serviceManager().seriesService(provider, endpoint);
    std::exception_ptr failure;
    AIChatResponse response;
    try {
        // The cast gives null for any other service, which then takes the plain chat() call. The
        // request is moved in just one of the two branches.
        if (auto* ollama = dynamic_cast<OllamaService*>(backend->service().get()))
            response = co_await r.scope()(ollama->chatForSeries(std::move(request)));
        else
            response = co_await r.scope()(backend->service()->chat(std::move(request)));
    } catch (...) {
        // Everything is caught, the end of the scope included, so that invalidate() runs on every
        // path. The rethrow below keeps the exception's type, which the handlers in route() and
        // answer() rely on.
        failure = std::current_exception();
    }
    backend->invalidate();
    if (failure)
        std::rethrow_exception(failure);
    co_return response;
}

} // namespace mirefell::ai
