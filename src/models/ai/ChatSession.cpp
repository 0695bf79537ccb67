/*
 * Keeps a conversation's totals, title and context cache in its stored fields and answers
 * questions about its messages. Usage, title and cache writes also stamp updatedAt, the key that
 * listed sorts by, so each of them moves the chat up its list. The message lookup goes through
 * sortedMessages, which orders by timestamp instead of the stored order.
 */
#include "models/ai/ChatSession.h"

#include <QRegularExpression>

#include "platform/store/ModelContext.h"

#include <algorithm>

namespace mirefell {

MIREFELL_RECORD_DEFINITIONS(ChatSession)

ChatSession::ChatSession(const QString& title, AIProviderType provider, const QString& model)
{
    // The parameters hide the fields of the same name, so this-> is needed to reach the fields.
    this->title = title;
    providerRaw = toRaw(provider);
    this->model = model;
    createdAt = QDateTime::currentDateTimeUtc();
    updatedAt = QDateTime::currentDateTimeUtc(); // read after createdAt, so never earlier
}

void ChatSession::addUsage(qint64 promptTokens, qint64 completionTokens, double cost)
{
    totalPromptTokens = totalPromptTokens() + promptTokens;
    totalCompletionTokens = totalCompletionTokens() + completionTokens;
    totalCost = totalCost() + cost;
    touch();
}

QString ChatSession::oneLineTitle(const QString& title)
{
    // Built once, on first use. The trailing part takes in further breaks and indentation, so "Act
    // One \r\n\n  Draft" becomes "Act One Draft" with a single space.
    static const QRegularExpression breaks(QStringLiteral("[ \\t]*[\\r\\n\\x{2028}\\x{2029}\\x{85}\\v\\f]+[\\s]*"));
    QString line = title;
    line.replace(breaks, QStringLiteral(" "));
    // A break at either end has just become a space, which this removes.
    return line.trimmed();
}

void ChatSession::updateTitle(const QString& newTitle, bool isGenerated)
{
    title = newTitle; // as given: the screens show it on one line
    isTitleGenerated = isGenerated;
    touch();
}

std::vector<ChatMessage*> ChatSession::sortedMessages() const
{
    std::vector<ChatMessage*> list = messages();
    // Messages stamped in the same millisecond compare equal, and the stable sort keeps a question
    // ahead of the reply appended after it.
    std::stable_sort(list.begin(), list.end(),
                     [](const ChatMessage* a, const ChatMessage* b) { return a->timestamp() < b->timestamp(); });
    return list;
}

bool ChatSession::shouldShowCompactionBanner() const
{
    if (!carryForwardSummary() || carryForwardSummary()->isEmpty())
        return false;
    return messageCount() < compactionBannerMessageLimit;
}

std::optional<QString> ChatSession::firstUserMessage() const
{
    // A message with an unknown stored role reads as user and can be picked here.
    for (const ChatMessage* message : sortedMessages())
        if (message->role() == MessageRole::user)
            return message->content();
    return std::nullopt;
}

void ChatSession::storeDocumentContext(const QString& artifact, const QString& fingerprint, qint64 limit)
{
    // One clock reading serves both stamps, so the cache entry and the session carry the same
    // time.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    documentContextFingerprint = fingerprint;
    documentContextArtifact = artifact;
    documentContextArtifactLimit = limit;
    documentContextUpdatedAt = now;
    updatedAt = now;
}

std::optional<QString> ChatSession::reusableDocumentContext(const QString& fingerprint, qint64 limit) const
{
    // An absent fingerprint or limit compares unequal to a given value, so a cleared cache is a
    // miss. Text stored for a limit of 8000 is not reused for 12000.
    if (documentContextFingerprint() != fingerprint || !documentContextArtifact()
        || documentContextArtifact()->isEmpty() || documentContextArtifactLimit() != limit)
        return std::nullopt;
    return documentContextArtifact();
}

void ChatSession::clearDocumentContext(bool touchSession)
{
    documentContextArtifact = std::nullopt;
    documentContextFingerprint = std::nullopt;
    documentContextArtifactLimit = std::nullopt;
    documentContextUpdatedAt = std::nullopt;
    // Without the touch the chat keeps its place in the session list.
    if (touchSession)
        touch();
}

Expected<std::vector<ChatSession*>, store::StoreError> ChatSession::listed(store::ModelContext& context,
                                                                            const ListScope& scope)
{
    auto sessions = context.fetch<ChatSession>(
        [&scope](const ChatSession& s) {
            if (s.isArchived())
                return false;
            if (scope.home)
                return s.dashboardScope() == homeScope();
            // Two absent IDs compare equal, so a scope without a series selects the sessions bound
            // to none.
            return !s.dashboardScope() && s.manuscriptSeriesID() == scope.seriesID;
        },
        {store::sortBy(&ChatSession::updatedAt, store::SortOrder::Reverse)});
    // The cut comes after the sort, so the newest sessions stay. A failed fetch skips it and is
    // returned as the error.
    if (sessions && qint64(sessions->size()) > listLimit)
        sessions->resize(std::size_t(listLimit));
    return sessions;
}

} // namespace mirefell
