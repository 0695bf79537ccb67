// What the asset browser does at the author's request: its alerts, importing and replacing
// files, deleting an asset, editing its details, and opening its file (downloading it first
// when it is not on this computer).

#include "views/workspace/WorkspaceAssetBrowserView.h"

#include "models/workspace/WorkspaceAsset.h"
#include "platform/store/ModelContext.h"
#include "services/story/StoreRollback.h"
#include "views/workspace/WorkspaceAssetEditorSheet.h"

#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardPaths>
#include <QUrl>
#include <QUuid>

#include <qcoro/qcorotimer.h>

#include <chrono>

namespace mirefell {

namespace {

// The author's Documents folder, or the home folder when there is none.
QString assetPanelStartFolder()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // writableLocation() names a folder without creating it, so its existence is checked too. The
    // empty test has to come first: a QDir made from an empty string stands for the current
    // directory, which exists, and the panel would then start there.
    return !documents.isEmpty() && QDir(documents).exists() ? documents : QDir::homePath();
}

} // namespace

// Shows a message in the alert kept in `box`, creating it on first need. `box` and `state` refer
// to members of the browser: the alert's end clears both through pointers, so neither may be a
// local variable of the caller. `state` may be null, as for the missing-file alert.
void WorkspaceAssetBrowserView::showAlert(QMessageBox*& box, const QString& title, const QString& message,
                                          std::optional<QString>* state, const QString& name)
{
    if (state)
        *state = message;
    if (box) {
        // A later message replaces one not yet dismissed.
        box->setText(message);
        return;
    }
    box = new QMessageBox(QMessageBox::Warning, title, message, QMessageBox::NoButton, this);
    box->setObjectName(name);
    box->setWindowModality(Qt::WindowModal);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->addButton(tr("OK"), QMessageBox::AcceptRole);
    // Taking the address of a reference yields the address of the member it refers to, so the
    // lambda can still reach it after this call has returned.
    QMessageBox** slot = &box;
    connect(box, &QDialog::finished, this, [slot, state] {
        if (state)
            state->reset();
        *slot = nullptr;
    });
    // open() returns at once instead of waiting for an answer as exec() would, so callers such as
    // the import loop go on while the alert is still up.
    box->open();
}

void WorkspaceAssetBrowserView::setImportError(const QString& message)
{
    showAlert(m_importAlert, tr("Asset Import Failed"), message, &m_importError, QStringLiteral("assetImportFailedAlert"));
}

void WorkspaceAssetBrowserView::setMissingFile(const QString& message)
{
    showAlert(m_missingAlert, tr("Asset File Missing"), message, nullptr, QStringLiteral("assetFileMissingAlert"));
}

void WorkspaceAssetBrowserView::showPurposeInfo()
{
    if (m_purposeAlert)
        return;
    m_purposeAlert = new QMessageBox(
        QMessageBox::Information, tr("What Assets Do"),
        tr("Assets are a workspace-side reference library. Use them to keep covers, maps, character art, research PDFs, "
           "mood images, and other supporting files beside a manuscript or series.")
            + QStringLiteral("\n\n")
            + tr("Assets help with organization, notes, thumbnails, opening, sharing, and backup/export. Their original "
                 "files and workspace details sync through the Cloud Folder when it is available. They are not added "
                 "to manuscript export, AI context, or automatically linked to characters, chapters, scenes, or "
                 "worldbuilding entries."),
        QMessageBox::NoButton, this);
    m_purposeAlert->setObjectName(QStringLiteral("whatAssetsDoAlert"));
    m_purposeAlert->setWindowModality(Qt::WindowModal);
    m_purposeAlert->setAttribute(Qt::WA_DeleteOnClose);
    m_purposeAlert->addButton(tr("OK"), QMessageBox::AcceptRole);
    connect(m_purposeAlert, &QDialog::finished, this, [this] { m_purposeAlert = nullptr; });
    m_purposeAlert->open();
}

// ---- import and deletion ----------------------------------------------------------------------

void WorkspaceAssetBrowserView::setImporting(bool importing)
{
    // The flag is stored besides the button states because refresh() sets the buttons and the
    // progress row from it again; a refresh in the middle of an import then keeps them disabled.
    m_importing = importing;
    m_addAsset->setEnabled(!importing);
    m_addFirstAsset->setEnabled(!importing);
    m_progress->setVisible(importing);
}

