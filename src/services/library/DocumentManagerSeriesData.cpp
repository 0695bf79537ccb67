// The saved state of manuscripts for series chat, the paragraph index and citations: never an
// editor's unsaved text. Files are read off the GUI thread; the library's state is checked
// again after every wait, since a save, an edit or a restore may begin meanwhile.
#include "services/library/DocumentManager.h"

#include "models/writing/DocumentCodec.h"

#include "platform/FileCoordinator.h"
#include "platform/Uuid.h"
#include "platform/text/WordCount.h"

#include <QDir>
#include <QFileInfo>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

namespace mirefell {

namespace {

using BytesResult = DocumentManager::SavedBytesResult;

// Runs on a worker thread, so it works only from its arguments and touches no library state. A
// bookmark decides alone: when its file is gone the result is empty, even if a library file was
// found too. An error means a bad bookmark or a failed read; an empty success means there is
// nothing saved.
BytesResult readSavedBytes(const LibraryFiles& files, const std::optional<QByteArray>& bookmark,
                           const std::optional<QString>& libraryFile)
{
    QString path;
    if (bookmark) {
        // Bookmarks are plain absolute paths here; one that is not resolves to nothing.
        path = QString::fromUtf8(*bookmark);
        if (path.isEmpty() || !QDir::isAbsolutePath(path))
            return Unexpected(LibraryError::fromFile({FileError::Kind::NotFound, path, {}}));
    } else if (libraryFile) {
        path = *libraryFile;
    } else {
        return std::optional<DocumentManager::SavedManuscriptBytes>();
    }
    // No regular file there means no saved state to read, not a failure.
    if (!QFileInfo(path).isFile())
        return std::optional<DocumentManager::SavedManuscriptBytes>();
    // A plain synced folder has no items waiting to be downloaded: the file is read as it is.
    auto bytes = files.read(path);
    if (!bytes)
        return Unexpected(bytes.error());
    // The hash is taken from the very bytes returned, so a caller that compares it knows which
    // text it holds.
    return std::optional<DocumentManager::SavedManuscriptBytes>(
        DocumentManager::SavedManuscriptBytes{*bytes, DocumentManager::contentHash(*bytes)});
}

} // namespace

// The first match wins, in the order open document, catalog, recents. The result is a copy, so
// callers can keep it across a wait while the lists change. For the open document that copy may
// carry unsaved edits.
std::optional<WritingDocument> DocumentManager::savedManuscriptEntry(const QUuid& id, bool includeRecents) const
{
    if (m_currentDocument && m_currentDocument->id == id)
        return m_currentDocument;
    for (const auto& d : m_documentCatalog)
        if (d.id == id)
            return d;
    if (includeRecents)
        for (const auto& d : m_recentDocuments)
            if (d.id == id)
                return d;
    return std::nullopt;
}

// A restore makes every document unavailable, not just the one being restored. Otherwise only the
// open document with unsaved edits is.
bool DocumentManager::savedStateUnavailable(const QUuid& id) const
{
    if (m_isRestoringRevision)
        return true;
    return m_currentDocument && m_currentDocument->id == id && m_hasUnsavedChanges;
}

std::optional<WritingDocument> DocumentManager::committedManuscript(const QUuid& id)
{
    if (m_currentDocument && m_currentDocument->id == id) {
        if (m_hasUnsavedChanges)
            return std::nullopt;
        return m_currentDocument;
    }
    const auto entry = savedManuscriptEntry(id, true);
    if (!entry)
        return std::nullopt;
    return loadDocumentFromDisk(id, DocumentCatalogMetadata::from(*entry), false);
}

// The document is taken by value because the coroutine goes on after the caller's own copy may
// have changed. The file is looked up here, before the worker starts, so the worker needs no
// access to the library.
QCoro::Task<BytesResult> DocumentManager::savedManuscriptBytes(WritingDocument document, CancelToken token)
{
    if (isCancelled(token))
        co_return Unexpected(LibraryError::cancelled());
    const std::optional<QByteArray> bookmark = document.originalFileBookmark;
    const std::optional<QString> file = findDocumentFile(document.id, document.originalFormat);
    QFuture<BytesResult> future = QtConcurrent::run([files = m_files, bookmark, file] { return readSavedBytes(files, bookmark, file); });
    auto result = co_await m_scope(future);
    // A cancel that came during the read discards the bytes, even if the read succeeded.
    if (isCancelled(token))
        co_return Unexpected(LibraryError::cancelled());
    co_return result;
}

// An empty result means there is no count to give: a restore is running, the id is not listed or
// no file exists. Failed reads, undecodable text and cancellation are errors. Unsaved edits don't
// stop the count, since it is taken from the file: with 500 words saved and 20 more typed, it is
// 500.
QCoro::Task<Expected<std::optional<qint64>, LibraryError>> DocumentManager::savedManuscriptWordCount(QUuid id,
                                                                                                    CancelToken token)
{
    using Result = Expected<std::optional<qint64>, LibraryError>;
    if (m_isRestoringRevision)
        co_return std::optional<qint64>();
    const auto entry = savedManuscriptEntry(id, true);
    if (!entry)
        co_return std::optional<qint64>();
    auto bytes = co_await m_scope(savedManuscriptBytes(*entry, token));
    if (!bytes)
        co_return Unexpected(bytes.error());
    if (!*bytes)
        co_return std::optional<qint64>();
    if (isCancelled(token))
        co_return Unexpected(LibraryError::cancelled());
    // A restore may have begun during the read, and the bytes could then be from before it.
    if (m_isRestoringRevision)
        co_return std::optional<qint64>();
    const QByteArray data = (*bytes)->data;
    const DocumentFormat format = entry->originalFormat;
    // Decoding and counting a long manuscript takes time, so both run on a worker with their own
    // copies of the data and format.
    QFuture<Result> counted = QtConcurrent::run([data, format]() -> Result {
        auto text = documentcodec::readText(data, format);
        if (!text)
            return Unexpected(LibraryError::fromFormat(text.error()));
        return std::optional<qint64>(wordcount::words(text->string()));
    });
    co_return co_await m_scope(counted);
}

// True only if both the date and the content hash still match. A file changed under an unchanged
// date passes the first test and fails the second. Errors and cancellation also give false.
QCoro::Task<bool> DocumentManager::matchesSeriesSource(IndexedManuscript manuscript, CancelToken token)
{
    if (savedStateUnavailable(manuscript.id))
        co_return false;
    const auto entry = savedManuscriptEntry(manuscript.id, true);
    // A changed date needs no file read.
    if (!entry || entry->lastModified != manuscript.revision)
        co_return false;
    auto bytes = co_await m_scope(savedManuscriptBytes(*entry, token));
    if (!bytes || !*bytes)
        co_return false;
    // An edit or a restore that began during the read makes the bytes just read no longer a sure
    // match.
    if (savedStateUnavailable(manuscript.id))
        co_return false;
    co_return (*bytes)->contentHash == manuscript.fingerprint;
}

// Unavailable means the saved text can't be had now; stale means it was read but no longer bears
// the citation out.
QCoro::Task<SeriesCitationResolution> DocumentManager::resolveSeriesCitation(SeriesPassageCitation citation,
                                                                              CancelToken token)
{
    const auto id = Uuid::parse(citation.documentID);
    if (!id || savedStateUnavailable(*id))
        co_return SeriesCitationResolution::unavailable();
    // Only the open document and the catalog: a book known only as a recent document is not
    // a series source.
    const auto entry = savedManuscriptEntry(*id, false);
    if (!entry)
        co_return SeriesCitationResolution::unavailable();
    auto bytes = co_await m_scope(savedManuscriptBytes(*entry, token));
    if (!bytes || !*bytes || isCancelled(token) || savedStateUnavailable(*id))
        co_return SeriesCitationResolution::unavailable();
    // Compared before decoding, so a changed file costs no decoding.
    if ((*bytes)->contentHash != citation.fingerprint)
        co_return SeriesCitationResolution::stale();
    const QByteArray data = (*bytes)->data;
    const DocumentFormat format = entry->originalFormat;
    QFuture<Expected<AttributedString, FormatError>> decoded =
        QtConcurrent::run([data, format] { return documentcodec::readText(data, format); });
    auto text = co_await m_scope(decoded);
    if (!text)
        co_return SeriesCitationResolution::unavailable();
    // The entry supplies the title and other details, but its text is replaced by what the file
    // held, so the passage is looked up in the hashed bytes' own text.
    WritingDocument saved = *entry;
    saved.content = std::move(*text);
    auto passage = citedPassage(citation, saved);
    // Even with a matching hash, a citation whose passage isn't found in the text counts as stale.
    if (!passage)
        co_return SeriesCitationResolution::stale();
    co_return SeriesCitationResolution::current(std::move(*passage));
}

} // namespace mirefell
