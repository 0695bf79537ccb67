/*
 * Creates AI proposals, turns them into text for display and reads them back from JSON. A proposal
 * carries a type and one optional payload slot per kind; the factories fill the slot that belongs
 * to the type, and the display functions look only at that slot. Names and icons of the
 * enumerations come from parallel arrays indexed by caseIndex, so their order is tied to the
 * RawValueTable of each enumeration.
 */
#include "models/ai/AIProposal.h"

#include <QCoreApplication>

namespace mirefell {

namespace {

// Must have one entry per case, in the order of RawValueTable<AIProposalType>: a case at position
// 2 there reads "Relationship" here. QT_TRANSLATE_NOOP only marks the text for extraction;
// displayName translates it later, under the same context name.
const char* const proposalTypeNames[] = {
    QT_TRANSLATE_NOOP("AIProposalType", "Profile"),
    QT_TRANSLATE_NOOP("AIProposalType", "Timeline Event"),
    QT_TRANSLATE_NOOP("AIProposalType", "Relationship"),
    QT_TRANSLATE_NOOP("AIProposalType", "Worldbuilding"),
    QT_TRANSLATE_NOOP("AIProposalType", "Story Memory"),
};
// Follows the same order as proposalTypeNames, so a new case needs an entry at the same position
// in both arrays.
const char* const proposalTypeIcons[] = {
    "person.crop.rectangle", "calendar.badge.plus", "arrow.left.arrow.right",
    "globe.europe.africa.fill", "brain.head.profile",
};

// Indexed by the position of the case in RawValueTable<WorldbuildingElementType>. Reordering that
// table without this array would give elements the wrong names, with no compile error.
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
// Parallel to elementTypeNames: position 3 is "Faction" there and "flag.fill" here.
const char* const elementTypeIcons[] = {
    "wand.and.stars", "person.3.fill", "sun.max.fill", "flag.fill",
    "map.fill", "clock.arrow.circlepath", "gearshape.2.fill", "book.fill",
};

// Looks texts up under the context "AIProposal", separate from the contexts used for the type
// names, so a translation filed under another context is not found.
QString tr(const char* text)
{
    return QCoreApplication::translate("AIProposal", text);
}

// A proposal of `type` holding `payload` in the slot of its kind.
template <class P>
AIProposal proposalWith(AIProposalType type, std::optional<P> AIProposal::*slot, P payload,
                        std::optional<QString> message, bool isProactive)
{
    // The pointer to member selects which slot receives the payload, so one template serves all
    // five factories. The type and the slot are passed separately and must belong together; the
    // compiler checks only that the payload's type fits the slot.
    AIProposal p(type);
    p.*slot = std::move(payload);
    p.aiMessage = std::move(message);
    p.isProactive = isProactive;
    return p;
}

} // namespace

QString displayName(AIProposalType type)
{
    // caseIndex returns 0 for a value missing from the table, which would show as "Profile" rather
    // than read outside the array.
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

// No value means that no badge is due, as for a new proposal; callers must tell that apart from a
// text.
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
    // Reached only by a value outside the listed cases. With no default label in the switch,
    // compilers can warn when a new case is left out.
    return std::nullopt;
}

// ---- AIProposal -----------------------------------------------------------------------------

AIProposal AIProposal::profile(ProfileProposal payload, std::optional<QString> message, bool isProactive)
{
    return proposalWith(AIProposalType::profile, &AIProposal::profileProposal, std::move(payload), std::move(message),
                        isProactive);
}

AIProposal AIProposal::timelineEvent(TimelineEventProposal payload, std::optional<QString> message, bool isProactive)
{
    return proposalWith(AIProposalType::timelineEvent, &AIProposal::timelineEventProposal, std::move(payload), std::move(message),
                        isProactive);
}

AIProposal AIProposal::relationship(RelationshipProposal payload, std::optional<QString> message, bool isProactive)
{
    return proposalWith(AIProposalType::relationship, &AIProposal::relationshipProposal, std::move(payload), std::move(message),
                        isProactive);
}

AIProposal AIProposal::worldbuilding(WorldbuildingProposal payload, std::optional<QString> message, bool isProactive)
{
    return proposalWith(AIProposalType::worldbuilding, &AIProposal::worldbuildingProposal, std::move(payload), std::move(message),
                        isProactive);
}

AIProposal AIProposal::storyMemory(StoryMemoryProposal payload, std::optional<QString> message, bool isProactive)
{
    return proposalWith(AIProposalType::storyMemory, &AIProposal::storyMemoryProposal, std::move(payload), std::move(message),
                        isProactive);
}

// Prefers a sentence naming the existing entry and falls back to reviewMessage, which may be unset
// too, so the result can be empty for any state.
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
    // A conflict is described by reviewMessage alone, even when reviewExistingName is set.
    case AIProposalReviewState::conflictingExisting:
        return reviewMessage;
    }
    return std::nullopt;
}

// Uses the payload's own name or title, and a translated placeholder when the slot for this type
// is empty. A payload that is present but has an empty name gives an empty title, not the
// placeholder.
QString AIProposal::displayTitle() const
{
    switch (type) {
    case AIProposalType::profile:
        return profileProposal ? profileProposal->name : tr("New Profile");
    case AIProposalType::timelineEvent:
        return timelineEventProposal ? timelineEventProposal->title : tr("New Event");
    case AIProposalType::relationship:
        // Source "Ana" and target "Bo" give "Ana → Bo"; the order carries the direction of the
        // relationship.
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

// Unlike displayTitle, this has no placeholder: an empty slot gives an empty string.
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

// Throws DecodingError when a raw-value field is missing or holds an unlisted string, with the key
// in front of the message, so no partly filled proposal is returned. Payloads are optional and are
// not compared with the type; if the slot for the type is absent, displayTitle shows its
// placeholder.
AIProposal AIProposal::fromJson(const json::Json& j)
{
    // The type is read first because the constructor needs it; the assignments below then replace
    // the id, status and other fields of the new object with the stored ones.
    AIProposal p(json::requireRaw<AIProposalType>(j, "type"));
    p.id = json::require<QString>(j, "id");
    p.status = json::requireRaw<AIProposalStatus>(j, "status");
    p.profileProposal = json::optional<ProfileProposal>(j, "profileProposal");
    p.timelineEventProposal = json::optional<TimelineEventProposal>(j, "timelineEventProposal");
    p.relationshipProposal = json::optional<RelationshipProposal>(j, "relationshipProposal");
    p.worldbuildingProposal = json::optional<WorldbuildingProposal>(j, "worldbuildingProposal");
    p.storyMemoryProposal = json::optional<StoryMemoryProposal>(j, "storyMemoryProposal");
    p.aiMessage = json::optional<QString>(j, "aiMessage");
    p.isProactive = json::require<bool>(j, "isProactive");
    p.reviewState = json::requireRaw<AIProposalReviewState>(j, "reviewState");
    p.reviewExistingName = json::optional<QString>(j, "reviewExistingName");
    p.reviewMessage = json::optional<QString>(j, "reviewMessage");
    p.createdAt = json::require<QDateTime>(j, "createdAt");
    return p;
}

} // namespace mirefell
