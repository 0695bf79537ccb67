// The library's side of the revision history: recording a revision after each save, the
// history queries, the guarded restore of a stored revision (into any document, and into the
// document open in the main window), the command notifications the library posts, and saving
// before the application quits.
#include "services/library/DocumentManager.h"

#include "models/writing/DocumentCodec.h"

#include "platform/Logging.h"
#include "platform/Settings.h"
#include "platform/Uuid.h"
#include "platform/text/RtfReader.h"
#include "services/CommandCenter.h"
#include "services/CommandNames.h"
#include "services/editor/EditorContentSyncBarrier.h"

#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

namespace mirefell {

Q_DECLARE_LOGGING_CATEGORY(lcDocumentLibrary)

using namespace std::chrono_literals;

namespace {

using HistoryError = RevisionSnapshotStore::HistoryError;

Unexpected<LibraryError> changed()
{
    return Unexpected(LibraryError::historyChanged());
}

Unexpected<LibraryError> unavailable()
{
    return Unexpected(LibraryError::historyUnavailable());
}

// What the restore's encoding step hands back: both drafts as file bytes and their payloads.
struct RestoreEncoding {
    QByteArray currentBytes;
    QByteArray restoredBytes;
    std::optional<RevisionSnapshotStore::EditorPayload> currentPayload;
    std::optional<RevisionSnapshotStore::EditorPayload> restoredPayload;
};

} // namespace

// ---- the store -----------------------------------------------------------------------------

RevisionSnapshotStore* DocumentManager::revisionSnapshots()
{
    if (!m_revisionSnapshotsDecided) {
        m_revisionSnapshotsDecided = true;
        if (m_options.revisionSnapshotsDirectory)
            m_revisionSnapshots = std::make_unique<RevisionSnapshotStore>(
                *m_options.revisionSnapshotsDirectory, RevisionSnapshotStore::defaultMaximumCount,
                RevisionSnapshotStore::defaultMaximumBytes, false);
        else if (!m_options.localDocumentsDirectoryOverride)
            m_revisionSnapshots = std::make_unique<RevisionSnapshotStore>(RevisionSnapshotStore::defaultDirectory());
    }
    return m_revisionSnapshots.get();
}

LibraryError DocumentManager::historyError(const RevisionSnapshotStore::Error& error)
{
    if (const auto history = error.historyError()) {
        switch (*history) {
        case HistoryError::retention:
            return LibraryError::historyRetention();
        case HistoryError::unavailable:
            return LibraryError::historyUnavailable();
        case HistoryError::changed:
            return LibraryError::historyChanged();
        }
    }
    return LibraryError::other(error.description());
}

std::optional<RevisionSnapshotStore::EditorPayload> DocumentManager::capturePayload(
    const AttributedString& text, DocumentFormat format,
    const RevisionSnapshotStore::EditorPayload::PackageEncoder& encodePackage)
{
    auto captured = RevisionSnapshotStore::EditorPayload::capture(text, format, encodePackage);
    if (captured)
        return *captured;
    // The file itself is what must be saved; its revision then simply carries no payload.
    qCWarning(lcDocumentLibrary).noquote()
        << QStringLiteral("Could not capture the editor payload of a revision; it is kept without one. Error code: %1")
               .arg(captured.error().code);
    return std::nullopt;
}

void DocumentManager::recordRevision(const WritingDocument& document, const QByteArray& data,
                                     const std::optional<RevisionSnapshotStore::EditorPayload>& editorPayload)
{
    RevisionSnapshotStore* store = revisionSnapshots();
    if (!store)
        return;
    store->record(Uuid::canonical(document.id), document.lastModified, toRaw(document.originalFormat), data,
                  document.content.string(), editorPayload);
}

Expected<AttributedString, LibraryError> DocumentManager::decodeRevision(const Snapshot& snapshot) const
{
    const auto format = fromRaw(snapshot.format);
    if (!format)
        return unavailable();
    if (const auto& payload = snapshot.editorPayload) {
        if (payload->package) {
            if (!m_options.decodePackage)
                return unavailable();
            auto decoded = m_options.decodePackage(*payload->package, snapshot.text);
            if (!decoded)
                return Unexpected(LibraryError::fromFormat(decoded.error()));
            return *decoded;
        }
        auto decoded = RtfReader::read(payload->rtf ? *payload->rtf : snapshot.content);
        if (!decoded)
            return Unexpected(LibraryError::fromFormat(decoded.error()));
        return *decoded;
    }
    // A revision holds the saved bytes, so a legacy Word revision is RTF.
    auto decoded = documentcodec::readText(snapshot.content, savedFormat(*format));
    if (!decoded)
        return Unexpected(LibraryError::fromFormat(decoded.error()));
    return *decoded;
}

// ---- queries -------------------------------------------------------------------------------

QCoro::Task<Expected<std::vector<RevisionSnapshotStore::Entry>, LibraryError>>
DocumentManager::revisionHistoryEntries(QUuid documentID)
{
    RevisionSnapshotStore* store = revisionSnapshots();
    if (!store)
        co_return unavailable();
    const QString idText = Uuid::canonical(documentID);
    auto entries = co_await m_scope(store->entries(idText));
    if (!entries)
        co_return Unexpected(historyError(entries.error()));
    co_return *entries;
}

QCoro::Task<Expected<std::vector<DocumentManager::Snapshot>, LibraryError>> DocumentManager::revisionHistory(QUuid documentID)
{
    RevisionSnapshotStore* store = revisionSnapshots();
    if (!store)
        co_return unavailable();
    const QString idText = Uuid::canonical(documentID);
    auto snapshots = co_await m_scope(store->snapshots(idText));
    if (!snapshots)
        co_return Unexpected(historyError(snapshots.error()));
    co_return *snapshots;
}

QCoro::Task<Expected<QString, LibraryError>> DocumentManager::revisionText(QString revisionID, QUuid documentID)
{
    RevisionSnapshotStore* store = revisionSnapshots();
    if (!store)
        co_return unavailable();
    const QString idText = Uuid::canonical(documentID);
    auto snapshot = co_await m_scope(store->snapshot(revisionID, idText));
    if (!snapshot)
        co_return Unexpected(historyError(snapshot.error()));
    co_return snapshot->text;
}

QCoro::Task<Expected<AttributedString, LibraryError>> DocumentManager::previewRevision(QString revisionID,
                                                                                      QUuid documentID)
{
    RevisionSnapshotStore* store = revisionSnapshots();
    if (!store)
        co_return unavailable();
    const QString idText = Uuid::canonical(documentID);
    auto snapshot = co_await m_scope(store->snapshot(revisionID, idText));
    if (!snapshot)
        co_return Unexpected(historyError(snapshot.error()));
    co_return decodeRevision(*snapshot);
}

QCoro::Task<Expected<qint64, LibraryError>> DocumentManager::revisionHistoryUsage(QUuid documentID)
{
    RevisionSnapshotStore* store = revisionSnapshots();
    if (!store)
        co_return unavailable();
    const QString idText = Uuid::canonical(documentID);
    auto usage = co_await m_scope(store->usage(idText));
    if (!usage)
        co_return Unexpected(historyError(usage.error()));
    co_return *usage;
}

// ---- the restore protocol ------------------------------------------------------------------

bool DocumentManager::isRestoreInProgress(const QUuid& documentID) const
{
    return m_entries.isRestoreInProgress(documentID);
}

void DocumentManager::endRestorePreparation(const QUuid& documentID)
{
    m_entries.edit(documentID, [](DocumentEntry& e) {
        if (e.restorePhase == RestorePhase::preparing)
            e.restorePhase = RestorePhase::none;
        e.returnsToPreparation = false;
    });
}

QCoro::Task<Expected<DocumentManager::Snapshot, LibraryError>> DocumentManager::selectRestoreRevision(QString revisionID,
                                                                                                       QUuid documentID)
{
    // One restore at a time: a document already chosen for one, or being written by one, is held.
    if (m_entries.isRestoreInProgress(documentID))
        co_return changed();
    m_entries.edit(documentID, [](DocumentEntry& e) { e.restorePhase = RestorePhase::preparing; });
    RevisionSnapshotStore* store = revisionSnapshots();
    if (!store) {
        endRestorePreparation(documentID);
        co_return unavailable();
    }
    const QString idText = Uuid::canonical(documentID);
    auto snapshot = co_await m_scope(store->snapshot(revisionID, idText));
    if (!snapshot) {
        endRestorePreparation(documentID);
        co_return Unexpected(historyError(snapshot.error()));
    }
    co_return *snapshot;
}

QCoro::Task<Expected<DocumentManager::RestoreResult, LibraryError>> DocumentManager::restoreRevision(
    Snapshot snapshot, WritingDocument replacing, std::function<bool()> isCurrent, CancelToken token)
{
    const QUuid id = replacing.id;
    const QString idText = Uuid::canonical(id);
    const DocumentEntry& entry = m_entries[id];
    if (isCancelled(token) || entry.activeWrites > 0 || entry.restorePhase == RestorePhase::restoring)
        co_return changed();
    m_entries.edit(id, [](DocumentEntry& e) {
        e.returnsToPreparation = e.restorePhase == RestorePhase::preparing;
        e.restorePhase = RestorePhase::restoring;
    });
    // Every way out from here leaves the restore phase as it was before.
    struct Leave {
        DocumentManager* library;
        CancelToken ended;
        QUuid id;
        ~Leave()
        {
            if (!isCancelled(ended))
                library->m_entries.edit(id, [](DocumentEntry& e) {
                    e.restorePhase = e.returnsToPreparation ? RestorePhase::preparing : RestorePhase::none;
                    e.returnsToPreparation = false;
                });
        }
    } leave{this, m_scope.token(), id};

    RevisionSnapshotStore* store = revisionSnapshots();
    if (!store)
        co_return unavailable();
    auto latest = co_await m_scope(store->latestSnapshot(idText));
    if (!latest)
        co_return Unexpected(historyError(latest.error()));
    if (Uuid::normalized(snapshot.documentID) != idText || !fromRaw(snapshot.format))
        co_return unavailable();
    auto revisionText = decodeRevision(snapshot);
    if (!revisionText)
        co_return Unexpected(revisionText.error());

    WritingDocument restored = replacing;
    restored.content = *revisionText;
    restored.lastModified = std::max(m_clock->now(), replacing.lastModified.addMSecs(1));

    // Both drafts are serialised off the GUI thread, on copies that share nothing with the editor.
    const AttributedString currentCopy = replacing.content;
    const AttributedString restoredCopy = *revisionText;
    QFuture<Expected<RestoreEncoding, LibraryError>> encoding = QtConcurrent::run(
        [replacing, restored, snapshot, currentCopy, restoredCopy,
         encodePackage = m_options.encodePackage]() -> Expected<RestoreEncoding, LibraryError> {
            RestoreEncoding result;
            auto current = replacing.serializeContent(currentCopy);
            if (!current)
                return Unexpected(LibraryError::fromFormat(current.error()));
            result.currentBytes = std::move(*current);
            if (snapshot.format == toRaw(restored.originalFormat)) {
                result.restoredBytes = snapshot.content;
            } else {
                auto bytes = restored.serializeContent(restoredCopy);
                if (!bytes)
                    return Unexpected(LibraryError::fromFormat(bytes.error()));
                result.restoredBytes = std::move(*bytes);
            }
            result.currentPayload = capturePayload(currentCopy, replacing.originalFormat, encodePackage);
            result.restoredPayload = capturePayload(restoredCopy, restored.originalFormat, encodePackage);
            return result;
        });
    auto encoded = co_await m_scope(encoding);
    if (!encoded)
        co_return Unexpected(encoded.error());

    // The recovery snapshot keeps the draft being replaced; the newest snapshot serves when it
    // already is that draft.
    const QString currentText = currentCopy.string();
    const QString currentFormat = toRaw(replacing.originalFormat);
    Snapshot recovery;
    bool recordRecovery = true;
    if (*latest && (*latest)->format == currentFormat && (*latest)->content == encoded->currentBytes
        && (*latest)->text == currentText && (*latest)->editorPayload == encoded->currentPayload) {
        recovery = **latest;
        recordRecovery = false;
    } else {
        recovery.id = Uuid::make();
        if (*latest)
            recovery.previousID = (*latest)->id;
        recovery.documentID = idText;
        recovery.modifiedAt = replacing.lastModified;
        recovery.format = currentFormat;
        recovery.content = encoded->currentBytes;
        recovery.text = currentText;
        if (*latest)
            recovery.change = RevisionSnapshotStore::TextChange::from((*latest)->text, currentText);
        recovery.editorPayload = encoded->currentPayload;
    }
    Snapshot restoredSnapshot;
    restoredSnapshot.id = Uuid::make();
    restoredSnapshot.previousID = recovery.id;
    restoredSnapshot.documentID = idText;
    restoredSnapshot.modifiedAt = restored.lastModified;
    restoredSnapshot.format = toRaw(restored.originalFormat);
    restoredSnapshot.content = encoded->restoredBytes;
    restoredSnapshot.text = restoredCopy.string();
    restoredSnapshot.change = RevisionSnapshotStore::TextChange::from(recovery.text, restoredSnapshot.text);
    restoredSnapshot.editorPayload = encoded->restoredPayload;

    if (isCancelled(token) || !isCurrent())
        co_return changed();
    auto prepared = co_await m_scope(store->prepareRestore(recovery, restoredSnapshot, recordRecovery));
    if (!prepared)
        co_return Unexpected(historyError(prepared.error()));

    // From here the store holds a reservation that every way out releases.
    if (isCancelled(token) || !isCurrent()) {
        co_await m_scope(store->endRestore(idText));
        co_return changed();
    }
    const std::optional<QByteArray> restoreData = encoded->restoredBytes;
    auto saved = co_await m_scope(persistDocumentSnapshot(restored, restoreData, token));
    if (!saved) {
        co_await m_scope(store->endRestore(idText));
        co_return Unexpected(saved.error());
    }
    std::optional<QString> warning;
    auto finished = co_await m_scope(store->finishRestore(restoredSnapshot));
    if (!finished) {
        qCWarning(lcDocumentLibrary).noquote()
            << QStringLiteral("The restored draft's history entry could not be written. Error code: %1")
                   .arg(finished.error().code);
        warning = restoredHistoryWarning;
    }
    co_await m_scope(store->endRestore(idText));
    co_return RestoreResult{*saved, warning};
}

void DocumentManager::setRestoringRevision(bool restoring)
{
    if (m_isRestoringRevision == restoring)
        return;
    m_isRestoringRevision = restoring;
    emit isRestoringRevisionChanged();
}

std::function<QCoro::Task<void>()> DocumentManager::editorSettle()
{
    if (m_options.editorSyncSettle)
        return m_options.editorSyncSettle;
    QPointer<LibraryClock> clock(m_clock);
    return [clock]() -> QCoro::Task<void> {
        if (clock)
            co_await clock->sleep(EditorContentSyncBarrier::defaultSettleInterval);
    };
}

QCoro::Task<Expected<std::optional<QString>, LibraryError>> DocumentManager::restoreActiveRevision(QString revisionID,
                                                                                                  QUuid documentID)
{
    if (m_isRestoringRevision || !m_currentDocument || m_currentDocument->id != documentID
        || (m_options.hasOpenPopOutSession && m_options.hasOpenPopOutSession(documentID)))
        co_return changed();
    setRestoringRevision(true);
    auto selected = co_await m_scope(selectRestoreRevision(revisionID, documentID));
    if (!selected) {
        setRestoringRevision(false);
        co_return Unexpected(selected.error());
    }
    const auto fail = [&](LibraryError error) -> Unexpected<LibraryError> {
        endRestorePreparation(documentID);
        setRestoringRevision(false);
        return Unexpected(std::move(error));
    };

    // The editor hands over what it still holds, no write is left running, and the draft on
    // screen is saved: the restore then replaces exactly what is on disk.
    const QString scopeID = pendingEditorSyncScopeID();
    const auto settle = editorSettle();
    const std::function<void()> noPendingNotice;
    const bool handedOver =
        co_await m_scope(EditorContentSyncBarrier::waitForPendingSync(scopeID, noPendingNotice, settle, &commandCenter()));
    if (!handedOver)
        co_return fail(LibraryError::historyChanged());
    co_await m_scope(drainSaves(documentID));
    cancelPendingSave();
    if (!m_currentDocument || m_currentDocument->id != documentID)
        co_return fail(LibraryError::historyChanged());
    flushTrackedRefresh();
    const bool saved = co_await m_scope(saveCurrentDocument(true));
    if (!saved || !m_currentDocument || m_currentDocument->id != documentID)
        co_return fail(LibraryError::historyChanged());

    const std::function<bool()> isCurrent = [this, documentID] {
        return m_currentDocument && m_currentDocument->id == documentID && !m_hasUnsavedChanges;
    };
    const WritingDocument replacing = *m_currentDocument;
    auto restored = co_await m_scope(restoreRevision(*selected, replacing, isCurrent));
    if (!restored)
        co_return fail(restored.error());

    setCurrentDocument(restored->document);
    ++m_editRevision;
    m_lastPersistedRevision = m_editRevision;
    m_hasPersistedRevision = true;
    setHasUnsavedChanges(false);
    setSaveStatus(SaveStatus::saved);
    endRestorePreparation(documentID);
    setRestoringRevision(false);
    co_return restored->warning;
}

// ---- commands and quitting -----------------------------------------------------------------

CommandCenter& DocumentManager::commandCenter() const
{
    return m_options.commandCenter ? *m_options.commandCenter : CommandCenter::shared();
}

void DocumentManager::postDocumentRenamedNotification(const WritingDocument& document)
{
    commandCenter().post(CommandNames::documentRenamed, QVariant(),
                         QVariantMap{{QStringLiteral("documentID"), Uuid::canonical(document.id)},
                                     {QStringLiteral("title"), document.title}});
}

QCoro::Task<bool> DocumentManager::saveBeforeQuitting()
{
    bool safe = true;
    if (!m_isRestoringRevision) {
        const QString scopeID = pendingEditorSyncScopeID();
        const auto settle = editorSettle();
        const std::function<void()> noPendingNotice;
        const bool handedOver =
            co_await m_scope(EditorContentSyncBarrier::waitForPendingSync(scopeID, noPendingNotice, settle, &commandCenter()));
        cancelPendingSave();
        flushTrackedRefresh();
        // Quitting never gives up typed text: unsaved edits are written whatever the autosave
        // setting says.
        if (m_currentDocument && m_hasUnsavedChanges) {
            setSaveStatus(SaveStatus::saving);
            const bool saved = co_await m_scope(saveCurrentDocument(false));
            setSaveStatus(saved ? SaveStatus::saved : SaveStatus::unsaved);
            safe = saved;
        }
        safe = safe && handedOver;
    }
    flushPendingStores();
    if (RevisionSnapshotStore* store = m_revisionSnapshots.get())
        co_await m_scope(store->drain());
    co_return safe;
}

} // namespace mirefell
