/*
 * Converts attributed text with attachments to and from one binary property list, which holds the
 * files of an RTFD directory and a record for each attachment. encodePackage() builds the file
 * list, validates it, reads it back and then records each attachment's position, digest and
 * display size; decode() goes the other way and validates a package before its RTF is read. Both
 * pass through restoringLineEndings(), so positions count the plain text's own line breaks. The
 * package's encode() and decode() deal with the stored shape alone, while validate() holds the
 * rules on content and limits. Failures come back as FormatError values.
 */
#include "services/library/CanonicalDocumentContent.h"

#include "platform/PropertyListSafety.h"
#include "platform/text/RtfReader.h"
#include "platform/text/RtfdDirectory.h"

#include <QCryptographicHash>
#include <QLocale>
#include <QRegularExpression>
#include <QSet>

#include <plist/plist.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

namespace mirefell {

using Package = CanonicalDocumentContent::RichPackage;

namespace {

// The package nests three levels (dictionary, array, dictionary); anything deeper is refused
// before the property-list parser sees it.
constexpr int maximumNesting = 8;

FormatError invalid() { return CanonicalDocumentContent::error(CanonicalDocumentContent::Failure::invalidPackage); }
FormatError mismatch() { return CanonicalDocumentContent::error(CanonicalDocumentContent::Failure::textMismatch); }

// Used when the bytes do not have the package's shape: no property list, a missing key or a value
// of the wrong type. A package that parses but breaks a rule of validate() gets invalid() instead.
FormatError coderError()
{
    return {QStringLiteral("PropertyList"), FormatError::fileReadCorruptFileCode,
            QStringLiteral("The rich-text payload couldn’t be read because it isn’t in the correct format.")};
}

QString sha256Hex(const QByteArray& data)
{
    return QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex());
}

// Owns one libplist node tree.
struct Node {
    plist_t node = nullptr;
    explicit Node(plist_t n = nullptr) : node(n) {}
    ~Node()
    {
        if (node)
            plist_free(node);
    }
    // A copy would hold the same tree, and the second destructor would free it again.
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;
};

// Looks up a key and checks its type. `bad` is only ever set here, not cleared, so a caller can
// make several lookups and test it once afterwards. A missing optional key gives null without
// setting `bad`, but an optional key of the wrong type does set it. The node still belongs to the
// dictionary and must not be freed.
plist_t child(plist_t dict, const char* key, plist_type type, bool& bad, bool required = true)
{
    plist_t node = plist_dict_get_item(dict, key);
    if (!node) {
        if (required)
            bad = true;
        return nullptr;
    }
    if (plist_get_node_type(node) != type) {
        bad = true;
        return nullptr;
    }
    return node;
}

// libplist hands out a newly allocated copy, so it is freed here once QString has taken the text.
// A null value gives an empty string.
QString stringValue(plist_t node)
{
    char* value = nullptr;
    plist_get_string_val(node, &value);
    QString text = value ? QString::fromUtf8(value) : QString();
    free(value);
    return text;
}

QByteArray dataValue(plist_t node)
{
    char* value = nullptr;
    uint64_t length = 0;
    plist_get_data_val(node, &value, &length);
    QByteArray bytes;
    // A longer value is not copied and comes back as empty bytes.
    if (value && length <= uint64_t(std::numeric_limits<int>::max()))
        bytes = QByteArray(value, qsizetype(length));
    free(value);
    return bytes;
}

// Read as unsigned and reinterpreted, so a negative integer survives: -5 arrives as
// 18446744073709551611 and becomes -5 again. A stored location beyond the signed range turns
// negative in the same way, and validate() refuses it.
qint64 integerValue(plist_t node)
{
    uint64_t value = 0;
    plist_get_uint_val(node, &value);
    return static_cast<qint64>(value);
}

// A coordinate: a real, or an integer standing for one.
std::optional<double> numberValue(plist_t dict, const char* key)
{
    plist_t node = plist_dict_get_item(dict, key);
    if (!node)
        return std::nullopt;
    if (plist_get_node_type(node) == PLIST_REAL) {
        double value = 0;
        plist_get_real_val(node, &value);
        return value;
    }
    if (plist_get_node_type(node) == PLIST_UINT)
        return double(integerValue(node));
    return std::nullopt;
}

// Names order by Unicode scalar values after canonical composition.
bool namePrecedes(const QString& a, const QString& b)
{
    // Composing first makes an "e" followed by a combining acute sort as the single letter U+00E9,
    // thus after "z", and not as a plain "e". Comparing UCS-4 values rather than UTF-16 units puts
    // U+1F600 after U+FFFD; its surrogates would sort before it.
    const auto x = a.normalized(QString::NormalizationForm_C).toUcs4();
    const auto y = b.normalized(QString::NormalizationForm_C).toUcs4();
    return std::lexicographical_compare(x.begin(), x.end(), y.begin(), y.end());
}

// Covers characters that do not show in a name, such as a newline or the direction override
// U+202E.
bool isForbiddenNameScalar(char32_t scalar)
{
    const auto category = QChar::category(scalar);
    return category == QChar::Other_Control || category == QChar::Other_Format;
}

bool isLineBreak(QChar c) { return c == u'\n' || c == u'\r'; }

// The length of the line break starting at `i` (0 when there is none).
int breakLength(const QString& s, qsizetype i)
{
    if (i >= s.size())
        return 0;
    // A carriage return followed by a line feed is one break of length 2. In "a\r\nb" the result
    // is 2 at index 1, but 1 at index 2, so callers must step over the whole break.
    if (s.at(i) == u'\r')
        return i + 1 < s.size() && s.at(i + 1) == u'\n' ? 2 : 1;
    return s.at(i) == u'\n' ? 1 : 0;
}

// Stretches of `text` over which the attachment attribute holds one value.
template <class Fn>
void forEachAttachmentRun(const AttributedString& text, Fn fn)
{
    text.enumerate(TextRange{0, text.length()},
                   [](const TextAttributes& a) { return a.attachment; },
                   [&](const std::optional<TextAttachment>& value, TextRange range) {
                       // The enumeration also reports the stretches without an attachment; those
                       // are skipped.
                       if (value)
                           fn(*value, range);
                   });
}

// The shortest text that reads back as the same double, as "12.0" rather than "12".
QString coordinateText(double value)
{
    QString text = QString::number(value, 'g', QLocale::FloatingPointShortest);
    // Only a plain whole number gets the suffix. An exponent such as "1e+20" stays as it is, and
    // the letters n and i catch "nan" and "inf".
    if (!text.contains(u'.') && !text.contains(u'e') && !text.contains(u'n') && !text.contains(u'i'))
        text += QStringLiteral(".0");
    return text;
}

} // namespace

