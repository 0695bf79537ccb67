#pragma once

// Story memory of a book or a series: which entries and suggestions belong to a scope, creating
// entries, accepting and dismissing suggestions, archiving, and the compact memory text placed in
// an AI prompt. Works on the caller's context and saves it; store errors come back to the caller.

#include "models/story/StoryMemoryCategory.h"
#include "models/story/StoryMemoryScope.h"
#include "models/story/StoryMemorySource.h"
#include "platform/Expected.h"
#include "platform/store/StoreError.h"

#include <QString>

#include <optional>
#include <vector>

namespace mirefell {
class StoryMemoryEntry;
class StoryMemorySuggestion;
namespace store { class ModelContext; }
} // namespace mirefell

namespace mirefell::story {

struct StoryMemoryScopeDescriptor {
    std::optional<QString> documentId;
    std::optional<QString> seriesId;
    bool includeInheritedSeriesMemory = false;

    static StoryMemoryScopeDescriptor manuscript(const std::optional<QString>& documentId,
                                                 const std::optional<QString>& seriesId = std::nullopt)
    {
        return {documentId, seriesId, seriesId.has_value()};
    }
    static StoryMemoryScopeDescriptor series(const QString& seriesId) { return {std::nullopt, seriesId, true}; }

    bool matches(const StoryMemoryEntry& entry) const;
    bool matches(const StoryMemorySuggestion& suggestion) const;
    bool operator==(const StoryMemoryScopeDescriptor&) const = default;
};

class StoryMemoryService {
public:
    StoryMemoryService() = delete;

    template <class T>
    using Result = Expected<T, store::StoreError>;

    static Result<std::vector<StoryMemoryEntry*>> scopedEntries(store::ModelContext& context,
                                                                const StoryMemoryScopeDescriptor& descriptor);
    static Result<std::vector<StoryMemorySuggestion*>> scopedSuggestions(store::ModelContext& context,
                                                                         const StoryMemoryScopeDescriptor& descriptor);
    static Result<StoryMemoryEntry*> createEntry(store::ModelContext& context, StoryMemoryScope scope,
                                                 const std::optional<QString>& documentId,
                                                 const std::optional<QString>& seriesId, StoryMemoryCategory category,
                                                 const QString& title, const QString& body, StoryMemorySource source,
                                                 bool isPinned);
    static Result<StoryMemoryEntry*> acceptSuggestion(StoryMemorySuggestion& suggestion, store::ModelContext& context,
                                                      const std::optional<QString>& title = std::nullopt,
                                                      const std::optional<QString>& body = std::nullopt,
                                                      std::optional<StoryMemoryCategory> category = std::nullopt,
                                                      std::optional<bool> isPinned = std::nullopt);
    static Result<void> dismissSuggestion(StoryMemorySuggestion& suggestion, store::ModelContext& context);
    static Result<void> archiveEntry(StoryMemoryEntry& entry, store::ModelContext& context);

    static std::optional<QString> buildAIContext(const std::vector<StoryMemoryEntry*>& entries,
                                                 qint64 maxCharacters = 1200);
    // Pinned first, then category order, then most recently updated, then title.
    static bool entryPrecedes(const StoryMemoryEntry& a, const StoryMemoryEntry& b);
    // Titles compared without regard to case, as the lists order equal dates.
    static int titleOrder(const QString& a, const QString& b);
    static QString headingName(StoryMemoryCategory category);
    static QString compactBody(const QString& body, qint64 limit = 260);
};

} // namespace mirefell::story
