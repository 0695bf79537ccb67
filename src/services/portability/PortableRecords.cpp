#include "services/portability/PortableRecords.h"

#include "platform/JsonLimits.h"

#include <QTimeZone>

namespace mirefell::portable {

namespace {

std::string utf8(const QString& text)
{
    return text.toStdString();
}

QString qtext(const Json& json)
{
    return QString::fromStdString(json.get_ref<const std::string&>());
}

Json textArray(const QStringList& list)
{
    Json array = Json::array();
    for (const QString& item : list)
        array.push_back(utf8(item));
    return array;
}

void putText(Json& object, const char* key, const QString& value)
{
    object[key] = utf8(value);
}

void putOptionalText(Json& object, const char* key, const std::optional<QString>& value)
{
    if (value)
        object[key] = utf8(*value);
}

void putDate(Json& object, const char* key, const QDateTime& value)
{
    object[key] = utf8(dateText(value));
}

Json toJson(const ExportableAttribute& value);
Json toJson(const ExportableRelationship& value);

template <class T>
Json arrayOf(const std::vector<T>& values)
{
    Json array = Json::array();
    for (const T& value : values)
        array.push_back(toJson(value));
    return array;
}

Json toJson(const ExportableAttribute& value)
{
    Json o = Json::object();
    putText(o, "name", value.name);
    putText(o, "value", value.value);
    return o;
}

Json toJson(const ExportableRelationship& value)
{
    Json o = Json::object();
    putText(o, "targetId", value.targetId);
    putText(o, "type", value.type);
    putOptionalText(o, "description", value.description);
    putOptionalText(o, "targetName", value.targetName);
    return o;
}

Json toJson(const ExportablePhysical& value)
{
    Json o = Json::object();
    putOptionalText(o, "age", value.age);
    putOptionalText(o, "height", value.height);
    putOptionalText(o, "build", value.build);
    putOptionalText(o, "hairColor", value.hairColor);
    putOptionalText(o, "eyeColor", value.eyeColor);
    putOptionalText(o, "distinguishingFeatures", value.distinguishingFeatures);
    return o;
}

Json toJson(const ExportablePersonality& value)
{
    Json o = Json::object();
    const auto put = [&](const char* key, const std::optional<QStringList>& list) {
        if (list)
            o[key] = textArray(*list);
    };
    put("traits", value.traits);
    put("strengths", value.strengths);
    put("weaknesses", value.weaknesses);
    put("fears", value.fears);
    put("goals", value.goals);
    return o;
}

// ---- writing

void appendEscaped(QByteArray& out, const std::string& text)
{
    out += '"';
    for (const unsigned char c : text) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '/': out += "\\/"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c < 0x20) {
                char buffer[8];
                std::snprintf(buffer, sizeof buffer, "\\u%04x", c);
                out += buffer;
            } else {
                out += char(c);
            }
        }
    }
    out += '"';
}

void appendIndent(QByteArray& out, int depth)
{
    out += '\n';
    out += QByteArray(depth * 2, ' ');
}

void appendValue(QByteArray& out, const Json& value, int depth)
{
    switch (value.type()) {
    case Json::value_t::object: {
        if (value.empty()) {
            out += "{}";
            return;
        }
        out += '{';
        bool first = true;
        for (auto it = value.begin(); it != value.end(); ++it) { // std::map: keys in byte order
            if (!first)
                out += ',';
            first = false;
            appendIndent(out, depth + 1);
            appendEscaped(out, it.key());
            out += " : ";
            appendValue(out, it.value(), depth + 1);
        }
        appendIndent(out, depth);
        out += '}';
        return;
    }
    case Json::value_t::array: {
        if (value.empty()) {
            out += "[]";
            return;
        }
        out += '[';
        bool first = true;
        for (const Json& element : value) {
            if (!first)
                out += ',';
            first = false;
            appendIndent(out, depth + 1);
            appendValue(out, element, depth + 1);
        }
        appendIndent(out, depth);
        out += ']';
        return;
    }
    case Json::value_t::string:
        appendEscaped(out, value.get_ref<const std::string&>());
        return;
    case Json::value_t::boolean:
        out += value.get<bool>() ? "true" : "false";
        return;
    case Json::value_t::number_integer:
        out += QByteArray::number(qint64(value.get<std::int64_t>()));
        return;
    case Json::value_t::number_unsigned:
        out += QByteArray::number(quint64(value.get<std::uint64_t>()));
        return;
    case Json::value_t::number_float:
        out += QByteArray::number(value.get<double>(), 'g', 17);
        return;
    default:
        out += "null";
        return;
    }
}

