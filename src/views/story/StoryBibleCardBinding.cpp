/*
 * Fills plain content structs for the story cards, one function for each kind of record, with no
 * state kept between calls. A kind or severity is read once into a local, and its labels and icons
 * are derived from that one value, so they agree with each other on the card.
 */
#include "views/story/StoryBibleCardBinding.h"

#include "models/story/ContinuityIssue.h"
#include "models/story/EntityProfile.h"
#include "models/story/TimelineEvent.h"

namespace mirefell {

ProfileCardContent profileCardContent(const EntityProfile& profile)
{
    const EntityType type = profile.type();
    ProfileCardContent content;
    content.name = profile.name();
    content.type = {toRaw(type), displayName(type), symbolName(type)};
    content.isPinned = profile.isPinned();
    // Without a known role, the display name keeps the default it has in a new ProfileCardContent.
    if (const auto role = profile.role())
        content.roleDisplayName = displayName(*role);
    content.manualDescription = profile.manualDescription();
    return content;
}

TimelineEventContent timelineEventContent(const TimelineEvent& event)
{
    const StoryEventType type = event.type();
    TimelineEventContent content;
    content.title = event.title();
    content.type = {toRaw(type), displayName(type), icon(type), colorName(type)};
    content.eventDescription = event.eventDescription();
    content.storyDate = event.storyDate();
    content.locationId = event.locationId();
    // Counts the ids as stored; no participant record is looked up.
    content.participantCount = int(event.participantIds().size());
    return content;
}

ContinuityIssueContent continuityIssueContent(const ContinuityIssue& issue)
{
    const ContinuityIssueType type = issue.type();
    const IssueSeverity severity = issue.severity();
    ContinuityIssueContent content;
    content.typeDisplayName = displayName(type);
    content.typeIcon = symbolName(type);
    content.severityRaw = toRaw(severity);
    content.severityDisplayName = displayName(severity);
    content.issueDescription = issue.issueDescription();
    // An issue without an original source leaves the chapter number at its default.
    if (const auto source = issue.originalSource())
        content.chapterNumber = source->chapterNumber;
    content.suggestedFix = issue.suggestedFix();
    return content;
}

} // namespace mirefell
