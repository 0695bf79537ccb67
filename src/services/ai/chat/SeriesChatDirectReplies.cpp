// Series questions answered without a model: which books the series holds (before any task),
// how many words its saved drafts hold, and how a book opens, quoted from the paragraph index
// and checked against the reading order before it is saved.

#include "services/ai/chat/SeriesChatTurn.h"

#include "services/ai/series/SeriesChatRouting.h"

#include "models/ai/ChatMessage.h"
#include "models/ai/ChatSession.h"
#include "platform/store/ModelContext.h"
#include "services/editor/ParagraphIndexDatabase.h"
#include "services/library/DocumentManager.h"
#include "services/library/SeriesCitationResolution.h"
#include "services/story/StoreRollback.h"
#include "services/library/SavedManuscriptSource.h"

#include <QRegularExpression>

namespace mirefell::ai {

// ---- membership -------------------------------------------------------------------------------

bool SeriesChatTurn::membershipReply(AIChatTurnHost& host, SeriesMembershipQuestion kind, const QString& question,
                                     const QString& seriesID, const std::optional<QString>& expectedSessionSeries)
{
    host.setChatError(std::nullopt);
    // A failed fetch is caught here because this path runs outside run(), so there is no fail() to
    // report it. The error is shown and nothing has been stored yet.
    SeriesBooks books;
    try {
        books = fetchBooks(seriesID, *host.modelContext());
    } catch (const SeriesTurnFailure& e) {
        host.setChatError(e.description());
        return false;
    }
    const qsizetype n = qsizetype(books.fetchOrder.size());
    // A book counts as linked only if its document id parses to a real UUID, so malformed text
    // counts the same as no link.
    const qsizetype linked = std::count_if(books.fetchOrder.begin(), books.fetchOrder.end(),
                                           [](const SeriesBook& b) { return b.documentUUID().has_value(); });
    // With 3 books of which 2 are linked the text is "This series has 3 books. 2 books have a
    // linked manuscript." An empty series must not claim that every book is linked, hence the n >
    // 0 test below.
    QString text = (n == 1 ? seriesChatText("This series has %1 book. ") : seriesChatText("This series has %1 books. "))
                       .arg(n);
    if (linked == n && n > 0)
        text += seriesChatText("Every book has a linked manuscript.");
    else
        text += (linked == 1 ? seriesChatText("%1 book has a linked manuscript.")
                             : seriesChatText("%1 books have a linked manuscript."))
                    .arg(linked);
    if (kind == SeriesMembershipQuestion::access) {
        text += QLatin1Char(' ')
            + seriesChatText("Chat can search those manuscripts when their saved files are available. It reads "
                             "relevant passages for each search. With Force Series Search off, it still searches "
                             "automatically when needed.");
    } else if (kind == SeriesMembershipQuestion::titles && n > 0) {
        // Listed by series position (none as 0), then id: the list shows how the books are
        // numbered, whatever their last edits.
        QStringList lines;
        for (const SeriesBook& b : books.positionOrder())
            lines << QStringLiteral("\u2022 ") + b.title;
        text += QStringLiteral("\n\n") + lines.join(QLatin1Char('\n'));
    }

    // A session is created only once the text is ready, so a failed fetch leaves no empty session
    // behind.
    if (!host.currentSession())
        host.sessions().createNewSession();
    ChatSession* session = host.currentSession();
    // A session that belongs to another scope gets no reply: the call returns false, and since the
    // error was cleared at the start, no message is shown.
    if (!session || session->manuscriptSeriesID() != expectedSessionSeries)
        return false;
    store::ModelContext& context = *host.modelContext();
    // The session goes to keep() before its first change and both new messages pass through
    // inserted(), so the guard knows the records this reply touches. commit() must stay after a
    // successful save(), as the early return below relies on the guard being uncommitted.
    story::StoreRollback rollback(context);
    rollback.keep(session);
    auto user = ChatMessage::userMessage(question, nullptr);
    user->includesManuscriptContext = false;
    auto reply = ChatMessage::assistantMessage(text, nullptr);
    reply->includesManuscriptContext = false;
    // No model wrote this text, so the model label and the sources stay empty and the usage is
    // zero.
    reply->model = std::nullopt;
    reply->setSeriesAnswerSources(std::nullopt);
    reply->setUsage(0, 0, 0);
    // Ownership of each message moves into the store context and the session receives the stored
    // pointer. The question is appended first so that it precedes its reply.
    session->appendMessage(rollback.inserted(context.insert(std::move(user))));
    session->appendMessage(rollback.inserted(context.insert(std::move(reply))));
    // Only a session that still has the default title is renamed. A series session is renamed
    // whatever the setting says; another one needs autoGenerateTitles, and missing settings count
    // as off.
    if (session->title() == ChatSession::defaultTitle()
        && (session->manuscriptSeriesID() || (host.settings() && host.settings()->autoGenerateTitles())))
        session->updateTitle(SeriesChatRouting::leadingCharacters(question, 64), true);
    session->touch();
    session->addUsage(0, 0, 0);
    if (auto saved = rollback.save(); !saved) {
        host.setChatError(saved.error().description());
        return false;
    }
    rollback.commit();
    host.sessions().loadSessions();
    return true;
}

// ---- statistics -------------------------------------------------------------------------------

QCoro::Task<bool> SeriesChatTurn::statisticsReply()
{
    using Kind = SeriesStatisticsQuestion::Selection::Kind;
    // run() comes here only when statisticsSelection holds a value, so the dereference relies on
    // that dispatch.
    const auto selection = *statisticsSelection;
    QString text;
    if (selection.kind == Kind::ambiguous) {
        text = seriesChatText("More than one book has that title. Ask by its number in the series reading order.");
    } else if (selection.kind == Kind::unknown) {
        text = seriesChatText("I couldn’t match a book in this series. Try its exact title or number in the series "
                              "reading order.");
    } else {
        std::vector<SeriesStatisticsBook> toCount;
        if (selection.kind == Kind::book) {
            // The position is a zero-based index into statisticsBooks, which send() fills in
            // reading order: with 3 books, position 2 is the last one and 3 is out of range. An
            // out-of-range position leaves toCount empty, and the reply is then built from no
            // books.
            if (selection.position >= 0 && selection.position < int(statisticsBooks.size()))
                toCount.push_back(statisticsBooks[std::size_t(selection.position)]);
        } else {
            toCount = statisticsBooks;
        }
        SeriesStatisticsResult result;
        result.isSeries = selection.kind == Kind::series;
        for (const SeriesStatisticsBook& book : toCount) {
            // Ownership is checked before each book because the previous count was a wait in which
            // the chat may have moved on.
            ensureOwns();
            std::optional<qint64> words;
            if (book.documentID) {
                // An unlinked book and a failed count both leave words empty, and the book still
                // gets its row. That keeps "no count" distinct from a draft of 0 words, and one
                // unreadable draft does not spoil the whole reply.
                auto counted = co_await r.scope()(documents->savedManuscripts().savedManuscriptWordCount(*book.documentID));
                if (counted)
                    words = *counted;
            }
            result.books.push_back(SeriesStatisticsResult::Book{book.title, words});
        }
        text = result.reply();
    }
    // saveChatReply does not check ownership itself, so this check has to follow the last wait and
    // come directly before the save.
    ensureOwns();
    saveChatReply(text, std::nullopt, TokenUsage::make(), std::nullopt, false, false);
    co_return true;
}

// ---- openings ---------------------------------------------------------------------------------

namespace {

QString seriesOpeningNormalized(const QString& text) { return SeriesChatRouting::normalizedWords(text); }

bool seriesOpeningAsksForCritique(const QString& question)
{
    // The expression matches whole words in the normalized question, so "summarize" counts but
    // "summarizes" does not. It has no case-insensitive option, so any case folding has to come
    // from the normalizing step.
    static const QRegularExpression pattern(QStringLiteral(
        "\\b(?:why|critique|analyze|analyse|rewrite|revise|improve|summarize|summarise|feedback|compare|effective)\\b"));
    return pattern.match(seriesOpeningNormalized(question)).hasMatch();
}

QString seriesOpeningReadingOrderChanged()
{
    return seriesChatText("The series reading order changed. Send again to look up the current opening.");
}

} // namespace

// Settles a question that only looks like a request for an opening. The on-device model interprets
// it if it can; otherwise a keyword test decides between the model route and a hint on how to ask.
// run() enters only when openingBooks is set, since it is dereferenced at once.
QCoro::Task<bool> SeriesChatTurn::openingStage()
{
    QStringList titles;
    for (const SeriesBook& b : *openingBooks)
        titles << b.title;
    std::optional<SeriesOpeningIntent> intent;
    const OnDeviceChatClient& onDevice = r.routing().onDeviceChat();
    // Both callables may be unset, so each is tested before it is called.
    if (onDevice.isAvailable && onDevice.isAvailable() && onDevice.interpretOpening) {
        try {
            // A failed interpretation does not fail the turn: the intent is cleared and the
            // keyword test below takes over. TaskScopeEnded has to be caught first, because the
            // catch-all would swallow it and the code would go on using an assistant that is gone.
            intent = co_await r.scope()(onDevice.interpretOpening(question, titles));
        } catch (const TaskScopeEnded&) {
            throw;
        } catch (...) {
            intent.reset();
        }
        ensureOwns();
    }
    if (intent) {
        if (intent->kind == SeriesOpeningIntent::Kind::analysis) {
            co_return co_await route(true);
        }
        const auto asked = intent->lookup(question, titles);
        // The request could not be tied to one book, so the counter-question is saved as an
        // ordinary reply without sources and the turn counts as answered.
        if (!asked) {
            saveChatReply(seriesChatText("Which book’s opening would you like? Restate your request with its book "
                                         "number or exact title."),
                          std::nullopt, TokenUsage::make(), std::nullopt, false, false);
            co_return true;
        }
        // The intent was resolved against the titles read at admission, so its book number holds
        // only for that order. If Book 1 and Book 2 swapped places while the model ran, "Book 2"
        // would now quote the other manuscript; the turn stops with an error instead.
        const SeriesBooks now = fetchBooks();
        if (!now.sameReadingOrder(*openingBooks)) {
            r.setChatError(seriesOpeningReadingOrderChanged());
            co_return false;
        }
        co_return co_await openingLookup(*asked);
    }
    ensureOwns();
    // Reached without an intent. A request for critique needs a model, so it takes the same route
    // as an analysis intent.
    if (seriesOpeningAsksForCritique(question))
        co_return co_await route(true);
    saveChatReply(seriesChatText("Try asking with a book number, such as “Show me the opening of Book 1.”"),
                  std::nullopt, TokenUsage::make(), std::nullopt, false, false);
    co_return true;
}

// Quotes the opening of one numbered book. Failures of the index or the source end the turn by
// exception, while a book that simply has nothing to quote gets a saved reply saying so. Apart
// from the unknown book number, the replies go through saveOpeningReply, which checks the reading
// order once more.
QCoro::Task<bool> SeriesChatTurn::openingLookup(SeriesOpeningQuestion asked)
{
    setProgress(seriesChatText("Looking up the saved opening…"));
    const SeriesBooks books = fetchBooks();
    // Book numbers start at 1 and indexes at 0, so Book 1 becomes 0. In a series of 3 books, Book
    // 0 becomes -1 and Book 4 becomes 3, and both are refused.
    const qsizetype position = qsizetype(asked.bookNumber) - 1;
    if (position < 0 || position >= qsizetype(books.readingOrder.size())) {
        ensureOwns();
        // An empty citation list is still a sources value, so saveChatReply marks this reply as
        // including manuscript context although the flag passed is false.
        saveChatReply(seriesChatText("This series does not have a Book %1.").arg(asked.bookNumber), std::nullopt,
                      TokenUsage::make(), sourcesWith(std::vector<SeriesPassageCitation>()), false, false);
        co_return true;
    }
    const SeriesBook book = books.readingOrder[std::size_t(position)];
    const std::vector<SeriesPassageCitation> noCitations;
    const QString unavailable = seriesChatText("The saved opening of %1 is unavailable. If the draft is open with edits, "
                                               "save it and try again.")
                                    .arg(book.title);
    const auto uuid = book.documentUUID();
    if (!uuid)
        co_return co_await saveOpeningReply(book, position, unavailable, noCitations);
    auto source = co_await r.scope()(
        documents->savedManuscripts().paragraphIndexSource(*uuid, *index, handle->cancelled.token()));
    // The result has two levels: an error ends the turn, with its cancelled state passed along,
    // whereas success without a value means there is no source to read and leads to the
    // "unavailable" reply.
    if (!source)
        throw SeriesTurnFailure(source.error().description(), source.error().kind == LibraryError::Kind::cancelled);
    if (!*source)
        co_return co_await saveOpeningReply(book, position, unavailable, noCitations);
    const IndexedManuscript indexed = **source;
    auto passage = co_await r.scope()(index->openingPassage(indexed, handle->cancelled.token()));
    if (!passage) {
        ensureOwns();
        throw SeriesTurnFailure(passage.error().message, passage.error().cancelled);
    }
    if (!*passage)
        co_return co_await saveOpeningReply(book, position, unavailable, noCitations);
    // The citation gets number 1 to match the literal "[1]" written into the text below; the two
    // must change together.
    const auto citation = seriesCitation(1, **passage);
    if (!citation)
        co_return co_await saveOpeningReply(book, position, unavailable, noCitations);
    // The source is compared again after the passage was read, because the draft may have been
    // saved anew during the waits and the quotation would then no longer match it.
    const bool current = co_await r.scope()(documents->savedManuscripts().matchesSeriesSource(indexed));
    if (!current)
        co_return co_await saveOpeningReply(book, position, unavailable, noCitations);
    const QString heading = asked.asksForFirstWords ? seriesChatText("First words of") : seriesChatText("Opening of");
    const QString text = heading + QLatin1Char(' ') + book.title + QStringLiteral(" [1]\n\n")
        + asked.excerpt((*passage)->paragraph.text);
    std::vector<SeriesPassageCitation> quoted;
    quoted.push_back(*citation);
    co_return co_await saveOpeningReply(book, position, text, std::move(quoted));
}

// Saves only if the same book, with the same document, still stands at the position that was
// looked up. If Book 2 became Book 3 meanwhile, index 1 holds another id, so an error is shown and
// nothing is saved. Titles are not compared, so a rename alone does not stop the save. The
// position must not be negative, which openingLookup has already ensured. The book and text are
// references, so the caller must await this call while its own locals live, as the callers here
// do.
QCoro::Task<bool> SeriesChatTurn::saveOpeningReply(const SeriesBook& book, qsizetype position, const QString& text,
                                                   std::vector<SeriesPassageCitation> citations)
{
    const SeriesBooks now = fetchBooks();
    ensureOwns();
    const bool stands = position < qsizetype(now.readingOrder.size())
        && now.readingOrder[std::size_t(position)].id == book.id
        && now.readingOrder[std::size_t(position)].documentId == book.documentId;
    if (!stands) {
        r.setChatError(seriesOpeningReadingOrderChanged());
        co_return false;
    }
    ensureOwns();
    saveChatReply(text, std::nullopt, TokenUsage::make(), sourcesWith(std::move(citations)), false, false);
    co_return true;
}

} // namespace mirefell::ai
