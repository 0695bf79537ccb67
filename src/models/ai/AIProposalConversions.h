#pragma once

// Accepted proposals become new story-bible records. Each conversion returns a record that is
// not inserted into any store; the caller inserts it and saves.

#include "models/ai/AIProposal.h"

#include <QString>

#include <memory>
#include <optional>

namespace mirefell {

class EntityProfile;
class TimelineEvent;

// A new timeline event from an accepted proposal, not inserted into any store: title, kind and
// the given document id, the proposal's description, dates, flashback flag, chapter and source
// text, and its causes and consequences (empty lists when the proposal has none). Participant
// and location names name profiles, so the caller, which knows the store, links them.
std::unique_ptr<TimelineEvent> toTimelineEvent(const TimelineEventProposal& proposal,
                                               const std::optional<QString>& documentId);

// A new profile of the proposal's type and name. Aliases (when any), description and status
// carry over; a character also takes its role, sex/gender (when not empty), and appearance,
// traits, motivations and background as physical, personality and background sections, which
// are set even when the proposal leaves those fields out. The personality text, the kind of
// place, the significance, the quotation, the reasons and the confidence are not carried, nor
// is anything of the character sections for another kind of entity; the completeness score is
// left as a new profile has it.
std::unique_ptr<EntityProfile> toEntityProfile(const ProfileProposal& proposal,
                                               const std::optional<QString>& documentId);

} // namespace mirefell
