// A cheap start-up. The library remembers, for each document file it read, the file's
// signature (size, modification and status-change times, inode) and content hash. At the
// next catalog build a document whose file still has that signature is listed from its stored
// record without reading the file; its text is read on first use. Files that must be read are
// read, and where the format allows decoded, on the thread pool, all at once.
#include "services/library/DocumentManager.h"

#include "models/writing/DocumentCodec.h"

#include "platform/FileCoordinator.h"
#include "platform/JsonCoding.h"
#include "platform/Logging.h"
#include "platform/Settings.h"
#include "platform/Uuid.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtConcurrent/QtConcurrentMap>

#include <sys/stat.h>
#include <ctime>

namespace mirefell {

Q_DECLARE_LOGGING_CATEGORY(lcDocumentLibrary)

namespace {
const QString kFileSignatures = QStringLiteral("documentCatalogFileSignatures");
constexpr qint64 kRecentChangeNanoseconds = 100'000'000;

qint64 nanoseconds(const struct timespec& time)
{
    return qint64(time.tv_sec) * 1000000000LL + qint64(time.tv_nsec);
}

// Formats whose readers use no GUI objects, so their decoding may run on any thread.
bool decodesOffTheGuiThread(DocumentFormat format)
{
    return format == DocumentFormat::rtf || format == DocumentFormat::plainText || format == DocumentFormat::doc;
}
} // namespace

std::optional<DocumentManager::FileSignature> DocumentManager::fileSignature(const QString& path)
{
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0 || !S_ISREG(info.st_mode))
        return std::nullopt;
    FileSignature signature;
    signature.path = QDir::cleanPath(path);
    signature.size = qint64(info.st_size);
    signature.modified = nanoseconds(info.st_mtim);
    signature.changed = nanoseconds(info.st_ctim);
    signature.inode = quint64(info.st_ino);
    return signature;
}

void DocumentManager::rememberFileSignature(const QUuid& id, const QString& path, const QString& hash,
                                            const AttributedString& text)
{
    auto signature = fileSignature(path);
    // File times advance in clock ticks: a change later in the tick in which the file was last
    // changed would leave the same times behind. Such a recent file is read again next time.
    struct timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    if (signature && nanoseconds(now) - signature->changed < kRecentChangeNanoseconds)
        signature.reset();
    if (!signature) {
        m_fileSignaturesDirty = m_fileSignatures.remove(id) > 0 || m_fileSignaturesDirty;
        return;
    }
    signature->hash = hash;
    signature->preview = libraryPreviewText(text.string());
    const auto it = m_fileSignatures.constFind(id);
    if (it != m_fileSignatures.constEnd() && *it == *signature)
        return;
    m_fileSignatures.insert(id, *signature);
    m_fileSignaturesDirty = true;
}

void DocumentManager::loadStoredFileSignatures()
{
    const auto parsed = json::parse(m_userDefaults->value<QByteArray>(kFileSignatures, {}));
    if (!parsed || !parsed->is_object())
        return;
    for (const auto& [key, value] : parsed->items()) {
        const auto id = Uuid::parse(QString::fromStdString(key));
        if (!id || !value.is_object())
            continue;
        try {
            FileSignature signature;
            signature.path = json::require<QString>(value, "path");
            signature.size = json::require<qint64>(value, "size");
            signature.modified = json::require<qint64>(value, "modified");
            signature.changed = json::require<qint64>(value, "changed");
            signature.inode = json::require<quint64>(value, "inode");
            signature.hash = json::require<QString>(value, "hash");
            signature.preview = json::require<QString>(value, "preview");
            m_fileSignatures.insert(*id, signature);
        } catch (const json::DecodingError&) {
            // An unreadable entry only means that file is read again.
        }
    }
}

void DocumentManager::storeFileSignatures()
{
    json::Json stored = json::Json::object();
    for (const auto& document : m_documentCatalog) {
        const auto it = m_fileSignatures.constFind(document.id);
        if (it == m_fileSignatures.constEnd())
            continue;
        json::Json entry = json::Json::object();
        json::put(entry, "path", it->path);
        json::put(entry, "size", it->size);
        json::put(entry, "modified", it->modified);
        json::put(entry, "changed", it->changed);
        json::put(entry, "inode", it->inode);
        json::put(entry, "hash", it->hash);
        json::put(entry, "preview", it->preview);
        stored[Uuid::canonical(document.id).toStdString()] = std::move(entry);
    }
    m_userDefaults->setValue(kFileSignatures, json::dump(stored));
    m_fileSignaturesDirty = false;
}

// The file loadDocumentFromDisk would read for the record, by the same rules: the outside file
// of a bookmark first when there is no cloud folder or no library file, else the library file.
std::optional<QString> DocumentManager::fileReadForLoading(const QUuid& id, const DocumentCatalogMetadata& record,
                                                           bool& copiesIntoCloud) const
{
    copiesIntoCloud = false;
    const bool cloud = iCloudDocumentsDirectory().has_value();
    const auto stored = findDocumentFile(id, record.originalFormat);
    if ((!cloud || !stored) && record.originalFileBookmark) {
        const QString path = QString::fromUtf8(*record.originalFileBookmark);
        if (!path.isEmpty() && QDir::isAbsolutePath(path) && QFileInfo(path).isFile()) {
            copiesIntoCloud = cloud; // loading copies an outside file into the cloud folder
            return QDir::cleanPath(path);
        }
    }
    return stored;
}

