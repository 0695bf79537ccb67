#pragma once
// Which records a worldbuilding record may refer to (a species' ancestor, primary language and
// religion; a language's parent and relatives): a book's record sees its own book and its
// series' bible, never a sibling book; a bible record sees the bible and every book of its
// series; a record with neither sees everything.

#include "models/worldbuilding/WorldbuildingRecord.h"
#include "models/writing/Manuscript.h"
#include "models/writing/WritingSeries.h"
#include "platform/store/ModelContext.h"
#include "services/story/SeriesScopeSupport.h"
#include "viewmodels/worldbuilding/detail/EditBufferSet.h"

#include <QSet>
#include <QString>

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

namespace mirefell::worldbuilding {

// Whether a candidate filed under book `candidateDocumentId` / own series `candidateSeriesId` may
// be referenced from a record of book `documentId` whose series in force is `seriesId`;
// `seriesBooks` are the document ids of that series' books. Two ids match only when both exist.
bool referenceIsInScope(const std::optional<QString>& documentId, const std::optional<QString>& seriesId,
                        const std::optional<QString>& candidateDocumentId,
                        const std::optional<QString>& candidateSeriesId, const QSet<QString>& seriesBooks);

// Id and name of every record of kind C that `from` may refer to, by name (Unicode scalar order
// of the composed names); `from` itself is never offered.
template <class C, class From>
std::vector<std::pair<QString, QString>> referenceOptions(store::ModelContext& context, const From& from)
{
    std::vector<Manuscript*> manuscripts = context.fetch<Manuscript>().valueOr(std::vector<Manuscript*>{});
    const std::optional<QString> documentId = from.documentId();
    const WritingSeries* ownSeries = from.series();
    const std::optional<QString> ownSeriesId = ownSeries ? std::optional<QString>(ownSeries->id()) : std::nullopt;
    const std::optional<QString> seriesId = story::SeriesScopeSupport::currentSeriesID(documentId, ownSeriesId, manuscripts);
    const QSet<QString> seriesBooks =
        !documentId && seriesId ? story::SeriesScopeSupport::seriesDocumentIDs(seriesId, manuscripts) : QSet<QString>{};
    std::vector<C*> records = context.fetch<C>().valueOr(std::vector<C*>{});
    std::vector<std::pair<QString, QString>> options;
    std::vector<std::pair<QString, std::size_t>> keys; // composed name, position in `options`
    for (const C* record : records) {
        if (record->id() == from.id())
            continue;
        const WritingSeries* series = record->series();
        if (!referenceIsInScope(documentId, seriesId, record->documentId(),
                                series ? std::optional<QString>(series->id()) : std::nullopt, seriesBooks))
            continue;
        keys.emplace_back(record->name().normalized(QString::NormalizationForm_C), options.size());
        options.emplace_back(record->id(), record->name());
    }
    std::stable_sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return scalarLess(a.first, b.first); });
    std::vector<std::pair<QString, QString>> sorted;
    sorted.reserve(options.size());
    for (const auto& key : keys)
        sorted.push_back(std::move(options[key.second]));
    return sorted;
}

} // namespace mirefell::worldbuilding