// ---- reading

[[noreturn]] void fail(DecodingError::Kind kind, const QString& path)
{
    throw DecodingFailure{DecodingError{kind, path}};
}

bool hasType(const Json& json, Json::value_t type)
{
    if (type == Json::value_t::number_integer)
        return json.is_number_integer();
    return json.type() == type;
}

template <class T, class Read>
std::vector<T> readArray(const ObjectReader& reader, const Json& parent, const char* key, Read read)
{
    const Json& array = reader.required(key, Json::value_t::array);
    std::vector<T> values;
    values.reserve(array.size());
    for (std::size_t i = 0; i < array.size(); ++i) {
        const QString path = reader.childPath(key) + u'[' + QString::number(i) + u']';
        if (!array[i].is_object())
            fail(array[i].is_null() ? DecodingError::Kind::valueNotFound : DecodingError::Kind::typeMismatch, path);
        values.push_back(read(ObjectReader(array[i], path)));
    }
    (void)parent;
    return values;
}

ExportableDocument readDocument(const ObjectReader& r)
{
    return {r.text("id"), r.text("title"), r.date("lastModified"), r.text("contentPlainText"),
            r.optionalText("contentRTF")};
}

ExportableProfile readProfile(const ObjectReader& r)
{
    ExportableProfile p;
    p.id = r.text("id");
    p.name = r.text("name");
    p.type = r.text("type");
    p.status = r.text("status");
    p.role = r.optionalText("role");
    p.sexGender = r.optionalText("sexGender");
    p.aliases = r.texts("aliases");
    p.tags = r.texts("tags");
    p.description = r.optionalText("description");
    p.notes = r.optionalText("notes");
    p.attributes = readArray<ExportableAttribute>(r, {}, "attributes", [](const ObjectReader& a) {
        return ExportableAttribute{a.text("name"), a.text("value")};
    });
    p.relationships = readArray<ExportableRelationship>(r, {}, "relationships", [](const ObjectReader& a) {
        return ExportableRelationship{a.text("targetId"), a.text("type"), a.optionalText("description"),
                                      a.optionalText("targetName")};
    });
    if (const Json* physical = r.optional("physical", Json::value_t::object)) {
        const ObjectReader s(*physical, r.childPath("physical"));
        p.physical = ExportablePhysical{s.optionalText("age"), s.optionalText("height"), s.optionalText("build"),
                                        s.optionalText("hairColor"), s.optionalText("eyeColor"),
                                        s.optionalText("distinguishingFeatures")};
    }
    if (const Json* personality = r.optional("personality", Json::value_t::object)) {
        const ObjectReader s(*personality, r.childPath("personality"));
        p.personality = ExportablePersonality{s.optionalTexts("traits"), s.optionalTexts("strengths"),
                                              s.optionalTexts("weaknesses"), s.optionalTexts("fears"),
                                              s.optionalTexts("goals")};
    }
    p.createdAt = r.date("createdAt");
    return p;
}

ExportableTimelineEvent readEvent(const ObjectReader& r)
{
    return {r.text("id"), r.text("title"), r.text("type"), r.optionalText("storyDate"), r.optionalText("description"),
            r.boolean("isFlashback"), r.texts("participantIds"), r.texts("causes"), r.texts("consequences"),
            r.optionalInteger("chapterNumber")};
}

