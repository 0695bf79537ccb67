#pragma once

#include "models/story/StoryMemoryCategory.h"
#include "models/story/StoryMemoryScope.h"
#include "models/story/StoryMemorySuggestionStatus.h"
#include "platform/store/Record.h"

namespace mirefell {

// A story-memory item proposed for the author's review. It carries an entry's content plus why
// it was proposed, its review status and when it was decided; it stays stored after the decision.
// Book, series and chat session are named by id only.
class StoryMemorySuggestion final : public store::Record {
    MIREFELL_RECORD(StoryMemorySuggestion)
public:
    StoryMemorySuggestion() = default;
    StoryMemorySuggestion(StoryMemoryScope scope, const std::optional<QString>& documentId,
                          const std::optional<QString>& seriesId, StoryMemoryCategory category, const QString& title,
                          const QString& body, const std::optional<QString>& rationale = std::nullopt,
                          const std::optional<QString>& sourceChatSessionID = std::nullopt);

    store::Field<QString> scopeRaw{this, "scopeRaw", QStringLiteral("manuscript")};
    store::Field<std::optional<QString>> documentId{this, "documentId"};
    store::Field<std::optional<QString>> seriesId{this, "seriesId"};
    store::Field<QString> categoryRaw{this, "categoryRaw", QStringLiteral("canon")};
    store::Field<QString> title{this, "title", QStringLiteral("Untitled Memory")};
    store::Field<QString> body{this, "body"};
    // Every suggestion comes from the assistant; read as stored, there is no typed view.
    store::Field<QString> sourceRaw{this, "sourceRaw", QStringLiteral("aiSuggested")};
    store::Field<bool> isPinned{this, "isPinned", false};
    store::Field<std::optional<QString>> rationale{this, "rationale"};
    store::Field<QString> statusRaw{this, "statusRaw", QStringLiteral("pending")};
    store::Field<QDateTime> createdAt{this, "createdAt", QDateTime::currentDateTimeUtc()};
    store::Field<std::optional<QDateTime>> resolvedAt{this, "resolvedAt"};
    store::Field<std::optional<QString>> sourceChatSessionID{this, "sourceChatSessionID"};

    StoryMemoryScope scope() const { return rawOr(scopeRaw(), StoryMemoryScope::manuscript); }
    void setScope(StoryMemoryScope value) { scopeRaw = toRaw(value); }
    StoryMemoryCategory category() const { return rawOr(categoryRaw(), StoryMemoryCategory::canon); }
    void setCategory(StoryMemoryCategory value) { categoryRaw = toRaw(value); }
    // An unknown status reads as pending, so such a suggestion is offered for review again.
    StoryMemorySuggestionStatus status() const { return rawOr(statusRaw(), StoryMemorySuggestionStatus::pending); }
    // Changes the status only; the decision date stays as it is.
    void setStatus(StoryMemorySuggestionStatus value) { statusRaw = toRaw(value); }

    // Whatever the current status: the new one, stamped now.
    void markAccepted();
    void markDismissed();
};

} // namespace mirefell
