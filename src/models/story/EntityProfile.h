/*
 * Declares the profile record: plain fields, encoded blobs and relationship links, with typed
 * accessors on top. Getters decode on each call and return a copy, so an edit counts only once it
 * goes back through the matching setter. Setters write their one field and do not stamp updatedAt;
 * the add methods do, and touch() does nothing else. Relationships exist in two separate forms, as
 * linked records and as a JSON list.
 */
#pragma once

#include "models/story/CharacterSections.h"
#include "models/story/EntityKinds.h"
#include "models/story/EntityRelationship.h"
#include "models/story/EntityRelationshipData.h"
#include "models/story/TrackedAttribute.h"

namespace mirefell {

class Manuscript;
class WritingSeries;

// One story-bible entity of a book or of a series bible, with its lists and sections stored as
// JSON and its relationship records (deleted with it).
class EntityProfile final : public store::Record {
    MIREFELL_RECORD(EntityProfile)
public:
    // Called without arguments it makes a character with an empty name; explicit keeps a bare
    // EntityType from converting into a profile.
    explicit EntityProfile(EntityType type = EntityType::character, const QString& name = QString(),
                           const std::optional<QString>& documentId = std::nullopt);

    store::Field<QString> typeRaw{this, "typeRaw", QStringLiteral("character")};
    store::Field<QString> name{this, "name"};
    store::Field<std::optional<QByteArray>> aliasesData{this, "aliasesData"};
    store::Field<QString> statusRaw{this, "statusRaw", QStringLiteral("active")};
    // Optional, unlike type and status, since a profile may have no role.
    store::Field<std::optional<QString>> roleRaw{this, "roleRaw"};
    // This and the next two blobs are optional sections. calculateCompleteness() counts a section
    // as filled when it decodes to a value, without looking at what is inside.
    store::Field<std::optional<QByteArray>> physicalData{this, "physicalData"};
    store::Field<std::optional<QByteArray>> personalityData{this, "personalityData"};
    store::Field<std::optional<QByteArray>> backgroundData{this, "backgroundData"};
    store::Field<std::optional<QString>> sexGender{this, "sexGender"};
    store::Field<std::optional<QString>> arcSummary{this, "arcSummary"};
    store::Field<std::optional<QByteArray>> povChaptersData{this, "povChaptersData"};
    store::Field<qint64> dialogueCount{this, "dialogueCount", 0};
    store::Field<std::optional<QByteArray>> attributesData{this, "attributesData"};
    // Holds EntityRelationshipData values, appended by addRelationship(). allEntityRelationships()
    // reads the linked records below and not this list.
    store::Field<std::optional<QByteArray>> relationshipsData{this, "relationshipsData"};
    // The second string names the EntityRelationship field at the other end of the link, so a
    // rename there must be matched here.
    store::ToMany<EntityRelationship> outgoingRelationships{this, "outgoingRelationships", "sourceProfile",
                                                            store::DeleteRule::Cascade};
    // Cascade applies on this side too: deleting a profile also deletes links that start at
    // another profile and point to it.
    store::ToMany<EntityRelationship> incomingRelationships{this, "incomingRelationships", "targetProfile",
                                                            store::DeleteRule::Cascade};
    store::Field<std::optional<QString>> manualDescription{this, "manualDescription"};
    store::Field<std::optional<QString>> authorNotes{this, "authorNotes"};
    store::Field<std::optional<QByteArray>> tagsData{this, "tagsData"};
    // Runs from 0 to 100 and reflects the profile as it was at the last calculateCompleteness()
    // call.
    store::Field<qint64> completenessScore{this, "completenessScore", 0};
    store::Field<bool> isPinned{this, "isPinned", false};
    store::Field<bool> isArchived{this, "isArchived", false};
    // An override, like icon below; while unset, the colour follows the type.
    store::Field<std::optional<QString>> color{this, "color"};
    store::Field<std::optional<QString>> icon{this, "icon"};
    store::ToOne<Manuscript> manuscript{this, "manuscript"};
    store::ToOne<WritingSeries> series{this, "series"};
    store::Field<std::optional<QString>> documentId{this, "documentId"};
    store::Field<QDateTime> createdAt{this, "createdAt", QDateTime::currentDateTimeUtc()};
    store::Field<QDateTime> updatedAt{this, "updatedAt", QDateTime::currentDateTimeUtc()};
    store::Field<std::optional<QDateTime>> extractedAt{this, "extractedAt"};