ExportableWorldbuildingItem readItem(const ObjectReader& r)
{
    return {r.text("id"), r.text("category"), r.text("name"), r.optionalText("documentId"), r.optionalText("seriesId"),
            r.optionalText("description"), r.optionalText("notes"), r.textMap("metadata"), r.date("createdAt"),
            r.date("updatedAt")};
}

ExportableWorldbuildingConnection readConnection(const ObjectReader& r)
{
    return {r.text("id"), r.text("sourceType"), r.text("sourceId"), r.text("sourceName"), r.text("targetType"),
            r.text("targetId"), r.text("targetName"), r.text("connectionType"), r.text("strength"),
            r.optionalText("description"), r.optionalText("notes"), r.boolean("isBidirectional"),
            r.optionalText("documentId"), r.optionalText("seriesId"), r.date("createdAt"), r.date("updatedAt")};
}

ExportableWorldbuilding readWorldbuilding(const ObjectReader& r)
{
    ExportableWorldbuilding w;
    w.totalCount = r.integer("totalCount");
    w.worldSettings = readArray<ExportableWorldbuildingItem>(r, {}, "worldSettings", readItem);
    w.magicSystems = readArray<ExportableWorldbuildingItem>(r, {}, "magicSystems", readItem);
    w.cultures = readArray<ExportableWorldbuildingItem>(r, {}, "cultures", readItem);
    w.religions = readArray<ExportableWorldbuildingItem>(r, {}, "religions", readItem);
    w.factions = readArray<ExportableWorldbuildingItem>(r, {}, "factions", readItem);
    w.regions = readArray<ExportableWorldbuildingItem>(r, {}, "regions", readItem);
    w.eras = readArray<ExportableWorldbuildingItem>(r, {}, "eras", readItem);
    w.technologies = readArray<ExportableWorldbuildingItem>(r, {}, "technologies", readItem);
    w.loreEntries = readArray<ExportableWorldbuildingItem>(r, {}, "loreEntries", readItem);
    w.languages = readArray<ExportableWorldbuildingItem>(r, {}, "languages", readItem);
    w.species = readArray<ExportableWorldbuildingItem>(r, {}, "species", readItem);
    w.connections = readArray<ExportableWorldbuildingConnection>(r, {}, "connections", readConnection);
    return w;
}

ExportableAsset readAsset(const ObjectReader& r)
{
    return {r.text("id"), r.text("scope"), r.optionalText("documentId"), r.optionalText("seriesId"), r.text("kind"),
            r.text("title"), r.text("notes"), r.text("originalFilename"), r.text("contentTypeIdentifier"),
            r.text("storageRelativePath"), r.optionalText("thumbnailRelativePath"), r.integer("byteCount"),
            r.date("createdAt"), r.date("updatedAt"), r.boolean("isLocalOnly")};
}

ExportableProject readProject(const ObjectReader& r)
{
    ExportableProject p;
    p.exportDate = r.date("exportDate");
    p.appVersion = r.text("appVersion");
    p.documents = readArray<ExportableDocument>(r, {}, "documents", readDocument);
    p.profiles = readArray<ExportableProfile>(r, {}, "profiles", readProfile);
    p.timelineEvents = readArray<ExportableTimelineEvent>(r, {}, "timelineEvents", readEvent);
    if (const Json* w = r.optional("worldbuilding", Json::value_t::object))
        p.worldbuilding = readWorldbuilding(ObjectReader(*w, r.childPath("worldbuilding")));
    p.assets = readArray<ExportableAsset>(r, {}, "assets", readAsset);
    return p;
}

template <class T, class Read>
Expected<T, DecodingError> decodeRoot(const QByteArray& bytes, qsizetype maxBytes, Read read)
{
    try {
        const Json json = parseLimited(bytes, maxBytes);
        if (!json.is_object())
            fail(json.is_null() ? DecodingError::Kind::valueNotFound : DecodingError::Kind::typeMismatch, {});
        return read(ObjectReader(json, {}));
    } catch (const DecodingFailure& failure) {
        return Unexpected(failure.error);
    }
}

} // namespace

