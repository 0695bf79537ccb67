// The library's saved state for series features, the paragraph index and citations: which
// entry is the saved one, and the questions handed to SavedManuscriptSource.
#include "services/library/DocumentManager_p.h"

#include "services/editor/ParagraphIndexDatabase.h"

namespace mirefell {

std::optional<WritingDocument> DocumentManager::Impl::savedManuscriptEntry(const QUuid& id, bool includeRecents)
{
    // The catalog and recents are searched below, so they have to be loaded first, or a listed
    // document could be missed.
    m_catalog.ensureLoaded();
    // The open document is returned as it stands, unsaved edits included; a caller that needs
    // saved text checks for those itself, as committedManuscript does.
    if (open().document() && open().document()->id == id)
        return open().document();
    if (const WritingDocument* listed = m_catalog.catalogEntry(id))
        return *listed;
    if (includeRecents)
        if (const WritingDocument* recent = m_catalog.recentEntry(id))
            return *recent;
    return std::nullopt;
}

std::optional<WritingDocument> DocumentManager::committedManuscript(const QUuid& id)
{
    if (d->open().document() && d->open().document()->id == id) {
        // With edits pending there is no answer at all, rather than the older text from the file.
        if (d->open().hasUnsavedChanges())
            return std::nullopt;
        return d->open().document();
    }
    const auto entry = d->savedManuscriptEntry(id, true);
    if (!entry)
        return std::nullopt;
    // The list entry goes in only as metadata; the text is what the load from disk gives.
    return d->m_catalog.loader().loadDocumentFromDisk(id, DocumentCatalogMetadata::from(*entry), false);
}

QCoro::Task<Expected<std::optional<IndexedManuscript>, LibraryError>> DocumentManager::paragraphIndexSource(QUuid documentID, CancelToken token)
{
    ParagraphIndexDatabase* database = d->m_paragraphIndex;
    // Without an index the result is a success that holds nothing, not an error.
    if (!database)
        co_return std::optional<IndexedManuscript>();
    co_return co_await d->m_scope(d->m_savedSource.paragraphIndexSource(documentID, *database, std::move(token)));
}

} // namespace mirefell
