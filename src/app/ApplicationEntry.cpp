/*
 * Turns launch requests, a menu command and pending navigation into actions on the document
 * library and the main window. A launch request runs as a coroutine that either captures a note
 * and stops there, or opens a manuscript and then the given files one after the other, and answers
 * with a small JSON object. A file becomes either an import or the opening of a document the
 * library already holds. Navigation requests wait in a shared object, from which they are taken
 * once and cleared before they are carried out. Dialogs are opened without blocking, so their
 * results arrive later through signals or a callback.
 */
#include "app/ApplicationEntry.h"

#include "app/ApplicationDelegate.h"
#include "app/CaptureNoteDialog.h"
#include "app/MainWindow.h"
#include "app/MenuCommands.h"
#include "app/StoreSetup.h"
#include "platform/Uuid.h"
#include "services/CommandCenter.h"
#include "services/library/DocumentManager.h"
#include "services/shortcuts/WritingShortcuts.h"
#include "viewmodels/FileImportEntry.h"
#include "viewmodels/MainWindowState.h"

#include <QAction>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QMainWindow>
#include <QMenu>
#include <QMessageBox>
#include <QStandardPaths>

namespace mirefell {

namespace {

// The "message" key is left out when there is no text: answer(false) gives {"ok": false} alone, so
// a reader of the reply must not rely on the key being there.
QJsonObject answer(bool ok, const QString& message = {})
{
    QJsonObject object{{QStringLiteral("ok"), ok}};
    if (!message.isEmpty())
        object.insert(QStringLiteral("message"), message);
    return object;
}

} // namespace

ApplicationEntry::ApplicationEntry(DocumentManager& library, store::ModelContainer& container, QMainWindow& window,
                                   ApplicationDelegate& delegate, QObject* parent)
    : QObject(parent),
      m_library(library),
      m_container(container),
      m_window(window),
      m_delegate(delegate),
      m_import(new FileImportEntry(library, CommandCenter::shared(), this))
{
    // The alert is opened without waiting for it, so it lives on the heap and deletes itself when
    // closed; it blocks only the main window, and other windows stay usable.
    connect(m_import, &FileImportEntry::importFailed, this, [this](const QString& message) {
        auto* alert = new QMessageBox(QMessageBox::Warning, tr("Import Error"), message, QMessageBox::Ok, &m_window);
        alert->setAttribute(Qt::WA_DeleteOnClose);
        alert->setWindowModality(Qt::WindowModal);
        alert->open();
    });
    // A degraded store is announced by a notification; the window tells the author.
    for (const char* name : {databaseFallbackToInMemory, databaseFallbackToLocalOnly})
        CommandCenter::shared().observe(QString::fromLatin1(name), this, [this](const CommandNotification& n) {
            // Only an error that arrives as a string is passed on. With any other type, or none,
            // the text is empty and the notification's name alone decides what the warning says.
            const QVariant error = n.value(QStringLiteral("error"));
            const QString text = error.typeId() == QMetaType::QString ? error.toString() : QString();
            showDatabaseWarning(&m_window, databaseWarningMessage(n.name, text));
        });
    connect(&WritingShortcutNavigation::shared(), &WritingShortcutNavigation::pendingChanged, this,
            &ApplicationEntry::takePendingNavigation);
    installMenuItems();
    // A request made before the window was there is carried out now.
    takePendingNavigation();
}

ApplicationEntry::~ApplicationEntry() = default;

void ApplicationEntry::installMenuItems()
{
    QMenu* file = MenuCommands::ensureTopLevelMenu(m_window, MenuCommands::fileMenuName, tr("&File"));
    m_openDocument = new QAction(tr("Open Document..."), file);
    m_openDocument->setObjectName(QStringLiteral("openDocumentAction"));
    m_openDocument->setShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+O")));
    connect(m_openDocument, &QAction::triggered, this, &ApplicationEntry::showImportDialog);
    // After the New items, before the divider above saving.
    QAction* before = nullptr;
    // The action goes in front of the first separator. In a menu without one, `before` stays null
    // and insertAction appends the action at the end.
    for (QAction* a : file->actions()) {
        if (a->isSeparator()) {
            before = a;
            break;
        }
    }
    file->insertAction(before, m_openDocument);
}

void ApplicationEntry::showImportDialog()
{
    // One file at a time: while a chosen file is still being read, a new request is ignored.
    if (m_import->isReading())
        return;
    auto* dialog = new QFileDialog(&m_window, tr("Open Document"),
                                   QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation),
                                   FileImportEntry::fileDialogFilter());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    // A cancelled dialog also reaches the import, with an empty list. The dialog is still alive
    // here, because deletion on close is deferred until control returns to the event loop.
    connect(dialog, &QFileDialog::finished, this, [this, dialog](int result) {
        const QStringList files = result == QDialog::Accepted ? dialog->selectedFiles() : QStringList();
        m_import->handleFileImport(files);
    });
    dialog->open();
}