FormatError CanonicalDocumentContent::error(Failure failure)
{
    switch (failure) {
    case Failure::textMismatch:
        return {QStringLiteral("CanonicalDocumentContent"), 1,
                QStringLiteral("A document's rich text and plain text disagree beyond supported line-ending differences.")};
    case Failure::invalidPackage:
        break;
    }
    return {QStringLiteral("CanonicalDocumentContent"), 2,
            QStringLiteral("An attached rich-text payload is malformed, unsupported, or exceeds its safety limits.")};
}

// ---- the stored form -----------------------------------------------------------------------

Expected<QByteArray, FormatError> Package::encode() const
{
    // Setting or appending a node passes its ownership to the parent, so freeing the root frees
    // the whole tree and the inner nodes need no owner of their own.
    Node root(plist_new_dict());
    plist_dict_set_item(root.node, "version", plist_new_uint(uint64_t(version)));
    plist_t fileList = plist_new_array();
    for (const Component& file : files) {
        plist_t entry = plist_new_dict();
        plist_dict_set_item(entry, "name", plist_new_string(file.name.toUtf8().constData()));
        plist_dict_set_item(entry, "data", plist_new_data(file.data.constData(), uint64_t(file.data.size())));
        plist_array_append_item(fileList, entry);
    }
    plist_dict_set_item(root.node, "files", fileList);
    // No list and an empty list are stored differently: without a list the key is left out, and
    // decode() then leaves `attachments` unset.
    if (attachments) {
        plist_t list = plist_new_array();
        for (const Attachment& a : *attachments) {
            plist_t entry = plist_new_dict();
            plist_dict_set_item(entry, "location", plist_new_uint(uint64_t(a.location)));
            plist_dict_set_item(entry, "sha256", plist_new_string(a.sha256.toUtf8().constData()));
            plist_dict_set_item(entry, "x", plist_new_real(a.x));
            plist_dict_set_item(entry, "y", plist_new_real(a.y));
            plist_dict_set_item(entry, "width", plist_new_real(a.width));
            plist_dict_set_item(entry, "height", plist_new_real(a.height));
            plist_array_append_item(list, entry);
        }
        plist_dict_set_item(root.node, "attachments", list);
    }
    char* bytes = nullptr;
    uint32_t length = 0;
    plist_to_bin(root.node, &bytes, &length);
    if (!bytes)
        return Unexpected(FormatError{QStringLiteral("PropertyList"), 1,
                                      QStringLiteral("The rich-text payload could not be written.")});
    // QByteArray copies the buffer, which is why libplist's own can be freed right after.
    QByteArray data(bytes, qsizetype(length));
    plist_to_bin_free(bytes);
    return data;
}

