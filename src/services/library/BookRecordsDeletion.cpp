/*
 * Gathers every record tied to one document id, across all the record kinds listed, and removes
 * them in a single save. The work runs in a fixed order: each kind is fetched into one list of
 * pointers, edits already pending in the context are saved, the gathered records are removed, and
 * a second save makes the removal final. Asset files are handed to the callback only after that
 * second save. Each failing step returns the store's message at once, so a failed fetch ends the
 * call before anything has been removed.
 */
#include "services/library/BookRecordsDeletion.h"

#include "models/editor/EditorScoreHistory.h"
#include "models/story/EntityProfile.h"
#include "models/story/StoryStructurePlan.h"
#include "models/story/TimelineEvent.h"
#include "models/workspace/WorkspaceAsset.h"
#include "models/workspace/WorkspaceNote.h"
#include "models/worldbuilding/Culture.h"
#include "models/worldbuilding/Faction.h"
#include "models/worldbuilding/GeographicRegion.h"
#include "models/worldbuilding/HistoricalEra.h"
#include "models/worldbuilding/Language.h"
#include "models/worldbuilding/MagicSystem.h"
#include "models/worldbuilding/Religion.h"
#include "models/worldbuilding/Species.h"
#include "models/worldbuilding/Technology.h"
#include "models/worldbuilding/WorldLore.h"
#include "models/worldbuilding/WorldSetting.h"
#include "models/worldbuilding/WorldbuildingConnection.h"
#include "models/writing/Manuscript.h"
#include "platform/Uuid.h"
#include "platform/store/ModelContext.h"

#include <QDir>
#include <QFile>

namespace mirefell {

namespace {

// Appends the records of one kind whose documentId equals the given one, as base-class pointers,
// so that a single list can hold every kind. Nothing is removed here. On a failed fetch the
// store's description goes into `error` and `doomed` stays as it was.
template <class T>
bool collectBookRecords(store::ModelContext& context, const QString& documentId, std::vector<store::Record*>& doomed, QString& error)
{
    auto fetched = context.fetch<T>([&](const T& record) { return record.documentId() == documentId; });
    if (!fetched) {
        error = fetched.error().description();
        return false;
    }
    doomed.insert(doomed.end(), fetched->begin(), fetched->end());
    return true;
}

} // namespace

Expected<void, QString> deleteBookRecords(store::ModelContext& context, const QString& documentId,
                                          const std::function<void(const WorkspaceAsset&)>& deleteAssetFiles)
{
    // Without this test an empty id would match, and so delete, every record whose own documentId
    // is empty. It counts as success with nothing to do.
    if (documentId.isEmpty())
        return {};
    std::vector<store::Record*> doomed;
    QString error;
    // The && chain stops at the first fetch that fails, so `error` holds the message of that one
    // and the later kinds are not fetched.
    const bool fetched = collectBookRecords<EntityProfile>(context, documentId, doomed, error)
                         && collectBookRecords<TimelineEvent>(context, documentId, doomed, error)
                         && collectBookRecords<Manuscript>(context, documentId, doomed, error)
                         && collectBookRecords<WorkspaceNote>(context, documentId, doomed, error)
                         && collectBookRecords<StoryStructurePlan>(context, documentId, doomed, error)
                         && collectBookRecords<MagicSystem>(context, documentId, doomed, error)
                         && collectBookRecords<Culture>(context, documentId, doomed, error)
                         && collectBookRecords<Religion>(context, documentId, doomed, error)
                         && collectBookRecords<Faction>(context, documentId, doomed, error)
                         && collectBookRecords<GeographicRegion>(context, documentId, doomed, error)
                         && collectBookRecords<HistoricalEra>(context, documentId, doomed, error)
                         && collectBookRecords<Technology>(context, documentId, doomed, error)
                         && collectBookRecords<WorldLore>(context, documentId, doomed, error)
                         && collectBookRecords<Language>(context, documentId, doomed, error)
                         && collectBookRecords<Species>(context, documentId, doomed, error)
                         && collectBookRecords<WorldSetting>(context, documentId, doomed, error)
                         && collectBookRecords<WorldbuildingConnection>(context, documentId, doomed, error);
    if (!fetched)
        return Unexpected(error);
    // The score history names its document by a UUID: matched as one (any letter case), and
    // left alone when the text given is no UUID.
    if (const auto uuid = Uuid::parseExact(documentId)) {
        auto scores = context.fetch<EditorScoreHistory>([&](const EditorScoreHistory& record) {
            const auto& named = record.documentId();
            // The id of a score record is optional. A record without one never matches, and
            // neither does one whose text does not parse, because an empty result differs from the
            // parsed `uuid`.
            return named && Uuid::parseExact(*named) == uuid;
        });
        if (!scores)
            return Unexpected(scores.error().description());
        doomed.insert(doomed.end(), scores->begin(), scores->end());
    }
    // Kept in a list of their own type as well, because the file callback at the end needs
    // WorkspaceAsset and not the base record.
    auto assets = context.fetch<WorkspaceAsset>([&](const WorkspaceAsset& a) { return a.documentId() == documentId; });
    if (!assets)
        return Unexpected(assets.error().description());
    // This comes after the last fetch, so a fetch that fails returns with the caller's pending
    // edits still unwritten.
    if (context.hasChanges()) {
        // Unrelated pending edits would ride along; write them first so the deletion stands alone.
        if (auto saved = context.save(); !saved)
            return Unexpected(saved.error().description());
    }
    for (WorkspaceAsset* asset : *assets)
        doomed.push_back(asset);
    // Records already marked as deleted are passed over, so none is removed twice.
    for (store::Record* record : doomed)
        if (!record->isDeleted())
            context.remove(record);
    if (auto saved = context.save(); !saved)
        return Unexpected(saved.error().description());
    // The deleted records keep their values, so their files go once the deletion stands.
    if (deleteAssetFiles)
        for (WorkspaceAsset* asset : *assets)
            deleteAssetFiles(*asset);
    return {};
}

} // namespace mirefell
