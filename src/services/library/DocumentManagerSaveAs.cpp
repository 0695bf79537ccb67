// Save As: the panel request, writing a document in its saved format to the chosen file, the
// switch of the document to that file, and Save As of the open document.
#include "services/library/DocumentManager.h"

#include "models/writing/DocumentCodec.h"

#include "platform/Logging.h"

#include <QDir>
#include <QFileInfo>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

namespace mirefell {

Q_DECLARE_LOGGING_CATEGORY(lcDocumentLibrary)

using namespace std::chrono_literals;

DocumentManager::SaveAsPanelRequest DocumentManager::saveAsPanelRequest(const WritingDocument& document,
                                                                        bool showsSwitchToggle)
{
    // The file always gets the bytes of the saved format: a .doc document is written as RTF.
    const DocumentFormat format = document.savedFormat();
    SaveAsPanelRequest request;
    request.fileExtension = fileExtension(format);
    request.suggestedName = document.title + u'.' + request.fileExtension;
    request.contentType = utType(format);
    request.showsSwitchToggle = showsSwitchToggle;
    return request;
}

void DocumentManager::saveDocumentAs(const WritingDocument& document, SaveAsCompletion completion)
{
    runSaveAsPanel(document, std::move(completion)); // runs on; its state lives in the coroutine frame
}

QCoro::Task<void> DocumentManager::runSaveAsPanel(WritingDocument document, SaveAsCompletion completion)
{
    // A document deleted on another device is only ever copied: it gets no toggle.
    const bool offersSwitch = !m_cloud.isDeletedInCloud(document.id);
    if (!m_saveAsPanel) {
        qCWarning(lcDocumentLibrary) << "Save As has no panel to show";
        co_return;
    }
    const SaveAsPanel panel = m_saveAsPanel;
    const auto choice = co_await m_scope(panel(saveAsPanelRequest(document, offersSwitch)));
    if (!choice || choice->path.isEmpty())
        co_return;
    auto result = co_await m_scope(
        saveDocumentToChosenFile(std::move(document), choice->path, offersSwitch && choice->switchToNewFile));
    if (completion)
        completion(std::move(result));
}

bool DocumentManager::isInsideLibraryStorage(const QString& path) const
{
    const QString target = QFileInfo(path).absolutePath();
    QStringList folders{localDocumentsDirectory()};
    if (const auto cloud = iCloudDocumentsDirectory())
        folders << *cloud;
    if (const auto metadata = iCloudMetadataDirectory())
        folders << *metadata;
    for (const QString& folder : folders) {
        const QString a = QFileInfo(folder).canonicalFilePath();
        const QString b = QFileInfo(target).canonicalFilePath();
        if (!a.isEmpty() && a == b)
            return true;
    }
    return false;
}

QCoro::Task<DocumentManager::SaveResult> DocumentManager::saveDocumentToChosenFile(WritingDocument document,
                                                                                   QString path,
                                                                                   bool switchToNewFile)
{
    const QUuid id = document.id;
    const auto underRestore = [&] { return m_entries.isRestoreInProgress(id); };
    if (underRestore())
        co_return Unexpected(LibraryError::historyChanged());
    // A listed entry may not have its text read yet: a copy of it must hold the text, never
    // an empty document.
    if (!document.isContentLoaded()) {
        auto loaded = documentWithContent(document);
        if (!loaded)
            co_return Unexpected(LibraryError::missingFile());
        document = std::move(*loaded);
    }
    if (path.isEmpty() || !QDir::isAbsolutePath(path))
        co_return Unexpected(LibraryError::fromFile({FileError::Kind::NotFound, path, {}}));
    // The library's own folders hold documents by id, written in turns and guarded by their
    // hashes; a copy written over one of them would replace another document's saved text.
    if (isInsideLibraryStorage(path))
        co_return Unexpected(LibraryError::other(
            QStringLiteral("Choose a folder outside the library’s own storage to save a copy.")));

    WritingDocument encoder = document;
    encoder.originalFormat = document.savedFormat();
    const AttributedString text = document.content;
    QFuture<Expected<QByteArray, FormatError>> future =
        QtConcurrent::run([encoder, text] { return encoder.serializeContent(text); });
    auto encoded = co_await m_scope(future);
    if (!encoded)
        co_return Unexpected(LibraryError::fromFormat(encoded.error()));
    // A save of the document still in flight finishes first, so it cannot put the old file
    // back into the records after the switch.
    co_await m_scope(drainSaves(id));
    // A restore may have begun while the bytes were made; nothing is written then.
    if (underRestore())
        co_return Unexpected(LibraryError::historyChanged());
    if (auto written = m_files.write(*encoded, path); !written)
        co_return Unexpected(written.error());

    if (!switchToNewFile || m_entries.isDeleted(id) || m_cloud.isDeletedInCloud(id))
        co_return document; // a copy: neither the document nor the lists change

    // Bookmarks are plain absolute paths here.
    const QString absolute = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    WritingDocument switched = document;
    switched.originalFileBookmark = absolute.toUtf8();
    switched.originalFileURL = QUrl::fromLocalFile(absolute);
    switched.title = documentcodec::titleFromFileName(absolute);
    // The file holds the saved format's bytes (RTF for a .doc document), and is read back so.
    switched.originalFormat = encoder.originalFormat;

    for (auto& recent : m_recentDocuments) {
        if (recent.id == id) {
            recent = switched;
            emit recentDocumentsChanged();
            break;
        }
    }
    m_entries.setAwaitingFirstSave(id, false);
    m_entries.setLoadedContentHash(id, contentHash(*encoded));
    // The revision of the new file is recorded here once the revision store is attached.
    upsertDocumentCatalog(switched, true);
    saveRecentDocumentsMetadata();
    co_return switched;
}

void DocumentManager::saveAs()
{
    if (m_isRestoringRevision || !m_currentDocument)
        return;
    const quint64 revision = m_editRevision;
    const WritingDocument started = *m_currentDocument;
    // The completion runs only while this library stands: the panel's task ends with it.
    saveDocumentAs(started, [this, revision, started](SaveResult result) {
        if (!result) {
            if (!result.error().isCancellation())
                showErrorMessage(QStringLiteral("Failed to save document: ") + result.error().description());
            return;
        }
        // Another document opened meanwhile: the saved one's records are already updated.
        if (!m_currentDocument || m_currentDocument->id != result->id)
            return;
        // A copy leaves the open document on its own file, with its unsaved edits still to save.
        if (result->originalFileBookmark == started.originalFileBookmark && result->title == started.title)
            return;
        if (m_editRevision != revision) {
            applyPersistenceMetadata(*result, started);
            setHasUnsavedChanges(true);
            setSaveStatus(SaveStatus::unsaved);
            return;
        }
        setCurrentDocument(*result);
        m_lastPersistedRevision = m_hasPersistedRevision ? std::max(m_lastPersistedRevision, revision) : revision;
        m_hasPersistedRevision = true;
        setHasUnsavedChanges(false);
        setSaveStatus(SaveStatus::saved);
        resetSaveStatusAfterSaveAs();
    });
}

QCoro::Task<void> DocumentManager::resetSaveStatusAfterSaveAs()
{
    co_await m_scope(m_clock->sleep(2s));
    // Edits made meanwhile keep showing as unsaved.
    if (!m_hasUnsavedChanges)
        setSaveStatus(SaveStatus::idle);
}

} // namespace mirefell
