/*
 * Fills in a new profile, gathers its relationship records, rates how complete it is and appends
 * to its JSON lists. The add methods decode the whole list, change that copy and store it again,
 * then stamp updatedAt. They do not refresh the completeness score, which changes when
 * calculateCompleteness() runs.
 */
#include "models/story/EntityProfile.h"

#include "platform/KeyedJson.h"

#include <QSet>

#include <algorithm>

namespace mirefell {

MIREFELL_RECORD_DEFINITIONS(EntityProfile)

EntityProfile::EntityProfile(EntityType type, const QString& name, const std::optional<QString>& documentId)
{
    typeRaw = toRaw(type);
    this->name = name;
    this->documentId = documentId;
    createdAt = QDateTime::currentDateTimeUtc();
    updatedAt = QDateTime::currentDateTimeUtc();
}

std::vector<EntityRelationship*> EntityProfile::allEntityRelationships() const
{
    std::vector<EntityRelationship*> result = outgoingRelationships();
    // A link from the profile to itself can sit in both lists; the id set keeps it from appearing
    // twice.
    QSet<QString> outgoing;
    for (const EntityRelationship* r : result)
        outgoing.insert(r->id());
    for (EntityRelationship* r : incomingRelationships())
        if (!outgoing.contains(r->id()))
            result.push_back(r);
    return result;
}

std::vector<EntityRelationship*> EntityProfile::displayedEntityRelationships() const
{
    std::vector<EntityRelationship*> result;
    for (EntityRelationship* r : allEntityRelationships()) {
        const EntityProfile* source = r->sourceProfile();
        // If A has a one-way link to B, A's list shows it and B's leaves it out. A link without a
        // source passes only when it is bidirectional.
        if ((source && source->id() == id()) || r->bidirectional())
            result.push_back(r);
    }
    return result;
}

void EntityProfile::calculateCompleteness()
{
    // Name, description and aliases count for every type; a character adds five more items, making
    // eight.
    qint64 counted = 3;
    qint64 filled = 0;
    if (!name().isEmpty())
        ++filled;
    if (manualDescription() && !manualDescription()->isEmpty())
        ++filled;
    if (!aliases().isEmpty())
        ++filled;
    if (type() == EntityType::character) {
        counted = 8;
        if (role())
            ++filled;
        if (physical())
            ++filled;
        if (personality())
            ++filled;
        if (background())
            ++filled;
        // Text made only of spaces does not count as filled.
        if (sexGender() && !sexGender()->trimmed().isEmpty())
            ++filled;
    }
    // Integer division rounds down: a character with a name, an alias and a role gets 3 * 100 / 8
    // = 37, a location with a name and an alias 2 * 100 / 3 = 66.
    completenessScore = filled * 100 / counted;
    updatedAt = QDateTime::currentDateTimeUtc();
}

void EntityProfile::touch()
{
    updatedAt = QDateTime::currentDateTimeUtc();
}

void EntityProfile::addAttribute(const TrackedAttribute& attribute)
{
    auto list = attributes();
    list.push_back(attribute);
    setAttributes(list);
    updatedAt = QDateTime::currentDateTimeUtc();
}

void EntityProfile::addRelationship(const EntityRelationshipData& relationship)
{
    auto list = relationships();
    list.push_back(relationship);
    setRelationships(list);
    updatedAt = QDateTime::currentDateTimeUtc();
}

void EntityProfile::addAlias(const QString& alias)
{
    QStringList list = aliases();
    // An alias spelt with other code points for the same letters is the same alias.
    const auto same = [&alias](const QString& existing) { return json::canonicallyEqualText(existing, alias); };
    // An empty or already listed alias leaves both the list and updatedAt untouched.
    if (alias.isEmpty() || std::any_of(list.cbegin(), list.cend(), same))
        return;
    list << alias;
    setAliases(list);
    updatedAt = QDateTime::currentDateTimeUtc();
}

} // namespace mirefell