void WorkspaceAssetBrowserView::presentAssetImporter()
{
    if (m_importing || m_importer)
        return;
    m_importer = new QFileDialog(this, tr("Add Workspace Assets"));
    m_importer->setObjectName(QStringLiteral("addWorkspaceAssetsPanel"));
    m_importer->setAttribute(Qt::WA_DeleteOnClose);
    m_importer->setFileMode(QFileDialog::ExistingFiles);
    m_importer->setAcceptMode(QFileDialog::AcceptOpen);
    m_importer->setLabelText(QFileDialog::Accept, tr("Add"));
    // The panel opens where the author keeps files, never in whatever folder the process was
    // started from.
    m_importer->setDirectory(assetPanelStartFolder());
    // Images, PDFs, text, RTF, HTML and any other file.
    m_importer->setNameFilter(tr("All Files (*)"));
    m_importer->setWindowModality(Qt::WindowModal);
    connect(m_importer, &QFileDialog::filesSelected, this, [this](const QStringList& files) {
        if (!files.isEmpty())
            importAssetURLs(files);
    });
    // Cleared without comparing pointers, unlike the replacement panel: the test at the top keeps
    // a second panel from being made while this one exists.
    connect(m_importer, &QObject::destroyed, this, [this] { m_importer = nullptr; });
    m_importer->open();
}

// Takes the list by value because a coroutine outlives the call that started it: after the first
// co_await the caller's list may be gone, while this copy lives in the coroutine's own frame. One
// file that fails is reported and the loop goes on with the next.
QCoro::Task<void> WorkspaceAssetBrowserView::importAssetURLs(QStringList paths)
{
    if (paths.isEmpty())
        co_return;
    setImporting(true);
    for (const QString& path : paths) {
        // Asked for anew per file, after the record before it was inserted. With 4 as the highest
        // order in the scope, two files get 5 and 6; if the first fails to import, the second gets
        // 5.
        const double sortOrder = nextSortOrder();
        auto imported = co_await m_scope(m_store.importAsset(path, m_assetScope, m_documentId, m_seriesId, std::nullopt, sortOrder));
        if (!imported) {
            setImportError(imported.error().description());
            continue;
        }
        story::StoreRollback rollback(m_context);
        rollback.inserted(m_context.insert(std::move(imported->asset)));
        // A refused save takes the unsaved record out of the context; the copied file and its
        // thumbnail stay where they are, as every copied file does.
        if (auto saved = rollback.save(); !saved)
            setImportError(saved.error().description());
    }
    setImporting(false);
    refresh();
}

// Only asks; deletePendingAsset() does the work once the destructive button is clicked. A request
// made while another is open takes its place.
void WorkspaceAssetBrowserView::requestDeletion(WorkspaceAsset* asset)
{
    if (!asset)
        return;
    // reject() runs the old dialog's finished handler at once, which sets m_pendingDeletion to
    // null. It therefore has to come before the new asset is stored, or the new dialog would have
    // nothing to delete.
    if (m_deletionDialog)
        m_deletionDialog->reject();
    m_pendingDeletion = asset;
    m_deletionDialog = new QMessageBox(QMessageBox::Warning, tr("Delete Asset"),
                                       asset->title()
                                           + tr(" will be removed from this workspace and deleted from synced asset storage "
                                                "on every device."),
                                       QMessageBox::NoButton, this);
    m_deletionDialog->setObjectName(QStringLiteral("deleteAssetConfirmation"));
    m_deletionDialog->setWindowModality(Qt::WindowModal);
    m_deletionDialog->setAttribute(Qt::WA_DeleteOnClose);
    QPushButton* destroy = m_deletionDialog->addButton(tr("Delete Asset"), QMessageBox::DestructiveRole);
    destroy->setObjectName(QStringLiteral("confirmDeleteAsset"));
    QPushButton* cancel = m_deletionDialog->addButton(tr("Cancel"), QMessageBox::RejectRole);
    cancel->setObjectName(QStringLiteral("cancelDeleteAsset"));
    m_deletionDialog->setDefaultButton(cancel);
    QMessageBox* dialog = m_deletionDialog;
    connect(dialog, &QDialog::finished, this, [this, dialog, destroy] {
        // The clicked button is compared instead of the result code, so a close by Escape, by the
        // window's frame or by reject() from code counts as a refusal.
        const bool confirmed = dialog->clickedButton() == destroy;
        if (m_deletionDialog == dialog)
            m_deletionDialog = nullptr;
        if (confirmed)
            deletePendingAsset();
        else
            m_pendingDeletion = nullptr;
    });
    m_deletionDialog->open();
}

