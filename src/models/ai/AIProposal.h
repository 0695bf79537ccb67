#pragma once

// Story-bible suggestions that a model makes in a reply: plain values held in memory only.
// Each payload is a plain aggregate; turning an accepted payload into a story-bible record is
// done by free functions beside those records, so the payloads never depend on the store.

#include "platform/RawEnum.h"
#include "models/ai/AnyCodable.h"
#include "models/story/EntityKinds.h"
#include "models/story/RelationshipType.h"
#include "models/story/StoryEventType.h"
#include "models/story/StoryMemoryCategory.h"
#include "models/story/StoryMemoryScope.h"
#include "platform/KeyedJson.h"
#include "platform/Uuid.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <map>
#include <optional>

namespace mirefell {

// ---- enumerations ---------------------------------------------------------------------------

enum class AIProposalType {
    profile,
    timelineEvent,
    relationship,
    worldbuilding,
    storyMemory,
};

template <>
struct EnumTable<AIProposalType> {
    static constexpr EnumCase<AIProposalType> cases[] = {
        {AIProposalType::profile, "profile"},
        {AIProposalType::timelineEvent, "timeline_event"},
        {AIProposalType::relationship, "relationship"},
        {AIProposalType::worldbuilding, "worldbuilding"},
        {AIProposalType::storyMemory, "story_memory"},
    };
};

QString displayName(AIProposalType type);
QString icon(AIProposalType type);

enum class AIProposalStatus {
    pending,
    accepted,
    rejected,
    edited,
};

template <>
struct EnumTable<AIProposalStatus> {
    static constexpr EnumCase<AIProposalStatus> cases[] = {
        {AIProposalStatus::pending, "pending"},
        {AIProposalStatus::accepted, "accepted"},
        {AIProposalStatus::rejected, "rejected"},
        {AIProposalStatus::edited, "edited"},
    };
};

// How a proposal compares with what the story bible already holds.
enum class AIProposalReviewState {
    new_, // nothing matches ("new" is a C++ keyword)
    additiveUpdate,
    identicalExisting,
    conflictingExisting,
};

template <>
struct EnumTable<AIProposalReviewState> {
    static constexpr EnumCase<AIProposalReviewState> cases[] = {
        {AIProposalReviewState::new_, "new"},
        {AIProposalReviewState::additiveUpdate, "additive_update"},
        {AIProposalReviewState::identicalExisting, "identical_existing"},
        {AIProposalReviewState::conflictingExisting, "conflicting_existing"},
    };
};

// The short badge shown on a proposal that matches an existing record; none for a new one.
std::optional<QString> reviewBadgeText(AIProposalReviewState state);

enum class WorldbuildingElementType {
    magic,
    culture,
    religion,
    faction,
    geography,
    era,
    technology,
    lore,
};

template <>
struct EnumTable<WorldbuildingElementType> {
    static constexpr EnumCase<WorldbuildingElementType> cases[] = {
        {WorldbuildingElementType::magic, "magic"},
        {WorldbuildingElementType::culture, "culture"},
        {WorldbuildingElementType::religion, "religion"},
        {WorldbuildingElementType::faction, "faction"},
        {WorldbuildingElementType::geography, "geography"},
        {WorldbuildingElementType::era, "era"},
        {WorldbuildingElementType::technology, "technology"},
        {WorldbuildingElementType::lore, "lore"},
    };
};

QString displayName(WorldbuildingElementType type);
QString icon(WorldbuildingElementType type);

// ---- payloads -------------------------------------------------------------------------------
//
// `id` and `createdAt` are not part of a payload's JSON (they are left out of its field list): a
// payload read from JSON gets a new id and the current time. Required keys must be present with
// the right JSON type; optional keys may be missing or null and are written only when present;
// other keys are ignored. Reading throws json::DecodingError.

struct ProfileProposal {
    QString id = Uuid::make();
    QDateTime createdAt = QDateTime::currentDateTimeUtc();
    EntityType entityType = EntityType::character;
    QString name;
    std::optional<QStringList> aliases;
    std::optional<QString> description;
    std::optional<CharacterRole> role;
    std::optional<EntityStatus> status;
    std::optional<QString> sexGender;
    std::optional<QString> appearance;
    std::optional<QString> personality;
    std::optional<QString> background;
    std::optional<QStringList> motivations;
    std::optional<QStringList> traits;
    std::optional<QString> locationType;
    std::optional<QString> significance;
    std::optional<QString> sourceText;
    std::optional<QString> reasoning;
    std::optional<double> confidence;

