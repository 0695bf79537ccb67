/*
 * Builds the library's view of its storage in two stages: read collects what the files say, and
 * mergedInto folds that into the persisted records. Only read touches the disk; mergedInto works
 * in memory on the collections read has filled. merge settles each conflict between two records of
 * one id, and the title helpers keep a storage id from being shown as a title. Deletion markers
 * are only collected here: mergedInto does not drop the records they name.
 */
#include "services/library/LibraryFolderScan.h"

#include "models/writing/DocumentCodec.h"
#include "platform/FileCoordinator.h"
#include "platform/JsonCoding.h"
#include "platform/Logging.h"
#include "platform/Uuid.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <map>

namespace mirefell {

Q_DECLARE_LOGGING_CATEGORY(lcDocumentLibrary)

bool isStorageIdentifierTitle(const QString& title, const QUuid& id)
{
    return title.trimmed().compare(Uuid::canonical(id), Qt::CaseInsensitive) == 0;
}

QString storageFallbackTitle(const QUuid& id, const std::optional<QString>& filePath)
{
    if (!filePath)
        return generatedStorageFallbackTitle;
    const QString name = documentcodec::titleFromFileName(*filePath);
    return isStorageIdentifierTitle(name, id) ? generatedStorageFallbackTitle : name;
}

std::optional<WritingDocument> documentWithPreferredTitleIfNeeded(
    std::optional<WritingDocument> document, const std::optional<QString>& preferredTitle)
{
    if (!document || !preferredTitle)
        return document;
    const QString trimmed = preferredTitle->trimmed();
    if (trimmed.isEmpty() || isStorageIdentifierTitle(trimmed, document->id))
        return document;
    // Only the generated title gives way, compared after trimming but with its letter case; a
    // document with another title keeps it.
    if (document->title.trimmed() == generatedStorageFallbackTitle)
        document->title = trimmed;
    return document;
}


namespace {
QFileInfoList visibleFiles(const QString& folder)
{
    QDir dir(folder);
    // A missing or unreadable folder looks the same as an empty one, so read leaves that part of
    // the scan empty instead of failing.
    if (!dir.exists() || !dir.isReadable())
        return {};
    return dir.entryInfoList(QDir::Files | QDir::NoDotAndDotDot, QDir::NoSort);
}

QDateTime fileDate(const QFileInfo& entry)
{
    const QDateTime modified = entry.lastModified();
    // UTC keeps dates from files and records comparable. A file without a valid date counts as
    // changed now, so it wins over earlier records in merge.
    return modified.isValid() ? modified.toUTC() : QDateTime::currentDateTimeUtc();
}
} // namespace

LibraryFolderScan LibraryFolderScan::read(FileCoordinator& coordinator, const QString& documentsDirectory,
                                          const std::optional<QString>& metadataDirectory)
{
    LibraryFolderScan scan;
    if (metadataDirectory) {
        for (const QFileInfo& entry : visibleFiles(*metadataDirectory)) {
            const QString suffix = entry.suffix();
            if (suffix == QLatin1String("deleted")) {
                // The marker's name alone carries the id; its contents are not read, and a name
                // that is not an id is ignored.
                if (const auto id = Uuid::parseExact(documentcodec::titleFromFileName(entry.fileName())))
                    scan.deletionMarkers.insert(*id);
                continue;
            }
            if (suffix.toLower() != QLatin1String("json"))
                continue;
            // Metadata files are replaced whole; a file being replaced is read once it is.
            auto bytes = coordinator.read(entry.absoluteFilePath());
            if (!bytes)
                continue;
            auto record = json::decode<SyncedDocumentMetadata>(*bytes);
            if (!record) {
                qCWarning(lcDocumentLibrary) << "skipping an unreadable metadata file" << entry.fileName();
                continue;
            }
            // The id comes from the decoded contents, not from the file's name.
            scan.metadataRecords.push_back(record->catalogRecord());
        }
    }
    for (const QFileInfo& entry : visibleFiles(documentsDirectory)) {
        const QString stem = documentcodec::titleFromFileName(entry.fileName());
        // Only a name that is a document id exactly belongs to the library.
        const auto id = Uuid::parseExact(stem);
        if (!id)
            continue;
        DocumentCatalogMetadata record;
        record.id = *id;
        record.lastModified = fileDate(entry);
        record.originalFormat = documentFormatForFileExtension(entry.suffix());
        record.title = storageFallbackTitle(*id, entry.fileName());
        // The flag tells merge that this title came from the storage name, so it must not replace
        // a title already recorded.
        record.titleIsGeneratedStorageFallback = record.title == generatedStorageFallbackTitle;
        scan.documentFiles.push_back(record);
    }
    return scan;
}

DocumentCatalogMetadata LibraryFolderScan::merge(const std::optional<DocumentCatalogMetadata>& existing,
                                                 DocumentCatalogMetadata scanned)
{
    // Tested before the next step overwrites the title, because the answer is needed again when
    // titles are merged below.
    const bool idTitle = isStorageIdentifierTitle(scanned.title, scanned.id);
    if (idTitle)
        scanned.title = generatedStorageFallbackTitle;
    if (!existing)
        return scanned;
    DocumentCatalogMetadata result = *existing;
    // A file carries its draft's date, so a draft's file and a file left from its earlier format
    // can be dated alike: on a tie, the file of the format already recorded is the draft's.
    const bool newer = scanned.lastModified > existing->lastModified
        || (scanned.lastModified == existing->lastModified && scanned.originalFormat == existing->originalFormat);
    // With rtf recorded at 10:00, a doc file dated 10:00 changes nothing here, while one dated
    // 10:01 makes doc the recorded format.
    if (newer) {
        if (!idTitle && !scanned.titleIsGeneratedStorageFallback)
            result.title = scanned.title;
        result.originalFormat = scanned.originalFormat;
    }
    if (result.previewText.isEmpty() || newer)
        result.previewText = scanned.previewText;
    result.lastModified = std::max(existing->lastModified, scanned.lastModified);
    return result;
}

std::vector<DocumentCatalogMetadata> LibraryFolderScan::mergedInto(
    const std::vector<DocumentCatalogMetadata>& persisted) const
{
    std::vector<DocumentCatalogMetadata> records;
    // Maps an id to its index in records; an index stays valid when push_back reallocates.
    // Persisted A, B, A2 (A2 repeating A's id) give records A2, B with slots 0 and 1.
    QHash<QUuid, qsizetype> slot;
    for (const auto& record : persisted) {
        if (const auto it = slot.constFind(record.id); it != slot.constEnd()) {
            records[*it] = record; // a repeated id: the later record
            continue;
        }
        slot.insert(record.id, qsizetype(records.size()));
        records.push_back(record);
    }
    std::map<QUuid, DocumentCatalogMetadata> found; // only in storage, in id order
    const auto take = [&](const DocumentCatalogMetadata& scanned) {
        if (const auto it = slot.constFind(scanned.id); it != slot.constEnd()) {
            records[*it] = merge(records[*it], scanned);
            return;
        }
        const auto known = found.find(scanned.id);
        found.insert_or_assign(scanned.id, merge(known == found.end() ? std::nullopt
                                                                      : std::optional(known->second),
                                                 scanned));
    };
    // Metadata goes first so its title is in place when the document file arrives. With metadata
    // "Essay" at 11:59 and a file at 12:00, the title stays "Essay" and the date becomes 12:00; in
    // reverse order the older metadata could not replace "Untitled Draft".
    for (const auto& scanned : metadataRecords)
        take(scanned);
    for (const auto& scanned : documentFiles)
        take(scanned);
    // Appended only now, since take finds these records through found and not through slot. Id
    // order gives the stable sort a repeatable start for equal dates and titles.
    for (auto& [id, record] : found)
        records.push_back(std::move(record));
    sortInCatalogOrder(records);
    return records;
}

} // namespace mirefell
