/*
 * Turns the portable records into JSON text and back, driven by one compile-time list of keys and
 * members per record type. Writing goes from a record through recordToJson, which calls a put
 * overload for each listed field, to a Json value that writeJson prints. Reading goes from bytes
 * through parseLimited to an ObjectReader over the root object, and readRecord then calls a take
 * overload for each listed field, descending into nested records with a reader that carries a
 * longer path. The first broken value throws DecodingFailure, which decodeRoot turns into an error
 * result, so a caller gets a whole record or none.
 */
#include "services/portability/PortableRecords.h"

#include "platform/JsonLimits.h"

#include <QTimeZone>

#include <tuple>

namespace mirefell::portable {

namespace {

std::string utf8(const QString& text)
{
    return text.toStdString();
}

// The value must already be known to be a string: get_ref throws the library's own type error
// otherwise, and decodeRoot does not catch that one. The callers check the type first.
QString qtext(const Json& json)
{
    return QString::fromStdString(json.get_ref<const std::string&>());
}

// ---- writing

void appendEscaped(QByteArray& out, const std::string& text)
{
    out += '"';
    // The byte has to be unsigned: where char is signed, a byte such as 0xC3 would be negative,
    // pass the test for less than 0x20 and be escaped as a control character.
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

// Starts a new line and indents it two spaces per level: depth 2 gives a line break and four
// spaces.
void appendIndent(QByteArray& out, int depth)
{
    out += '\n';
    out += QByteArray(depth * 2, ' ');
}

// Recursive printer. The depth is that of the line the value starts on: members go one level
// deeper and the closing bracket returns to this depth. An object with key a holding the array of
// 1 prints a brace, then "a" : [ indented by two, 1 indented by four, ] indented by two, and the
// closing brace at the margin.
void appendValue(QByteArray& out, const Json& value, int depth)
{
    switch (value.type()) {
    case Json::value_t::object: {
        // Empty containers stay on one line; without this early return they would print as two
        // brackets on separate lines.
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
    // The library stores signed and unsigned integers as separate kinds. Printing this one through
    // qint64 would turn values above 9223372036854775807 negative.
    case Json::value_t::number_unsigned:
        out += QByteArray::number(quint64(value.get<std::uint64_t>()));
        return;
    // Seventeen significant digits are enough for a double to read back as the same value, at the
    // price of texts such as 0.10000000000000001 for 0.1.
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

// The parser stores 12 as unsigned and -12 as signed, so comparing the kinds directly would refuse
// every non-negative integer. Asking for number_integer accepts both; 12.0 is a float and still
// does not match.
bool hasType(const Json& json, Json::value_t type)
{
    if (type == Json::value_t::number_integer)
        return json.is_number_integer();
    return json.type() == type;
}

// ---- the records' fields
//
// Each record type lists its keys once, in the order they are read (the first broken key is the
// one reported); writing and reading both follow the list, the kind of each key coming from the
// member's type: text, optional text, date, flag, integer, text list, text map, nested record or
// list of records.

template <class R, class M>
struct Field {
    const char* key;
    M R::*member;
};

template <class R, class M>
constexpr Field<R, M> field(const char* key, M R::*member)
{
    return {key, member};
}

// Declared without a body; each record type supplies a specialization. A new member must be added
// to its type's list as well: left out, it still compiles but is neither written nor read, and
// keeps its default after decoding. Its type also needs a matching put and take.
template <class R>
constexpr auto fieldsOf();

template <>
constexpr auto fieldsOf<ExportableDocument>()
{
    using R = ExportableDocument;
    return std::tuple{field("id", &R::id), field("title", &R::title), field("lastModified", &R::lastModified),
                      field("contentPlainText", &R::contentPlainText), field("contentRTF", &R::contentRTF)};
}

template <>
constexpr auto fieldsOf<ExportableAttribute>()
{
    using R = ExportableAttribute;
    return std::tuple{field("name", &R::name), field("value", &R::value)};
}

template <>
constexpr auto fieldsOf<ExportableRelationship>()
{
    using R = ExportableRelationship;
    return std::tuple{field("targetId", &R::targetId), field("type", &R::type),
                      field("description", &R::description)};
}

// With all fields optional, an empty object is a valid record here. It reads back as a present
// record without values, which is not equal to an absent one.
template <>
constexpr auto fieldsOf<ExportablePhysical>()
{
    using R = ExportablePhysical;
    return std::tuple{field("age", &R::age), field("height", &R::height), field("build", &R::build),
                      field("hairColor", &R::hairColor), field("eyeColor", &R::eyeColor),
                      field("distinguishingFeatures", &R::distinguishingFeatures)};
}

// The lists are optional themselves, so an absent list and an empty one stay distinct: the first
// writes no key, the second writes [].
template <>
constexpr auto fieldsOf<ExportablePersonality>()
{
    using R = ExportablePersonality;
    return std::tuple{field("traits", &R::traits), field("strengths", &R::strengths),
                      field("weaknesses", &R::weaknesses), field("fears", &R::fears), field("goals", &R::goals)};
}

template <>
constexpr auto fieldsOf<ExportableProfile>()
{
    using R = ExportableProfile;
    return std::tuple{field("id", &R::id), field("name", &R::name), field("type", &R::type),
                      field("status", &R::status), field("role", &R::role), field("sexGender", &R::sexGender),
                      field("aliases", &R::aliases), field("tags", &R::tags),
                      field("description", &R::description), field("notes", &R::notes),
                      field("attributes", &R::attributes), field("relationships", &R::relationships),
                      field("physical", &R::physical), field("personality", &R::personality),
                      field("createdAt", &R::createdAt)};
}

template <>
constexpr auto fieldsOf<ExportableTimelineEvent>()
{
    using R = ExportableTimelineEvent;
    return std::tuple{field("id", &R::id), field("title", &R::title), field("type", &R::type),
                      field("storyDate", &R::storyDate), field("description", &R::description),
                      field("isFlashback", &R::isFlashback), field("participantIds", &R::participantIds),
                      field("causes", &R::causes), field("consequences", &R::consequences),
                      field("chapterNumber", &R::chapterNumber)};
}

template <>
constexpr auto fieldsOf<ExportableWorldbuildingItem>()
{
    using R = ExportableWorldbuildingItem;
    return std::tuple{field("id", &R::id), field("category", &R::category), field("name", &R::name),
                      field("documentId", &R::documentId), field("seriesId", &R::seriesId),
                      field("description", &R::description), field("notes", &R::notes),
                      field("metadata", &R::metadata), field("createdAt", &R::createdAt),
                      field("updatedAt", &R::updatedAt)};
}

template <>
constexpr auto fieldsOf<ExportableWorldbuildingConnection>()
{
    using R = ExportableWorldbuildingConnection;
    return std::tuple{field("id", &R::id), field("sourceType", &R::sourceType), field("sourceId", &R::sourceId),
                      field("sourceName", &R::sourceName), field("targetType", &R::targetType),
                      field("targetId", &R::targetId), field("targetName", &R::targetName),
                      field("connectionType", &R::connectionType), field("strength", &R::strength),
                      field("description", &R::description), field("notes", &R::notes),
                      field("isBidirectional", &R::isBidirectional), field("documentId", &R::documentId),
                      field("seriesId", &R::seriesId), field("createdAt", &R::createdAt),
                      field("updatedAt", &R::updatedAt)};
}

// totalCount is read as stored and is not compared here with the lengths of the lists.
template <>
constexpr auto fieldsOf<ExportableWorldbuilding>()
{
    using R = ExportableWorldbuilding;
    return std::tuple{field("totalCount", &R::totalCount), field("worldSettings", &R::worldSettings),
                      field("magicSystems", &R::magicSystems), field("cultures", &R::cultures),
                      field("religions", &R::religions), field("factions", &R::factions),
                      field("regions", &R::regions), field("eras", &R::eras),
                      field("technologies", &R::technologies), field("loreEntries", &R::loreEntries),
                      field("languages", &R::languages), field("species", &R::species),
                      field("connections", &R::connections)};
}

template <>
constexpr auto fieldsOf<ExportableAsset>()
{
    using R = ExportableAsset;
    return std::tuple{field("id", &R::id), field("scope", &R::scope), field("documentId", &R::documentId),
                      field("seriesId", &R::seriesId), field("kind", &R::kind), field("title", &R::title),
                      field("notes", &R::notes), field("originalFilename", &R::originalFilename),
                      field("contentTypeIdentifier", &R::contentTypeIdentifier),
                      field("storageRelativePath", &R::storageRelativePath),
                      field("thumbnailRelativePath", &R::thumbnailRelativePath), field("byteCount", &R::byteCount),
                      field("createdAt", &R::createdAt), field("updatedAt", &R::updatedAt),
                      field("isLocalOnly", &R::isLocalOnly)};
}

// Only worldbuilding may be missing; the four lists must be present even when they have no
// entries. exportDate comes first, so its absence is reported before a fault in a document.
template <>
constexpr auto fieldsOf<ExportableProject>()
{
    using R = ExportableProject;
    return std::tuple{field("exportDate", &R::exportDate), field("appVersion", &R::appVersion),
                      field("documents", &R::documents), field("profiles", &R::profiles),
                      field("timelineEvents", &R::timelineEvents), field("worldbuilding", &R::worldbuilding),
                      field("assets", &R::assets)};
}

// True just for types with a specialization above: for others the return type of fieldsOf cannot
// be deduced and the expression is invalid. This keeps the record overloads of put and take from
// competing for texts, dates and plain numbers.
template <class R>
concept Record = requires { fieldsOf<R>(); };

// ---- writing a field

void put(Json& o, const char* key, const QString& value) { o[key] = utf8(value); }
void put(Json& o, const char* key, const QDateTime& value) { o[key] = utf8(dateText(value)); }
void put(Json& o, const char* key, bool value) { o[key] = value; }
void put(Json& o, const char* key, qint64 value) { o[key] = std::int64_t(value); }

void put(Json& o, const char* key, const QStringList& list)
{
    Json array = Json::array();
    for (const QString& item : list)
        array.push_back(utf8(item));
    o[key] = std::move(array);
}

// The order of this loop does not reach the output: the map sorts by UTF-16 units, while the Json
// object sorts again by UTF-8 bytes.
void put(Json& o, const char* key, const std::map<QString, QString>& map)
{
    Json object = Json::object();
    for (const auto& [name, text] : map)
        object[utf8(name)] = utf8(text);
    o[key] = std::move(object);
}

// Declared ahead because the two record overloads of put call it, while its body has to follow all
// of the put overloads to be able to choose among them.
template <Record R>
Json recordToJson(const R& value);

template <Record R>
void put(Json& o, const char* key, const R& value)
{
    o[key] = recordToJson(value);
}

template <Record R>
void put(Json& o, const char* key, const std::vector<R>& values)
{
    Json array = Json::array();
    for (const R& value : values)
        array.push_back(recordToJson(value));
    o[key] = std::move(array);
}

// An optional field without a value is left out, never written as null.
template <class T>
void put(Json& o, const char* key, const std::optional<T>& value)
{
    if (value)
        put(o, key, *value);
}

template <Record R>
Json recordToJson(const R& value)
{
    Json o = Json::object();
    // Expands to one put call per list entry, with the overload chosen by the member's type. The
    // list order has no effect on the text, as the object sorts its keys.
    std::apply([&](const auto&... f) { (put(o, f.key, value.*(f.member)), ...); }, fieldsOf<R>());
    return o;
}

// ---- reading a field

void take(const ObjectReader& r, const char* key, QString& out) { out = r.text(key); }
void take(const ObjectReader& r, const char* key, std::optional<QString>& out) { out = r.optionalText(key); }
void take(const ObjectReader& r, const char* key, QDateTime& out) { out = r.date(key); }
void take(const ObjectReader& r, const char* key, bool& out) { out = r.boolean(key); }
void take(const ObjectReader& r, const char* key, qint64& out) { out = r.integer(key); }
void take(const ObjectReader& r, const char* key, std::optional<qint64>& out) { out = r.optionalInteger(key); }
void take(const ObjectReader& r, const char* key, QStringList& out) { out = r.texts(key); }
void take(const ObjectReader& r, const char* key, std::optional<QStringList>& out) { out = r.optionalTexts(key); }
void take(const ObjectReader& r, const char* key, std::map<QString, QString>& out) { out = r.textMap(key); }

template <Record R>
R readRecord(const ObjectReader& r);

// Absent and null both give no record, but a present object must be complete: a worldbuilding
// value of {} fails with the missing key worldbuilding.totalCount.
template <Record R>
void take(const ObjectReader& r, const char* key, std::optional<R>& out)
{
    if (const Json* object = r.optional(key, Json::value_t::object))
        out = readRecord<R>(ObjectReader(*object, r.childPath(key)));
    else
        out.reset();
}

// One bad element refuses the whole document instead of being skipped. If the third event is null,
// the error is valueNotFound at timelineEvents[2]; if it is a number, typeMismatch at the same
// path.
template <Record R>
void take(const ObjectReader& r, const char* key, std::vector<R>& out)
{
    const Json& array = r.required(key, Json::value_t::array);
    out.clear();
    out.reserve(array.size());
    for (std::size_t i = 0; i < array.size(); ++i) {
        const QString path = r.childPath(key) + u'[' + QString::number(i) + u']';
        if (!array[i].is_object())
            fail(array[i].is_null() ? DecodingError::Kind::valueNotFound : DecodingError::Kind::typeMismatch, path);
        out.push_back(readRecord<R>(ObjectReader(array[i], path)));
    }
}

// The comma fold runs from left to right, which is what makes the list order the reading order.
// When a take throws, the half-filled value is dropped.
template <Record R>
R readRecord(const ObjectReader& r)
{
    R value;
    std::apply([&](const auto&... f) { (take(r, f.key, value.*(f.member)), ...); }, fieldsOf<R>());
    return value;
}

// The reader only refers to the parsed json, which lives until this function returns, so the
// result of read must own its data. Only DecodingFailure becomes an error result; other
// exceptions, such as running out of memory, pass through to the caller.
template <class T, class Read>
Expected<T, DecodingError> decodeRoot(const QByteArray& bytes, qsizetype maxBytes, Read read)
{
    try {
        const Json json = parseLimited(bytes, maxBytes);
        // A root that is not an object has no key to name, so its error carries an empty path,
        // which description() words as the top level.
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
    // There is no default branch, so a compiler that checks enum switches can point out a new kind
    // without a text. The first two kinds concern the input as a whole and do not use the path.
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

// The format has no place for fractions, so 07:08:09.750 is written as 07:08:09 and a date with
// milliseconds does not compare equal after a round trip.
QString dateText(const QDateTime& date)
{
    return date.toUTC().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss'Z'"));
}

std::optional<QDateTime> parseDateText(const QString& text)
{
    // The fixed form has 20 characters, as in 2024-03-05T07:08:09Z. Fractions of a second and
    // offsets such as +01:00 are therefore refused.
    if (text.size() != 20 || !text.endsWith(u'Z'))
        return std::nullopt;
    QDateTime date = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd'T'HH:mm:ss'Z'"));
    if (!date.isValid())
        return std::nullopt;
    // The quoted Z in the format is matched as plain text and sets no zone. Here the clock reading
    // is kept and declared to be UTC; otherwise it would count as local time.
    date.setTimeZone(QTimeZone::utc());
    return date;
}

// The template is local to this source, so each type that callers can write on its own gets a
// plain overload. Attributes, relationships and the physical and personality parts have none and
// are written only inside a profile.
Json toJson(const ExportableProject& value)
{
    return recordToJson(value);
}

Json toJson(const ExportableDocument& value)
{
    return recordToJson(value);
}

Json toJson(const ExportableProfile& value)
{
    return recordToJson(value);
}

Json toJson(const ExportableTimelineEvent& value)
{
    return recordToJson(value);
}

Json toJson(const ExportableWorldbuilding& value)
{
    return recordToJson(value);
}

Json toJson(const ExportableWorldbuildingItem& value)
{
    return recordToJson(value);
}

Json toJson(const ExportableWorldbuildingConnection& value)
{
    return recordToJson(value);
}

Json toJson(const ExportableAsset& value)
{
    return recordToJson(value);
}

// Starts at depth 0, so the outer brackets stand at the margin. No line break follows the last
// one.
QByteArray writeJson(const Json& value)
{
    QByteArray out;
    appendValue(out, value, 0);
    return out;
}

// ---- ObjectReader

ObjectReader::ObjectReader(const Json& json, QString path) : m_json(json), m_path(std::move(path)) {}

// An empty path stands for the root and adds no dot: id at the root is "id", while under assets[0]
// it is "assets[0].id".
QString ObjectReader::childPath(const char* key) const
{
    return m_path.isEmpty() ? QString::fromUtf8(key) : m_path + u'.' + QString::fromUtf8(key);
}

// Null is tested before the type, or it would be reported as a mismatch instead of a missing
// value. The returned reference points into the parsed document and is valid only as long as that
// is.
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

// Optional covers absence only: a present value of the wrong type still fails. The pointer refers
// into the parsed document.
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
    // Refuses what does not fit a qint64 instead of letting it wrap: 9223372036854775807 passes,
    // 9223372036854775808 is dataCorrupted. Negative numbers are stored as signed and skip this
    // test.
    if (value.is_number_unsigned() && value.get<std::uint64_t>() > std::uint64_t(std::numeric_limits<qint64>::max()))
        fail(DecodingError::Kind::dataCorrupted, childPath(key));
    return value.get<std::int64_t>();
}

std::optional<qint64> ObjectReader::optionalInteger(const char* key) const
{
    if (!optional(key, Json::value_t::number_integer))
        return std::nullopt;
    // Reads the key again through integer() to get its range check, so an optional number that is
    // too large is an error and not treated as absent.
    return integer(key);
}

bool ObjectReader::boolean(const char* key) const
{
    return required(key, Json::value_t::boolean).get<bool>();
}

// A missing, null or non-string value already fails inside text(); dataCorrupted is left for a
// string that is not in the exact date form.
QDateTime ObjectReader::date(const char* key) const
{
    const auto date = parseDateText(text(key));
    if (!date)
        fail(DecodingError::Kind::dataCorrupted, childPath(key));
    return *date;
}

// Keeps order and duplicates, and an empty array gives an empty list. An element that is not a
// string fails with its index in the path, such as aliases[1] within the profile's path.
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

// Names in the map are free, so a bad value is reported under its own name: a number for climate
// in the first world setting fails at worldbuilding.worldSettings[0].metadata.climate.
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
    // The size is tested first, so an oversized input costs no parsing. Exactly maxBytes is still
    // accepted.
    if (bytes.size() > maxBytes)
        fail(DecodingError::Kind::tooLarge, {});
    auto parsed = json::parseUntrusted(bytes);
    // Whatever made the parser give up is reported as notJson; its reason is not passed on.
    if (!parsed)
        fail(DecodingError::Kind::notJson, {});
    return std::move(*parsed);
}

Expected<ExportableProject, DecodingError> decodeProject(const QByteArray& bytes, qsizetype maxBytes)
{
    return decodeRoot<ExportableProject>(bytes, maxBytes, readRecord<ExportableProject>);
}

// Takes no limit of its own and uses the default of 536870912 bytes; only decodeProject lets the
// caller choose one.
Expected<ExportableDocument, DecodingError> decodeDocument(const QByteArray& bytes)
{
    return decodeRoot<ExportableDocument>(bytes, defaultMaxJsonBytes, readRecord<ExportableDocument>);
}

Expected<ExportableAsset, DecodingError> decodeAsset(const QByteArray& bytes)
{
    return decodeRoot<ExportableAsset>(bytes, defaultMaxJsonBytes, readRecord<ExportableAsset>);
}

} // namespace mirefell::portable
