#pragma once
// Deletes every record that belongs to a document when the document itself is deleted: its
// entity profiles, timeline events, manuscripts, workspace notes, story-structure plans,
// workspace assets, worldbuilding records of every kind with their connections, and its
// editor-score history. All of them go in one save, or none; the assets' files are removed only
// once that save has succeeded.

#include "platform/Expected.h"

#include <QString>

namespace mirefell {

class WorkspaceAssetStore;
namespace store {
class ModelContext;
}

// On failure nothing is written and the store's message is returned (the deletions stay pending
// in the context, as after every failed save).
Expected<void, QString> deleteDocumentRecords(store::ModelContext& context, const QString& documentId,
                                              const WorkspaceAssetStore& assets);

} // namespace mirefell
