#include "services/library/LibraryDocumentLoader.h"

#include "models/writing/DocumentCodec.h"
#include "platform/FileCoordinator.h"
#include "platform/Logging.h"
#include "platform/Uuid.h"
#include "services/library/DocumentEntry.h"
#include "services/library/LibraryDocumentContent.h"
#include "services/library/LibraryCloudFolder.h"
#include "services/library/LibraryFileSignatures.h"
#include "services/library/LibraryFiles.h"
#include "services/library/LibraryStorageFolders.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSet>

namespace mirefell {

namespace {
QString seconds(qint64 nanoseconds)
{
    return QString::number(double(nanoseconds) / 1e9, 'f', 3);
}

// Whether the outside file of a record's bookmark is read rather than the library's file:
// always without a cloud folder or a library file; with both, only when the outside file was
// written after the library's, which is then what the document left behind when it moved to
// its own file (Save As), not the text it has now. `outside` is that file (none when the
// bookmark names no path), looked at on disk once for both the choice and the read.
struct BookmarkChoice {
    bool readFirst = false;
    std::optional<QFileInfo> outside;
};

BookmarkChoice chooseBookmark(const DocumentCatalogMetadata& record, bool cloud, const std::optional<QString>& stored)
{
    if (!record.originalFileBookmark)
        return {};
    const auto path = bookmarkPath(*record.originalFileBookmark);
    std::optional<QFileInfo> outside = path ? std::optional<QFileInfo>(QFileInfo(*path)) : std::nullopt;
    if (!cloud || !stored)
        return {true, std::move(outside)};
    if (!outside)
        return {};
    const QDateTime storedAt = QFileInfo(*stored).lastModified();
    const bool newer = outside->isFile() && storedAt.isValid() && outside->lastModified() > storedAt;
    return {newer, std::move(outside)};
}


} // namespace

LibraryDocumentLoader::LibraryDocumentLoader(Collaborators collaborators, SyncError syncError, Refusal refusal)
    : m_with(collaborators), m_syncError(std::move(syncError)), m_refusal(std::move(refusal))
{
}

std::optional<WritingDocument> LibraryDocumentLoader::loadDocumentFromDisk(const QUuid& id,
                                                                      const DocumentCatalogMetadata& metadata,
                                                                      bool allowPlaceholder)
{
    if (m_with.entries.isDeleted(id) || m_with.cloud.isDeletedInCloud(id))
        return std::nullopt;

    QElapsedTimer total;
    total.start();
    QString source = QStringLiteral("unresolved");
    QString result = QStringLiteral("not-found");
    qint64 chars = 0;
    const QString idText = Uuid::canonical(id);
    const bool logging = lcLargeManuscriptPerformance().isInfoEnabled();
    if (logging)
        qCInfo(lcLargeManuscriptPerformance).noquote()
            << QStringLiteral("document-load start id=%1 title=%2 format=%3")
                   .arg(idText, metadata.title, toRaw(metadata.originalFormat));
    const auto finish = [&](std::optional<WritingDocument> document) {
        if (logging)
            qCInfo(lcLargeManuscriptPerformance).noquote()
                << QStringLiteral("document-load finish id=%1 source=%2 result=%3 chars=%4 elapsed=%5s")
                       .arg(idText, source, result)
                       .arg(chars)
                       .arg(seconds(total.nsecsElapsed()));
        return document;
    };
    const auto base = [&] {
        WritingDocument document;
        document.id = id;
        document.title = metadata.title;
        document.lastModified = metadata.lastModified;
        document.originalFormat = metadata.originalFormat;
        return document;
    };

    // Reads and decodes one file, logging each step; none when either fails.
    struct Read {
        QByteArray bytes;
        AttributedString content;
    };
    bool refusedForSize = false;
    bool emptyFileRead = false;
    const auto readFile = [&](const QString& path) -> std::optional<Read> {
        QElapsedTimer step;
        step.start();
        auto bytes = readDocumentBytes(m_with.files, path, m_prefetched);
        if (!bytes) {
            refusedForSize = bytes.error().kind == LibraryError::Kind::fileTooLarge;
            // A file too large to read is left out, and the author hears why (once per file).
            if (refusedForSize && m_refusal) {
                const QString key = path + u'\n' + QString::number(QFileInfo(path).size());
                if (!m_refusedFiles.contains(key)) {
                    m_refusedFiles.insert(key);
                    m_refusal(bytes.error().description());
                }
            }
            return std::nullopt;
        }
        if (logging)
            qCInfo(lcLargeManuscriptPerformance).noquote()
                << QStringLiteral("document-load read id=%1 source=%2 bytes=%3 elapsed=%4s")
                       .arg(idText, source).arg(bytes->size()).arg(seconds(step.nsecsElapsed()));
        step.restart();
        auto decoded = decodeDocumentBytes(path, *bytes, metadata.originalFormat, m_prefetched);
        // A file of no bytes at all holds no text: it reads as an empty draft, whatever its
        // format would need.
        emptyFileRead = !decoded && bytes->isEmpty();
        if (!decoded && !emptyFileRead)
            return std::nullopt;
        AttributedString content = decoded ? std::move(*decoded) : AttributedString();
        chars = content.length();
        if (logging)
            qCInfo(lcLargeManuscriptPerformance).noquote()
                << QStringLiteral("document-load parse id=%1 source=%2 chars=%3 elapsed=%4s")
                       .arg(idText, source).arg(chars).arg(seconds(step.nsecsElapsed()));
        return Read{std::move(*bytes), std::move(content)};
    };

    const auto cloudDocuments = m_with.folders.cloudDocumentsDirectory();
    const auto storedFile = m_with.folders.findDocumentFile(id, metadata.originalFormat);
    const BookmarkChoice bookmark = chooseBookmark(metadata, cloudDocuments.has_value(), storedFile);

    if (bookmark.readFirst) {
        const std::optional<QString> path =
            bookmark.outside ? std::optional<QString>(bookmark.outside->filePath()) : std::nullopt;
        if (!path) {
            result = QStringLiteral("bookmark-error");
        } else if (bookmark.outside->isFile()) {
            source = QStringLiteral("bookmark");
            if (const auto read = readFile(*path); !read) {
                result = QStringLiteral("bookmark-error");
            } else {
                WritingDocument document = base();
                document.content = read->content;
                document.originalFileBookmark = metadata.originalFileBookmark;
                document.originalFileURL = QUrl::fromLocalFile(*path);
                const QString hash = LibraryFiles::contentHash(read->bytes);
                m_with.entries.edit(id, [&](DocumentEntry& e) {
                    e.loadedContentHash = hash;
                    e.unavailable = false;
                    e.unreadable = false;
                    e.emptyFile = emptyFileRead;
                });
                if (!cloudDocuments) {
                    m_with.signatures.remember(id, *path, hash, read->content);
                } else {
                    // With a cloud folder the library keeps the document: the outside file's bytes
                    // are copied in under the id, and the copy goes on without the bookmark. The
                    // outside file itself is left as it is.
                    WritingDocument copy = document;
                    copy.originalFileBookmark.reset();
                    copy.originalFileURL.reset();
                    const QString target = m_with.folders.documentFile(copy);
                    auto written = m_with.files.write(read->bytes, target);
                    Expected<void, LibraryError> metadataWritten =
                        written ? m_with.cloud.writeSyncedMetadata(copy, hash) : written;
                    if (written && metadataWritten) {
                        document = std::move(copy);
                        m_with.signatures.remember(id, target, hash, read->content);
                    } else {
                        // The outside file stays where it is and is read from there.
                        m_syncError(QStringLiteral("Could not copy ") + metadata.title
                                    + QStringLiteral(" to the Cloud Folder: ")
                                    + (written ? metadataWritten.error() : written.error()).description());
                        m_with.signatures.remember(id, *path, hash, read->content);
                    }
                }
                result = QStringLiteral("success");
                return finish(document);
            }
        }
    }

    const auto file = storedFile ? storedFile : m_with.folders.findDocumentFile(id, metadata.originalFormat);
    if (!file) {
        if (allowPlaceholder) {
            source = result = QStringLiteral("placeholder");
            m_with.entries.setUnavailable(id, true);
            WritingDocument placeholder = base();
            placeholder.originalFileBookmark = metadata.originalFileBookmark;
            return finish(placeholder);
        }
        return finish(std::nullopt);
    }
    source = QStringLiteral("app-folder");
    const auto read = readFile(*file);
    if (!read) {
        result = QStringLiteral("app-folder-error");
        if (refusedForSize)
            return finish(std::nullopt);
        // A damaged file keeps its book listed, its history with it, and is never deleted or
        // written over from here: the entry has no text and is marked as such.
        m_with.entries.edit(id, [](DocumentEntry& e) {
            e.unavailable = true;
            e.unreadable = true;
        });
        if (!allowPlaceholder)
            return finish(std::nullopt);
        result = QStringLiteral("unreadable");
        WritingDocument listed = base();
        listed.pendingContentPreview = metadata.previewText;
        if (!cloudDocuments)
            listed.originalFileBookmark = metadata.originalFileBookmark;
        return finish(listed);
    }
    WritingDocument document = base();
    document.content = read->content;
    if (!cloudDocuments)
        document.originalFileBookmark = metadata.originalFileBookmark;
    const QString hash = LibraryFiles::contentHash(read->bytes);
    m_with.entries.edit(id, [&](DocumentEntry& e) {
        e.loadedContentHash = hash;
        e.unavailable = false;
        e.unreadable = false;
        e.emptyFile = emptyFileRead;
    });
    m_with.signatures.remember(id, *file, hash, read->content);
    result = QStringLiteral("success");
    return finish(document);
}

// The file loadDocumentFromDisk would read for the record, by the same rules: the outside file
// of a bookmark first when there is no cloud folder, no library file or only an older one, else
// the library file.
std::optional<QString> LibraryDocumentLoader::fileReadForLoading(const QUuid& id, const DocumentCatalogMetadata& record,
                                                           bool& copiesIntoCloud) const
{
    copiesIntoCloud = false;
    const bool cloud = m_with.folders.cloudDocumentsDirectory().has_value();
    const auto stored = m_with.folders.findDocumentFile(id, record.originalFormat);
    const BookmarkChoice bookmark = chooseBookmark(record, cloud, stored);
    if (bookmark.readFirst && bookmark.outside && bookmark.outside->isFile()) {
        copiesIntoCloud = cloud; // loading copies an outside file into the cloud folder
        return bookmark.outside->filePath();
    }
    return stored;
}

std::optional<WritingDocument> LibraryDocumentLoader::trustedCatalogDocument(const DocumentCatalogMetadata& record)
{
    const QUuid id = record.id;
    if (!m_with.signatures.has(id) || m_with.entries.isDeleted(id) || m_with.cloud.isDeletedInCloud(id))
        return std::nullopt;
    bool copiesIntoCloud = false;
    const auto path = fileReadForLoading(id, record, copiesIntoCloud);
    if (!path || copiesIntoCloud)
        return std::nullopt;
    const auto remembered = m_with.signatures.unchanged(id, *path);
    if (!remembered)
        return std::nullopt;

    WritingDocument document;
    document.id = id;
    document.title = record.title;
    document.lastModified = record.lastModified;
    document.originalFormat = record.originalFormat;
    // The preview of the text the file holds, as a read would give it.
    document.pendingContentPreview = remembered->preview;
    const bool viaBookmark = record.originalFileBookmark
                             && bookmarkPath(*record.originalFileBookmark) == remembered->path;
    if (viaBookmark) {
        document.originalFileBookmark = record.originalFileBookmark;
        document.originalFileURL = QUrl::fromLocalFile(*path);
    } else if (!m_with.folders.cloudDocumentsDirectory()) {
        document.originalFileBookmark = record.originalFileBookmark;
    }
    m_with.entries.setLoadedContentHash(id, remembered->hash);
    m_with.entries.setUnavailable(id, false);
    return document;
}

void LibraryDocumentLoader::prefetch(const std::vector<DocumentCatalogMetadata>& records)
{
    std::vector<std::pair<QString, DocumentFormat>> files;
    QSet<QString> seen;
    for (const auto& record : records) {
        if (m_with.entries.isDeleted(record.id) || m_with.cloud.isDeletedInCloud(record.id))
            continue;
        bool copiesIntoCloud = false;
        const auto path = fileReadForLoading(record.id, record, copiesIntoCloud);
        if (!path || seen.contains(*path))
            continue;
        seen.insert(*path);
        files.emplace_back(*path, record.originalFormat);
    }
    if (files.size() < 2)
        return; // one file is read where it is needed
    m_prefetched = prefetchDocumentFiles(m_with.files.coordinator(), files);
}

} // namespace mirefell