Expected<Package, FormatError> Package::decode(const QByteArray& data)
{
    // These tests work on the raw bytes, before the parser runs. The size limit also keeps the
    // cast to uint32_t below from cutting the length short.
    if (data.isEmpty() || data.size() > std::numeric_limits<int>::max()
        || !plistsafety::nestingIsSafe(data, maximumNesting))
        return Unexpected(coderError());
    plist_t parsed = nullptr;
    plist_from_memory(data.constData(), uint32_t(data.size()), &parsed);
    // Owned at once, so every early return below frees the tree. After a failed parse the pointer
    // is still null, which the next test catches.
    Node root(parsed);
    if (!root.node || plist_get_node_type(root.node) != PLIST_DICT)
        return Unexpected(coderError());

    bool bad = false;
    Package package;
    plist_t versionNode = child(root.node, "version", PLIST_UINT, bad);
    plist_t fileList = child(root.node, "files", PLIST_ARRAY, bad);
    plist_t attachmentList = child(root.node, "attachments", PLIST_ARRAY, bad, false);
    // Must come before versionNode and fileList are used, since either is null when its key is
    // missing or has the wrong type.
    if (bad)
        return Unexpected(coderError());
    package.version = integerValue(versionNode);

    // More entries than any valid package holds are not worth reading: validate() refuses them.
    const uint32_t fileCount = plist_array_get_size(fileList);
    for (uint32_t i = 0; i < std::min<uint32_t>(fileCount, maximumFiles + 1); ++i) {
        plist_t entry = plist_array_get_item(fileList, i);
        if (!entry || plist_get_node_type(entry) != PLIST_DICT)
            return Unexpected(coderError());
        plist_t name = child(entry, "name", PLIST_STRING, bad);
        plist_t bytes = child(entry, "data", PLIST_DATA, bad);
        if (bad)
            return Unexpected(coderError());
        package.files.push_back({stringValue(name), dataValue(bytes)});
    }
    if (attachmentList) {
        std::vector<Attachment> list;
        const uint32_t count = plist_array_get_size(attachmentList);
        // As with the files, reading one entry past the limit is enough for validate() to see that
        // there are too many.
        for (uint32_t i = 0; i < std::min<uint32_t>(count, maximumAttachments + 1); ++i) {
            plist_t entry = plist_array_get_item(attachmentList, i);
            if (!entry || plist_get_node_type(entry) != PLIST_DICT)
                return Unexpected(coderError());
            plist_t location = child(entry, "location", PLIST_UINT, bad);
            plist_t digest = child(entry, "sha256", PLIST_STRING, bad);
            const auto x = numberValue(entry, "x");
            const auto y = numberValue(entry, "y");
            const auto width = numberValue(entry, "width");
            const auto height = numberValue(entry, "height");
            // A single incomplete entry refuses the whole package; no coordinate falls back to a
            // default.
            if (bad || !x || !y || !width || !height)
                return Unexpected(coderError());
            list.push_back({integerValue(location), stringValue(digest), *x, *y, *width, *height});
        }
        package.attachments = std::move(list);
    }
    return package;
}

// ---- validation ----------------------------------------------------------------------------

