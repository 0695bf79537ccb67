// The catalog refresh that changes in the cloud folder lead to: a pause, a scan off the GUI
// thread, and the newest generation applied back here.
#include "services/library/DocumentManager.h"

#include "services/library/LibraryFolderScan.h"

#include "platform/FileCoordinator.h"
#include "platform/Logging.h"
#include "platform/Settings.h"

#include <QElapsedTimer>
#include <QScopeGuard>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

namespace mirefell {

// Turns a request for a refresh into a rebuilt catalog in three steps: a cancellable wait, a
// snapshot made on a worker thread from copied arguments, and its application to the manager. Each
// request raises m_catalogRefreshGeneration and cancels the token of the one before, so of several
// overlapping requests the last one gets applied. The stored records are read before the wait
// begins and travel with the snapshot.
Q_DECLARE_LOGGING_CATEGORY(lcDocumentLibrary)

using namespace std::chrono_literals;

namespace {
const QString kDocumentCatalog = QStringLiteral("documentCatalog");
} // namespace

// ---- refresh from storage ------------------------------------------------------------------

void DocumentManager::scheduleCatalogRefreshFromStorage()
{
    const quint64 generation = ++m_catalogRefreshGeneration;
    // A refresh still waiting or scanning sees the flag at its next check and ends without
    // touching the manager.
    if (m_catalogRefreshTask)
        m_catalogRefreshTask->cancelled = true;
    qCInfo(lcLargeManuscriptPerformance).noquote()
        << QStringLiteral("catalog-refresh scheduled generation=%1").arg(generation);
    // Our own pending list stores go first, so the scan sees what this library knows.
    if (m_catalogStorePending)
        flushPendingStores();
    // Stays empty when the key was never stored, so the catalog is then built from the folder scan
    // alone.
    std::optional<QByteArray> persisted;
    if (m_userDefaults->contains(kDocumentCatalog))
        persisted = m_userDefaults->value<QByteArray>(kDocumentCatalog, {});
    // A folder watch reports no items, so there are no indexed deletions: the scan of the
    // metadata folder finds the markers.
    auto token = std::make_shared<CancelFlag>();
    m_catalogRefreshTask = token;
    runCatalogRefresh(generation, std::move(persisted), documentsDirectory(), iCloudMetadataDirectory(), {}, token);
}

// Takes its arguments by value because the coroutine outlives the call that started it; references
// could dangle after the first co_await. With requests at 0, 200 and 400 ms, the first two end at
// their check and one scan starts at about 900 ms.
QCoro::Task<void> DocumentManager::runCatalogRefresh(quint64 generation, std::optional<QByteArray> persisted,
                                                     QString documentsFolder, std::optional<QString> metadataFolder,
                                                     QSet<QUuid> indexedDeletions, CancelToken token)
{
    co_await m_scope(m_clock->sleep(500ms));
    if (isCancelled(token))
        co_return;
    FileCoordinator* coordinator = &m_files.coordinator();
    QFuture<CatalogRefreshSnapshot> scan = QtConcurrent::run([=] {
        return makeCatalogRefreshSnapshot(generation, persisted, documentsFolder, metadataFolder, indexedDeletions,
                                          coordinator);
    });
    CatalogRefreshSnapshot snapshot = co_await m_scope(scan);
    // A scan that has begun runs to its end; only its result is dropped. catalogRefreshFinished is
    // not emitted for a refresh cancelled here.
    if (isCancelled(token))
        co_return;
    applyCatalogRefreshSnapshot(snapshot);
}

// Works only on its arguments and on locals, since it runs on the worker thread. A null
// coordinator falls back to the shared one.
DocumentManager::CatalogRefreshSnapshot DocumentManager::makeCatalogRefreshSnapshot(
    quint64 generation, const std::optional<QByteArray>& persistedMetadataData, const QString& documentsDirectory,
    const std::optional<QString>& iCloudMetadataDirectory, const QSet<QUuid>& indexedDeletions,
    FileCoordinator* coordinator)
{
    QElapsedTimer timer;
    timer.start();
    CatalogRefreshSnapshot snapshot;
    snapshot.generation = generation;
    if (persistedMetadataData)
        snapshot.persistedMetadata = decodeCatalogRecords(*persistedMetadataData).records;

    const auto scan = LibraryFolderScan::read(coordinator ? *coordinator : FileCoordinator::shared(), documentsDirectory,
                                              iCloudMetadataDirectory);
    snapshot.cloudDeletedDocumentIDs = indexedDeletions;
    snapshot.cloudDeletedDocumentIDs.unite(scan.deletionMarkers);
    auto records = scan.mergedInto(snapshot.persistedMetadata);
    snapshot.mergedMetadata = std::move(records);
    // One signature per merged record, in the same order as loadDocumentCatalog keeps them,
    // because the two lists are compared element by element.
    for (const auto& record : snapshot.mergedMetadata)
        snapshot.signature.push_back(CatalogMetadataSignature::of(record));
    snapshot.elapsed = double(timer.nsecsElapsed()) / 1e9;
    return snapshot;
}

void DocumentManager::applyCatalogRefreshSnapshot(const CatalogRefreshSnapshot& snapshot)
{
    // Emits on each way out, also after a discard, and only once the loads below have finished.
    const auto finished = qScopeGuard([&] { emit catalogRefreshFinished(snapshot.generation); });
    if (snapshot.generation != m_catalogRefreshGeneration) {
        qCInfo(lcLargeManuscriptPerformance).noquote()
            << QStringLiteral("catalog-refresh discarded generation=%1 current=%2")
                   .arg(snapshot.generation)
                   .arg(m_catalogRefreshGeneration);
        return;
    }
    // Called before the comparison so that new deletions are remembered even when the signatures
    // match.
    const bool deletionsChanged = m_cloud.rememberDeletions(snapshot.cloudDeletedDocumentIDs);
    const QString elapsed = QString::number(snapshot.elapsed, 'f', 3);
    // An unavailable document forces a load although nothing changed, which gives its file another
    // try.
    if (!deletionsChanged && snapshot.signature == m_lastCatalogMetadataSignature
        && !m_entries.any([](const DocumentEntry& e) { return e.unavailable; })) {
        qCInfo(lcLargeManuscriptPerformance).noquote()
            << QStringLiteral("catalog-load skipped unchanged metadata generation=%1 documents=%2 elapsed=%3s")
                   .arg(snapshot.generation)
                   .arg(snapshot.mergedMetadata.size())
                   .arg(elapsed);
        return;
    }
    qCInfo(lcLargeManuscriptPerformance).noquote()
        << QStringLiteral("catalog-refresh applying generation=%1 documents=%2 snapshotElapsed=%3s")
               .arg(snapshot.generation)
               .arg(snapshot.mergedMetadata.size())
               .arg(elapsed);
    // Catalog first: the recent list picks its documents out of it.
    loadDocumentCatalog(snapshot.persistedMetadata, snapshot.mergedMetadata);
    loadRecentDocuments();
}

} // namespace mirefell