void ApplicationEntry::handle(const CommandLineRequest& request, Reply reply)
{
    handleRequest(request, std::move(reply));
}

// Both parameters are taken by value because the coroutine may be suspended while a document is
// saved or a file is read, after the caller's objects are gone. `respond` may refer to `reply`
// since both live in the coroutine's frame. Each way out answers once, just before it returns.
QCoro::Task<> ApplicationEntry::handleRequest(CommandLineRequest request, Reply reply)
{
    // A request that arrives while the catalog is still loading finds every document.
    m_library.ensureCatalogLoaded();
    const auto respond = [&reply](const QJsonObject& object) {
        if (reply)
            reply(object);
    };
    // An optional text has three meanings here: absent means not requested, empty means the author
    // is asked in a dialog, and a filled one is carried out directly. A capture ends the request,
    // so a manuscript or files in the same request are not opened. With an empty text the answer
    // says that the dialog was shown, not that a note was saved.
    if (request.captureNote) {
        if (request.captureNote->isEmpty()) {
            m_delegate.reopenMainWindow();
            showCaptureDialog(request.manuscript);
            respond(answer(true));
        } else {
            respond(captureWithoutWindow(m_library, m_container, request));
        }
        co_return;
    }
    m_delegate.reopenMainWindow();
    if (request.openManuscript) {
        if (request.openManuscript->isEmpty()) {
            chooseManuscriptToOpen();
        } else {
            // A manuscript that cannot be found or opened ends the request with its reason, before
            // any of the files is touched.
            const auto manuscript = WritingShortcuts::resolve(m_library, *request.openManuscript);
            if (!manuscript) {
                respond(answer(false, manuscript.error().description()));
                co_return;
            }
            const auto opened = WritingShortcuts::openManuscript(m_library, *manuscript,
                                                                 WritingShortcutNavigation::shared());
            if (!opened) {
                respond(answer(false, opened.error().description()));
                co_return;
            }
        }
    }
    bool allOpened = true;
    for (const QString& path : request.files) {
        auto opening = openFile(path);
        // The await stands left of && so that a failure does not skip the remaining files. If the
        // second of three files fails, allOpened goes true, false, false, yet the third is still
        // opened. The other way round, the third would never be tried.
        allOpened = co_await m_scope(std::move(opening)) && allOpened;
    }
    respond(answer(allOpened));
}

// The target is the named manuscript, else the open document, else the first in the catalog. A
// name that does not resolve is an error and never falls back to another manuscript, so a note
// cannot land in the wrong one. request.captureNote must hold a value, as it is read without a
// check.
QJsonObject ApplicationEntry::captureWithoutWindow(DocumentManager& library, store::ModelContainer& container,
                                                   const CommandLineRequest& request)
{
    library.ensureCatalogLoaded();
    std::optional<ShortcutManuscript> manuscript;
    if (request.manuscript) {
        const auto resolved = WritingShortcuts::resolve(library, *request.manuscript);
        if (!resolved)
            return answer(false, resolved.error().description());
        manuscript = *resolved;
    } else if (const auto& current = library.currentDocument()) {
        manuscript = ShortcutManuscript{Uuid::canonical(current->id), current->title};
    } else if (!library.documentCatalog().empty()) {
        // The most recent manuscript.
        const WritingDocument& latest = library.documentCatalog().front();
        manuscript = ShortcutManuscript{Uuid::canonical(latest.id), latest.title};
    }
    if (!manuscript)
        return answer(false, WritingShortcutFailure{WritingShortcutError::missingManuscript, {}}.description());
    const auto saved = WritingShortcuts::captureNote(library, container, *manuscript, *request.captureNote,
                                                     request.noteTitle);
    // On success the value returned by the capture is itself the message for the reply.
    return saved ? answer(true, *saved) : answer(false, saved.error().description());
}

