#pragma once

// Fills the story-bible cards' content from the records. Screens call these again whenever a
// record changes, so a card always shows the record as it stands.

#include "views/components/StoryBibleCardContent.h"

namespace mirefell {

class ContinuityIssue;
class EntityProfile;
class TimelineEvent;

// The type through its typed view (an unknown stored type shows as a character); the role only
// when the stored role is a known one.
ProfileCardContent profileCardContent(const EntityProfile& profile);

// The kind through its typed view (an unknown stored kind shows as "other") and the number of
// participants named by id.
TimelineEventContent timelineEventContent(const TimelineEvent& event);

// Kind and severity through their typed views; the chapter of the place where the established
// value was found, when the issue records one.
ContinuityIssueContent continuityIssueContent(const ContinuityIssue& issue);

} // namespace mirefell