    MIREFELL_JSON_MEMBERS_BEFORE_FIELDS(ProfileProposal, id, createdAt)
    MIREFELL_JSON_FIELDS(ProfileProposal, entityType, name, aliases, description, role, status, sexGender, appearance,
                         personality, background, motivations, traits, locationType, significance, sourceText,
                         reasoning, confidence)
};

struct TimelineEventProposal {
    QString id = Uuid::make();
    QDateTime createdAt = QDateTime::currentDateTimeUtc();
    QString title;
    std::optional<QString> description;
    StoryEventType eventType = StoryEventType::other;
    std::optional<QString> storyDate;
    std::optional<QString> duration;
    bool isFlashback = false;
    std::optional<QStringList> participantNames;
    std::optional<QString> locationName;
    std::optional<QStringList> causes;
    std::optional<QStringList> consequences;
    std::optional<QString> sourceText;
    std::optional<std::int64_t> chapterNumber;
    std::optional<QString> reasoning;
    std::optional<double> confidence;

    MIREFELL_JSON_MEMBERS_BEFORE_FIELDS(TimelineEventProposal, id, createdAt)
    MIREFELL_JSON_FIELDS(TimelineEventProposal, title, description, eventType, storyDate, duration, isFlashback,
                         participantNames, locationName, causes, consequences, sourceText, chapterNumber,
                         reasoning, confidence)
};

struct RelationshipProposal {
    QString id = Uuid::make();
    QDateTime createdAt = QDateTime::currentDateTimeUtc();
    QString sourceEntityName;
    QString targetEntityName;
    RelationshipType relationshipType = RelationshipType::knows;
    std::optional<QString> customType;
    std::optional<QString> description;
    bool isBidirectional = true;
    std::optional<QString> sourceText;
    std::optional<QString> reasoning;
    std::optional<double> confidence;

    MIREFELL_JSON_MEMBERS_BEFORE_FIELDS(RelationshipProposal, id, createdAt)
    MIREFELL_JSON_FIELDS(RelationshipProposal, sourceEntityName, targetEntityName, relationshipType, customType,
                         description, isBidirectional, sourceText, reasoning, confidence)
};

struct WorldbuildingProposal {
    QString id = Uuid::make();
    QDateTime createdAt = QDateTime::currentDateTimeUtc();
    WorldbuildingElementType elementType = WorldbuildingElementType::lore;
    QString name;
    std::optional<QString> description;
    std::optional<std::map<QString, AnyCodable>> data;
    std::optional<QStringList> connections;
    std::optional<QString> sourceText;
    std::optional<QString> reasoning;
    std::optional<double> confidence;

    MIREFELL_JSON_MEMBERS_BEFORE_FIELDS(WorldbuildingProposal, id, createdAt)
    MIREFELL_JSON_FIELDS(WorldbuildingProposal, elementType, name, description, data, connections, sourceText,
                         reasoning, confidence)
};

struct StoryMemoryProposal {
    QString id = Uuid::make();
    QDateTime createdAt = QDateTime::currentDateTimeUtc();
    std::optional<StoryMemoryScope> scope;
    StoryMemoryCategory category = StoryMemoryCategory::canon;
    QString title;
    QString body;
    std::optional<QString> rationale;
    bool isPinned = false;
    std::optional<double> confidence;

