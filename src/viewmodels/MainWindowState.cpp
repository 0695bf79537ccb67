#include "viewmodels/MainWindowState.h"

#include "services/windows/WindowScenes.h"
#include "services/story/RelationshipMigrationService.h"
#include "services/story/SeriesDuplicationService.h"

#include "models/ai/AISettings.h"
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
#include "services/story/DocumentRecordsDeletion.h"
#include "services/story/ManuscriptLinkingService.h"
#include "services/story/SeriesWorkspaceDeletion.h"
#include "viewmodels/OnboardingManager.h"
#include "viewmodels/OnDeviceModelAvailability.h"
#include "platform/preferences/WindowPreferences.h"
#include "services/library/SavedManuscriptSource.h"

#include <QCollator>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>

#include <set>
#include <utility>

MIREFELL_LOG(lcMainWindowPerformance, "LargeManuscriptPerformance")

namespace mirefell {

using story::ManuscriptLinkingService;
using Kind = NavigationDestination::Kind;

namespace {

const QString unavailableDraftMessage()
{
    return MainWindowState::tr("Couldn’t open this draft. Try opening it again when the file is available.");
}

const QString changedPassageMessage()
{
    return MainWindowState::tr("This passage has changed. Search again to refresh the results.");
}

} // namespace

MainWindowState::MainWindowState(DocumentManager& library, store::ModelContext* context, Settings& settings,
                         CommandCenter& commands, OnboardingManager* onboarding, QObject* parent)
    : QObject(parent), m_library(library), m_context(context), m_settings(settings), m_commands(commands),
      m_onboarding(onboarding)
{
    if (m_library.currentDocument())
        m_lastCurrentID = m_library.currentDocument()->id;
    connect(&m_library, &DocumentManager::currentDocumentChanged, this, &MainWindowState::handleCurrentDocumentChange);
    // An edit of the open draft (its text) moves its book record too.
    connect(&m_library, &DocumentManager::currentContentChanged, this, &MainWindowState::handleCurrentTextChange);
    // Whoever emits the change, the key of what was shown before it is no longer the one to
    // compare with.
    connect(this, &MainWindowState::stateChanged, this, [this] { m_shownStateKey.reset(); });
    // The lists and the book record catch up with every pause in typing; only a change the
    // window shows (a title, a new book, the save state) lays it out again.
    for (auto signal : {&DocumentManager::documentCatalogChanged, &DocumentManager::recentDocumentsChanged,
                        &DocumentManager::saveStatusChanged, &DocumentManager::isRestoringRevisionChanged})
        connect(&m_library, signal, this, &MainWindowState::noteLibraryChange);
    if (m_context)
        connect(m_context, &store::ModelContext::didSave, this, &MainWindowState::noteLibraryChange);
    if (m_onboarding)
        connect(m_onboarding, &OnboardingManager::changed, this, [this] {
            if (m_onboarding->hasCompletedOnboarding() && m_launchStep == InitialLaunchFlowStep::onboarding)
                continueInitialLaunchFlow();
        });
    m_metadataSyncTimer = new QTimer(this);
    m_metadataSyncTimer->setSingleShot(true);
    m_metadataSyncTimer->setInterval(linkedManuscriptSyncDelayMilliseconds);
    connect(m_metadataSyncTimer, &QTimer::timeout, this, [this] {
        const auto& current = m_library.currentDocument();
        // A book that is no longer the open one keeps its record until its next edit.
        if (!m_context || !m_metadataSyncID || !current || current->id != *m_metadataSyncID)
            return;
        if (auto synced = ManuscriptLinkingService::syncLinkedManuscriptMetadata(*current, *m_context); !synced)
            qCWarning(lcMainWindowPerformance).noquote()
                << "book record not updated:" << synced.error().description();
    });
    observeCommands();
}

MainWindowState::~MainWindowState()
{
    *m_alive = false;
}

// ---- state -----------------------------------------------------------------------------------

bool MainWindowState::showingSidebar() const
{
    return WindowPreferences::showingSidebar.value(m_settings);
}

void MainWindowState::setShowingSidebar(bool shown)
{
    if (shown == showingSidebar() && WindowPreferences::showingSidebar.isStored(m_settings))
        return;
    WindowPreferences::showingSidebar.setValue(m_settings, shown);
    emit sidebarVisibilityChanged(shown);
    emit stateChanged();
}

double MainWindowState::sidebarWidth() const
{
    return WindowPreferences::sidebarWidth.value(m_settings);
}

void MainWindowState::setShowingOnboarding(bool shown)
{
    if (m_showingOnboarding == shown)
        return;
    m_showingOnboarding = shown;
    if (shown)
        emit onboardingRequested();
    else
        continueInitialLaunchFlow(); // a sheet closed without completion comes back
}

void MainWindowState::setSelectedManuscriptWorkspaceTab(ManuscriptWorkspaceTab tab)
{
    // A restore replaces the text under the editor: the tab stays until it is done.
    if (tab == m_tab || m_library.isRestoringRevision())
        return;
    // The text typed last is still held back by the editor; the other tabs read the document.
    if (m_tab == ManuscriptWorkspaceTab::write && m_destination.kind == Kind::manuscriptWorkspace)
        EditorContentSyncBarrier::flushPendingSync(ActiveDocumentEditorScopeStore::mainEditorScopeID(m_destination.id),
                                                   &m_commands);
    m_tab = tab;
    emit manuscriptWorkspaceTabChanged();
    emit stateChanged();
}

bool MainWindowState::isManuscriptHistoryVisible() const
{
    return ManuscriptWorkspaceTabs::isHistoryAvailable() && m_tab == ManuscriptWorkspaceTab::history && !m_isFocusMode;
}

void MainWindowState::setShowingCreateSeriesSheet(bool shown)
{
    if (m_showingCreateSeriesSheet == shown)
        return;
    m_showingCreateSeriesSheet = shown;
    if (shown)
        emit createSeriesRequested();
}

void MainWindowState::setEditingSeries(WritingSeries* series)
{
    m_editingSeries = series;
    if (series)
        emit editSeriesRequested(series);
}

void MainWindowState::setPendingSeriesDeletion(WritingSeries* series)
{
    m_pendingSeriesDeletion = series;
    if (series)
        emit seriesDeletionRequested(series);
}

void MainWindowState::setWindowWidth(int width)
{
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
    m_showingCompactExportSheet = shown;
    if (shown)
        emit compactExportSheetRequested();
}

void MainWindowState::setPendingEditorNavigationRange(const std::optional<TextRange>& range)
{
    m_pendingRange = range;
    emit pendingEditorNavigationChanged();
}

void MainWindowState::consumePendingEditorNavigationRange()
{
    m_pendingRange.reset();
    m_pendingCitation.reset();
}

void MainWindowState::setDestination(const NavigationDestination& destination)
{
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
    if (manuscript.seriesId())
        return manuscript.seriesId();
    if (WritingSeries* series = manuscript.series())
        return series->id();
    return std::nullopt;
}

bool MainWindowState::hasActiveDocumentContext() const
{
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
    if (m_destination.kind == Kind::series)
        return m_destination.id;
    const auto documentId = currentMirefellDocumentId();
    if (!documentId)
        return std::nullopt;
    for (Manuscript* manuscript : manuscripts()) {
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
        if (m_library.documentExists(*documentId) || manuscript->seriesId() || manuscript->series())
            result.push_back(manuscript);
    }
    return result;
}

std::vector<WritingDocument> MainWindowState::knownDraftsForManuscriptBackfill() const
{
    std::vector<WritingDocument> result;
    std::set<QUuid> seen;
    if (const auto& current = m_library.currentDocument()) {
        result.push_back(*current);
        seen.insert(current->id);
    }
    for (const WritingDocument& document : m_library.documentCatalog()) {
        if (seen.insert(document.id).second)
            result.push_back(document);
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
    return m_isFocusMode && isDocumentWritingOpen();
}

bool MainWindowState::canCreateDocuments() const
{
    return !m_isCreatingDocument && !m_library.isRestoringRevision();
}

WritingSeries* MainWindowState::selectedSeries() const
{
    if (m_destination.kind != Kind::series)
        return nullptr;
    for (WritingSeries* series : allSeries()) {
        if (series->id() == m_destination.id)
            return series;
    }
    return nullptr;
}

std::vector<WritingSeries*> MainWindowState::compactMenuSeries() const
{
    std::vector<WritingSeries*> series;
    for (WritingSeries* s : allSeries())
        if (!s->isDeleted())
            series.push_back(s);
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(series.begin(), series.end(), [&collator](WritingSeries* a, WritingSeries* b) {
        if (a->updatedAt() != b->updatedAt())
            return a->updatedAt() > b->updatedAt();
        return collator.compare(a->title(), b->title()) < 0;
    });
    if (series.size() > compactMenuSeriesLimit)
        series.resize(compactMenuSeriesLimit);
    return series;
}

std::optional<WritingDocument> MainWindowState::mostRecentPlaceholderDocument() const
{
    const auto& catalog = m_library.documentCatalog();
    if (catalog.empty())
        return std::nullopt;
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

// ---- navigation --------------------------------------------------------------------------------

void MainWindowState::openMirefellWindow(const QString& sceneId)
{
    if (!WindowScenes::hasContent(sceneId))
        return;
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
    if (!id || m_library.isRestoreInProgress(*id))
        return;
    qCInfo(lcMainWindowPerformance).noquote() << QStringLiteral("workspace-open request id=%1 preferredTitle=%2")
                                                     .arg(documentID, preferredTitle.value_or(QString()));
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
    if (library->currentDocument() && Uuid::canonical(library->currentDocument()->id) == documentID)
        openManuscriptWorkspaceUnchecked(*library->currentDocument());
}

bool MainWindowState::openManuscriptWorkspaceUnchecked(const WritingDocument& document)
{
    const QString id = Uuid::canonical(document.id);
    const auto& current = m_library.currentDocument();
    if (!current || current->id != document.id) {
        const auto found = m_library.documentForWorkspaceOpening(id);
        if (!found) {
            m_library.showErrorMessage(unavailableDraftMessage());
            return false;
        }
        m_library.openDocument(*found);
    }
    qCInfo(lcMainWindowPerformance).noquote()
        << QStringLiteral("workspace-open activate id=%1 chars=%2").arg(id).arg(document.content.length());
    m_tab = ManuscriptWorkspaceTab::write;
    setDestination(NavigationDestination::manuscriptWorkspace(id));
    emit stateChanged();
    return true;
}

void MainWindowState::handleCurrentDocumentChange()
{
    const auto& current = m_library.currentDocument();
    const std::optional<QUuid> id = current ? std::optional<QUuid>(current->id) : std::nullopt;
    const bool changed = id != m_lastCurrentID;
    m_lastCurrentID = id;
    if (!current) {
        if (m_destination.kind == Kind::manuscriptWorkspace && !workspaceDocument(m_destination.id)) {
            setFocusMode(false);
            setDestination(NavigationDestination::of(Kind::home));
        }
        noteLibraryChange();
        return;
    }
    // A draft made current from elsewhere (a menu command, a request from the command line)
    // is shown in its workspace, so the author never types into a hidden editor.
    if (changed && !(m_destination == NavigationDestination::manuscriptWorkspace(Uuid::canonical(current->id)))) {
        m_tab = ManuscriptWorkspaceTab::write;
        setDestination(NavigationDestination::manuscriptWorkspace(Uuid::canonical(current->id)));
    }
    // The same draft changed (its title, its file): its book record follows after a pause.
    if (!changed)
        scheduleLinkedManuscriptMetadataSync(current->id);
    if (changed && m_context) {
        // A failure here is retried at the next change of the open document.
        if (auto ensured = ManuscriptLinkingService::ensureManuscriptExists(*current, *m_context); !ensured)
            qCWarning(lcMainWindowPerformance).noquote()
                << "manuscript record could not be ensured:" << ensured.error().description();
    }
    noteLibraryChange();
}

void MainWindowState::noteLibraryChange()
{
    QString key = shownStateKey();
    if (m_shownStateKey && *m_shownStateKey == key)
        return;
    emit stateChanged();
    m_shownStateKey = std::move(key);
}

QString MainWindowState::shownStateKey() const
{
    const auto& current = m_library.currentDocument();
    const auto flag = [](bool on) { return on ? QStringLiteral("1") : QStringLiteral("0"); };
    QString key = QStringList{QString::number(int(m_destination.kind)), m_destination.id, headerTitle(),
                              headerSubtitle(), current ? Uuid::canonical(current->id) : QString(),
                              currentMirefellDocumentId().value_or(QString()),
                              currentMirefellSeriesId().value_or(QString()),
                              QString::number(int(m_library.saveStatus())), flag(m_library.isRestoringRevision()),
                              flag(m_library.isCatalogLoaded()), flag(canCreateDocuments()),
                              flag(hasActiveDocumentContext()), flag(isDocumentWritingOpen())}
                      .join(u'|');
    // The sidebar's rows: the series with their books, then the books on their own.
    const DocumentLibraryCatalog catalog = libraryCatalog().sidebarOrdered();
    for (const LibrarySeriesSection& section : catalog.seriesSections) {
        key += QStringLiteral("\x1e%1\x1f%2").arg(quintptr(section.series)).arg(section.series->title());
        for (const LibraryDocumentItem& book : section.books)
            key += u'\x1f' + book.documentId() + u'\x1f' + book.title() + u'\x1f'
                + QString::number(book.seriesOrder().value_or(-1));
    }
    for (const LibraryDocumentItem& book : catalog.standaloneBooks)
        key += u'\x1e' + book.documentId() + u'\x1f' + book.title();
    return key;
}

// Called for every edit the editor hands over: no layout of the window depends on the text.
void MainWindowState::handleCurrentTextChange()
{
    const auto& current = m_library.currentDocument();
    // Another document (or none) arrives with its metadata change, handled there first.
    if (!current || m_lastCurrentID != current->id)
        return;
    // Its book record follows after a pause in typing.
    scheduleLinkedManuscriptMetadataSync(current->id);
    emit documentTextChanged();
}

// ---- new documents -----------------------------------------------------------------------------

void MainWindowState::requestNewDocument(const std::optional<QString>& seriesID)
{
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
    const PendingNewDocument pending = *m_pendingNewDocument;
    m_pendingNewDocument.reset();
    createNewDocument(pending.seriesID, pending.title);
}

QCoro::Task<void> MainWindowState::createNewDocument(std::optional<QString> seriesID, QString title)
{
    if (m_isCreatingDocument || m_library.isRestoringRevision())
        co_return;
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
    if (!mayLeave || library->isRestoringRevision()) {
        finish();
        co_return;
    }
    if (seriesID) {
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

// ---- Insights ----------------------------------------------------------------------------------

void MainWindowState::openDocumentFromInsights(const QString& documentId, const std::optional<QString>& preferredTitle,
                                           const std::optional<InsightsDraftFocusAction>& focus)
{
    openFromInsights(documentId, preferredTitle, focus);
}

QCoro::Task<void> MainWindowState::openFromInsights(QString documentId, std::optional<QString> preferredTitle,
                                                std::optional<InsightsDraftFocusAction> focus)
{
    std::weak_ptr<bool> alive = m_alive;
    DocumentManager* library = &m_library;
    qCInfo(lcMainWindowPerformance).noquote()
        << QStringLiteral("insights-open request id=%1 preferredTitle=%2 hasFocus=%3")
               .arg(documentId, preferredTitle.value_or(QString()))
               .arg(focus.has_value() ? 1 : 0);
    QElapsedTimer timer;
    timer.start();
    const auto failed = [&] {
        qCInfo(lcMainWindowPerformance).noquote() << QStringLiteral("insights-open failed id=%1 elapsed=%2s")
                                                         .arg(documentId)
                                                         .arg(double(timer.nsecsElapsed()) / 1e9, 0, 'f', 3);
    };
    // The target is checked before the open draft is left, so a stale result never leaves the
    // author without a draft.
    const auto target = library->document(documentId, preferredTitle);
    if (!target || library->isRestoringRevision() || library->isRestoreInProgress(target->id)) {
        failed();
        co_return;
    }
    const auto& current = library->currentDocument();
    std::optional<WritingDocument> previous;
    if (current && Uuid::canonical(current->id) != documentId) {
        previous = current;
        const bool mayLeave = co_await prepareToLeaveActiveDocument();
        if (alive.expired() || !mayLeave)
            co_return;
    }
    if (!library->openDocument(documentId, preferredTitle)) {
        failed();
        // The draft that was left comes back rather than leaving the author with none.
        if (previous && !library->currentDocument())
            library->openDocument(Uuid::canonical(previous->id), previous->title);
        library->showErrorMessage(unavailableDraftMessage());
        co_return;
    }
    qCInfo(lcMainWindowPerformance).noquote()
        << QStringLiteral("insights-open loaded id=%1 chars=%2 elapsed=%3s")
               .arg(documentId)
               .arg(library->currentDocument() ? library->currentDocument()->content.length() : 0)
               .arg(double(timer.nsecsElapsed()) / 1e9, 0, 'f', 3);
    m_tab = ManuscriptWorkspaceTab::write;
    setDestination(NavigationDestination::manuscriptWorkspace(documentId));
    if (focus)
        scheduleInsightsFocus(documentId, *focus);
}

void MainWindowState::scheduleInsightsFocus(const QString& documentId, const InsightsDraftFocusAction& focus)
{
    // Addressed to the book's editor in this window: an editor receiver ignores a command
    // without its scope.
    const QString scope = ActiveDocumentEditorScopeStore::mainEditorScopeID(documentId);
    QTimer::singleShot(200, this, [this, scope, documentId, focus] {
        if (focus.kind == InsightsDraftFocusAction::Kind::proofing) {
            m_commands.post(QString(CommandNames::showProofingPanel), scope);
            return;
        }
        if (focus.sourceReference && m_library.currentDocument()
            && Uuid::canonical(m_library.currentDocument()->id) == documentId) {
            const QString text = m_library.currentDocument()->content.string();
            if (const auto range = resolveInsightsSourceRange(*focus.sourceReference, text))
                m_commands.post(QString(CommandNames::navigateToRange), scope,
                                QVariantMap{{QStringLiteral("range"),
                                             QVariantMap{{QStringLiteral("location"), range->location},
                                                         {QStringLiteral("length"), range->length}}}});
        }
        QVariantMap info;
        if (focus.issueID)
            info.insert(QStringLiteral("focusedIssueID"), *focus.issueID);
        m_commands.post(QString(CommandNames::showContinuityChecker), scope, info);
    });
}

namespace {

// The whole line (with its line end) around `offset`.
TextRange lineRange(const QString& text, qsizetype offset)
{
    qsizetype start = offset;
    while (start > 0 && text.at(start - 1) != u'\n')
        --start;
    qsizetype end = offset;
    while (end < text.size() && text.at(end) != u'\n')
        ++end;
    if (end < text.size())
        ++end;
    return {int(start), int(end - start)};
}

} // namespace

std::optional<TextRange> MainWindowState::resolveInsightsSourceRange(const SourceReference& source, const QString& text)
{
    if (source.characterOffset && *source.characterOffset >= 0 && *source.characterOffset < text.size())
        return lineRange(text, qsizetype(*source.characterOffset));
    const QString snippet = source.textSnippet.trimmed();
    if (!snippet.isEmpty()) {
        qsizetype hit = text.indexOf(snippet, 0, Qt::CaseSensitive);
        if (hit < 0)
            hit = text.indexOf(snippet, 0, Qt::CaseInsensitive);
        if (hit >= 0) {
            // The lines that hold the whole match.
            const TextRange first = lineRange(text, hit);
            const TextRange last = lineRange(text, hit + snippet.size() - 1);
            return TextRange{first.location, last.location + last.length - first.location};
        }
    }
    if (source.lineNumber < 1)
        return std::nullopt;
    qint64 line = 1;
    qsizetype start = 0;
    while (start <= text.size()) {
        if (line == source.lineNumber) {
            if (start == text.size() && start > 0)
                return std::nullopt;
            return lineRange(text, start);
        }
        const qsizetype next = text.indexOf(u'\n', start);
        if (next < 0)
            return std::nullopt;
        start = next + 1;
        ++line;
    }
    return std::nullopt;
}

// ---- series ------------------------------------------------------------------------------------

void MainWindowState::confirmSeriesDeletion()
{
    WritingSeries* series = m_pendingSeriesDeletion;
    m_pendingSeriesDeletion = nullptr;
    if (!series || series->isDeleted() || !m_context)
        return;
    // One transaction for the series, its bible and its assets; their files go only after it.
    if (auto deleted = deleteSeriesWorkspace(*m_context, *series, WorkspaceAssetStore::shared()); !deleted) {
        m_library.showErrorMessage(tr("Couldn’t delete the series. %1").arg(deleted.error()));
        return;
    }
    if (m_destination.kind == Kind::series && m_destination.id.isEmpty() == false && selectedSeries() == nullptr)
        setDestination(NavigationDestination::of(Kind::home));
    emit stateChanged();
}

void MainWindowState::duplicateSeries(WritingSeries* series)
{
    if (!series || series->isDeleted() || !m_context)
        return;
    story::SeriesDuplicationService service(*m_context);
    // The service writes the copy in one save or leaves nothing behind; the author learns why.
    if (auto copied = service.duplicate(*series); !copied)
        m_library.showErrorMessage(story::duplicationFailureMessage(series->title(), copied.error()));
}

void MainWindowState::handleSeriesAttachment(const QString& seriesID, const QString& documentID)
{
    if (!m_context)
        return;
    WritingSeries* found = nullptr;
    for (WritingSeries* series : allSeries())
        if (series->id() == seriesID) {
            found = series;
            break;
        }
    if (!found)
        return;
    std::optional<WritingDocument> document;
    if (const auto& current = m_library.currentDocument(); current && Uuid::canonical(current->id) == documentID)
        document = current;
    else
        document = m_library.document(documentID);
    if (!document)
        return;
    if (auto attached = ManuscriptLinkingService::attach(*document, *found, *m_context); !attached)
        m_library.showErrorMessage(tr("Couldn’t add the new draft to this series."));
    emit stateChanged();
}

void MainWindowState::handleDocumentRenamed(const QString& documentID, const std::optional<QString>& title)
{
    if (!m_context)
        return;
    std::optional<WritingDocument> document;
    if (const auto& current = m_library.currentDocument(); current && Uuid::canonical(current->id) == documentID)
        document = current;
    else
        document = m_library.document(documentID, title);
    if (!document)
        return;
    if (auto synced = ManuscriptLinkingService::syncLinkedManuscriptMetadata(*document, *m_context); !synced)
        m_library.showErrorMessage(tr("The book record of “%1” could not take its new title. %2")
                                       .arg(document->title, synced.error().description()));
    emit stateChanged();
}

// ---- series citations and paragraph opening ----------------------------------------------------

std::set<QUuid> MainWindowState::seriesMemberIDs(const QString& seriesID) const
{
    std::set<QUuid> members;
    for (Manuscript* manuscript : manuscripts()) {
        if (seriesKey(*manuscript) != seriesID || !manuscript->documentId())
            continue;
        if (const auto id = Uuid::parse(*manuscript->documentId()))
            members.insert(*id);
    }
    return members;
}

bool MainWindowState::isSeriesMember(const QString& seriesID, const QString& documentID) const
{
    const auto id = Uuid::parse(documentID);
    return id && seriesMemberIDs(seriesID).count(*id) > 0;
}

std::vector<QUuid> MainWindowState::paragraphSearchSeriesIDs(const QUuid& documentID) const
{
    const std::vector<Manuscript*> all = manuscripts();
    const QString key = Uuid::canonical(documentID);
    std::optional<QString> series;
    for (Manuscript* manuscript : all)
        if (manuscript->documentId() && *manuscript->documentId() == key) {
            series = seriesKey(*manuscript);
            break;
        }
    if (!series)
        return {};
    std::vector<Manuscript*> books;
    for (Manuscript* manuscript : all)
        if (seriesKey(*manuscript) == series)
            books.push_back(manuscript);
    std::stable_sort(books.begin(), books.end(), [](Manuscript* a, Manuscript* b) {
        return a->seriesOrder().value_or(0) < b->seriesOrder().value_or(0);
    });
    std::vector<QUuid> result;
    std::set<QUuid> seen{documentID};
    for (Manuscript* book : books) {
        if (!book->documentId())
            continue;
        const auto id = Uuid::parse(*book->documentId());
        if (id && seen.insert(*id).second)
            result.push_back(*id);
    }
    return result;
}

namespace {

// The series a destination is in: the shown series, or the series of the shown book's record
// (read from the records, so it holds while the book is closed between two steps of an open).
std::optional<QString> seriesOfDestination(const NavigationDestination& destination,
                                           const std::vector<Manuscript*>& manuscripts)
{
    if (destination.kind == Kind::series)
        return destination.id;
    if (destination.kind != Kind::manuscriptWorkspace)
        return std::nullopt;
    for (Manuscript* manuscript : manuscripts)
        if (manuscript->documentId() && *manuscript->documentId() == destination.id)
            return MainWindowState::seriesKey(*manuscript);
    return std::nullopt;
}

} // namespace

QCoro::Task<SeriesCitationResolution> MainWindowState::navigateToSeriesCitation(SeriesPassageCitation citation,
                                                                            QString seriesID)
{
    std::weak_ptr<bool> alive = m_alive;
    DocumentManager* library = &m_library;
    const NavigationDestination start = m_destination;
    if (currentMirefellSeriesId() != seriesID || !isSeriesMember(seriesID, citation.documentID))
        co_return SeriesCitationResolution::stale();
    const std::optional<WritingDocument> previous = library->currentDocument();
    const auto scopeHolds = [&] {
        return m_destination == start && seriesOfDestination(start, manuscripts()) == seriesID;
    };
    // A draft left for a passage that then turns out stale comes back, so the author is never
    // left without the draft they were writing.
    const auto fail = [&](SeriesCitationResolution result) {
        if (m_destination == start)
            reopenAfterFailedOpen(previous);
        return result;
    };

    const bool mayLeave = co_await prepareToLeaveActiveDocument();
    if (alive.expired())
        co_return SeriesCitationResolution::unavailable();
    if (!mayLeave)
        co_return SeriesCitationResolution::unavailable();
    if (!(m_destination == start))
        co_return fail(SeriesCitationResolution::unavailable());

    const SeriesCitationResolution resolved = co_await library->savedManuscripts().resolveSeriesCitation(citation);
    if (alive.expired())
        co_return SeriesCitationResolution::unavailable();
    if (resolved.kind != SeriesCitationResolution::Kind::current || !resolved.passage)
        co_return fail(resolved);
    const ManuscriptParagraphIndex::Passage& found = *resolved.passage;
    const auto bookID = Uuid::parse(citation.documentID);
    if (!scopeHolds() || !isSeriesMember(seriesID, citation.documentID) || !bookID)
        co_return fail(SeriesCitationResolution::stale());
    const std::optional<WritingDocument> book = library->committedManuscript(*bookID);
    if (!book)
        co_return fail(SeriesCitationResolution::stale());

    ManuscriptParagraphIndex::Passage passage{found.documentID, found.revision,  found.title,
                                              found.chapter,    found.paragraph, found.fingerprint};
    const bool matches = co_await library->savedManuscripts().matchesIndexedPassage(passage, *book);
    if (alive.expired())
        co_return SeriesCitationResolution::unavailable();
    if (!matches)
        co_return fail(SeriesCitationResolution::stale());
    if (!scopeHolds() || library->hasUnsavedChanges() || library->isRestoringRevision()
        || !isSeriesMember(seriesID, citation.documentID))
        co_return fail(SeriesCitationResolution::stale());

    library->openDocument(*book);
    m_pendingCitation = citation;
    m_pendingRange = TextRange{int(found.paragraph.location), int(found.paragraph.length)};
    openManuscriptWorkspaceUnchecked(*book);
    emit pendingEditorNavigationChanged();
    emit bringToFrontRequested();
    co_return resolved;
}

bool MainWindowState::openSeriesParagraph(const ManuscriptParagraphIndex::Passage& passage)
{
    if (m_library.hasUnsavedChanges() || m_library.isRestoringRevision())
        return false;
    const std::optional<WritingDocument> book = m_library.committedManuscript(passage.documentID);
    if (!book || !passage.matches(*book))
        return false;
    openParagraphAfterLeaving(passage);
    return true;
}

QCoro::Task<void> MainWindowState::openParagraphAfterLeaving(ManuscriptParagraphIndex::Passage passage)
{
    std::weak_ptr<bool> alive = m_alive;
    DocumentManager* library = &m_library;
    const std::optional<WritingDocument> previous = library->currentDocument();
    const NavigationDestination start = m_destination;
    const bool mayLeave = co_await prepareToLeaveActiveDocument();
    if (alive.expired())
        co_return;
    bool opened = false;
    if (mayLeave) {
        const std::optional<WritingDocument> book = library->committedManuscript(passage.documentID);
        if (book) {
            const bool matches = co_await library->savedManuscripts().matchesIndexedPassage(passage, *book);
            if (alive.expired())
                co_return;
            if (matches && !library->hasUnsavedChanges() && !library->isRestoringRevision()) {
                library->openDocument(*book);
                m_pendingRange = TextRange{int(passage.paragraph.location), int(passage.paragraph.length)};
                m_pendingCitation.reset();
                openManuscriptWorkspaceUnchecked(*book);
                emit pendingEditorNavigationChanged();
                opened = true;
            }
        }
    }
    if (opened)
        co_return;
    if (m_destination == start)
        reopenAfterFailedOpen(previous);
    library->showErrorMessage(changedPassageMessage());
}

void MainWindowState::reopenAfterFailedOpen(const std::optional<WritingDocument>& previous)
{
    if (!previous || m_library.currentDocument() || m_library.isRestoringRevision())
        return;
    if (const auto found = m_library.documentForWorkspaceOpening(Uuid::canonical(previous->id)))
        openManuscriptWorkspaceUnchecked(*found);
}

void MainWindowState::scheduleLinkedManuscriptMetadataSync(const QUuid& documentID)
{
    // Cancel and replace: one update, 0.9 s after the last edit.
    m_metadataSyncID = documentID;
    m_metadataSyncTimer->start();
}

// ---- focus mode and the sidebar ----------------------------------------------------------------

void MainWindowState::toggleSidebar()
{
    setShowingSidebar(!showingSidebar());
}

void MainWindowState::toggleFocusMode()
{
    setFocusMode(!m_isFocusMode);
}

void MainWindowState::exitFocusMode()
{
    if (m_isFocusMode)
        setFocusMode(false);
}

void MainWindowState::setFocusMode(bool on)
{
    if (m_isFocusMode == on)
        return;
    m_isFocusMode = on;
    emit focusModeChanged(on);
    emit stateChanged();
}

// ---- launch ------------------------------------------------------------------------------------

void MainWindowState::handleObservedContentAppear()
{
    // Relationships kept inside profiles by older versions become records, once; a failure is
    // logged and the next appearance tries again.
    if (m_context)
        story::RelationshipMigrationService::migrateIfNeeded(*m_context, m_settings);
    if (m_context && !m_library.isCatalogLoaded()) {
        // The catalog still loading would leave its drafts out: the backfill runs once it is in.
        if (!std::exchange(m_backfillAwaitsCatalog, true))
            connect(&m_library, &DocumentManager::catalogLoaded, this, [this] {
                m_backfillAwaitsCatalog = false;
                backfillManuscripts();
            }, Qt::SingleShotConnection);
    } else {
        backfillManuscripts();
    }
    m_appeared = true;
    continueInitialLaunchFlow();
}

void MainWindowState::backfillManuscripts()
{
    if (m_context) {
        std::vector<WritingDocument> drafts = knownDraftsForManuscriptBackfill();
        // A book record made now counts the draft's words, so a draft listed without its text
        // is read for it; one that already has a record keeps the count it holds, unless that
        // count is 0 while the draft's preview shows text (a count once taken from a draft
        // listed without its text).
        for (WritingDocument& draft : drafts) {
            if (draft.isContentLoaded())
                continue;
            const auto existing = ManuscriptLinkingService::manuscript(ManuscriptLinkingService::documentKey(draft), *m_context);
            if (!existing)
                continue;
            const bool counted = *existing
                && ((*existing)->currentWordCount() > 0 || draft.pendingContentPreview->trimmed().isEmpty());
            if (counted)
                continue;
            if (auto read = m_library.document(Uuid::canonical(draft.id)); read && read->isContentLoaded())
                draft = std::move(*read);
        }
        if (!drafts.empty()) {
            std::vector<const WritingDocument*> pointers;
            pointers.reserve(drafts.size());
            for (const WritingDocument& d : drafts)
                pointers.push_back(&d);
            // Every known draft has a book record; a failure is reported and retried next time.
            if (auto ensured = ManuscriptLinkingService::ensureManuscriptsExist(pointers, *m_context); !ensured)
                reportFailure(tr("Some drafts could not get their book records. %1").arg(ensured.error().description()));
        }
    }
}

void MainWindowState::continueInitialLaunchFlow()
{
    if (!m_onboarding || m_onboarding->hasCompletedOnboarding() || !m_onboarding->showOnStartup()) {
        m_launchStep = InitialLaunchFlowStep::ready;
        m_showingOnboarding = false;
        return;
    }
    m_launchStep = InitialLaunchFlowStep::onboarding;
    if (!m_showingOnboarding) {
        m_showingOnboarding = true;
        emit onboardingRequested();
    }
}

bool MainWindowState::hasConfiguredAIProvider() const
{
    // A model stored for the chosen provider means the author (in Settings > AI) or a listing
    // that reached the provider has set it up already; the guided setup has nothing to add.
    if (!m_context)
        return false;
    const auto stored = AISettings::stored(*m_context);
    if (!stored || !*stored)
        return false;
    const std::optional<QString> model = (*stored)->currentModel();
    return model && !model->trimmed().isEmpty();
}

bool MainWindowState::presentAISetupIfNeeded()
{
    if ((currentMirefellDocumentId() || currentMirefellSeriesId()) && OnDeviceModelAvailability::isAvailable())
        return false;
    if (!m_onboarding || !m_onboarding->shouldPromptForAISetup())
        return false;
    if (hasConfiguredAIProvider())
        return false;
    presentAISetupWizard(false);
    return true;
}

void MainWindowState::presentAISetupWizard(bool force)
{
    if (!m_onboarding)
        return;
    if (force)
        m_onboarding->reopenAISetupWizard();
    else if (!m_onboarding->shouldPromptForAISetup())
        return;
    if (m_showingOnboarding)
        return;
    m_launchStep = InitialLaunchFlowStep::aiSetup;
    // Asked again while it is up, the window brings the open wizard forward.
    m_showingAISetupWizard = true;
    emit aiSetupWizardRequested();
}

void MainWindowState::setShowingAISetupWizard(bool shown)
{
    if (m_showingAISetupWizard == shown)
        return;
    m_showingAISetupWizard = shown;
    if (shown) {
        emit aiSetupWizardRequested();
    } else {
        continueInitialLaunchFlow();
        emit aiSetupWizardClosed(m_onboarding && m_onboarding->hasCompletedAISetup());
    }
}

void MainWindowState::reportFailure(const QString& message)
{
    qCWarning(lcMainWindowPerformance).noquote() << message;
    m_library.showErrorMessage(message);
}

// ---- commands ----------------------------------------------------------------------------------

void MainWindowState::observeCommands()
{
    const auto stringValue = [](const CommandNotification& n, const char* key) -> std::optional<QString> {
        const QVariant value = n.value(QString::fromLatin1(key));
        if (value.metaType() != QMetaType::fromType<QString>())
            return std::nullopt;
        return value.toString();
    };
    m_commands.observe(QString(CommandNames::toggleSidebar), this, [this](const CommandNotification&) { toggleSidebar(); });
    m_commands.observe(QString(CommandNames::toggleFocusMode), this,
                       [this](const CommandNotification&) { toggleFocusMode(); });
    m_commands.observe(QString(CommandNames::showAISetupWizard), this,
                       [this](const CommandNotification&) { presentAISetupWizard(true); });
    m_commands.observe(QString(CommandNames::showAISettings), this,
                       [this](const CommandNotification&) { emit aiSettingsRequested(); });
    m_commands.observe(QString(CommandNames::newDocument), this,
                       [this](const CommandNotification&) { requestNewDocument(std::nullopt); });
    m_commands.observe(QString(CommandNames::navigateTo), this, [this](const CommandNotification& n) {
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
    m_commands.observe(QString(CommandNames::attachDocumentToSeries), this, [this, stringValue](const CommandNotification& n) {
        const auto series = stringValue(n, "seriesID");
        const auto document = stringValue(n, "documentID");
        if (series && document)
            handleSeriesAttachment(*series, *document);
    });
    m_commands.observe(QString(CommandNames::documentRenamed), this, [this, stringValue](const CommandNotification& n) {
        if (const auto document = stringValue(n, "documentID"))
            handleDocumentRenamed(*document, stringValue(n, "title"));
    });
}

} // namespace mirefell