void WorkspaceAssetBrowserView::deletePendingAsset()
{
    WorkspaceAsset* asset = m_pendingDeletion;
    if (!asset)
        return;
    // The files go first: when they cannot be removed the record stays and the author can retry.
    if (auto removed = m_store.deleteFilesOrThrow(*asset); !removed) {
        setImportError(tr("Failed to delete the asset file: ") + removed.error().description());
        m_pendingDeletion = nullptr;
        return;
    }
    m_context.remove(asset);
    if (auto saved = m_context.save(); !saved)
        setImportError(tr("Failed to delete asset: ") + saved.error().description());
    m_pendingDeletion = nullptr;
    refresh();
}

// ---- editing ----------------------------------------------------------------------------------

void WorkspaceAssetBrowserView::edit(WorkspaceAsset* asset)
{
    if (!asset)
        return;
    if (m_editor)
        m_editor->reject();
    m_editor = new WorkspaceAssetEditorSheet(
        *asset,
        [this](WorkspaceAsset& edited, WorkspaceAssetKind kind, const QString& title, const QString& notes) {
            edited.update(kind, title, notes);
            saveChanges();
        },
        this);
    m_editor->setAttribute(Qt::WA_DeleteOnClose);
    m_editor->setProperty("requestID", QUuid::createUuid().toString());
    WorkspaceAssetEditorSheet* sheet = m_editor;
    connect(sheet, &QDialog::finished, this, [this, sheet] {
        if (m_editor == sheet)
            m_editor = nullptr;
    });
    m_editor->open();
}

void WorkspaceAssetBrowserView::saveChanges()
{
    if (auto saved = m_context.save(); !saved)
        setImportError(tr("Failed to save asset changes: ") + saved.error().description());
    refresh();
}

// ---- opening, downloads and recovery ---------------------------------------------------------

