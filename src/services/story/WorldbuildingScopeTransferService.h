#pragma once

// Moves or copies one worldbuilding record of any of the eleven kinds (world settings, magic
// systems, cultures, religions, factions, regions, eras, technologies, lore, languages, species)
// between a book and a series bible, after a preview that reports a same-named record of that
// kind already listed in the destination. A copy is a plain new record with the source's whole
// content, a new id and dates, and the destination's scope; the links it carries are not
// re-pointed. A transfer that changes something is written in one save; a batch in one save for
// all of it. A failure leaves every record as it was.

#include "services/story/WorldbuildingScopeTransfer.h"

#include <memory>
#include <vector>

namespace mirefell {
class Culture;
class Faction;
class GeographicRegion;
class HistoricalEra;
class Language;
class MagicSystem;
class Religion;
class Species;
class Technology;
class WorldLore;
class WorldSetting;
namespace store { class ModelContext; }
} // namespace mirefell

namespace mirefell::story {

class WorldbuildingScopeTransferService {
public:
    explicit WorldbuildingScopeTransferService(store::ModelContext& context) : modelContext(context) {}

    // T is one of the eleven worldbuilding record types.
    template <class T>
    ScopeTransferResult<WorldbuildingScopeTransferPreview> previewTransfer(const T& record,
                                                                           WorldbuildingScopeTransferMode mode,
                                                                           const WorldbuildingScopeTransferDestination& to) const;
    // The record itself (no-op or move), the inserted copy, or null when a conflict was kept.
    template <class T>
    ScopeTransferResult<T*> transfer(T& record, WorldbuildingScopeTransferMode mode,
                                     const WorldbuildingScopeTransferDestination& to,
                                     WorldbuildingScopeTransferConflictResolution conflictResolution) const;
    // Each record transferred in turn and all written in one save; any failure undoes the batch.
    template <class T>
    ScopeTransferResult<std::vector<T*>> transferAll(const std::vector<T*>& records, WorldbuildingScopeTransferMode mode,
                                                     const WorldbuildingScopeTransferDestination& to,
                                                     WorldbuildingScopeTransferConflictResolution conflictResolution) const;
    // The copy a transfer in copy mode inserts: not inserted here.
    template <class T>
    static std::unique_ptr<T> makeCopy(const T& source, const WorldbuildingScopeTransferDestination& to);

    store::ModelContext& modelContext;
};

} // namespace mirefell::story
