// The library's side of the paragraph index: an up-to-date index entry for a document's saved
// file, and whether a passage found in the index still describes the document on screen. The
// index only ever sees saved text: never unsaved edits, never a draft under restore.
#include "services/library/DocumentManager.h"

#include "models/writing/DocumentCodec.h"

#include "platform/FileCoordinator.h"
#include "services/editor/ParagraphIndexDatabase.h"

#include <QFileInfo>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

namespace mirefell {

namespace {

LibraryError indexError(const ParagraphIndexDatabase::Error& error)
{
    return error.cancelled ? LibraryError::cancelled() : LibraryError::other(error.message);
}

} // namespace

std::optional<WritingDocument> DocumentManager::libraryEntry(const QUuid& id) const
{
    return savedManuscriptEntry(id, true);
}

QCoro::Task<Expected<std::optional<IndexedManuscript>, LibraryError>> DocumentManager::paragraphIndexSource(QUuid documentID)
{
    ParagraphIndexDatabase* database = ParagraphIndexDatabase::shared();
    if (!database)
        co_return std::optional<IndexedManuscript>();
    co_return co_await m_scope(paragraphIndexSource(documentID, *database));
}

QCoro::Task<Expected<std::optional<IndexedManuscript>, LibraryError>> DocumentManager::paragraphIndexSource(
    QUuid documentID, ParagraphIndexDatabase& database)
{
    using Result = std::optional<IndexedManuscript>;
    const auto savedStateUnavailable = [&] {
        return m_isRestoringRevision || (m_currentDocument && m_currentDocument->id == documentID && m_hasUnsavedChanges);
    };
    if (savedStateUnavailable())
        co_return Result();
    const auto entry = libraryEntry(documentID);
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
        auto text = documentcodec::readText((*saved)->data, entry->originalFormat);
        if (!text)
            co_return Unexpected(LibraryError::fromFormat(text.error()));
        // The open manuscript changed while its file was read: what was read may be stale.
        if (m_currentDocument && m_currentDocument->id == documentID
            && (m_hasUnsavedChanges || m_currentDocument->lastModified != manuscript.revision))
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
    if (savedStateUnavailable())
        co_return Result();
    co_return Result(manuscript);
}

QCoro::Task<bool> DocumentManager::matchesIndexedPassage(ManuscriptParagraphIndex::Passage passage,
                                                         WritingDocument document)
{
    if (!passage.matches(document) || !passage.fingerprint)
        co_return false;
    const auto loaded = loadedContentHash(document.id);
    if (!loaded || *loaded != *passage.fingerprint)
        co_return false;
    // The file may have changed on another computer since it was loaded.
    auto saved = co_await m_scope(savedManuscriptBytes(document));
    if (!saved || !*saved)
        co_return false;
    co_return (*saved)->contentHash == *passage.fingerprint;
}

} // namespace mirefell
