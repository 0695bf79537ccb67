// The snapshot values and their property-list form (libplist): one snapshot is one binary
// property list whose root dictionary holds "id", "previousID", "documentID", "modifiedAt",
// "format", "content", "text", "change", "editorPayload", "formatVersion" and "digest".

#include "services/editor/RevisionSnapshotStore.h"

#include "platform/PropertyListSafety.h"
#include "platform/Sha256.h"

#include "platform/Uuid.h"
#include "platform/text/AttributedString.h"
#include "platform/text/RtfWriter.h"

#include <plist/plist.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace mirefell {

using Store = RevisionSnapshotStore;

// ---- TextChange --------------------------------------------------------------------------

std::optional<Store::TextChange> Store::TextChange::from(const QString& oldText, const QString& newText)
{
    const qsizetype oldLength = oldText.size();
    const qsizetype newLength = newText.size();
    const QChar* a = oldText.constData();
    const QChar* b = newText.constData();

    qsizetype prefix = 0;
    while (prefix < oldLength && prefix < newLength && a[prefix] == b[prefix])
        ++prefix;
    if (prefix == oldLength && prefix == newLength)
        return std::nullopt;

    const qsizetype limit = std::min(oldLength, newLength) - prefix;
    qsizetype suffix = 0;
    while (suffix < limit && a[oldLength - 1 - suffix] == b[newLength - 1 - suffix])
        ++suffix;

    return TextChange{prefix, oldLength - prefix - suffix, newLength - prefix - suffix};
}

// ---- EditorPayload -----------------------------------------------------------------------

Expected<std::optional<Store::EditorPayload>, FormatError>
Store::EditorPayload::capture(const AttributedString& text, DocumentFormat format,
                              const PackageEncoder& encodePackage)
{
    std::optional<QByteArray> package;
    if (encodePackage) {
        auto encoded = encodePackage(text);
        if (!encoded)
            return Unexpected(encoded.error());
        package = std::move(*encoded);
    }

    if (format == DocumentFormat::doc || format == DocumentFormat::rtf) {
        // The file itself is RTF already; only attachments need the package.
        if (!package)
            return std::optional<EditorPayload>();
        return std::optional<EditorPayload>(EditorPayload{std::nullopt, std::move(package)});
    }
    return std::optional<EditorPayload>(EditorPayload{RtfWriter::write(text), std::move(package)});
}

// ---- property lists ----------------------------------------------------------------------

