#pragma once

#include "platform/RawEnum.h"
#include "platform/store/Record.h"

namespace mirefell {

namespace store { class ModelContext; }
class EntityProfile;
class WritingSeries;

enum class RelationshipCategory { personal, professional, organizational, locationBased, other };

enum class RelationshipType {
    family, parent, child, sibling, spouse, partner, friend_, rival, enemy, ally, mentor, student,
    employer, employee, colleague, subordinate, superior,
    memberOf, leaderOf, founderOf,
    livesIn, worksAt, owns, frequents,
    knows, knowsOf, custom,
};

template <>
struct EnumTable<RelationshipCategory> {
    static constexpr EnumCase<RelationshipCategory> cases[] = {
        {RelationshipCategory::personal, "personal", "Personal", "heart.fill"},
        {RelationshipCategory::professional, "professional", "Professional", "briefcase.fill"},
        {RelationshipCategory::organizational, "organizational", "Organizational", "building.2.fill"},
        {RelationshipCategory::locationBased, "location_based", "Location", "mappin.circle.fill"},
        {RelationshipCategory::other, "other", "Other", "link"},
    };
};

template <>
struct EnumTable<RelationshipType> {
    static constexpr EnumCase<RelationshipType> cases[] = {
        {RelationshipType::family, "family", "Family"},
        {RelationshipType::parent, "parent", "Parent"},
        {RelationshipType::child, "child", "Child"},
        {RelationshipType::sibling, "sibling", "Sibling"},
        {RelationshipType::spouse, "spouse", "Spouse"},
        {RelationshipType::partner, "partner", "Partner"},
        {RelationshipType::friend_, "friend", "Friend"},
        {RelationshipType::rival, "rival", "Rival"},
        {RelationshipType::enemy, "enemy", "Enemy"},
        {RelationshipType::ally, "ally", "Ally"},
        {RelationshipType::mentor, "mentor", "Mentor"},
        {RelationshipType::student, "student", "Student"},
        {RelationshipType::employer, "employer", "Employer"},
        {RelationshipType::employee, "employee", "Employee"},
        {RelationshipType::colleague, "colleague", "Colleague"},
        {RelationshipType::subordinate, "subordinate", "Subordinate"},
        {RelationshipType::superior, "superior", "Superior"},
        {RelationshipType::memberOf, "member_of", "Member Of"},
        {RelationshipType::leaderOf, "leader_of", "Leader Of"},
        {RelationshipType::founderOf, "founder_of", "Founder Of"},
        {RelationshipType::livesIn, "lives_in", "Lives In"},
        {RelationshipType::worksAt, "works_at", "Works At"},
        {RelationshipType::owns, "owns", "Owns"},
        {RelationshipType::frequents, "frequents", "Frequents"},
        {RelationshipType::knows, "knows", "Knows"},
        {RelationshipType::knowsOf, "knows_of", "Knows Of"},
        {RelationshipType::custom, "custom", "Custom"},
    };
};

RelationshipCategory category(RelationshipType type);
// The kind as read from the target's side (parent <-> child, mentor <-> student, ...).
RelationshipType reverseType(RelationshipType type);
// The types of a category, in declaration order.
std::vector<RelationshipType> relationshipTypes(RelationshipCategory category);

// A typed link from one profile to another, in a book or in a series bible.
class EntityRelationship final : public store::Record {
    MIREFELL_RECORD(EntityRelationship)
public:
    EntityRelationship();
    EntityRelationship(EntityProfile* source, EntityProfile* target, RelationshipType type = RelationshipType::knows,
                       std::optional<QString> customType = {}, std::optional<QString> description = {},
                       bool bidirectional = false, double confidence = 1.0,
                       std::optional<QString> documentId = {});

    store::ToOne<EntityProfile> sourceProfile{this, "sourceProfile"};
    store::ToOne<EntityProfile> targetProfile{this, "targetProfile"};
    store::ToOne<WritingSeries> series{this, "series"};
    store::Field<QString> relationshipTypeRaw{this, "relationshipTypeRaw", QStringLiteral("knows")};
    store::Field<std::optional<QString>> customType{this, "customType"};
    store::Field<std::optional<QString>> relationshipDescription{this, "relationshipDescription"};
    store::Field<bool> bidirectional{this, "bidirectional", false};
    store::Field<std::optional<qint64>> startChapter{this, "startChapter"};
    store::Field<std::optional<qint64>> endChapter{this, "endChapter"};
    store::Field<double> confidence{this, "confidence", 1.0};
    store::Field<bool> isVerified{this, "isVerified", false};
    store::Field<std::optional<QString>> documentId{this, "documentId"};
    store::Field<QDateTime> createdAt{this, "createdAt", QDateTime::currentDateTimeUtc()};
    store::Field<QDateTime> updatedAt{this, "updatedAt", QDateTime::currentDateTimeUtc()};

    RelationshipType relationshipType() const { return rawOr(relationshipTypeRaw(), RelationshipType::knows); }
    void setRelationshipType(RelationshipType value) { relationshipTypeRaw = toRaw(value); }
    QString displayLabel() const;
    RelationshipCategory category() const { return mirefell::category(relationshipType()); }
    QString sourceName() const;
    QString targetName() const;

    // Each given value replaces its field; then updatedAt is stamped.
    void update(std::optional<RelationshipType> type = {}, std::optional<QString> customType = {},
                std::optional<QString> description = {}, std::optional<bool> bidirectional = {},
                std::optional<bool> isVerified = {}, std::optional<qint64> startChapter = {},
                std::optional<qint64> endChapter = {});
    // Profiles are matched by id throughout.
    bool involves(const EntityProfile& profile) const;
    EntityProfile* otherProfile(const EntityProfile& profile) const;
    QString typeLabel(const EntityProfile& profile) const;

    // Newest first; an empty list when the store cannot be read.
    static std::vector<EntityRelationship*> fetchForEntity(const EntityProfile& profile, store::ModelContext& context);
    // Records of one book, or with no document id only those without one.
    static std::vector<EntityRelationship*> fetchForDocument(const std::optional<QString>& documentId,
                                                             store::ModelContext& context);
    // A record for the pair (either direction) and type exists anywhere in the store.
    static bool isDuplicate(const EntityProfile& source, const EntityProfile& target, RelationshipType type,
                            store::ModelContext& context);
};

} // namespace mirefell
