#pragma once

#include "platform/KeyedJson.h"
#include "platform/Uuid.h"

namespace mirefell {

// One fact about an entity with its provenance, kept in a profile's JSON attribute list.
struct TrackedAttribute {
    QString id = Uuid::make();
    QString key;
    QString displayName;
    QString value;
    double confidence = 0.0;
    std::optional<QString> sourceText;
    std::optional<qint64> sourceChapter;
    std::optional<qint64> sourceLine;
    bool isVerified = false;
    bool isContradicted = false;
    QDateTime createdAt = QDateTime::currentDateTimeUtc();
    QDateTime updatedAt = QDateTime::currentDateTimeUtc();

    MIREFELL_JSON_FIELDS(TrackedAttribute, id, key, displayName, value, confidence, sourceText, sourceChapter,
                         sourceLine, isVerified, isContradicted, createdAt, updatedAt)
};

} // namespace mirefell