QString DecodingError::description() const
{
    const QString where = path.isEmpty() ? QStringLiteral("the top level") : path;
    switch (kind) {
    case Kind::notJson: return QCoreApplication::translate("PortableRecords", "The data is not valid JSON.");
    case Kind::tooLarge: return QCoreApplication::translate("PortableRecords", "The data is larger than a portable file may be.");
    case Kind::keyNotFound: return QCoreApplication::translate("PortableRecords", "The key %1 is missing.").arg(where);
    case Kind::valueNotFound: return QCoreApplication::translate("PortableRecords", "The key %1 holds no value.").arg(where);
    case Kind::typeMismatch: return QCoreApplication::translate("PortableRecords", "The key %1 holds a value of the wrong type.").arg(where);
    case Kind::dataCorrupted: return QCoreApplication::translate("PortableRecords", "The key %1 holds a value that cannot be read.").arg(where);
    }
    return {};
}

QString dateText(const QDateTime& date)
{
    return date.toUTC().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss'Z'"));
}

std::optional<QDateTime> parseDateText(const QString& text)
{
    if (text.size() != 20 || !text.endsWith(u'Z'))
        return std::nullopt;
    QDateTime date = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd'T'HH:mm:ss'Z'"));
    if (!date.isValid())
        return std::nullopt;
    date.setTimeZone(QTimeZone::utc());
    return date;
}

Json toJson(const ExportableDocument& value)
{
    Json o = Json::object();
    putText(o, "id", value.id);
    putText(o, "title", value.title);
    putDate(o, "lastModified", value.lastModified);
    putText(o, "contentPlainText", value.contentPlainText);
    putOptionalText(o, "contentRTF", value.contentRTF);
    return o;
}

Json toJson(const ExportableProfile& value)
{
    Json o = Json::object();
    putText(o, "id", value.id);
    putText(o, "name", value.name);
    putText(o, "type", value.type);
    putText(o, "status", value.status);
    putOptionalText(o, "role", value.role);
    putOptionalText(o, "sexGender", value.sexGender);
    o["aliases"] = textArray(value.aliases);
    o["tags"] = textArray(value.tags);
    putOptionalText(o, "description", value.description);
    putOptionalText(o, "notes", value.notes);
    o["attributes"] = arrayOf(value.attributes);
    o["relationships"] = arrayOf(value.relationships);
    if (value.physical)
        o["physical"] = toJson(*value.physical);
    if (value.personality)
        o["personality"] = toJson(*value.personality);
    putDate(o, "createdAt", value.createdAt);
    return o;
}

Json toJson(const ExportableTimelineEvent& value)
{
    Json o = Json::object();
    putText(o, "id", value.id);
    putText(o, "title", value.title);
    putText(o, "type", value.type);
    putOptionalText(o, "storyDate", value.storyDate);
    putOptionalText(o, "description", value.description);
    o["isFlashback"] = value.isFlashback;
    o["participantIds"] = textArray(value.participantIds);
    o["causes"] = textArray(value.causes);
    o["consequences"] = textArray(value.consequences);
    if (value.chapterNumber)
        o["chapterNumber"] = std::int64_t(*value.chapterNumber);
    return o;
}

Json toJson(const ExportableWorldbuildingItem& value)
{
    Json o = Json::object();
    putText(o, "id", value.id);
    putText(o, "category", value.category);
    putText(o, "name", value.name);
    putOptionalText(o, "documentId", value.documentId);
    putOptionalText(o, "seriesId", value.seriesId);
    putOptionalText(o, "description", value.description);
    putOptionalText(o, "notes", value.notes);
    Json metadata = Json::object();
    for (const auto& [key, text] : value.metadata)
        metadata[utf8(key)] = utf8(text);
    o["metadata"] = metadata;
    putDate(o, "createdAt", value.createdAt);
    putDate(o, "updatedAt", value.updatedAt);
    return o;
}