namespace {

// Owns one plist node tree.
struct Plist {
    plist_t node = nullptr;
    explicit Plist(plist_t n = nullptr) : node(n) {}
    ~Plist()
    {
        if (node)
            plist_free(node);
    }
    Plist(const Plist&) = delete;
    Plist& operator=(const Plist&) = delete;
};

// Dates are seconds since 2001-01-01T00:00:00Z, kept to the millisecond.
constexpr qint64 referenceDateMilliseconds = 978307200000LL;

Store::Error writeError(const QString& why)
{
    return {Store::Error::propertyListDomain, Store::Error::propertyListWriteInvalidCode,
            QStringLiteral("The revision could not be written: %1.").arg(why)};
}

Store::Error readError(const QString& why)
{
    return {Store::Error::propertyListDomain, Store::Error::propertyListReadCorruptCode,
            QStringLiteral("The revision could not be read because it isn’t in the correct format (%1).").arg(why)};
}

plist_t newString(const QString& text) { return plist_new_string(text.toUtf8().constData()); }

plist_t newData(const QByteArray& bytes)
{
    return plist_new_data(bytes.constData(), static_cast<uint64_t>(bytes.size()));
}

plist_t newInteger(std::int64_t value) { return plist_new_uint(static_cast<uint64_t>(value)); }

// The value of a key of the expected type; nullptr when absent. `mistyped` is set when the key
// is present with another type.
plist_t item(plist_t dict, const char* key, plist_type type, bool& mistyped)
{
    plist_t node = plist_dict_get_item(dict, key);
    if (node && plist_get_node_type(node) != type) {
        mistyped = true;
        return nullptr;
    }
    return node;
}

// The pointer forms: the copying getters of libplist assert (and so abort) on a string that
// holds a NUL, which a hostile file can contain.
QString stringValue(plist_t node)
{
    uint64_t length = 0;
    const char* value = plist_get_string_ptr(node, &length);
    if (!value || length > uint64_t(std::numeric_limits<qsizetype>::max()))
        return QString();
    return QString::fromUtf8(value, qsizetype(length));
}

QByteArray dataValue(plist_t node)
{
    uint64_t length = 0;
    const char* value = plist_get_data_ptr(node, &length);
    if (!value || length > uint64_t(std::numeric_limits<qsizetype>::max()))
        return QByteArray();
    return QByteArray(value, qsizetype(length));
}

std::int64_t integerValue(plist_t node)
{
    uint64_t value = 0;
    plist_get_uint_val(node, &value);
    return static_cast<std::int64_t>(value);
}

// A UUID-valued key: absent gives nullopt, anything but UUID text is an error.
struct UuidField {
    bool present = false;
    bool valid = true;
    QString value;
};

UuidField uuidField(plist_t dict, const char* key)
{
    UuidField field;
    bool mistyped = false;
    plist_t node = item(dict, key, PLIST_STRING, mistyped);
    if (mistyped) {
        field.present = true;
        field.valid = false;
        return field;
    }
    if (!node)
        return field;
    field.present = true;
    field.value = Uuid::normalized(stringValue(node));
    field.valid = !field.value.isEmpty();
    return field;
}

// The digest of a snapshot's values exactly as the file holds them (UTF-8 strings, data bytes,
// the date in milliseconds, the integers), each under its key and its length, so that no two
// different snapshots can give the same stream. An absent value adds nothing.
class ValueDigest {
public:
    void add(const char* key, const char* data, qsizetype size)
    {
        m_hash.addData(key, qsizetype(std::strlen(key)) + 1);
        char length[8];
        for (int i = 0; i < 8; ++i)
            length[i] = char((quint64(size) >> (56 - 8 * i)) & 0xff);
        m_hash.addData(length, 8);
        m_hash.addData(data, size);
    }
    void add(const char* key, const QByteArray& bytes) { add(key, bytes.constData(), bytes.size()); }
    void add(const char* key, std::int64_t number) { add(key, QByteArray::number(qlonglong(number))); }
    QByteArray result() { return m_hash.result(); }

private:
    Sha256 m_hash;
};

QByteArray rawString(plist_t node)
{
    uint64_t length = 0;
    const char* value = plist_get_string_ptr(node, &length);
    if (!value || length > uint64_t(std::numeric_limits<qsizetype>::max()))
        return QByteArray();
    return QByteArray(value, qsizetype(length));
}

// Snapshots nest three levels; anything deeper than this is refused before libplist parses it.
constexpr int maximumNesting = 64;

// Every file written with a digest also says so in a second key, so that losing the digest alone
// cannot make a file pass for one written before digests.
constexpr const char* formatVersionKey = "formatVersion";
constexpr std::uint64_t digestFormatVersion = 2;

// Whether a file without a digest says, by its version key, that it was written with one: then
// it lost its digest. A file with neither key (written before digests, or by another program)
// reads as it is, whatever other keys it holds.
bool claimsDigest(plist_t dict)
{
    plist_t version = plist_dict_get_item(dict, formatVersionKey);
    if (!version || plist_get_node_type(version) != PLIST_UINT)
        return false;
    uint64_t value = 0;
    plist_get_uint_val(version, &value);
    return value >= digestFormatVersion;
}

} // namespace

