/*
 * Builds a pending suggestion and records the decision on it. Accepting or dismissing changes only
 * this record's status and date; neither creates a story-memory entry.
 */
#include "models/story/StoryMemorySuggestion.h"

#include "models/story/StoryMemoryEntry.h"

namespace mirefell {

MIREFELL_RECORD_DEFINITIONS(StoryMemorySuggestion)

StoryMemorySuggestion::StoryMemorySuggestion(StoryMemoryScope scope, const std::optional<QString>& documentId,
                                             const std::optional<QString>& seriesId, StoryMemoryCategory category,
                                             const QString& title, const QString& body,
                                             const std::optional<QString>& rationale,
                                             const std::optional<QString>& sourceChatSessionID)
{
    id = Uuid::make();
    scopeRaw = toRaw(scope);
    // The parameters hide the fields of the same name, so this-> is needed to reach the record.
    this->documentId = documentId;
    this->seriesId = seriesId;
    categoryRaw = toRaw(category);
    // Uses the entry's own title rule, so a title of only spaces becomes "Untitled Memory" here
    // too.
    this->title = StoryMemoryEntry::normalizedTitle(title);
    this->body = body.trimmed();
    // The same text as the raw value of StoryMemorySource::aiSuggested; keep them equal.
    sourceRaw = QStringLiteral("aiSuggested");
    // A blank rationale is kept as an empty text: it was given, just empty.
    this->rationale = rationale ? std::optional<QString>(rationale->trimmed()) : std::nullopt;
    statusRaw = toRaw(StoryMemorySuggestionStatus::pending);
    createdAt = QDateTime::currentDateTimeUtc();
    this->sourceChatSessionID = sourceChatSessionID;
}

void StoryMemorySuggestion::markAccepted()
{
    statusRaw = toRaw(StoryMemorySuggestionStatus::accepted);
    resolvedAt = QDateTime::currentDateTimeUtc();
}

void StoryMemorySuggestion::markDismissed()
{
    // Dismissing after accepting overwrites the earlier status and date.
    statusRaw = toRaw(StoryMemorySuggestionStatus::dismissed);
    resolvedAt = QDateTime::currentDateTimeUtc();
}

} // namespace mirefell