Json toJson(const ExportableWorldbuildingConnection& value)
{
    Json o = Json::object();
    putText(o, "id", value.id);
    putText(o, "sourceType", value.sourceType);
    putText(o, "sourceId", value.sourceId);
    putText(o, "sourceName", value.sourceName);
    putText(o, "targetType", value.targetType);
    putText(o, "targetId", value.targetId);
    putText(o, "targetName", value.targetName);
    putText(o, "connectionType", value.connectionType);
    putText(o, "strength", value.strength);
    putOptionalText(o, "description", value.description);
    putOptionalText(o, "notes", value.notes);
    o["isBidirectional"] = value.isBidirectional;
    putOptionalText(o, "documentId", value.documentId);
    putOptionalText(o, "seriesId", value.seriesId);
    putDate(o, "createdAt", value.createdAt);
    putDate(o, "updatedAt", value.updatedAt);
    return o;
}

Json toJson(const ExportableWorldbuilding& value)
{
    Json o = Json::object();
    o["totalCount"] = std::int64_t(value.totalCount);
    o["worldSettings"] = arrayOf(value.worldSettings);
    o["magicSystems"] = arrayOf(value.magicSystems);
    o["cultures"] = arrayOf(value.cultures);
    o["religions"] = arrayOf(value.religions);
    o["factions"] = arrayOf(value.factions);
    o["regions"] = arrayOf(value.regions);
    o["eras"] = arrayOf(value.eras);
    o["technologies"] = arrayOf(value.technologies);
    o["loreEntries"] = arrayOf(value.loreEntries);
    o["languages"] = arrayOf(value.languages);
    o["species"] = arrayOf(value.species);
    o["connections"] = arrayOf(value.connections);
    return o;
}

Json toJson(const ExportableAsset& value)
{
    Json o = Json::object();
    putText(o, "id", value.id);
    putText(o, "scope", value.scope);
    putOptionalText(o, "documentId", value.documentId);
    putOptionalText(o, "seriesId", value.seriesId);
    putText(o, "kind", value.kind);
    putText(o, "title", value.title);
    putText(o, "notes", value.notes);
    putText(o, "originalFilename", value.originalFilename);
    putText(o, "contentTypeIdentifier", value.contentTypeIdentifier);
    putText(o, "storageRelativePath", value.storageRelativePath);
    putOptionalText(o, "thumbnailRelativePath", value.thumbnailRelativePath);
    o["byteCount"] = std::int64_t(value.byteCount);
    putDate(o, "createdAt", value.createdAt);
    putDate(o, "updatedAt", value.updatedAt);
    o["isLocalOnly"] = value.isLocalOnly;
    return o;
}

Json toJson(const ExportableProject& value)
{
    Json o = Json::object();
    putDate(o, "exportDate", value.exportDate);
    putText(o, "appVersion", value.appVersion);
    o["documents"] = arrayOf(value.documents);
    o["profiles"] = arrayOf(value.profiles);
    o["timelineEvents"] = arrayOf(value.timelineEvents);
    if (value.worldbuilding)
        o["worldbuilding"] = toJson(*value.worldbuilding);
    o["assets"] = arrayOf(value.assets);
    return o;
}

QByteArray writeJson(const Json& value)
{
    QByteArray out;
    appendValue(out, value, 0);
    return out;
}

// ---- ObjectReader

ObjectReader::ObjectReader(const Json& json, QString path) : m_json(json), m_path(std::move(path)) {}

QString ObjectReader::childPath(const char* key) const
{
    return m_path.isEmpty() ? QString::fromUtf8(key) : m_path + u'.' + QString::fromUtf8(key);
}

const Json& ObjectReader::required(const char* key, Json::value_t type) const
{
    const auto it = m_json.find(key);
    if (it == m_json.end())
        fail(DecodingError::Kind::keyNotFound, childPath(key));
    if (it->is_null())
        fail(DecodingError::Kind::valueNotFound, childPath(key));
    if (!hasType(*it, type))
        fail(DecodingError::Kind::typeMismatch, childPath(key));
    return *it;
}

const Json* ObjectReader::optional(const char* key, Json::value_t type) const
{
    const auto it = m_json.find(key);
    if (it == m_json.end() || it->is_null())
        return nullptr;
    if (!hasType(*it, type))
        fail(DecodingError::Kind::typeMismatch, childPath(key));
    return &*it;
}

