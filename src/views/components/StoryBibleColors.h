#pragma once

#include "theme/ThemeColor.h"

#include <QStringView>

namespace mirefell {

// The display colours of the story-bible kinds, keyed by each kind's raw value (the typed
// enumerations of the story-bible records hand their raw value in). Unknown raw values are
// read as the records' typed views read them: an unknown entity type as "character", an
// unknown event type as "other", an unknown severity as "warning".
namespace StoryBibleColors {
ThemeColor entityType(QStringView raw);
ThemeColor relationshipType(QStringView raw);
// Relationship lines of these kinds are drawn dashed: "frequents", "knows", "knows_of".
bool relationshipTypeIsDashed(QStringView raw);
ThemeColor storyEventType(QStringView raw);
ThemeColor issueSeverity(QStringView raw);
} // namespace StoryBibleColors

} // namespace mirefell
