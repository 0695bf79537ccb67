#include "models/story/StoryMemoryEntry.h"

namespace mirefell {

MIREFELL_RECORD_DEFINITIONS(StoryMemoryEntry)

StoryMemoryEntry::StoryMemoryEntry(StoryMemoryScope scope, const std::optional<QString>& documentId,
                                   const std::optional<QString>& seriesId, StoryMemoryCategory category,
                                   const QString& title, const QString& body, StoryMemorySource source, bool isPinned)
{
    id = Uuid::make();
    update(scope, documentId, seriesId, category, title, body, isPinned);
    sourceRaw = toRaw(source);
    createdAt = updatedAt(); // created and last updated at the same moment
}

void StoryMemoryEntry::update(StoryMemoryScope scope, const std::optional<QString>& documentId,
                              const std::optional<QString>& seriesId, StoryMemoryCategory category,
                              const QString& title, const QString& body, bool isPinned)
{
    scopeRaw = toRaw(scope);
    this->documentId = documentId;
    this->seriesId = seriesId;
    categoryRaw = toRaw(category);
    this->title = normalizedTitle(title);
    this->body = body.trimmed();
    this->isPinned = isPinned;
    updatedAt = QDateTime::currentDateTimeUtc();
}

void StoryMemoryEntry::archive()
{
    // One reading of the clock: the entry was archived and last changed at the same moment.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    archivedAt = now;
    updatedAt = now;
}

QString StoryMemoryEntry::normalizedTitle(const QString& title)
{
    // QString::trimmed() removes exactly the Unicode white-space and newline characters.
    const QString trimmed = title.trimmed();
    return trimmed.isEmpty() ? QStringLiteral("Untitled Memory") : trimmed;
}

} // namespace mirefell
