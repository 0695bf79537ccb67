/*
 * Holds what the main window shows (destination, tab, focus mode, sidebar, width class) and moves
 * it in step with the library's open document. Navigation, commands and assistant openings first
 * let the library save or ask about the open draft, then change the destination, and views follow
 * through stateChanged. Book records, launch, passages, frame changes and series are handled by
 * child objects that read this state through callbacks. Work that waits is written as coroutines,
 * which check after the wait that this object still exists before touching it. Opening, creating
 * and navigating are refused while a revision is being restored.
 */
#include "viewmodels/MainWindowState.h"

#include "services/windows/WindowScenes.h"

#include "models/writing/Manuscript.h"
#include "models/writing/WritingSeries.h"
#include "platform/Logging.h"
#include "platform/Settings.h"
#include "platform/Uuid.h"
#include "platform/store/ModelContext.h"
#include "services/CommandCenter.h"
#include "services/CommandNames.h"
#include "services/editor/ActiveDocumentEditorScopeStore.h"
#include "services/editor/EditorContentSyncBarrier.h"
#include "services/library/DocumentManager.h"
#include "services/library/DocumentEntry.h"
#include "services/assets/WorkspaceAssetStore.h"
#include "services/story/ManuscriptLinkingService.h"
#include "viewmodels/MainWindowBookRecords.h"
#include "viewmodels/MainWindowFrameChanges.h"
#include "viewmodels/MainWindowPassageNavigation.h"
#include "viewmodels/MainWindowSeries.h"
#include "platform/Clock.h"
#include "platform/preferences/WindowPreferences.h"

#include <algorithm>
#include <utility>

MIREFELL_LOG(lcMainWindowPerformance, "LargeManuscriptPerformance")

