/*
 * Fills in a new timeline event and restamps an existing one; the type and list setters do not
 * call touch(), so stamping an edit is left to the caller.
 */
#include "models/story/TimelineEvent.h"


namespace mirefell {

MIREFELL_RECORD_DEFINITIONS(TimelineEvent)

TimelineEvent::TimelineEvent(const QString& title, StoryEventType type, const std::optional<QString>& documentId)
{
    id = Uuid::make();
    this->documentId = documentId;
    this->title = title;
    typeRaw = toRaw(type);
    createdAt = QDateTime::currentDateTimeUtc();
    updatedAt = QDateTime::currentDateTimeUtc();
}

void TimelineEvent::touch()
{
    updatedAt = QDateTime::currentDateTimeUtc();
}

} // namespace mirefell
