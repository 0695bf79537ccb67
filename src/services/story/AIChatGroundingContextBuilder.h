#pragma once

// The "Established Story Facts" block of a chat turn's system prompt: the tracked characters,
// other entities, timeline events, relationships and worldbuilding entries of the current scope,
// each capped and the whole block kept within a budget of user-perceived characters.
// Pure: reads the records it is handed, fetches and changes nothing.

#include <QString>

#include <optional>
#include <vector>

namespace mirefell {
class EntityProfile;
class EntityRelationship;
class TimelineEvent;
struct CharacterPhysical;
} // namespace mirefell

namespace mirefell::ai {

// One worldbuilding entry offered for grounding, built by the caller from a world record.
struct AITrackedWorldbuildingFact {
    QString category;
    QString name;
    std::optional<QString> summary;
    bool operator==(const AITrackedWorldbuildingFact&) const = default;
};

// The budget of the whole block and how many entries of each section are tried.
struct AIGroundingLimits {
    qint64 maxCharacters = 3500;
    qint64 maxCharacterProfiles = 12;
    qint64 maxTimelineEvents = 8;
    qint64 maxRelationshipAnchors = 8;
    qint64 maxWorldbuildingFacts = 10;
};

class AIChatGroundingContextBuilder {
public:
    AIChatGroundingContextBuilder() = delete;

    using Limits = AIGroundingLimits;
    static constexpr qint64 maxOtherEntities = 6;

    // Absent when the scope tracks nothing; otherwise lines joined with single line feeds.
    static std::optional<QString> buildContext(const std::vector<EntityProfile*>& profiles,
                                               const std::vector<TimelineEvent*>& timelineEvents,
                                               const std::vector<AITrackedWorldbuildingFact>& worldbuildingFacts = {},
                                               const Limits& limits = Limits());

    // ---- the pieces, exposed for their own tests ----
    // Length in user-perceived characters (extended grapheme clusters).
    static qint64 perceivedLength(const QString& text);
    // One field on one line, cut to `limit` characters plus "..." when longer.
    static std::optional<QString> compact(const std::optional<QString>& text, qint64 limit);
    static std::optional<QString> compactList(const std::optional<QStringList>& items, qint64 maxItems);
    static QStringList compactPhysicalSummary(const std::optional<CharacterPhysical>& physical);
    static std::optional<QString> compactRelationshipSummary(const EntityProfile& profile);
    static bool compareProfiles(const EntityProfile& lhs, const EntityProfile& rhs);
    static QString characterSummary(const EntityProfile& profile);
    static QString otherEntitySummary(const EntityProfile& profile);
    static QString timelineSummary(const TimelineEvent& event);
    static QString relationshipAnchor(const EntityRelationship& relationship);
};

} // namespace mirefell::ai
