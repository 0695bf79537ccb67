/*
 * Copies a relationship between its struct form and a JSON object, field by field. Both directions
 * spell out the same eleven keys, so a new or renamed key has to change in fromJson and toJson
 * together.
 */
#include "models/story/EntityRelationshipData.h"

namespace mirefell {

EntityRelationshipData EntityRelationshipData::fromJson(const json::Json& j)
{
    // The field initialisers give this object a fresh id and the current time; the stored id and
    // createdAt read below replace both, so loading keeps the saved identity.
    EntityRelationshipData d;
    d.id = json::require<QString>(j, "id");
    d.targetEntityId = json::require<QString>(j, "targetEntityId");
    d.relationshipType = json::require<QString>(j, "relationshipType");
    d.customType = json::optional<QString>(j, "customType");
    d.description = json::optional<QString>(j, "description");
    d.bidirectional = json::require<bool>(j, "bidirectional");
    // Either chapter bound may be absent without the other.
    d.startChapter = json::optional<qint64>(j, "startChapter");
    d.endChapter = json::optional<qint64>(j, "endChapter");
    d.confidence = json::require<double>(j, "confidence");
    d.isVerified = json::require<bool>(j, "isVerified");
    d.createdAt = json::require<QDateTime>(j, "createdAt");
    return d;
}

json::OrderedJson EntityRelationshipData::toJson() const
{
    json::OrderedJson j = json::OrderedJson::object();
    json::put(j, "id", id);
    json::put(j, "targetEntityId", targetEntityId);
    json::put(j, "relationshipType", relationshipType);
    json::put(j, "customType", customType);
    json::put(j, "description", description);
    json::put(j, "bidirectional", bidirectional);
    json::put(j, "startChapter", startChapter);
    json::put(j, "endChapter", endChapter);
    json::put(j, "confidence", confidence);
    json::put(j, "isVerified", isVerified);
    json::put(j, "createdAt", createdAt);
    return j;
}

} // namespace mirefell
