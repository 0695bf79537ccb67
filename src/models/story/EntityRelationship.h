#pragma once

#include "models/story/RelationshipType.h"
#include "platform/RawEnum.h"
#include "platform/store/Record.h"

namespace mirefell {

namespace store { class ModelContext; }
class EntityProfile;
class WritingSeries;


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
