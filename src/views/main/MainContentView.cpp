#include "views/main/MainContentView.h"

#include "views/components/RoundedBox.h"

#include "models/writing/WritingSeries.h"
#include "platform/Uuid.h"
#include "services/CommandCenter.h"
#include "services/library/DocumentManager.h"
#include "theme/AppTheme.h"
#include "theme/StyledButton.h"
#include "theme/SymbolIcon.h"
#include "theme/SymbolView.h"
#include "theme/ThemeLabel.h"
#include "platform/spelling/SpellChecker.h"
#include "views/editor/DocumentEditorView.h"
#include "views/editor/LibraryDocumentEditor.h"
#include "views/editor/RichPasteTextView.h"
#include "views/editor/RichTextEditor.h"
#include "viewmodels/chat/MainAIChatState.h"
#include "views/home/HomeView.h"
#include "views/insights/InsightsView.h"
#include "views/library/LibraryView.h"
#include "views/main/ManuscriptWorkspaceView.h"
#include "views/workspace/WorkspaceAssetBrowserView.h"
#include "services/windows/WindowScenes.h"
#include "views/series/SeriesWorkspaceView.h"
#include "views/settings/SettingsContainerView.h"
#include "viewmodels/MainWindowPassageNavigation.h"
#include "viewmodels/MainWindowLaunchFlow.h"
#include "viewmodels/MainWindowState.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