QString ObjectReader::text(const char* key) const
{
    return qtext(required(key, Json::value_t::string));
}

std::optional<QString> ObjectReader::optionalText(const char* key) const
{
    const Json* value = optional(key, Json::value_t::string);
    return value ? std::optional<QString>(qtext(*value)) : std::nullopt;
}

qint64 ObjectReader::integer(const char* key) const
{
    const Json& value = required(key, Json::value_t::number_integer);
    if (value.is_number_unsigned() && value.get<std::uint64_t>() > std::uint64_t(std::numeric_limits<qint64>::max()))
        fail(DecodingError::Kind::dataCorrupted, childPath(key));
    return value.get<std::int64_t>();
}

std::optional<qint64> ObjectReader::optionalInteger(const char* key) const
{
    if (!optional(key, Json::value_t::number_integer))
        return std::nullopt;
    return integer(key);
}

bool ObjectReader::boolean(const char* key) const
{
    return required(key, Json::value_t::boolean).get<bool>();
}

QDateTime ObjectReader::date(const char* key) const
{
    const auto date = parseDateText(text(key));
    if (!date)
        fail(DecodingError::Kind::dataCorrupted, childPath(key));
    return *date;
}

QStringList ObjectReader::texts(const char* key) const
{
    const Json& array = required(key, Json::value_t::array);
    QStringList list;
    for (std::size_t i = 0; i < array.size(); ++i) {
        if (!array[i].is_string())
            fail(array[i].is_null() ? DecodingError::Kind::valueNotFound : DecodingError::Kind::typeMismatch,
                 childPath(key) + u'[' + QString::number(i) + u']');
        list << qtext(array[i]);
    }
    return list;
}

std::optional<QStringList> ObjectReader::optionalTexts(const char* key) const
{
    if (!optional(key, Json::value_t::array))
        return std::nullopt;
    return texts(key);
}

std::map<QString, QString> ObjectReader::textMap(const char* key) const
{
    const Json& object = required(key, Json::value_t::object);
    std::map<QString, QString> map;
    for (auto it = object.begin(); it != object.end(); ++it) {
        const QString path = childPath(key) + u'.' + QString::fromStdString(it.key());
        if (!it->is_string())
            fail(it->is_null() ? DecodingError::Kind::valueNotFound : DecodingError::Kind::typeMismatch, path);
        map[QString::fromStdString(it.key())] = qtext(*it);
    }
    return map;
}

Json parseLimited(const QByteArray& bytes, qsizetype maxBytes)
{
    if (bytes.size() > maxBytes)
        fail(DecodingError::Kind::tooLarge, {});
    auto parsed = json::parseUntrusted(bytes);
    if (!parsed)
        fail(DecodingError::Kind::notJson, {});
    return std::move(*parsed);
}

Expected<ExportableProject, DecodingError> decodeProject(const QByteArray& bytes, qsizetype maxBytes)
{
    return decodeRoot<ExportableProject>(bytes, maxBytes, readProject);
}

Expected<ExportableDocument, DecodingError> decodeDocument(const QByteArray& bytes)
{
    return decodeRoot<ExportableDocument>(bytes, defaultMaxJsonBytes, readDocument);
}

Expected<ExportableProfile, DecodingError> decodeProfile(const QByteArray& bytes)
{
    return decodeRoot<ExportableProfile>(bytes, defaultMaxJsonBytes, readProfile);
}

Expected<ExportableWorldbuildingItem, DecodingError> decodeWorldbuildingItem(const QByteArray& bytes)
{
    return decodeRoot<ExportableWorldbuildingItem>(bytes, defaultMaxJsonBytes, readItem);
}

Expected<ExportableAsset, DecodingError> decodeAsset(const QByteArray& bytes)
{
    return decodeRoot<ExportableAsset>(bytes, defaultMaxJsonBytes, readAsset);
}

} // namespace mirefell::portable
