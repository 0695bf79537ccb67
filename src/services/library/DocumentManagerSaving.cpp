// Change tracking, autosave, manual save, the per-document write turn and the write itself,
// with the two guards that keep saved text: preserving content before an empty save, and
// conflict copies when the file changed elsewhere.
#include "services/library/DocumentManager.h"

#include "models/writing/DocumentCodec.h"

#include "platform/Logging.h"
#include "platform/Uuid.h"
#include "services/editor/EditorContentSyncBarrier.h"

#include <QFileInfo>
#include <QLocale>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>
#include <qcoro/qcorosignal.h>

#include <cmath>

namespace mirefell {

Q_DECLARE_LOGGING_CATEGORY(lcDocumentLibrary)

using namespace std::chrono_literals;

// ---- change tracking -----------------------------------------------------------------------

void DocumentManager::editCurrentDocument(const std::function<void(WritingDocument&)>& edit)
{
    if (!m_currentDocument)
        return;
    edit(*m_currentDocument);
    emit currentDocumentChanged();
}

std::chrono::milliseconds DocumentManager::autosaveDelay(int length, double interval)
{
    double minimum = 0.5;
    if (length >= 150000)
        minimum = 5.0;
    else if (length >= 50000)
        minimum = 3.0;
    else if (length >= 10000)
        minimum = 1.5;
    double delay;
    if (std::isnan(interval) || interval >= 60.0)
        delay = 60.0;
    else
        delay = std::max(minimum, std::max(interval, 1.0));
    return std::chrono::milliseconds(qint64(std::llround(delay * 1000.0)));
}

// Called for every keystroke: constant work. The catalog, recents and counts catch up on the
// debounced list store, not here.
void DocumentManager::markDocumentModified()
{
    if (!m_currentDocument)
        return;
    ++m_editRevision;
    m_currentDocument->lastModified = m_clock->now();
    emit currentDocumentChanged();
    m_trackedRefreshPending = true;
    scheduleListStores();
    setHasUnsavedChanges(true);
    setSaveStatus(SaveStatus::unsaved);
    if (!autoSaveEnabled())
        return;
    startSaveTask(autosaveDelay(m_currentDocument->content.length(), autoSaveInterval()));
}

CancelToken DocumentManager::startSaveTask(std::optional<std::chrono::milliseconds> delay)
{
    if (m_saveTask)
        m_saveTask->token->cancelled = true;
    auto token = std::make_shared<CancelFlag>();
    m_saveTask = SaveTask{token};
    runSaveTask(delay, token); // runs on; its state lives in the coroutine frame
    return token;
}

QCoro::Task<void> DocumentManager::runSaveTask(std::optional<std::chrono::milliseconds> delay, CancelToken token)
{
    if (delay) {
        co_await m_scope(m_clock->sleep(*delay));
        if (token->cancelled)
            co_return;
    }
    setSaveStatus(SaveStatus::saving);
    const bool saved = co_await m_scope(saveCurrentDocument(false, token));
    if (saved) {
        co_await m_scope(m_clock->sleep(2s));
        if (token->cancelled)
            co_return;
        if (!m_hasUnsavedChanges)
            setSaveStatus(SaveStatus::idle);
    } else if (!token->cancelled) {
        setHasUnsavedChanges(true);
        setSaveStatus(SaveStatus::unsaved);
    }
}

void DocumentManager::manualSave()
{
    if (m_isRestoringRevision)
        return;
    EditorContentSyncBarrier::flushPendingSync(pendingEditorSyncScopeID(), &commandCenter());
    flushTrackedRefresh();
    startSaveTask(std::nullopt);
}

void DocumentManager::cancelPendingSave()
{
    if (m_saveTask) {
        m_saveTask->token->cancelled = true;
        m_saveTask.reset();
    }
    if (m_hasUnsavedChanges)
        setSaveStatus(SaveStatus::unsaved);
    else if (m_saveStatus == SaveStatus::saving)
        setSaveStatus(SaveStatus::idle);
}

QCoro::Task<bool> DocumentManager::saveCurrentDocument(bool forRestore, CancelToken token)
{
    if (m_isRestoringRevision && !forRestore)
        co_return false;
    while (true) {
        if (!m_hasUnsavedChanges)
            co_return true;
        if (isCancelled(token))
            co_return false;
        if (!m_currentDocument)
            co_return false;
        const WritingDocument copy = *m_currentDocument;
        const quint64 revision = m_editRevision;
        auto persisted = co_await m_scope(persistDocumentSnapshot(copy, std::nullopt, token));
        if (!persisted) {
            if (m_entries.isDeleted(copy.id) || isCancelled(token) || persisted.error().isCancellation())
                co_return false;
            if (m_hasPersistedRevision && m_lastPersistedRevision >= revision)
                co_return !m_hasUnsavedChanges;
            setHasUnsavedChanges(true);
            setSaveStatus(SaveStatus::unsaved);
            showErrorMessage(QStringLiteral("Failed to save document: ") + persisted.error().description());
            co_return false;
        }
        if (m_entries.isDeleted(copy.id))
            co_return false;
        m_lastPersistedRevision = m_hasPersistedRevision ? std::max(m_lastPersistedRevision, revision) : revision;
        m_hasPersistedRevision = true;
        if (isCancelled(token))
            co_return false;
        if (m_editRevision == revision && m_currentDocument && m_currentDocument->id == copy.id) {
            setCurrentDocument(*persisted);
            setHasUnsavedChanges(false);
            setSaveStatus(SaveStatus::saved);
            co_return true;
        }
        applyPersistenceMetadata(*persisted, copy);
        setHasUnsavedChanges(true);
        setSaveStatus(SaveStatus::unsaved);
    }
}

QCoro::Task<std::optional<WritingDocument>> DocumentManager::persistDocument(WritingDocument document)
{
    auto result = co_await m_scope(persistDocumentSnapshot(std::move(document)));
    if (!result) {
        if (!result.error().isCancellation())
            showErrorMessage(QStringLiteral("Failed to save document: ") + result.error().description());
        co_return std::nullopt;
    }
    co_return *result;
}

void DocumentManager::applyPersistenceMetadata(const WritingDocument& persisted, const WritingDocument& snapshot)
{
    if (!m_currentDocument || m_currentDocument->id != snapshot.id)
        return;
    if (!m_hasUnsavedChanges && m_editRevision == m_lastPersistedRevision)
        return;
    m_currentDocument->id = persisted.id;
    m_currentDocument->title = persisted.title;
    m_currentDocument->originalFileBookmark = persisted.originalFileBookmark;
    m_currentDocument->originalFileURL = persisted.originalFileURL;
    m_currentDocument->originalFormat = persisted.originalFormat;
    emit currentDocumentChanged();
}

// ---- the write turn ------------------------------------------------------------------------

QCoro::Task<bool> DocumentManager::takeWriteTurn(QUuid id)
{
    if (!m_entries[id].writeTurnTaken) {
        m_entries.edit(id, [](DocumentEntry& e) { e.writeTurnTaken = true; });
        co_return true;
    }
    auto gate = std::make_shared<WriteTurnGate>();
    m_entries.edit(id, [&gate](DocumentEntry& e) { e.writeQueue.push_back(gate); });
    co_await m_scope(qCoro(gate.get(), &WriteTurnGate::opened));
    co_return true;
}

void DocumentManager::releaseWriteTurn(const QUuid& id)
{
    if (!m_entries[id].writeTurnTaken)
        return;
    std::shared_ptr<WriteTurnGate> gate;
    m_entries.edit(id, [&gate](DocumentEntry& e) {
        if (e.writeQueue.empty()) {
            e.writeTurnTaken = false;
            return;
        }
        // The turn passes straight to the next writer: it stays taken.
        gate = e.writeQueue.front();
        e.writeQueue.pop_front();
    });
    if (!gate)
        return;
    // Handed on from the event loop, so the releasing write finishes its own exit first.
    QMetaObject::invokeMethod(gate.get(), [gate] { emit gate->opened(); }, Qt::QueuedConnection);
}

void DocumentManager::endWrite(const QUuid& id)
{
    if (m_entries[id].activeWrites > 0)
        m_entries.edit(id, [](DocumentEntry& e) { --e.activeWrites; });
}

QCoro::Task<void> DocumentManager::drainSaves(QUuid id, CancelToken token)
{
    while (m_entries[id].activeWrites > 0 && !isCancelled(token))
        co_await m_scope(m_clock->sleep(20ms));
}

std::optional<LibraryError> DocumentManager::turnChecks(const QUuid& id, const CancelToken& token) const
{
    if (isCancelled(token) || m_entries.isDeleted(id))
        return LibraryError::cancelled();
    if (m_cloud.isDeletedInCloud(id))
        return LibraryError::cloudDocumentDeleted();
    return std::nullopt;
}

// ---- persisting ----------------------------------------------------------------------------

QCoro::Task<DocumentManager::SaveResult> DocumentManager::persistDocumentSnapshot(WritingDocument document,
                                                                                   std::optional<QByteArray> restoreData,
                                                                                   CancelToken token)
{
    const QUuid id = document.id;
    if (m_entries.isDeleted(id))
        co_return Unexpected(LibraryError::cancelled());
    if (m_cloud.isDeletedInCloud(id))
        co_return Unexpected(LibraryError::cloudDocumentDeleted());
    if (!restoreData && m_entries[id].restorePhase == RestorePhase::restoring)
        co_return Unexpected(LibraryError::historyChanged());
    if (m_entries.isUnavailable(id))
        co_return Unexpected(LibraryError::missingFile());
    // A document listed before its file was read carries no text: writing it would empty the file.
    if (!document.isContentLoaded())
        co_return Unexpected(LibraryError::other(QStringLiteral("The document’s text has not been read from its file yet.")));
    if (isCancelled(token))
        co_return Unexpected(LibraryError::cancelled());

    m_entries.edit(id, [](DocumentEntry& e) { ++e.activeWrites; });
    const bool holding = co_await m_scope(takeWriteTurn(id));
    if (!holding)
        co_return Unexpected(LibraryError::cancelled());
    auto result = co_await m_scope(writeDocument(std::move(document), std::move(restoreData), token));
    releaseWriteTurn(id);
    endWrite(id);
    co_return result;
}

QCoro::Task<DocumentManager::SaveResult> DocumentManager::writeDocument(WritingDocument working,
                                                                        std::optional<QByteArray> restoreData,
                                                                        CancelToken token)
{
    const QUuid id = working.id;
    if (auto failure = turnChecks(id, token))
        co_return Unexpected(*failure);

    if (m_options.persistenceOverride) {
        auto overridden = co_await m_scope(m_options.persistenceOverride(working));
        if (!overridden)
            co_return overridden;
        if (m_entries.isDeleted(id))
            co_return Unexpected(LibraryError::cancelled());
        if (m_cloud.isDeletedInCloud(id))
            co_return Unexpected(LibraryError::cloudDocumentDeleted());
        co_return overridden;
    }

    // A .doc document is written as RTF, so it lives in the library as an RTF file.
    working.originalFormat = working.savedFormat();
    const AttributedString contentCopy = working.content;
    QByteArray data;
    std::optional<RevisionSnapshotStore::EditorPayload> payload;
    if (restoreData) {
        data = *restoreData;
    } else {
        const WritingDocument encoder = working;
        QFuture<std::pair<Expected<QByteArray, FormatError>, std::optional<RevisionSnapshotStore::EditorPayload>>> future =
            QtConcurrent::run([encoder, contentCopy, encodePackage = m_options.encodePackage] {
                auto bytes = encoder.serializeContent(contentCopy);
                std::optional<RevisionSnapshotStore::EditorPayload> captured;
                if (bytes)
                    captured = RevisionRestorer::capturePayload(contentCopy, encoder.originalFormat, encodePackage);
                return std::make_pair(std::move(bytes), std::move(captured));
            });
        auto encoded = co_await m_scope(future);
        if (!encoded.first)
            co_return Unexpected(LibraryError::fromFormat(encoded.first.error()));
        data = std::move(*encoded.first);
        payload = std::move(encoded.second);
    }
    if (auto failure = turnChecks(id, token))
        co_return Unexpected(*failure);

    const auto expectedFor = [&](const std::optional<QString>& preserved) -> std::optional<QString> {
        return restoreData ? loadedContentHash(id) : preserved;
    };
    const auto succeed = [&](const WritingDocument& saved) {
        persistSuccessfulSave(saved, contentHash(data));
        // A restored draft's history is written by the restore itself.
        if (!restoreData)
            m_revisions.recordRevision(saved, data, payload);
    };

    // A: the author's own file outside the library.
    if (working.originalFileBookmark) {
        std::optional<LibraryError> failure;
        const QString path = QString::fromUtf8(*working.originalFileBookmark);
        if (path.isEmpty() || !QFileInfo(path).isAbsolute()) {
            failure = LibraryError::fromFile({FileError::Kind::NotFound, path, {}});
        } else {
            auto preserved = co_await m_scope(
                preserveSavedContentBeforeClearing(working, path, data, restoreData.has_value()));
            if (!preserved) {
                failure = preserved.error();
            } else if (auto again = turnChecks(id, token)) {
                failure = *again;
            } else if (auto written = m_files.write(data, path, expectedFor(*preserved)); !written) {
                failure = written.error();
            } else {
                working.originalFileURL = QUrl::fromLocalFile(path);
                succeed(working);
                co_return working;
            }
        }
        const bool fallBack = !restoreData && !contentCopy.isEmpty() && !failure->isCancellation()
                              && failure->kind != LibraryError::Kind::cloudDocumentDeleted;
        if (!fallBack)
            co_return Unexpected(*failure);
        showErrorMessage(QStringLiteral("Could not access original file location: ") + failure->description()
                         + QStringLiteral(". Saving to app storage instead."));
        working.originalFileBookmark.reset();
        working.originalFileURL.reset();
    }

    // B: the library's own storage.
    auto conflict = resolveConflictDocumentIfNeeded(working, data);
    if (!conflict)
        co_return Unexpected(conflict.error());
    if (*conflict) {
        if (restoreData)
            co_return Unexpected(LibraryError::historyChanged());
        working = **conflict;
    }
    const QString path = documentFileURL(working);
    auto preserved = co_await m_scope(preserveSavedContentBeforeClearing(working, path, data, restoreData.has_value()));
    if (!preserved)
        co_return Unexpected(preserved.error());
    if (auto failure = turnChecks(id, token))
        co_return Unexpected(*failure);
    if (auto written = m_files.write(data, path, expectedFor(*preserved)); !written)
        co_return Unexpected(written.error());
    // A .doc record saved for the first time as RTF leaves no stale .doc file behind it.
    succeed(working);
    co_return working;
}

void DocumentManager::persistSuccessfulSave(const WritingDocument& document, const std::optional<QString>& hash)
{
    m_entries.setAwaitingFirstSave(document.id, false);
    if (hash)
        m_entries.setLoadedContentHash(document.id, *hash);
    refreshTrackedDocumentSnapshots(document, false);
    if (auto written = m_cloud.writeSyncedMetadata(document, hash); !written)
        setDocumentSyncState(DocumentSyncState::error(written.error().description()));
}

// ---- the guards ----------------------------------------------------------------------------

QCoro::Task<Expected<std::optional<QString>, LibraryError>> DocumentManager::preserveSavedContentBeforeClearing(
    WritingDocument document, QString path, QByteArray newData, bool isRestore)
{
    if (isRestore || !document.content.isEmpty() || !QFileInfo(path).isFile())
        co_return std::optional<QString>();
    auto bytes = m_files.read(path);
    if (!bytes)
        co_return Unexpected(bytes.error());
    auto decoded = documentcodec::readText(*bytes, document.originalFormat);
    if (!decoded)
        co_return Unexpected(LibraryError::fromFormat(decoded.error()));
    const QString hash = contentHash(*bytes);
    if (decoded->isEmpty())
        co_return std::optional<QString>(hash);
    // Without a history to keep the old text in, nothing is cleared.
    RevisionSnapshotStore* store = m_revisions.revisionSnapshots();
    if (!store)
        co_return Unexpected(LibraryError::historyUnavailable());
    const QString idText = Uuid::canonical(document.id);
    const QString formatText = toRaw(document.originalFormat);
    const QString text = decoded->string();
    auto preserved = co_await m_scope(
        store->preserveBeforeClearing(idText, document.lastModified, formatText, *bytes, text, newData));
    if (!preserved)
        co_return Unexpected(RevisionRestorer::historyError(preserved.error()));
    // The write that follows must still find exactly these bytes.
    co_return std::optional<QString>(hash);
}

QString DocumentManager::conflictCopyTitle(const QString& title, const QDateTime& now)
{
    QString base = title.trimmed();
    if (base.isEmpty())
        base = QStringLiteral("Untitled");
    return base + QStringLiteral(" (Conflict copy - ") + currentDeviceName() + u' '
           + QLocale::c().toString(now.toLocalTime(), QStringLiteral("yyyy-MM-dd HH.mm")) + u')';
}

Expected<std::optional<WritingDocument>, LibraryError> DocumentManager::resolveConflictDocumentIfNeeded(
    const WritingDocument& document, const QByteArray& pendingSaveData)
{
    if (!iCloudDocumentsDirectory() || document.originalFileBookmark)
        return std::optional<WritingDocument>();
    const auto loaded = loadedContentHash(document.id);
    const QString path = documentFileURL(document);
    if (!loaded || !QFileInfo(path).isFile())
        return std::optional<WritingDocument>();
    auto bytes = m_files.read(path);
    if (!bytes)
        return Unexpected(bytes.error());
    const QString current = contentHash(*bytes);
    if (current == *loaded || current == contentHash(pendingSaveData))
        return std::optional<WritingDocument>();

    const std::optional<SyncedDocumentMetadata> metadata = m_cloud.syncedMetadata(document.id);
    WritingDocument theirs = document;
    theirs.originalFormat = metadata ? metadata->originalFormat : document.originalFormat;
    auto content = documentcodec::readText(*bytes, theirs.originalFormat);
    if (!content)
        return Unexpected(LibraryError::fromFormat(content.error()));
    theirs.content = *content;
    if (metadata) {
        theirs.title = metadata->title;
        theirs.lastModified = metadata->lastModified;
    } else if (const QDateTime modified = QFileInfo(path).lastModified(); modified.isValid()) {
        theirs.lastModified = modified.toUTC();
    }
    refreshTrackedDocumentSnapshots(theirs, false);

    WritingDocument copy = document;
    copy.id = QUuid::createUuid();
    const QDateTime now = m_clock->now();
    copy.title = conflictCopyTitle(document.title, now);
    copy.lastModified = now;
    copy.originalFileBookmark.reset();
    copy.originalFileURL.reset();
    return std::optional<WritingDocument>(copy);
}

} // namespace mirefell
