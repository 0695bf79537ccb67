#pragma once

// Makes a deep copy of a series: a new series under a title no other series has ("Saga Copy",
// "Saga Copy 2", ...), with the old series' subtitle, summary and notes and a copy of every record
// of its bible (profiles, the eleven worldbuilding kinds, timeline events, relationships between
// the profile copies, connections between the copies). The ids the copies keep inside their
// fields are rewritten to name the copies. The books of the series and their own records are not
// copied, except profiles of a book that a bible relationship links, which are copied once.
//
// The new series is saved first, then each profile, worldbuilding record and timeline event copy
// on its own (each through the transfer of a single record); the relationships, connections and
// rewritten ids are written by a last save. The first failure ends the duplication and comes back
// for the author to see: the new series and the copies saved so far stay in the store, and the
// step whose save was refused is put back, so nothing is left pending.

#include "services/story/WorldbuildingScopeTransfer.h"

namespace mirefell {
class WritingSeries;
namespace store { class ModelContext; }
} // namespace mirefell

namespace mirefell::story {

class SeriesDuplicationService {
public:
    explicit SeriesDuplicationService(store::ModelContext& context);

    // The new series, saved.
    ScopeTransferResult<WritingSeries*> duplicate(WritingSeries& series);
    // The title a copy of a series titled `title` gets now.
    ScopeTransferResult<QString> makeDuplicateTitle(const QString& title) const;

    store::ModelContext& modelContext;
};

// "Couldn’t duplicate “Saga”." followed by the reason.
QString duplicationFailureMessage(const QString& seriesTitle, const ScopeTransferFailure& failure);

} // namespace mirefell::story
