#pragma once
// The portable form of the library: plain values that are written as one JSON document and read
// back by a strict decoder. Every record writes each of its required fields (also "", [] or {})
// and leaves an optional field out when it has no value (never null).
//
// Writing is our own (PortableJson): keys sorted, pretty printed, "/" written as "\/", dates as
// "yyyy-MM-ddTHH:mm:ssZ" in UTC. Reading (decode...) refuses a missing required key (naming the
// key's path), a null or a value of the wrong type for a required key, and reads a missing or
// null optional key as absent; unknown keys are ignored.

#include "platform/Expected.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <map>
#include <optional>
#include <vector>

namespace mirefell::portable {

using Json = nlohmann::json; // keys held sorted by their UTF-8 bytes

struct ExportableDocument {
    QString id;
    QString title;
    QDateTime lastModified;
    QString contentPlainText;
    std::optional<QString> contentRTF;
    bool operator==(const ExportableDocument&) const = default;
};

struct ExportableAttribute {
    QString name;
    QString value;
    bool operator==(const ExportableAttribute&) const = default;
};

struct ExportableRelationship {
    QString targetId;
    QString type;
    std::optional<QString> description;
    bool operator==(const ExportableRelationship&) const = default;
};

struct ExportablePhysical {
    std::optional<QString> age;
    std::optional<QString> height;
    std::optional<QString> build;
    std::optional<QString> hairColor;
    std::optional<QString> eyeColor;
    std::optional<QString> distinguishingFeatures;
    bool operator==(const ExportablePhysical&) const = default;
};

struct ExportablePersonality {
    std::optional<QStringList> traits;
    std::optional<QStringList> strengths;
    std::optional<QStringList> weaknesses;
    std::optional<QStringList> fears;
    std::optional<QStringList> goals;
    bool operator==(const ExportablePersonality&) const = default;
};

struct ExportableProfile {
    QString id;
    QString name;
    QString type;
    QString status;
    std::optional<QString> role;
    std::optional<QString> sexGender;
    QStringList aliases;
    QStringList tags;
    std::optional<QString> description;
    std::optional<QString> notes;
    std::vector<ExportableAttribute> attributes;
    std::vector<ExportableRelationship> relationships;
    std::optional<ExportablePhysical> physical;
    std::optional<ExportablePersonality> personality;
    QDateTime createdAt;
    bool operator==(const ExportableProfile&) const = default;
};

struct ExportableTimelineEvent {
    QString id;
    QString title;
    QString type;
    std::optional<QString> storyDate;
    std::optional<QString> description;
    bool isFlashback = false;
    QStringList participantIds;
    QStringList causes;
    QStringList consequences;
    std::optional<qint64> chapterNumber;
    bool operator==(const ExportableTimelineEvent&) const = default;
};

struct ExportableWorldbuildingItem {
    QString id;
    QString category;
    QString name;
    std::optional<QString> documentId;
    std::optional<QString> seriesId;
    std::optional<QString> description;
    std::optional<QString> notes;
    std::map<QString, QString> metadata;
    QDateTime createdAt;
    QDateTime updatedAt;
    bool operator==(const ExportableWorldbuildingItem&) const = default;
};

struct ExportableWorldbuildingConnection {
    QString id;
    QString sourceType;
    QString sourceId;
    QString sourceName;
    QString targetType;
    QString targetId;
    QString targetName;
    QString connectionType;
    QString strength;
    std::optional<QString> description;
    std::optional<QString> notes;
    bool isBidirectional = false;
    std::optional<QString> documentId;
    std::optional<QString> seriesId;
    QDateTime createdAt;
    QDateTime updatedAt;
    bool operator==(const ExportableWorldbuildingConnection&) const = default;
};

struct ExportableWorldbuilding {
    qint64 totalCount = 0;
    std::vector<ExportableWorldbuildingItem> worldSettings;
    std::vector<ExportableWorldbuildingItem> magicSystems;
    std::vector<ExportableWorldbuildingItem> cultures;
    std::vector<ExportableWorldbuildingItem> religions;
    std::vector<ExportableWorldbuildingItem> factions;
    std::vector<ExportableWorldbuildingItem> regions;
    std::vector<ExportableWorldbuildingItem> eras;
    std::vector<ExportableWorldbuildingItem> technologies;
    std::vector<ExportableWorldbuildingItem> loreEntries;
    std::vector<ExportableWorldbuildingItem> languages;
    std::vector<ExportableWorldbuildingItem> species;
    std::vector<ExportableWorldbuildingConnection> connections;
    bool operator==(const ExportableWorldbuilding&) const = default;
};

struct ExportableAsset {
    QString id;
    QString scope;
    std::optional<QString> documentId;
    std::optional<QString> seriesId;
    QString kind;
    QString title;
    QString notes;
    QString originalFilename;
    QString contentTypeIdentifier;
    QString storageRelativePath;
    std::optional<QString> thumbnailRelativePath;
    qint64 byteCount = 0;
    QDateTime createdAt;
    QDateTime updatedAt;
    bool isLocalOnly = true;
    bool operator==(const ExportableAsset&) const = default;
};

struct ExportableProject {
    QDateTime exportDate;
    QString appVersion;
    std::vector<ExportableDocument> documents;
    std::vector<ExportableProfile> profiles;
    std::vector<ExportableTimelineEvent> timelineEvents;
    std::optional<ExportableWorldbuilding> worldbuilding;
    std::vector<ExportableAsset> assets;
    bool operator==(const ExportableProject&) const = default;
};

// Why a document could not be read as a record.
struct DecodingError {
    enum class Kind { notJson, tooLarge, keyNotFound, valueNotFound, typeMismatch, dataCorrupted };
    Kind kind = Kind::notJson;
    QString path; // the key's path, such as "profiles[2].id"
    QString description() const;
};

// The exact date text of every date written: "yyyy-MM-ddTHH:mm:ssZ" in UTC, whole seconds.
QString dateText(const QDateTime& date);
std::optional<QDateTime> parseDateText(const QString& text);

Json toJson(const ExportableProject& value);
Json toJson(const ExportableDocument& value);
Json toJson(const ExportableProfile& value);
Json toJson(const ExportableTimelineEvent& value);
Json toJson(const ExportableWorldbuilding& value);
Json toJson(const ExportableWorldbuildingItem& value);
Json toJson(const ExportableWorldbuildingConnection& value);
Json toJson(const ExportableAsset& value);

// Pretty printed, keys sorted, "/" escaped, non-ASCII written as UTF-8.
QByteArray writeJson(const Json& value);

// Strict readers. Documents larger than `maxBytes` or nested deeper than the untrusted limit
// are refused before they are parsed.
inline constexpr qsizetype defaultMaxJsonBytes = 512LL * 1024 * 1024;
Expected<ExportableProject, DecodingError> decodeProject(const QByteArray& bytes, qsizetype maxBytes = defaultMaxJsonBytes);
Expected<ExportableDocument, DecodingError> decodeDocument(const QByteArray& bytes);
Expected<ExportableAsset, DecodingError> decodeAsset(const QByteArray& bytes);

// For readers of other record-shaped files (the backup manifest): the strict key access.
class ObjectReader {
public:
    ObjectReader(const Json& json, QString path);
    QString text(const char* key) const;
    std::optional<QString> optionalText(const char* key) const;
    qint64 integer(const char* key) const;
    std::optional<qint64> optionalInteger(const char* key) const;
    bool boolean(const char* key) const;
    QDateTime date(const char* key) const;
    QStringList texts(const char* key) const;
    std::optional<QStringList> optionalTexts(const char* key) const;
    std::map<QString, QString> textMap(const char* key) const;
    const Json& required(const char* key, Json::value_t type) const; // checks presence, null, type
    const Json* optional(const char* key, Json::value_t type) const;  // nullptr for absent or null
    QString childPath(const char* key) const;

private:
    const Json& m_json;
    QString m_path;
};

// Thrown by ObjectReader; the decode functions turn it into their error.
struct DecodingFailure {
    DecodingError error;
};
// Parses untrusted bytes with the size and depth limits; throws DecodingFailure.
Json parseLimited(const QByteArray& bytes, qsizetype maxBytes);

} // namespace mirefell::portable
