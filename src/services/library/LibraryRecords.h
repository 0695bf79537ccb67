#pragma once
// The small records the document library keeps about each document besides its file: the
// catalog entry, the recent-documents entry, the synced metadata file beside cloud documents
// and the comparison key of a catalog entry; the library's save and sync states; and the one
// error type of the library's operations.

#include "models/writing/DocumentFormat.h"
#include "platform/FileCoordinator.h"
#include "platform/JsonCoding.h"
#include "platform/text/FormatError.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QUuid>

#include <optional>
#include <vector>

namespace mirefell {

class WritingDocument;

// The first 200 user-perceived characters of a text: the preview stored everywhere.
QString libraryPreviewText(const QString& text);
// The preview of a document: of its text, or the stored one while its text is not read yet.
QString libraryPreviewText(const WritingDocument& document);

struct DocumentCatalogMetadata {
    QUuid id;
    QString title;
    QDateTime lastModified;
    QString previewText;
    DocumentFormat originalFormat = DocumentFormat::rtf;
    std::optional<QByteArray> originalFileBookmark;
    bool titleIsGeneratedStorageFallback = false;

    static DocumentCatalogMetadata from(const WritingDocument& document);
    static DocumentCatalogMetadata fromJson(const json::Json& j);
    json::Json toJson() const;
    bool operator==(const DocumentCatalogMetadata&) const = default;
};

struct RecentDocumentMetadata {
    QUuid id;
    QString title;
    QDateTime lastModified;
    QString previewText;
    DocumentFormat originalFormat = DocumentFormat::rtf;
    std::optional<QByteArray> originalFileBookmark;

    static RecentDocumentMetadata from(const WritingDocument& document);
    DocumentCatalogMetadata catalogRecord() const;
    static RecentDocumentMetadata fromJson(const json::Json& j);
    json::Json toJson() const;
    bool operator==(const RecentDocumentMetadata&) const = default;
};

struct SyncedDocumentMetadata {
    static constexpr qint64 currentSchemaVersion = 1;

    QUuid id;
    QString title;
    QDateTime lastModified;
    QString previewText;
    DocumentFormat originalFormat = DocumentFormat::rtf;
    std::optional<QString> contentHash;
    QString lastSavedDeviceName;
    qint64 schemaVersion = currentSchemaVersion;

    DocumentCatalogMetadata catalogRecord() const;
    static SyncedDocumentMetadata fromJson(const json::Json& j);
    json::Json toJson() const;
    bool operator==(const SyncedDocumentMetadata&) const = default;
};

struct CatalogMetadataSignature {
    QUuid id;
    QString title;
    QDateTime lastModified;
    QString previewText;
    DocumentFormat originalFormat = DocumentFormat::rtf;
    bool hasOriginalFileBookmark = false;
    bool titleIsGeneratedStorageFallback = false;

    static CatalogMetadataSignature of(const DocumentCatalogMetadata& record);
    bool operator==(const CatalogMetadataSignature&) const = default;
};

// An array of records decoded one entry at a time: a damaged entry is skipped (and counted),
// never the whole list.
template <class Record>
struct DecodedRecords {
    std::vector<Record> records;
    int skipped = 0;
    // The bytes held a JSON array (an empty one included); false for nothing stored or bytes
    // that are not an array.
    bool isArray = false;
};
DecodedRecords<DocumentCatalogMetadata> decodeCatalogRecords(const QByteArray& bytes);
DecodedRecords<RecentDocumentMetadata> decodeRecentRecords(const QByteArray& bytes);
QByteArray encodeCatalogRecords(const std::vector<DocumentCatalogMetadata>& records);
QByteArray encodeRecentRecords(const std::vector<RecentDocumentMetadata>& records);

enum class SaveStatus { idle, saving, saved, imported, unsaved };

struct DocumentSyncState {
    enum class Kind { error, unavailable, initializing, syncing, ready, localOnly };
    Kind kind = Kind::initializing;
    QString message; // error only

    static DocumentSyncState error(QString message) { return {Kind::error, std::move(message)}; }
    static DocumentSyncState of(Kind kind) { return {kind, {}}; }
    bool operator==(const DocumentSyncState&) const = default;
};

enum class DocumentError { noDocument, saveFailed, exportFailed, loadFailed };
QString description(DocumentError error);

// Every failure of a library operation. `kind` tells the cases callers tell apart (a
// cancellation is never shown to the author; a cloud deletion asks for a separate copy).
struct LibraryError {
    enum class Kind {
        cancelled,
        cloudDocumentDeleted,
        historyRetention,
        historyUnavailable,
        historyChanged,
        file,
        fileTooLarge, // a file over the readers' size limit, refused unread
        format,
        document,
        other,
    };
    Kind kind = Kind::other;
    QString message; // for file, fileTooLarge, format, document and other

    static LibraryError cancelled() { return {Kind::cancelled, {}}; }
    static LibraryError cloudDocumentDeleted() { return {Kind::cloudDocumentDeleted, {}}; }
    static LibraryError historyChanged() { return {Kind::historyChanged, {}}; }
    static LibraryError historyUnavailable() { return {Kind::historyUnavailable, {}}; }
    static LibraryError historyRetention() { return {Kind::historyRetention, {}}; }
    static LibraryError fromFile(const FileError& error);
    static LibraryError fromFormat(const FormatError& error) { return {Kind::format, error.description()}; }
    static LibraryError fromDocument(DocumentError error) { return {Kind::document, mirefell::description(error)}; }
    static LibraryError missingFile();
    static LibraryError other(QString message) { return {Kind::other, std::move(message)}; }

    bool isCancellation() const { return kind == Kind::cancelled; }
    // The text shown to the author.
    QString description() const;
};

} // namespace mirefell