Store::Result<QByteArray> Store::Snapshot::encode() const
{
    const QString canonicalID = Uuid::normalized(id);
    const QString canonicalDocument = Uuid::normalized(documentID);
    if (canonicalID.isEmpty() || canonicalDocument.isEmpty())
        return Unexpected(writeError(QStringLiteral("its identifier is not a UUID")));
    if (previousID && Uuid::normalized(*previousID).isEmpty())
        return Unexpected(writeError(QStringLiteral("its previous identifier is not a UUID")));
    // libplist strings end at the first NUL; a text holding one would not read back as written.
    if (text.contains(QChar(0)) || format.contains(QChar(0)))
        return Unexpected(writeError(QStringLiteral("its text holds a NUL character")));
    if (!modifiedAt.isValid())
        return Unexpected(writeError(QStringLiteral("it has no modification date")));

    const qint64 sinceReference = modifiedAt.toMSecsSinceEpoch() - referenceDateMilliseconds;
    const qint64 seconds = sinceReference >= 0 ? sinceReference / 1000 : -((-sinceReference + 999) / 1000);
    const qint64 milliseconds = sinceReference - seconds * 1000;
    if (seconds < std::numeric_limits<int32_t>::min() || seconds > std::numeric_limits<int32_t>::max())
        return Unexpected(writeError(QStringLiteral("its date is out of range")));

    ValueDigest digest;
    Plist root(plist_new_dict());
    plist_dict_set_item(root.node, "id", newString(canonicalID));
    if (previousID)
        plist_dict_set_item(root.node, "previousID", newString(Uuid::normalized(*previousID)));
    plist_dict_set_item(root.node, "documentID", newString(canonicalDocument));
    plist_dict_set_item(root.node, "modifiedAt",
                        plist_new_date(int32_t(seconds), int32_t(milliseconds * 1000)));
    plist_dict_set_item(root.node, "format", newString(format));
    plist_dict_set_item(root.node, "content", newData(content));
    plist_dict_set_item(root.node, "text", newString(text));
    if (change) {
        plist_t node = plist_new_dict();
        plist_dict_set_item(node, "location", newInteger(change->location));
        plist_dict_set_item(node, "oldLength", newInteger(change->oldLength));
        plist_dict_set_item(node, "newLength", newInteger(change->newLength));
        plist_dict_set_item(root.node, "change", node);
    }
    if (editorPayload) {
        plist_t node = plist_new_dict();
        if (editorPayload->rtf)
            plist_dict_set_item(node, "rtf", newData(*editorPayload->rtf));
        if (editorPayload->package)
            plist_dict_set_item(node, "package", newData(*editorPayload->package));
        plist_dict_set_item(root.node, "editorPayload", node);
    }

    digest.add("id", canonicalID.toUtf8());
    if (previousID)
        digest.add("previousID", Uuid::normalized(*previousID).toUtf8());
    digest.add("documentID", canonicalDocument.toUtf8());
    digest.add("modifiedAt", std::int64_t(referenceDateMilliseconds + seconds * 1000 + milliseconds));
    digest.add("format", format.toUtf8());
    digest.add("content", content);
    digest.add("text", text.toUtf8());
    if (change) {
        digest.add("location", change->location);
        digest.add("oldLength", change->oldLength);
        digest.add("newLength", change->newLength);
    }
    if (editorPayload && editorPayload->rtf)
        digest.add("rtf", *editorPayload->rtf);
    if (editorPayload && editorPayload->package)
        digest.add("package", *editorPayload->package);
    const QByteArray sum = digest.result();
    if (sum.isEmpty())
        return Unexpected(writeError(QStringLiteral("its digest could not be computed")));
    plist_dict_set_item(root.node, formatVersionKey, plist_new_uint(digestFormatVersion));
    plist_dict_set_item(root.node, "digest", newData(sum));

    char* bytes = nullptr;
    uint32_t length = 0;
    plist_to_bin(root.node, &bytes, &length);
    if (!bytes)
        return Unexpected(writeError(QStringLiteral("the property list could not be encoded")));
    QByteArray data(bytes, qsizetype(length));
    plist_to_bin_free(bytes);
    return data;
}

