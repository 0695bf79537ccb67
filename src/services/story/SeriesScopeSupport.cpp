/*
 * Answers scope questions from optional book and series ids and a list of manuscripts supplied by
 * the caller. A book is found by its document id, and its series comes from a stored series id or
 * from a link to the series object; the functions differ in which of the two they consult. matches
 * decides whether one record is shown, and the filter and creation-scope lists offer the choices
 * that fit the same combination of book and series. Nothing is cached, so each call works from its
 * arguments and the records as they are.
 */
#include "services/story/SeriesScopeSupport.h"

#include "models/writing/Manuscript.h"
#include "models/writing/WritingSeries.h"

#include <algorithm>

namespace mirefell::story {

namespace {
// Returns the first match, or null when there is none.
Manuscript* manuscriptOf(const OptionalId& documentId, const std::vector<Manuscript*>& manuscripts)
{
    // Without this check an absent id would equal the absent id of a manuscript that has none, and
    // that manuscript would be returned.
    if (!documentId)
        return nullptr;
    for (Manuscript* manuscript : manuscripts)
        if (manuscript->documentId() == documentId)
            return manuscript;
    return nullptr;
}
} // namespace

// Either sign is enough. A stored id that names another series does not end the test: with stored
// id "s1" and a link to "s2", the manuscript belongs to both.
bool SeriesScopeSupport::manuscriptBelongs(const Manuscript& manuscript, const QString& seriesId)
{
    if (manuscript.seriesId())
        if (*manuscript.seriesId() == seriesId)
            return true;
    const WritingSeries* series = manuscript.series();
    return series && series->id() == seriesId;
}

// The explicit id wins without a look at the book. After it the stored id comes before the link,
// so the manuscript with stored "s1" and a link to "s2" gives "s1".
OptionalId SeriesScopeSupport::currentSeriesID(const OptionalId& documentId, const OptionalId& explicitSeriesId,
                                               const std::vector<Manuscript*>& manuscripts)
{
    if (explicitSeriesId)
        return explicitSeriesId;
    const Manuscript* manuscript = manuscriptOf(documentId, manuscripts);
    if (!manuscript)
        return std::nullopt;
    if (manuscript->seriesId())
        return manuscript->seriesId();
    if (const WritingSeries* series = manuscript->series())
        return series->id();
    return std::nullopt;
}

// Collects from the series' own manuscripts; those without a document id are left out.
QSet<QString> SeriesScopeSupport::seriesDocumentIDs(const WritingSeries& series)
{
    QSet<QString> ids;
    for (const Manuscript* manuscript : series.orderedManuscripts())
        if (manuscript->documentId())
            ids.insert(*manuscript->documentId());
    return ids;
}

// Collects from the given list by manuscriptBelongs, so a book tied to the series by its stored id
// alone counts too. No series gives an empty set.
QSet<QString> SeriesScopeSupport::seriesDocumentIDs(const OptionalId& seriesId,
                                                    const std::vector<Manuscript*>& manuscripts)
{
    QSet<QString> ids;
    if (!seriesId)
        return ids;
    for (const Manuscript* manuscript : manuscripts)
        if (manuscript->documentId() && manuscriptBelongs(*manuscript, *seriesId))
            ids.insert(*manuscript->documentId());
    return ids;
}

// Follows the link only. A manuscript with a stored series id but no link gives null here, while
// currentSeriesID still returns an id.
WritingSeries* SeriesScopeSupport::currentSeries(const OptionalId& documentId,
                                                 const std::vector<Manuscript*>& manuscripts)
{
    const Manuscript* manuscript = manuscriptOf(documentId, manuscripts);
    return manuscript ? manuscript->series() : nullptr;
}

// A record with another series id can still belong through its book. The document set is built
// anew on each call that gets past the first test.
bool SeriesScopeSupport::belongsToSeries(const OptionalId& itemDocumentId, const OptionalId& itemSeriesId,
                                         const WritingSeries& series)
{
    if (itemSeriesId && *itemSeriesId == series.id())
        return true;
    if (!itemDocumentId)
        return false;
    return seriesDocumentIDs(series).contains(*itemDocumentId);
}

// Four situations, by whether a book and a series are current. The document set counts in just one
// of them, a series without a book under the combined filter: a record of book "d2" with no series
// id is shown there if the set has "d2", but not when book "d1" of that series is current.
bool SeriesScopeSupport::matches(const OptionalId& itemDocumentId, const OptionalId& itemSeriesId,
                                 const OptionalId& currentDocumentId, const OptionalId& currentSeriesId,
                                 const QSet<QString>& seriesDocumentIDs, SeriesContentFilter filter)
{
    // Both ids must be present, so two absent ids never count as the same book or series.
    const bool sameBook = itemDocumentId && currentDocumentId && *itemDocumentId == *currentDocumentId;
    const bool sameSeries = currentSeriesId && itemSeriesId && *itemSeriesId == *currentSeriesId;
    if (currentDocumentId) {
        // A book outside a series has only its own records to show, whatever the filter says.
        if (!currentSeriesId)
            return sameBook;
        switch (filter) {
        case SeriesContentFilter::shared: return sameSeries;
        case SeriesContentFilter::thisBook: return sameBook;
        case SeriesContentFilter::combined: return sameBook || sameSeries;
        }
        return false;
    }
    // With neither a book nor a series there is nothing to narrow by, so every record passes.
    if (!currentSeriesId)
        return true;
    switch (filter) {
    case SeriesContentFilter::shared: return sameSeries;
    case SeriesContentFilter::thisBook: return false;
    case SeriesContentFilter::combined:
        return sameSeries || (itemDocumentId && seriesDocumentIDs.contains(*itemDocumentId));
    }
    return false;
}

// Gives a title only for a record from a different book that is in the list. With no current
// document, any listed book is a different one.
OptionalId SeriesScopeSupport::sourceBookTitle(const OptionalId& itemDocumentId, const OptionalId& currentDocumentId,
                                               const std::vector<Manuscript*>& manuscripts)
{
    if (!itemDocumentId)
        return std::nullopt;
    if (currentDocumentId && *currentDocumentId == *itemDocumentId)
        return std::nullopt;
    const Manuscript* manuscript = manuscriptOf(itemDocumentId, manuscripts);
    if (!manuscript)
        return std::nullopt;
    return manuscript->title();
}

std::vector<SeriesContentFilter> SeriesScopeSupport::availableFilters(const OptionalId& documentId,
                                                                      const OptionalId& currentSeriesId)
{
    // thisBook is left out because matches rejects every record for it when a series is open
    // without a book.
    if (!documentId && currentSeriesId)
        return {SeriesContentFilter::shared, SeriesContentFilter::combined};
    return {SeriesContentFilter::shared, SeriesContentFilter::thisBook, SeriesContentFilter::combined};
}

// The list is never empty, which initialCreationScope relies on when it takes the first entry.
std::vector<SeriesCreationScope> SeriesScopeSupport::availableCreationScopes(const OptionalId& documentId,
                                                                             const OptionalId& seriesId)
{
    if (!seriesId)
        return {SeriesCreationScope::thisBook};
    if (documentId)
        return {SeriesCreationScope::thisBook, SeriesCreationScope::sharedSeries};
    return {SeriesCreationScope::sharedSeries};
}

// Keeps the default if it is on offer, else takes the first choice: sharedSeries without a series
// becomes thisBook, and thisBook for a series without a book becomes sharedSeries.
SeriesCreationScope SeriesScopeSupport::initialCreationScope(SeriesCreationScope defaultScope,
                                                             const OptionalId& documentId, const OptionalId& seriesId)
{
    const auto scopes = availableCreationScopes(documentId, seriesId);
    if (std::find(scopes.begin(), scopes.end(), defaultScope) != scopes.end())
        return defaultScope;
    return scopes.front();
}

// The word "Book" is used only within a series; a text standing alone is a "Document".
QString SeriesScopeSupport::localScopeLabel(const OptionalId& currentSeriesId)
{
    return currentSeriesId ? QStringLiteral("This Book") : QStringLiteral("This Document");
}

QString SeriesScopeSupport::localCreationScopeLabel(const OptionalId& seriesId)
{
    return seriesId ? QStringLiteral("Only This Book") : QStringLiteral("Only This Document");
}

// Only the local choice depends on the series; the other two titles are fixed.
QString SeriesScopeSupport::displayTitle(SeriesContentFilter filter, const OptionalId& currentSeriesId)
{
    switch (filter) {
    case SeriesContentFilter::shared: return QStringLiteral("Series Bible");
    case SeriesContentFilter::thisBook: return localScopeLabel(currentSeriesId);
    case SeriesContentFilter::combined: return QStringLiteral("All Referenced");
    }
    return {};
}

QString SeriesScopeSupport::displayTitle(SeriesCreationScope scope, const OptionalId& seriesId)
{
    return scope == SeriesCreationScope::sharedSeries ? QStringLiteral("Series Bible") : localCreationScopeLabel(seriesId);
}

// Must know both texts localScopeLabel can return, so the two change together. The comparison is
// exact, and the "Only This ..." creation labels do not count.
bool SeriesScopeSupport::isDefaultLocalScopeLabel(const QString& label)
{
    return label == QLatin1String("This Document") || label == QLatin1String("This Book");
}

} // namespace mirefell::story
