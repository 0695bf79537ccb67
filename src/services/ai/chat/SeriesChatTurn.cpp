// The spine of a series chat turn: admission, the session it answers in, the ownership check
// every stage makes after a wait, the save of question and reply, the clean-up and the
// failure path.

#include "services/ai/chat/SeriesChatTurn.h"

#include "services/ai/series/SeriesChatRouting.h"

#include "models/ai/ChatMessage.h"
#include "models/ai/ChatSession.h"
#include "models/writing/Manuscript.h"
#include "models/writing/WritingSeries.h"
#include "platform/store/ModelContext.h"
#include "platform/store/StoreError.h"
#include "services/story/ChatStoryScope.h"
#include "services/story/StoreRollback.h"

#include <algorithm>

namespace mirefell::ai {

// ---- books ------------------------------------------------------------------------------------

std::optional<QUuid> SeriesBook::documentUUID() const
{
    // QUuid turns malformed text into a null id, so a missing link and an unreadable one both come
    // back empty and callers need only one test.
    if (!documentId)
        return std::nullopt;
    const QUuid id(*documentId);
    if (id.isNull())
        return std::nullopt;
    return id;
}

// Sorts a copy by the stored position: orders 2, none and 1 come out as none, 1, 2. Equal
// positions are settled by id, so the result does not depend on the fetch order. Reading order
// follows its own rule in WritingSeries and may differ.
std::vector<SeriesBook> SeriesBooks::positionOrder() const
{
    std::vector<SeriesBook> books = fetchOrder;
    std::stable_sort(books.begin(), books.end(), [](const SeriesBook& a, const SeriesBook& b) {
        const qint64 oa = a.seriesOrder.value_or(0);
        const qint64 ob = b.seriesOrder.value_or(0);
        return oa != ob ? oa < ob : a.id < b.id;
    });
    return books;
}

bool SeriesBooks::sameReadingOrder(const std::vector<SeriesBook>& snapshot) const
{
    // Both ranges are given with their ends, so lists of different length compare unequal instead
    // of reading past the shorter one.
    return std::equal(readingOrder.begin(), readingOrder.end(), snapshot.begin(), snapshot.end(),
                      [](const SeriesBook& a, const SeriesBook& b) { return a.sameEntry(b); });
}

QStringList SeriesBooks::readingTitles() const
{
    // Runs parallel to readingOrder, so a position chosen among these titles is also an index into
    // the books.
    QStringList titles;
    for (const SeriesBook& b : readingOrder)
        titles << b.title;
    return titles;
}

namespace {

// Copies the fields out of the store record, so a turn can keep its snapshot across waits and
// compare it with a later fetch.
SeriesBook seriesSpineBook(const Manuscript& m)
{
    return SeriesBook{m.id(), m.title(), m.documentId(), m.seriesOrder()};
}

QString seriesSpineStoreText(const std::exception_ptr& failure)
{
    // Rethrowing is the way to recover the type from an exception_ptr. It must not be null here;
    // the caller passes the exception it is just handling.
    try {
        std::rethrow_exception(failure);
    } catch (const store::StoreError& e) {
        return e.description();
    } catch (...) {
        return describeFailure(failure);
    }
}

} // namespace

// Needs no turn, so matchesScope and membershipReply can use it before one exists. One fetch
// yields both lists: fetchOrder as the store returned it and readingOrder sorted stably, so books
// that tie keep their fetch order. Whatever the fetch throws becomes a SeriesTurnFailure, which
// gives callers a single type to catch.
SeriesBooks SeriesChatTurn::fetchBooks(const QString& seriesID, store::ModelContext& context)
{
    std::vector<Manuscript*> records;
    try {
        records = story::ChatStoryScope::seriesManuscripts(seriesID, context);
    } catch (...) {
        throw SeriesTurnFailure(seriesSpineStoreText(std::current_exception()));
    }
    SeriesBooks books;
    for (const Manuscript* m : records)
        books.fetchOrder.push_back(seriesSpineBook(*m));
    std::vector<Manuscript*> sorted = records;
    std::stable_sort(sorted.begin(), sorted.end(), [](const Manuscript* a, const Manuscript* b) {
        return WritingSeries::precedesInReadingOrder(*a, *b);
    });
    for (const Manuscript* m : sorted)
        books.readingOrder.push_back(seriesSpineBook(*m));
    return books;
}

// ---- scope and ownership ----------------------------------------------------------------------

bool SeriesChatTurn::matchesScope(AIChatTurnHost& host, const std::optional<QString>& documentID,
                                  const QString& seriesID)
{
    // A chat without a document belongs to the series itself, so no document may be open and the
    // current series must be this one.
    if (!documentID)
        return !host.sessions().currentDocumentId() && host.sessions().currentSeriesId() == seriesID;
    if (host.sessions().currentDocumentId() != documentID || !host.modelContext())
        return false;
    // With a document open, some book of the series must still link to it, which takes a fetch
    // from the store; the cheaper comparison comes first. A failed fetch counts as out of scope,
    // so the turn ends rather than answering on an unconfirmed membership.
    try {
        const SeriesBooks books = fetchBooks(seriesID, *host.modelContext());
        return std::any_of(books.fetchOrder.begin(), books.fetchOrder.end(),
                           [&](const SeriesBook& b) { return b.documentId == documentID; });
    } catch (const SeriesTurnFailure&) {
        return false;
    }
}

bool SeriesChatTurn::owns() const
{
    // The tests run from the turn's own state outwards: cancelled, chat claimed by another
    // request, scope changed, session switched. Each of these can happen during a wait.
    if (!handle || handle->cancelled)
        return false;
    if (!r.holdsChat(requestID))
        return false;
    if (!matchesScope(r, documentID, seriesID))
        return false;
    if (!r.currentSession() || r.currentSession()->id() != sessionID)
        return false;
    // Direct replies and quote lookup do not depend on the chosen chat model, so changing it
    // leaves them running. For other turns, a changed preference or target means the reply would
    // come from a model no longer selected.
    if (!answersWithModel || quoteLookupMode)
        return true;
    return r.routing().prefersOnDeviceChat() == prefersOnDevice && r.routing().configuredChatTarget() == configuredTarget;
}

void SeriesChatTurn::ensureOwns() const
{
    // run() catches this exception and returns false without an error message, since the user has
    // already moved on. Call it after every wait and before anything is shown or saved.
    if (!owns())
        throw SeriesTurnEnded{};
}

void SeriesChatTurn::setProgress(const QString& text) { r.setStreamingContent(text); }

// ---- save -------------------------------------------------------------------------------------

SeriesAnswerSources SeriesChatTurn::sourcesWith(std::vector<SeriesPassageCitation> citations) const
{
    return SeriesAnswerSources{SeriesAnswerSources::currentVersion, seriesID, question, std::move(citations)};
}

namespace {

// The first 64 user-perceived characters: a cut never splits a surrogate pair or a cluster.
QString seriesSpineTitle(const QString& question) { return SeriesChatRouting::leadingCharacters(question, 64); }

} // namespace

void SeriesChatTurn::saveChatReply(const QString& answer, const std::optional<QString>& model, const TokenUsage& usage,
                                   const std::optional<SeriesAnswerSources>& sources, bool userIncludesManuscript,
                                   bool replyIncludesManuscript)
{
    // The caller must have checked ownership just before. There is no wait in this method, so that
    // check holds until the save is done. Question, reply and session changes form one unit: if
    // save() fails, the exception leaves before commit().
    story::StoreRollback rollback(*context);
    rollback.keep(session);
    auto user = ChatMessage::userMessage(question, nullptr);
    user->includesManuscriptContext = userIncludesManuscript;
    auto reply = ChatMessage::assistantMessage(answer, nullptr);
    // A sources value overrides the flag passed in, even when its citation list is empty.
    reply->includesManuscriptContext = sources ? true : replyIncludesManuscript;
    reply->model = model;
    reply->setSeriesAnswerSources(sources);
    reply->setUsage(usage.promptTokens, usage.completionTokens, usage.estimatedCost);
    ChatMessage* storedUser = rollback.inserted(context->insert(std::move(user)));
    ChatMessage* storedReply = rollback.inserted(context->insert(std::move(reply)));
    session->appendMessage(storedUser);
    session->appendMessage(storedReply);
    // The title is made from the question only while it is still the default, so a name given
    // earlier is kept.
    if (session->title() == ChatSession::defaultTitle()
        && (session->manuscriptSeriesID() || (settings && settings->autoGenerateTitles())))
        session->updateTitle(seriesSpineTitle(question), true);
    session->touch();
    session->addUsage(usage.promptTokens, usage.completionTokens, usage.estimatedCost);
    if (auto saved = rollback.save(); !saved)
        throw SeriesTurnFailure(saved.error().description());
    rollback.commit();
}

// ---- failure and clean-up ---------------------------------------------------------------------

void SeriesChatTurn::fail(const std::exception_ptr& failure)
{
    // An error from a turn that has lost the chat is dropped, because it would otherwise appear in
    // a conversation it does not belong to.
    if (!owns())
        return;
    try {
        std::rethrow_exception(failure);
    } catch (const AIServiceError& e) {
        // The provider settings are offered only for errors the user can mend there, a missing key
        // or a bad address; other service errors withdraw the offer. The catch-all below just ends
        // the type test, and the failure is still reported afterwards.
        r.setShowChatProviderSettings(e.kind() == AIServiceError::Kind::noAPIKey
                                      || e.kind() == AIServiceError::Kind::invalidURL);
    } catch (...) {
    }
    r.reportChatError(failure);
}

void SeriesChatTurn::cleanUp()
{
    // Set before the release test, so the handle is marked finished even when another request has
    // taken over the chat.
    if (handle)
        handle->finished = true;
    // If this request no longer holds the chat, the label, the streaming flag and the progress
    // text belong to its successor and must be left alone.
    if (!r.releaseChat(requestID))
        return;
    r.routing().setActiveLabel(std::nullopt);
    r.setIsStreaming(false);
    r.setStreamingContent(QString());
    r.sessions().loadSessions();
}

QCoro::Task<bool> SeriesChatTurn::run()
{
    bool result = false;
    try {
        // An explicit opening question goes first, then statistics, then a possible opening, which
        // also needs the book snapshot that openingStage dereferences. Everything else is left to
        // route().
        if (openingQuestion)
            result = co_await openingLookup(*openingQuestion);
        else if (statisticsSelection)
            result = co_await statisticsReply();
        else if (openingCandidate && openingBooks)
            result = co_await openingStage();
        else
            result = co_await route(false);
    } catch (const TaskScopeEnded&) {
        // The assistant is gone: nothing of it may be touched.
        throw;
    } catch (const SeriesTurnEnded&) {
        // The turn ended quietly, but unlike the scope's end it still goes on to cleanUp(), so the
        // chat does not stay claimed.
        result = false;
    } catch (...) {
        fail(std::current_exception());
        result = false;
    }
    cleanUp();
    co_return result;
}

// ---- admission --------------------------------------------------------------------------------

QCoro::Task<bool> SeriesChatTurn::send(AIChatTurnHost& r, QString question, DocumentManager& documents,
                                       QString seriesID, bool forceSeriesSearch, ParagraphIndexDatabase& index,
                                       SeriesChatClassifier classify, std::optional<QString> selectedText)
{
    // These refusals return false without a message. The question is trimmed only for this test
    // and is saved as it was typed.
    if (!r.settings() || !r.modelContext() || r.chatTaken() || question.trimmed().isEmpty())
        co_return false;
    const std::optional<QString> documentID = r.sessions().currentDocumentId();
    if (!matchesScope(r, documentID, seriesID))
        co_return false;
    bool quoteLookupMode = false;
    if (!documentID && r.routing().seriesQuoteLookup()) {
        // When quote lookup is chosen but cannot run, the turn stops with an error instead of
        // falling back to another model.
        if (!r.routing().canUseSeriesQuoteLookup()) {
            r.setChatError(OnDeviceChatError(OnDeviceChatError::Kind::unavailable).description());
            co_return false;
        }
        quoteLookupMode = true;
    }
    // Only a series chat outside the dashboard and without a document uses a session tied to the
    // series. In the other cases the session must carry no series id, and a mismatch is refused
    // later.
    const std::optional<QString> expectedSessionSeries =
        !r.sessions().isDashboardChat() && !documentID ? std::optional<QString>(seriesID) : std::nullopt;
    std::optional<QString> keptSelection;
    // The selection is passed on only if a document is open, the settings allow document context
    // and the question refers to a selection; otherwise it is dropped here.
    if (documentID && r.settings()->includeDocumentContext() && SeriesChatRouting::referencesCurrentSelection(question))
        keptSelection = selectedText;
    r.routing().setNotice(std::nullopt);

    // This frame holds the shared turn until run() has finished, so the members used across its
    // waits stay alive.
    auto turn = std::make_shared<SeriesChatTurn>(r);
    turn->question = question;
    turn->seriesID = seriesID;
    turn->documents = &documents;
    turn->index = &index;
    turn->classify = std::move(classify);
    turn->forceSeriesSearch = forceSeriesSearch;
    turn->documentID = documentID;
    turn->context = r.modelContext();
    turn->settings = r.settings();
    turn->quoteLookupMode = quoteLookupMode;
    turn->selectedText = keptSelection;

    if (quoteLookupMode) {
        // In quote lookup the question is not parsed for membership, statistics or openings.
        // answersWithModel therefore comes out true and run() goes to route().
        turn->configuredTarget = r.routing().configuredChatTarget();
        turn->prefersOnDevice = true;
        turn->onDeviceAvailable = r.routing().onDeviceAvailable();
    } else {
        // Answered before the chat is claimed: there is no handle and no streaming state to clean
        // up, and whatever membershipReply returns is final.
        if (const auto kind = seriesMembershipQuestion(question)) {
            r.setChatError(std::nullopt);
            co_return membershipReply(r, *kind, question, seriesID, expectedSessionSeries);
        }
        if (const auto statistics = SeriesStatisticsQuestion::parse(question)) {
            SeriesBooks books;
            try {
                books = turn->fetchBooks();
            } catch (const SeriesTurnFailure& e) {
                r.setChatError(e.description());
                co_return false;
            }
            std::vector<SeriesStatisticsBook> counted;
            // Filled in the same order as the titles given to select(), so the selected position
            // indexes this list directly.
            for (const SeriesBook& b : books.readingOrder)
                counted.push_back(SeriesStatisticsBook{b.title, b.documentUUID()});
            const auto selection = statistics->select(books.readingTitles());
            // Wording that could also be a question about the story, and that matches no known
            // book, is not treated as statistics but left to the later stages.
            if (!(statistics->canBeStoryQuestion && selection.kind == SeriesStatisticsQuestion::Selection::Kind::unknown)) {
                turn->statisticsSelection = selection;
                turn->statisticsBooks = std::move(counted);
            }
        }
        // A clear opening request wins over statistics, so a selection made just above is
        // discarded.
        if (const auto opening = SeriesOpeningQuestion::parse(question)) {
            turn->openingQuestion = opening;
            turn->statisticsSelection.reset();
            turn->statisticsBooks.clear();
        } else if (!turn->statisticsSelection) {
            try {
                // This snapshot is what openingStage later compares with the current order. A
                // failed fetch only means the question is not treated as an opening; in the
                // statistics branch it ends the turn.
                const SeriesBooks books = turn->fetchBooks();
                turn->openingBooks = books.readingOrder;
                turn->openingCandidate =
                    SeriesOpeningIntent::isCandidate(question, books.readingTitles(), !documentID.has_value());
            } catch (const SeriesTurnFailure&) {
                turn->openingCandidate = false;
            }
        }
        // Recorded now so that owns() can notice a change of model during the turn. Availability
        // is asked for only when the on-device model is preferred.
        turn->prefersOnDevice = r.routing().prefersOnDeviceChat();
        turn->onDeviceAvailable = turn->prefersOnDevice && r.routing().onDeviceAvailable();
        turn->configuredTarget = r.routing().configuredChatTarget();
    }

    // Session and history.
    if (!r.currentSession())
        r.sessions().createNewSession();
    // Either no session could be created or the current one belongs to another scope. The turn
    // ends here, before it has claimed the chat.
    if (!r.currentSession() || r.currentSession()->manuscriptSeriesID() != expectedSessionSeries)
        co_return false;
    turn->session = r.currentSession();
    turn->sessionID = r.currentSession()->id();
    try {
        // History only helps the answer, so failing to read it leaves the list empty and the turn
        // goes on.
        turn->recentMessages = r.sessions().recentMessagesForPrompt(*r.currentSession(), 8);
    } catch (...) {
        turn->recentMessages.clear();
    }
    // Searches from the newest message back for a user question that differs from the present one.
    // If "Why?" followed "Who left?" and is now sent again, the repeat is skipped and "Who left?"
    // becomes the previous question.
    for (auto it = turn->recentMessages.rbegin(); it != turn->recentMessages.rend(); ++it) {
        const QString& role = (*it)->roleRaw();
        if (role != QStringLiteral("system") && role != QStringLiteral("assistant") && (*it)->content() != question) {
            turn->previousQuestion = (*it)->content();
            break;
        }
    }
    // True when the latest message is a reply saved with series sources, even if it cites no
    // passage.
    turn->followsSearch =
        !turn->recentMessages.empty() && turn->recentMessages.back()->seriesAnswerSources().has_value();
    turn->answersWithModel = !turn->openingQuestion && !turn->statisticsSelection && !turn->openingCandidate;

    // The request claims the chat.
    turn->requestID = QUuid::createUuid();
    // Handle and claim come after the last refusal above, so the early returns have nothing to
    // release. From claimChat on, cleanUp() in run() is what gives the chat back.
    turn->handle = std::make_shared<AIChatTurnHost::TurnHandle>();
    r.setChatError(std::nullopt);
    r.setShowChatProviderSettings(false);
    r.claimChat(turn->requestID, turn->handle);
    r.setIsStreaming(true);
    QString progress;
    if (turn->openingQuestion)
        progress = seriesChatText("Looking up the saved opening…");
    else if (turn->openingCandidate)
        progress = seriesChatText("Checking the opening request…");
    else if (turn->statisticsSelection)
        progress = seriesChatText("Counting words in saved drafts…");
    else if (forceSeriesSearch || quoteLookupMode)
        progress = seriesChatText("Searching series manuscripts…");
    else
        progress = seriesChatText("Preparing a reply…");
    // The first progress text follows the branch run() is about to take; later stages replace it
    // through setProgress().
    r.setStreamingContent(progress);
    try {
        // If the scope ends during the run, the host may be gone, so this returns false without
        // touching r.
        co_return co_await r.scope()(turn->run());
    } catch (const TaskScopeEnded&) {
        co_return false;
    }
}

} // namespace mirefell::ai
