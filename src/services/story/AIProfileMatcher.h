#pragma once

// Decides whether a profile proposed by the assistant names a profile the story bible already
// tracks and, if so, whether it repeats it, adds to it, or contradicts its recorded sex or
// gender. Pure functions over the records handed in.

#include "models/ai/AIProposal.h"
#include "models/story/EntityKinds.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

namespace mirefell {
class EntityProfile;
}

namespace mirefell::story {

enum class AIProfileMatchKind { exactName, alias, normalizedName };

struct AIProfileMatch {
    EntityProfile* profile = nullptr;
    AIProfileMatchKind kind = AIProfileMatchKind::exactName;
};

struct AIProposalReviewKind {
    enum class Case { identical, additive, conflicting, unique };
    Case kind = Case::unique;
    QString existingName;
    QString reason;

    static AIProposalReviewKind identical(QString name) { return {Case::identical, std::move(name), {}}; }
    static AIProposalReviewKind additive(QString name) { return {Case::additive, std::move(name), {}}; }
    static AIProposalReviewKind conflicting(QString name, QString reason)
    {
        return {Case::conflicting, std::move(name), std::move(reason)};
    }
    static AIProposalReviewKind unique() { return {}; }
    bool operator==(const AIProposalReviewKind&) const = default;
};

// The tracked profiles with their names and aliases folded once, for matching many proposals
// against one story bible; the profiles keep their order.
class AIProfileIndex {
public:
    explicit AIProfileIndex(const std::vector<EntityProfile*>& profiles);

    struct Entry {
        EntityProfile* profile;
        EntityType type;
        QString exactName;
        QString normalizedName;
        QStringList exactAliases;
        QStringList normalizedAliases;
    };
    const std::vector<Entry>& entries() const { return m_entries; }

    // The first entry of `type`, in order, naming `form` as its exact (or else normalized) name
    // or one of its aliases, and how: by name when that entry's name is the form.
    struct Hit {
        qsizetype entry = -1;
        AIProfileMatchKind kind = AIProfileMatchKind::exactName;
    };
    std::optional<Hit> exactHit(EntityType type, const QString& form) const;
    std::optional<Hit> normalizedHit(EntityType type, const QString& form) const;

private:
    using Key = std::pair<int, QString>;
    std::vector<Entry> m_entries;
    // Looking a form up by hash instead of walking every entry: a review matches many proposals
    // against thousands of profiles.
    QHash<Key, Hit> m_exact;
    QHash<Key, Hit> m_normalized;
};

class AIProfileMatcher {
public:
    AIProfileMatcher() = delete;

    // Case and diacritics folded, then lower-cased.
    static QString folded(const QString& text);
    // Folded, everything but a-z and 0-9 turned into single spaces, trimmed.
    static QString normalizedName(const QString& text);
    static std::optional<AIProfileMatch> findMatchingProfile(const QString& named, EntityType type,
                                                             const std::vector<EntityProfile*>& profiles);
    static AIProposalReviewKind classify(const ProfileProposal& proposal, const std::vector<EntityProfile*>& profiles);
    static std::optional<AIProfileMatch> findMatchingProfile(const QString& named, EntityType type,
                                                             const AIProfileIndex& index);
    static AIProposalReviewKind classify(const ProfileProposal& proposal, const AIProfileIndex& index);
    // Folded, white-space runs as one space, trimmed; punctuation stays.
    static QString exactForm(const QString& text);

private:
    static std::optional<QString> sanitize(const std::optional<QString>& text);
    static std::optional<QString> conflictingSexGenderChangeReason(const ProfileProposal& proposal,
                                                                   const EntityProfile& existing);
    static bool listHasNewItems(const std::optional<QStringList>& proposed, const QStringList& existing);
    static bool textAddsInformation(const std::optional<QString>& proposed, const std::optional<QString>& existing);
    static bool proposalAddsNewContent(const ProfileProposal& proposal, const EntityProfile& profile);
};

} // namespace mirefell::story
