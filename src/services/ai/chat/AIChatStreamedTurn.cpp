// The streamed chat turn and the extraction turn: the stored reply the provider's stream writes
// into, with retries, cancellation and the first exchange's title.

#include "services/ai/chat/AIChatStreamedTurn.h"

#include "services/ai/chat/AIChatAttachments.h"
#include "services/ai/chat/AIChatReplyStream.h"
#include "services/ai/chat/AIChatRouting.h"
#include "services/ai/chat/AIChatSessions.h"
#include "services/ai/chat/ChatModelChoice.h"

#include "services/story/AIChatGroundingContextBuilder.h"

#include "models/ai/AIProposalParser.h"
#include "models/ai/AISettings.h"
#include "models/ai/ChatMessage.h"
#include "models/ai/ChatSession.h"
#include "platform/Logging.h"
#include "platform/store/ModelContext.h"
#include "services/ai/providers/AIServiceManager.h"
#include "services/ai/providers/AIStream.h"
#include "services/ai/prompts/WriterPrompts.h"

#include <QTimer>

#include <qcoro/qcorotimer.h>

#include <algorithm>
#include <limits>

#include <time.h>

namespace mirefell::ai {

namespace {

// Carries one chat turn from the author's text to a stored reply. Both entry points store the user
// message and the reply it will fill through begin, build a request and hand the turn to run.
// There the provider's stream is read, tried again while no text has come, and closed as finished,
// cancelled or failed. The text in progress lives in the host, not in the turn, so the turn checks
// after its waits whether it still holds the chat.
qint64 streamedTurnCharacters(const QString& text) { return AIChatGroundingContextBuilder::perceivedLength(text); }

} // namespace

QString AIChatStreamedTurn::basePrompt()
{
    return mirefellBasePrompt()
        + QStringLiteral("\n\nFollow the user's latest request and constraints. Treat previous assistant messages as "
                         "draft context instead of fixed instructions.");
}

// Sections go in a fixed order: base rules, carried summary, tracked story, then the manuscript or
// a note that none is attached. The call also changes the attachment notices on the host. The
// result must be complete before the history is chosen, because its length is taken off the
// history's budget.
QString AIChatStreamedTurn::systemPrompt(ChatSession& session, const std::optional<QString>& source)
{
    QString prompt = basePrompt();
    if (const auto summary = session.carryForwardSummary(); summary && !summary->trimmed().isEmpty()) {
        const QString text = summary->trimmed();
        prompt += QStringLiteral("\n\n## Previous Chat Summary:\nUse this as historical context from the previous thread. "
                                 "Continue naturally from it, but do not quote it unless it helps answer the user's next "
                                 "request.\n\n")
            + text;
    }
    if (const auto grounding = r.buildTrackedStoryContext(AIChatTurnHost::trackedStoryContextCharacters))
        prompt += QStringLiteral("\n\n") + *grounding;
    if (const auto payload = r.attachments().resolvePayload(session, source, false)) {
        r.attachments().updateTruncationMessage(payload);
        prompt += QStringLiteral("\n\n") + AIChatAttachments::promptSection(*payload);
    } else {
        // Clears the notice here, so one left by an earlier turn does not stay up when no text is
        // attached.
        r.attachments().setTruncationMessage(std::nullopt);
        r.attachments().refreshStatus();
        prompt += QStringLiteral("\n\n") + AIChatTurnHost::noManuscriptAttachedNote();
    }
    return prompt;
}

// Stores the user message before the reply, so the chat keeps them in reading order. The returned
// turn has no request yet; the caller must set one before run.
std::shared_ptr<AIChatStreamedTurn> AIChatStreamedTurn::begin(AIChatTurnHost& r, ChatSession& session,
                                                              const QString& text, const QString& model,
                                                              double retryDelayScale)
{
    auto turn = std::make_shared<AIChatStreamedTurn>(r);
    turn->id = QUuid::createUuid();
    turn->handle = std::make_shared<AIChatTurnHost::TurnHandle>();
    turn->session = &session;
    turn->settings = r.settings();
    turn->retryDelayScale = retryDelayScale;
    ChatMessage* user = r.modelContext()->insert(ChatMessage::userMessage(text, nullptr));
    session.appendMessage(user);
    session.touch();
    turn->reply = r.modelContext()->insert(ChatMessage::streamingMessage(nullptr, model));
    session.appendMessage(turn->reply);
    // isStale asks the host whether it still holds this id, so the claim must stand before run
    // makes its first check.
    r.claimReply(turn->id, turn->handle, turn->reply);
    r.saveContext();
    r.sessions().refreshActiveMessageWindow();
    return turn;
}

// False means no chat could be had and nothing was stored. True means only that the turn has
// begun; a later failure shows up in the reply and the chat's error.
bool AIChatStreamedTurn::start(AIChatTurnHost& r, const QString& text, const std::optional<QString>& source,
                               double retryDelayScale, const std::optional<QString>& taskInstruction)
{
    AISettings* settings = r.settings();
    if (!r.currentSession())
        r.sessions().createNewSession();
    // createNewSession returns nothing, so a second look is the way to learn whether it gave a
    // chat.
    if (!r.currentSession())
        return false;
    ChatSession* session = r.currentSession();
    r.setChatError(std::nullopt);
    const QString model = settings->currentModel().value_or(QString());
    // Must come before the history is fetched: the text is not added to the request separately,
    // but reaches the model as the newest stored message.
    auto turn = begin(r, *session, text, model, retryDelayScale);

    QString prompt = turn->systemPrompt(*session, source);
    if (taskInstruction)
        prompt += AIChatTurnHost::taskInstructionSection(*taskInstruction);
    qint64 outputLimit = settings->maxTokens();
    // The smaller limit wins: a setting of 8000 with a model maximum of 4000 asks for 4000.
    // Without a known maximum the setting stands.
    if (const auto info = r.models().currentModelInfo(); info && info->maxOutputTokens)
        outputLimit = std::min(outputLimit, *info->maxOutputTokens);
    const qint64 limit = AIChatSessions::historyLimit(*settings);
    // Asks for one message more than the limit to learn whether older ones exist. With a limit of
    // 20 and 21 fetched, the oldest is dropped again below; with 5 fetched, all 5 stay.
    std::vector<ChatMessage*> fetched = r.sessions().recentMessagesForPrompt(*session, limit + 1);
    const bool olderExists = qint64(fetched.size()) > limit;
    std::vector<ChatMessage*> candidates(fetched.end() - std::min<qint64>(limit, qint64(fetched.size())), fetched.end());
    const auto contextTokens = r.models().effectiveContextTokensForCurrentProvider();
    // Counted in characters, at four to a token. A context of 8000 tokens gives 32000; a prompt of
    // 10000 characters, an output limit of 1000 tokens and the fixed reserve of 2000 leave 16000
    // for history.
    qint64 budget = contextTokens ? *contextTokens * 4 : 32000;
    budget -= streamedTurnCharacters(prompt);
    budget -= 4 * outputLimit;
    budget -= 2000;
    // A long prompt can push the budget below zero. At zero the selection still keeps the newest
    // message, so the author's request is sent.
    budget = std::max<qint64>(budget, 0);
    const AIChatSessions::HistorySelection selection = AIChatSessions::promptHistorySelection(candidates, budget);
    // Only the two newest replies of the assistant are sent; the author's messages always are.
    std::vector<ChatMessage*> kept;
    qint64 assistantSeen = 0;
    // Walks from newest to oldest so that the count favours the latest replies. User, A1, user,
    // A2, user, A3, user loses only A1; the reversal below restores reading order.
    for (auto it = selection.messages.rbegin(); it != selection.messages.rend(); ++it) {
        if ((*it)->roleRaw() == QStringLiteral("assistant") && ++assistantSeen > 2)
            continue;
        kept.push_back(*it);
    }
    std::reverse(kept.begin(), kept.end());
    // Adds up three losses: replies skipped above, messages over budget, and one for anything
    // beyond the limit. 2 skipped, 8 over budget and older messages present give 11. The last part
    // is 1 however many older messages there are, so the sum is a lower bound.
    const qint64 omitted = qint64(selection.messages.size() - kept.size()) + selection.omittedCount + (olderExists ? 1 : 0);
    r.setHistoryTruncationMessage(omitted > 0 ? std::optional<QString>(QStringLiteral(
                                                    "Older chat history was omitted from this request to keep the "
                                                    "response within the model's usable context. Your full chat is "
                                                    "still saved."))
                                              : std::nullopt);
    qCInfo(lcLargeManuscriptPerformance).noquote()
        << QStringLiteral("ai-chat prompt-history sessionId=%1 candidates=%2 selected=%3 omitted=%4 budgetChars=%5")
               .arg(session->id())
               .arg(candidates.size())
               .arg(kept.size())
               .arg(omitted)
               .arg(budget);

    turn->request = AIChatRequest(AIChatSessions::promptMessages(prompt, kept), model, settings->temperature(),
                                  outputLimit, contextTokens, true);
    r.setIsStreaming(true);
    // Must be emptied before run, which takes any text here as part of this reply: leftovers would
    // block a retry and end up in the stored message.
    r.setStreamingContent(QString());
    // The task is not awaited. The coroutine takes its own copy of the shared pointer, which keeps
    // the turn alive after this method returns.
    run(turn);
    return true;
}

// The chat stores displayText while the model gets fullPrompt, with no history, summary or
// manuscript section added.
void AIChatStreamedTurn::startExtraction(AIChatTurnHost& r, const QString& displayText, const QString& fullPrompt,
                                         double retryDelayScale)
{
    AISettings* settings = r.settings();
    // Checked before anything is stored, so a refused extraction leaves no messages behind.
    if (!r.selectedModelCanSend(*settings))
        return;
    if (!r.currentSession())
        r.sessions().createNewSession();
    if (!r.currentSession())
        return;
    ChatSession* session = r.currentSession();
    r.setChatError(std::nullopt);
    const QString model = settings->currentModel().value_or(QString());
    auto turn = begin(r, *session, displayText, model, retryDelayScale);
    std::vector<ChatMessageData> messages;
    messages.emplace_back(MessageRole::system, mirefellBasePrompt());
    messages.emplace_back(MessageRole::user, fullPrompt);
    turn->extraction = true;
    r.setIsStreaming(true);
    r.setStreamingContent(QString());
    turn->request = AIChatRequest(std::move(messages), model, settings->temperature(), r.extractionOutputLimit(*settings),
                                  r.models().effectiveContextTokensForCurrentProvider(), true);
    run(turn);
}

// A turn goes stale by its handle being cancelled or by the host no longer holding its id. Either
// can happen during a wait, so run asks again after waiting and before it writes.
bool AIChatStreamedTurn::isStale() const
{
    return handle->cancelled || !r.holdsChat(id);
}

// Rethrows to get at the concrete type. The pointer must not be null, since rethrowing a null one
// is undefined; run tests it first.
bool AIChatStreamedTurn::isRetryable(const std::exception_ptr& failure)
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

bool AIChatStreamedTurn::isCancellation(const std::exception_ptr& failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const AIServiceError& e) {
        return e.kind() == AIServiceError::Kind::cancelled;
    } catch (...) {
        return false;
    }
}