Store::Result<Store::Snapshot> Store::Snapshot::decode(const QByteArray& data)
{
    if (data.isEmpty())
        return Unexpected(readError(QStringLiteral("empty file")));
    if (uint64_t(data.size()) > std::numeric_limits<uint32_t>::max())
        return Unexpected(readError(QStringLiteral("file too large")));

    if (!plistsafety::nestingIsSafe(data, maximumNesting))
        return Unexpected(readError(QStringLiteral("malformed or too deeply nested")));

    Plist root;
    plist_from_memory(data.constData(), uint32_t(data.size()), &root.node);
    if (!root.node)
        return Unexpected(readError(QStringLiteral("not a property list")));
    if (plist_get_node_type(root.node) != PLIST_DICT)
        return Unexpected(readError(QStringLiteral("the root is not a dictionary")));

    bool mistyped = false;
    Snapshot snapshot;

    const UuidField id = uuidField(root.node, "id");
    const UuidField document = uuidField(root.node, "documentID");
    const UuidField previous = uuidField(root.node, "previousID");
    if (!id.present || !id.valid)
        return Unexpected(readError(QStringLiteral("id")));
    if (!document.present || !document.valid)
        return Unexpected(readError(QStringLiteral("documentID")));
    if (previous.present && !previous.valid)
        return Unexpected(readError(QStringLiteral("previousID")));
    snapshot.id = id.value;
    snapshot.documentID = document.value;
    if (previous.present)
        snapshot.previousID = previous.value;

    plist_t date = item(root.node, "modifiedAt", PLIST_DATE, mistyped);
    plist_t format = item(root.node, "format", PLIST_STRING, mistyped);
    plist_t content = item(root.node, "content", PLIST_DATA, mistyped);
    plist_t text = item(root.node, "text", PLIST_STRING, mistyped);
    plist_t change = item(root.node, "change", PLIST_DICT, mistyped);
    plist_t payload = item(root.node, "editorPayload", PLIST_DICT, mistyped);
    if (mistyped || !date || !format || !content || !text)
        return Unexpected(readError(QStringLiteral("a required key is missing or of the wrong type")));

    int32_t seconds = 0;
    int32_t microseconds = 0;
    plist_get_date_val(date, &seconds, &microseconds);
    // libplist keeps a date as one number of seconds and hands it out truncated toward zero,
    // with the fraction's magnitude: before 2001 the fraction counts backwards.
    const double fraction = double(microseconds) / 1000.0;
    const double exactMilliseconds = double(seconds) * 1000.0 + (seconds < 0 ? -fraction : fraction);
    snapshot.modifiedAt = QDateTime::fromMSecsSinceEpoch(
        referenceDateMilliseconds + qint64(std::llround(exactMilliseconds)), Qt::UTC);
    snapshot.format = stringValue(format);
    snapshot.content = dataValue(content);
    snapshot.text = stringValue(text);

    if (change) {
        plist_t location = item(change, "location", PLIST_UINT, mistyped);
        plist_t oldLength = item(change, "oldLength", PLIST_UINT, mistyped);
        plist_t newLength = item(change, "newLength", PLIST_UINT, mistyped);
        if (mistyped || !location || !oldLength || !newLength)
            return Unexpected(readError(QStringLiteral("change")));
        snapshot.change = TextChange{integerValue(location), integerValue(oldLength), integerValue(newLength)};
    }
    if (payload) {
        plist_t rtf = item(payload, "rtf", PLIST_DATA, mistyped);
        plist_t package = item(payload, "package", PLIST_DATA, mistyped);
        if (mistyped)
            return Unexpected(readError(QStringLiteral("editorPayload")));
        EditorPayload value;
        if (rtf)
            value.rtf = dataValue(rtf);
        if (package)
            value.package = dataValue(package);
        snapshot.editorPayload = std::move(value);
    }

    // Revisions written before digests carry none and read as they are; one whose digest is
    // of another type than data, or disagrees with the values, has lost bytes since, and so has
    // one without a digest whose version key says it was written with one.
    plist_t stored = plist_dict_get_item(root.node, "digest");
    if (!stored) {
        snapshot.damaged = claimsDigest(root.node);
        snapshot.predatesDigests = !snapshot.damaged;
    } else {
        if (plist_get_node_type(stored) != PLIST_DATA) {
            snapshot.damaged = true;
            return snapshot;
        }
        ValueDigest digest;
        digest.add("id", rawString(plist_dict_get_item(root.node, "id")));
        if (previous.present)
            digest.add("previousID", rawString(plist_dict_get_item(root.node, "previousID")));
        digest.add("documentID", rawString(plist_dict_get_item(root.node, "documentID")));
        digest.add("modifiedAt", std::int64_t(snapshot.modifiedAt.toMSecsSinceEpoch()));
        digest.add("format", rawString(format));
        digest.add("content", snapshot.content);
        digest.add("text", rawString(text));
        if (snapshot.change) {
            digest.add("location", snapshot.change->location);
            digest.add("oldLength", snapshot.change->oldLength);
            digest.add("newLength", snapshot.change->newLength);
        }
        if (snapshot.editorPayload && snapshot.editorPayload->rtf)
            digest.add("rtf", *snapshot.editorPayload->rtf);
        if (snapshot.editorPayload && snapshot.editorPayload->package)
            digest.add("package", *snapshot.editorPayload->package);
        snapshot.damaged = digest.result() != dataValue(stored);
    }
    return snapshot;
}

// ---- file names --------------------------------------------------------------------------

QString Store::fileName(std::uint64_t sequenceNumber)
{
    return QString::asprintf("%020llu.plist", static_cast<unsigned long long>(sequenceNumber));
}

namespace {

// A sequence number of a snapshot file name, or none.
std::optional<std::uint64_t> parseSnapshotName(const QString& fileName)
{
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    if (dot < 0 || QStringView(fileName).mid(dot + 1) != QLatin1String("plist"))
        return std::nullopt;
    QStringView name = QStringView(fileName).left(dot);

    bool negative = false;
    if (!name.isEmpty() && (name.front() == QLatin1Char('+') || name.front() == QLatin1Char('-'))) {
        negative = name.front() == QLatin1Char('-');
        name = name.mid(1);
    }
    if (name.isEmpty())
        return std::nullopt;

    std::uint64_t value = 0;
    for (QChar c : name) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
        const std::uint64_t digit = std::uint64_t(c.unicode() - '0');
        if (value > (std::numeric_limits<std::uint64_t>::max() - digit) / 10)
            return std::nullopt; // above the unsigned 64-bit range: no snapshot file
        value = value * 10 + digit;
    }
    // "-0", "-000": a minus sign passes only in front of zero.
    if (negative && value != 0)
        return std::nullopt;
    return value;
}

} // namespace

std::optional<std::uint64_t> Store::sequenceNumber(const QString& fileName)
{
    return parseSnapshotName(fileName);
}

bool Store::isSnapshotFileName(const QString& fileName)
{
    return parseSnapshotName(fileName).has_value();
}

} // namespace mirefell
