#pragma once
// Deletes a series with its series bible and its series assets while keeping its books: every
// book loses its link to the series and its reading-order place, every shared story-bible record
// and every asset scoped to the series goes, and the series record itself goes, all in one save.
// The assets' files are removed only once that save has succeeded, so a failed save leaves the
// store and the files as they were.

#include "platform/Expected.h"

#include <QString>

namespace mirefell {

class WorkspaceAssetStore;
class WritingSeries;

namespace store {
class ModelContext;
}

// The assets' files are removed through `assets`. On failure nothing is
// written and the store's message is returned (the changes stay pending, as after every failed
// save).
Expected<void, QString> deleteSeriesWorkspace(store::ModelContext& context, WritingSeries& series,
                                              const WorkspaceAssetStore& assets);

} // namespace mirefell