Expected<void, FormatError> CanonicalDocumentContent::validate(const RichPackage& package)
{
    if (package.version != packageVersion || package.files.empty() || package.files.size() > size_t(maximumFiles))
        return Unexpected(invalid());

    QSet<QString> names;
    qint64 totalBytes = 0;
    const QByteArray* rtf = nullptr;
    for (const auto& file : package.files) {
        // The limit counts UTF-8 bytes, not characters: "é" in its composed form uses two.
        const QByteArray utf8 = file.name.toUtf8();
        if (utf8.isEmpty() || utf8.size() > maximumFileNameBytes)
            return Unexpected(invalid());
        if (file.name == QLatin1String(".") || file.name == QLatin1String(".."))
            return Unexpected(invalid());
        if (file.name.contains(u'/') || file.name.contains(u'\\') || file.name.contains(u':'))
            return Unexpected(invalid());
        const auto scalars = file.name.toUcs4();
        if (std::any_of(scalars.begin(), scalars.end(), isForbiddenNameScalar))
            return Unexpected(invalid());
        // Names are compared in composed form, so two spellings of "é", one composed and one with
        // a combining accent, count as a duplicate.
        const QString canonicalName = file.name.normalized(QString::NormalizationForm_C);
        if (names.contains(canonicalName))
            return Unexpected(invalid());
        names.insert(canonicalName);
        totalBytes += file.data.size();
        // Tested inside the loop, so checking ends at the first file that takes the sum over the
        // limit.
        if (totalBytes > maximumTotalFileBytes)
            return Unexpected(invalid());
        // The pointer refers into package.files, which is not changed while it is in use. The name
        // must match exactly, including letter case.
        if (file.name == mainFileName)
            rtf = &file.data;
    }
    if (!rtf || rtf->isEmpty())
        return Unexpected(invalid());

    // Field instructions and embedded objects can make an RTF reader fetch or run something;
    // a package that names them anywhere, the document's own words included, is refused.
    const QString rtfText = QString::fromUtf8(*rtf);
    static const char* const forbidden[] = {"INCLUDEPICTURE", "INCLUDETEXT", "\\object", "\\objdata", "\\filetbl"};
    for (const char* word : forbidden) {
        if (rtfText.contains(QLatin1String(word), Qt::CaseInsensitive))
            return Unexpected(invalid());
    }

    if (package.attachments) {
        if (package.attachments->size() > size_t(maximumAttachments))
            return Unexpected(invalid());
        QSet<qint64> locations;
        static const QRegularExpression hex(QStringLiteral("^[0-9A-Fa-f]{64}$"));
        // Positions may be negative, extents may not. NaN and infinity fail both tests through
        // isfinite().
        const auto coordinateOk = [](double v) { return std::isfinite(v) && std::abs(v) <= maximumCoordinate; };
        const auto extentOk = [](double v) { return std::isfinite(v) && v >= 0 && v <= maximumCoordinate; };
        for (const auto& a : *package.attachments) {
            if (a.location < 0 || locations.contains(a.location))
                return Unexpected(invalid());
            locations.insert(a.location);
            // The length is tested apart from the pattern because "$" also matches before a final
            // newline, so 64 digits followed by a newline would pass the pattern alone.
            if (a.sha256.size() != 64 || !hex.match(a.sha256).hasMatch())
                return Unexpected(invalid());
            if (!coordinateOk(a.x) || !coordinateOk(a.y) || !extentOk(a.width) || !extentOk(a.height))
                return Unexpected(invalid());
        }
    }

    // Captures the file name after the control word, up to the next backslash or closing brace.
    // From "\NeXTGraphic image.png \width100}" it takes "image.png " and the trimming below drops
    // the trailing space.
    static const QRegularExpression reference(QStringLiteral("\\\\NeXTGraphic\\s+([^\\\\}]+)"));
    QSet<QString> fileNames;
    for (const auto& file : package.files)
        fileNames.insert(file.name);
    // Each picture the RTF refers to must be one of the package's own files, under exactly the
    // same name.
    for (auto it = reference.globalMatch(rtfText); it.hasNext();) {
        if (!fileNames.contains(it.next().captured(1).trimmed()))
            return Unexpected(invalid());
    }
    return {};
}

// ---- reading and writing -------------------------------------------------------------------

Expected<AttributedString, FormatError> CanonicalDocumentContent::decodeFiles(const RichPackage& package)
{
    // encodePackage() and decode() both validate the package before they call this, so the names
    // and sizes have been checked by then.
    RtfdDirectory directory;
    for (const auto& file : package.files)
        directory.files.emplace(file.name, file.data);
    // The flattened size is held to the same limit as the encoded package, before the directory is
    // read.
    const qint64 flattened = directory.flattenedSize();
    if (directory.files.empty() || flattened > maximumPackageBytes)
        return Unexpected(invalid());
    return directory.read();
}