    MIREFELL_JSON_MEMBERS_BEFORE_FIELDS(StoryMemoryProposal, id, createdAt)
    MIREFELL_JSON_FIELDS(StoryMemoryProposal, scope, category, title, body, rationale, isPinned, confidence)
};

// ---- the proposal ---------------------------------------------------------------------------

// One suggestion with its review outcome. Exactly one payload is meant to be filled: the one
// named by `type`; the display values read only that one.
struct AIProposal {
    QString id = Uuid::make();
    AIProposalType type;
    AIProposalStatus status = AIProposalStatus::pending;
    std::optional<ProfileProposal> profileProposal;
    std::optional<TimelineEventProposal> timelineEventProposal;
    std::optional<RelationshipProposal> relationshipProposal;
    std::optional<WorldbuildingProposal> worldbuildingProposal;
    std::optional<StoryMemoryProposal> storyMemoryProposal;
    std::optional<QString> aiMessage;
    bool isProactive = false;
    AIProposalReviewState reviewState = AIProposalReviewState::new_;
    std::optional<QString> reviewExistingName;
    std::optional<QString> reviewMessage;
    QDateTime createdAt = QDateTime::currentDateTimeUtc();

    // A new proposal of the kind with a new id and every other field at its default.
    explicit AIProposal(AIProposalType type) : AIProposal(Uuid::make(), type) {}
    // Every field, with the defaults above.
    AIProposal(QString id, AIProposalType type, AIProposalStatus status = AIProposalStatus::pending,
               std::optional<ProfileProposal> profileProposal = std::nullopt,
               std::optional<TimelineEventProposal> timelineEventProposal = std::nullopt,
               std::optional<RelationshipProposal> relationshipProposal = std::nullopt,
               std::optional<WorldbuildingProposal> worldbuildingProposal = std::nullopt,
               std::optional<StoryMemoryProposal> storyMemoryProposal = std::nullopt,
               std::optional<QString> aiMessage = std::nullopt, bool isProactive = false,
               AIProposalReviewState reviewState = AIProposalReviewState::new_,
               std::optional<QString> reviewExistingName = std::nullopt, std::optional<QString> reviewMessage = std::nullopt,
               QDateTime createdAt = QDateTime::currentDateTimeUtc())
        : id(std::move(id)), type(type), status(status), profileProposal(std::move(profileProposal)),
          timelineEventProposal(std::move(timelineEventProposal)), relationshipProposal(std::move(relationshipProposal)),
          worldbuildingProposal(std::move(worldbuildingProposal)), storyMemoryProposal(std::move(storyMemoryProposal)),
          aiMessage(std::move(aiMessage)), isProactive(isProactive), reviewState(reviewState),
          reviewExistingName(std::move(reviewExistingName)), reviewMessage(std::move(reviewMessage)),
          createdAt(std::move(createdAt))
    {
    }

    static AIProposal profile(ProfileProposal payload, std::optional<QString> message,
                              bool isProactive = false);
    static AIProposal timelineEvent(TimelineEventProposal payload, std::optional<QString> message,
                                    bool isProactive = false);
    static AIProposal relationship(RelationshipProposal payload, std::optional<QString> message,
                                   bool isProactive = false);
    static AIProposal worldbuilding(WorldbuildingProposal payload, std::optional<QString> message,
                                    bool isProactive = false);
    static AIProposal storyMemory(StoryMemoryProposal payload, std::optional<QString> message,
                                  bool isProactive = false);

    bool requiresReview() const { return reviewState != AIProposalReviewState::new_; }
    std::optional<QString> reviewBadgeText() const { return mirefell::reviewBadgeText(reviewState); }
    std::optional<QString> reviewSummary() const;
    QString displayTitle() const;
    QString displaySubtitle() const;

    // JSON object keyed by the field names; `createdAt` is seconds since 2001. Reading is written
    // out because a proposal is made from its type, which is read first.
    MIREFELL_JSON_FIELD_LIST(AIProposal, id, type, status, profileProposal, timelineEventProposal, relationshipProposal,
                             worldbuildingProposal, storyMemoryProposal, aiMessage, isProactive, reviewState,
                             reviewExistingName, reviewMessage, createdAt)
    static AIProposal fromJson(const json::Json& j);
    json::OrderedJson toJson() const { return json::encodeFields(*this); }

    friend bool operator==(const AIProposal&, const AIProposal&) = default;
};

} // namespace mirefell
