/*
 * Plugs TimelineEvent into the shared transfer engine and forwards the preview and transfer calls
 * to it. Each of those calls builds a temporary engine over the service's model context, so the
 * service itself keeps no transfer state between calls. The traits tell the engine how to label an
 * event and how to rebind or copy one. Their copy hook leads back to the service's public static
 * method, so a copy is built the same way whoever asks for it.
 */
#include "services/story/TimelineEventScopeTransferService.h"

#include "services/story/ScopeTransferEngine.h"

namespace mirefell::story {

namespace detail {

// Must be declared before anything instantiates TransferTraits<TimelineEvent>, hence its place
// ahead of the engine alias.
template <>
struct TransferTraits<TimelineEvent> : LabelledTraits<TimelineEvent, &TimelineEvent::title> {
    // Overwrites all three links together, so none from the old scope survives beside the new
    // ones.
    static void assign(const Destination& destination, TimelineEvent& event)
    {
        event.documentId = destination.documentId();
        event.manuscript = destination.book();
        event.series = destination.series();
    }
    static ScopeTransferResult<std::unique_ptr<TimelineEvent>> makeCopy(const TimelineEvent& source,
                                                                       const Destination& destination)
    {
        return TimelineEventScopeTransferService::makeTimelineEventCopy(source, destination);
    }
};

} // namespace detail

using TimelineEngine = detail::ScopeTransferEngine<TimelineEvent>;

// The mode is unnamed because it has no effect here: a move and a copy to one destination get the
// same preview.
ScopeTransferResult<WorldbuildingScopeTransferPreview> TimelineEventScopeTransferService::previewTransfer(
    const TimelineEvent& event, WorldbuildingScopeTransferMode, const WorldbuildingScopeTransferDestination& to) const
{
    return TimelineEngine(modelContext).preview(event, to);
}

ScopeTransferResult<TimelineEvent*> TimelineEventScopeTransferService::transfer(
    TimelineEvent& event, WorldbuildingScopeTransferMode mode, const WorldbuildingScopeTransferDestination& to,
    WorldbuildingScopeTransferConflictResolution conflictResolution) const
{
    return TimelineEngine(modelContext).transfer(event, mode, to, conflictResolution);
}

ScopeTransferResult<std::vector<TimelineEvent*>> TimelineEventScopeTransferService::transferAll(
    const std::vector<TimelineEvent*>& events, WorldbuildingScopeTransferMode mode,
    const WorldbuildingScopeTransferDestination& to, WorldbuildingScopeTransferConflictResolution conflictResolution) const
{
    return TimelineEngine(modelContext).transferAll(events, mode, to, conflictResolution);
}

std::unique_ptr<TimelineEvent> TimelineEventScopeTransferService::makeTimelineEventCopy(
    const TimelineEvent& source, const WorldbuildingScopeTransferDestination& to)
{
    // The stored type text is kept exactly, even one that names no event type.
    auto copy = detail::freshCopy(source, to);
    // Matches the series and book links that assign sets on a moved event.
    copy->series = to.series();
    copy->manuscript = to.book();
    return copy;
}

} // namespace mirefell::story
