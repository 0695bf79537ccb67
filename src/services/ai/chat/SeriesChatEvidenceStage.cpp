// A series answer from the books: the walk that brings each book's index entry up to date, the
// ranked passages, the numbered prompt that fits the attempt's budget, the checks that nothing
// the answer rests on changed meanwhile, and the answer itself, accepted only when its claims
// cite passages that were offered (or, in quote lookup, the passages the on-device model kept).

#include "services/ai/chat/SeriesChatTurn.h"

#include "services/ai/series/SeriesChatRouting.h"
#include "services/editor/SeriesPassageQuery.h"
#include "services/ai/series/SeriesQuoteLookup.h"

#include "services/editor/ParagraphIndexDatabase.h"
#include "services/library/DocumentManager.h"
#include "services/library/SavedManuscriptSource.h"

#include <set>

namespace mirefell::ai {

namespace {

struct SeriesWalk {
    // Holds the books in reading order, so index i is Book i + 1 in the prompt.
    std::vector<SeriesBook> fetched;
    // The linked documents at the start of the walk, compared with a fresh fetch before the answer
    // is requested.
    QSet<QUuid> memberIDs;
    // At most one entry per document, even when several books link to the same one.
    std::vector<IndexedManuscript> indexed;
    QStringList unavailable;
    std::vector<ManuscriptParagraphIndex::Passage> ranked;
};

// Books that share a document collapse into one id and unlinked books are left out, so adding an
// unlinked book to the series does not count as a change of membership.
QSet<QUuid> seriesEvidenceMemberIDs(const std::vector<SeriesBook>& books)
{
    QSet<QUuid> ids;
    for (const SeriesBook& b : books)
        if (const auto id = b.documentUUID())
            ids.insert(*id);
    return ids;
}

QString seriesEvidenceUnavailableNote(const QStringList& titles)
{
    // Empty without titles, so callers can append the note unconditionally. With titles A and B it
    // adds a blank line and "Unavailable for this answer: A, B."
    if (titles.isEmpty())
        return QString();
    return QStringLiteral("\n\n") + seriesChatText("Unavailable for this answer: ") + titles.join(QStringLiteral(", "))
        + QLatin1Char('.');
}

} // namespace

// Returns true once a reply has been saved, even one that only says nothing was found, and false
// when a chat error has already been set. Other failures, and the loss of the chat, leave as
// exceptions with nothing saved.
QCoro::Task<bool> SeriesChatTurn::searchAndAnswer(const SeriesAttempt& attempt)
{
    // ---- the walk ----
    setProgress(seriesChatText("Searching series manuscripts…"));
    SeriesWalk walk;
    {
        const SeriesBooks books = fetchBooks();
        walk.fetched = books.readingOrder;
        walk.memberIDs = seriesEvidenceMemberIDs(books.fetchOrder);
        QSet<QUuid> asked;
        for (const SeriesBook& book : books.positionOrder()) {
            if (handle->cancelled)
                throw SeriesTurnEnded{};
            const auto id = book.documentUUID();
            if (!id) {
                walk.unavailable << book.title;
                continue;
            }
            // A second book linked to the same document is skipped without being listed as
            // unavailable, because its text is already covered. Without this, the same passages
            // could be ranked twice.
            if (asked.contains(*id))
                continue;
            asked.insert(*id);
            auto source = co_await r.scope()(
                documents->savedManuscripts().paragraphIndexSource(*id, *index, handle->cancelled.token()));
            if (!source) {
                // A cancelled read ends the turn only if the turn's own handle is cancelled.
                // Otherwise it is treated like any other failed read: the book is noted as
                // unavailable and the walk goes on.
                if (source.error().kind == LibraryError::Kind::cancelled && handle->cancelled)
                    throw SeriesTurnEnded{};
                walk.unavailable << book.title;
            } else if (*source) {
                walk.indexed.push_back(**source);
            } else {
                walk.unavailable << book.title;
            }
        }
        const SeriesPassageQuery query(question, previousQuestion, selectedText);
        // Ranking works over the whole set of indexed books, so its failure ends the turn, unlike
        // the failure of a single book above.
        auto ranked = co_await r.scope()(index->rankedPassages(query, walk.indexed, 24, handle->cancelled.token()));
        if (!ranked)
            throw SeriesTurnFailure(ranked.error().message, ranked.error().cancelled);
        walk.ranked = std::move(*ranked);
    }

    // ---- the grounded prompt ----
    ensureOwns();
    const qint64 room = attempt.contextTokens - attempt.replyTokenLimit;
    // With 8192 context tokens and a reply limit of 1024, room is 7168. The budget is then 6400 on
    // the device and (7168 - 128) * 2 = 14080 elsewhere.
    const qint64 budget = attempt.onDevice ? room - 768 : (room - 128) * 2;
    // Kept for the whole turn, because the same text is built again before a cloud request and
    // compared with this one.
    const std::optional<QString> notes = r.buildTrackedStoryContext(AIChatTurnHost::trackedStoryContextCharacters);
    std::optional<QString> bookContext;
    if (documentID) {
        QStringList lines;
        QString current;
        for (std::size_t i = 0; i < walk.fetched.size(); ++i) {
            const QString line = QStringLiteral("Book %1: %2").arg(i + 1).arg(walk.fetched[i].title);
            lines << line;
            // Only the first match is named, in case two books share the document. The line is
            // kept apart from the list, so it survives when a long list is cut to 400 characters.
            if (current.isEmpty() && walk.fetched[i].documentId == documentID)
                current = QStringLiteral("Current manuscript: ") + line;
        }
        // Cut at whole characters: a title with an emoji at the cut must not leave half of it.
        QString context = current + QStringLiteral("\nSeries reading order:\n") +
                          SeriesChatRouting::leadingCharacters(lines.join(QLatin1Char('\n')), 400);
        // The question points at a selection but none was passed on, so the model is told to
        // report a gap instead of treating some retrieved scene as the selected one.
        if (!selectedText && SeriesChatRouting::referencesCurrentSelection(question))
            context += QStringLiteral("\nThere is no draft selection. If the referenced scene cannot be identified from the "
                                      "supplied evidence, report a gap.");
        bookContext = context;
    }
    const SeriesChatEvidence::Prompt prompt = SeriesChatEvidence::prompt(question, previousQuestion, notes, walk.ranked,
                                                                         budget, selectedText, bookContext);
    const QString unavailableNote = seriesEvidenceUnavailableNote(walk.unavailable);

    // Without a single numbered passage there is nothing an answer could cite, so no model is
    // asked. On the device, passages that were found but did not fit raise an overflow error and
    // save nothing. Elsewhere the reply tells apart passages that did not fit, books searched
    // without a match, and no book searchable at all.
    if (prompt.citations.empty()) {
        if (attempt.onDevice && !walk.ranked.empty())
            throw OnDeviceChatError(OnDeviceChatError::Kind::overflow);
        QString text;
        QStringList searched;
        for (const IndexedManuscript& m : walk.indexed)
            searched << m.title;
        if (!walk.ranked.empty())
            text = seriesChatText("The retrieved passages did not fit this model’s context. Try a shorter question or a "
                                  "model with more context.");
        else if (const QString joined = searched.join(QStringLiteral(", ")); !joined.isEmpty())
            text = seriesChatText("No relevant manuscript passages were found. Books searched: ") + joined
                + QLatin1Char('.');
        else
            text = seriesChatText("No linked manuscript could be searched.");
        ensureOwns();
        saveChatReply(text + unavailableNote, attempt.modelLabel, TokenUsage::make(), sourcesWith({}), false, false);
        co_return true;
    }

    // ---- nothing the answer rests on changed ----
    QSet<QUuid> cited;
    for (const SeriesPassageCitation& c : prompt.citations)
        cited.insert(QUuid(c.documentID));
    for (const IndexedManuscript& m : walk.indexed) {
        // Only sources that supplied an offered passage are checked again; a changed draft that
        // contributed nothing does not stop the answer.
        if (!cited.contains(m.id))
            continue;
        const bool current = co_await r.scope()(documents->savedManuscripts().matchesSeriesSource(m));
        if (!current) {
            ensureOwns();
            r.setChatError(seriesChatText("A source changed. Send again to search the latest manuscripts."));
            co_return false;
        }
    }
    ensureOwns();
    // Fetched anew because the source checks above were waits. The comparison is between sets of
    // document ids, so reordering or renaming books passes, while linking another document or
    // removing one stops the turn.
    const QSet<QUuid> members = seriesEvidenceMemberIDs(fetchBooks().fetchOrder);
    if (members != walk.memberIDs || !members.contains(cited)) {
        r.setChatError(seriesChatText("Series membership changed. Send again to search the current books."));
        co_return false;
    }
    // The notes are part of the prompt, so before they go to a cloud destination they are rebuilt
    // with the same character limit and must be identical to what was put in.
    if (!attempt.onDevice && attempt.cloudDestination
        && r.buildTrackedStoryContext(AIChatTurnHost::trackedStoryContextCharacters) != notes) {
        r.setChatError(seriesChatText("Series story context changed. Send again to use the latest context."));
        co_return false;
    }
    // Comes after the checks, so a turn they stop shows no notice for a request that was not sent.
    if (!attempt.onDevice && configuredTarget)
        r.routing().showConfiguredChatNotice(*configuredTarget, reason, true);
    setProgress(seriesChatText("Reading the retrieved passages…"));

    // ---- quote lookup: the on-device model keeps the passages that bear on the question ----
    if (quoteLookupMode) {
        const SeriesQuoteLookup::Selection selection =
            co_await r.scope()(SeriesQuoteLookup::select(prompt, question, previousQuestion, r.scope().token()));
        ensureOwns();
        std::vector<SeriesPassageCitation> kept;
        // Filtering the prompt's list keeps both the order and the numbers the passages were
        // offered under.
        for (const SeriesPassageCitation& c : prompt.citations)
            if (selection.ids.count(c.id))
                kept.push_back(c);
        const QString unchecked = seriesChatText("On-Device Model couldn’t check every retrieved passage.");
        QString text;
        // Unchecked passages are admitted even when some were kept. With none kept, the reply must
        // not say that the passages fail to establish the answer, since part of them was not
        // judged.
        if (selection.hasUncheckedPassages)
            text = kept.empty() ? unchecked : seriesChatText("Manuscript evidence") + QStringLiteral("\n\n") + unchecked;
        else
            text = kept.empty() ? seriesChatText("The retrieved passages don’t establish the answer.")
                                : seriesChatText("Manuscript evidence");
        saveChatReply(text + unavailableNote, attempt.modelLabel, TokenUsage::make(), sourcesWith(std::move(kept)),
                      false, false);
        co_return true;
    }

    // ---- the grounded answer, checked against the numbered passages ----
    const int tries = attempt.cloudDestination ? 1 : 2;
    const AIChatRequest request(prompt.messages, attempt.modelLabel, 0.1, attempt.replyTokenLimit, attempt.contextTokens,
                                false);
    TokenUsage total;
    for (int sent = 1;; ++sent) {
        const AIChatResponse response = co_await providerReply(request, true, attempt);
        ensureOwns();
        // Usage is summed over the tries, so a rejected reply still counts: 900 + 100 tokens
        // followed by 900 + 120 is saved as 1800 prompt and 220 completion tokens.
        total.promptTokens += response.usage.promptTokens;
        total.completionTokens += response.usage.completionTokens;
        total.estimatedCost += response.usage.estimatedCost;
        total.totalTokens = total.promptTokens + total.completionTokens;
        if (const auto accepted = SeriesChatEvidence::Answer::validated(response.content, prompt.citations)) {
            // Only the cited passages are stored as sources. They keep their numbers, so an answer
            // citing [1] and [3] is saved with passages 1 and 3, not renumbered.
            const std::set<qint64> ids = accepted->citedIDs();
            std::vector<SeriesPassageCitation> kept;
            for (const SeriesPassageCitation& c : prompt.citations)
                if (ids.count(c.id))
                    kept.push_back(c);
            saveChatReply(accepted->text() + unavailableNote, attempt.modelLabel, total, sourcesWith(std::move(kept)),
                          false, false);
            co_return true;
        }
        if (sent >= tries)
            break;
    }
    // The rejected text is not saved. The reply carries every offered passage instead, so the
    // reader can judge them directly, and the usage of the failed tries is still recorded.
    saveChatReply(seriesChatText("The model didn’t return a verifiable cited answer. Review the retrieved passages or "
                                 "run the question again.")
                      + unavailableNote,
                  attempt.modelLabel, total, sourcesWith(prompt.citations), false, false);
    co_return true;
}

} // namespace mirefell::ai