namespace mirefell {

using Kind = NavigationDestination::Kind;

namespace {

bool isToolDestination(Kind kind)
{
    return kind == Kind::profiles || kind == Kind::timeline || kind == Kind::relationships || kind == Kind::worldbuilding;
}
} // namespace

MainContentView::MainContentView(MainWindowState& state, QWidget* parent) : QStackedWidget(parent), m_state(state)
{
    setObjectName(QStringLiteral("MainContentView"));
    // The spelling dictionary loads off the GUI thread now, so the first book opened finds it
    // ready even though its editor is built only then.
    (void)QtConcurrent::run([] { SpellChecker::shared().preload(); });
    m_missing = buildMissingPlaceholder();
    addWidget(m_missing);
    // The settings page goes once another screen has taken its place (and the keyboard from it).
    connect(this, &QStackedWidget::currentChanged, this, [this] {
        if (m_settingsScreen && currentWidget() != m_settingsScreen)
            dropSettingsPage();
    });
}

LibraryDocumentEditor* MainContentView::documentEditor()
{
    if (!m_editor) {
        m_editor = new LibraryDocumentEditor(m_state.library(), this);
        MainWindowState* state = &m_state;
        ManuscriptWorkspaceView::Callbacks callbacks;
        callbacks.onNavigateToEditor = [state](std::optional<TextRange> range) { state->passages().setPendingEditorNavigationRange(range); };
        callbacks.onShowProfiles = [state] { state->openMirefellWindow(WindowScenes::profiles); };
        callbacks.onShowTimeline = [state] { state->openMirefellWindow(WindowScenes::timeline); };
        callbacks.onShowRelationships = [state] { state->openMirefellWindow(WindowScenes::relationships); };
        callbacks.onShowWorldbuilding = [state] { state->openMirefellWindow(WindowScenes::worldbuilding); };
        callbacks.onOpenSeries = [state](const QString& id) { state->handleNavigation(NavigationDestination::series(id)); };
        // The editor's own History button leads to the workspace's History tab, where the
        // version history lives (offered from the second major version on).
        m_editor->setOnShowHistory([state] {
            if (ManuscriptWorkspaceTabs::isHistoryAvailable())
                state->setSelectedManuscriptWorkspaceTab(ManuscriptWorkspaceTab::history);
        });
        m_workspace = new ManuscriptWorkspaceView(m_state.modelContext(), m_editor, std::move(callbacks), this);
        store::ModelContext* context = m_state.modelContext();
        WorkspaceAssetStore* assets = &m_state.assetStore();
        m_workspace->setAssetsSectionFactory([context, assets](const QString& documentId, QWidget* parent) -> QWidget* {
            if (!context)
                return nullptr;
            return new WorkspaceAssetBrowserView(
                *context, tr("Assets"), tr("Images, maps, covers, research, and supporting files for this manuscript workspace."),
                WorkspaceAssetScope::manuscript, documentId, std::nullopt, *assets, std::nullopt, parent);
        });
        addWidget(m_workspace);
        connect(m_workspace, &ManuscriptWorkspaceView::tabRequested, this, [this](ManuscriptWorkspaceTab tab) {
            // Write leads back to writing from the version history the editor's own History
            // button opened as well, not only from the History tab's.
            if (tab == ManuscriptWorkspaceTab::write && !m_workspaceShowsHistory && m_editor->screen()->showsHistory())
                m_editor->hideHistory();
            m_state.setSelectedManuscriptWorkspaceTab(tab);
            applyWorkspaceState();
        });
        // Leaving the version history of the History tab (Escape) goes back to writing.
        connect(m_editor->screen(), &DocumentEditorView::historyCloseRequested, this, [this] {
            m_workspaceShowsHistory = false;
            if (m_state.selectedManuscriptWorkspaceTab() == ManuscriptWorkspaceTab::history)
                m_state.setSelectedManuscriptWorkspaceTab(ManuscriptWorkspaceTab::write);
        });
        connect(&m_state, &MainWindowState::manuscriptWorkspaceTabChanged, this, &MainContentView::applyWorkspaceState);
        connect(&m_state, &MainWindowState::focusModeChanged, this, &MainContentView::applyWorkspaceState);
        connect(&m_state.library(), &DocumentManager::isRestoringRevisionChanged, this, &MainContentView::applyWorkspaceState);
        connect(&m_state.library(), &DocumentManager::currentDocumentChanged, this, [this] {
            if (currentWidget() == m_workspace)
                applyWorkspaceState();
        });
    }
    return m_editor;
}

void MainContentView::applyWorkspaceState()
{
    if (!m_workspace || currentWidget() != m_workspace)
        return;
    if (const auto& current = m_state.library().currentDocument())
        m_workspace->setDocument(*current);
    const ManuscriptWorkspaceTab before = m_workspace->selectedTab();
    // The workspace and its editor focus on the text only while the Write tab shows the draft.
    m_workspace->setFocusMode(m_state.isDocumentFocusModeActive());
    m_editor->screen()->setFocusMode(m_state.isDocumentFocusModeActive());
    m_workspace->setRestoringRevision(m_state.library().isRestoringRevision());
    m_workspace->setSelectedTab(m_state.selectedManuscriptWorkspaceTab());
    // History is the editor's own version history, shown while the tab is chosen.
    const bool history = m_state.isManuscriptHistoryVisible();
    if (history && !m_workspaceShowsHistory)
        m_editor->showHistory();
    else if (!history && m_workspaceShowsHistory)
        m_editor->hideHistory();
    m_workspaceShowsHistory = history;
    // Back on Write from another tab (the History tab too): the caret goes into the text, not
    // to the tab the author clicked.
    if (before != ManuscriptWorkspaceTab::write && m_workspace->selectedTab() == ManuscriptWorkspaceTab::write)
        requestEditorFocus();
}

void MainContentView::requestEditorFocus()
{
    if (!m_editor)
        return;
    // Where the keyboard is now (the list or tab the author clicked, say) is what it may be
    // taken from.
    m_editorFocusPending = true;
    m_focusBeforeRequest = window()->focusWidget();
    if (RichTextEditor* text = m_editor->editor(); text && text->textView())
        text->textView()->installEventFilter(this);
    // At once when the text is on screen, else as it shows (the editor takes a new draft later
    // in this same turn): keys the author types as soon as the draft is named may already be
    // waiting behind this turn (after a sheet's Return, say), and they go to whatever holds the
    // keyboard when they are handled.
    giveEditorFocus();
    if (m_editorFocusPending)
        QTimer::singleShot(0, this, &MainContentView::giveEditorFocus);
}

void MainContentView::giveEditorFocus()
{
    if (!m_editorFocusPending)
        return;
    const bool writing = m_editor && m_workspace && currentWidget() == m_workspace && m_workspace->showsEditor()
        && !m_state.isManuscriptHistoryVisible();
    RichTextEditor* text = writing ? m_editor->editor() : nullptr;
    QWidget* view = text ? text->textView() : nullptr;
    if (!view) {
        m_editorFocusPending = false;
        return;
    }
    // Not on screen yet (a layout still being built): its showing tries again.
    if (!view->isVisible())
        return;
    m_editorFocusPending = false;
    // The window's own focus widget, which keys reach once the window is active again (after a
    // sheet, say), so the hand-over also holds while another window is in front.
    QWidget* now = window()->focusWidget();
    if (now && (now == view || view->isAncestorOf(now)))
        return;
    // The author went somewhere else meanwhile: that choice stands. A control that has gone
    // from the screen (the history's Done, a page of another tab) only let the keyboard drop.
    if (now && m_focusBeforeRequest && m_focusBeforeRequest->isVisible() && now != m_focusBeforeRequest)
        return;
    view->setFocus(Qt::OtherFocusReason);
}

bool MainContentView::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Show && m_editorFocusPending)
        giveEditorFocus();
    return QStackedWidget::eventFilter(watched, event);
}

