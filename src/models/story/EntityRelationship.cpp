/*
 * Sorts relationship types into categories and opposites, and builds, labels, edits and queries
 * the links between two profiles. A link stores one type, worded for the source's side;
 * typeLabel() turns it round through reverseType() when seen from the target. The queries hand a
 * predicate to the model context. Either end of a link may be unset, so each method checks for
 * null before it compares ids.
 */
#include "models/story/EntityRelationship.h"

#include "models/story/EntityProfile.h"
#include "platform/store/ModelContext.h"

namespace mirefell {

MIREFELL_RECORD_DEFINITIONS(EntityRelationship)

RelationshipCategory category(RelationshipType type)
{
    using T = RelationshipType;
    switch (type) {
    case T::employer: case T::employee: case T::colleague: case T::subordinate: case T::superior:
        return RelationshipCategory::professional;
    case T::memberOf: case T::leaderOf: case T::founderOf:
        return RelationshipCategory::organizational;
    case T::livesIn: case T::worksAt: case T::owns: case T::frequents:
        return RelationshipCategory::locationBased;
    case T::knows: case T::knowsOf: case T::custom:
        return RelationshipCategory::other;
    // Takes in every type not named above, parent and mentor among them. A new enumerator also
    // lands here unless it gets a case of its own.
    default:
        return RelationshipCategory::personal;
    }
}

RelationshipType reverseType(RelationshipType type)
{
    using T = RelationshipType;
    // The four pairs map both ways, so applying this twice gives back the starting type.
    switch (type) {
    case T::parent: return T::child;
    case T::child: return T::parent;
    case T::mentor: return T::student;
    case T::student: return T::mentor;
    case T::employer: return T::employee;
    case T::employee: return T::employer;
    case T::subordinate: return T::superior;
    case T::superior: return T::subordinate;
    // A type without an opposite comes back unchanged; typeLabel() relies on this to see that
    // there is nothing to reverse.
    default: return type;
    }
}

// Filters through category(), so the grouping is defined in one place and each type appears in
// exactly one category's list.
std::vector<RelationshipType> relationshipTypes(RelationshipCategory c)
{
    std::vector<RelationshipType> list;
    for (RelationshipType t : allCases<RelationshipType>())
        if (category(t) == c)
            list.push_back(t);
    return list;
}

EntityRelationship::EntityRelationship()
{
    createdAt = QDateTime::currentDateTimeUtc();
    updatedAt = QDateTime::currentDateTimeUtc();
}

EntityRelationship::EntityRelationship(EntityProfile* source, EntityProfile* target, RelationshipType type,
                                       std::optional<QString> customType, std::optional<QString> description,
                                       bool bidirectional, double confidence, std::optional<QString> documentId)
{
    sourceProfile = source;
    targetProfile = target;
    relationshipTypeRaw = toRaw(type);
    // this-> picks the field where a parameter has the same name.
    this->customType = customType;
    relationshipDescription = description;
    this->bidirectional = bidirectional;
    this->confidence = confidence;
    this->documentId = documentId;
    createdAt = QDateTime::currentDateTimeUtc();
    updatedAt = QDateTime::currentDateTimeUtc();
}

QString EntityRelationship::displayLabel() const
{
    // Custom text counts only while the type is custom: text left on a link of another type is
    // ignored, and a custom link with empty text shows the plain label of the custom type.
    if (relationshipType() == RelationshipType::custom && customType() && !customType()->isEmpty())
        return *customType();
    return displayName(relationshipType());
}

QString EntityRelationship::sourceName() const
{
    // "Unknown" covers an unset end only; a profile with an empty name gives an empty string.
    return sourceProfile() ? sourceProfile()->name() : QStringLiteral("Unknown");
}

QString EntityRelationship::targetName() const
{
    return targetProfile() ? targetProfile()->name() : QStringLiteral("Unknown");
}

void EntityRelationship::update(std::optional<RelationshipType> type, std::optional<QString> customType,
                                std::optional<QString> description, std::optional<bool> bidirectional,
                                std::optional<bool> isVerified, std::optional<qint64> startChapter,
                                std::optional<qint64> endChapter)
{
    // An argument left out keeps the old value, so this method cannot set customType, the
    // description or a chapter back to nullopt. An empty string is a value and does replace the
    // text.
    if (type)
        relationshipTypeRaw = toRaw(*type);
    if (customType)
        this->customType = customType;
    if (description)
        relationshipDescription = description;
    if (bidirectional)
        this->bidirectional = *bidirectional;
    if (isVerified)
        this->isVerified = *isVerified;
    if (startChapter)
        this->startChapter = startChapter;
    if (endChapter)
        this->endChapter = endChapter;
    // Stamped even when no argument was given.
    updatedAt = QDateTime::currentDateTimeUtc();
}

bool EntityRelationship::involves(const EntityProfile& profile) const
{
    return (sourceProfile() && sourceProfile()->id() == profile.id())
        || (targetProfile() && targetProfile()->id() == profile.id());
}

// Null means either that the profile is not part of this link or that the other end is unset;
// involves() tells the two apart.
EntityProfile* EntityRelationship::otherProfile(const EntityProfile& profile) const
{
    if (sourceProfile() && sourceProfile()->id() == profile.id())
        return targetProfile();
    if (targetProfile() && targetProfile()->id() == profile.id())
        return sourceProfile();
    return nullptr;
}

QString EntityRelationship::typeLabel(const EntityProfile& profile) const
{
    if (targetProfile() && targetProfile()->id() == profile.id()) {
        // For an employer link from A to B, A gets the employer label and B the employee one.
        // Types without an opposite go on to displayLabel(), so custom text shows from both sides.
        const RelationshipType reverse = reverseType(relationshipType());
        if (reverse != relationshipType())
            return displayName(reverse);
    }
    return displayLabel();
}

namespace {
// Shared by the two fetches below, so that their order and their handling of a failed read stay
// the same.
std::vector<EntityRelationship*> newestFirst(store::ModelContext& context,
                                             std::function<bool(const EntityRelationship&)> predicate)
{
    return context
        .fetch<EntityRelationship>(std::move(predicate),
                                   {store::sortBy(&EntityRelationship::createdAt, store::SortOrder::Reverse)})
        .valueOr(std::vector<EntityRelationship*>{});
}
} // namespace

std::vector<EntityRelationship*> EntityRelationship::fetchForEntity(const EntityProfile& profile,
                                                                    store::ModelContext& context)
{
    // The predicate refers to this local, which works because the fetch has produced its finished
    // vector before the function returns.
    const QString id = profile.id();
    return newestFirst(context, [&id](const EntityRelationship& r) {
        return (r.sourceProfile() && r.sourceProfile()->id() == id) || (r.targetProfile() && r.targetProfile()->id() == id);
    });
}

std::vector<EntityRelationship*> EntityRelationship::fetchForDocument(const std::optional<QString>& documentId,
                                                                      store::ModelContext& context)
{
    return newestFirst(context, [&documentId](const EntityRelationship& r) { return r.documentId() == documentId; });
}

bool EntityRelationship::isDuplicate(const EntityProfile& source, const EntityProfile& target, RelationshipType type,
                                     store::ModelContext& context)
{
    const QString s = source.id();
    const QString t = target.id();
    const QString raw = toRaw(type);
    // An unset end becomes nullopt, which never equals an id, so a link with a missing end cannot
    // match.
    auto idOf = [](const EntityProfile* p) { return p ? std::optional<QString>(p->id()) : std::nullopt; };
    const auto n = context.count<EntityRelationship>([&](const EntityRelationship& r) {
        const auto a = idOf(r.sourceProfile());
        const auto b = idOf(r.targetProfile());
        // A stored knows link from A to B also matches a query for B and A. The type must be the
        // same in raw text: a mentor link does not match a query for student.
        return ((a == s && b == t) || (a == t && b == s)) && r.relationshipTypeRaw() == raw;
    });
    // When the count yields no value the answer is false, so a failed read looks the same as no
    // duplicate.
    return n && *n > 0;
}

} // namespace mirefell
