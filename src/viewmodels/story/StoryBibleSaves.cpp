/*
 * Each write returns nullopt on success or the store's error text, with StoreRollback undoing a
 * failed insert or change and a removal note undoing a failed delete.
 */
#include "viewmodels/story/StoryBibleSaves.h"

#include "platform/store/ModelContext.h"
#include "services/story/StoreRollback.h"

namespace mirefell {

std::optional<QString> StoryBibleSaves::insert(store::ModelContext& context, std::unique_ptr<store::Record> record,
                                               store::Record** inserted)
{
    story::StoreRollback rollback(context);
    store::Record* raw = rollback.inserted(context.insert(std::move(record)));
    // Handed out before the save and set back to null when it fails, so the caller keeps no
    // pointer to a record that was taken out again.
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
    // The record has to be noted before change() runs, or its old values would no longer be there
    // to go back to.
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

} // namespace mirefell
