/*
 * Supplies the relationship side of a shared transfer engine: how one is labelled, compared, given
 * a new scope and copied. The member functions build an engine over the model context for the call
 * and pass their arguments on. The engine works on relationships through the traits
 * specialization, which leads back to the static functions here. Those functions use no model
 * context, so they can be called on their own.
 */
#include "services/story/EntityRelationshipScopeTransferService.h"

#include "services/story/ScopeTransferEngine.h"

namespace mirefell::story {

namespace {

// An absent custom type stays absent instead of becoming empty text, so a relationship without one
// does not match a relationship whose custom type is an empty string.
std::optional<QString> normalizedCustomType(const EntityRelationship& relationship)
{
    const auto& custom = relationship.customType();
    return custom ? std::optional<QString>(normalizedScopeLabel(*custom)) : std::nullopt;
}

} // namespace

namespace detail {

// This specialization has to stand before the first use of the engine for relationships; C++ does
// not allow specializing a template after it has been instantiated for the same type.
template <>
struct TransferTraits<EntityRelationship> {
    static QString label(const EntityRelationship& relationship)
    {
        return EntityRelationshipScopeTransferService::label(relationship);
    }
    // A relationship has no name: the search always runs.
    static std::optional<QString> searchKey(const EntityRelationship&) { return QString(); }
    // The last parameter is the search key, which is empty for relationships, so the comparison
    // rests on the two records alone.
    static bool sameRecord(const EntityRelationship& candidate, const EntityRelationship& relationship, const QString&)
    {
        return EntityRelationshipScopeTransferService::matchesDuplicateSemantics(candidate, relationship);
    }
    // Both scope fields are written together from the destination, so nothing of the previous
    // scope remains beside the new one.
    static void assign(const Destination& destination, EntityRelationship& relationship)
    {
        relationship.documentId = destination.documentId();
        relationship.series = destination.series();
    }
    static ScopeTransferResult<std::unique_ptr<EntityRelationship>> makeCopy(const EntityRelationship& source,
                                                                            const Destination& destination)
    {
        return EntityRelationshipScopeTransferService::makeRelationshipCopy(source, destination);
    }
};

} // namespace detail

using RelationshipEngine = detail::ScopeTransferEngine<EntityRelationship>;

QString EntityRelationshipScopeTransferService::label(const EntityRelationship& relationship)
{
    return relationship.sourceName() + QStringLiteral(" → ") + relationship.targetName();
}

// Description, confidence, chapters, verification and the bidirectional flag take no part:
// relationships that differ only there still count as duplicates.
bool EntityRelationshipScopeTransferService::matchesDuplicateSemantics(const EntityRelationship& a,
                                                                       const EntityRelationship& b)
{
    const EntityProfile* as = a.sourceProfile();
    const EntityProfile* at = a.targetProfile();
    const EntityProfile* bs = b.sourceProfile();
    const EntityProfile* bt = b.targetProfile();
    // With an end missing there is no id to compare, so such a relationship matches nothing, not
    // even itself.
    if (!as || !at || !bs || !bt)
        return false;
    // Ends are compared by id and in both directions. If a links p1 to p2 and b links p2 to p1,
    // the first half fails and the second holds, so the ends are the same.
    const bool sameEnds = (as->id() == bs->id() && at->id() == bt->id()) || (as->id() == bt->id() && at->id() == bs->id());
    // The custom type counts for every type: a relationship keeps the custom text it had
    // before its type was changed, and two that differ there are not the same relationship.
    return sameEnds && a.relationshipTypeRaw() == b.relationshipTypeRaw()
        && normalizedCustomType(a) == normalizedCustomType(b);
}

ScopeTransferResult<std::unique_ptr<EntityRelationship>> EntityRelationshipScopeTransferService::makeRelationshipCopy(
    const EntityRelationship& source, const WorldbuildingScopeTransferDestination& to)
{
    // Checked before anything is built, so a refused copy leaves no half-made record behind.
    if (!source.sourceProfile() || !source.targetProfile())
        return Unexpected(detail::failure(EntityRelationshipScopeTransferError::missingEndpointProfile));
    auto copy = std::make_unique<EntityRelationship>(source.sourceProfile(), source.targetProfile(),
                                                     source.relationshipType(), source.customType(),
                                                     source.relationshipDescription(), source.bidirectional(),
                                                     source.confidence(), to.documentId());
    // These fields are not constructor arguments and are carried over by hand. A field added to
    // the relationship model has to be added here or in the call above, or copies will lack it.
    copy->startChapter = source.startChapter();
    copy->endChapter = source.endChapter();
    copy->isVerified = source.isVerified();
    copy->series = to.series();
    return copy;
}

// The mode is left unnamed because it does not influence the preview: a move and a copy to the
// same destination get the same answer.
ScopeTransferResult<WorldbuildingScopeTransferPreview> EntityRelationshipScopeTransferService::previewTransfer(
    const EntityRelationship& relationship, WorldbuildingScopeTransferMode,
    const WorldbuildingScopeTransferDestination& to) const
{
    return RelationshipEngine(modelContext).preview(relationship, to);
}

ScopeTransferResult<EntityRelationship*> EntityRelationshipScopeTransferService::transfer(
    EntityRelationship& relationship, WorldbuildingScopeTransferMode mode, const WorldbuildingScopeTransferDestination& to,
    WorldbuildingScopeTransferConflictResolution conflictResolution) const
{
    return RelationshipEngine(modelContext).transfer(relationship, mode, to, conflictResolution);
}

// The whole list goes to the engine in one call; looping over transfer instead would save once per
// relationship and lose the all-or-nothing result.
ScopeTransferResult<std::vector<EntityRelationship*>> EntityRelationshipScopeTransferService::transferAll(
    const std::vector<EntityRelationship*>& relationships, WorldbuildingScopeTransferMode mode,
    const WorldbuildingScopeTransferDestination& to, WorldbuildingScopeTransferConflictResolution conflictResolution) const
{
    return RelationshipEngine(modelContext).transferAll(relationships, mode, to, conflictResolution);
}

} // namespace mirefell::story
