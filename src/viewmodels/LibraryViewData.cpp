/*
 * Loads series and manuscripts, has the library build a catalog from them, and answers the library
 * screen's list, count and badge questions from that catalog. The order is fetch, then update,
 * then reading: a fetch or a new library pointer does not show until update runs, whereas the
 * search text is applied at each call of libraryBooks.
 */
#include "viewmodels/LibraryViewData.h"

#include "models/writing/Manuscript.h"
#include "models/writing/WritingSeries.h"
#include "platform/store/ModelContext.h"
#include "platform/text/TextSearch.h"
#include "services/library/DocumentManager.h"

#include <QCollator>

#include <algorithm>
#include <numeric>

namespace mirefell {

void LibraryViewData::fetch(store::ModelContext& context)
{
    // A failed query empties its list instead of keeping the previous records.
    auto series = context.fetch<WritingSeries>();
    allSeries = series ? *series : std::vector<WritingSeries*>{};
    auto books = context.fetch<Manuscript>();
    manuscripts = books ? *books : std::vector<Manuscript*>{};
}

void LibraryViewData::update()
{
    m_catalog = library ? library->buildLibraryCatalog(manuscripts, allSeries) : DocumentLibraryCatalog{};
}

std::vector<LibraryDocumentItem> LibraryViewData::libraryBooks() const
{
    std::vector<LibraryDocumentItem> all = m_catalog.allBooks();
    std::vector<std::size_t> kept;
    // Titles and dates are read once per entry, not at each comparison. Sorting moves indices into
    // these arrays; entries the search drops keep an empty date that is never compared.
    std::vector<QString> titles(all.size());
    std::vector<QDateTime> dates(all.size());
    for (std::size_t i = 0; i < all.size(); ++i) {
        titles[i] = all[i].title();
        if (!searchQuery.isEmpty() && !localizedCaseInsensitiveContains(titles[i], searchQuery))
            continue;
        dates[i] = all[i].lastModified();
        kept.push_back(i);
    }
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(kept.begin(), kept.end(), [&](std::size_t a, std::size_t b) {
        if (dates[a] == dates[b])
            return collator.compare(titles[a], titles[b]) < 0;
        return dates[a] > dates[b];
    });
    std::vector<LibraryDocumentItem> books;
    books.reserve(kept.size());
    for (std::size_t i : kept)
        books.push_back(all[i]);
    return books;
}

// Counts books, not series: two sections with 3 and 2 books give 5.
qint64 LibraryViewData::seriesCount() const
{
    return std::accumulate(m_catalog.seriesSections.begin(), m_catalog.seriesSections.end(), qint64(0),
                           [](qint64 sum, const LibrarySeriesSection& s) { return sum + qint64(s.books.size()); });
}

LibraryViewData::Badge LibraryViewData::libraryBadge(const LibraryDocumentItem& item)
{
    // A non-empty title wins even without a series id; an id without a usable title ends as "In
    // Series".
    if (const auto title = item.seriesTitle(); title && !title->isEmpty())
        return {BadgeKind::series, QStringLiteral("Series: ") + *title};
    if (!item.seriesId())
        return {BadgeKind::standalone, QStringLiteral("Standalone")};
    return {BadgeKind::inSeries, QStringLiteral("In Series")};
}

} // namespace mirefell