    // An unknown text reads as character, so such a profile is also rated on the eight character
    // items.
    EntityType type() const { return rawOr(typeRaw(), EntityType::character); }
    void setType(EntityType value) { typeRaw = toRaw(value); }
    EntityStatus status() const { return rawOr(statusRaw(), EntityStatus::active); }
    void setStatus(EntityStatus value) { statusRaw = toRaw(value); }
    // The check comes first because *roleRaw() needs a value. No default role is put in when none
    // is stored.
    std::optional<CharacterRole> role() const { return roleRaw() ? fromRaw<CharacterRole>(*roleRaw()) : std::nullopt; }
    // Passing nullopt clears the stored text. Spelling out std::optional<QString> gives the two
    // branches of the conditional a common type.
    void setRole(std::optional<CharacterRole> value) { roleRaw = value ? std::optional<QString>(toRaw(*value)) : std::nullopt; }

    // With nothing stored this gives an empty list, so callers cannot tell an unset list from an
    // empty one. The other list getters work the same way.
    QStringList aliases() const { return store::decodedOr<QStringList>(aliasesData(), {}); }
    void setAliases(const QStringList& v) { aliasesData = store::encoded(v); }
    QStringList tags() const { return store::decodedOr<QStringList>(tagsData(), {}); }
    void setTags(const QStringList& v) { tagsData = store::encoded(v); }
    std::vector<qint64> povChapters() const { return store::decodedOr<std::vector<qint64>>(povChaptersData(), {}); }
    void setPovChapters(const std::vector<qint64>& v) { povChaptersData = store::encoded(v); }
    std::vector<TrackedAttribute> attributes() const { return store::decodedOr<std::vector<TrackedAttribute>>(attributesData(), {}); }
    void setAttributes(const std::vector<TrackedAttribute>& v) { attributesData = store::encoded(v); }
    std::vector<EntityRelationshipData> relationships() const
    {
        return store::decodedOr<std::vector<EntityRelationshipData>>(relationshipsData(), {});
    }
    void setRelationships(const std::vector<EntityRelationshipData>& v) { relationshipsData = store::encoded(v); }

    // Unlike the lists, a section has no default value, so callers must check the optional before
    // using it.
    std::optional<CharacterPhysical> physical() const { return store::decodedSection<CharacterPhysical>(physicalData()); }
    void setPhysical(const std::optional<CharacterPhysical>& v) { physicalData = store::encodedSection(v); }
    std::optional<CharacterPersonality> personality() const { return store::decodedSection<CharacterPersonality>(personalityData()); }
    void setPersonality(const std::optional<CharacterPersonality>& v) { personalityData = store::encodedSection(v); }
    std::optional<CharacterBackground> background() const { return store::decodedSection<CharacterBackground>(backgroundData()); }
    void setBackground(const std::optional<CharacterBackground>& v) { backgroundData = store::encodedSection(v); }

    // An organization without its own icon gives building.2.fill. An icon set to an empty string
    // still counts as set and is returned as it is.
    QString displayIcon() const { return icon() ? *icon() : symbolName(type()); }
    QString displayColor() const { return color() ? *color() : colorName(type()); }

    // Outgoing records, then incoming ones not already listed.
    std::vector<EntityRelationship*> allEntityRelationships() const;
    // What the profile's relationship section shows: its own links and two-way incoming ones.
    std::vector<EntityRelationship*> displayedEntityRelationships() const;

    // Also stamps updatedAt, so rating a profile counts as a change to it.
    void calculateCompleteness();
    void touch();
    // Appends without looking for an equal entry, as does addRelationship(); addAlias() is the one
    // that skips duplicates.
    void addAttribute(const TrackedAttribute& attribute);
    void addRelationship(const EntityRelationshipData& relationship);
    void addAlias(const QString& alias);
};

} // namespace mirefell
