#include "viewmodels/story/StoryBibleSaves.h"

#include "models/worldbuilding/WorldbuildingConnection.h"
#include "platform/store/ModelContext.h"
#include "services/story/StoreRollback.h"

#include <QSet>

namespace mirefell {

std::optional<QString> StoryBibleSaves::insert(store::ModelContext& context, std::unique_ptr<store::Record> record,
                                               store::Record** inserted)
{
    story::StoreRollback rollback(context);
    store::Record* raw = rollback.inserted(context.insert(std::move(record)));
    if (inserted)
        *inserted = raw;
    if (const auto saved = rollback.save(); !saved) {
        if (inserted)
            *inserted = nullptr;
        return saved.error().description();
    }
    return std::nullopt;
}

std::optional<QString> StoryBibleSaves::change(store::ModelContext& context, store::Record& record,
                                               const std::function<void()>& change)
{
    story::StoreRollback rollback(context);
    rollback.keep(&record);
    change();
    if (const auto saved = rollback.save(); !saved)
        return saved.error().description();
    return std::nullopt;
}

std::optional<QString> StoryBibleSaves::remove(store::ModelContext& context, store::Record& record)
{
    const auto note = context.removeNoting(&record);
    if (const auto saved = context.save(); !saved) {
        context.undoRemoval(note);
        return saved.error().description();
    }
    return std::nullopt;
}

std::optional<QString> StoryBibleSaves::removeWorldbuilding(store::ModelContext& context,
                                                            const std::vector<store::Record*>& records)
{
    QSet<QString> ids;
    for (const store::Record* record : records)
        ids.insert(record->id());
    auto connections = context.fetch<WorldbuildingConnection>([&](const WorldbuildingConnection& connection) {
        return ids.contains(connection.sourceId()) || ids.contains(connection.targetId());
    });
    if (!connections)
        return connections.error().description();
    std::vector<store::ModelContext::RemovalNote> notes;
    auto removeOne = [&](store::Record* record) {
        if (!record->isDeleted())
            notes.push_back(context.removeNoting(record));
    };
    for (store::Record* record : records)
        removeOne(record);
    for (WorldbuildingConnection* connection : *connections)
        removeOne(connection);
    if (const auto saved = context.save(); !saved) {
        // Undo in reverse so a record removed by an earlier cascade returns before its dependants.
        for (auto it = notes.rbegin(); it != notes.rend(); ++it)
            context.undoRemoval(*it);
        return saved.error().description();
    }
    return std::nullopt;
}

} // namespace mirefell
