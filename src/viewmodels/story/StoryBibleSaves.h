#pragma once
// The writes of the story-bible screens outside the transfers (add, edit, delete, pin, verify):
// each saves the shared context and, when the save fails, takes its own change back out of the
// context, so neither the screen nor the next autosave keeps a change the author was told had
// failed. The error text is returned for the screen to show.

#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace mirefell {
namespace store {
class ModelContext;
class Record;
}

namespace StoryBibleSaves {
// Inserts the record and saves; on failure the record is taken out again.
std::optional<QString> insert(store::ModelContext& context, std::unique_ptr<store::Record> record,
                              store::Record** inserted = nullptr);
// Runs `change` on the record and saves; on failure the record's values and links go back.
std::optional<QString> change(store::ModelContext& context, store::Record& record, const std::function<void()>& change);
// Deletes the record (with its cascade) and saves; on failure everything deleted comes back.
std::optional<QString> remove(store::ModelContext& context, store::Record& record);
} // namespace StoryBibleSaves

} // namespace mirefell