std::optional<WritingDocument> DocumentManager::trustedCatalogDocument(const DocumentCatalogMetadata& record)
{
    const QUuid id = record.id;
    const auto remembered = m_fileSignatures.constFind(id);
    if (remembered == m_fileSignatures.constEnd() || m_entries.isDeleted(id) || m_cloud.isDeletedInCloud(id))
        return std::nullopt;
    bool copiesIntoCloud = false;
    const auto path = fileReadForLoading(id, record, copiesIntoCloud);
    if (!path || copiesIntoCloud)
        return std::nullopt;
    auto current = fileSignature(*path);
    if (!current)
        return std::nullopt;
    current->hash = remembered->hash;
    current->preview = remembered->preview;
    if (!(*current == *remembered))
        return std::nullopt;

    WritingDocument document;
    document.id = id;
    document.title = record.title;
    document.lastModified = record.lastModified;
    document.originalFormat = record.originalFormat;
    // The preview of the text the file holds, as a read would give it.
    document.pendingContentPreview = remembered->preview;
    const bool viaBookmark = record.originalFileBookmark
                             && QDir::cleanPath(QString::fromUtf8(*record.originalFileBookmark)) == current->path;
    if (viaBookmark) {
        document.originalFileBookmark = record.originalFileBookmark;
        document.originalFileURL = QUrl::fromLocalFile(*path);
    } else if (!iCloudDocumentsDirectory()) {
        document.originalFileBookmark = record.originalFileBookmark;
    }
    m_entries.setLoadedContentHash(id, remembered->hash);
    m_entries.setUnavailable(id, false);
    return document;
}

void DocumentManager::prefetchDocumentFiles(const std::vector<DocumentCatalogMetadata>& records)
{
    struct Job {
        QString path;
        DocumentFormat format;
        PrefetchedFile result{Unexpected(LibraryError::missingFile()), std::nullopt, DocumentFormat::rtf};
    };
    std::vector<Job> jobs;
    QSet<QString> seen;
    for (const auto& record : records) {
        if (m_entries.isDeleted(record.id) || m_cloud.isDeletedInCloud(record.id))
            continue;
        bool copiesIntoCloud = false;
        const auto path = fileReadForLoading(record.id, record, copiesIntoCloud);
        if (!path || seen.contains(*path))
            continue;
        seen.insert(*path);
        jobs.push_back({*path, record.originalFormat});
    }
    if (jobs.size() < 2)
        return; // one file is read where it is needed
    FileCoordinator& coordinator = m_files.coordinator();
    QtConcurrent::blockingMap(jobs, [&coordinator](Job& job) {
        auto bytes = coordinator.read(job.path);
        if (!bytes) {
            job.result.bytes = Unexpected(LibraryError::fromFile(bytes.error()));
            return;
        }
        if (decodesOffTheGuiThread(job.format))
            job.result.content = documentcodec::readText(*bytes, job.format);
        job.result.bytes = std::move(*bytes);
    });
    for (auto& job : jobs) {
        job.result.format = job.format;
        m_prefetchedFiles.insert(job.path, std::move(job.result));
    }
}

Expected<QByteArray, LibraryError> DocumentManager::readDocumentBytes(const QString& path)
{
    const auto it = m_prefetchedFiles.find(QDir::cleanPath(path));
    if (it != m_prefetchedFiles.end())
        return it->bytes;
    return m_files.read(path);
}

Expected<AttributedString, FormatError> DocumentManager::decodeDocumentBytes(const QString& path,
                                                                             const QByteArray& bytes,
                                                                             DocumentFormat format)
{
    const auto it = m_prefetchedFiles.find(QDir::cleanPath(path));
    if (it != m_prefetchedFiles.end() && it->content && it->format == format && it->bytes && *it->bytes == bytes)
        return *it->content;
    return documentcodec::readText(bytes, format);
}

std::optional<WritingDocument> DocumentManager::documentWithContent(const WritingDocument& given)
{
    if (given.isContentLoaded())
        return given;
    auto loaded = loadDocumentFromDisk(given.id, DocumentCatalogMetadata::from(given), false);
    if (!loaded)
        return std::nullopt;
    // The listed entries take the text and keep their own title, date and format.
    const auto fill = [&loaded](WritingDocument& entry) {
        entry.content = loaded->content;
        entry.pendingContentPreview.reset();
        if (loaded->originalFileURL)
            entry.originalFileURL = loaded->originalFileURL;
    };
    for (auto& entry : m_documentCatalog) {
        if (entry.id == given.id && !entry.isContentLoaded()) {
            fill(entry);
            emit documentCatalogChanged();
        }
    }
    for (auto& entry : m_recentDocuments) {
        if (entry.id == given.id && !entry.isContentLoaded()) {
            fill(entry);
            emit recentDocumentsChanged();
        }
    }
    return loaded;
}

} // namespace mirefell
