// The saved state of manuscripts for series chat, the paragraph index and citations.
#include "services/library/SavedManuscriptSource.h"

#include "models/writing/DocumentCodec.h"

#include "platform/FileCoordinator.h"
#include "platform/Uuid.h"
#include "platform/text/WordCount.h"
#include "services/editor/ParagraphIndexDatabase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QtConcurrent/QtConcurrentRun>

#include <sys/stat.h>

#include <qcoro/qcorofuture.h>

namespace mirefell {

// What the file system says of a file: any write, replacement or touch changes one of these.
struct SavedManuscriptFileStamp {
    qint64 size = 0;
    qint64 device = 0;
    qint64 inode = 0;
    qint64 modifiedSeconds = 0;
    qint64 modifiedNanoseconds = 0;
    // The status-change time catches what size and modification time can miss: a rewrite of the
    // same length whose modification time was then set back still moves it.
    qint64 changedSeconds = 0;
    qint64 changedNanoseconds = 0;
    // Compares all the fields, nanoseconds included; a field added later joins the comparison by
    // itself.
    bool operator==(const SavedManuscriptFileStamp&) const = default;
};

// One instance is shared between the source object and the workers it starts, so a worker still
// running keeps the cache alive by itself. The hashes are read and changed only under the mutex,
// since several workers may use them at once. Reading a path again replaces its entry; entries are
// not removed.
struct SavedManuscriptSource::FingerprintCache {
    QMutex mutex;
    QHash<QString, std::pair<SavedManuscriptFileStamp, QString>> hashes;
};

namespace {

using BytesResult = SavedManuscriptSource::SavedBytesResult;
using FingerprintCache = SavedManuscriptSource::FingerprintCache;

// Any failed stat gives no stamp, whatever the cause, and so does a directory or other non-regular
// file; callers take that as no saved file. stat follows symbolic links, so the stamp describes
// the link's target.
std::optional<SavedManuscriptFileStamp> savedFileStamp(const QString& path)
{
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0 || !S_ISREG(info.st_mode))
        return std::nullopt;
    return SavedManuscriptFileStamp{qint64(info.st_size),         qint64(info.st_dev),           qint64(info.st_ino),
                          qint64(info.st_mtim.tv_sec),  qint64(info.st_mtim.tv_nsec),  qint64(info.st_ctim.tv_sec),
                          qint64(info.st_ctim.tv_nsec)};
}

// The saved file's path; none when the document has none. A bookmark that is not an absolute
// path resolves to nothing.
Expected<std::optional<QString>, LibraryError> savedFilePath(const std::optional<QByteArray>& bookmark,
                                                             const std::optional<QString>& libraryFile)
{
    // A bookmark wins outright. When it does not resolve, the error is returned without falling
    // back to the library file, so a document kept outside the library is never answered with the
    // library's copy.
    if (bookmark) {
        const auto outside = bookmarkPath(*bookmark);
        if (!outside)
            return Unexpected(LibraryError::fromFile({FileError::Kind::NotFound, QString::fromUtf8(*bookmark), {}}));
        return std::optional<QString>(*outside);
    }
    return libraryFile;
}

// Runs on a pool thread and has three outcomes: an error when the bookmark does not resolve or the
// read fails, an empty optional when there is no path or no regular file at it, and otherwise the
// bytes with their hash.
BytesResult readSavedBytes(const LibraryFiles& files, const std::optional<QByteArray>& bookmark,
                           const std::optional<QString>& libraryFile, FingerprintCache& cache)
{
    const auto path = savedFilePath(bookmark, libraryFile);
    if (!path)
        return Unexpected(path.error());
    if (!*path)
        return std::optional<SavedManuscriptSource::SavedManuscriptBytes>();
    // No regular file there means no saved state to read, not a failure.
    const auto before = savedFileStamp(**path);
    if (!before)
        return std::optional<SavedManuscriptSource::SavedManuscriptBytes>();
    // A plain synced folder has no items waiting to be downloaded: the file is read as it is.
    auto bytes = files.read(**path);
    if (!bytes)
        return Unexpected(bytes.error());
    QString hash = LibraryFiles::contentHash(*bytes);
    // Remembered only when the file did not change while it was read.
    if (savedFileStamp(**path) == before) {
        // The stamp taken before the read equals the one taken after it, so it belongs to these
        // bytes. A file that went from 500 to 520 bytes meanwhile, or vanished and so has no
        // second stamp, is not remembered; its bytes and hash are still returned, and the next
        // fingerprint request reads again.
        QMutexLocker lock(&cache.mutex);
        cache.hashes.insert(**path, {*before, hash});
    }
    return std::optional<SavedManuscriptSource::SavedManuscriptBytes>(
        SavedManuscriptSource::SavedManuscriptBytes{*bytes, std::move(hash)});
}

// Answers from the cache when the file's present stamp equals the remembered one, at the cost of a
// stat. Otherwise it goes through readSavedBytes, which takes its own stamp and refills the cache
// for the next call.
SavedManuscriptSource::FingerprintResult savedFingerprint(const LibraryFiles& files,
                                                          const std::optional<QByteArray>& bookmark,
                                                          const std::optional<QString>& libraryFile,
                                                          FingerprintCache& cache)
{
    const auto path = savedFilePath(bookmark, libraryFile);
    if (!path)
        return Unexpected(path.error());
    if (!*path)
        return std::optional<QString>();
    const auto stamp = savedFileStamp(**path);
    if (!stamp)
        return std::optional<QString>();
    {
        // The lock covers only the lookup and is released before the file is read, so a long read
        // does not hold up other workers. Two workers that miss on the same path may both read it;
        // the later insert replaces the earlier one.
        QMutexLocker lock(&cache.mutex);
        if (const auto known = cache.hashes.constFind(**path); known != cache.hashes.cend() && known->first == *stamp)
            return std::optional<QString>(known->second);
    }
    auto bytes = readSavedBytes(files, bookmark, libraryFile, cache);
    if (!bytes)
        return Unexpected(bytes.error());
    // The file can disappear between the stamp above and the read; that too counts as no saved
    // state, not as an error.
    if (!*bytes)
        return std::optional<QString>();
    return std::optional<QString>((*bytes)->contentHash);
}

} // namespace
namespace {

// A cancelled index call stays a cancellation, so callers can tell it from a real failure, whose
// message is passed on.
LibraryError indexError(const ParagraphIndexDatabase::Error& error)
{
    return error.cancelled ? LibraryError::cancelled() : LibraryError::other(error.message);
}

} // namespace

