/*
 * Keeps book records in step with library documents and with the reading order of their series. A
 * document is tied to its record by the text from documentKey, which the document-based calls use
 * for their lookup. Attaching first ensures the record and then links it, while moving and
 * removing rebuild the order through one renumbering helper. Changes are made on the live records
 * and then saved, or left pending for a caller that batches.
 */
#include "services/story/ManuscriptLinkingService.h"

#include "models/writing/Manuscript.h"
#include "models/writing/WritingDocument.h"
#include "models/writing/WritingSeries.h"
#include "platform/store/ModelContext.h"
#include "platform/text/WordCount.h"
#include "services/library/LibraryFolderScan.h"

#include <QHash>

#include <algorithm>

namespace mirefell::story {

namespace {

// Position in the list becomes the order, starting at 1, so gaps close: books numbered 2, 5 and 9
// become 1, 2 and 3. The series link and the series id are written as a pair and must stay in
// agreement. Saving and stamping the series are left to the caller.
void renumber(const std::vector<Manuscript*>& list, WritingSeries& series)
{
    for (std::size_t i = 0; i < list.size(); ++i) {
        list[i]->series = &series;
        list[i]->seriesId = std::optional<QString>(series.id());
        list[i]->seriesOrder = std::optional<qint64>(qint64(i) + 1);
    }
}

// A document listed from its stored record has no text yet, and a document known only by
// its file has a generated title: neither may overwrite what the book record already knows.
bool knowsItsWords(const WritingDocument& document)
{
    return document.isContentLoaded();
}

bool hasAuthorsTitle(const WritingDocument& document)
{
    // Blanks around the title are ignored, and a title typed by hand that equals the generated one
    // is treated as generated too.
    return document.title.trimmed() != generatedStorageFallbackTitle;
}

// A caller that batches several changes saves once itself (`saveContext` false).
Expected<void, store::StoreError> saveUnlessBatched(store::ModelContext& context, bool saveContext)
{
    // Success here means only that nothing was attempted; the batching caller learns of store
    // errors from its own save.
    if (!saveContext)
        return {};
    return context.save();
}

} // namespace

// Qt writes UUID text in lower case, and the lookup compares strings exactly, so a document id
// passed to manuscript() or series() must have this upper-case form without braces.
QString ManuscriptLinkingService::documentKey(const WritingDocument& document)
{
    return document.id.toString(QUuid::WithoutBraces).toUpper();
}

qint64 ManuscriptLinkingService::wordCount(const QString& text)
{
    // The system's one rule, so a book's row, its series' totals and its workspace agree.
    return wordcount::textStats(text).wordCount;
}

// There are three outcomes: a store error, a null pointer when no record carries the id, or the
// record. Callers have to test the result first and then the pointer. If several records match,
// the first one fetched is used.
ManuscriptLinkingService::Result<Manuscript*> ManuscriptLinkingService::manuscript(const QString& documentId,
                                                                                   store::ModelContext& context)
{
    const auto found = context.fetch<Manuscript>([&](const Manuscript& m) { return m.documentId() == documentId; });
    if (!found)
        return Unexpected(found.error());
    return found->empty() ? nullptr : found->front();
}

// Null covers two cases, a document without a book record and a book outside any series; neither
// is an error.
ManuscriptLinkingService::Result<WritingSeries*> ManuscriptLinkingService::series(const QString& documentId,
                                                                                  store::ModelContext& context)
{
    const auto found = manuscript(documentId, context);
    if (!found)
        return Unexpected(found.error());
    return *found ? (*found)->series() : nullptr;
}

ManuscriptLinkingService::Result<Manuscript*> ManuscriptLinkingService::ensureManuscriptExists(
    const WritingDocument& document, store::ModelContext& context, bool saveContext)
{
    const QString key = documentKey(document);
    const auto found = manuscript(key, context);
    if (!found)
        return Unexpected(found.error());
    Manuscript* record = *found;
    // An existing record keeps its title when the document has only the generated one. A new
    // record takes the document's title whatever it is, since there is nothing to preserve.
    if (record) {
        if (record->title() != document.title && hasAuthorsTitle(document))
            record->title = document.title;
    } else {
        record = context.create<Manuscript>(document.title, QString());
        record->documentId = std::optional<QString>(key);
    }
    // The date is written and the save requested on every call, even if nothing differs;
    // syncLinkedManuscriptMetadata is the variant that skips needless saves.
    record->lastEditedAt = document.lastModified;
    if (knowsItsWords(document))
        record->currentWordCount = wordCount(document.content.string());
    if (auto saved = saveUnlessBatched(context, saveContext); !saved)
        return Unexpected(saved.error());
    return record;
}

// Each document is ensured with its own save, so an error part way through returns no list
// although the records before it are already stored. The pointers in the list must not be null.
ManuscriptLinkingService::Result<std::vector<Manuscript*>> ManuscriptLinkingService::ensureManuscriptsExist(
    const std::vector<const WritingDocument*>& documents, store::ModelContext& context)
{
    // The hash has no order of its own, so first appearances are remembered separately. Documents
    // A, B, A give two records, A's and then B's.
    std::vector<QString> order;
    QHash<QString, Manuscript*> byDocument;
    for (const WritingDocument* document : documents) {
        const auto ensured = ensureManuscriptExists(*document, context);
        if (!ensured)
            return Unexpected(ensured.error());
        const QString key = documentKey(*document);
        if (!byDocument.contains(key))
            order.push_back(key);
        byDocument.insert(key, *ensured);
    }
    std::vector<Manuscript*> result;
    for (const QString& key : order)
        result.push_back(byDocument.value(key));
    return result;
}

// Refreshes an existing record only. A document without one is left alone and reported as success,
// so this can be called for documents that are not books.
ManuscriptLinkingService::Result<void> ManuscriptLinkingService::syncLinkedManuscriptMetadata(
    const WritingDocument& document, store::ModelContext& context, bool saveContext)
{
    const auto found = manuscript(documentKey(document), context);
    if (!found)
        return Unexpected(found.error());
    Manuscript* record = *found;
    if (!record)
        return {};
    bool changed = false;
    if (record->title() != document.title && hasAuthorsTitle(document)) {
        record->title = document.title;
        changed = true;
    }
    if (record->lastEditedAt() != document.lastModified) {
        record->lastEditedAt = document.lastModified;
        changed = true;
    }
    // Without loaded text the stored count stands in for the new one, so the comparison below
    // finds no difference and the count alone triggers no save.
    const qint64 words = knowsItsWords(document) ? wordCount(document.content.string()) : record->currentWordCount();
    if (record->currentWordCount() != words) {
        record->currentWordCount = words;
        changed = true;
    }
    if (!changed)
        return {};
    return saveUnlessBatched(context, saveContext);
}

ManuscriptLinkingService::Result<Manuscript*> ManuscriptLinkingService::attach(const WritingDocument& document,
                                                                               WritingSeries& series,
                                                                               store::ModelContext& context,
                                                                               bool saveContext)
{
    // The ensured book record is saved on its own first: a refusal of the attachment below
    // leaves the document's book in the store, only not yet in the series.
    const auto ensured = ensureManuscriptExists(document, context, saveContext);
    if (!ensured)
        return Unexpected(ensured.error());
    Manuscript* record = *ensured;
    record->series = &series;
    record->seriesId = std::optional<QString>(series.id());
    // A book that already has an order keeps it, so attaching it again does not move it. Otherwise
    // it goes to the end: with orders 1, 2 and 5 present it gets 6, and in a series with no
    // numbered books it gets 1.
    if (!record->seriesOrder()) {
        qint64 highest = 0;
        for (const Manuscript* book : series.manuscripts())
            if (book != record && book->seriesOrder())
                highest = std::max(highest, *book->seriesOrder());
        record->seriesOrder = std::optional<qint64>(highest + 1);
    }
    record->lastEditedAt = document.lastModified;
    series.updatedAt = QDateTime::currentDateTimeUtc();
    if (auto saved = saveUnlessBatched(context, saveContext); !saved)
        return Unexpected(saved.error());
    return record;
}

// The target index counts from 0 and names the final position in the list, while the stored order
// counts from 1. A book that is not in the series changes nothing and is no error.
ManuscriptLinkingService::Result<void> ManuscriptLinkingService::move(Manuscript& manuscript, WritingSeries& series,
                                                                      qint64 targetIndex, store::ModelContext& context,
                                                                      bool saveContext)
{
    auto list = series.orderedManuscripts();
    const auto at = std::find_if(list.begin(), list.end(), [&](const Manuscript* m) { return m->id() == manuscript.id(); });
    if (at == list.end())
        return {};
    const qint64 current = qint64(at - list.begin());
    // A negative index means the front and one past the end means the last place. The list holds
    // at least the found book here, so the upper bound is never below 0.
    const qint64 target = std::clamp<qint64>(targetIndex, 0, qint64(list.size()) - 1);
    // A move to the same place returns before the renumbering, the new series date and the save.
    if (target == current)
        return {};
    // The pointer is taken out first because erasing invalidates the iterator. Moving A to index 2
    // in A, B, C, D leaves B, C, D after the erase and B, C, A, D after the insert.
    Manuscript* moved = *at;
    list.erase(at);
    list.insert(list.begin() + target, moved);
    renumber(list, series);
    series.updatedAt = QDateTime::currentDateTimeUtc();
    return saveUnlessBatched(context, saveContext);
}

// Only the membership ends: the book record itself stays in the store.
ManuscriptLinkingService::Result<void> ManuscriptLinkingService::remove(Manuscript& manuscript, WritingSeries& series,
                                                                        store::ModelContext& context,
                                                                        bool saveContext)
{
    // The remaining books are gathered while the series links are still untouched, then
    // renumbered. Taking the second of three books out turns the third into number 2.
    std::vector<Manuscript*> remaining;
    for (Manuscript* book : series.orderedManuscripts())
        if (book->id() != manuscript.id())
            remaining.push_back(book);
    manuscript.series = nullptr;
    manuscript.seriesId = std::nullopt;
    manuscript.seriesOrder = std::nullopt;
    renumber(remaining, series);
    series.updatedAt = QDateTime::currentDateTimeUtc();
    return saveUnlessBatched(context, saveContext);
}

} // namespace mirefell::story
