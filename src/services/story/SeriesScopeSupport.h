/*
 * Declares the choices of what to show and where to create, their fixed texts, and the static
 * functions that work them out. Callers pass the current document and series ids with the
 * manuscripts to search; an absent id means that no book or no series is current. The usual path
 * is to settle the series id first, then ask for the choices on offer, and test each record with
 * matches.
 */
#pragma once

// Which story-bible records a screen shows for a book, a series, both or neither, where a new
// record may be created, and the labels of those choices. Reads records, never writes them.

#include "platform/RawEnum.h"

#include <QSet>
#include <QString>

#include <optional>
#include <vector>

namespace mirefell {
class Manuscript;
class WritingSeries;
} // namespace mirefell

namespace mirefell::story {

// combined takes in the records of the other two choices; how far it reaches beyond them depends
// on whether a book is open.
enum class SeriesContentFilter { shared, thisBook, combined };
enum class SeriesCreationScope { thisBook, sharedSeries };

} // namespace mirefell::story

namespace mirefell {
// These texts do not depend on the current series, unlike displayTitle, which calls thisBook "This
// Document" when there is no series.
template <>
struct EnumTable<story::SeriesContentFilter> {
    static constexpr EnumCase<story::SeriesContentFilter> cases[] = {
        {story::SeriesContentFilter::shared, "Series Bible"},
        {story::SeriesContentFilter::thisBook, "This Book"},
        {story::SeriesContentFilter::combined, "All Referenced"},
    };
};
// "Series Bible" is also a text of the filter table, so a text identifies a case only together
// with its enum.
template <>
struct EnumTable<story::SeriesCreationScope> {
    static constexpr EnumCase<story::SeriesCreationScope> cases[] = {
        {story::SeriesCreationScope::thisBook, "Only This Book"},
        {story::SeriesCreationScope::sharedSeries, "Series Bible"},
    };
};
} // namespace mirefell

namespace mirefell::story {

using OptionalId = std::optional<QString>;

// Holds no state and cannot be constructed; all its functions are static.
class SeriesScopeSupport {
public:
    SeriesScopeSupport() = delete;

    static OptionalId currentSeriesID(const OptionalId& documentId, const OptionalId& explicitSeriesId,
                                      const std::vector<Manuscript*>& manuscripts);
    static QSet<QString> seriesDocumentIDs(const WritingSeries& series);
    static QSet<QString> seriesDocumentIDs(const OptionalId& seriesId, const std::vector<Manuscript*>& manuscripts);
    // The result points to the series linked from the manuscript, or is null; the caller does not
    // receive ownership.
    static WritingSeries* currentSeries(const OptionalId& documentId, const std::vector<Manuscript*>& manuscripts);
    static bool belongsToSeries(const OptionalId& itemDocumentId, const OptionalId& itemSeriesId,
                                const WritingSeries& series);
    // seriesDocumentIDs is computed by the caller beforehand, so one set can serve a whole list of
    // records.
    static bool matches(const OptionalId& itemDocumentId, const OptionalId& itemSeriesId,
                        const OptionalId& currentDocumentId, const OptionalId& currentSeriesId,
                        const QSet<QString>& seriesDocumentIDs, SeriesContentFilter filter);
    static OptionalId sourceBookTitle(const OptionalId& itemDocumentId, const OptionalId& currentDocumentId,
                                      const std::vector<Manuscript*>& manuscripts);
    static std::vector<SeriesContentFilter> availableFilters(const OptionalId& documentId,
                                                             const OptionalId& currentSeriesId);
    static std::vector<SeriesCreationScope> availableCreationScopes(const OptionalId& documentId,
                                                                    const OptionalId& seriesId);
    // The result is always one of availableCreationScopes for the same ids.
    static SeriesCreationScope initialCreationScope(SeriesCreationScope defaultScope, const OptionalId& documentId,
                                                    const OptionalId& seriesId);
    static QString localScopeLabel(const OptionalId& currentSeriesId);
    static QString localCreationScopeLabel(const OptionalId& seriesId);
    static QString displayTitle(SeriesContentFilter filter, const OptionalId& currentSeriesId);
    static QString displayTitle(SeriesCreationScope scope, const OptionalId& seriesId);
    static bool isDefaultLocalScopeLabel(const QString& label);

    // Whether a manuscript belongs to the series: its stored series id, else its series link.
    static bool manuscriptBelongs(const Manuscript& manuscript, const QString& seriesId);
};

} // namespace mirefell::story