// The folders and entries are kept as references and must outlive this object. The files object is
// copied, and copied again into each worker.
SavedManuscriptSource::SavedManuscriptSource(const LibraryStorageFolders& folders, const LibraryFiles& files,
                                             const DocumentEntries& entries, LibraryState library)
    : m_folders(folders), m_files(files), m_entries(entries), m_library(std::move(library))
    , m_fingerprints(std::make_shared<FingerprintCache>())
{
}

// A restore under way makes every document unavailable, whichever id is asked about. Otherwise
// only an open document with unsaved edits is; one that is not open passes.
bool SavedManuscriptSource::savedStateUnavailable(const QUuid& id) const
{
    if (m_library.isRestoringRevision())
        return true;
    const auto open = m_library.openDraft(id);
    return open && open->hasUnsavedChanges;
}


// The document is taken by value because a reference parameter could dangle once the coroutine
// suspends. The token does not interrupt a read already started: it is checked before the work and
// again after it, when the result is dropped.
QCoro::Task<BytesResult> SavedManuscriptSource::savedManuscriptBytes(WritingDocument document, CancelToken token)
{
    if (isCancelled(token))
        co_return Unexpected(LibraryError::cancelled());
    const std::optional<QByteArray> bookmark = document.originalFileBookmark;
    // Looked up before the worker starts, so the worker receives plain values and does not touch
    // m_folders.
    const std::optional<QString> file = m_folders.findDocumentFile(document.id, document.originalFormat);
    // The lambda holds copies and a share of the cache instead of `this`, so the read does not
    // depend on this object staying alive.
    QFuture<BytesResult> future = QtConcurrent::run(
        [files = m_files, bookmark, file, cache = m_fingerprints] { return readSavedBytes(files, bookmark, file, *cache); });
    auto result = co_await m_scope(future);
    if (isCancelled(token))
        co_return Unexpected(LibraryError::cancelled());
    co_return result;
}

