// Creating, finding, opening, closing, importing, renaming, deleting, untracking and
// duplicating documents.
#include "services/library/DocumentManager_p.h"

#include "models/writing/DocumentCodec.h"
#include "services/library/LibraryDocumentContent.h"
#include "services/library/OpenDocumentRegistry.h"
#include "services/library/LibraryFolderScan.h"
#include "services/library/BookRecordsDeletion.h"

#include "platform/Logging.h"
#include "platform/Settings.h"
#include "platform/Uuid.h"
#include "platform/store/ModelContext.h"
#include "services/editor/EditorContentSyncBarrier.h"

#include <QFileInfo>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

namespace mirefell {

Q_DECLARE_LOGGING_CATEGORY(lcDocumentLibrary)

using namespace std::chrono_literals;

WritingDocument DocumentManager::createDocument(const QString& title, bool makeCurrent)
{
    WritingDocument document;
    document.title = title;
    document.lastModified = d->m_clock->now();
    d->m_entries.setAwaitingFirstSave(document.id, true);
    if (makeCurrent && !d->m_isRestoringRevision)
        d->setCurrentDocument(document);
    d->m_catalog.addRecentDocument(document);
    d->writeCreatedDocumentFile(document);
    return document;
}

// A draft the author named and left empty is a draft all the same: its empty file is written
// at once, so it opens after a restart like every other. When the write fails the draft stays
// as it was made, written by its first save.
void DocumentManager::Impl::writeCreatedDocumentFile(const WritingDocument& document)
{
    const auto bytes = document.serializeContent();
    if (!bytes)
        return;
    storeListsNow();
    if (auto written = m_files.write(*bytes, m_folders.documentFile(document)); !written) {
        qCWarning(lcDocumentLibrary) << "the new draft's file waits for its first save:" << written.error().description();
        return;
    }
    m_files.dateAsDraft(m_folders.documentFile(document), document.lastModified);
    persistSuccessfulSave(document, LibraryFiles::contentHash(*bytes), m_folders.documentFile(document), false);
}

// The stored lists take the catalog's entries now, before a file of the library appears, so
// a file in the documents folder always has its title on disk whenever the program stops.
void DocumentManager::Impl::storeListsNow(bool withOpenEdits)
{
    if (!m_catalog.storeListsNow(withOpenEdits))
        qCWarning(lcDocumentLibrary) << "the library's lists could not be stored:" << m_userDefaults->lastError();
}

std::optional<WritingDocument> DocumentManager::document(const QString& documentId,
                                                         const std::optional<QString>& preferredTitle)
{
    const auto id = Uuid::parse(documentId);
    if (!id || d->m_entries.isDeleted(*id) || d->m_cloud.isDeletedInCloud(*id))
        return std::nullopt;
    if (d->open().document() && d->open().document()->id == *id)
        return documentWithPreferredTitleIfNeeded(d->open().document(), preferredTitle);
    d->m_catalog.ensureLoaded(); // a document asked for before the catalog is in is still found
    // A listed document comes with its text; one whose file cannot be read now stays as listed
    // (without its text it is never written).
    const auto withContent = [this](const WritingDocument& entry) { return d->m_catalog.documentWithContent(entry).value_or(entry); };
    if (const WritingDocument* listed = d->m_catalog.catalogEntry(*id))
        return documentWithPreferredTitleIfNeeded(withContent(*listed), preferredTitle);
    if (const WritingDocument* recent = d->m_catalog.recentEntry(*id))
        return documentWithPreferredTitleIfNeeded(withContent(*recent), preferredTitle);
    const auto file = d->m_folders.findDocumentFile(*id);
    if (!file)
        return std::nullopt;
    DocumentCatalogMetadata record;
    record.id = *id;
    const QDateTime modified = QFileInfo(*file).lastModified();
    record.lastModified = modified.isValid() ? modified.toUTC() : d->m_clock->now();
    record.title = preferredTitle ? *preferredTitle : documentcodec::titleFromFileName(*file);
    record.originalFormat = documentFormatOfFile(*file);
    return d->m_catalog.loader().loadDocumentFromDisk(*id, record, true);
}

std::optional<WritingDocument> DocumentManager::Impl::reloadForOpening(const WritingDocument& document)
{
    return m_catalog.loader().loadDocumentFromDisk(document.id, DocumentCatalogMetadata::from(document), false);
}

std::optional<WritingDocument> DocumentManager::Impl::documentForWorkspaceOpening(const QString& documentId,
                                                                            const std::optional<QString>& preferredTitle)
{
    auto found = q.document(documentId, preferredTitle);
    if (!found)
        return std::nullopt;
    if (m_entries.isUnavailable(found->id))
        return reloadForOpening(*found);
    if (open().document() && open().document()->id == found->id)
        return found;
    if (!found->content.isEmpty())
        return found;
    if (found->originalFileBookmark || m_folders.findDocumentFile(found->id, found->originalFormat))
        return reloadForOpening(*found);
    return found;
}

void DocumentManager::openDocument(const WritingDocument& given)
{
    const QUuid id = given.id;
    if (d->m_isRestoringRevision || d->m_entries.isRestoreInProgress(id)
        || d->m_entries.isDeleted(id) || d->m_cloud.isDeletedInCloud(id))
        return;
    WritingDocument document = given;
    // A document another window edits opens here with the text it has there (setCurrentDocument).
    const OpenDocument* elsewhere = openDocuments().document(id);
    const bool editedElsewhere = elsewhere && elsewhere->isOpen() && elsewhere->document()->id == id
                                 && openDocuments().isHeldBesides(id, this);
    if (!editedElsewhere && (d->m_entries.isUnavailable(id) || !given.isContentLoaded())) {
        auto reloaded = d->reloadForOpening(given);
        if (!reloaded) {
            if (d->m_entries.isUnreadable(id))
                showErrorMessage(d->unreadableFileMessage(id));
            return;
        }
        document = *reloaded;
    }
    if (!d->setCurrentDocument(document))
        return;
    if (editedElsewhere)
        document = *d->open().document();
    d->m_catalog.addRecentDocument(document);
    d->storeListsNow();
    if (d->m_entries.isEmptyFile(id))
        showErrorMessage(tr("The file of “%1” is empty, so the draft opens without text. Nothing was deleted; "
                            "earlier versions are in its version history.")
                             .arg(document.title));
}

bool DocumentManager::openDocument(const QString& documentId, const std::optional<QString>& preferredTitle)
{
    if (d->m_isRestoringRevision)
        return false;
    auto found = d->documentForWorkspaceOpening(documentId, preferredTitle);
    if (!found || d->m_entries.isRestoreInProgress(found->id))
        return false;
    openDocument(*found);
    // Whether the document is now open: openDocument(_:) may decline (deleted meanwhile).
    return d->open().document() && d->open().document()->id == found->id;
}

QCoro::Task<bool> DocumentManager::openWorkspaceDocument(QString documentId, std::optional<QString> preferredTitle)
{
    if (d->m_isOpeningWorkspaceDocument || d->m_isRestoringRevision)
        co_return false;
    const auto id = Uuid::parse(documentId);
    if (!id || d->m_entries.isRestoreInProgress(*id))
        co_return false;
    if (d->open().document() && d->open().document()->id == *id)
        co_return true;
    d->m_isOpeningWorkspaceDocument = true;
    // One sentence for every draft that cannot be loaded, gone or damaged.
    const auto failure = [] {
        return QStringLiteral("Couldn’t open this draft. Try opening it again when the file is available.");
    };
    if (!d->documentForWorkspaceOpening(documentId, preferredTitle)) {
        d->m_isOpeningWorkspaceDocument = false;
        showErrorMessage(failure());
        co_return false;
    }
    const bool settled = co_await d->m_scope(prepareForDocumentTransition());
    if (!settled || d->m_isRestoringRevision || d->m_entries.isRestoreInProgress(*id)) {
        d->m_isOpeningWorkspaceDocument = false;
        co_return false;
    }
    auto loaded = d->documentForWorkspaceOpening(documentId, preferredTitle);
    if (!loaded) {
        d->m_isOpeningWorkspaceDocument = false;
        showErrorMessage(failure());
        co_return false;
    }
    openDocument(*loaded);
    d->m_isOpeningWorkspaceDocument = false;
    co_return d->open().document() && d->open().document()->id == *id;
}

QString DocumentManager::Impl::unreadableFileMessage(const QUuid& id) const
{
    const WritingDocument* listed = m_catalog.catalogEntry(id);
    if (!listed)
        listed = m_catalog.recentEntry(id);
    const QString title = listed ? listed->title : generatedStorageFallbackTitle;
    return DocumentManager::tr("“%1” can’t be opened: its file is damaged. Nothing was deleted; the file and its version "
              "history are kept.")
        .arg(title);
}

QCoro::Task<bool> DocumentManager::prepareForDocumentTransition()
{
    if (d->m_isRestoringRevision)
        co_return false;
    // The open editor hands over what it still holds before the document is settled.
    // The call stands apart from the wait: g++ 12 mishandles by-value arguments made inside co_await.
    auto handOver = d->awaitEditorHandOver([this] { d->setSaveStatus(SaveStatus::saving); });
    const bool handedOver = co_await d->m_scope(std::move(handOver));
    if (!handedOver) {
        d->setSaveStatus(SaveStatus::unsaved);
        co_return false;
    }
    // No document to leave: nothing here to save or ask about (edits a pop-out window still
    // holds are that window's to settle).
    if (!d->open().isOpen()) {
        d->open().cancelPendingSave();
        co_return true;
    }
    d->flushTrackedRefresh();
    auto settling = d->open().settleBeforeLeaving(d->m_options.unsavedChangesPrompt);
    co_return co_await d->m_scope(std::move(settling));
}

QCoro::Task<bool> DocumentManager::Impl::confirmCloseIfNeeded()
{
    if (q.autoSaveEnabled() || !open().hasUnsavedChanges())
        co_return true;
    auto settling = open().settleBeforeLeaving(m_options.unsavedChangesPrompt);
    co_return co_await m_scope(std::move(settling));
}

void DocumentManager::closeDocument()
{
    if (d->m_isRestoringRevision)
        return;
    d->closeWithSave();
}

bool DocumentManager::releaseCurrentDocument()
{
    if (d->m_isRestoringRevision)
        return false;
    if (d->open().isOpen())
        d->flushTrackedRefresh();
    d->leaveShared();
    d->open().release();
    d->updateDocumentStats();
    return true;
}

QCoro::Task<void> DocumentManager::Impl::closeWithSave()
{
    const bool mayClose = co_await m_scope(confirmCloseIfNeeded());
    if (!mayClose)
        co_return;
    if (open().isOpen())
        flushTrackedRefresh();
    auto saving = open().saveNow();
    if (co_await m_scope(std::move(saving))) {
        leaveShared();
        open().release();
        updateDocumentStats();
    }
}

Expected<WritingDocument, LibraryError> DocumentManager::storeImportedDocument(const WritingDocument& given,
                                                                               const QByteArray& sourceData)
{
    if (d->m_entries.isDeleted(given.id))
        return Unexpected(LibraryError::cancelled());
    if (d->m_cloud.isDeletedInCloud(given.id))
        return Unexpected(LibraryError::cloudDocumentDeleted());
    WritingDocument document = given;
    document.originalFileBookmark.reset();
    document.originalFileURL.reset();
    const QString target = d->m_folders.documentFile(document);
    if (QFileInfo::exists(target))
        return Unexpected(LibraryError::other(
            QStringLiteral("The file “%1” couldn’t be saved because a file with the same name already exists.")
                .arg(QFileInfo(target).fileName())));
    // The catalog entry is stored before the file appears: whenever the program stops, the
    // file in the documents folder has its title on disk.
    const bool wasListed = d->m_catalog.catalogEntry(document.id) != nullptr;
    d->m_catalog.upsertDocumentCatalog(document, false);
    d->storeListsNow();
    const auto unlist = [&] {
        if (wasListed)
            return;
        d->m_catalog.removeDocumentFromCatalog(document.id);
        d->storeListsNow();
    };
    if (auto written = d->m_files.write(sourceData, target); !written) {
        unlist();
        return Unexpected(written.error());
    }
    d->m_files.dateAsDraft(target, document.lastModified);
    const QString hash = LibraryFiles::contentHash(sourceData);
    if (auto metadata = d->m_cloud.writeSyncedMetadata(document, hash); !metadata) {
        (void)d->m_files.remove(target);
        unlist();
        return Unexpected(metadata.error());
    }
    d->m_entries.setUnavailable(document.id, false);
    d->persistSuccessfulSave(document, hash);
    // The imported bytes are the draft's first version, so the state it came in with can
    // always be restored, whatever the first save makes of it.
    d->m_revisions.recordRevision(document, sourceData, std::nullopt);
    return document;
}

void DocumentManager::renameDocument(const WritingDocument& given, const QString& title)
{
    const QUuid id = given.id;
    if (d->m_entries.isRestoreInProgress(id))
        return;
    const QDateTime now = d->m_clock->now();
    WritingDocument document = given;
    document.title = title;
    document.lastModified = now;
    d->m_catalog.editRecent(id, [&](WritingDocument& recent) {
        recent.title = title;
        recent.lastModified = now;
    });
    if (d->open().document() && d->open().document()->id == id) {
        d->open().edit([&](WritingDocument& open) {
            open.title = title;
            open.lastModified = now;
        });
        // The records take the open document as the author has it, unsaved text included,
        // not the listed copy the caller handed in.
        document = *d->open().document();
    }
    d->m_catalog.upsertDocumentCatalog(document, true);
    d->m_catalog.saveRecentDocumentsMetadata();
    // The new title is on disk before the rename returns: a stop right after it keeps the name.
    d->storeListsNow();
    d->postDocumentRenamedNotification(document);
}

void DocumentManager::renameDocument(const QString& title)
{
    if (const auto& open = d->open().document()) {
        const WritingDocument current = *open;
        renameDocument(current, title);
    }
}

// ---- deleting, untracking, duplicating -----------------------------------------------------

void DocumentManager::discardDeletedDocument(const QUuid& id)
{
    d->m_entries.edit(id, [](DocumentEntry& e) {
        e.deleted = true;
        e.loadedContentHash.reset();
        e.awaitingFirstSave = false;
        e.unavailable = false;
        e.unreadable = false;
        e.emptyFile = false;
    });
    if (d->open().document() && d->open().document()->id == id) {
        d->m_trackedRefreshPending = false;
        d->leaveShared();
        d->open().release();
        d->open().setActualPageCount(std::nullopt);
        d->open().setZoomLevel(1.0);
        d->updateDocumentStats();
    }
}

bool DocumentManager::removeRecentDocument(const WritingDocument& document)
{
    const QUuid id = document.id;
    if (d->m_entries.isRestoreInProgress(id))
        return false;
    if (auto recorded = d->m_cloud.recordDeletion(id); !recorded) {
        showErrorMessage(QStringLiteral("Could not delete this document from the Cloud Folder. ") + recorded.error().description());
        return false;
    }
    // The file name follows the stored record, whose format may differ from the value given.
    const WritingDocument* listed = d->m_catalog.catalogEntry(id);
    const WritingDocument stored = listed ? *listed : document;
    discardDeletedDocument(id);
    d->m_catalog.removeDocumentFromCatalog(id);
    d->m_catalog.removeRecent(id);
    d->deleteDocumentFile(stored);
    if (stored.originalFormat != document.originalFormat)
        d->deleteDocumentFile(document);
    d->m_catalog.saveRecentDocumentsMetadata();
    // A deleted book never comes back after a stop right after it.
    d->storeListsNow();
    return true;
}

void DocumentManager::setAssetFileDeleter(AssetFileDeleter deleter)
{
    d->m_assetFileDeleter = std::move(deleter);
}

bool DocumentManager::removeRecentDocument(const WritingDocument& document, store::ModelContext& context,
                                           const AssetFileDeleter& deleteAssetFiles)
{
    if (!removeRecentDocument(document))
        return false;
    if (auto deleted = d->deleteAssociatedEntities(Uuid::canonical(document.id), context,
                                                   deleteAssetFiles ? deleteAssetFiles : d->m_assetFileDeleter);
        !deleted) {
        showErrorMessage(QStringLiteral("The document was deleted, but its book records could not be removed: ")
                         + deleted.error().description());
    }
    return true;
}

// Every record that belongs to the book goes in one store transaction, all of them or none: the
// same list the document actions delete, so no kind of record outlives its book.
DocumentManager::VoidResult DocumentManager::Impl::deleteAssociatedEntities(const QString& documentId,
                                                                            store::ModelContext& context,
                                                                            const DocumentManager::AssetFileDeleter& deleteAssetFiles)
{
    if (auto deleted = deleteBookRecords(context, documentId, deleteAssetFiles); !deleted)
        return Unexpected(LibraryError::other(deleted.error()));
    return {};
}

QCoro::Task<bool> DocumentManager::stopTrackingDocument(WritingDocument document)
{
    const QUuid id = document.id;
    if (d->m_entries.isRestoreInProgress(id))
        co_return false;
    // The open document's unsaved edits are written before the library lets go of it.
    if (d->open().document() && d->open().document()->id == id) {
        d->flushTrackedRefresh();
        if (d->open().hasUnsavedChanges()) {
            EditorContentSyncBarrier::flushPendingSync(d->pendingEditorSyncScopeID(), d->commandCenter());
            auto saving = d->open().saveNow();
            if (!co_await d->m_scope(std::move(saving)))
                co_return false;
        }
        if (!d->open().document() || d->m_entries.isRestoreInProgress(id))
            co_return false;
    }
    const QUuid trackedId = id;
    d->m_entries.setAwaitingFirstSave(trackedId, false);
    d->m_catalog.removeDocumentFromCatalog(trackedId);
    d->m_catalog.removeRecent(trackedId);
    if (d->open().document() && d->open().document()->id == trackedId) {
        cancelPendingSave();
        d->setCurrentDocument(std::nullopt);
        d->setSaveStatus(SaveStatus::idle);
    }
    d->m_catalog.saveRecentDocumentsMetadata();
    d->storeListsNow();
    co_return true;
}

void DocumentManager::clearRecentDocuments()
{
    if (d->m_entries.any([](const DocumentEntry& e) { return e.isRestoreInProgress(); }))
        return;
    // Only the list is cleared: the documents, their files and histories stay in the library.
    d->m_catalog.clearRecents();
    d->storeListsNow();
}

QCoro::Task<std::optional<WritingDocument>> DocumentManager::duplicateDocument(WritingDocument source,
                                                                               std::optional<QString> newTitle)
{
    if (!source.isContentLoaded()) {
        auto loaded = d->m_catalog.documentWithContent(source);
        if (!loaded) {
            showErrorMessage(QStringLiteral("Could not duplicate “%1”: the document’s file could not be read.")
                                 .arg(source.title));
            co_return std::nullopt;
        }
        source = *loaded;
    }
    WritingDocument duplicate;
    duplicate.title = newTitle ? *newTitle : source.title + QStringLiteral(" Copy");
    duplicate.lastModified = d->m_clock->now();
    duplicate.content = source.content;
    duplicate.originalFormat = source.originalFormat;

    auto encoded = co_await d->m_scope(encodeInBackground(duplicate));
    const QString failure = QStringLiteral("Could not duplicate “%1”: ").arg(source.title);
    if (!encoded) {
        showErrorMessage(failure + encoded.error().description());
        co_return std::nullopt;
    }
    if (d->m_entries.isDeleted(duplicate.id) || d->m_cloud.isDeletedInCloud(duplicate.id))
        co_return std::nullopt;
    if (auto written = d->m_files.write(*encoded, d->m_folders.documentFile(duplicate)); !written) {
        showErrorMessage(failure + written.error().description());
        co_return std::nullopt;
    }
    d->m_files.dateAsDraft(d->m_folders.documentFile(duplicate), duplicate.lastModified);
    const QString hash = LibraryFiles::contentHash(*encoded);
    d->m_entries.setLoadedContentHash(duplicate.id, hash);
    if (auto metadata = d->m_cloud.writeSyncedMetadata(duplicate, hash); !metadata)
        d->setDocumentSyncState(DocumentSyncState::error(metadata.error().description()));
    d->m_catalog.addRecentDocument(duplicate);
    // Stored at once, so the copy's file never stays on disk without its title for long.
    d->storeListsNow();
    co_return duplicate;
}

// ---- files and lookup ----------------------------------------------------------------------

void DocumentManager::Impl::deleteDocumentFile(const WritingDocument& document)
{
    if (auto removed = m_files.remove(m_folders.documentFile(document)); !removed)
        qCWarning(lcDocumentLibrary) << "document file left behind:" << removed.error().description();
    if (const auto url = m_folders.syncedMetadataFile(document.id))
        (void)m_files.remove(*url);
}

bool DocumentManager::documentExists(const QString& documentId) const
{
    const auto id = Uuid::parse(documentId);
    if (!id)
        return false;
    if (d->open().document() && d->open().document()->id == *id)
        return true;
    if (d->m_catalog.catalogEntry(*id) || d->m_catalog.recentEntry(*id))
        return true;
    return d->m_folders.findDocumentFile(*id).has_value();
}

} // namespace mirefell