void WorkspaceAssetBrowserView::openFile(WorkspaceAsset& asset)
{
    const QString path = m_store.fileURL(asset);
    // A synced folder can deliver a program, a script or a desktop entry; the system's handler
    // might run it, so such a file is never handed over.
    if (WorkspaceAssetStore::isRefusedForOpening(path)) {
        setImportError(asset.title()
                       + tr(" was not opened because it is a program, script or desktop entry that could run on this "
                            "computer."));
        return;
    }
    // fromLocalFile() keeps characters such as # and ? part of the file name; parsed as a plain
    // URL string they would start a fragment or a query.
    QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

void WorkspaceAssetBrowserView::open(WorkspaceAsset* asset)
{
    if (!asset)
        return;
    // Brings the card up to date first if the file's state has changed since it was drawn. The
    // switch then asks the store, not cardAvailability(), so an asset in the downloading set whose
    // file has arrived meanwhile opens at once.
    recheckAvailability(*asset);
    switch (m_store.availability(*asset)) {
    case WorkspaceAssetAvailability::downloading:
    case WorkspaceAssetAvailability::unavailable:
        downloadAndOpen(asset);
        return;
    case WorkspaceAssetAvailability::missing:
        setMissingFile(asset->title() + tr(" is still listed in this workspace, but its local file is missing from this device."));
        return;
    case WorkspaceAssetAvailability::available:
        openFile(*asset);
        return;
    }
}

QCoro::Task<void> WorkspaceAssetBrowserView::downloadAndOpen(WorkspaceAsset* asset)
{
    // Id and title are copied before the first wait: the asset can be deleted during it, and
    // finishDownload() still needs the id to clear the set.
    const QString id = asset->id();
    // Every open starts a wait of its own, also while another runs for the same asset; the
    // first to end takes the asset out of the downloading set while the other goes on polling.
    m_downloading.insert(id);
    refresh();
    const QString title = asset->title();
    if (auto requested = m_store.requestDownload(*asset); !requested) {
        if (requested.error().kind == WorkspaceAssetStoreError::Kind::failedToResolveFile)
            setImportError(title + tr(" has not arrived from the Cloud Folder yet. Try again shortly, or use Recover or "
                                      "Replace File if it remains unavailable."));
        else
            setImportError(tr("Could not download ") + title + QStringLiteral(": ") + requested.error().description());
        finishDownload(id);
        co_return;
    }
    // Sleeps first, then looks, at most 20 times: an interval of 500 ms would end the wait after
    // about 10 seconds. Running out does not mean that the download failed; it may still finish
    // later, and the message says to open the asset again then.
    for (int check = 0; check < 20; ++check) {
        co_await m_scope(QCoro::sleepFor(std::chrono::milliseconds(m_pollInterval)));
        // Asked after each sleep, before the store sees the asset, since the record may have been
        // deleted meanwhile. A deleted asset ends the wait without a message.
        if (asset->isDeleted())
            break;
        if (m_store.availability(*asset) == WorkspaceAssetAvailability::available) {
            openFile(*asset);
            finishDownload(id);
            co_return;
        }
    }
    if (!asset->isDeleted())
        setImportError(title + tr(" is still downloading from the Cloud Folder. Try opening it again when the download finishes."));
    finishDownload(id);
}

void WorkspaceAssetBrowserView::finishDownload(const QString& assetID)
{
    // The id goes out before the refresh, because cardAvailability() reports downloading for as
    // long as it is in the set.
    m_downloading.remove(assetID);
    raiseAvailabilityRefresh();
}

void WorkspaceAssetBrowserView::presentReplacementImporter(WorkspaceAsset* asset)
{
    if (!asset)
        return;
    if (m_replacementPanel)
        m_replacementPanel->reject();
    m_replacementPanel = new QFileDialog(this, tr("Recover Workspace Asset"));
    m_replacementPanel->setObjectName(QStringLiteral("recoverWorkspaceAssetPanel"));
    m_replacementPanel->setAttribute(Qt::WA_DeleteOnClose);
    m_replacementPanel->setFileMode(QFileDialog::ExistingFile);
    m_replacementPanel->setAcceptMode(QFileDialog::AcceptOpen);
    m_replacementPanel->setLabelText(QFileDialog::Accept, tr("Use File"));
    m_replacementPanel->setDirectory(assetPanelStartFolder());
    m_replacementPanel->setNameFilter(tr("All Files (*)"));
    m_replacementPanel->setWindowModality(Qt::WindowModal);
    QFileDialog* panel = m_replacementPanel;
    connect(panel, &QFileDialog::fileSelected, this, [this, asset](const QString& file) {
        if (!file.isEmpty())
            replaceFile(asset, file);
    });
    // reject() only closes the old panel; WA_DeleteOnClose destroys it later, from the event loop.
    // Its destroyed signal can thus arrive when m_replacementPanel already holds the next panel,
    // and the comparison keeps that pointer from being cleared.
    connect(panel, &QObject::destroyed, this, [this, panel] {
        if (m_replacementPanel == panel)
            m_replacementPanel = nullptr;
    });
    panel->open();
}

// Puts a new file behind an existing record, leaving its title and notes alone. `path` is a copy
// for the same reason as the list in importAssetURLs().
QCoro::Task<void> WorkspaceAssetBrowserView::replaceFile(WorkspaceAsset* asset, QString path)
{
    const QString title = asset->title();
    auto replaced = co_await m_scope(m_store.replaceFile(*asset, path));
    if (!replaced) {
        setImportError(tr("Failed to recover ") + title + QStringLiteral(": ") + replaced.error().description());
        co_return;
    }
    if (asset->isDeleted())
        co_return;
    // The fields that describe the file change together, so name, type, size and thumbnail keep
    // describing the same file. The new updatedAt also alters the card's thumbnail key and moves
    // the asset ahead of older ones with the same sort order.
    asset->originalFilename = replaced->originalFilename;
    asset->contentTypeIdentifier = replaced->contentTypeIdentifier;
    asset->byteCount = replaced->byteCount;
    asset->thumbnailRelativePath = std::optional<QString>(replaced->thumbnailRelativePath);
    asset->updatedAt = QDateTime::currentDateTimeUtc();
    if (auto saved = m_context.save(); !saved) {
        setImportError(tr("Failed to recover ") + title + QStringLiteral(": ") + saved.error().description());
        refresh();
        co_return;
    }
    // Moves the refresh counter as well, which a plain refresh() does not, so cards read their
    // thumbnails again even if the new one was written to the old path.
    raiseAvailabilityRefresh();
}

} // namespace mirefell
