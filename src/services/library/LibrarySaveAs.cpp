#include "services/library/LibrarySaveAs.h"

#include "models/writing/DocumentCodec.h"
#include "platform/Logging.h"
#include "services/library/DocumentEntry.h"
#include "services/library/DocumentWriter.h"
#include "services/library/LibraryDocumentContent.h"
#include "services/library/LibraryCatalogStore.h"
#include "services/library/LibraryCloudFolder.h"
#include "services/library/LibraryFiles.h"
#include "services/library/LibraryStorageFolders.h"
#include "services/library/RevisionRestorer.h"

#include <QDir>
#include <QFileInfo>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

namespace mirefell {

Q_DECLARE_LOGGING_CATEGORY(lcDocumentLibrary)

LibrarySaveAs::LibrarySaveAs(Collaborators collaborators) : m_with(collaborators) {}

LibrarySaveAs::PanelRequest LibrarySaveAs::panelRequest(const WritingDocument& document,
                                                                        bool showsSwitchToggle)
{
    // The name and type follow the document's own format; the bytes are those of its saved
    // format, so a .doc document is offered as "<title>.doc" and written as RTF text, which Word
    // and LibreOffice read, and which this library reads back as the same .doc document.
    const DocumentFormat format = document.originalFormat;
    PanelRequest request;
    request.fileExtension = fileExtension(format);
    request.suggestedName = document.title + u'.' + request.fileExtension;
    request.contentType = utType(format);
    request.showsSwitchToggle = showsSwitchToggle;
    return request;
}

void LibrarySaveAs::saveDocumentAs(const WritingDocument& document, Completion completion)
{
    runPanel(document, std::move(completion)); // runs on; its state lives in the coroutine frame
}

QCoro::Task<void> LibrarySaveAs::runPanel(WritingDocument document, Completion completion)
{
    // A document deleted on another device is only ever copied: it gets no toggle.
    const bool offersSwitch = !m_with.cloud.isDeletedInCloud(document.id);
    if (!m_panel) {
        qCWarning(lcDocumentLibrary) << "Save As has no panel to show";
        co_return;
    }
    const Panel panel = m_panel;
    const auto choice = co_await m_scope(panel(panelRequest(document, offersSwitch)));
    if (!choice || choice->path.isEmpty())
        co_return;
    auto result = co_await m_scope(
        saveDocumentToChosenFile(std::move(document), choice->path, offersSwitch && choice->switchToNewFile));
    if (completion)
        completion(std::move(result));
}

bool LibrarySaveAs::isInsideLibraryStorage(const QString& path) const
{
    const QString target = QFileInfo(path).absolutePath();
    QStringList folders{m_with.folders.localDocumentsDirectory()};
    if (const auto cloud = m_with.folders.cloudDocumentsDirectory())
        folders << *cloud;
    if (const auto metadata = m_with.folders.cloudMetadataDirectory())
        folders << *metadata;
    for (const QString& folder : folders) {
        const QString a = QFileInfo(folder).canonicalFilePath();
        const QString b = QFileInfo(target).canonicalFilePath();
        if (!a.isEmpty() && a == b)
            return true;
    }
    return false;
}

QCoro::Task<LibrarySaveAs::SaveResult> LibrarySaveAs::saveDocumentToChosenFile(WritingDocument document, QString path,
                                                                             bool switchToNewFile)
{
    const QUuid id = document.id;
    const auto underRestore = [&] { return m_with.entries.isRestoreInProgress(id); };
    if (underRestore())
        co_return Unexpected(LibraryError::historyChanged());
    // A listed entry may not have its text read yet: a copy of it must hold the text, never
    // an empty document.
    if (!document.isContentLoaded()) {
        auto loaded = m_with.catalog.documentWithContent(document);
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

    // The bytes and the editor payload of the new file's revision, both from one copy of the text.
    // Either failing ends the Save As before anything is written: the document stays open and
    // unsaved, so no words are at stake.
    using Encoded = Expected<std::pair<QByteArray, std::optional<RevisionSnapshotStore::EditorPayload>>, LibraryError>;
    WritingDocument encoder = document;
    encoder.originalFormat = document.savedFormat();
    QFuture<Encoded> encoding = QtConcurrent::run([encoder, encodePackage = m_with.encodePackage]() -> Encoded {
        auto bytes = encoder.serializeContent(encoder.content);
        if (!bytes)
            return Unexpected(LibraryError::fromFormat(bytes.error()));
        auto payload = RevisionSnapshotStore::EditorPayload::capture(encoder.content, encoder.originalFormat,
                                                                     encodePackage);
        if (!payload)
            return Unexpected(LibraryError::fromFormat(payload.error()));
        return std::pair(std::move(*bytes), std::move(*payload));
    });
    Encoded both = co_await m_scope(encoding);
    if (!both)
        co_return Unexpected(both.error());
    const QByteArray& encoded = both->first;
    // A save of the document still in flight finishes first, so it cannot put the old file
    // back into the records after the switch.
    co_await m_scope(m_with.writer.drainSaves(id));
    // A restore may have begun while the bytes were made; nothing is written then.
    if (underRestore())
        co_return Unexpected(LibraryError::historyChanged());
    if (auto written = m_with.files.write(encoded, path); !written)
        co_return Unexpected(written.error());

    if (!switchToNewFile || m_with.entries.isDeleted(id) || m_with.cloud.isDeletedInCloud(id))
        co_return document; // a copy: neither the document nor the lists change

    // Bookmarks are plain absolute paths here.
    const QString absolute = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    WritingDocument switched = document;
    switched.originalFileBookmark = absolute.toUtf8();
    switched.originalFileURL = QUrl::fromLocalFile(absolute);
    switched.title = documentcodec::titleFromFileName(absolute);
    // The format stays: a .doc document's file holds RTF text, and is read back so.

    m_with.catalog.editRecent(id, [&switched](WritingDocument& recent) { recent = switched; });
    m_with.entries.setAwaitingFirstSave(id, false);
    m_with.entries.setLoadedContentHash(id, LibraryFiles::contentHash(encoded));
    m_with.revisions.recordRevision(switched, encoded, both->second);
    m_with.catalog.upsertDocumentCatalog(switched, true);
    m_with.catalog.saveRecentDocumentsMetadata();
    // The lists follow the new file at once: after a stop they still point at it.
    m_with.catalog.storeListsNow(false);
    co_return switched;
}

} // namespace mirefell
