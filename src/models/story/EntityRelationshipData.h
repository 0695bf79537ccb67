#pragma once

#include "platform/JsonCoding.h"
#include "platform/Uuid.h"

namespace mirefell {

// The older form of a relationship: an entry of the JSON list inside its source profile that
// names the target profile by id. The kind is kept as plain text, unchecked.
struct EntityRelationshipData {
    QString id = Uuid::make();
    QString targetEntityId;
    QString relationshipType;
    std::optional<QString> customType;
    std::optional<QString> description;
    bool bidirectional = false;
    std::optional<qint64> startChapter;
    std::optional<qint64> endChapter;
    double confidence = 1.0;
    bool isVerified = false;
    QDateTime createdAt = QDateTime::currentDateTimeUtc();

    static EntityRelationshipData fromJson(const json::Json& j);
    json::OrderedJson toJson() const;
    bool operator==(const EntityRelationshipData&) const = default;
};

} // namespace mirefell
