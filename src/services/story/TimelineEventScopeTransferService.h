#pragma once

// Moves or copies a timeline event between a book and a series bible after a preview that
// reports an event of the same title already listed in the destination (whatever its type). A
// move and a copy also set the event's link to the book record; a copy keeps the stored type text
// exactly and the location and participant ids as stored. One save per transfer, one per batch;
// a failure leaves every event as it was.

#include "services/story/WorldbuildingScopeTransfer.h"

#include <memory>
#include <vector>

namespace mirefell {
class TimelineEvent;
namespace store { class ModelContext; }
} // namespace mirefell

namespace mirefell::story {

class TimelineEventScopeTransferService {
public:
    explicit TimelineEventScopeTransferService(store::ModelContext& context) : modelContext(context) {}

    ScopeTransferResult<WorldbuildingScopeTransferPreview> previewTransfer(
        const TimelineEvent& event, WorldbuildingScopeTransferMode mode,
        const WorldbuildingScopeTransferDestination& to) const;
    ScopeTransferResult<TimelineEvent*> transfer(TimelineEvent& event, WorldbuildingScopeTransferMode mode,
                                                 const WorldbuildingScopeTransferDestination& to,
                                                 WorldbuildingScopeTransferConflictResolution conflictResolution) const;
    ScopeTransferResult<std::vector<TimelineEvent*>> transferAll(
        const std::vector<TimelineEvent*>& events, WorldbuildingScopeTransferMode mode,
        const WorldbuildingScopeTransferDestination& to,
        WorldbuildingScopeTransferConflictResolution conflictResolution) const;
    static std::unique_ptr<TimelineEvent> makeTimelineEventCopy(const TimelineEvent& source,
                                                                const WorldbuildingScopeTransferDestination& to);

    store::ModelContext& modelContext;
};

} // namespace mirefell::story
