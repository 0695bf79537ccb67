#include "services/insights/WritingHistoryLibraryObserver.h"

#include "services/insights/WritingHistoryTrackingService.h"
#include "services/library/DocumentManager.h"

namespace mirefell {

WritingHistoryLibraryObserver::WritingHistoryLibraryObserver(DocumentManager& library,
                                                             WritingHistoryTrackingService& tracker, QObject* parent)
    : QObject(parent), m_library(library), m_tracker(tracker)
{
    m_tracker.setContentHashProvider([library = &m_library](const QUuid& id) { return library->loadedContentHash(id); });
    connect(&m_library, &DocumentManager::documentCatalogChanged, this, &WritingHistoryLibraryObserver::catalogChanged);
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
    m_hashes.clear();
    for (const WritingDocument& document : m_library.documentCatalog())
        if (auto hash = m_library.loadedContentHash(document.id))
            m_hashes.insert(document.id, *hash);
    m_tracker.recordCatalogSnapshot(m_library.documentCatalog());
}

void WritingHistoryLibraryObserver::catalogChanged()
{
    if (!m_started)
        return;
    const std::vector<WritingDocument>& catalog = m_library.documentCatalog();
    std::vector<const WritingDocument*> written;
    QHash<QUuid, QString> hashes;
    hashes.reserve(qsizetype(catalog.size()));
    for (const WritingDocument& document : catalog) {
        const auto hash = m_library.loadedContentHash(document.id);
        if (!hash)
            continue;
        hashes.insert(document.id, *hash);
        const auto before = m_hashes.constFind(document.id);
        // A new draft's empty file, written when it is created, is no writing of the author's.
        const bool createdEmpty = before == m_hashes.constEnd() && document.content.isEmpty();
        if ((before == m_hashes.constEnd() || *before != *hash) && !createdEmpty)
            written.push_back(&document);
    }
    m_hashes = std::move(hashes);
    for (const WritingDocument* document : written)
        m_tracker.recordSave(*document, catalog);
}

} // namespace mirefell
