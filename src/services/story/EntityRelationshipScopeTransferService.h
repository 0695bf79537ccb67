#pragma once

// Moves or copies a relationship between a book and a series bible after a preview that reports
// the same relationship (the same two profiles in either direction, the same type, and for a
// custom type the same custom text) already listed in the destination. Relationships are labelled
// "Source → Target". Neither a move nor a copy changes the scope of the two linked profiles; a
// copy links the same two profile records and needs both. One save per transfer, one per batch;
// a failure leaves every relationship as it was.

#include "services/story/WorldbuildingScopeTransfer.h"

#include <memory>
#include <vector>

namespace mirefell {
class EntityRelationship;
namespace store { class ModelContext; }
} // namespace mirefell

namespace mirefell::story {

class EntityRelationshipScopeTransferService {
public:
    explicit EntityRelationshipScopeTransferService(store::ModelContext& context) : modelContext(context) {}

    ScopeTransferResult<WorldbuildingScopeTransferPreview> previewTransfer(
        const EntityRelationship& relationship, WorldbuildingScopeTransferMode mode,
        const WorldbuildingScopeTransferDestination& to) const;
    ScopeTransferResult<EntityRelationship*> transfer(
        EntityRelationship& relationship, WorldbuildingScopeTransferMode mode,
        const WorldbuildingScopeTransferDestination& to,
        WorldbuildingScopeTransferConflictResolution conflictResolution) const;
    ScopeTransferResult<std::vector<EntityRelationship*>> transferAll(
        const std::vector<EntityRelationship*>& relationships, WorldbuildingScopeTransferMode mode,
        const WorldbuildingScopeTransferDestination& to,
        WorldbuildingScopeTransferConflictResolution conflictResolution) const;

    // "Source → Target" with the linked profiles' names ("Unknown" for a missing one).
    static QString label(const EntityRelationship& relationship);
    // Whether two relationships are the same relationship.
    static bool matchesDuplicateSemantics(const EntityRelationship& a, const EntityRelationship& b);
    static ScopeTransferResult<std::unique_ptr<EntityRelationship>> makeRelationshipCopy(
        const EntityRelationship& source, const WorldbuildingScopeTransferDestination& to);

    store::ModelContext& modelContext;
};

} // namespace mirefell::story
