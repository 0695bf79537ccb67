#pragma once

// Moves or copies a story-bible record between a book and a series bible, after a preview that
// reports the same record already listed in the destination. One service serves every
// transferable kind; what a kind decides alone:
// - an entity profile meets a profile of the same stored type and name; a move and a copy also
//   set its link to the book record; a copy carries sections, lists and flags as stored (ids
//   inside them are not rewritten here) and takes part in no relationship;
// - a relationship ("Source → Target") meets the same relationship (the same two profiles in
//   either direction, the same type and the same custom text); neither a move nor a copy changes
//   the scope of the two linked profiles, and a copy links the same two profile records and needs
//   both;
// - a timeline event meets an event of the same title whatever its type; a move and a copy also
//   set its link to the book record; a copy keeps the stored type text exactly and the location
//   and participant ids as stored;
// - a worldbuilding record of the eleven kinds (world settings, magic systems, cultures,
//   religions, factions, regions, eras, technologies, lore, languages, species) meets a
//   same-named record of its kind; a copy is a plain new record with the source's whole content,
//   and the links it carries are not re-pointed.
// A copy has a new id and dates and the destination's scope. A transfer that changes something is
// written in one save, a batch in one save for all of it; a failure leaves every record as it was.

#include "services/story/WorldbuildingScopeTransfer.h"

#include <memory>
#include <vector>

namespace mirefell {
class EntityRelationship;
namespace store { class ModelContext; }
} // namespace mirefell

namespace mirefell::story {

class ScopeTransferService {
public:
    explicit ScopeTransferService(store::ModelContext& context) : modelContext(context) {}

    // T is EntityProfile, EntityRelationship, TimelineEvent or one of the worldbuilding kinds.
    template <class T>
    ScopeTransferResult<WorldbuildingScopeTransferPreview> previewTransfer(const T& record,
                                                                           WorldbuildingScopeTransferMode mode,
                                                                           const WorldbuildingScopeTransferDestination& to) const;
    // The record itself (no-op or move), the inserted copy, or null when a conflict was kept.
    template <class T>
    ScopeTransferResult<T*> transfer(T& record, WorldbuildingScopeTransferMode mode,
                                     const WorldbuildingScopeTransferDestination& to,
                                     WorldbuildingScopeTransferConflictResolution conflictResolution) const;
    // Each record transferred in turn, each saved on its own; the first failure ends the batch and
    // leaves the records before it transferred.
    template <class T>
    ScopeTransferResult<std::vector<T*>> transferAll(const std::vector<T*>& records, WorldbuildingScopeTransferMode mode,
                                                     const WorldbuildingScopeTransferDestination& to,
                                                     WorldbuildingScopeTransferConflictResolution conflictResolution) const;
    // The copy a transfer in copy mode inserts: not inserted here. Every kind but relationships,
    // whose copy needs both linked profiles.
    template <class T>
    static std::unique_ptr<T> makeCopy(const T& source, const WorldbuildingScopeTransferDestination& to);

    store::ModelContext& modelContext;
};

// Whether two relationships are the same relationship.
bool matchesDuplicateSemantics(const EntityRelationship& a, const EntityRelationship& b);

} // namespace mirefell::story
