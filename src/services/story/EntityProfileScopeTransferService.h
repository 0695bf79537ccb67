#pragma once

// Moves or copies an entity profile between a book and a series bible after a preview that
// reports a profile of the same stored type and name already listed in the destination. A move
// and a copy also set the profile's link to the book record. A copy carries the profile's
// sections, lists and flags as stored (ids inside them are not rewritten here) and takes part in
// no relationship. One save per transfer, one per batch; a failure leaves every profile as it was.

#include "services/story/WorldbuildingScopeTransfer.h"

#include <memory>
#include <vector>

namespace mirefell {
class EntityProfile;
namespace store { class ModelContext; }
} // namespace mirefell

namespace mirefell::story {

class EntityProfileScopeTransferService {
public:
    explicit EntityProfileScopeTransferService(store::ModelContext& context) : modelContext(context) {}

    ScopeTransferResult<WorldbuildingScopeTransferPreview> previewTransfer(
        const EntityProfile& profile, WorldbuildingScopeTransferMode mode,
        const WorldbuildingScopeTransferDestination& to) const;
    ScopeTransferResult<EntityProfile*> transfer(EntityProfile& profile, WorldbuildingScopeTransferMode mode,
                                                 const WorldbuildingScopeTransferDestination& to,
                                                 WorldbuildingScopeTransferConflictResolution conflictResolution) const;
    ScopeTransferResult<std::vector<EntityProfile*>> transferAll(
        const std::vector<EntityProfile*>& profiles, WorldbuildingScopeTransferMode mode,
        const WorldbuildingScopeTransferDestination& to,
        WorldbuildingScopeTransferConflictResolution conflictResolution) const;
    static std::unique_ptr<EntityProfile> makeProfileCopy(const EntityProfile& source,
                                                          const WorldbuildingScopeTransferDestination& to);

    store::ModelContext& modelContext;
};

} // namespace mirefell::story
