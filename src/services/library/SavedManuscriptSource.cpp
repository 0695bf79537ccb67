// The saved state of manuscripts for series chat, the paragraph index and citations.
#include "services/library/SavedManuscriptSource.h"

#include "models/writing/DocumentCodec.h"

#include "platform/FileCoordinator.h"
#include "platform/Uuid.h"
#include "platform/text/WordCount.h"
#include "services/editor/ParagraphIndexDatabase.h"

#include <QDir>
#include <QFileInfo>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

namespace mirefell {

namespace {

using BytesResult = SavedManuscriptSource::SavedBytesResult;

BytesResult readSavedBytes(const LibraryFiles& files, const std::optional<QByteArray>& bookmark,
                           const std::optional<QString>& libraryFile)
{
    QString path;
    if (bookmark) {
        // A bookmark that is not an absolute path resolves to nothing.
        const auto outside = bookmarkPath(*bookmark);
        if (!outside)
            return Unexpected(LibraryError::fromFile({FileError::Kind::NotFound, QString::fromUtf8(*bookmark), {}}));
        path = *outside;
    } else if (libraryFile) {
        path = *libraryFile;
    } else {
        return std::optional<SavedManuscriptSource::SavedManuscriptBytes>();
    }
    // No regular file there means no saved state to read, not a failure.
    if (!QFileInfo(path).isFile())
        return std::optional<SavedManuscriptSource::SavedManuscriptBytes>();
    // A plain synced folder has no items waiting to be downloaded: the file is read as it is.
    auto bytes = files.read(path);
    if (!bytes)
        return Unexpected(bytes.error());
    return std::optional<SavedManuscriptSource::SavedManuscriptBytes>(
        SavedManuscriptSource::SavedManuscriptBytes{*bytes, LibraryFiles::contentHash(*bytes)});
}

} // namespace
namespace {

LibraryError indexError(const ParagraphIndexDatabase::Error& error)
{
    return error.cancelled ? LibraryError::cancelled() : LibraryError::other(error.message);
}

} // namespace

SavedManuscriptSource::SavedManuscriptSource(const LibraryStorageFolders& folders, const LibraryFiles& files,
                                             const DocumentEntries& entries, LibraryState library)
    : m_folders(folders), m_files(files), m_entries(entries), m_library(std::move(library))
{
}

bool SavedManuscriptSource::savedStateUnavailable(const QUuid& id) const
{
    if (m_library.isRestoringRevision())
        return true;
    const auto open = m_library.openDraft(id);
    return open && open->hasUnsavedChanges;
}


QCoro::Task<BytesResult> SavedManuscriptSource::savedManuscriptBytes(WritingDocument document, CancelToken token)
{
    if (isCancelled(token))
        co_return Unexpected(LibraryError::cancelled());
    const std::optional<QByteArray> bookmark = document.originalFileBookmark;
    const std::optional<QString> file = m_folders.findDocumentFile(document.id, document.originalFormat);
    QFuture<BytesResult> future = QtConcurrent::run([files = m_files, bookmark, file] { return readSavedBytes(files, bookmark, file); });
    auto result = co_await m_scope(future);
    if (isCancelled(token))
        co_return Unexpected(LibraryError::cancelled());
    co_return result;
}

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

QCoro::Task<bool> SavedManuscriptSource::matchesSeriesSource(IndexedManuscript manuscript, CancelToken token)
{
    if (savedStateUnavailable(manuscript.id))
        co_return false;
    const auto entry = m_library.savedEntry(manuscript.id, true);
    // A changed date needs no file read.
    if (!entry || entry->lastModified != manuscript.revision)
        co_return false;
    auto bytes = co_await m_scope(savedManuscriptBytes(*entry, token));
    if (!bytes || !*bytes)
        co_return false;
    if (savedStateUnavailable(manuscript.id))
        co_return false;
    co_return (*bytes)->contentHash == manuscript.fingerprint;
}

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
    if ((*bytes)->contentHash != citation.fingerprint)
        co_return SeriesCitationResolution::stale();
    const QByteArray data = (*bytes)->data;
    const DocumentFormat format = entry->originalFormat;
    QFuture<Expected<AttributedString, FormatError>> decoded =
        QtConcurrent::run([data, format] { return documentcodec::readText(data, format); });
    auto text = co_await m_scope(decoded);
    if (!text)
        co_return SeriesCitationResolution::unavailable();
    WritingDocument saved = *entry;
    saved.content = std::move(*text);
    auto passage = citedPassage(citation, saved);
    if (!passage)
        co_return SeriesCitationResolution::stale();
    co_return SeriesCitationResolution::current(std::move(*passage));
}

// ---- the paragraph index -------------------------------------------------------------------


QCoro::Task<Expected<std::optional<IndexedManuscript>, LibraryError>> SavedManuscriptSource::paragraphIndexSource(
    QUuid documentID, ParagraphIndexDatabase& database)
{
    using Result = std::optional<IndexedManuscript>;
    if (savedStateUnavailable(documentID))
        co_return Result();
    const auto entry = m_library.savedEntry(documentID, true);
    if (!entry)
        co_return Result();
    auto saved = co_await m_scope(savedManuscriptBytes(*entry));
    if (!saved)
        co_return Unexpected(saved.error());
    if (!*saved)
        co_return Result();

    const IndexedManuscript manuscript{documentID, (*saved)->contentHash, entry->lastModified, entry->title};
    auto current = co_await m_scope(database.contains(manuscript));
    if (!current)
        co_return Unexpected(indexError(current.error()));
    if (!*current) {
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
        ManuscriptParagraphIndex::Source source;
        source.id = documentID;
        source.revision = entry->lastModified;
        source.title = entry->title;
        source.content = *text;
        auto updated = co_await m_scope(database.update(manuscript, source));
        if (!updated)
            co_return Unexpected(indexError(updated.error()));
    }
    if (savedStateUnavailable(documentID))
        co_return Result();
    co_return Result(manuscript);
}

QCoro::Task<bool> SavedManuscriptSource::matchesIndexedPassage(ManuscriptParagraphIndex::Passage passage,
                                                         WritingDocument document)
{
    if (!passage.matches(document) || !passage.fingerprint)
        co_return false;
    const auto loaded = m_entries.loadedContentHash(document.id);
    if (!loaded || *loaded != *passage.fingerprint)
        co_return false;
    // The file may have changed on another computer since it was loaded.
    auto saved = co_await m_scope(savedManuscriptBytes(document));
    if (!saved || !*saved)
        co_return false;
    co_return (*saved)->contentHash == *passage.fingerprint;
}

} // namespace mirefell
