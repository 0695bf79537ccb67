/*
 * Fits entity profiles to the shared scope transfer engine. The traits tell the engine what counts
 * as a conflict, how to move a profile and how to copy one, and the service methods pass their
 * arguments to an engine built for each call, so no engine state carries over between calls.
 */
#include "services/story/EntityProfileScopeTransferService.h"

#include "services/story/ScopeTransferEngine.h"

namespace mirefell::story {

namespace detail {

// The specialisation must stand before the first use of the engine with EntityProfile, or the
// compiler would already have picked the general template.
template <>
struct TransferTraits<EntityProfile> : LabelledTraits<EntityProfile, &EntityProfile::name> {
    // A profile conflicts only with one of the same stored type text.
    static bool sameRecord(const EntityProfile& candidate, const EntityProfile& profile, const QString& key)
    {
        // Only the candidate's name is normalized here, so key must arrive normalized. A character
        // and a location both named Ash do not conflict.
        return candidate.typeRaw() == profile.typeRaw() && normalizedScopeLabel(candidate.name()) == key;
    }
    static void assign(const Destination& destination, EntityProfile& profile)
    {
        // All three links are set together, so a moved profile keeps none from its former scope.
        profile.documentId = destination.documentId();
        profile.manuscript = destination.book();
        profile.series = destination.series();
    }
    static ScopeTransferResult<std::unique_ptr<EntityProfile>> makeCopy(const EntityProfile& source,
                                                                       const Destination& destination)
    {
        return EntityProfileScopeTransferService::makeProfileCopy(source, destination);
    }
};

} // namespace detail

using Engine = detail::ScopeTransferEngine<EntityProfile>;

// The mode is left unnamed because the preview does not depend on it.
ScopeTransferResult<WorldbuildingScopeTransferPreview> EntityProfileScopeTransferService::previewTransfer(
    const EntityProfile& profile, WorldbuildingScopeTransferMode, const WorldbuildingScopeTransferDestination& to) const
{
    return Engine(modelContext).preview(profile, to);
}

ScopeTransferResult<EntityProfile*> EntityProfileScopeTransferService::transfer(
    EntityProfile& profile, WorldbuildingScopeTransferMode mode, const WorldbuildingScopeTransferDestination& to,
    WorldbuildingScopeTransferConflictResolution conflictResolution) const
{
    return Engine(modelContext).transfer(profile, mode, to, conflictResolution);
}

ScopeTransferResult<std::vector<EntityProfile*>> EntityProfileScopeTransferService::transferAll(
    const std::vector<EntityProfile*>& profiles, WorldbuildingScopeTransferMode mode,
    const WorldbuildingScopeTransferDestination& to, WorldbuildingScopeTransferConflictResolution conflictResolution) const
{
    return Engine(modelContext).transferAll(profiles, mode, to, conflictResolution);
}

std::unique_ptr<EntityProfile> EntityProfileScopeTransferService::makeProfileCopy(
    const EntityProfile& source, const WorldbuildingScopeTransferDestination& to)
{
    // Every stored value as stored (sections and lists byte for byte); the type through its typed
    // view, so a type text that names no kind becomes "character".
    auto copy = detail::freshCopy(source, to);
    copy->typeRaw = toRaw(source.type());
    copy->series = to.series();
    copy->manuscript = to.book();
    return copy;
}

} // namespace mirefell::story
