#pragma once

#include "models/story/StoryMemoryCategory.h"
#include "models/story/StoryMemoryScope.h"
#include "models/story/StoryMemorySource.h"
#include "platform/store/Record.h"

namespace mirefell {

// One standing fact or decision about a book (manuscript scope) or a series bible (series scope)
// that the assistant must respect. The book and the series are named by id only: no link, so
// nothing follows those records' deletion. The record stores both ids as given; writers pass
// only the id of the chosen scope.
class StoryMemoryEntry final : public store::Record {
    MIREFELL_RECORD(StoryMemoryEntry)
public:
    StoryMemoryEntry() = default;
    StoryMemoryEntry(StoryMemoryScope scope, const std::optional<QString>& documentId,
                     const std::optional<QString>& seriesId, StoryMemoryCategory category, const QString& title,
                     const QString& body, StoryMemorySource source = StoryMemorySource::manual, bool isPinned = false);

    store::Field<QString> scopeRaw{this, "scopeRaw", QStringLiteral("manuscript")};
    store::Field<std::optional<QString>> documentId{this, "documentId"};
    store::Field<std::optional<QString>> seriesId{this, "seriesId"};
    store::Field<QString> categoryRaw{this, "categoryRaw", QStringLiteral("canon")};
    store::Field<QString> title{this, "title", QStringLiteral("Untitled Memory")};
    store::Field<QString> body{this, "body"};
    store::Field<QString> sourceRaw{this, "sourceRaw", QStringLiteral("manual")};
    store::Field<bool> isPinned{this, "isPinned", false};
    store::Field<QDateTime> createdAt{this, "createdAt", QDateTime::currentDateTimeUtc()};
    store::Field<QDateTime> updatedAt{this, "updatedAt", QDateTime::currentDateTimeUtc()};
    store::Field<std::optional<QDateTime>> archivedAt{this, "archivedAt"};

    StoryMemoryScope scope() const { return rawOr(scopeRaw(), StoryMemoryScope::manuscript); }
    void setScope(StoryMemoryScope value) { scopeRaw = toRaw(value); }
    StoryMemoryCategory category() const { return rawOr(categoryRaw(), StoryMemoryCategory::canon); }
    void setCategory(StoryMemoryCategory value) { categoryRaw = toRaw(value); }
    StoryMemorySource source() const { return rawOr(sourceRaw(), StoryMemorySource::manual); }
    void setSource(StoryMemorySource value) { sourceRaw = toRaw(value); }
    bool isArchived() const { return archivedAt().has_value(); }

    // The editor's save of an existing entry. Keeps the source, so an entry that came from the
    // assistant stays marked as such, and keeps the archive date.
    void update(StoryMemoryScope scope, const std::optional<QString>& documentId,
                const std::optional<QString>& seriesId, StoryMemoryCategory category, const QString& title,
                const QString& body, bool isPinned);
    void archive();

    // Trimmed of white space and line breaks at both ends; blank becomes "Untitled Memory".
    static QString normalizedTitle(const QString& title);
};

} // namespace mirefell
