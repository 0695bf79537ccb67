#include "services/story/SeriesWorkspaceDeletion.h"

#include "models/story/EntityProfile.h"
#include "models/story/EntityRelationship.h"
#include "models/story/TimelineEvent.h"
#include "models/workspace/WorkspaceAsset.h"
#include "models/writing/Manuscript.h"
#include "models/writing/WritingSeries.h"
#include "platform/store/ModelContext.h"
#include "services/assets/WorkspaceAssetStore.h"

#include <QFile>

namespace mirefell {

namespace {

template <class List>
void removeAll(store::ModelContext& context, List& list)
{
    for (auto* record : list.get())
        if (!record->isDeleted())
            context.remove(record);
}

} // namespace

Expected<void, QString> deleteSeriesWorkspace(store::ModelContext& context, WritingSeries& series, const WorkspaceAssetStore& assetStore)
{
    if (context.hasChanges()) {
        // Unrelated pending edits would ride along; write them first so the deletion stands alone.
        if (auto saved = context.save(); !saved)
            return Unexpected(saved.error().description());
    }
    const QString seriesId = series.id();
    for (Manuscript* book : series.manuscripts.get()) {
        book->series = nullptr;
        book->seriesId = std::nullopt;
        book->seriesOrder = std::nullopt;
    }
    removeAll(context, series.sharedProfiles);
    removeAll(context, series.sharedWorldSettings);
    removeAll(context, series.sharedMagicSystems);
    removeAll(context, series.sharedCultures);
    removeAll(context, series.sharedReligions);
    removeAll(context, series.sharedFactions);
    removeAll(context, series.sharedRegions);
    removeAll(context, series.sharedHistoricalEras);
    removeAll(context, series.sharedTechnology);
    removeAll(context, series.sharedLoreEntries);
    removeAll(context, series.sharedLanguages);
    removeAll(context, series.sharedSpecies);
    removeAll(context, series.sharedConnections);
    removeAll(context, series.sharedTimelineEvents);
    removeAll(context, series.sharedEntityRelationships);

    // The series' files go first, then their records; a fetch that fails skips only this step.
    if (auto assets = context.fetch<WorkspaceAsset>([&](const WorkspaceAsset& a) { return a.seriesId() == seriesId; })) {
        // A file that is already gone (or cannot be removed) does not stop the deletion.
        assetStore.deleteFiles(*assets);
        for (WorkspaceAsset* asset : *assets)
            context.remove(asset);
    }
    context.remove(&series);
    if (auto saved = context.save(); !saved)
        return Unexpected(saved.error().description());
    return {};
}

} // namespace mirefell
