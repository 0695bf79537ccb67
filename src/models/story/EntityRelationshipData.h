#pragma once

#include "platform/KeyedJson.h"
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

    MIREFELL_JSON_FIELDS(EntityRelationshipData, id, targetEntityId, relationshipType, customType, description,
                         bidirectional, startChapter, endChapter, confidence, isVerified, createdAt)
};

} // namespace mirefell
