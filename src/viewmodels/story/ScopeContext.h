#pragma once
// Where a story-bible screen stands: the book and series it was opened for, the series in force,
// that book's manuscript, the series' books in reading order, which records the screen shows for
// a scope filter, the label of a record's provenance and the scope a new record is created in.
//
// Worked out once from the store (build()) and kept as a value; a screen builds a new one when
// the store reports a save, never per paint. Every story-bible screen (characters,
// relationships, timeline, worldbuilding, species) shares this one rule set:
//
//   screen document | series in force | shared          | thisBook     | combined
//   ----------------+-----------------+-----------------+--------------+------------------------------
//   none            | none            | every record    | every record | every record
//   none            | S               | series is S     | none         | series is S or a book of S
//   D               | none            | document is D   | document is D| document is D
//   D               | S               | series is S     | document is D| series is S or document is D
//
// A record "is in a book of S" when its document id is the document id of a book of S (by the
// book's stored series id or its series link).

#include "services/story/SeriesScopeSupport.h"

#include <QSet>
#include <QString>

#include <optional>
#include <vector>

namespace mirefell {
class Manuscript;
class WritingSeries;
namespace store {
class ModelContext;
}

class ScopeContext {
public:
    using OptionalId = std::optional<QString>;
    using Filter = story::SeriesContentFilter;
    using CreationScope = story::SeriesCreationScope;
    // Which series id is in force. `storedSeries`: only the id of a series the store holds (an
    // id nothing names leaves the screen without a series, as a library-wide one). `givenId`:
    // the id given, else the book's series id, whether or not a series record carries it, so a
    // screen on a series that was deleted still narrows to that id's bible and books.
    enum class SeriesRule { storedSeries, givenId };

    // The ids of a tool window's scope key ("__all_documents__", "document:D|series:S", a bare id).
    static ScopeContext::OptionalId documentIdOfScopeKey(const QString& key);
    static ScopeContext::OptionalId seriesIdOfScopeKey(const QString& key);

    // The series in force: the series named by `seriesId` when given (the book's own series is
    // then not consulted); otherwise the series of the book whose document id is `documentId`
    // (its stored series id, else its series link). An id is looked up among the series, then
    // through the books that name it; an id nothing names gives no series record, and under
    // `storedSeries` no series id in force either.
    static ScopeContext build(store::ModelContext& context, const OptionalId& documentId, const OptionalId& seriesId,
                              SeriesRule rule = SeriesRule::storedSeries);
    // The same from lists already fetched (benchmarks, tests).
    static ScopeContext build(const std::vector<WritingSeries*>& allSeries, const std::vector<Manuscript*>& manuscripts,
                              const OptionalId& documentId, const OptionalId& seriesId,
                              SeriesRule rule = SeriesRule::storedSeries);

    const OptionalId& documentId() const { return m_documentId; }
    // The series record in force; none when no series record carries the id in force.
    WritingSeries* currentSeries() const { return m_series; }
    // The series id in force, which every scope rule, label and choice below compares with.
    const OptionalId& currentSeriesId() const { return m_seriesIdInForce; }
    Manuscript* currentBook() const { return m_book; }
    // The books of the series in force by seriesOrder (missing last), then title (localized,
    // case-insensitive); empty without a series.
    const std::vector<Manuscript*>& seriesManuscripts() const { return m_seriesBooks; }
    // The series' books that can receive records (those with a document id), in the same order.
    std::vector<Manuscript*> pickableBooks() const;
    const std::vector<Manuscript*>& manuscripts() const { return m_manuscripts; }

    // All three filters with a document id or without a series; else shared and combined.
    std::vector<Filter> availableFilters() const;
    // "Series Bible", "This Book" (with a series in force) or "This Document", "All Referenced".
    QString filterLabel(Filter filter) const;
    // A series window (no document) left on thisBook shows combined instead.
    Filter normalizedFilter(Filter filter) const;

    // Whether a record with these scope ids is shown under the filter (the table above).
    bool isVisible(const OptionalId& itemDocumentId, const OptionalId& itemSeriesId, Filter filter) const;
    bool isInSeriesBible(const OptionalId& itemSeriesId) const;

    // A row's provenance: "Series Bible" for a record of the series in force; without a screen
    // document and with a series, the title of the record's book when one is found; otherwise
    // "This Book" with a series in force, else "This Document".
    QString scopeLabel(const OptionalId& itemDocumentId, const OptionalId& itemSeriesId) const;
    // The provenance of a record as the relationship screens show it: nothing without a series;
    // "Series Bible"; else the title of another book the record comes from, or nothing.
    OptionalId sourceLabel(const OptionalId& itemDocumentId, const OptionalId& itemSeriesId) const;

    // Where a sheet creates a record: the series bible when the screen has no document but a
    // series id, or shows the series bible only; else this book.
    CreationScope defaultCreationScope(Filter filter) const;

private:
    OptionalId m_documentId;
    OptionalId m_seriesId;
    OptionalId m_seriesIdInForce;
    WritingSeries* m_series = nullptr;
    Manuscript* m_book = nullptr;
    std::vector<Manuscript*> m_manuscripts;
    std::vector<Manuscript*> m_seriesBooks;
    QSet<QString> m_seriesDocumentIds;
};

} // namespace mirefell
