#pragma once
// Deletes every record that belongs to a book when its document is deleted: its entity
// profiles, timeline events, manuscripts, workspace notes, story-structure plans, workspace
// assets, worldbuilding records of every kind with their connections, and its editor-score
// history (matched by the id as a UUID, so only when `documentId` is one). All of them go in
// one save, or none; the assets' files are handed to `deleteAssetFiles` only once that save has
// succeeded (the records keep their values).

#include "platform/Expected.h"

#include <QString>

#include <functional>

namespace mirefell {

class WorkspaceAsset;
namespace store {
class ModelContext;
}

// On failure nothing is written and the store's message is returned (the deletions stay pending
// in the context, as after every failed save).
Expected<void, QString> deleteBookRecords(store::ModelContext& context, const QString& documentId,
                                          const std::function<void(const WorkspaceAsset&)>& deleteAssetFiles);

} // namespace mirefell
