// The library catalog: documents matched to their manuscripts and grouped by series, with the
// placeholder books of manuscripts whose document is not in the catalog.
#include "services/library/DocumentLibraryCatalogBuild.h"

#include "models/writing/Manuscript.h"
#include "models/writing/WritingSeries.h"
#include "platform/Uuid.h"

#include <QCollator>
#include <QHash>

#include <algorithm>
#include <limits>

namespace mirefell {

namespace {

// Plain collation without the digit handling of the sidebar; it serves here only to settle equal
// dates.
QCollator caseInsensitiveCollator()
{
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    return collator;
}

} // namespace

// Works in stages that depend on each other: index the manuscripts, bind one to each document id,
// make the books, then group and sort them. Null manuscripts and series are skipped. The books
// hold the caller's raw pointers, so those objects must outlive the catalog.
DocumentLibraryCatalog buildDocumentLibraryCatalog(const std::vector<WritingDocument>& documents,
                                                   const std::vector<Manuscript*>& manuscripts,
                                                   const std::vector<WritingSeries*>& series,
                                                   const QSet<QUuid>& excludingDocumentIDs)
{
    // Manuscripts by id: given ones, then each series' books; a later occurrence of an id
    // replaces the earlier object but keeps its place in the visiting order.
    std::vector<Manuscript*> indexed;
    // Holds positions in `indexed`, not pointers, so a repeated id can be overwritten in place
    // while the vector grows.
    QHash<QString, qsizetype> manuscriptSlot;
    const auto gather = [&](Manuscript* manuscript) {
        if (!manuscript)
            return;
        const QString id = manuscript->id();
        const auto slot = manuscriptSlot.constFind(id);
        if (slot != manuscriptSlot.constEnd()) {
            indexed[*slot] = manuscript;
            return;
        }
        manuscriptSlot.insert(id, qsizetype(indexed.size()));
        indexed.push_back(manuscript);
    };
    for (Manuscript* manuscript : manuscripts)
        gather(manuscript);
    for (WritingSeries* entry : series)
        if (entry)
            for (Manuscript* manuscript : entry->orderedManuscripts())
                gather(manuscript);

    QHash<QString, WritingSeries*> seriesById;
    for (WritingSeries* entry : series)
        if (entry && !seriesById.contains(entry->id()))
            seriesById.insert(entry->id(), entry);

    // The direct link wins over the stored id. Null means the manuscript names no series, or names
    // one that is not among those given.
    const auto resolvedSeries = [&seriesById](const Manuscript* manuscript) -> WritingSeries* {
        if (WritingSeries* linked = manuscript->series())
            return linked;
        if (const auto seriesId = manuscript->seriesId())
            return seriesById.value(*seriesId, nullptr);
        return nullptr;
    };

    // One manuscript per document id: a book placed in a series wins over one that is not, and
    // between two placed books the one edited last wins.
    std::vector<Manuscript*> boundOrder;
    QHash<QString, Manuscript*> bound;
    for (Manuscript* manuscript : indexed) {
        const auto documentId = manuscript->documentId();
        if (!documentId)
            continue;
        const auto existing = bound.constFind(*documentId);
        if (existing == bound.constEnd()) {
            bound.insert(*documentId, manuscript);
            boundOrder.push_back(manuscript);
            continue;
        }
        // Taken before the insert below, which overwrites the value the iterator points at; the
        // old pointer is still needed to find its place in `boundOrder`.
        Manuscript* current = *existing;
        const bool laterHasSeries = resolvedSeries(manuscript) != nullptr;
        const bool currentHasSeries = resolvedSeries(current) != nullptr;
        // An unplaced manuscript never replaces another, however recent it is, and equal edit
        // times keep the one met first. With A unplaced and edited today and B placed and edited
        // last week, B is bound in either order.
        const bool replaces = laterHasSeries
                              && (!currentHasSeries || manuscript->lastEditedAt() > current->lastEditedAt());
        if (replaces) {
            bound.insert(*documentId, manuscript);
            // The winner takes over the loser's position, so `boundOrder` keeps one manuscript per
            // document id, in the order the ids were first met.
            std::replace(boundOrder.begin(), boundOrder.end(), current, manuscript);
        }
    }

    std::vector<LibraryDocumentItem> books;
    books.reserve(documents.size());
    QSet<QString> documentIds;
    for (const WritingDocument& document : documents) {
        const QString id = Uuid::canonical(document.id);
        documentIds.insert(id);
        // The lookup compares text, so a manuscript is matched when its document id is written in
        // the same canonical form.
        Manuscript* manuscript = bound.value(id, nullptr);
        books.emplace_back(document, manuscript, manuscript ? resolvedSeries(manuscript) : nullptr);
    }
    for (Manuscript* manuscript : boundOrder) {
        const QString documentId = *manuscript->documentId();
        if (documentIds.contains(documentId))
            continue;
        const auto uuid = Uuid::parse(documentId);
        // The exclusion holds back placeholders only; a document passed in `documents` is listed
        // even when its id is excluded.
        if (!uuid || excludingDocumentIDs.contains(*uuid))
            continue;
        WritingSeries* placed = resolvedSeries(manuscript);
        // Without a document, only a manuscript placed in a known series gets a book; an unplaced
        // one is left out.
        if (!placed)
            continue;
        // The placeholder has no text, but carries the real document id, so it is addressed like
        // the book it stands for.
        WritingDocument placeholder(AttributedString(), manuscript->title());
        placeholder.id = *uuid;
        placeholder.lastModified = manuscript->lastEditedAt();
        books.emplace_back(std::move(placeholder), manuscript, placed);
    }

    const QCollator collator = caseInsensitiveCollator();
    // Newest first, then by title. Books equal in both compare as equivalent, so the stable sorts
    // below keep them in the order they were made.
    const auto byRecency = [&collator](const LibraryDocumentItem& a, const LibraryDocumentItem& b) {
        const QDateTime left = a.lastModified();
        const QDateTime right = b.lastModified();
        if (left != right)
            return left > right;
        return collator.compare(a.title(), b.title()) < 0;
    };

    // Keyed by series id rather than by pointer, so books linked to different objects with the
    // same id end up together.
    QHash<QString, std::vector<LibraryDocumentItem>> groups;
    DocumentLibraryCatalog catalog;
    // Moves the items out, so `books` must not be read after this loop. A book whose series id
    // could not be resolved goes to the standalone ones, even though its isStandalone() answers
    // false.
    for (auto& book : books) {
        if (book.series)
            groups[book.series->id()].push_back(std::move(book));
        else
            catalog.standaloneBooks.push_back(std::move(book));
    }

    std::vector<WritingSeries*> orderedSeries;
    for (WritingSeries* entry : series)
        if (entry)
            orderedSeries.push_back(entry);
    std::stable_sort(orderedSeries.begin(), orderedSeries.end(), [&collator](WritingSeries* a, WritingSeries* b) {
        if (a->updatedAt() != b->updatedAt())
            return a->updatedAt() > b->updatedAt();
        return collator.compare(a->title(), b->title()) < 0;
    });
    // A series without books still gets a section, so it stays visible.
    for (WritingSeries* entry : orderedSeries) {
        LibrarySeriesSection section;
        section.series = entry;
        // The first section of an id takes its books; a repeated id stays empty.
        if (auto group = groups.find(entry->id()); group != groups.end()) {
            section.books = std::move(*group);
            groups.erase(group);
        }
        std::stable_sort(section.books.begin(), section.books.end(),
                         [&byRecency](const LibraryDocumentItem& a, const LibraryDocumentItem& b) {
                             // The position in the series comes first and a missing one goes last:
                             // positions 2, none, 1 become 1, 2, none. Recency decides only
                             // between equal positions or books that have none.
                             const qint64 left = a.seriesOrder().value_or(std::numeric_limits<qint64>::max());
                             const qint64 right = b.seriesOrder().value_or(std::numeric_limits<qint64>::max());
                             if (left != right)
                                 return left < right;
                             return byRecency(a, b);
                         });
        catalog.seriesSections.push_back(std::move(section));
    }
    std::stable_sort(catalog.standaloneBooks.begin(), catalog.standaloneBooks.end(), byRecency);
    return catalog;
}

} // namespace mirefell
