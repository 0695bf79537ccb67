#include "services/insights/WritingHistoryLibraryObserver.h"

#include "services/insights/WritingHistoryTrackingService.h"
#include "services/library/DocumentManager.h"

namespace mirefell {

WritingHistoryLibraryObserver::WritingHistoryLibraryObserver(DocumentManager& library,
                                                             WritingHistoryTrackingService& tracker, QObject* parent)
    : QObject(parent), m_library(library), m_tracker(tracker)
{
    m_tracker.setContentHashProvider([library = &m_library](const QUuid& id) { return library->loadedContentHash(id); });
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
        connect(&m_library, &DocumentManager::catalogLoaded, this, &WritingHistoryLibraryObserver::start,
                Qt::SingleShotConnection);
        return;
    }
    m_started = true;
    m_tracker.recordCatalogSnapshot(m_library.documentCatalog());
}

void WritingHistoryLibraryObserver::documentWritten(const WritingDocument& written)
{
    if (m_started)
        m_tracker.recordSave(written, m_library.documentCatalog());
}

} // namespace mirefell
