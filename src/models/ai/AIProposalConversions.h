#pragma once

#include <QString>

#include <memory>
#include <optional>

namespace mirefell {

class TimelineEvent;
struct TimelineEventProposal;

// A new timeline event from an accepted proposal, not inserted into any store: title, kind and
// the given document id, the proposal's description, dates, flashback flag, chapter and source
// text, and its causes and consequences (empty lists when the proposal has none). Participant
// and location names are not carried over.
std::unique_ptr<TimelineEvent> toTimelineEvent(const TimelineEventProposal& proposal,
                                               const std::optional<QString>& documentId);

} // namespace mirefell
