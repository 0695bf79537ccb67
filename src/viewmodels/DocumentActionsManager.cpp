/*
 * Gives row menus the wording and icons for each document action and carries the actions out
 * through the library. Rename, removal and deletion take two steps: a request method stores the
 * document in m_selectedDocument and raises a dialog flag, then a completion method acts on that
 * stored document and clears it. Duplicating and opening a separate window act on their argument
 * at once and leave the selection alone. The completions do not touch the dialog flags; those
 * change through the setShow… setters. Views learn of changes through the one signal stateChanged
 * and read the getters again.
 */
#include "viewmodels/DocumentActionsManager.h"

#include "platform/Uuid.h"
#include "services/CommandCenter.h"
#include "services/CommandNames.h"
#include "services/library/DocumentManager.h"
#include "services/assets/WorkspaceAssetStore.h"
#include "services/library/BookRecordsDeletion.h"

#include <QCoreApplication>

namespace mirefell {

namespace documentaction {

// The switch has no default, so a compiler can warn when a new enumerator lacks a case. The id is
// not always the enumerator's name: deleteDocument answers "delete".
QString id(DocumentAction action)
{
    switch (action) {
    case DocumentAction::rename: return QStringLiteral("rename");
    case DocumentAction::duplicate: return QStringLiteral("duplicate");
    case DocumentAction::stopTracking: return QStringLiteral("stopTracking");
    case DocumentAction::deleteDocument: return QStringLiteral("delete");
    }
    return {};
}

QString title(DocumentAction action)
{
    const char* text = "";
    switch (action) {
    case DocumentAction::rename: text = "Rename"; break;
    case DocumentAction::duplicate: text = "Duplicate"; break;
    case DocumentAction::stopTracking: text = "Remove from App"; break;
    case DocumentAction::deleteDocument: text = "Delete"; break;
    }
    // The text chosen above is the lookup key, so changing an English string here also changes the
    // key its translations are found under.
    return QCoreApplication::translate("DocumentAction", text);
}

QString icon(DocumentAction action)
{
    switch (action) {
    case DocumentAction::rename: return QStringLiteral("pencil");
    case DocumentAction::duplicate: return QStringLiteral("doc.on.doc");
    case DocumentAction::stopTracking: return QStringLiteral("xmark.circle");
    case DocumentAction::deleteDocument: return QStringLiteral("trash");
    }
    return {};
}

bool isDestructive(DocumentAction action)
{
    // stopTracking is not counted as destructive because it keeps the file.
    return action == DocumentAction::deleteDocument;
}

QString description(DocumentAction action)
{
    const char* text = "";
    switch (action) {
    case DocumentAction::rename: text = "Change document title"; break;
    case DocumentAction::duplicate: text = "Create a copy of this document"; break;
    case DocumentAction::stopTracking: text = "Remove from list but keep the file"; break;
    case DocumentAction::deleteDocument: text = "Permanently delete document"; break;
    }
    return QCoreApplication::translate("DocumentAction", text);
}

} // namespace documentaction

// `assets` is kept as a reference and must outlive this object. `documentManager` and `commands`
// may be null, and their users check for that.
DocumentActionsManager::DocumentActionsManager(DocumentManager* documentManager, const WorkspaceAssetStore& assets,
                                               CommandCenter* commands, QObject* parent)
    : QObject(parent), m_documentManager(documentManager), m_commands(commands),
      m_assets(assets)
{
}

void DocumentActionsManager::setShowRenameSheet(bool shown)
{
    // Setting the value already held emits nothing, so a view that writes the flag back in
    // response to stateChanged does not start a loop.
    if (m_showRenameSheet != shown) {
        m_showRenameSheet = shown;
        emit stateChanged();
    }
}

void DocumentActionsManager::setShowDeleteConfirmation(bool shown)
{
    if (m_showDeleteConfirmation != shown) {
        m_showDeleteConfirmation = shown;
        emit stateChanged();
    }
}

void DocumentActionsManager::setShowStopTrackingConfirmation(bool shown)
{
    if (m_showStopTrackingConfirmation != shown) {
        m_showStopTrackingConfirmation = shown;
        emit stateChanged();
    }
}

void DocumentActionsManager::rename(const WritingDocument& document)
{
    // The document is stored before the flag goes up, so a listener that sees the sheet flag
    // raised also finds the document. The separate stateChanged matters when the flag is already
    // up: the setter would then stay silent although the document has changed.
    m_selectedDocument = document;
    emit stateChanged();
    setShowRenameSheet(true);
}

void DocumentActionsManager::confirmRename(const QString& newTitle)
{
    if (!m_selectedDocument || !m_documentManager)
        return;
    // The selection is passed by dereferencing, so it may be cleared only after this call. Without
    // a selection the method returns early, which makes a second confirmation do nothing.
    m_documentManager->renameDocument(*m_selectedDocument, newTitle);
    m_selectedDocument.reset();
    emit stateChanged();
}

void DocumentActionsManager::duplicate(const WritingDocument& document)
{
    if (!m_documentManager)
        return;
    // The library writes the copy in the background and lists it once it is on disk.
    [](DocumentManager* manager, WritingDocument source) -> QCoro::Task<void> {
        // The manager and the document are parameters rather than captures: a coroutine copies its
        // parameters into its own frame, while captures would vanish with this temporary lambda.
        // The dropped outer task keeps running by itself.
        QCoro::Task<std::optional<WritingDocument>> task = manager->duplicateDocument(std::move(source));
        co_await std::move(task);
    }(m_documentManager, document);
}

void DocumentActionsManager::confirmStopTracking(const WritingDocument& document)
{
    m_selectedDocument = document;
    emit stateChanged();
    setShowStopTrackingConfirmation(true);
}

void DocumentActionsManager::stopTracking()
{
    if (!m_selectedDocument || !m_documentManager)
        return;
    [](DocumentManager* manager, WritingDocument document) -> QCoro::Task<void> {
        QCoro::Task<bool> task = manager->stopTrackingDocument(std::move(document));
        co_await std::move(task);
    }(m_documentManager, *m_selectedDocument);
    // Clearing the selection while the removal may still be running is possible because the
    // coroutine holds its own copy. stateChanged therefore says that the selection is gone, not
    // that the removal has finished.
    m_selectedDocument.reset();
    emit stateChanged();
}

void DocumentActionsManager::confirmDelete(const WritingDocument& document)
{
    m_selectedDocument = document;
    emit stateChanged();
    setShowDeleteConfirmation(true);
}

bool DocumentActionsManager::deleteSelected()
{
    if (!m_selectedDocument || !m_documentManager)
        return false;
    // Copied first, because the reset below destroys the stored document while its id is still
    // needed for the records. The selection is cleared whatever the outcome, so another attempt
    // has to begin with confirmDelete().
    const WritingDocument document = *m_selectedDocument;
    m_selectedDocument.reset();
    emit stateChanged();
    store::ModelContext* context = m_modelContext;
    // The document goes before its records: if the library declines, the records are left
    // untouched.
    if (!m_documentManager->removeRecentDocument(document))
        return false;
    if (!context)
        return true;
    // Every record of the book goes in one store transaction; a failure is shown, never ignored.
    const WorkspaceAssetStore& assets = m_assets;
    if (auto deleted = deleteBookRecords(*context, Uuid::canonical(document.id),
                                         [&assets](const WorkspaceAsset& asset) { assets.deleteFiles(asset); });
        !deleted) {
        m_documentManager->showErrorMessage(tr("The document was deleted, but its story records could not be removed: ")
                                   + deleted.error());
        // False here does not mean the document still exists: it is gone, and just the removal of
        // its records failed.
        return false;
    }
    return true;
}

void DocumentActionsManager::openInPopOut(const WritingDocument& document)
{
    // The shared command center stands in when the constructor was given none. The document
    // travels as its canonical id and title, not as the object.
    CommandCenter& commands = m_commands ? *m_commands : CommandCenter::shared();
    commands.post(QString(CommandNames::openDocumentInPopOutWindow), QVariant(),
                  QVariantMap{{QStringLiteral("documentID"), Uuid::canonical(document.id)},
                              {QStringLiteral("preferredTitle"), document.title}});
}

} // namespace mirefell