Expected<std::optional<QByteArray>, FormatError> CanonicalDocumentContent::encodePackage(const AttributedString& text)
{
    bool hasAttachment = false;
    for (const auto& run : text.runs()) {
        if (run.attributes->attachment) {
            hasAttachment = true;
            break;
        }
    }
    // Text without attachments succeeds with no package at all. When decode() is given none, it
    // reads the RTF data by itself.
    if (!hasAttachment)
        return std::optional<QByteArray>();

    const RtfdDirectory directory = RtfdDirectory::of(text);
    RichPackage package;
    for (const auto& [name, data] : directory.files)
        package.files.push_back({name, data});
    // Puts the files in an order set by their names alone, whatever order the directory keeps them
    // in.
    std::stable_sort(package.files.begin(), package.files.end(),
                     [](const auto& a, const auto& b) { return namePrecedes(a.name, b.name); });
    // At this point the package has no attachment records, so this checks the files; the second
    // validate() below covers the records.
    if (auto valid = validate(package); !valid)
        return Unexpected(valid.error());

    // The files are read back as decode() will read them, so the digests below are taken from the
    // bytes that decode() will hash, not from those in the original text.
    auto readBack = decodeFiles(package);
    if (!readBack)
        return Unexpected(readBack.error());
    // Makes the text read back equal to the original string, so that one index means the same
    // character in both. If a "\r\n" came back as "\n", every later attachment would otherwise sit
    // one place too early.
    auto restored = restoringLineEndings(*readBack, text.string());
    if (!restored)
        return Unexpected(restored.error());

    std::vector<RichPackage::Attachment> records;
    bool failed = false;
    forEachAttachmentRun(text, [&](const TextAttachment& attachment, TextRange range) {
        // A record describes one character. Neighbouring characters that share one attachment
        // value form a longer run, which is refused.
        if (range.length != 1) {
            failed = true;
            return;
        }
        const auto& stored = restored->attributes(range.location).attachment;
        if (!stored || stored->data.isEmpty()) {
            failed = true;
            return;
        }
        // The position within the record is written as 0.0 for both x and y. The size is taken as
        // an absolute value because validate() refuses negative extents.
        records.push_back({range.location, sha256Hex(stored->data), 0.0, 0.0,
                           std::abs(attachment.displaySize.width()), std::abs(attachment.displaySize.height())});
    });
    if (failed)
        return Unexpected(invalid());
    package.attachments = std::move(records);
    if (auto valid = validate(package); !valid)
        return Unexpected(valid.error());

    auto encoded = package.encode();
    if (!encoded)
        return Unexpected(encoded.error());
    // decode() applies the same limit, so a package too large to be read again is refused when it
    // is written.
    if (encoded->size() > maximumPackageBytes)
        return Unexpected(invalid());
    return std::optional<QByteArray>(std::move(*encoded));
}

Expected<AttributedString, FormatError> CanonicalDocumentContent::decode(
    const QByteArray& rtfData, const QString& plainText, const std::optional<QByteArray>& richTextPackageData)
{
    // Without a package only the line endings have to be matched to the plain text; there are no
    // records to check.
    if (!richTextPackageData) {
        auto text = RtfReader::read(rtfData);
        if (!text)
            return Unexpected(text.error());
        return restoringLineEndings(*text, plainText);
    }
    const QByteArray& data = *richTextPackageData;
    if (data.isEmpty() || data.size() > maximumPackageBytes)
        return Unexpected(invalid());
    auto package = RichPackage::decode(data);
    if (!package)
        return Unexpected(package.error());
    if (auto valid = validate(*package); !valid)
        return Unexpected(valid.error());
    auto files = decodeFiles(*package);
    if (!files)
        return Unexpected(files.error());
    auto restored = restoringLineEndings(*files, plainText);
    if (!restored)
        return Unexpected(restored.error());
    AttributedString result = std::move(*restored);

    if (package->attachments) {
        // The two sets must be equal: an attachment without a record fails just as a record
        // without an attachment does. The order of the records does not matter.
        QSet<qint64> starts;
        forEachAttachmentRun(result, [&](const TextAttachment&, TextRange range) { starts.insert(range.location); });
        QSet<qint64> locations;
        for (const auto& record : *package->attachments)
            locations.insert(record.location);
        if (starts != locations)
            return Unexpected(invalid());
        for (const auto& record : *package->attachments) {
            // The bound is checked while the location is still 64 bits wide, before it is narrowed
            // to int.
            if (record.location >= result.length())
                return Unexpected(invalid());
            const int at = int(record.location);
            if (result.string().at(at) != QChar::ObjectReplacementCharacter)
                return Unexpected(invalid());
            const auto& attachment = result.attributes(at).attachment;
            // Ties the record to the attachment's bytes as well as its place, so two attachments
            // with different contents cannot swap records. It also ensures that an attachment
            // exists when the size is set through it below.
            if (!attachment || attachment->data.isEmpty() || sha256Hex(attachment->data) != record.sha256)
                return Unexpected(invalid());
            const QSizeF bounds(record.width, record.height);
            result.modifyAttributes({at, 1}, [&](TextAttributes& a) { a.attachment->displaySize = bounds; });
        }
    }
    return result;
}

