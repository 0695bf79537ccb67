/*
 * Turns the library's records into JSON and back, derives them from documents, and words its
 * errors for display. The catalog and recent records share one reader, and the synced record joins
 * them for writing, so the key names in putCommon, readCommon and the synced fromJson must stay in
 * step. Field decoders report bad input by throwing, and decodeArray catches that for each entry,
 * which is how one damaged entry leaves the rest of a list usable. File and document failures end
 * up as a LibraryError, whose description picks either a fixed sentence or the stored message.
 */
#include "services/library/LibraryRecords.h"

#include <QCoreApplication>
#include <QLocale>

#include "models/writing/WritingDocument.h"
#include "platform/Logging.h"
#include "platform/Uuid.h"

#include "platform/text/WordCount.h"

namespace mirefell {

MIREFELL_LOG(lcLibraryRecords, "DocumentLibrary")

QString libraryPreviewText(const QString& text)
{
    constexpr int limit = 200;
    if (text.size() <= limit)
        return text; // never more characters than code units
    // The cut is an offset in UTF-16 code units, as left expects, and can lie beyond 200: of 300
    // emoji of two units each, the first 200 take 400 units.
    return text.left(wordcount::leadingCharactersEnd(text, limit));
}

QString libraryPreviewText(const WritingDocument& document)
{
    // The stored preview is returned as it is, without being shortened again, and the content is
    // not consulted.
    if (document.pendingContentPreview)
        return *document.pendingContentPreview;
    return libraryPreviewText(document.content.string());
}

namespace {

QUuid requireUuid(const json::Json& object, std::string_view key)
{
    return json::requireWith(object, key, [](const json::Json& j) {
        const auto parsed = Uuid::parseExact(json::decodeValue<QString>(j));
        // Throwing lets decodeArray count the whole entry as skipped; a record without a usable id
        // could not be matched to its files.
        if (!parsed)
            throw json::DecodingError("not a UUID");
        return *parsed;
    });
}

DocumentFormat decodeFormat(const json::Json& j)
{
    // A name that matches no format is an error here, not a reason to assume one; the rtf default
    // belongs to optionalFormat alone.
    const auto format = fromRaw(json::decodeValue<QString>(j));
    if (!format)
        throw json::DecodingError("not a document format");
    return *format;
}

DocumentFormat optionalFormat(const json::Json& object)
{
    return json::optionalWith(object, "originalFormat", decodeFormat).value_or(DocumentFormat::rtf);
}

// Writes the five fields that all three record types have. The bookmark is left to the callers
// because the synced record has none.
void putCommon(json::Json& j, const QUuid& id, const QString& title, const QDateTime& lastModified,
               const QString& previewText, DocumentFormat format)
{
    json::put(j, "id", Uuid::canonical(id));
    json::put(j, "title", title);
    json::put(j, "lastModified", lastModified);
    json::put(j, "previewText", previewText);
    json::put(j, "originalFormat", toRaw(format));
}

// The fields the catalog and recent records share, read into either.
template <class Record>
void readCommon(const json::Json& j, Record& r)
{
    r.id = requireUuid(j, "id");
    r.title = json::require<QString>(j, "title");
    r.lastModified = json::require<QDateTime>(j, "lastModified");
    r.previewText = json::require<QString>(j, "previewText");
    // The format may be absent in catalog and recent entries, which then read as rtf; the synced
    // record's own fromJson requires it.
    r.originalFormat = optionalFormat(j);
    r.originalFileBookmark = json::optional<QByteArray>(j, "originalFileBookmark");
}

// Reads a stored list without letting decoding errors of single entries escape: the outcome is
// told by records, skipped and isArray together. `what` only names the list in the log.
template <class Record>
DecodedRecords<Record> decodeArray(const QByteArray& bytes, const char* what)
{
    DecodedRecords<Record> result;
    // Nothing stored is an ordinary state, so it returns without a warning and with isArray still
    // false.
    if (bytes.isEmpty())
        return result;
    const auto parsed = json::parse(bytes);
    if (!parsed || !parsed->is_array()) {
        qCWarning(lcLibraryRecords) << "stored" << what << "is not a JSON array; reading it as empty";
        return result;
    }
    // Set before the entries are read, so an empty array, or one whose entries are all damaged,
    // still differs from bytes that hold no list.
    result.isArray = true;
    for (const auto& element : *parsed) {
        // The try sits inside the loop so a failure costs one entry. Of three entries with the
        // second lacking its title, records gets two and skipped becomes 1.
        try {
            result.records.push_back(Record::fromJson(element));
        } catch (const json::DecodingError& error) {
            ++result.skipped;
            qCWarning(lcLibraryRecords) << "skipping an unreadable" << what << "entry:" << error.message();
        }
    }
    return result;
}

template <class Record>
QByteArray encodeArray(const std::vector<Record>& records)
{
    // Starting from an explicit array means an empty list is still stored as an array, which
    // decodeArray reports through isArray.
    json::Json array = json::Json::array();
    for (const auto& record : records)
        array.push_back(record.toJson());
    return json::dump(array);
}

} // namespace

DocumentCatalogMetadata DocumentCatalogMetadata::from(const WritingDocument& document)
{
    // The values are matched to the members by position, so a field added or moved in the struct
    // must be added or moved here and in the other braced returns too. The final false marks the
    // title as the document's own.
    return {document.id, document.title, document.lastModified, libraryPreviewText(document),
            document.originalFormat, document.originalFileBookmark, false};
}

DocumentCatalogMetadata DocumentCatalogMetadata::fromJson(const json::Json& j)
{
    DocumentCatalogMetadata r;
    readCommon(j, r);
    // An entry without this key counts as having a real title.
    r.titleIsGeneratedStorageFallback = json::optional<bool>(j, "titleIsGeneratedStorageFallback").value_or(false);
    return r;
}

json::Json DocumentCatalogMetadata::toJson() const
{
    json::Json j = json::Json::object();
    putCommon(j, id, title, lastModified, previewText, originalFormat);
    json::put(j, "originalFileBookmark", originalFileBookmark);
    json::put(j, "titleIsGeneratedStorageFallback", titleIsGeneratedStorageFallback);
    return j;
}

RecentDocumentMetadata RecentDocumentMetadata::from(const WritingDocument& document)
{
    return {document.id, document.title, document.lastModified, libraryPreviewText(document),
            document.originalFormat, document.originalFileBookmark};
}

DocumentCatalogMetadata RecentDocumentMetadata::catalogRecord() const
{
    // The recent record has no fallback flag, so its title is passed on as a real one; the
    // bookmark is kept.
    return {id, title, lastModified, previewText, originalFormat, originalFileBookmark, false};
}

RecentDocumentMetadata RecentDocumentMetadata::fromJson(const json::Json& j)
{
    RecentDocumentMetadata r;
    readCommon(j, r);
    return r;
}

json::Json RecentDocumentMetadata::toJson() const
{
    json::Json j = json::Json::object();
    putCommon(j, id, title, lastModified, previewText, originalFormat);
    json::put(j, "originalFileBookmark", originalFileBookmark);
    return j;
}

DocumentCatalogMetadata SyncedDocumentMetadata::catalogRecord() const
{
    // The synced record holds no bookmark, so the result has none. The content hash, device name
    // and schema version have no place in a catalog entry and are left behind.
    return {id, title, lastModified, previewText, originalFormat, std::nullopt, false};
}

SyncedDocumentMetadata SyncedDocumentMetadata::fromJson(const json::Json& j)
{
    SyncedDocumentMetadata r;
    r.id = requireUuid(j, "id");
    r.title = json::require<QString>(j, "title");
    r.lastModified = json::require<QDateTime>(j, "lastModified");
    r.previewText = json::require<QString>(j, "previewText");
    r.originalFormat = json::requireWith(j, "originalFormat", decodeFormat);
    r.contentHash = json::optional<QString>(j, "contentHash");
    r.lastSavedDeviceName = json::require<QString>(j, "lastSavedDeviceName");
    // The version is kept as read, so toJson writes the same number back and not the current one.
    r.schemaVersion = json::require<qint64>(j, "schemaVersion");
    return r;
}

json::Json SyncedDocumentMetadata::toJson() const
{
    json::Json j = json::Json::object();
    putCommon(j, id, title, lastModified, previewText, originalFormat);
    json::put(j, "contentHash", contentHash);
    json::put(j, "lastSavedDeviceName", lastSavedDeviceName);
    json::put(j, "schemaVersion", schemaVersion);
    return j;
}

CatalogMetadataSignature CatalogMetadataSignature::of(const DocumentCatalogMetadata& r)
{
    // The bookmark is reduced to whether there is one: replacing its bytes leaves the signature
    // equal, while adding or removing it makes a difference.
    return {r.id, r.title, r.lastModified, r.previewText, r.originalFormat, r.originalFileBookmark.has_value(),
            r.titleIsGeneratedStorageFallback};
}

DecodedRecords<DocumentCatalogMetadata> decodeCatalogRecords(const QByteArray& bytes)
{
    return decodeArray<DocumentCatalogMetadata>(bytes, "catalog");
}

DecodedRecords<RecentDocumentMetadata> decodeRecentRecords(const QByteArray& bytes)
{
    return decodeArray<RecentDocumentMetadata>(bytes, "recent documents");
}

QByteArray encodeCatalogRecords(const std::vector<DocumentCatalogMetadata>& records)
{
    return encodeArray(records);
}

QByteArray encodeRecentRecords(const std::vector<RecentDocumentMetadata>& records)
{
    return encodeArray(records);
}

QString description(DocumentError error)
{
    switch (error) {
    case DocumentError::noDocument:
        return QStringLiteral("No document is currently open.");
    case DocumentError::saveFailed:
        return QStringLiteral("Failed to save the document.");
    case DocumentError::exportFailed:
        return QStringLiteral("Failed to export the document.");
    case DocumentError::loadFailed:
        return QStringLiteral("Failed to load the document.");
    }
    // Reached only by a value outside the enumerators, since each of them returns above.
    return {};
}

// Most kinds only choose a sentence and share the ending that fills in the file's name; Changed
// and TooLarge return from within the switch.
LibraryError LibraryError::fromFile(const FileError& error)
{
    QString text;
    switch (error.kind) {
    case FileError::Kind::NotFound:
        text = QStringLiteral("The file “%1” couldn’t be opened because there is no such file.");
        break;
    case FileError::Kind::ReadFailed:
        text = QStringLiteral("The file “%1” couldn’t be opened.");
        break;
    case FileError::Kind::WriteFailed:
        text = QStringLiteral("The file “%1” couldn’t be saved.");
        break;
    case FileError::Kind::RemoveFailed:
        text = QStringLiteral("The file “%1” couldn’t be removed.");
        break;
    case FileError::Kind::Busy:
        text = QStringLiteral("The file “%1” is in use by another copy of the application.");
        break;
    case FileError::Kind::Exists:
        text = QStringLiteral("The file “%1” couldn’t be saved because a file with that name already exists.");
        break;
    case FileError::Kind::Changed:
        // The path and the system's message are dropped, because this kind is shown with a fixed
        // sentence.
        return historyChanged();
    case FileError::Kind::TooLarge:
        // All three values go into one arg call, which replaces the markers in a single pass, so a
        // "%2" inside a file name is not taken for the size.
        return {Kind::fileTooLarge, QCoreApplication::translate("mirefell::LibraryError",
                                                        "The file “%1” is %2, larger than the %3 Mirefell can open.")
                                .arg(error.path.section(u'/', -1), QLocale().formattedDataSize(error.size),
                                     QLocale().formattedDataSize(error.limit))};
    }
    // Only the part after the last slash is shown: "/home/drafts/essay.rtf" becomes "essay.rtf".
    QString name = error.path.section(u'/', -1);
    QString message = text.arg(name);
    // Appended after the name is filled in, so percent signs in the system's text are never
    // treated as markers.
    if (!error.message.isEmpty())
        message += QLatin1Char(' ') + error.message;
    return {Kind::file, message};
}

LibraryError LibraryError::missingFile()
{
    return {Kind::file, QStringLiteral("The file couldn’t be opened because there is no such file.")};
}

QString LibraryError::description() const
{
    switch (kind) {
    case Kind::cancelled:
        return QStringLiteral("The operation was cancelled.");
    case Kind::cloudDocumentDeleted:
        return QStringLiteral("This document was deleted on another device. Save a separate copy to keep your changes.");
    case Kind::historyRetention:
        return QStringLiteral("History cannot retain both drafts. The manuscript was left unchanged.");
    case Kind::historyUnavailable:
        // A revision that is there but damaged says so; any other is simply gone.
        return message.isEmpty() ? QStringLiteral("The selected revision is unavailable.") : message;
    case Kind::historyChanged:
        return QStringLiteral("The manuscript changed or is busy. Try again when the current operation finishes.");
    // The remaining kinds carry their own text. A new kind without a message needs a case above,
    // or its description would be empty.
    default:
        return message;
    }
}

} // namespace mirefell