namespace mirefell {

using story::ManuscriptLinkingService;
using Kind = NavigationDestination::Kind;

MainWindowState::MainWindowState(Services services, QObject* parent)
    : QObject(parent), m_library(services.library), m_context(services.context), m_settings(services.settings),
      m_commands(services.commands), m_assets(services.assets)
{
    // The book records come first because the launch flow below is handed a reference to them.
    m_records = new MainWindowBookRecords(m_library, m_context, m_commands,
                                          services.clock ? *services.clock : Clock::system(), this);
    m_launch = new MainWindowLaunchFlow(m_library, m_context, m_settings, services.onboarding, *m_records, m_assets,
                                        [this] { return currentMirefellDocumentId() || currentMirefellSeriesId(); },
                                        this);
    // The callbacks fill the Window struct by position, so their order has to stay that of its
    // fields: destination, series id, manuscripts, leaving the draft, showing a book, showing the
    // open draft.
    m_passages = new MainWindowPassageNavigation(
        m_library, m_commands,
        {[this] { return m_destination; }, [this] { return currentMirefellSeriesId(); }, [this] { return manuscripts(); },
         [this] { return prepareToLeaveActiveDocument(); },
         [this](const WritingDocument& book) { return openManuscriptWorkspaceUnchecked(book); },
         [this](const QString& documentID) {
             // The tab is set before the destination, so listeners told of the new destination
             // already read the Write tab.
             m_tab = ManuscriptWorkspaceTab::write;
             setDestination(NavigationDestination::manuscriptWorkspace(documentID));
         }},
        this);
    m_frame = new MainWindowFrameChanges(
        m_library,
        {[this] { return headerTitle(); }, [this] { return headerSubtitle(); }, [this] { return m_destination; },
         [this] { return currentMirefellDocumentId(); }, [this] { return currentMirefellSeriesId(); },
         [this] { return canCreateDocuments(); }, [this] { return hasActiveDocumentContext(); },
         [this] { return isDocumentWritingOpen(); }, [this] { return libraryCatalog(); }},
        this);
    m_series = new MainWindowSeries(m_library, m_context, m_assets, this);
    // A deleted series that was shown sends the window home.
    connect(m_series, &MainWindowSeries::seriesDeleted, this, [this] {
        // The deleted series is recognised by its absence: selectedSeries() searches the store
        // afresh and returns null once the shown id is no longer there. Deleting a series other
        // than the one shown leaves the destination alone.
        if (m_destination.kind == Kind::series && m_destination.id.isEmpty() == false && selectedSeries() == nullptr)
            setDestination(NavigationDestination::of(Kind::home));
        emit stateChanged();
    });
    // A document that is already open is recorded here, so the next change signal for it counts as
    // an edit of the same draft and not as a switch to a new one.
    if (m_library.currentDocument())
        m_lastCurrentID = m_library.currentDocument()->id;
    connect(&m_library, &DocumentManager::currentDocumentChanged, this, &MainWindowState::handleCurrentDocumentChange);
    // An edit of the open draft (its text) moves its book record too.
    connect(&m_library, &DocumentManager::currentContentChanged, this, &MainWindowState::handleCurrentTextChange);
    // The frame's properties that a library change moved are what the window lays out again;
    // whoever else emits the change has the views show everything afresh.
    connect(m_frame, &MainWindowFrameChanges::frameChanged, this, &MainWindowState::stateChanged);
    // Frame changes pass through stateChanged as well, so forget() runs after them too, not just
    // after the signals emitted directly by this class.
    connect(this, &MainWindowState::stateChanged, m_frame, &MainWindowFrameChanges::forget);
    using Change = MainWindowFrameChanges::Change;
    // The lists and the book record catch up with every pause in typing; only a change the
    // window shows (a title, a new book, the save state) lays it out again.
    for (auto signal : {&DocumentManager::documentCatalogChanged, &DocumentManager::recentDocumentsChanged})
        connect(&m_library, signal, m_frame, [this] { m_frame->note(Change::listsOrRecords); });
    for (auto signal : {&DocumentManager::saveStatusChanged, &DocumentManager::isRestoringRevisionChanged})
        connect(&m_library, signal, m_frame, [this] { m_frame->note(Change::saveState); });
    // Saves of the store are noted as well as library changes, because series and book records
    // live in the store and the header and sidebar lists read them.
    if (m_context)
        connect(m_context, &store::ModelContext::didSave, m_frame, [this] { m_frame->note(Change::listsOrRecords); });
    connect(m_records, &MainWindowBookRecords::recordsChanged, this, &MainWindowState::stateChanged);
    observeCommands();
}

MainWindowState::~MainWindowState()
{
    *m_alive = false;
    // The collaborators read this state: they go while all of it is still here.
    delete m_series;
    // The rest goes in reverse order of creation, so the launch flow is gone before the records it
    // refers to. Left to the QObject parent, the children would be deleted only after the members
    // of this class had been destroyed, and their callbacks would read dead state.
    delete m_frame;
    delete m_passages;
    delete m_launch;
    delete m_records;
}

// ---- state -----------------------------------------------------------------------------------

bool MainWindowState::showingSidebar() const
{
    return WindowPreferences::showingSidebar.value(m_settings);
}

void MainWindowState::setShowingSidebar(bool shown)
{
    // A value equal to the one in effect is still written when nothing is stored yet. That turns a
    // default into an explicit choice of the author.
    if (shown == showingSidebar() && WindowPreferences::showingSidebar.isStored(m_settings))
        return;
    WindowPreferences::showingSidebar.setValue(m_settings, shown);
    emit stateChanged();
}

double MainWindowState::sidebarWidth() const
{
    return WindowPreferences::sidebarWidth.value(m_settings);
}

void MainWindowState::setSelectedManuscriptWorkspaceTab(ManuscriptWorkspaceTab tab)
{
    // A restore replaces the text under the editor: the tab stays until it is done.
    if (tab == m_tab || m_library.isRestoringRevision())
        return;
    // The text typed last is still held back by the editor; the other tabs read the document.
    if (m_tab == ManuscriptWorkspaceTab::write && m_destination.kind == Kind::manuscriptWorkspace)
        EditorContentSyncBarrier::flushPendingSync(ActiveDocumentEditorScopeStore::mainEditorScopeID(m_destination.id),
                                                   m_commands);
    // The tab changes after the flush and before the signals: views that react to the signals read
    // the new tab and a document that already holds the last typed text.
    m_tab = tab;
    emit manuscriptWorkspaceTabChanged();
    emit stateChanged();
}

bool MainWindowState::isManuscriptHistoryVisible() const
{
    // Focus on the document needs the Write tab, so focus mode turned on over the history keeps it.
    return ManuscriptWorkspaceTabs::isHistoryAvailable() && m_tab == ManuscriptWorkspaceTab::history
        && !isDocumentFocusModeActive();
}

void MainWindowState::setWindowWidth(int width)
{
    // Widths fall into three classes: 599 gives 0, 600 and 899 give 1, and 900 gives 2. Only a
    // change of class has an effect, so a sidebar shown again in a window 580 wide stays shown
    // when the window shrinks to 560.
    const int widthClass = width < 600 ? 0 : width < 900 ? 1 : 2;
    if (widthClass == m_widthClass)
        return;
    m_widthClass = widthClass;
    // A narrow window hides the sidebar, and it stays hidden until the author shows it again.
    if (widthClass == 0 && showingSidebar())
        setShowingSidebar(false);
    emit stateChanged();
}

void MainWindowState::setLayoutWidth(int width)
{
    const bool compact = width < compactWidthThreshold;
    if (compact != m_isCompact) {
        m_isCompact = compact;
        emit compactChanged(compact);
        emit stateChanged();
    }
    // The regular layout measures itself only while it is shown.
    if (!compact)
        setWindowWidth(width);
}

void MainWindowState::setShowingCompactExportSheet(bool shown)
{
    // The sheet exports the open document; without one there is nothing to show.
    if (shown && !m_library.currentDocument())
        return;
    if (m_showingCompactExportSheet == shown)
        return;
    // Stored before the signal, so a handler that reads the state or closes the sheet at once
    // meets the new value. Closing is accepted even when no document is open any more.
    m_showingCompactExportSheet = shown;
    if (shown)
        emit compactExportSheetRequested();
}

void MainWindowState::setDestination(const NavigationDestination& destination)
{
    // Setting the destination already shown emits nothing. Code that must refresh the views in
    // that case has to emit stateChanged itself, as openManuscriptWorkspaceUnchecked does.
    if (destination == m_destination)
        return;
    m_destination = destination;
    emit destinationChanged();
    emit stateChanged();
}

// ---- derived ---------------------------------------------------------------------------------

std::vector<WritingSeries*> MainWindowState::allSeries() const
{
    if (!m_context)
        return {};
    // A failed fetch looks the same as an empty store, so callers see no series and get no error
    // to report.
    auto fetched = m_context->fetch<WritingSeries>();
    return fetched ? *fetched : std::vector<WritingSeries*>();
}

std::vector<Manuscript*> MainWindowState::manuscripts() const
{
    if (!m_context)
        return {};
    auto fetched = m_context->fetch<Manuscript>();
    return fetched ? *fetched : std::vector<Manuscript*>();
}

std::optional<QString> MainWindowState::seriesKey(const Manuscript& manuscript)
{
    // The id stored on the book wins over the linked series; the link is consulted just for a book
    // that has no id of its own.
    if (manuscript.seriesId())
        return manuscript.seriesId();
    if (WritingSeries* series = manuscript.series())
        return series->id();
    return std::nullopt;
}

bool MainWindowState::hasActiveDocumentContext() const
{
    // Both halves are needed. A draft can be open in the library while the window shows another
    // destination, and a workspace can stay the destination after its draft was closed.
    return m_destination.kind == Kind::manuscriptWorkspace && m_library.currentDocument().has_value();
}

std::optional<QString> MainWindowState::currentMirefellDocumentId() const
{
    if (!hasActiveDocumentContext())
        return std::nullopt;
    return Uuid::canonical(m_library.currentDocument()->id);
}

std::optional<QString> MainWindowState::currentMirefellSeriesId() const
{
    // A series page answers with its own id, without checking that the series still exists. In a
    // workspace the series comes from the record of the open book.
    if (m_destination.kind == Kind::series)
        return m_destination.id;
    const auto documentId = currentMirefellDocumentId();
    if (!documentId)
        return std::nullopt;
    for (Manuscript* manuscript : manuscripts()) {
        // The first record with this document id decides. If that book has no series the answer is
        // empty, and later records are not tried.
        if (manuscript->documentId() && *manuscript->documentId() == *documentId)
            return seriesKey(*manuscript);
    }
    return std::nullopt;
}

std::vector<Manuscript*> MainWindowState::sidebarManuscripts() const
{
    std::vector<Manuscript*> result;
    for (Manuscript* manuscript : manuscripts()) {
        const auto& documentId = manuscript->documentId();
        if (!documentId)
            continue;
        // A book outside a series is listed only while the library knows its document. A book in a
        // series stays listed even when its document is missing, so the series does not silently
        // lose an entry. Records without a document id were skipped above.
        if (m_library.documentExists(*documentId) || manuscript->seriesId() || manuscript->series())
            result.push_back(manuscript);
    }
    return result;
}

bool MainWindowState::isDocumentWritingOpen() const
{
    return m_library.currentDocument().has_value() && m_destination.kind == Kind::manuscriptWorkspace
        && m_tab == ManuscriptWorkspaceTab::write;
}

bool MainWindowState::isDocumentFocusModeActive() const
{
    // The focus flag can stay on while another tab or destination is shown. It takes effect again
    // as soon as the Write tab of an open draft is back.
    return m_isFocusMode && isDocumentWritingOpen();
}

bool MainWindowState::canCreateDocuments() const
{
    // The creating flag stays up for the whole of createNewDocument, including the wait for the
    // open draft, so creation stays unavailable until that has ended.
    return !m_isCreatingDocument && !m_library.isRestoringRevision();
}

WritingSeries* MainWindowState::selectedSeries() const
{
    if (m_destination.kind != Kind::series)
        return nullptr;
    // An id that no longer matches a stored series gives null, as does a destination of another
    // kind. The header then falls back to the plain word for a series, and the deletion handler in
    // the constructor takes it as the sign to go home.
    for (WritingSeries* series : allSeries()) {
        if (series->id() == m_destination.id)
            return series;
    }
    return nullptr;
}

std::optional<WritingDocument> MainWindowState::mostRecentPlaceholderDocument() const
{
    const auto& catalog = m_library.documentCatalog();
    if (catalog.empty())
        return std::nullopt;
    // This counts on the catalog having its most recent document at the front; nothing is sorted
    // here. The caller gets a copy.
    return catalog.front();
}

QString MainWindowState::headerTitle() const
{
    switch (m_destination.kind) {
    case Kind::home: return tr("Home");
    case Kind::library: return tr("Library");
    case Kind::insights: return tr("Insights");
    case Kind::profiles: return tr("Characters");
    case Kind::timeline: return tr("Timeline");
    case Kind::relationships: return tr("Relationships");
    case Kind::worldbuilding: return tr("Worldbuilding");
    case Kind::settings: return tr("Settings");
    case Kind::series:
        if (WritingSeries* series = selectedSeries())
            return series->title();
        return tr("Series");
    case Kind::manuscriptWorkspace:
        // The title is looked up by the id the window shows, so it stays right when that draft is
        // not the open one. The open document and then the generic name serve just when the id is
        // found nowhere.
        if (const auto document = workspaceDocument(m_destination.id))
            return document->title;
        if (const auto& current = m_library.currentDocument())
            return current->title;
        return tr("Manuscript Workspace");
    }
    return QString();
}

QString MainWindowState::headerSubtitle() const
{
    switch (m_destination.kind) {
    case Kind::home: return tr("Start, resume, or jump into story tools.");
    case Kind::library: return tr("Browse and reopen every tracked draft in your library.");
    case Kind::insights: return tr("Writing momentum, continuity signals, and draft quality trends across your work.");
    case Kind::profiles: return tr("Characters linked to your current draft.");
    case Kind::timeline: return tr("Story events for the current draft.");
    case Kind::relationships: return tr("Character and story connections for the current draft.");
    case Kind::worldbuilding: return tr("Places, systems, and lore for the current draft.");
    case Kind::settings: return tr("Adjust writing, AI, and account preferences.");
    case Kind::series:
        if (WritingSeries* series = selectedSeries())
            return tr("Shared story context, reading order, and cross-book references for %1 books.")
                .arg(series->bookCount());
        return tr("Shared story context, reading order, and cross-book references for this series.");
    case Kind::manuscriptWorkspace:
        // The save state follows the fixed text after a space: while saving, the line reads
        // “Current draft. Saving...”, and when idle it is “Current draft.” alone.
        if (const auto state = editorHeaderSaveState())
            return tr("Current draft. ") + *state;
        return tr("Current draft.");
    }
    return QString();
}

std::optional<QString> MainWindowState::editorHeaderSaveState() const
{
    switch (m_library.saveStatus()) {
    case SaveStatus::idle: return std::nullopt;
    case SaveStatus::saving: return tr("Saving...");
    case SaveStatus::saved: return tr("Saved.");
    case SaveStatus::imported: return tr("Imported.");
    case SaveStatus::unsaved: return tr("Unsaved changes.");
    }
    return std::nullopt;
}

DocumentLibraryCatalog MainWindowState::libraryCatalog() const
{
    // The library leaves out documents deleted here or in the cloud folder.
    return m_library.buildLibraryCatalog(sidebarManuscripts(), allSeries());
}

std::optional<WritingDocument> MainWindowState::workspaceDocument(const QString& documentID) const
{
    // The open document is tried first because it carries the current title and text, while the
    // lists may lag behind. The id has to be in canonical form, since it is compared as text.
    if (const auto& current = m_library.currentDocument(); current && Uuid::canonical(current->id) == documentID)
        return current;
    // A document deleted here stays listed until the lists are written again; it is gone.
    const auto listed = [&](const WritingDocument& document) {
        return Uuid::canonical(document.id) == documentID && !m_library.documentEntries().isDeleted(document.id);
    };
    for (const WritingDocument& document : m_library.documentCatalog())
        if (listed(document))
            return document;
    for (const WritingDocument& document : m_library.recentDocuments())
        if (listed(document))
            return document;
    return std::nullopt;
}

void MainWindowState::adoptWorkspaceDraft(const QString& documentID)
{
    const auto draft = workspaceDocument(documentID);
    const auto& current = m_library.currentDocument();
    // Nothing is opened for an unknown or deleted draft, for the one already open, or during a
    // restore. Without the second test, adopting the draft in use would send it through the
    // opening again.
    if (!draft || (current && current->id == draft->id) || m_library.isRestoringRevision())
        return;
    openWorkspaceDraft(documentID, draft->title);
}

QCoro::Task<void> MainWindowState::openWorkspaceDraft(QString documentID, QString title)
{
    // What the window shows stays as it is: the workspace follows the library's open document.
    co_await m_library.openWorkspaceDocument(documentID, title);
}

// ---- navigation --------------------------------------------------------------------------------

void MainWindowState::openMirefellWindow(const QString& sceneId)
{
    if (!WindowScenes::hasContent(sceneId))
        return;
    // The scope is worked out at the moment of the request, from the document and series shown
    // then.
    emit mirefellWindowRequested(sceneId,
                                 MirefellWindowScope::scope(currentMirefellDocumentId(), currentMirefellSeriesId()));
}

void MainWindowState::handleNavigation(const NavigationDestination& destination)
{
    if (m_library.isRestoringRevision())
        return;
    switch (destination.kind) {
    case Kind::manuscriptWorkspace:
        openManuscriptWorkspace(destination.id, std::nullopt);
        return;
    case Kind::profiles:
    case Kind::timeline:
    case Kind::relationships:
    case Kind::worldbuilding:
        // The story-bible tools live in windows of their own; the destination stays.
        openMirefellWindow(destination.kind == Kind::profiles        ? WindowScenes::profiles
                           : destination.kind == Kind::timeline      ? WindowScenes::timeline
                           : destination.kind == Kind::relationships ? WindowScenes::relationships
                                                                     : WindowScenes::worldbuilding);
        return;
    case Kind::settings:
        emit settingsRequested();
        return;
    case Kind::series:
    case Kind::home:
    case Kind::library:
    case Kind::insights:
        // With no draft open there is nothing to save or ask about, so the window switches at
        // once. Otherwise the switch waits for the library's answer, and a refusal leaves the
        // destination as it was.
        if (!m_library.currentDocument()) {
            setDestination(destination);
            return;
        }
        navigateAfterLeaving(destination);
        return;
    }
}

QCoro::Task<void> MainWindowState::navigateAfterLeaving(NavigationDestination destination)
{
    // The weak pointer is taken before the wait and expires with this object. After the wait it
    // has to be tested before members are touched, since the window may have been closed while the
    // author was being asked.
    std::weak_ptr<bool> alive = m_alive;
    const bool mayLeave = co_await prepareToLeaveActiveDocument();
    if (alive.expired() || !mayLeave)
        co_return;
    setDestination(destination);
}

QCoro::Task<bool> MainWindowState::prepareToLeaveActiveDocument()
{
    std::weak_ptr<bool> alive = m_alive;
    DocumentManager* library = &m_library;
    const bool mayLeave = co_await library->prepareForDocumentTransition();
    // If this object went away during the wait, the answer is passed on but the document is not
    // closed. A true result therefore does not prove that this object still exists, and callers
    // that use it afterwards check for themselves.
    if (alive.expired())
        co_return mayLeave;
    if (mayLeave && library->currentDocument())
        library->closeDocument(); // nothing is left unsaved: closing asks nothing more
    co_return mayLeave;
}

void MainWindowState::openManuscriptWorkspace(const QString& documentID, const std::optional<QString>& preferredTitle)
{
    if (m_library.isRestoringRevision())
        return;
    const auto id = Uuid::parse(documentID);
    // A malformed id is dropped without a message. The second test covers a restore of this very
    // document, beyond the general one above.
    if (!id || m_library.isRestoreInProgress(*id))
        return;
    qCInfo(lcMainWindowPerformance).noquote() << QStringLiteral("workspace-open request id=%1 preferredTitle=%2")
                                                     .arg(documentID, preferredTitle.value_or(QString()));
    // The id is passed on in canonical form because openWorkspace compares it as text with the id
    // of the open document. The same draft written differently would otherwise not be recognised.
    openWorkspace(Uuid::canonical(*id), preferredTitle);
}

QCoro::Task<void> MainWindowState::openWorkspace(QString documentID, std::optional<QString> preferredTitle)
{
    std::weak_ptr<bool> alive = m_alive;
    DocumentManager* library = &m_library;
    // Already open: show its workspace without asking to leave it.
    if (library->currentDocument() && Uuid::canonical(library->currentDocument()->id) == documentID) {
        openManuscriptWorkspaceUnchecked(*library->currentDocument());
        co_return;
    }
    const bool opened = co_await library->openWorkspaceDocument(documentID, preferredTitle);
    if (alive.expired() || !opened)
        co_return;
    // The open document is compared with the request once more, because another opening may have
    // finished during the wait. In that case the window is not moved to a draft that is no longer
    // the current one.
    if (library->currentDocument() && Uuid::canonical(library->currentDocument()->id) == documentID)
        openManuscriptWorkspaceUnchecked(*library->currentDocument());
}

// Shows the workspace of a draft without asking about the one being left; callers settle that
// first. When the draft is already the open one, it is not opened a second time and the call
// cannot fail.
bool MainWindowState::openManuscriptWorkspaceUnchecked(const WritingDocument& document)
{
    const QString id = Uuid::canonical(document.id);
    const auto& current = m_library.currentDocument();
    if (!current || current->id != document.id) {
        // The title the caller shows may stand in for a title the library only generated.
        const auto found = m_library.documentForWorkspaceOpening(id, document.title);
        // The failure is met before the tab or destination is touched, so the window keeps showing
        // what it did.
        if (!found) {
            m_library.showErrorMessage(MainWindowPassageNavigation::unavailableDraftMessage());
            return false;
        }
        m_library.openDocument(*found);
    }
    qCInfo(lcMainWindowPerformance).noquote()
        << QStringLiteral("workspace-open activate id=%1 chars=%2").arg(id).arg(document.content.length());
    m_tab = ManuscriptWorkspaceTab::write;
    setDestination(NavigationDestination::manuscriptWorkspace(id));
    // A selection or context handed to the assistant does not outlive an activation, also of
    // the draft already open.
    emit documentActivated();
    // Emitted even though setDestination may have done so. If this draft was already shown on the
    // History tab, the destination is unchanged and silent, and without this signal the views
    // would miss the move to the Write tab.
    emit stateChanged();
    return true;
}

void MainWindowState::handleCurrentDocumentChange()
{
    const auto& current = m_library.currentDocument();
    const std::optional<QUuid> id = current ? std::optional<QUuid>(current->id) : std::nullopt;
    const bool changed = id != m_lastCurrentID;
    // Recorded before either branch returns: handleCurrentTextChange accepts edits only for this
    // id, so a stale value would make it ignore the text of the new draft.
    m_lastCurrentID = id;
    if (!current) {
        // Closing a draft is not enough to leave its workspace. The window goes home only when the
        // draft can no longer be found in the library's lists, for example after it was deleted.
        if (m_destination.kind == Kind::manuscriptWorkspace && !workspaceDocument(m_destination.id)) {
            setFocusMode(false);
            setDestination(NavigationDestination::of(Kind::home));
        }
        m_frame->note(MainWindowFrameChanges::Change::currentDocument);
        return;
    }
    // What the window shows is not changed here: whoever makes a draft current shows it.
    // A draft that became current gets its book record; the same draft changed (its title, its
    // file) has its record follow after a pause.
    m_records->followCurrentDocument(changed);
    m_frame->note(MainWindowFrameChanges::Change::currentDocument);
}

// Called for every edit the editor hands over: no layout of the window depends on the text.
void MainWindowState::handleCurrentTextChange()
{
    const auto& current = m_library.currentDocument();
    // Another document (or none) arrives with its metadata change, handled there first.
    if (!current || m_lastCurrentID != current->id)
        return;
    // Its book record follows after a pause in typing.
    m_records->scheduleMetadataSync(current->id);
    emit documentTextChanged();
}

// ---- the assistant's openings ------------------------------------------------------------------

QCoro::Task<bool> MainWindowState::openLibraryItemFromAssistant(LibraryAction::Kind kind, QString id)
{
    std::weak_ptr<bool> alive = m_alive;
    DocumentManager* library = &m_library;
    switch (kind) {
    case LibraryAction::Kind::openDocument: {
        const bool opened = co_await library->openWorkspaceDocument(id, std::nullopt);
        if (alive.expired() || !opened)
            co_return false;
        const auto& current = library->currentDocument();
        if (!current || Uuid::canonical(current->id) != id)
            co_return false;
        // The result needs no check: the draft is known to be the open one, and for that case the
        // function returns true.
        openManuscriptWorkspaceUnchecked(*current);
        emit bringToFrontRequested();
        co_return true;
    }
    case LibraryAction::Kind::openSeries: {
        if (!m_context)
            co_return false;
        const auto fetched = m_context->fetch<WritingSeries>();
        if (!fetched)
            co_return false;
        // The series is looked up before the open draft is left, so a request for an unknown
        // series does not close what the author is writing.
        const bool known = std::any_of(fetched->begin(), fetched->end(),
                                       [&id](const WritingSeries* series) { return series->id() == id; });
        if (!known)
            co_return false;
        const bool mayLeave = co_await prepareToLeaveActiveDocument();
        if (alive.expired() || !mayLeave)
            co_return false;
        setDestination(NavigationDestination::series(id));
        emit bringToFrontRequested();
        co_return true;
    }
    // Only openings are handled here. The remaining kinds change nothing and get false, the same
    // answer as an opening that failed.
    case LibraryAction::Kind::createDocument:
    case LibraryAction::Kind::createSeries:
    case LibraryAction::Kind::renameDocument:
    case LibraryAction::Kind::renameSeries:
    case LibraryAction::Kind::moveDocument:
    case LibraryAction::Kind::reorderDocument:
        break;
    }
    co_return false;
}

// ---- new documents -----------------------------------------------------------------------------

void MainWindowState::requestNewDocument(const std::optional<QString>& seriesID)
{
    // One request at a time: a new one is refused while a sheet is open, while a confirmed name
    // waits for the sheet to close, and while a document is being created.
    if (m_isCreatingDocument || m_library.isRestoringRevision() || m_newDocumentRequest || m_pendingNewDocument)
        return;
    if (seriesID) {
        WritingSeries* found = nullptr;
        for (WritingSeries* series : allSeries())
            if (series->id() == *seriesID && !series->isDeleted()) {
                found = series;
                break;
            }
        if (!found) {
            m_library.showErrorMessage(tr("This series is no longer available."));
            return;
        }
        // The suggested name counts the books already in the series: with two books it is
        // “Untitled Book 3”. The number comes from the count and not from existing titles.
        m_newDocumentRequest = NewDocumentRequest{
            QUuid::createUuid(), seriesID,
            DocumentNamePurpose::createBook(tr("Untitled Book %1").arg(found->bookCount() + 1))};
    } else {
        m_newDocumentRequest = NewDocumentRequest{QUuid::createUuid(), std::nullopt, DocumentNamePurpose::create()};
    }
    emit newDocumentRequestChanged();
    emit stateChanged();
}

void MainWindowState::confirmNewDocumentName(const QString& title)
{
    if (!m_newDocumentRequest)
        return;
    // Confirming just keeps the name and series; creation starts in newDocumentSheetClosed. A
    // sheet closed without confirmation leaves nothing pending, so no document is made.
    m_pendingNewDocument = PendingNewDocument{m_newDocumentRequest->seriesID, title};
}

void MainWindowState::newDocumentSheetClosed()
{
    m_newDocumentRequest.reset();
    emit newDocumentRequestChanged();
    if (!m_pendingNewDocument) {
        emit stateChanged();
        return;
    }
    // Copied before the reset, which destroys the stored value. The reset itself is needed because
    // requestNewDocument refuses every request while something is pending.
    const PendingNewDocument pending = *m_pendingNewDocument;
    m_pendingNewDocument.reset();
    createNewDocument(pending.seriesID, pending.title);
}

QCoro::Task<void> MainWindowState::createNewDocument(std::optional<QString> seriesID, QString title)
{
    if (m_isCreatingDocument || m_library.isRestoringRevision())
        co_return;
    // Raised before the wait, so a second creation is turned away while the author is still being
    // asked about the open draft. Where this object still exists after the wait, every way out
    // calls finish(), or creation would stay blocked.
    m_isCreatingDocument = true;
    emit stateChanged();
    std::weak_ptr<bool> alive = m_alive;
    DocumentManager* library = &m_library;
    const bool mayLeave = co_await library->prepareForDocumentTransition();
    if (alive.expired())
        co_return;
    const auto finish = [this] {
        m_isCreatingDocument = false;
        emit stateChanged();
    };
    // The restore is tested again because one may have begun during the wait, after the test at
    // the top had passed.
    if (!mayLeave || library->isRestoringRevision()) {
        finish();
        co_return;
    }
    if (seriesID) {
        // The series is looked up again by id and not carried along from the request, since it may
        // have been deleted while the sheet was open or during the wait.
        WritingSeries* found = nullptr;
        for (WritingSeries* series : allSeries())
            if (series->id() == *seriesID && !series->isDeleted()) {
                found = series;
                break;
            }
        if (!found) {
            library->showErrorMessage(tr("This series is no longer available."));
            finish();
            co_return;
        }
        const WritingDocument document = library->createDocument(title, false);
        if (m_context) {
            // A failed link is reported but does not undo the creation: the new draft exists by
            // then and is opened below like any other.
            if (auto attached = ManuscriptLinkingService::attach(document, *found, *m_context); !attached)
                library->showErrorMessage(tr("Couldn’t add the new draft to this series."));
        }
        openManuscriptWorkspaceUnchecked(document);
    } else {
        const WritingDocument document = library->createDocument(title, true);
        openManuscriptWorkspaceUnchecked(document);
    }
    finish();
}

// ---- focus mode and the sidebar ----------------------------------------------------------------

void MainWindowState::toggleSidebar()
{
    // Set before the setter, because setShowingSidebar emits stateChanged and directly connected
    // views react during that call. The automatic hiding in setWindowWidth does not set this flag.
    m_layoutAnimation = true;
    setShowingSidebar(!showingSidebar());
}

void MainWindowState::expandSidebar()
{
    if (showingSidebar())
        return;
    m_layoutAnimation = true;
    setShowingSidebar(true);
}

void MainWindowState::toggleFocusMode()
{
    m_layoutAnimation = true;
    setFocusMode(!m_isFocusMode);
}

void MainWindowState::exitFocusMode()
{
    if (!m_isFocusMode)
        return;
    m_layoutAnimation = true;
    setFocusMode(false);
}

// Changes the mode without asking for an animation; the toggle and exit commands set that flag
// first. The closing of a vanished draft calls it directly.
void MainWindowState::setFocusMode(bool on)
{
    if (m_isFocusMode == on)
        return;
    m_isFocusMode = on;
    emit focusModeChanged(on);
    emit stateChanged();
}

// ---- commands ----------------------------------------------------------------------------------

void MainWindowState::observeCommands()
{
    m_commands.observe(QString(CommandNames::toggleSidebar), this, [this](const CommandNotification&) { toggleSidebar(); });
    m_commands.observe(QString(CommandNames::toggleFocusMode), this,
                       [this](const CommandNotification&) { toggleFocusMode(); });
    m_commands.observe(QString(CommandNames::showAISetupWizard), this,
                       [this](const CommandNotification&) { m_launch->presentAISetupWizard(true); });
    m_commands.observe(QString(CommandNames::showAISettings), this,
                       [this](const CommandNotification&) { emit aiSettingsRequested(); });
    m_commands.observe(QString(CommandNames::newDocument), this,
                       [this](const CommandNotification&) { requestNewDocument(std::nullopt); });
    m_commands.observe(QString(CommandNames::navigateTo), this, [this](const CommandNotification& n) {
        // A command whose value does not convert to a destination is ignored. A valid one takes
        // the same route as other navigation, with its restore check and the leaving of the open
        // draft.
        if (const auto destination = NavigationDestination::fromVariant(n.value(QStringLiteral("destination"))))
            handleNavigation(*destination);
    });
    const std::pair<QLatin1String, QString> toolWindows[] = {
        {CommandNames::openProfilesWindow, WindowScenes::profiles},
        {CommandNames::openTimelineWindow, WindowScenes::timeline},
        {CommandNames::openRelationshipsWindow, WindowScenes::relationships},
        {CommandNames::openWorldbuildingWindow, WindowScenes::worldbuilding}};
    for (const auto& [command, scene] : toolWindows)
        m_commands.observe(QString(command), this, [this, scene](const CommandNotification&) { openMirefellWindow(scene); });
}

} // namespace mirefell
