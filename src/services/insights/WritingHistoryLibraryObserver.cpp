#include "services/insights/WritingHistoryLibraryObserver.h"

#include "services/insights/WritingHistoryTrackingService.h"
#include "services/library/DocumentEntry.h"
#include "services/library/DocumentManager.h"
#include "services/library/LibraryCatalogStore.h"
#include "services/library/LibraryDocumentContent.h"
#include "services/library/LibraryDocumentLoader.h"
#include "services/library/LibraryStorageFolders.h"

namespace mirefell {

WritingHistoryLibraryObserver::WritingHistoryLibraryObserver(DocumentManager& library,
                                                             WritingHistoryTrackingService& tracker, QObject* parent)
    : QObject(parent), m_library(library), m_tracker(tracker)
{
    // A listed document whose text is not loaded is read from the file it opens from (after
    // Save As onto a file of its own that is that file, not the library's older copy).
    m_tracker.setStoredTextProvider([library = &m_library](const WritingDocument& document)
                                        -> std::optional<WritingHistoryTrackingService::StoredText> {
        bool copiesIntoCloud = false;
        const auto opensFrom = library->catalogStore().loader().fileReadForLoading(
            document.id, DocumentCatalogMetadata::from(document), copiesIntoCloud);
        const DocumentFormat format = document.originalFormat;
        return WritingHistoryTrackingService::StoredText{
            opensFrom ? *opensFrom : library->storageFolders().documentFile(document), toRaw(format),
            [format](const QByteArray& bytes) { return plainTextOffTheGuiThread(bytes, format); }};
    });
    connect(&m_library, &DocumentManager::documentWritten, this, &WritingHistoryLibraryObserver::documentWritten);
    // Each store the library is handed goes to the tracker too, and today's record is brought
    // up to the library as it stands then.
    connect(&m_library, &DocumentManager::modelContextConfigured, this, [this] {
        m_tracker.configure(m_library.modelContext());
        if (m_started)
            start();
    });
}

void WritingHistoryLibraryObserver::start()
{
    // A catalog still loading would be recorded as an empty library: the totals wait for it.
    if (!m_library.isCatalogLoaded()) {
        if (!m_waitingForCatalog)
            connect(&m_library, &DocumentManager::catalogLoaded, this, &WritingHistoryLibraryObserver::start,
                    Qt::SingleShotConnection);
        m_waitingForCatalog = true;
        return;
    }
    m_waitingForCatalog = false;
    m_started = true;
    // Writes made while the catalog was still loading are recorded now, with the library's
    // totals as loaded.
    const std::vector<WritingDocument> early = std::move(m_earlyWrites);
    m_earlyWrites.clear();
    for (const WritingDocument& written : early)
        m_tracker.recordSave(written, m_library.documentCatalog());
    m_tracker.recordCatalogSnapshot(m_library.documentCatalog());
}

void WritingHistoryLibraryObserver::documentWritten(const WritingDocument& written)
{
    if (m_started)
        m_tracker.recordSave(written, m_library.documentCatalog());
    else if (m_waitingForCatalog)
        m_earlyWrites.push_back(written);
}

} // namespace mirefell
