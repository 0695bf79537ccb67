#pragma once

// Accepted proposals become new story-bible records. Each conversion returns a record that is
// not inserted into any store; the caller inserts it and saves.

#include "models/ai/AIProposal.h"

#include <memory>
#include <optional>

namespace mirefell {

class EntityProfile;

// A new profile of the proposal's type and name. Aliases (when any), description and status
// carry over; a character also takes its role, sex/gender (when not empty), and appearance,
// traits, motivations and background as physical, personality and background sections, which
// are set even when the proposal leaves those fields out.
std::unique_ptr<EntityProfile> toEntityProfile(const ProfileProposal& proposal,
                                               const std::optional<QString>& documentId);

} // namespace mirefell
