/*
 * Maps a tracked fact to and from JSON, requiring nine of its keys and treating the three that
 * describe its source as optional.
 */
#include "models/story/TrackedAttribute.h"

namespace mirefell {

TrackedAttribute TrackedAttribute::fromJson(const json::Json& j)
{
    // Default construction makes a fresh id and current timestamps; the stored values then replace
    // them, so a loaded attribute keeps its identity and its dates.
    TrackedAttribute a;
    a.id = json::require<QString>(j, "id");
    a.key = json::require<QString>(j, "key");
    a.displayName = json::require<QString>(j, "displayName");
    a.value = json::require<QString>(j, "value");
    a.confidence = json::require<double>(j, "confidence");
    a.sourceText = json::optional<QString>(j, "sourceText");
    a.sourceChapter = json::optional<qint64>(j, "sourceChapter");
    a.sourceLine = json::optional<qint64>(j, "sourceLine");
    a.isVerified = json::require<bool>(j, "isVerified");
    a.isContradicted = json::require<bool>(j, "isContradicted");
    a.createdAt = json::require<QDateTime>(j, "createdAt");
    a.updatedAt = json::require<QDateTime>(j, "updatedAt");
    return a;
}

// Writes the keys in the struct's field order into an OrderedJson, where the story card uses a
// plain Json; keep that sequence when adding a field.
json::OrderedJson TrackedAttribute::toJson() const
{
    json::OrderedJson j = json::OrderedJson::object();
    json::put(j, "id", id);
    json::put(j, "key", key);
    json::put(j, "displayName", displayName);
    json::put(j, "value", value);
    json::put(j, "confidence", confidence);
    json::put(j, "sourceText", sourceText);
    json::put(j, "sourceChapter", sourceChapter);
    json::put(j, "sourceLine", sourceLine);
    json::put(j, "isVerified", isVerified);
    json::put(j, "isContradicted", isContradicted);
    json::put(j, "createdAt", createdAt);
    json::put(j, "updatedAt", updatedAt);
    return j;
}

} // namespace mirefell