Expected<AttributedString, FormatError> CanonicalDocumentContent::restoringLineEndings(const AttributedString& text,
                                                                                      const QString& plainText)
{
    const QString& rich = text.string();
    // Identical texts, two empty ones included, need no rebuilding.
    if (rich == plainText)
        return text;

    // Walks both strings together, one character or one whole line break at a time. With plain
    // "a\r\nb" and rich "a\nb", the "a" matches; at the break g is 2 and f is 1, so "a" and then
    // "\r\n" are appended and `copied` becomes 2; "b" matches and is added after the loop.
    AttributedString result;
    qsizetype i = 0; // plain text
    qsizetype j = 0; // rich text
    int copied = 0;  // rich text before this is in the result
    while (i < plainText.size() && j < rich.size()) {
        const int f = breakLength(rich, j);
        const QChar p = plainText.at(i);
        if (!isLineBreak(p)) {
            // Outside line breaks the characters must be the same; a break in the rich text alone
            // is a mismatch too.
            if (f > 0 || rich.at(j) != p)
                return Unexpected(mismatch());
            ++i;
            ++j;
            continue;
        }
        const int g = breakLength(plainText, i);
        if (f == 0)
            return Unexpected(mismatch());
        // The same break on both sides is left in place and copied later with the text around it.
        // Equal length is not enough: "\r" and "\n" both have length 1 but differ.
        if (f == g && rich.at(j) == p) {
            i += g;
            j += f;
            continue;
        }
        result.append(text.substring({copied, int(j) - copied}));
        // The plain text's break replaces the rich one and takes the attributes found where the
        // rich break starts.
        result.append(AttributedString(plainText.mid(i, g), text.sharedAttributes(int(j))));
        copied = int(j) + f;
        i += g;
        j += f;
    }
    // Both strings must end together. Plain "\r\n" against rich "\n\n" uses up the plain text in
    // one step and leaves a break over, so it is a mismatch.
    if (i != plainText.size() || j != rich.size())
        return Unexpected(mismatch());
    result.append(text.substring({copied, int(rich.size()) - copied}));
    if (result.string() != plainText)
        return Unexpected(mismatch());
    return result;
}

// Describes the attachments as text by encoding the document and listing the resulting records, so
// it fails wherever encodePackage() fails. Text without attachments gives a null string. Other
// edits matter only when they shift an attachment: one character inserted before it changes its
// location and with it the result.
Expected<QString, FormatError> CanonicalDocumentContent::attachmentFingerprint(const AttributedString& text)
{
    auto encoded = encodePackage(text);
    if (!encoded)
        return Unexpected(encoded.error());
    if (!*encoded)
        return QString();
    auto package = RichPackage::decode(**encoded);
    if (!package)
        return Unexpected(package.error());
    QStringList entries;
    for (const auto& a : package->attachments.value_or(std::vector<RichPackage::Attachment>{})) {
        // An attachment at index 5 that is 12 by 8.5 gives "5:", its digest, then
        // ":0.0:0.0:12.0:8.5". Entries follow the order of the text, since encodePackage() records
        // them that way.
        entries << QStringLiteral("%1:%2:%3:%4:%5:%6")
                       .arg(a.location)
                       .arg(a.sha256, coordinateText(a.x), coordinateText(a.y), coordinateText(a.width),
                            coordinateText(a.height));
    }
    return entries.join(u';');
}

} // namespace mirefell
