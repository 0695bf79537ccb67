#include "views/main/MainShellView.h"

#include "services/windows/WindowScenes.h"

#include "platform/Settings.h"
#include "platform/Uuid.h"
#include "services/CommandCenter.h"
#include "services/CommandNames.h"
#include "services/library/DocumentManager.h"
#include "theme/AccessibilitySettings.h"
#include "theme/AppTheme.h"
#include "theme/SymbolIcon.h"
#include "views/export/DocumentNameSheet.h"
#include "views/ai/AIAssistantModalContent.h"
#include "views/ai/AIPanelColumn.h"
#include "viewmodels/chat/MainAIChatState.h"
#include "views/editor/DocumentEditorStoryChecks.h"
#include "views/editor/DocumentEditorView.h"
#include "views/editor/LibraryDocumentEditor.h"
#include "views/main/AppSidebar.h"
#include "views/main/CollapsedSidebarStrip.h"
#include "views/main/CompactToolbar.h"
#include "views/main/FooterBar.h"
#include "views/components/ErrorBanner.h"
#include "views/main/HeaderBar.h"
#include "viewmodels/MainWindowFrameChanges.h"
#include "viewmodels/MainWindowSeries.h"
#include "viewmodels/MainWindowState.h"
#include "views/main/MainContentView.h"
#include "views/main/WorkspaceEditorHost.h"
#include "models/writing/WritingSeries.h"

#include <QApplication>
#include <QFrame>
#include <algorithm>
#include <functional>
#include <utility>
#include <QFutureWatcher>
#include <QPointer>
#include <QSplitter>
#include <QStackedWidget>
#include <QTimer>
#include <QVariantAnimation>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

