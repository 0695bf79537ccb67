#pragma once

#include <QString>

#include <optional>

namespace mirefell {

// What the story-bible cards show of a record, as plain values. The screens fill them from the
// story-bible records and their kinds (raw value, display name, symbol, colour name) and
// rebuild them whenever a record changes.

struct EntityTypeDisplay {
    QString raw;         // "character", "location", ...
    QString displayName; // "Character", ...
    QString icon;        // "person.fill", ...
};

struct ProfileCardContent {
    QString name;
    EntityTypeDisplay type;
    bool isPinned = false;
    // The display name of the profile's role, present only when its stored role is a known role.
    std::optional<QString> roleDisplayName;
    std::optional<QString> manualDescription;
};

struct StoryEventTypeDisplay {
    QString raw;
    QString displayName;
    QString icon;
    QString colorName; // "red", "blue", ...
};

struct TimelineEventContent {
    QString title;
    StoryEventTypeDisplay type;
    std::optional<QString> eventDescription;
    std::optional<QString> storyDate;
    std::optional<QString> locationId;
    int participantCount = 0;
};

struct ContinuityIssueContent {
    QString typeDisplayName; // "Attribute Conflict", ...
    QString typeIcon;
    QString severityRaw; // "error", "warning", "info"
    QString severityDisplayName;
    QString issueDescription;
    // The chapter of the place where the established value was found, when known.
    std::optional<qint64> chapterNumber;
    std::optional<QString> suggestedFix;
};

// An optional text counts as present when it is set and not empty (spaces count as text).
inline bool isPresent(const std::optional<QString>& text)
{
    return text && !text->isEmpty();
}

} // namespace mirefell
