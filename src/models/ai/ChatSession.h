#pragma once

// One conversation with the AI assistant: title, provider and model it was started with, usage
// totals, the cached manuscript context, the compaction links, the home-chat or series binding,
// pin and archive flags, and its messages (deleted with it).

#include "models/ai/AIProviderType.h"
#include "models/ai/ChatMessage.h"
#include "platform/Expected.h"
#include "platform/store/Record.h"
#include "platform/store/StoreError.h"

#include <optional>
#include <vector>

namespace mirefell {

namespace store {
class ModelContext;
}

class ChatSession final : public store::Record {
    MIREFELL_RECORD(ChatSession)
public:
    // Not inserted and not saved: the creator inserts it and saves.
    explicit ChatSession(const QString& title = defaultTitle(), AIProviderType provider = AIProviderType::ollama,
                         const QString& model = QString());

    static QString defaultTitle() { return QStringLiteral("New Chat"); }
    // The dashboardScope of the home chat's sessions.
    static QString homeScope() { return QStringLiteral("home"); }
    // A compaction summary is shown as a notice while the chat has fewer messages than this.
    static constexpr qint64 compactionBannerMessageLimit = 5;
    // Session lists show at most this many sessions.
    static constexpr qint64 listLimit = 100;

    store::Field<QString> title{this, "title", defaultTitle()};
    store::Field<bool> isTitleGenerated{this, "isTitleGenerated", false};
    store::Field<QString> providerRaw{this, "providerRaw", QStringLiteral("ollama")};
    store::Field<QString> model{this, "model"};
    store::Field<QDateTime> createdAt{this, "createdAt", QDateTime::currentDateTimeUtc()};
    store::Field<QDateTime> updatedAt{this, "updatedAt", QDateTime::currentDateTimeUtc()};
    store::Field<qint64> totalPromptTokens{this, "totalPromptTokens", 0};
    store::Field<qint64> totalCompletionTokens{this, "totalCompletionTokens", 0};
    store::Field<double> totalCost{this, "totalCost", 0.0};
    store::Field<std::optional<QString>> documentContextArtifact{this, "documentContextArtifact"};
    store::Field<std::optional<QString>> documentContextFingerprint{this, "documentContextFingerprint"};
    store::Field<std::optional<qint64>> documentContextArtifactLimit{this, "documentContextArtifactLimit"};
    store::Field<std::optional<QDateTime>> documentContextUpdatedAt{this, "documentContextUpdatedAt"};
    store::Field<std::optional<QString>> carryForwardSummary{this, "carryForwardSummary"};
    store::Field<std::optional<QString>> dashboardScope{this, "dashboardScope"};
    store::Field<std::optional<QString>> manuscriptSeriesID{this, "manuscriptSeriesID"};
    store::Field<std::optional<QString>> compactedFromSessionID{this, "compactedFromSessionID"};
    store::Field<std::optional<QDateTime>> compactedAt{this, "compactedAt"};
    store::Field<bool> wasAutoCompacted{this, "wasAutoCompacted", false};
    store::ToMany<ChatMessage> messages{this, "messages", "session", store::DeleteRule::Cascade};
    store::Field<bool> isPinned{this, "isPinned", false};
    store::Field<bool> isArchived{this, "isArchived", false};

    // An unknown stored provider reads as ollama.
    AIProviderType provider() const { return providerFromStored(providerRaw()); }
    void setProvider(AIProviderType value) { providerRaw = toRaw(value); }

    // Adds the message at the end; changes neither updatedAt nor the totals.
    void appendMessage(ChatMessage* message) { messages.append(message); }
    // Adds a completed reply's usage to the totals and stamps updatedAt.
    void addUsage(qint64 promptTokens, qint64 completionTokens, double cost);
    // Stores the title as given; screens show it through oneLineTitle.
    void updateTitle(const QString& title, bool isGenerated);
    // A title as one line: each run of line breaks (and the spaces around it) becomes one space,
    // and the ends are trimmed. A title stored with line breaks reads the same through it.
    static QString oneLineTitle(const QString& title);
    void touch() { updatedAt = QDateTime::currentDateTimeUtc(); }

    qint64 totalTokens() const { return totalPromptTokens() + totalCompletionTokens(); }
    // The messages by timestamp, a fresh list each time; equal timestamps keep the stored order.
    std::vector<ChatMessage*> sortedMessages() const;
    qint64 messageCount() const { return qint64(messages.size()); }
    // A freshly compacted chat: it carries a summary (spaces count) and fewer than five messages.
    bool shouldShowCompactionBanner() const;
    // The content of the author's earliest message.
    std::optional<QString> firstUserMessage() const;

    // The manuscript context cache, written and cleared as one entry. The stored text is used
    // again only for the same manuscript fingerprint and the same character limit.
    void storeDocumentContext(const QString& artifact, const QString& fingerprint, qint64 limit);
    std::optional<QString> reusableDocumentContext(const QString& fingerprint, qint64 limit) const;
    void clearDocumentContext(bool touchSession);

    // Which chat a session list belongs to: the home chat, or the document and series chats
    // (those of one series, or those bound to no series).
    struct ListScope {
        bool home = false;
        std::optional<QString> seriesID;
        static ListScope homeChat() { return {true, std::nullopt}; }
        static ListScope chat(const std::optional<QString>& seriesID) { return {false, seriesID}; }
    };
    // The sessions a list shows: not archived, newest change first, at most listLimit.
    static Expected<std::vector<ChatSession*>, store::StoreError> listed(store::ModelContext& context,
                                                                         const ListScope& scope);
};

} // namespace mirefell
