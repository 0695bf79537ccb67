#include "models/ai/AIProposal.h"

#include <QCoreApplication>

namespace mirefell {

namespace {

const char* const proposalTypeNames[] = {
    QT_TRANSLATE_NOOP("AIProposalType", "Profile"),
    QT_TRANSLATE_NOOP("AIProposalType", "Timeline Event"),
    QT_TRANSLATE_NOOP("AIProposalType", "Relationship"),
    QT_TRANSLATE_NOOP("AIProposalType", "Worldbuilding"),
    QT_TRANSLATE_NOOP("AIProposalType", "Story Memory"),
};
const char* const proposalTypeIcons[] = {
    "person.crop.rectangle", "calendar.badge.plus", "arrow.left.arrow.right",
    "globe.europe.africa.fill", "brain.head.profile",
};

const char* const elementTypeNames[] = {
    QT_TRANSLATE_NOOP("WorldbuildingElementType", "Magic System"),
    QT_TRANSLATE_NOOP("WorldbuildingElementType", "Culture"),
    QT_TRANSLATE_NOOP("WorldbuildingElementType", "Religion"),
    QT_TRANSLATE_NOOP("WorldbuildingElementType", "Faction"),
    QT_TRANSLATE_NOOP("WorldbuildingElementType", "Geography"),
    QT_TRANSLATE_NOOP("WorldbuildingElementType", "Historical Era"),
    QT_TRANSLATE_NOOP("WorldbuildingElementType", "Technology"),
    QT_TRANSLATE_NOOP("WorldbuildingElementType", "Lore"),
};
const char* const elementTypeIcons[] = {
    "wand.and.stars", "person.3.fill", "sun.max.fill", "flag.fill",
    "map.fill", "clock.arrow.circlepath", "gearshape.2.fill", "book.fill",
};

QString tr(const char* text)
{
    return QCoreApplication::translate("AIProposal", text);
}

template <class P>
std::optional<P> optionalPayload(const json::Json& j, std::string_view key)
{
    return json::optional<P>(j, key);
}

} // namespace

QString displayName(AIProposalType type)
{
    return QCoreApplication::translate("AIProposalType", proposalTypeNames[caseIndex(type)]);
}

QString icon(AIProposalType type)
{
    return QString::fromLatin1(proposalTypeIcons[caseIndex(type)]);
}

QString displayName(WorldbuildingElementType type)
{
    return QCoreApplication::translate("WorldbuildingElementType", elementTypeNames[caseIndex(type)]);
}

QString icon(WorldbuildingElementType type)
{
    return QString::fromLatin1(elementTypeIcons[caseIndex(type)]);
}

std::optional<QString> reviewBadgeText(AIProposalReviewState state)
{
    switch (state) {
    case AIProposalReviewState::new_:
        return std::nullopt;
    case AIProposalReviewState::additiveUpdate:
        return tr("Merge");
    case AIProposalReviewState::identicalExisting:
        return tr("Exists");
    case AIProposalReviewState::conflictingExisting:
        return tr("Conflict");
    }
    return std::nullopt;
}

// ---- payload JSON ---------------------------------------------------------------------------

ProfileProposal ProfileProposal::fromJson(const json::Json& j)
{
    ProfileProposal p;
    p.entityType = json::requireRaw<EntityType>(j, "entityType");
    p.name = json::require<QString>(j, "name");
    p.aliases = json::optional<QStringList>(j, "aliases");
    p.description = json::optional<QString>(j, "description");
    p.role = json::optionalRaw<CharacterRole>(j, "role");
    p.status = json::optionalRaw<EntityStatus>(j, "status");
    p.sexGender = json::optional<QString>(j, "sexGender");
    p.appearance = json::optional<QString>(j, "appearance");
    p.personality = json::optional<QString>(j, "personality");
    p.background = json::optional<QString>(j, "background");
    p.motivations = json::optional<QStringList>(j, "motivations");
    p.traits = json::optional<QStringList>(j, "traits");
    p.locationType = json::optional<QString>(j, "locationType");
    p.significance = json::optional<QString>(j, "significance");
    p.sourceText = json::optional<QString>(j, "sourceText");
    p.reasoning = json::optional<QString>(j, "reasoning");
    p.confidence = json::optional<double>(j, "confidence");
    return p;
}

json::OrderedJson ProfileProposal::toJson() const
{
    json::OrderedJson j = json::OrderedJson::object();
    json::putRaw(j, "entityType", entityType);
    json::put(j, "name", name);
    json::put(j, "aliases", aliases);
    json::put(j, "description", description);
    json::putRaw(j, "role", role);
    json::putRaw(j, "status", status);
    json::put(j, "sexGender", sexGender);
    json::put(j, "appearance", appearance);
    json::put(j, "personality", personality);
    json::put(j, "background", background);
    json::put(j, "motivations", motivations);
    json::put(j, "traits", traits);
    json::put(j, "locationType", locationType);
    json::put(j, "significance", significance);
    json::put(j, "sourceText", sourceText);
    json::put(j, "reasoning", reasoning);
    json::put(j, "confidence", confidence);
    return j;
}

TimelineEventProposal TimelineEventProposal::fromJson(const json::Json& j)
{
    TimelineEventProposal p;
    p.title = json::require<QString>(j, "title");
    p.description = json::optional<QString>(j, "description");
    p.eventType = json::requireRaw<StoryEventType>(j, "eventType");
    p.storyDate = json::optional<QString>(j, "storyDate");
    p.duration = json::optional<QString>(j, "duration");
    p.isFlashback = json::require<bool>(j, "isFlashback");
    p.participantNames = json::optional<QStringList>(j, "participantNames");
    p.locationName = json::optional<QString>(j, "locationName");
    p.causes = json::optional<QStringList>(j, "causes");
    p.consequences = json::optional<QStringList>(j, "consequences");
    p.sourceText = json::optional<QString>(j, "sourceText");
    p.chapterNumber = json::optional<std::int64_t>(j, "chapterNumber");
    p.reasoning = json::optional<QString>(j, "reasoning");
    p.confidence = json::optional<double>(j, "confidence");
    return p;
}

json::OrderedJson TimelineEventProposal::toJson() const
{
    json::OrderedJson j = json::OrderedJson::object();
    json::put(j, "title", title);
    json::put(j, "description", description);
    json::putRaw(j, "eventType", eventType);
    json::put(j, "storyDate", storyDate);
    json::put(j, "duration", duration);
    json::put(j, "isFlashback", isFlashback);
    json::put(j, "participantNames", participantNames);
    json::put(j, "locationName", locationName);
    json::put(j, "causes", causes);
    json::put(j, "consequences", consequences);
    json::put(j, "sourceText", sourceText);
    json::put(j, "chapterNumber", chapterNumber);
    json::put(j, "reasoning", reasoning);
    json::put(j, "confidence", confidence);
    return j;
}

RelationshipProposal RelationshipProposal::fromJson(const json::Json& j)
{
    RelationshipProposal p;
    p.sourceEntityName = json::require<QString>(j, "sourceEntityName");
    p.targetEntityName = json::require<QString>(j, "targetEntityName");
    p.relationshipType = json::requireRaw<RelationshipType>(j, "relationshipType");
    p.customType = json::optional<QString>(j, "customType");
    p.description = json::optional<QString>(j, "description");
    p.isBidirectional = json::require<bool>(j, "isBidirectional");
    p.sourceText = json::optional<QString>(j, "sourceText");
    p.reasoning = json::optional<QString>(j, "reasoning");
    p.confidence = json::optional<double>(j, "confidence");
    return p;
}

json::OrderedJson RelationshipProposal::toJson() const
{
    json::OrderedJson j = json::OrderedJson::object();
    json::put(j, "sourceEntityName", sourceEntityName);
    json::put(j, "targetEntityName", targetEntityName);
    json::putRaw(j, "relationshipType", relationshipType);
    json::put(j, "customType", customType);
    json::put(j, "description", description);
    json::put(j, "isBidirectional", isBidirectional);
    json::put(j, "sourceText", sourceText);
    json::put(j, "reasoning", reasoning);
    json::put(j, "confidence", confidence);
    return j;
}

WorldbuildingProposal WorldbuildingProposal::fromJson(const json::Json& j)
{
    WorldbuildingProposal p;
    p.elementType = json::requireRaw<WorldbuildingElementType>(j, "elementType");
    p.name = json::require<QString>(j, "name");
    p.description = json::optional<QString>(j, "description");
    p.data = json::optional<std::map<QString, AnyCodable>>(j, "data");
    p.connections = json::optional<QStringList>(j, "connections");
    p.sourceText = json::optional<QString>(j, "sourceText");
    p.reasoning = json::optional<QString>(j, "reasoning");
    p.confidence = json::optional<double>(j, "confidence");
    return p;
}

json::OrderedJson WorldbuildingProposal::toJson() const
{
    json::OrderedJson j = json::OrderedJson::object();
    json::putRaw(j, "elementType", elementType);
    json::put(j, "name", name);
    json::put(j, "description", description);
    json::put(j, "data", data);
    json::put(j, "connections", connections);
    json::put(j, "sourceText", sourceText);
    json::put(j, "reasoning", reasoning);
    json::put(j, "confidence", confidence);
    return j;
}

StoryMemoryProposal StoryMemoryProposal::fromJson(const json::Json& j)
{
    StoryMemoryProposal p;
    p.scope = json::optionalRaw<StoryMemoryScope>(j, "scope");
    p.category = json::requireRaw<StoryMemoryCategory>(j, "category");
    p.title = json::require<QString>(j, "title");
    p.body = json::require<QString>(j, "body");
    p.rationale = json::optional<QString>(j, "rationale");
    p.isPinned = json::require<bool>(j, "isPinned");
    p.confidence = json::optional<double>(j, "confidence");
    return p;
}

json::OrderedJson StoryMemoryProposal::toJson() const
{
    json::OrderedJson j = json::OrderedJson::object();
    json::putRaw(j, "scope", scope);
    json::putRaw(j, "category", category);
    json::put(j, "title", title);
    json::put(j, "body", body);
    json::put(j, "rationale", rationale);
    json::put(j, "isPinned", isPinned);
    json::put(j, "confidence", confidence);
    return j;
}

// ---- AIProposal -----------------------------------------------------------------------------

AIProposal AIProposal::profile(ProfileProposal payload, std::optional<QString> message, bool isProactive)
{
    AIProposal p(AIProposalType::profile);
    p.profileProposal = std::move(payload);
    p.aiMessage = std::move(message);
    p.isProactive = isProactive;
    return p;
}

AIProposal AIProposal::timelineEvent(TimelineEventProposal payload, std::optional<QString> message,
                                     bool isProactive)
{
    AIProposal p(AIProposalType::timelineEvent);
    p.timelineEventProposal = std::move(payload);
    p.aiMessage = std::move(message);
    p.isProactive = isProactive;
    return p;
}

AIProposal AIProposal::relationship(RelationshipProposal payload, std::optional<QString> message,
                                    bool isProactive)
{
    AIProposal p(AIProposalType::relationship);
    p.relationshipProposal = std::move(payload);
    p.aiMessage = std::move(message);
    p.isProactive = isProactive;
    return p;
}

AIProposal AIProposal::worldbuilding(WorldbuildingProposal payload, std::optional<QString> message,
                                     bool isProactive)
{
    AIProposal p(AIProposalType::worldbuilding);
    p.worldbuildingProposal = std::move(payload);
    p.aiMessage = std::move(message);
    p.isProactive = isProactive;
    return p;
}

AIProposal AIProposal::storyMemory(StoryMemoryProposal payload, std::optional<QString> message,
                                   bool isProactive)
{
    AIProposal p(AIProposalType::storyMemory);
    p.storyMemoryProposal = std::move(payload);
    p.aiMessage = std::move(message);
    p.isProactive = isProactive;
    return p;
}

std::optional<QString> AIProposal::reviewSummary() const
{
    switch (reviewState) {
    case AIProposalReviewState::new_:
        return std::nullopt;
    case AIProposalReviewState::additiveUpdate:
        if (reviewExistingName)
            return tr("Adds new details to %1.").arg(*reviewExistingName);
        return reviewMessage;
    case AIProposalReviewState::identicalExisting:
        if (reviewExistingName)
            return tr("Matches existing entry %1.").arg(*reviewExistingName);
        return reviewMessage;
    case AIProposalReviewState::conflictingExisting:
        return reviewMessage;
    }
    return std::nullopt;
}

QString AIProposal::displayTitle() const
{
    switch (type) {
    case AIProposalType::profile:
        return profileProposal ? profileProposal->name : tr("New Profile");
    case AIProposalType::timelineEvent:
        return timelineEventProposal ? timelineEventProposal->title : tr("New Event");
    case AIProposalType::relationship:
        return relationshipProposal ? relationshipProposal->sourceEntityName + QStringLiteral(u" \u2192 ")
                                          + relationshipProposal->targetEntityName
                                    : tr("New Relationship");
    case AIProposalType::worldbuilding:
        return worldbuildingProposal ? worldbuildingProposal->name : tr("New Element");
    case AIProposalType::storyMemory:
        return storyMemoryProposal ? storyMemoryProposal->title : tr("New Memory");
    }
    return {};
}

QString AIProposal::displaySubtitle() const
{
    switch (type) {
    case AIProposalType::profile:
        return profileProposal ? displayName(profileProposal->entityType) : QString();
    case AIProposalType::timelineEvent:
        return timelineEventProposal ? displayName(timelineEventProposal->eventType) : QString();
    case AIProposalType::relationship:
        return relationshipProposal ? displayName(relationshipProposal->relationshipType) : QString();
    case AIProposalType::worldbuilding:
        return worldbuildingProposal ? displayName(worldbuildingProposal->elementType) : QString();
    case AIProposalType::storyMemory:
        return storyMemoryProposal ? displayName(storyMemoryProposal->category) : QString();
    }
    return {};
}

AIProposal AIProposal::fromJson(const json::Json& j)
{
    AIProposal p(json::requireRaw<AIProposalType>(j, "type"));
    p.id = json::require<QString>(j, "id");
    p.status = json::requireRaw<AIProposalStatus>(j, "status");
    p.profileProposal = optionalPayload<ProfileProposal>(j, "profileProposal");
    p.timelineEventProposal = optionalPayload<TimelineEventProposal>(j, "timelineEventProposal");
    p.relationshipProposal = optionalPayload<RelationshipProposal>(j, "relationshipProposal");
    p.worldbuildingProposal = optionalPayload<WorldbuildingProposal>(j, "worldbuildingProposal");
    p.storyMemoryProposal = optionalPayload<StoryMemoryProposal>(j, "storyMemoryProposal");
    p.aiMessage = json::optional<QString>(j, "aiMessage");
    p.isProactive = json::require<bool>(j, "isProactive");
    p.reviewState = json::requireRaw<AIProposalReviewState>(j, "reviewState");
    p.reviewExistingName = json::optional<QString>(j, "reviewExistingName");
    p.reviewMessage = json::optional<QString>(j, "reviewMessage");
    p.createdAt = json::require<QDateTime>(j, "createdAt");
    return p;
}

json::OrderedJson AIProposal::toJson() const
{
    json::OrderedJson j = json::OrderedJson::object();
    json::put(j, "id", id);
    json::putRaw(j, "type", type);
    json::putRaw(j, "status", status);
    if (profileProposal)
        j["profileProposal"] = profileProposal->toJson();
    if (timelineEventProposal)
        j["timelineEventProposal"] = timelineEventProposal->toJson();
    if (relationshipProposal)
        j["relationshipProposal"] = relationshipProposal->toJson();
    if (worldbuildingProposal)
        j["worldbuildingProposal"] = worldbuildingProposal->toJson();
    if (storyMemoryProposal)
        j["storyMemoryProposal"] = storyMemoryProposal->toJson();
    json::put(j, "aiMessage", aiMessage);
    json::put(j, "isProactive", isProactive);
    json::putRaw(j, "reviewState", reviewState);
    json::put(j, "reviewExistingName", reviewExistingName);
    json::put(j, "reviewMessage", reviewMessage);
    json::put(j, "createdAt", createdAt);
    return j;
}

} // namespace mirefell