// Takes the same steps as savedManuscriptBytes, but the worker may answer from the cache without
// opening the file.
QCoro::Task<SavedManuscriptSource::FingerprintResult> SavedManuscriptSource::savedManuscriptFingerprint(
    WritingDocument document, CancelToken token)
{
    if (isCancelled(token))
        co_return Unexpected(LibraryError::cancelled());
    const std::optional<QByteArray> bookmark = document.originalFileBookmark;
    const std::optional<QString> file = m_folders.findDocumentFile(document.id, document.originalFormat);
    QFuture<FingerprintResult> future = QtConcurrent::run(
        [files = m_files, bookmark, file, cache = m_fingerprints] { return savedFingerprint(files, bookmark, file, *cache); });
    auto result = co_await m_scope(future);
    if (isCancelled(token))
        co_return Unexpected(LibraryError::cancelled());
    co_return result;
}

// An empty result means there is nothing to count: a restore is running, the id is unknown or
// there is no file. Failed reads, failed decoding and cancellation are errors. Unsaved edits are
// not a reason to refuse here: for a draft being edited, the count is that of the file as last
// saved.
QCoro::Task<Expected<std::optional<qint64>, LibraryError>> SavedManuscriptSource::savedManuscriptWordCount(QUuid id,
                                                                                                    CancelToken token)
{
    using Result = Expected<std::optional<qint64>, LibraryError>;
    if (m_library.isRestoringRevision())
        co_return std::optional<qint64>();
    const auto entry = m_library.savedEntry(id, true);
    if (!entry)
        co_return std::optional<qint64>();
    auto bytes = co_await m_scope(savedManuscriptBytes(*entry, token));
    if (!bytes)
        co_return Unexpected(bytes.error());
    if (!*bytes)
        co_return std::optional<qint64>();
    if (isCancelled(token))
        co_return Unexpected(LibraryError::cancelled());
    if (m_library.isRestoringRevision())
        co_return std::optional<qint64>();
    const QByteArray data = (*bytes)->data;
    const DocumentFormat format = entry->originalFormat;
    QFuture<Result> counted = QtConcurrent::run([data, format]() -> Result {
        auto text = documentcodec::readText(data, format);
        if (!text)
            return Unexpected(LibraryError::fromFormat(text.error()));
        return std::optional<qint64>(wordcount::words(text->string()));
    });
    co_return co_await m_scope(counted);
}

// True only when both the date and the hash agree. A failed read, a missing file or a cancellation
// also gives false, so the caller cannot tell a changed manuscript from one that could not be
// checked.
QCoro::Task<bool> SavedManuscriptSource::matchesSeriesSource(IndexedManuscript manuscript, CancelToken token)
{
    if (savedStateUnavailable(manuscript.id))
        co_return false;
    const auto entry = m_library.savedEntry(manuscript.id, true);
    // A changed date needs no file read.
    if (!entry || entry->lastModified != manuscript.revision)
        co_return false;
    auto fingerprint = co_await m_scope(savedManuscriptFingerprint(*entry, token));
    if (!fingerprint || !*fingerprint)
        co_return false;
    if (savedStateUnavailable(manuscript.id))
        co_return false;
    co_return **fingerprint == manuscript.fingerprint;
}

// The order of the checks decides the answer. Whatever keeps the file from being read, decoded or
// relied on gives unavailable; a file that was read but has another hash, or no longer yields the
// cited passage, gives stale.
QCoro::Task<SeriesCitationResolution> SavedManuscriptSource::resolveSeriesCitation(SeriesPassageCitation citation,
                                                                              CancelToken token)
{
    const auto id = Uuid::parse(citation.documentID);
    if (!id || savedStateUnavailable(*id))
        co_return SeriesCitationResolution::unavailable();
    // Only the open document and the catalog: a book known only as a recent document is not
    // a series source.
    const auto entry = m_library.savedEntry(*id, false);
    if (!entry)
        co_return SeriesCitationResolution::unavailable();
    auto bytes = co_await m_scope(savedManuscriptBytes(*entry, token));
    if (!bytes || !*bytes || isCancelled(token) || savedStateUnavailable(*id))
        co_return SeriesCitationResolution::unavailable();
    // Compared before decoding, so a changed file is reported stale without the cost of turning it
    // into text.
    if ((*bytes)->contentHash != citation.fingerprint)
        co_return SeriesCitationResolution::stale();
    const QByteArray data = (*bytes)->data;
    const DocumentFormat format = entry->originalFormat;
    QFuture<Expected<AttributedString, FormatError>> decoded =
        QtConcurrent::run([data, format] { return documentcodec::readText(data, format); });
    auto text = co_await m_scope(decoded);
    if (!text)
        co_return SeriesCitationResolution::unavailable();
    // The entry's content is replaced by the text decoded from the file, so citedPassage cuts its
    // range from what is saved. The id and date remain the entry's, and citedPassage compares them
    // with the citation's.
    WritingDocument saved = *entry;
    saved.content = std::move(*text);
    auto passage = citedPassage(citation, saved);
    if (!passage)
        co_return SeriesCitationResolution::stale();
    co_return SeriesCitationResolution::current(std::move(*passage));
}