QWidget* MainContentView::buildHomeView()
{
    auto* home = new HomeView(&m_state.library(), m_state.modelContext(), m_state.assetStore(), nullptr, nullptr, this);
    MainWindowState* state = &m_state;
    connect(home, &HomeView::newDocument, state, [state] { state->requestNewDocument(std::nullopt); });
    connect(home, &HomeView::openDocument, state, &MainWindowState::documentPickerRequested);
    connect(home, &HomeView::openRecentDocument, state, [state](const WritingDocument& document) {
        state->openManuscriptWorkspace(Uuid::canonical(document.id), document.title);
    });
    // Home's cards name the destination itself: it is set as it stands.
    connect(home, &HomeView::navigate, state, &MainWindowState::selectDestination);
    // A narrow window shows Home in its compact layout.
    home->setCompactLayout(state->isCompact());
    connect(state, &MainWindowState::compactChanged, home, &HomeView::setCompactLayout);
    return home;
}

void MainContentView::setAIChat(MainAIChatState* chat)
{
    m_aiChat = chat;
    auto* home = qobject_cast<HomeView*>(m_home);
    if (!home || !chat)
        return;
    home->setAssistant(
        chat->aiChat(), chat->showingAIPanel(), [chat](const QString& text) { return chat->startHomeConversation(text); },
        [chat] { chat->continueHomeConversation(); });
    connect(chat, &MainAIChatState::showingAIPanelChanged, home, &HomeView::setAIPanelPresented, Qt::UniqueConnection);
    // "Set Up AI": the guided setup while the AI still needs setting up, else the AI panel.
    MainWindowState* state = &m_state;
    disconnect(home, &HomeView::openAIChat, nullptr, nullptr);
    connect(home, &HomeView::openAIChat, chat, [state, chat = QPointer<MainAIChatState>(chat)] {
        if (state->launchFlow().presentAISetupIfNeeded() || !chat)
            return;
        chat->setShowingAIPanel(true);
    });
}

QWidget* MainContentView::buildLibraryView()
{
    auto* library = new LibraryView(&m_state.library(), m_state.modelContext(), m_state.assetStore(), this);
    MainWindowState* state = &m_state;
    connect(library, &LibraryView::openDocument, state, [state](const WritingDocument& document) {
        state->openManuscriptWorkspace(Uuid::canonical(document.id), document.title);
    });
    connect(library, &LibraryView::newDocument, state, [state] { state->requestNewDocument(std::nullopt); });
    connect(library, &LibraryView::openExternalDocument, state, &MainWindowState::documentPickerRequested);
    return library;
}

