#pragma once

// The proposals a chat's replies carry, from review to the story bible. A reply's parsed
// proposals are queued here, each annotated against the records of the chat's story scope
// (identical to, adding to or conflicting with an existing record, or new); accepting one turns
// it into records of the open book, or of the series in a series chat, in one save that is rolled
// back whole when it fails; merging fills and appends to the existing record, never shortening
// it. Every acceptance is judged against the store as it is at that moment.
//
// Main thread only. The scope (the open book, the series) is set by the chat that owns the queue.

#include "services/story/ChatStoryScope.h"

#include "models/ai/AIProposal.h"

#include <QObject>
#include <QSet>
#include <QStringList>

#include <optional>
#include <vector>

namespace mirefell {

class EntityProfile;
class TimelineEvent;

// The outcome of a checked acceptance of a proposal.
struct ProposalAcceptResult {
    enum class Kind { duplicate, duplicateIdentical, conflicting, success, error };
    Kind kind = Kind::error;
    QString existingName;
    QString reason;
    static ProposalAcceptResult duplicate(QString name) { return {Kind::duplicate, std::move(name), {}}; }
    static ProposalAcceptResult duplicateIdentical(QString name) { return {Kind::duplicateIdentical, std::move(name), {}}; }
    static ProposalAcceptResult conflicting(QString name, QString reason)
    {
        return {Kind::conflicting, std::move(name), std::move(reason)};
    }
    static ProposalAcceptResult success() { return {Kind::success, {}, {}}; }
    static ProposalAcceptResult error() { return {Kind::error, {}, {}}; }
    bool operator==(const ProposalAcceptResult&) const = default;
};

namespace story {

class AIProposalReviewService : public QObject {
    Q_OBJECT
public:
    explicit AIProposalReviewService(QObject* parent = nullptr);

    // ---- the store and the story scope ----
    void setContext(store::ModelContext* context) { m_context = context; }
    // The open book (a book's chat) and the series (a series chat, or the book's series).
    void setScope(const std::optional<QString>& documentId, const std::optional<QString>& seriesId);

    // ---- the queue ----
    const std::vector<AIProposal>& pendingProposals() const { return m_pendingProposals; }
    // Annotates a reply's parsed proposals and adds them to the queue, each in place of one still
    // pending about the same entity.
    void queue(const std::vector<AIProposal>& proposals);
    void dismissProposal(const AIProposal& proposal) { removeProposal(proposal); }
    void clearAllProposals();
    bool hasProposals() const { return !m_pendingProposals.empty(); }
    qint64 readyProposalCount() const;
    qint64 reviewProposalCount() const;
    qint64 proposalCount(AIProposalType type) const;
    // Proposal blocks of the latest finished reply that could not be read and so are not in the
    // queue; emits pendingProposalsChanged() when it changes. Clearing the queue clears it.
    qint64 unreadableProposalCount() const { return m_unreadableProposalCount; }
    void setUnreadableProposalCount(qint64 count);

    // ---- review ----
    std::vector<AIProposal> annotateParsedProposals(const std::vector<AIProposal>& proposals) const;
    AIProposal annotateProposalForReview(const AIProposal& proposal) const;
    std::vector<EntityProfile*> fetchProfiles(EntityType type) const;
    std::optional<QString> findDuplicateTimelineEvent(const QString& title) const;
    bool timelineProposalHasNewContent(const TimelineEventProposal& proposal) const;
    std::optional<QString> findDuplicateWorldbuilding(const QString& name, WorldbuildingElementType type) const;
    bool worldbuildingProposalHasNewContent(const WorldbuildingProposal& proposal) const;
    bool relationshipProposalAlreadyExists(const RelationshipProposal& proposal) const;
    TimelineEvent* findExistingTimelineEvent(const QString& title) const;
    static bool listHasNewItems(const std::optional<QStringList>& proposed, const QStringList& existing);

    // ---- acceptance and merging ----
    ProposalAcceptResult acceptProposalWithCheck(const AIProposal& proposal);
    bool acceptProposal(const AIProposal& proposal) { return acceptProposalWithCheck(proposal) == ProposalAcceptResult::success(); }
    bool forceAcceptProposal(const AIProposal& proposal);
    bool updateExistingWithProposal(const AIProposal& proposal);
    qint64 acceptAllReadyProposals();
    static void mergeDescription(std::optional<QString>& existing, const std::optional<QString>& addition);

signals:
    void pendingProposalsChanged();

private:
    StoryScopeContext resolveScope(store::ModelContext& context) const; // throws store errors
    void setPendingProposals(std::vector<AIProposal> value);
    bool insertProposal(const AIProposal& proposal, store::ModelContext& context);
    EntityProfile* findRelationshipEndpoint(const QString& name, store::ModelContext& context) const; // throws
    void removeProposal(const AIProposal& proposal);
    template <class T>
    std::vector<T*> fetchInScope() const;
    template <class T>
    T* findExistingNamed(const QString& name) const;
    bool countRelationship(EntityProfile* source, EntityProfile* target, RelationshipType type,
                           store::ModelContext& context) const;

    store::ModelContext* m_context = nullptr;
    std::optional<QString> m_documentId;
    std::optional<QString> m_seriesId;
    std::vector<AIProposal> m_pendingProposals;
    qint64 m_unreadableProposalCount = 0;
};

} // namespace story
} // namespace mirefell