// ---- the paragraph index -------------------------------------------------------------------


QCoro::Task<Expected<std::optional<IndexedManuscript>, LibraryError>> SavedManuscriptSource::paragraphIndexSource(
    QUuid documentID, ParagraphIndexDatabase& database, CancelToken token)
{
    using Result = std::optional<IndexedManuscript>;
    // An empty result means there is no saved state to index, while errors are kept for failures
    // and cancellation.
    if (savedStateUnavailable(documentID))
        co_return Result();
    const auto entry = m_library.savedEntry(documentID, true);
    if (!entry)
        co_return Result();
    // The index is asked with the file's hash first: the file is read only when it is not current.
    auto fingerprint = co_await m_scope(savedManuscriptFingerprint(*entry, token));
    if (!fingerprint)
        co_return Unexpected(fingerprint.error());
    if (!*fingerprint)
        co_return Result();
    if (isCancelled(token))
        co_return Unexpected(LibraryError::cancelled());

    // The revision is the entry's date from before the waits; the open draft is compared with it
    // once the file is decoded.
    IndexedManuscript manuscript{documentID, **fingerprint, entry->lastModified, entry->title};
    auto current = co_await m_scope(database.contains(manuscript, token));
    if (!current)
        co_return Unexpected(indexError(current.error()));
    if (!*current) {
        if (isCancelled(token))
            co_return Unexpected(LibraryError::cancelled());
        auto saved = co_await m_scope(savedManuscriptBytes(*entry, token));
        if (!saved)
            co_return Unexpected(saved.error());
        if (!*saved)
            co_return Result();
        // What is indexed is what was read, should the file have changed since it was hashed.
        manuscript.fingerprint = (*saved)->contentHash;
        // Decoding a book takes long: off the GUI thread.
        const QByteArray data = (*saved)->data;
        const DocumentFormat format = entry->originalFormat;
        QFuture<Expected<AttributedString, FormatError>> decoded =
            QtConcurrent::run([data, format] { return documentcodec::readText(data, format); });
        auto text = co_await m_scope(decoded);
        if (!text)
            co_return Unexpected(LibraryError::fromFormat(text.error()));
        // The open manuscript changed while its file was read: what was read may be stale.
        if (const auto open = m_library.openDraft(documentID);
            open && (open->hasUnsavedChanges || open->lastModified != manuscript.revision))
            co_return Unexpected(LibraryError::cancelled());
        // Id, date and title come from the same entry as in `manuscript`, so the two arguments of
        // the update agree even if the library has moved on during the waits.
        ManuscriptParagraphIndex::Source source;
        source.id = documentID;
        source.revision = entry->lastModified;
        source.title = entry->title;
        source.content = *text;
        auto updated = co_await m_scope(database.update(manuscript, source, token));
        if (!updated)
            co_return Unexpected(indexError(updated.error()));
    }
    // An edit or restore begun during the waits withdraws the answer, though an index update made
    // just above is not undone.
    if (savedStateUnavailable(documentID))
        co_return Result();
    co_return Result(manuscript);
}

// Three hashes must agree: the passage's, that of the content loaded for the document, and that of
// the file now. If the first two are A and the file has become B, the answer is false. The file is
// looked at only after the first two agree, and a failure to hash it also gives false.
QCoro::Task<bool> SavedManuscriptSource::matchesIndexedPassage(ManuscriptParagraphIndex::Passage passage,
                                                         WritingDocument document)
{
    if (!passage.matches(document) || !passage.fingerprint)
        co_return false;
    const auto loaded = m_entries.loadedContentHash(document.id);
    if (!loaded || *loaded != *passage.fingerprint)
        co_return false;
    // The file may have changed on another computer since it was loaded.
    auto saved = co_await m_scope(savedManuscriptFingerprint(document));
    if (!saved || !*saved)
        co_return false;
    co_return **saved == *passage.fingerprint;
}

} // namespace mirefell