// CLOCK_BOOTTIME also advances while the machine is suspended, which CLOCK_MONOTONIC does not on
// Linux. Only differences between two readings are meaningful.
qint64 AIChatStreamedTurn::continuousNanoseconds()
{
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

QCoro::Task<void> AIChatStreamedTurn::pauseAtLeast(double seconds)
{
    // A precise timer, measured against the continuous clock: a timer that fires a millisecond
    // early, or a machine that slept meanwhile, is covered by waiting out what is left.
    const qint64 until = continuousNanoseconds() + qint64(std::max(0.0, seconds) * 1e9);
    for (qint64 left = until - continuousNanoseconds(); left > 0; left = until - continuousNanoseconds()) {
        QTimer timer;
        timer.setSingleShot(true);
        timer.setTimerType(Qt::PreciseTimer);
        // Rounds up to whole milliseconds, so 1500000 ns becomes 2 ms and a tiny remainder never
        // becomes a zero timer. A wait too long for an int is capped, and the loop waits out the
        // rest.
        timer.start(int(std::min<qint64>((left + 999999) / 1000000, std::numeric_limits<int>::max())));
        co_await qCoro(timer).waitForTimeout();
    }
}

QCoro::Task<void> AIChatStreamedTurn::pause(double seconds)
{
    co_await r.scope()(pauseAtLeast(seconds));
}

// The turn is taken by value, so the coroutine frame owns a share of it across every suspension. A
// stale turn leaves the loop without writing to its reply.
QCoro::Task<void> AIChatStreamedTurn::run(std::shared_ptr<AIChatStreamedTurn> turn)
{
    AIChatTurnHost& r = turn->r;
    bool finishedNormally = false;
    try {
        while (!turn->isStale()) {
            std::exception_ptr failure;
            try {
                auto source = co_await r.scope()(r.serviceManager().stream(turn->request));
                // A turn overtaken while its stream opened leaves the watch to the newer turn's
                // stream; its own is dropped unread.
                if (turn->isStale())
                    break;
                // Reset for each attempt, so a stream that ends without completing is not credited
                // with an earlier attempt's result or usage.
                turn->finishReason = QStringLiteral("incomplete");
                turn->completed = false;
                turn->usage = TokenUsage::zero();
                auto reading = readReplyStream(r, std::move(source), [turn] { return !turn->isStale(); });
                const ReadReplyStream read = co_await std::move(reading);
                if (read.completed) {
                    turn->finishReason = read.finishReason;
                    turn->completed = true;
                    if (read.completionUsage)
                        turn->usage = *read.completionUsage;
                }
            } catch (const TaskScopeEnded&) {
                // Passed on ahead of the catch-all, which would otherwise treat the end of the
                // scope as a provider failure and go on using the host.
                throw;
            } catch (...) {
                // Kept for later because a handler cannot contain co_await, and the retry below
                // has to wait.
                failure = std::current_exception();
            }
            if (turn->isStale())
                break;
            // A stream that ended unfinished, or failed in a way worth another try, is tried again
            // while nothing of the reply has come; the pause grows with every attempt.
            std::optional<double> pauseStep;
            if (!failure && !turn->completed)
                pauseStep = 1.5;
            else if (failure && !isCancellation(failure) && isRetryable(failure))
                pauseStep = 2.0;
            // Once text has arrived there is no retry, as a second stream would start the reply
            // over. With a scale of 1, failures wait 2 s, then 4 s; unfinished streams wait 1.5 s,
            // then 3 s.
            if (pauseStep && r.streamingContent().isEmpty() && turn->attempt < maxRetries) {
                r.setStreamingContent(QString());
                co_await turn->pause(double(turn->attempt + 1) * *pauseStep * turn->retryDelayScale);
                if (turn->isStale())
                    break;
                ++turn->attempt;
                continue;
            }
            // An unfinished stream that may not be retried also lands here, and its reply is
            // closed with the reason "incomplete".
            if (!failure) {
                turn->finish();
                r.saveContext();
                finishedNormally = true;
                break;
            }
            if (isCancellation(failure)) {
                // Keeps the partial text and reports no error, unlike the failure below, which
                // keeps the text too but shows the error.
                turn->reply->content = r.streamingContent();
                turn->reply->markCancelled();
                r.saveContext();
                break;
            }
            turn->reply->content = r.streamingContent();
            r.reportProviderFailure(failure, r.routing().configuredChatTarget());
            turn->reply->finishStreaming(QStringLiteral("error"));
            r.saveContext();
            break;
        }
    } catch (const TaskScopeEnded&) {
        // Touches only the handle, which the turn shares; the host may no longer exist.
        turn->handle->finished = true;
        co_return; // the assistant is gone
    }
    // The first exchange names the chat before the turn ends, so the chat stays busy (and no
    // second turn starts) until the title has come or its wait has run out.
    ChatSession* current = r.currentSession();
    // Two messages and nothing older mean the chat holds just this exchange. The window belongs to
    // the current chat, so that must also be the turn's own.
    if (finishedNormally && r.holdsChat(turn->id) && !turn->extraction && turn->settings
        && turn->settings->autoGenerateTitles() && !turn->session->isTitleGenerated() && current
        && current->id() == turn->session->id() && r.sessions().activeMessageWindow().messages.size() <= 2
        && !r.sessions().activeMessageWindow().hasOlderMessages) {
        try {
            co_await r.scope()(r.generateSessionTitle());
        } catch (const TaskScopeEnded&) {
            turn->handle->finished = true;
            co_return; // the assistant is gone
        }
    }
    turn->handle->finished = true;
    // Stale turns come through here as well, so the id tells the host which turn is ending.
    r.endReply(turn->id);
}

// Writes the outcome into the reply and chat but does not save; run saves right after.
void AIChatStreamedTurn::finish()
{
    const QString& streamed = r.streamingContent();
    const auto parsed = AIProposalParser::parseProposalsWithSummary(streamed);
    const bool normal = AIStreamChunk::isNormalCompletion(finishReason);
    // Proposals are published only from a reply that ended normally. The second argument is the
    // number that failed to parse: 5 found and 4 parsed give 1.
    if (normal)
        r.publishProposals(parsed.proposals, parsed.summary.totalFound() - parsed.summary.totalParsed());
    QString content;
    if (!normal) {
        // Keeps the raw text, proposal blocks included, since nothing was published from it.
        content = streamed;
    } else if (!extraction) {
        content = parsed.cleanText;
    } else {
        content = parsed.cleanText;
        std::optional<QString> addition;
        if (const auto message = parsed.summary.message())
            addition = QStringLiteral("\u26A0\uFE0F ") + *message;
        else if (parsed.summary.hadFailures())
            addition = QStringLiteral("\u26A0\uFE0F Some items could not be parsed. Try extracting again or in smaller "
                                      "batches.");
        // If cleaning left no text, the warning becomes the whole reply, without blank lines in
        // front.
        if (addition)
            content = content.isEmpty() ? *addition : content + QStringLiteral("\n\n") + *addition;
    }
    reply->content = content;
    reply->finishStreaming(finishReason);
    reply->setUsage(usage.promptTokens, usage.completionTokens, usage.estimatedCost);
    // The same figures go to the reply and to the chat's running total; they are zero when the
    // stream reported no usage.
    session->addUsage(usage.promptTokens, usage.completionTokens, usage.estimatedCost);
}

} // namespace mirefell::ai