QWidget* MainContentView::buildMissingPlaceholder()
{
    // The missing draft's page, on the secondary background in either appearance.
    auto* page = new RoundedBox(AppTheme::Colors::backgroundSecondary, 0, this);
    page->setObjectName(QStringLiteral("missingWorkspaceDocumentPlaceholder"));
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(20);
    column->addStretch(1);
    auto* icon = new SymbolView(QStringLiteral("doc.questionmark"), 64, AppTheme::Colors::textTertiary, page);
    column->addWidget(icon, 0, Qt::AlignHCenter);
    // The title and its explanation read as one block, closer together than the rest.
    auto* texts = new QVBoxLayout;
    texts->setObjectName(QStringLiteral("missingDraftTexts"));
    texts->setSpacing(8);
    auto* title = new ThemeLabel(tr("Draft Not Found"), AppTheme::Colors::textSecondary,
                                 AppTheme::Typography::displaySmall(), page);
    title->setAlignment(Qt::AlignCenter);
    texts->addWidget(title);
    auto* text = new ThemeLabel(
        tr("This workspace could not load its draft. Open the library to choose another tracked document."),
        AppTheme::Colors::textTertiary, AppTheme::Typography::body(), page);
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    text->setMaximumWidth(420);
    texts->addWidget(text, 0, Qt::AlignHCenter);
    column->addLayout(texts);
    auto* button = new StyledButton(tr("Open Library"), PrimaryButtonStyle{}, page);
    button->setSymbol(QStringLiteral("clock.arrow.circlepath"));
    button->setObjectName(QStringLiteral("openLibraryButton"));
    connect(button, &QPushButton::clicked, this,
            [this] { m_state.handleNavigation(NavigationDestination::of(Kind::library)); });
    column->addWidget(button, 0, Qt::AlignHCenter);
    column->addStretch(1);
    return page;
}

void MainContentView::showSeriesWorkspace(const QString& seriesID)
{
    // Arriving at a series starts its page afresh; staying on it keeps the page.
    if (!m_seriesView || m_seriesView->seriesID() != seriesID || currentWidget() != m_seriesView) {
        MainWindowState* state = &m_state;
        auto* page = new SeriesWorkspaceView(
            seriesID, m_state.library(), m_state.modelContext(), m_state.assetStore(), CommandCenter::shared(),
            [state, seriesID] { state->requestNewDocument(seriesID); },
            [state] { emit state->documentPickerRequested(); }, this);
        addWidget(page);
        if (m_seriesView)
            m_seriesView->deleteLater();
        m_seriesView = page;
    }
    setCurrentWidget(m_seriesView);
}

void MainContentView::showSettingsPage()
{
    if (m_settingsScreen && currentWidget() == m_settingsScreen)
        return;
    // The page keeps its least size (its tabs need it); a smaller column scrolls it rather
    // than holding the whole window wider or taller than the author made it.
    auto* screen = new QScrollArea(this);
    screen->setObjectName(QStringLiteral("embeddedSettings"));
    screen->setFrameShape(QFrame::NoFrame);
    screen->setWidgetResizable(true);
    screen->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    m_settingsPage = new SettingsContainerView(true);
    screen->setWidget(m_settingsPage);
    addWidget(screen);
    setCurrentWidget(screen);
    m_settingsScreen = screen;
    // The keyboard comes with the page: arrows choose a tab, Tab walks into its controls.
    if (QTabBar* tabs = m_settingsPage->tabs()->tabBar())
        tabs->setFocus(Qt::OtherFocusReason);
}