namespace mirefell {

using Kind = NavigationDestination::Kind;

MainShellView::MainShellView(MainWindowState& state, Settings& settings, CommandCenter& commands, QWidget* parent)
    : QWidget(parent), m_state(state), m_settings(settings)
{
    setObjectName(QStringLiteral("MainShellView"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_splitter = new QSplitter(Qt::Horizontal, this);
    m_splitter->setObjectName(QStringLiteral("mainSplitter"));
    m_splitter->setChildrenCollapsible(false);
    m_splitter->setHandleWidth(1);
    layout->addWidget(m_splitter);

    m_sideColumn = new QStackedWidget(m_splitter);
    m_sidebar = new AppSidebar(state.library(), state.modelContext(), state.assetStore(), settings, m_sideColumn);
    m_sideColumn->addWidget(m_sidebar);
    m_strip = new CollapsedSidebarStrip(state, m_sideColumn);
    m_sideColumn->addWidget(m_strip);
    m_splitter->addWidget(m_sideColumn);

    m_mainColumn = new QWidget(m_splitter);
    auto* column = new QVBoxLayout(m_mainColumn);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_compactBar = new CompactToolbar(state, m_mainColumn);
    m_compactBar->hide();
    column->addWidget(m_compactBar);
    m_header = new HeaderBar(state.library(), commands, m_mainColumn);
    column->addWidget(m_header);
    // The library's error banner sits under the header but outside it: focus mode and the
    // compact layout hide the header, and a failed save must stay in sight while the author writes.
    ErrorBanner* banner = m_header->errorBanner();
    m_header->layout()->removeWidget(banner);
    column->addWidget(banner);
    m_content = new MainContentView(state, m_mainColumn);
    column->addWidget(m_content, 1);
    m_footer = new FooterBar(m_mainColumn);
    column->addWidget(m_footer);
    m_splitter->addWidget(m_mainColumn);
    m_splitter->setStretchFactor(0, 0);
    m_splitter->setStretchFactor(1, 1);
    m_splitter->setSizes({idealSidebarWidth(), 1000});

    // Sidebar picks go to the window's operations.
    connect(m_sidebar, &AppSidebar::navigate, &state, &MainWindowState::handleNavigation);
    connect(m_sidebar, &AppSidebar::newDocument, &state, [&state] { state.requestNewDocument(std::nullopt); });
    connect(m_sidebar, &AppSidebar::newBook, &state, [&state](WritingSeries* series) {
        state.requestNewDocument(series ? std::optional<QString>(series->id()) : std::nullopt);
    });
    connect(m_sidebar, &AppSidebar::openDocument, &state, &MainWindowState::documentPickerRequested);
    connect(m_sidebar, &AppSidebar::openLibraryItem, &state,
            [&state](const QString& id, const QString& title) { state.openManuscriptWorkspace(id, title); });
    MainWindowSeries* series = &state.series();
    connect(m_sidebar, &AppSidebar::createSeries, series, [series] { series->setShowingCreateSeriesSheet(true); });
    connect(m_sidebar, &AppSidebar::editSeries, series, &MainWindowSeries::setEditingSeries);
    connect(m_sidebar, &AppSidebar::deleteSeries, series, &MainWindowSeries::setPendingSeriesDeletion);
    connect(m_sidebar, &AppSidebar::duplicateSeries, series, &MainWindowSeries::duplicateSeries);
    connect(m_sidebar, &AppSidebar::newPopOutDocumentInSeries, &state, [&state](WritingSeries* series) {
        if (series)
            state.createNewPopOutDocument(*series);
    });
    connect(m_sidebar, &AppSidebar::openCommandPalette, this,
            [&commands] { commands.post(QString(CommandNames::openCommandPalette)); });

    connect(m_header, &HeaderBar::toggleSidebarRequested, &state, &MainWindowState::toggleSidebar);
    connect(m_header, &HeaderBar::toggleFocusModeRequested, &state, &MainWindowState::toggleFocusMode);
    connect(m_header, &HeaderBar::newDocumentRequested, &state, [&state] { state.requestNewDocument(std::nullopt); });
    connect(m_header, &HeaderBar::openDocumentRequested, &state, &MainWindowState::documentPickerRequested);
    connect(m_header, &HeaderBar::toggleAIPanelRequested, this, [this] {
        if (m_aiChat)
            m_aiChat->toggleAIPanel();
    });
    connect(m_compactBar, &CompactToolbar::toggleAIPanelRequested, this, [this] {
        if (m_aiChat)
            m_aiChat->toggleAIPanel();
    });

    // One refresh per turn of the event loop, however many changes arrived in it.
    connect(&state, &MainWindowState::stateChanged, this, [this] {
        if (m_refreshQueued)
            return;
        m_refreshQueued = true;
        QTimer::singleShot(0, this, [this] {
            m_refreshQueued = false;
            refresh();
        });
    });
    connect(&state, &MainWindowState::destinationChanged, this, &MainShellView::refresh);
    // The sidebar builds its rows again only when the series, books or documents they show moved.
    connect(&state.frameChanges(), &MainWindowFrameChanges::sidebarRowsChanged, m_sidebar, &AppSidebar::markRowsMoved);
    // The header (and the window's name) in the turn its title or subtitle moved; the rest of
    // the frame follows with the next refresh.
    connect(&state.frameChanges(), &MainWindowFrameChanges::headerChanged, this, &MainShellView::refreshHeader);
    connect(&state, &MainWindowState::compactChanged, this, &MainShellView::refresh);
    m_editorHost = new WorkspaceEditorHost(state, *m_content->documentEditor(), this);

    DocumentManager& library = state.library();
    connect(&library, &DocumentManager::statsChanged, this, &MainShellView::refreshFooter);
    // The page figures are the open document's, whichever OpenDocument edits it.
    const auto followPageFigures = [this, &library, pageFigures = std::make_shared<QMetaObject::Connection>()] {
        disconnect(*pageFigures);
        *pageFigures = connect(&library.openDocument(), &OpenDocument::pageFiguresChanged, this,
                               &MainShellView::refreshFooter);
    };
    followPageFigures();
    connect(&library, &DocumentManager::openDocumentChanged, this, [this, followPageFigures] {
        followPageFigures();
        refreshFooter();
    });
    connect(&library, &DocumentManager::saveStatusChanged, this, &MainShellView::refreshFooter);
    connect(&library, &DocumentManager::currentDocumentChanged, this, &MainShellView::refreshFooter);
    m_statisticsTimer = new QTimer(this);
    m_statisticsTimer->setSingleShot(true);
    m_statisticsTimer->setInterval(400);
    connect(m_statisticsTimer, &QTimer::timeout, this, &MainShellView::countStatistics);
    connect(&library, &DocumentManager::statsChanged, this, &MainShellView::scheduleStatistics);
    connect(&library, &DocumentManager::currentDocumentChanged, this, &MainShellView::scheduleStatistics);
    connect(&library, &DocumentManager::currentContentChanged, this, &MainShellView::scheduleStatistics);
    refresh();
    scheduleStatistics();
}

void MainShellView::setAIChat(MainAIChatState* chat)
{
    if (m_aiChat || !chat)
        return;
    m_aiChat = chat;
    m_aiColumn = new AIPanelColumn(*chat, m_splitter);
    m_splitter->addWidget(m_aiColumn);
    m_splitter->setStretchFactor(2, 0);
    m_aiColumn->hide();
    connect(chat, &MainAIChatState::showingAIPanelChanged, this, &MainShellView::placeAIPanel);
    connect(&m_state, &MainWindowState::focusModeChanged, this, &MainShellView::placeAIPanel);
    connect(&m_state, &MainWindowState::compactChanged, this, &MainShellView::placeAIPanel);
    installEditorAssistant();
    placeAIPanel();
}

AIAssistantModalContent* MainShellView::aiSheet() const
{
    return m_aiSheet;
}

bool MainShellView::showsInlineAIPanel() const
{
    return m_aiChat && m_aiChat->showingAIPanel() && !m_state.isCompact() && !m_state.isFocusMode()
        && m_state.windowWidthClass() >= 1;
}

void MainShellView::placeAIPanel()
{
    if (!m_aiChat)
        return;
    const bool wanted = m_aiChat->showingAIPanel();
    // The compact layout: the sheet while the assistant is wanted.
    if (wanted && m_state.isCompact()) {
        if (!m_aiSheet) {
            m_aiSheet = new AIAssistantModalContent(*m_aiChat, this);
            m_aiSheet->setAttribute(Qt::WA_DeleteOnClose);
            m_aiSheet->open();
        }
    } else if (m_aiSheet) {
        // Hidden elsewhere (toggle, pop-out), or the regular layout takes over with its column.
        if (m_aiSheet->isVisible()) {
            if (wanted)
                m_aiSheet->closeKeepingAssistant();
            else
                m_aiSheet->reject();
        }
        m_aiSheet = nullptr;
    }

    const bool inlinePanel = showsInlineAIPanel();
    const bool wasVisible = !m_aiColumn->isHidden();
    // Closed while the author was typing in it: the keys go back to the manuscript, not to
    // whichever control follows the hidden column in the tab order.
    QWidget* focused = QApplication::focusWidget();
    if (wasVisible && !inlinePanel && focused && m_aiColumn->isAncestorOf(focused))
        m_content->requestEditorFocus();
    m_aiColumn->setVisible(inlinePanel);
    // The side column first takes its form for the new state (the strip beside the column in a
    // medium window), then the column gets the width the preference asks for, at once.
    refresh();
    if (inlinePanel && !wasVisible) {
        QList<int> sizes = m_splitter->sizes();
        if (sizes.size() == 3) {
            const int total = sizes[0] + sizes[1] + sizes[2];
            const int side = m_sideColumn->isHidden()
                ? 0
                : std::clamp(sizes[0], m_sideColumn->minimumWidth(), m_sideColumn->maximumWidth());
            const int wanted = m_aiChat->idealAIPanelWidth();
            m_splitter->setSizes({side, std::max(200, total - side - wanted), wanted});
        }
    }
    m_compactBar->setShowingAIPanel(wanted);
    if (LibraryDocumentEditor* editor = m_content->documentEditor())
        editor->screen()->refreshAssistantButton();
}

void MainShellView::installEditorAssistant()
{
    LibraryDocumentEditor* editor = m_content->documentEditor();
    if (!editor)
        return;
    MainAIChatState* chat = m_aiChat;
    DocumentEditorView* screen = editor->screen();
    DocumentEditorAssistantActions actions;
    actions.isAssistantShown = [chat] { return chat->showingAIPanel(); };
    // The button asks the window, which may put the AI setup first; the button then follows
    // the window's answer, not its own press.
    actions.setAssistantShown = [chat, screen](bool shown) {
        if (shown != chat->showingAIPanel())
            chat->toggleAIPanel();
        QTimer::singleShot(0, screen, [screen] { screen->refreshAssistantButton(); });
    };
    // The extraction asks the provider of the AI settings, which the chat sets up.
    actions.extractEntities = [chat, screen] {
        chat->configure();
        screen->storyChecks()->extractEntities();
    };
    actions.onSelectedTextChange = [chat](const QString& text) { chat->setSelectedTextForAI(text); };
    screen->setAssistantActions(std::move(actions));
    screen->setContextText({[chat] { return chat->contextForAI(); },
                            [chat](const QString& text) { chat->setContextForAI(text); }});
}

void MainShellView::refresh()
{
    if (m_refreshing)
        return;
    m_refreshing = true;
    if (m_state.isCompact()) {
        // One column: no sidebar, no header; the footer below an open document, whatever
        // focus mode says. The hidden header still names the window after what it shows.
        if (m_sideAnimation)
            m_sideAnimation->stop();
        if (!m_sideColumn->isHidden() && !m_splitter->sizes().isEmpty())
            m_sideWidthBeforeHiding = m_splitter->sizes().constFirst();
        m_sideColumn->setVisible(false);
        m_header->setVisible(false);
        refreshHeader();
        m_compactBar->setVisible(true);
        m_compactBar->refresh();
        m_content->refresh();
        m_footer->setVisible(m_state.isDocumentWritingOpen());
        refreshFooter();
        m_refreshing = false;
        return;
    }
    m_compactBar->setVisible(false);
    m_strip->refresh();
    const bool focus = m_state.isFocusMode();
    const bool documentFocus = m_state.isDocumentFocusModeActive();
    // A medium-width window with the AI column beside the screen has no room for the sidebar.
    const bool veryNarrow = m_state.windowWidthClass() == 0 || (showsInlineAIPanel() && m_state.windowWidthClass() == 1);
    const bool full = m_state.showingSidebar() && !veryNarrow;
    const bool animate = m_state.takeLayoutAnimation() && isVisible() && !AccessibilitySettings::shared().reduceMotion();
    placeSideColumn(!focus, full, animate);
    if (full) {
        const auto& current = m_state.library().currentDocument();
        // The rows moved by a change the frame was not told of (the book records) show too.
        const DocumentLibraryCatalog catalog = m_state.libraryCatalog();
        m_state.frameChanges().compareSidebarRows(catalog);
        m_sidebar->setContent(catalog, m_state.selectedDestination(),
                              current ? std::optional<QString>(Uuid::canonical(current->id)) : std::nullopt,
                              m_state.currentMirefellDocumentId() || m_state.currentMirefellSeriesId(),
                              m_state.canCreateDocuments());
    }
    m_header->setVisible(!documentFocus);
    refreshHeader();
    m_content->refresh();
    m_footer->setVisible(m_state.isDocumentWritingOpen() && !documentFocus);
    refreshFooter();
    m_refreshing = false;
}

int MainShellView::idealSidebarWidth() const
{
    return int(std::min(360.0, std::max(180.0, m_state.sidebarWidth())));
}

void MainShellView::setSideColumnLimits(bool full)
{
    m_sideColumn->setMinimumWidth(full ? 180 : 52);
    m_sideColumn->setMaximumWidth(full ? 360 : 52);
}

void MainShellView::setSideColumnWidth(int width)
{
    QList<int> sizes = m_splitter->sizes();
    if (sizes.size() < 2 || m_splitter->width() <= 0)
        return;
    sizes[1] = std::max(0, sizes[1] + sizes[0] - width);
    sizes[0] = width;
    m_splitter->setSizes(sizes);
}

void MainShellView::placeSideColumn(bool shown, bool full, bool animate)
{
    // A move under way towards this same form runs on; any other change takes over from it.
    if (m_sideAnimation && m_sideAnimationTarget == std::make_pair(shown, full))
        return;
    const bool wasShown = !m_sideColumn->isHidden();
    const bool wasFull = m_sideColumn->currentWidget() == m_sidebar;
    const QList<int> sizes = m_splitter->sizes();
    const int before = wasShown && !sizes.isEmpty() ? sizes[0] : 0;
    if (m_sideAnimation)
        m_sideAnimation->stop(); // deleted as it stops; the limits are set for the new form below
    if (full && !wasFull)
        m_sidebarWidthPending = true;
    m_sideColumn->setCurrentWidget(full ? static_cast<QWidget*>(m_sidebar) : m_strip);
    setSideColumnLimits(full);
    const auto animateWidth = [this, full, shown](int from, int to, std::function<void()> done) {
        // The limits of the form would hold the column at its least width: free while it moves
        // (an explicit least width of 1, or the splitter keeps the contents' own).
        m_sideColumn->setMinimumWidth(1);
        m_sideColumn->setMaximumWidth(QWIDGETSIZE_MAX);
        auto* animation = new QVariantAnimation(this);
        animation->setStartValue(from);
        animation->setEndValue(to);
        animation->setDuration(AppTheme::Animation::standard.durationMs());
        animation->setEasingCurve(AppTheme::Animation::standard.easingCurve());
        connect(animation, &QVariantAnimation::valueChanged, this,
                [this](const QVariant& value) { setSideColumnWidth(value.toInt()); });
        connect(animation, &QVariantAnimation::finished, this, [this, full, to, done = std::move(done)] {
            setSideColumnLimits(full);
            setSideColumnWidth(to);
            if (done)
                done();
        });
        m_sideAnimation = animation;
        m_sideAnimationTarget = {shown, full};
        animation->start(QAbstractAnimation::DeleteWhenStopped);
    };
    if (!shown) {
        if (!wasShown)
            return;
        m_sideWidthBeforeHiding = before;
        if (animate && before > 0)
            animateWidth(before, 0, [this] {
                if (m_state.isFocusMode() || m_state.isCompact())
                    m_sideColumn->hide();
            });
        else
            m_sideColumn->hide();
        return;
    }
    const int from = wasShown ? before : 0;
    int target = 52;
    if (full) {
        const int kept = wasShown && wasFull ? before : m_sideWidthBeforeHiding;
        target = m_sidebarWidthPending || kept <= 0 ? idealSidebarWidth() : std::clamp(kept, 180, 360);
    }
    m_sideColumn->show();
    if (!m_splitter->isVisible() || m_splitter->width() <= 0)
        return; // not on screen yet: its first resize gives the column its width
    if (full)
        m_sidebarWidthPending = false;
    if (animate && from != target)
        animateWidth(from, target, {});
    else if (from != target || !wasShown)
        setSideColumnWidth(target);
}

void MainShellView::applyPendingSidebarWidth()
{
    if (!m_sidebarWidthPending || m_state.isCompact() || m_sideColumn->isHidden()
        || m_sideColumn->currentWidget() != m_sidebar || !m_splitter->isVisible() || m_splitter->width() <= 0)
        return;
    m_sidebarWidthPending = false;
    setSideColumnWidth(idealSidebarWidth());
}

void MainShellView::refreshHeader()
{
    HeaderBar::Inputs inputs;
    inputs.title = m_state.headerTitle();
    inputs.subtitle = m_state.headerSubtitle();
    const Kind kind = m_state.selectedDestination().kind;
    inputs.showsDocumentFilter = kind == Kind::home || kind == Kind::library;
    inputs.isFocusModeAvailable = m_state.isDocumentWritingOpen();
    inputs.showingSidebar = m_state.showingSidebar();
    inputs.showingAIPanel = m_aiChat && m_aiChat->showingAIPanel();
    inputs.isFocusMode = m_state.isFocusMode();
    m_header->setInputs(inputs);
}

void MainShellView::refreshFooter()
{
    m_footer->setCompactSizeClass(m_state.isCompact());
    const DocumentManager& library = m_state.library();
    FooterBar::Figures figures;
    figures.wordCount = library.currentWordCount();
    figures.characterCount = library.currentCharacterCount();
    figures.saveStatus = library.saveStatus();
    const OpenDocument& document = library.openDocument();
    if (document.actualPageCount())
        figures.actualPageCount = *document.actualPageCount();
    figures.zoomLevel = document.zoomLevel();
    m_footer->setFigures(figures);
}

void MainShellView::scheduleStatistics()
{
    // The counts that need the text wait for a pause in typing, then run off the GUI thread.
    ++m_statisticsGeneration;
    m_footer->setTextStatistics(std::nullopt);
    m_statisticsTimer->start();
}

void MainShellView::countStatistics()
{
    const auto& current = m_state.library().currentDocument();
    if (!current)
        return;
    const QString text = current->content.string(); // shared, not copied
    const quint64 generation = m_statisticsGeneration;
    auto* watcher = new QFutureWatcher<DocumentTextStatistics>(this);
    connect(watcher, &QFutureWatcher<DocumentTextStatistics>::finished, this, [this, watcher, generation] {
        watcher->deleteLater();
        if (generation == m_statisticsGeneration)
            m_footer->setTextStatistics(watcher->result());
    });
    watcher->setFuture(QtConcurrent::run([text] { return DocumentTextStatistics::count(text); }));
}

void MainShellView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The width class follows the window in either layout: a window narrowed into the compact
    // layout below 600 still hides the sidebar for when it widens again.
    m_state.setWindowWidth(width());
    m_state.setLayoutWidth(width());
    // Once the splitter has laid itself out at the new size.
    if (m_sidebarWidthPending)
        QTimer::singleShot(0, this, &MainShellView::applyPendingSidebarWidth);
}

} // namespace mirefell