QCoro::Task<bool> ApplicationEntry::openFile(QString path)
{
    // A document of the library itself (its file is named by its id) opens as it is.
    const QString baseName = QFileInfo(path).completeBaseName();
    // Both conditions are needed: a file whose name is a valid id the library does not know is
    // imported like any other.
    if (Uuid::parse(baseName) && m_library.documentExists(Uuid::normalized(baseName))) {
        auto opening = openLibraryDocument(Uuid::normalized(baseName));
        co_return co_await m_scope(std::move(opening));
    }
    auto importing = m_import->handleFileImport({path});
    co_return co_await m_scope(std::move(importing));
}

// Returns true when the document is the current one at the end, and false when the open document
// could not be left or the new one could not be opened. The id is compared as text with the
// canonical form of the open document's id, so callers should pass it in that form.
QCoro::Task<bool> ApplicationEntry::openLibraryDocument(QString documentId)
{
    // Runs only once the wanted document is current. If the window is not a MainWindow or has no
    // state yet, nothing is shown, but the document stays open.
    const auto show = [this] {
        // The main window shows the draft in its workspace, on the Write tab.
        auto* main = qobject_cast<MainWindow*>(&m_window);
        if (main && main->appState() && m_library.currentDocument())
            main->appState()->openManuscriptWorkspaceUnchecked(*m_library.currentDocument());
    };
    if (m_library.currentDocument() && Uuid::canonical(m_library.currentDocument()->id) == documentId) {
        show();
        co_return true;
    }
    // Leaving comes before opening: when it is refused, the document now open stays current and
    // openDocument is not called.
    auto leaving = m_library.prepareForDocumentTransition();
    if (!co_await m_scope(std::move(leaving)))
        co_return false;
    if (!m_library.openDocument(documentId, std::nullopt))
        co_return false;
    show();
    co_return true;
}

void ApplicationEntry::takePendingNavigation()
{
    auto& navigation = WritingShortcutNavigation::shared();
    const auto request = navigation.pending();
    if (!request)
        return;
    // Cleared before acting, so that a further pendingChanged during the steps below finds nothing
    // to do and the request is not carried out twice. `request` is a copy and outlives the
    // clearing.
    navigation.setPending(std::nullopt);
    m_delegate.reopenMainWindow();
    // The main window opens it in its workspace, once the open draft may be left.
    if (auto* main = qobject_cast<MainWindow*>(&m_window); main && main->appState()) {
        main->appState()->openManuscriptWorkspace(request->documentID, std::nullopt);
        return;
    }
    openLibraryDocument(request->documentID);
}

void ApplicationEntry::chooseManuscriptToOpen()
{
    m_library.ensureCatalogLoaded();
    const auto manuscripts = ShortcutManuscriptQuery::suggestedEntities(m_library);
    if (manuscripts.empty())
        return;
    QStringList titles;
    for (const ShortcutManuscript& m : manuscripts)
        titles << m.title;
    auto* dialog = new QInputDialog(&m_window);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(tr("Open Manuscript"));
    dialog->setLabelText(tr("Manuscript"));
    dialog->setComboBoxItems(titles);
    dialog->setComboBoxEditable(false);
    // The list is captured by value because this function has returned long before the author
    // accepts. Titles were added in the order of the list, so a position among them is also a
    // position in `manuscripts`; a text that is not among them gives -1 and opens nothing.
    connect(dialog, &QInputDialog::accepted, this, [this, dialog, manuscripts] {
        const int index = int(dialog->comboBoxItems().indexOf(dialog->textValue()));
        if (index >= 0)
            WritingShortcuts::openManuscript(m_library, manuscripts[size_t(index)], WritingShortcutNavigation::shared());
    });
    dialog->open();
}

void ApplicationEntry::showCaptureDialog(const std::optional<QString>& manuscript)
{
    m_library.ensureCatalogLoaded();
    std::optional<QString> preferred;
    // Here a name that does not resolve only leaves the dialog without a preselected manuscript;
    // the current document is not put in its place, and the author can still choose.
    if (manuscript) {
        if (const auto resolved = WritingShortcuts::resolve(m_library, *manuscript))
            preferred = resolved->id;
    } else if (const auto& current = m_library.currentDocument()) {
        preferred = Uuid::canonical(current->id);
    }
    auto* dialog = new CaptureNoteDialog(
        ShortcutManuscriptQuery::suggestedEntities(m_library), preferred,
        [this](const ShortcutManuscript& m, const QString& note, const std::optional<QString>& title) {
            const auto saved = WritingShortcuts::captureNote(m_library, m_container, m, note, title);
            // An empty string tells the dialog that the note was saved; anything else is the
            // reason it was not.
            return saved ? QString() : saved.error().description();
        },
        &m_window);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

} // namespace mirefell