void MainContentView::dropSettingsPage()
{
    if (!m_settingsScreen)
        return;
    QWidget* screen = m_settingsScreen;
    m_settingsScreen = nullptr;
    m_settingsPage = nullptr;
    removeWidget(screen);
    screen->deleteLater();
}

void MainContentView::refresh()
{
    const NavigationDestination& destination = m_state.selectedDestination();
    if (destination.kind != Kind::manuscriptWorkspace) {
        m_writingDocumentId.clear();
        m_appearedWorkspaceId.clear();
    }
    // A series page left behind stops following the store.
    if (destination.kind != Kind::series && m_seriesView) {
        m_seriesView->deleteLater();
        m_seriesView = nullptr;
    }
    switch (destination.kind) {
    case Kind::manuscriptWorkspace: {
        const bool arriving = !m_workspace || currentWidget() != m_workspace;
        if (m_state.workspaceDocument(destination.id)) {
            documentEditor();
            setCurrentWidget(m_workspace);
            applyWorkspaceState();
            // Each time a book's workspace appears its draft becomes the open document; not
            // again while it stays on screen (a draft closing on the way to another destination
            // is not opened again).
            if (arriving || destination.id != m_appearedWorkspaceId)
                m_state.adoptWorkspaceDraft(destination.id);
            m_appearedWorkspaceId = destination.id;
        } else {
            setCurrentWidget(m_missing);
            m_appearedWorkspaceId.clear();
        }
        // The header bar shows the title and save state; the compact bar only the title.
        if (m_editor)
            m_editor->setShownParts(false, m_state.isCompact());
        // Arriving at a book, or another draft taking the place of the one shown (a pick in
        // the sidebar, a new document), puts the caret in its text, so the author can type at
        // once.
        const bool writing = m_editor && currentWidget() == m_workspace && m_workspace->showsEditor()
            && !m_state.isManuscriptHistoryVisible();
        if (writing && (arriving || destination.id != m_writingDocumentId))
            requestEditorFocus();
        m_writingDocumentId = writing ? destination.id : QString();
        return;
    }
    case Kind::series:
        showSeriesWorkspace(destination.id);
        return;
    case Kind::library:
        if (!m_libraryScreen) {
            m_libraryScreen = buildLibraryView();
            addWidget(m_libraryScreen);
        }
        setCurrentWidget(m_libraryScreen);
        return;
    case Kind::settings:
        showSettingsPage();
        return;
    case Kind::insights:
        if (!m_insights) {
            MainWindowState* state = &m_state;
            m_insights = new InsightsView(&m_state.library(), m_state.modelContext(),
                                          [state](const QString& id, const std::optional<QString>& title,
                                                  const std::optional<InsightsDraftFocusAction>& focus) {
                                              state->passages().openDocumentFromInsights(id, title, focus);
                                          });
            addWidget(m_insights);
        } else if (currentWidget() != m_insights) {
            // What the author chose on the screen lasts while it is shown: coming back starts
            // it afresh.
            static_cast<InsightsView*>(m_insights)->resetViewState();
        }
        setCurrentWidget(m_insights);
        return;
    default:
        // Home; the story-bible tools open in their own windows, so those destinations show
        // Home and send the window back there once it is on screen: the selection never rests
        // on a tool.
        if (isToolDestination(destination.kind))
            QTimer::singleShot(0, this, [this] {
                if (isToolDestination(m_state.selectedDestination().kind))
                    m_state.handleNavigation(NavigationDestination::of(Kind::home));
            });
        if (!m_home) {
            m_home = buildHomeView();
            addWidget(m_home);
            if (m_aiChat)
                setAIChat(m_aiChat);
        } else if (currentWidget() != m_home) {
            // Coming back from elsewhere, Home starts as a page built anew.
            if (auto* home = qobject_cast<HomeView*>(m_home))
                home->startAnew();
        }
        setCurrentWidget(m_home);
        return;
    }
}

} // namespace mirefell
