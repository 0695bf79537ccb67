#include "views/editor/DocumentEditorView.h"
#include "views/editor/SeriesParagraphSearchView.h"

#include "models/editor/EditorMode.h"
#include "platform/Logging.h"
#include "platform/Settings.h"
#include "platform/preferences/EditorPreferences.h"
#include "platform/spelling/SpellChecker.h"
#include "services/CommandCenter.h"
#include "services/CommandNames.h"
#include "services/windows/WindowScenes.h"
#include "services/editor/ActiveDocumentEditorScopeStore.h"
#include "services/editor/DocumentFindNavigator.h"
#include "services/pages/DocumentPageConfigurationStore.h"
#include "theme/AppTheme.h"
#include "theme/StyledButton.h"
#include "views/editor/AIFloatingButton.h"
#include "views/editor/DocumentEditorHistory.h"
#include "views/editor/DocumentEditorNavigation.h"
#include "views/editor/DocumentEditorNotices.h"
#include "views/editor/DocumentEditorProofing.h"
#include "views/editor/DocumentEditorReadAloud.h"
#include "views/editor/DocumentEditorSheets.h"
#include "views/editor/DocumentEditorStoryChecks.h"
#include "views/editor/DocumentEditorToolbar.h"
#include "views/editor/EditorFormattingBar.h"
#include "views/editor/EditorToolbarSection.h"
#include "views/editor/EditorToolStrip.h"
#include "views/components/MirefellMenu.h"
#include "views/editor/VersionHistoryView.h"
#include "views/components/EmptyStateView.h"
#include "services/library/EditableDocument.h"
#include "views/editor/EditorFindController.h"
#include "views/editor/PageContainerView.h"
#include "views/editor/FloatingFindPanel.h"
#include "views/editor/FocusModeVeil.h"
#include "views/editor/EditorPanelView.h"
#include "views/editor/EditorGrammarHighlighter.h"
#include "views/editor/EditorSpellHighlighter.h"
#include "views/editor/ManuscriptStatusBar.h"
#include "views/editor/RichPasteTextView.h"
#include "views/editor/RichTextEditor.h"
#include "views/editor/SubmissionExportController.h"
#include "views/editor/PaginatedTextEditor.h"
#include "views/editor/ZoomToolbarView.h"

#include <QPointer>
#include <QScrollBar>
#include <QAbstractScrollArea>
#include <QContextMenuEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPushButton>
#include <QKeyEvent>
#include <QStackedLayout>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

namespace mirefell {

namespace {

using EP = EditorPreferences;

QVariantMap rangeInfo(TextRange range)
{
    return {{QStringLiteral("range"),
             QVariantMap{{QStringLiteral("location"), range.location}, {QStringLiteral("length"), range.length}}}};
}

} // namespace

DocumentEditorView::DocumentEditorView(DocumentEditorInputs inputs, QWidget* parent, Settings* settings,
                                       CommandCenter* commands, TextToSpeechService* speech)
    : QWidget(parent), m_inputs(std::move(inputs)), m_settings(settings ? *settings : Settings::standard()),
      m_commands(commands ? *commands : CommandCenter::shared())
{
    setObjectName(QStringLiteral("DocumentEditorView"));
    if (m_inputs.document)
        connect(m_inputs.document, &EditableDocument::contentsChanged, this, &DocumentEditorView::documentContentsChanged);
    m_storyChecks = new DocumentEditorStoryChecks(*this);
    m_stack = new QStackedLayout(this);
    m_stack->setStackingMode(QStackedLayout::StackOne);
    m_main = new QWidget(this);
    auto* mainRow = new QHBoxLayout(m_main);
    mainRow->setContentsMargins(0, 0, 0, 0);
    mainRow->setSpacing(0);
    auto* columnHost = new QWidget(m_main);
    auto* column = new QVBoxLayout(columnHost);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_sheets = new DocumentEditorSheets(*this, m_settings);
    m_proofing = new DocumentEditorProofing(*this, m_commands);
    m_navigation = new DocumentEditorNavigation(*this);
    m_toolbar = new DocumentEditorToolbar(*this, m_settings, m_commands);
    setAssistantActions({});
    column->addWidget(m_toolbar->strip());
    column->addWidget(m_toolbar->pageWorkflowBar());
    connect(m_storyChecks, &DocumentEditorStoryChecks::checkingContinuityChanged, m_toolbar->mirefellMenu(),
            &MirefellMenu::setCheckingContinuity);

    // The notices float over the top of the editor, 12 points below its edge, so the pages do
    // not move while one is shown.
    auto* editorHost = new QWidget(columnHost);
    m_editorHost = editorHost;
    m_notices = new DocumentEditorNotices(*this, columnHost, editorHost);
    column->addWidget(m_notices->noticeLabel());

    m_find = new EditorFindController({[this] { return m_editor; }, [this] { updateLayoutVisibility(); }}, columnHost,
                                      this);
    connect(m_find, &EditorFindController::stateChanged, this, &DocumentEditorView::findStateChanged);
    m_findBar = m_find->bar();
    m_findBar->findField()->installEventFilter(this);
    m_findBar->replaceField()->installEventFilter(this);
    // The bar floats over the top of the editor, so the pages stay where they are.
    m_findPopup = new FloatingFindPanel(editorHost);
    m_findBar->setParent(m_findPopup);
    m_findBar->setDrawsBackground(false);
    m_findPopup->addPart(m_findBar);
    m_seriesSearch = new SeriesParagraphSearchView(*m_findBar, m_findPopup);
    m_findPopup->addPart(m_seriesSearch);

    editorHost->installEventFilter(this);
    m_editorArea = new QVBoxLayout(editorHost);
    m_editorArea->setContentsMargins(0, 0, 0, 0);
    m_editorArea->setSpacing(0);
    column->addWidget(editorHost, 1);
    m_statusBar = new ManuscriptStatusBar(columnHost);
    column->addWidget(m_statusBar);
    m_readAloud = new DocumentEditorReadAloud(*this, speech, m_settings, columnHost);
    column->addWidget(m_readAloud->bar());
    mainRow->addWidget(columnHost, 1);

    auto* panelDivider = new QFrame(m_main);
    panelDivider->setFrameShape(QFrame::VLine);
    m_panelDivider = panelDivider;
    m_panelDivider->hide();
    mainRow->addWidget(m_panelDivider);
    m_panel = new EditorPanelView(m_inputs.editorScopeID, m_main, nullptr, &m_commands);
    m_panel->hide();
    mainRow->addWidget(m_panel);
    m_panel->setCallbacks(
        [this](TextRange range) { navigateToRange(range); },
        [this](const std::vector<ProofingCorrection>& corrections) { return m_proofing->applyCorrections(corrections); },
        // The panel's row opens the checker on its start page; the author runs the check there.
        [this] { m_storyChecks->showContinuitySheet(); }, [this](int type) { m_proofing->showRefinement(type); });
    m_stack->addWidget(m_main);
    m_focusVeil = new FocusModeVeil(editorHost);
    m_focusVeil->hide();

    buildEmptyState();
    m_stack->addWidget(m_emptyState);
    m_history = new DocumentEditorHistory(*this, *m_stack);

    connect(&m_settings, &Settings::valueChanged, this, [this](const QString& key) {
        if (EP::editorMode.is(key)) {
            rebuildEditorForMode();
            reportPageCount();
        } else if (EP::paginatedZoomLevel.is(key)) {
            if (m_inputs.document)
                m_inputs.document->setZoomLevel(zoomLevel());
        } else if (EP::lineSpacingMultiplier.is(key)) {
            m_toolbar->section()->setLineSpacingMultiplier(EP::lineSpacingMultiplier.value(m_settings));
        } else if (EP::editorDarkMode.is(key) && m_editor) {
            m_editor->setEditorDarkMode(EP::editorDarkMode.value(m_settings));
        } else if (EP::autoIndentEnabled.is(key) && m_editor) {
            // Switched in Preferences: every paragraph of the open text takes the new indent.
            m_editor->setAutoIndentEnabled(EP::autoIndentEnabled.value(m_settings));
        }
    });

    SubmissionExportController::Host exportHost;
    exportHost.editorScopeID = [this] { return m_inputs.editorScopeID; };
    exportHost.documentTitle = [this] { return m_inputs.documentTitle; };
    exportHost.flushPendingEdits = [this] { flushPendingEdits(); };
    exportHost.exportedText = [this] { return documentText(); };
    exportHost.pageConfiguration = [this] {
        return m_paginated ? static_cast<PaginatedTextEditor*>(m_editor)->pageConfiguration() : m_pageConfiguration;
    };
    exportHost.document = [this] { return m_inputs.document; };
    exportHost.onShowError = [this](const QString& message) { reportError(message); };
    m_submissionExports = new SubmissionExportController(std::move(exportHost), m_settings, m_commands, this);
    connect(m_submissionExports, &SubmissionExportController::exportFinished, this, &DocumentEditorView::exportFinished);
    connect(m_submissionExports, &SubmissionExportController::exportFailed, this, &DocumentEditorView::exportFailed);

    buildEditor();
    registerCommands();
    updateLayoutVisibility();
    updateEmptyState();
    m_readAloud->refreshBar();
    // The screen appears with its document; a screen built without one (the main window's,
    // before the library opens a document) appears with the first document it is given.
    if (hasDocument())
        QTimer::singleShot(0, this, &DocumentEditorView::startUp);
}

DocumentEditorView::~DocumentEditorView()
{
    for (const auto& c : m_observers)
        CommandCenter::removeObserver(c);
    // Leaving the screen ends its reading; the progress is kept.
    m_readAloud->controller()->shutDown();
    ActiveDocumentEditorScopeStore::shared().clear(m_inputs.editorScopeID);
}

void DocumentEditorView::buildEmptyState()
{
    m_emptyState = new EmptyStateView(QStringLiteral("doc.text"), tr("No Document Open"),
                                      tr("Create a new document or open one from your library to start writing."),
                                      QString(), {}, AppTheme::Colors::textSecondary, this);
    m_emptyState->setObjectName(QStringLiteral("EditorEmptyState"));
    if (auto* outer = qobject_cast<QBoxLayout*>(m_emptyState->layout())) {
        auto* actions = new QHBoxLayout;
        actions->setContentsMargins(0, 24, 0, 0);
        actions->setSpacing(12);
        actions->addStretch(1);
        auto* create = new StyledButton(tr("New Document"), PrimaryButtonStyle{}, m_emptyState);
        create->setObjectName(QStringLiteral("NewDocumentButton"));
        create->setSymbol(QStringLiteral("plus.circle.fill"));
        connect(create, &QPushButton::clicked, this, [this] { m_commands.post(CommandNames::newDocument); });
        // Opening goes through the window's document search, which lists the whole library.
        auto* open = new StyledButton(tr("Open Document\u2026"), SecondaryButtonStyle{}, m_emptyState);
        open->setObjectName(QStringLiteral("OpenDocumentButton"));
        open->setSymbol(QStringLiteral("folder"));
        connect(open, &QPushButton::clicked, this, [this] { m_commands.post(CommandNames::openCommandPalette); });
        actions->addWidget(create);
        actions->addWidget(open);
        actions->addStretch(1);
        outer->insertLayout(2, actions);
    }
}

void DocumentEditorView::startUp()
{
    const int chars = m_inputs.document ? m_inputs.document->content().length() : 0;
    qCInfo(lcLargeManuscriptPerformance).noquote()
        << QStringLiteral("editor-appear id=%1 mode=%2 chars=%3")
               .arg(m_inputs.documentID, m_paginated ? QStringLiteral("paginated") : QStringLiteral("continuous"))
               .arg(chars);
    if (!m_inputs.editorScopeID.isEmpty())
        ActiveDocumentEditorScopeStore::shared().activate(m_inputs.editorScopeID);
    m_navigation->screenAppeared();
    reportPageCount();
    if (m_paginated && m_inputs.document)
        m_inputs.document->setZoomLevel(zoomLevel());
    // The stored font reaches the editor of this document only: a notice still waiting when
    // another document appears is dropped, that document's start-up sends its own.
    const int appearance = ++m_appearance;
    QTimer::singleShot(fontNoticeDelayMilliseconds, this, [this, appearance] {
        if (appearance != m_appearance)
            return;
        const QString name = EP::fontName.value(m_settings);
        const double size = EP::fontSize.value(m_settings);
        if (name != EP::fontName.defaultValue() || size != EP::fontSize.defaultValue())
            m_commands.post(CommandNames::applyFontChange, m_inputs.editorScopeID,
                            QVariantMap{{QStringLiteral("fontName"), name}, {QStringLiteral("fontSize"), size}});
    });
}

// ---- assembly -----------------------------------------------------------------------------

void DocumentEditorView::setAssistantActions(DocumentEditorAssistantActions actions)
{
    m_assistant = std::move(actions);
    // The story-bible windows belong to the application; the continuity check to this screen.
    MirefellMenu::Callbacks menu;
    if (WindowScenes::hasContent(WindowScenes::profiles))
        menu.onProfiles = [this] { m_commands.post(CommandNames::openProfilesWindow); };
    if (WindowScenes::hasContent(WindowScenes::timeline))
        menu.onTimeline = [this] { m_commands.post(CommandNames::openTimelineWindow); };
    if (WindowScenes::hasContent(WindowScenes::relationships))
        menu.onRelationships = [this] { m_commands.post(CommandNames::openRelationshipsWindow); };
    menu.onContinuityCheck = [this] { m_storyChecks->startContinuityCheck(); };
    menu.onExtractEntities = m_assistant.extractEntities;
    m_toolbar->mirefellMenu()->setCallbacks(std::move(menu));
    if (m_assistant.setAssistantShown && !m_assistantButton && m_editorHost) {
        m_assistantButton = new AIFloatingButton(m_assistant.isAssistantShown && m_assistant.isAssistantShown(), m_editorHost);
        connect(m_assistantButton, &AIFloatingButton::activeChanged, this, [this](bool shown) {
            if (m_assistant.setAssistantShown)
                m_assistant.setAssistantShown(shown);
        });
        placeAssistantButton();
        m_assistantButton->show();
        m_assistantButton->raise();
    } else if (!m_assistant.setAssistantShown && m_assistantButton) {
        delete std::exchange(m_assistantButton, nullptr);
        if (m_editor && m_editor->textView())
            m_editor->textView()->setTrailingInset(0);
    }
}

void DocumentEditorView::refreshAssistantButton()
{
    if (m_assistantButton && m_assistant.isAssistantShown)
        m_assistantButton->setActive(m_assistant.isAssistantShown());
}

void DocumentEditorView::placeAssistantButton()
{
    if (!m_assistantButton || !m_editorHost)
        return;
    // Inside the text view's visible area, clear of its scroll bars and of the row under the
    // pages, where the paged editor leaves the margin beside the page.
    QRect area = m_editorHost->rect();
    const QSize size = m_assistantButton->size();
    RichPasteTextView* view = m_editor ? m_editor->textView() : nullptr;
    // Continuous text runs the width of the view: it keeps a strip free beside the lines for
    // the button, which sits there, clear of the text and of the scroll bar.
    constexpr int stripPadding = 8;
    if (view)
        view->setTrailingInset(size.width() + 2 * stripPadding - 12);
    const bool inStrip = view && view->trailingInset() > 0;
    if (view && m_editor->isVisibleTo(m_editorHost)) {
        const QWidget* port = view->viewport();
        const QRect mapped(port->mapTo(m_editorHost, QPoint(0, 0)), port->size());
        if (!mapped.isEmpty())
            area = mapped;
    }
    const int x = inStrip ? area.right() + 1 + stripPadding : area.right() + 1 - size.width() - 20;
    m_assistantButton->move(x, area.bottom() + 1 - size.height() - 20);
    m_assistantButton->raise();
}

QWidget* DocumentEditorView::focusVeil() const
{
    return m_focusVeil;
}

QWidget* DocumentEditorView::emptyState() const
{
    return m_emptyState;
}

VersionHistoryView* DocumentEditorView::historyView() const
{
    return m_history->view();
}

void DocumentEditorView::updateEmptyState()
{
    if (m_showsHistory)
        return;
    m_stack->setCurrentWidget(hasDocument() ? m_main : static_cast<QWidget*>(m_emptyState));
}

void DocumentEditorView::buildEditor()
{
    m_paginated = EditorModes::current(m_settings) != EditorMode::continuous;
    if (m_paginated) {
        auto* paged = new PaginatedTextEditor(nullptr, &m_commands, &m_settings);
        // "Export to PDF" is this screen's (one save panel, this document's pages).
        paged->setAnswersExportCommand(false);
        restorePageConfiguration();
        paged->setPageConfiguration(m_pageConfiguration);
        // Page Setup in the editor (its own button or this screen's) changes this document only.
        connect(paged, &PaginatedTextEditor::pageConfigurationChanged, this,
                &DocumentEditorView::takePageConfiguration);
        connect(paged, &PaginatedTextEditor::pageCountChanged, this, [this](int count) {
            if (count == m_pageCount)
                return;
            m_pageCount = count;
            m_statusBar->setPageCount(count);
            if (m_inputs.document && EditorModes::current(m_settings) != EditorMode::continuous)
                m_inputs.document->setActualPageCount(count);
        });
        connect(paged, &PaginatedTextEditor::loadingStateChanged, this, [this](bool loading) {
            qCInfo(lcLargeManuscriptPerformance).noquote()
                << QStringLiteral("editor-pagination loading id=%1 loading=%2 currentPageCount=%3")
                       .arg(m_inputs.documentID)
                       .arg(loading ? 1 : 0)
                       .arg(m_pageCount);
            // The zoom strip waits for the pages: zooming half-laid-out pages shows nothing useful.
            m_isLoadingPages = loading;
            updateZoomStrip();
            if (!loading)
                m_navigation->pagesLaidOut();
        });
        m_editor = paged;
    } else {
        restorePageConfiguration();
        m_editor = new RichTextEditor(nullptr, &m_commands);
    }
    m_editor->setParent(m_editorArea->parentWidget());
    m_editorArea->addWidget(m_editor, 1);
    // The floating AI button keeps to the text view's corner, whatever the editor puts around it.
    if (m_editor->textView())
        m_editor->textView()->viewport()->installEventFilter(this);
    placeAssistantButton();
    // Every editor of the application (the main window's and each pop-out's) underlines the
    // words it finishes: one word at a time, a cached lookup of the application's checker.
    SpellChecker& speller = SpellChecker::shared();
    static const bool preloading = [&speller] {
        (void)QtConcurrent::run([&speller] { speller.preload(); }); // the dictionary loads off the GUI thread
        return true;
    }();
    (void)preloading;
    new EditorSpellHighlighter(*m_editor, speller, m_editor);
    // And marks the grammar findings of each paragraph once the author pauses in it.
    new EditorGrammarHighlighter(*m_editor, {}, m_editor);
    m_editor->setNotificationScopeID(m_inputs.editorScopeID);
    m_editor->setEditorDarkMode(EP::editorDarkMode.value(m_settings));
    m_editor->setAutoIndentEnabled(EP::autoIndentEnabled.value(m_settings));
    if (m_inputs.document) {
        const AttributedString content = m_inputs.document->content();
        m_lastPublished = content.string();
        m_shownContentRevision = m_inputs.document->contentRevision();
        // The words already there are underlined as well (the highlighter checks text set as a
        // whole), not only those typed from now on.
        m_editor->setAttributedText(content);
    }
    // A new editor opens with nothing to undo, whatever its setting up did to its text.
    m_editor->startHistoryHere();
    connect(m_editor, &RichTextEditor::attributedTextChanged, this, [this](const AttributedString& text) { updateDocumentContent(text); });
    // The typing held back came to nothing (undone): a change the screen put off for it shows now.
    connect(m_editor, &RichTextEditor::pendingSyncDropped, this, [this] {
        if (m_inputs.document && !m_editedElsewhere && m_inputs.document->contentRevision() != m_shownContentRevision)
            reloadContent();
    });
    connect(m_editor, &RichTextEditor::selectionChanged, this, [this](TextRange range) {
        QTimer::singleShot(0, this, [this, range] { selectionReported(range); });
    });
    connect(m_editor, &RichTextEditor::selectedTextChanged, this, [this](const QString& text) {
        QTimer::singleShot(0, this, [this, text] {
            if (m_assistant.onSelectedTextChange)
                m_assistant.onSelectedTextChange(text);
        });
    });
    connect(m_editor, &RichTextEditor::findStatusChanged, m_find, &EditorFindController::statusReported);
    // The screen's own keys (find, formatting, zoom) reach this screen's editor even when a
    // window menu owns the same keys for whichever editor is active.
    m_editor->textView()->installEventFilter(this);
    m_editor->textView()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_editor->textView(), &QWidget::customContextMenuRequested, m_proofing, &DocumentEditorProofing::showContextMenu);
    m_toolbar->followUndo(*m_editor);
    refreshEditability();
    m_statusBar->setHeader(m_pageConfiguration.headerContent.leftText, m_pageConfiguration.headerContent.centerText,
                           m_pageConfiguration.headerContent.rightText, m_inputs.documentTitle);
    m_statusBar->setPageCount(m_paginated ? std::optional<int>(m_pageCount) : std::nullopt);
}

void DocumentEditorView::rebuildEditorForMode()
{
    const bool paginated = EditorModes::current(m_settings) != EditorMode::continuous;
    if (!m_editor || paginated == m_paginated)
        return;
    m_editor->flushPendingSync();
    // The other editor is a text of its own, so the steps to undo and redo stay behind with
    // this one; the author is told rather than finding Undo empty.
    const bool hadHistory = m_editor->document()->isUndoAvailable() || m_editor->document()->isRedoAvailable();
    RichTextEditor* old = std::exchange(m_editor, nullptr);
    // The window's keyboard owner, also while another window (the settings) is in front.
    QWidget* keys = window()->focusWidget();
    const bool hadKeys = keys && (keys == old || old->isAncestorOf(keys));
    const TextRange selection = old->selectedRange();
    m_editorArea->removeWidget(old);
    old->hide();
    old->deleteLater();
    m_pageCount = 1;
    m_isLoadingPages = false;
    buildEditor();
    updateLayoutVisibility();
    if (hadHistory)
        m_notices->showEditorChangeToast(tr("Undo history was cleared when the editor changed."));
    // The new layout takes over the caret where the old one had it, and the keyboard if the old
    // one had it; hiding the old one would otherwise hand the keys to the next control in the
    // window (the sidebar).
    if (m_editor->textView()) {
        if (selection.end() <= m_editor->document()->characterCount() - 1)
            m_editor->setSelectedRange(selection);
        if (hadKeys)
            m_editor->textView()->setFocus(Qt::OtherFocusReason);
        revealCaretOnceShown();
    }
    emit editorRebuilt();
}

void DocumentEditorView::revealCaretOnceShown()
{
    // The new editor has no size until the window lays it out, and its pages come a slice at a
    // time: the caret is brought into view once it is placed, and again when the pages are done.
    QPointer<RichTextEditor> editor = m_editor;
    const auto reveal = [editor] {
        if (editor && editor->textView())
            editor->textView()->revealPosition(editor->textView()->textCursor().position());
    };
    QTimer::singleShot(0, m_editor, reveal);
    if (auto* paged = qobject_cast<PaginatedTextEditor*>(m_editor); paged && paged->container()->isLoading())
        connect(paged, &PaginatedTextEditor::loadingStateChanged, paged, [reveal](bool loading) {
            if (!loading)
                reveal();
        }, Qt::SingleShotConnection);
}

void DocumentEditorView::updateLayoutVisibility()
{
    m_main->setEnabled(!m_showsHistory);
    m_toolbar->updateVisibility(m_showsHistory, m_focusMode, m_paginated);
    // The running header shows on the pages themselves and the page count in the page bar.
    m_statusBar->setVisible(false);
    const bool panel = m_showingEditorPanel && !m_focusMode;
    m_panel->setVisible(panel);
    m_panelDivider->setVisible(panel);
    m_findBar->setVisible(m_find->isShowing());
    m_findPopup->setVisible(m_find->isShowing());
    m_toolbar->section()->refresh();
    m_focusVeil->setVisible(m_focusMode && !m_showsHistory);
    updateZoomStrip();
    if (m_focusMode) {
        m_focusVeil->setGeometry(m_editorHost->rect());
        m_focusVeil->raise();
    }
    if (m_find->isShowing())
        m_findPopup->place();
    if (m_assistantButton)
        m_assistantButton->raise();
}

void DocumentEditorView::updateZoomStrip()
{
    auto* paged = qobject_cast<PaginatedTextEditor*>(m_editor);
    if (!paged)
        return;
    const bool shown = !m_isLoadingPages && !m_focusMode;
    if (paged->zoomToolbar()->isVisibleTo(paged) != shown)
        paged->zoomToolbar()->setVisible(shown);
    paged->pageBar()->setVisible(!m_focusMode);
}

void DocumentEditorView::reportPageCount()
{
    if (!m_inputs.document)
        return;
    if (EditorModes::current(m_settings) == EditorMode::continuous)
        m_inputs.document->setActualPageCount(std::nullopt);
    else
        m_inputs.document->setActualPageCount(m_pageCount);
}

void DocumentEditorView::reportError(const QString& message)
{
    if (m_inputs.document)
        m_inputs.document->showError(message);
}

// ---- commands -----------------------------------------------------------------------------

void DocumentEditorView::registerCommands()
{
    const QString names[] = {CommandNames::saveActiveDocument, CommandNames::saveActiveDocumentAs,
                             CommandNames::zoomIn, CommandNames::zoomOut, CommandNames::zoomReset,
                             CommandNames::zoomFitToWidth, CommandNames::toggleProofingPanel,
                             CommandNames::showProofingPanel, CommandNames::showFindPanel,
                             CommandNames::showFindReplacePanel, CommandNames::findNextInDocument,
                             CommandNames::findPreviousInDocument, CommandNames::showContinuityChecker};
    for (const QString& name : names)
        m_observers.push_back(m_commands.observe(name, this, [this](const CommandNotification& n) { handleCommand(n); }));
}

void DocumentEditorView::handleCommand(const CommandNotification& n)
{
    // Every command, "showContinuityChecker" included, is for the editor it names only.
    if (m_inputs.editorScopeID.isEmpty() || !ActiveDocumentEditorScopeStore::matches(n, m_inputs.editorScopeID))
        return;
    const QString& name = n.name;
    if (name == CommandNames::saveActiveDocument) {
        flushPendingEdits();
        if (m_inputs.document)
            m_inputs.document->save();
    } else if (name == CommandNames::saveActiveDocumentAs) {
        flushPendingEdits();
        if (m_inputs.document)
            m_inputs.document->saveAs();
    } else if (name == CommandNames::zoomIn || name == CommandNames::zoomOut || name == CommandNames::zoomReset ||
               name == CommandNames::zoomFitToWidth) {
        // The paged editor zooms itself (and fits its pages to the width); the continuous
        // editor keeps the zoom for the pages.
        if (m_paginated)
            return;
        const double zoom = zoomLevel();
        if (name == CommandNames::zoomIn)
            setZoomLevel(std::min(zoom + 0.1, 2.0));
        else if (name == CommandNames::zoomOut)
            setZoomLevel(std::max(zoom - 0.1, 0.5));
        else
            setZoomLevel(1.0);
    } else if (name == CommandNames::toggleProofingPanel) {
        setShowingEditorPanel(!m_showingEditorPanel);
    } else if (name == CommandNames::showProofingPanel) {
        setShowingEditorPanel(true);
    } else if (name == CommandNames::showFindPanel || name == CommandNames::showFindReplacePanel) {
        showFind(name == CommandNames::showFindPanel ? FindMode::findOnly : FindMode::findAndReplace);
    } else if (name == CommandNames::findNextInDocument || name == CommandNames::findPreviousInDocument) {
        m_find->step(name == CommandNames::findNextInDocument);
    } else if (name == CommandNames::showContinuityChecker) {
        const QVariant focused = n.value(QStringLiteral("focusedIssueID"));
        m_storyChecks->showContinuitySheet(focused.typeId() == QMetaType::QString ? std::optional(focused.toString()) : std::nullopt);
    }
}

double DocumentEditorView::zoomLevel() const
{
    return EP::paginatedZoomLevel.value(m_settings);
}

void DocumentEditorView::setZoomLevel(double zoom)
{
    EP::paginatedZoomLevel.setValue(m_settings, zoom);
}

// ---- the content path ---------------------------------------------------------------------

AttributedString DocumentEditorView::documentText() const
{
    return m_inputs.document ? m_inputs.document->content() : m_editor->attributedText();
}

bool DocumentEditorView::documentAcceptsEdits() const
{
    return !m_inputs.document || m_inputs.document->acceptsEdits(m_inputs.documentID);
}

bool DocumentEditorView::updateDocumentContent(const AttributedString& text)
{
    if (!documentAcceptsEdits()) {
        // The document keeps its text, so the editor shows it again and takes no more typing.
        if (m_inputs.document) {
            const AttributedString content = m_inputs.document->content();
            m_lastPublished = content.string();
            m_shownContentRevision = m_inputs.document->contentRevision();
            m_editor->setAttributedText(content);
        }
        refreshEditability();
        return false;
    }
    m_lastPublished = text.string();
    if (m_inputs.document) {
        // The document tells an edit by its revision: a text equal to its own (typing taken
        // back before the pause) leaves the revision where it was and is no edit.
        const quint64 before = m_inputs.document->contentRevision();
        m_inputs.document->commitEdit(text, this);
        if (m_inputs.document->contentRevision() == before)
            return false;
        m_shownContentRevision = m_inputs.document->contentRevision();
    }
    if (m_showingEditorPanel)
        m_panel->setDocumentText(m_lastPublished);
    // With a document the scheduler follows its edits; without one it is told here.
    if (!m_inputs.document)
        m_storyChecks->scheduleAutoChecks();
    return true;
}

void DocumentEditorView::commitProofingEdit(const AttributedString& before, const AttributedString& after)
{
    // The fix is an edit of the words it changes, so Undo takes back exactly it and the
    // author's earlier steps stay; the edit reaches the document at once.
    if (!m_editor->replaceChangedSpan(before, after)) {
        if (m_inputs.document)
            m_inputs.document->commitEdit(after, this);
        m_lastPublished = after.string();
        m_editor->setAttributedText(after);
    }
    m_panel->setDocumentText(after.string());
}

void DocumentEditorView::flushPendingEdits()
{
    if (m_editor)
        m_editor->flushPendingSync();
}

void DocumentEditorView::setEditedElsewhere(bool elsewhere)
{
    if (m_editedElsewhere == elsewhere)
        return;
    m_editedElsewhere = elsewhere;
    if (!elsewhere && m_inputs.document && m_inputs.document->contentRevision() != m_shownContentRevision)
        reloadContent();
}

void DocumentEditorView::documentContentsChanged(const QObject* origin, quint64 revision)
{
    // Relaying every edit of the other editor into this one would redo the layout of the whole
    // book each time; the text comes over once, when the other editor is done.
    if (!m_inputs.document || m_editedElsewhere)
        return;
    // This screen's own edit coming back, or a revision it already shows: nothing to do.
    if (origin == this || revision == m_shownContentRevision) {
        m_shownContentRevision = revision;
        return;
    }
    reloadContent();
}

void DocumentEditorView::reloadContent()
{
    if (!m_inputs.document || !m_editor)
        return;
    // The editor holds typing the document has not seen yet: whatever the document says now is
    // older than the screen, and putting it in would throw the typing away. Only a revision
    // restore replaces it.
    if (m_editor->hasPendingSync() && !m_restoringRevision)
        return;
    const AttributedString content = m_inputs.document->content();
    m_shownContentRevision = m_inputs.document->contentRevision();
    m_lastPublished = content.string();
    m_editor->setAttributedText(content);
    if (m_showingEditorPanel)
        m_panel->setDocumentText(m_lastPublished);
}

void DocumentEditorView::refreshEditability()
{
    const bool refused = !documentAcceptsEdits();
    m_editable = !m_restoringRevision && !refused;
    if (m_editor)
        m_editor->setEditable(m_editable);
    if (m_editable || m_inputs.documentID.isEmpty()) {
        m_notices->hideNotice();
    } else {
        m_notices->showNotice(m_restoringRevision ? tr("Restoring an earlier version. Editing resumes when it is done.")
                                       : tr("This document can't take changes right now, so editing is paused."));
    }
}

// ---- host inputs --------------------------------------------------------------------------

void DocumentEditorView::setDocument(const QString& documentID, const QString& title, const QString& editorScopeID)
{
    if (documentID == m_inputs.documentID && editorScopeID == m_inputs.editorScopeID) {
        setDocumentTitle(title);
        reloadContent();
        return;
    }
    ActiveDocumentEditorScopeStore::shared().clear(m_inputs.editorScopeID);
    m_inputs.documentID = documentID;
    m_inputs.documentTitle = title;
    m_inputs.editorScopeID = editorScopeID;
    m_toolbar->formattingBar()->setEditorScopeID(editorScopeID);
    m_panel->setScopeID(editorScopeID);
    m_editor->setNotificationScopeID(editorScopeID);
    // A new document starts fresh: selection, find, panel and history.
    m_selectedRange = {};
    m_pendingProgrammaticSelectionRange.reset();
    hideFind();
    setShowingEditorPanel(false);
    m_panel->startOver();
    m_storyChecks->startOver();
    // The pages, the running header and the PDF follow the new document's own setup.
    restorePageConfiguration();
    if (auto* paged = qobject_cast<PaginatedTextEditor*>(m_editor))
        paged->setPageConfiguration(m_pageConfiguration);
    m_lastPublished.clear();
    if (m_inputs.document) {
        const AttributedString content = m_inputs.document->content();
        m_lastPublished = content.string();
        m_shownContentRevision = m_inputs.document->contentRevision();
        m_editor->setAttributedText(content);
    }
    // ... and with nothing to undo or redo: the steps of the document shown before (its text
    // may read the same, an empty page) would bring its words into this one.
    m_editor->startHistoryHere();
    // Another document opens with the caret at its start: a selection carried over from the
    // text shown before would be typed over by the next key, unseen.
    m_editor->setSelectedRange({0, 0});
    // ... and shown from its top, not at the place the previous document was scrolled to (on a
    // short document that is an empty stretch past its end). Once more after the layout, which
    // the paged editor finishes a moment later.
    const auto toTop = [this] {
        if (QAbstractScrollArea* view = m_editor ? m_editor->textView() : nullptr) {
            view->verticalScrollBar()->setValue(0);
            view->horizontalScrollBar()->setValue(view->horizontalScrollBar()->minimum());
        }
    };
    toTop();
    QTimer::singleShot(0, this, [this, toTop, scope = editorScopeID] {
        if (m_inputs.editorScopeID == scope && m_editor && m_editor->selectedRange().location == 0)
            toTop();
    });
    m_statusBar->setHeader(m_pageConfiguration.headerContent.leftText, m_pageConfiguration.headerContent.centerText,
                           m_pageConfiguration.headerContent.rightText, title);
    if (!editorScopeID.isEmpty() && !documentID.isEmpty())
        ActiveDocumentEditorScopeStore::shared().activate(editorScopeID);
    // Retries of a navigation into the previous document post nothing.
    m_navigation->cancel();
    refreshEditability();
    updateEmptyState();
    // Another document is another appearance of the screen: its start-up runs again (the stored
    // font reaches the new editor, the page count and zoom are reported for it).
    if (hasDocument())
        QTimer::singleShot(0, this, [this, scope = editorScopeID] {
            if (m_inputs.editorScopeID == scope)
                startUp();
        });
}

void DocumentEditorView::setShowingEditorPanel(bool shown)
{
    if (shown == m_showingEditorPanel)
        return;
    m_showingEditorPanel = shown;
    if (shown) {
        m_panel->setDocument(m_inputs.documentID, m_inputs.documentTitle);
        m_panel->setDocumentText(m_editor->plainText());
        m_panel->appear();
    } else {
        m_panel->disappear();
    }
    updateLayoutVisibility();
    emit showingEditorPanelChanged(shown);
}
void DocumentEditorView::setDocumentTitle(const QString& title)
{
    m_inputs.documentTitle = title;
    m_panel->setDocument(m_inputs.documentID, title);
}

void DocumentEditorView::setFocusMode(bool on)
{
    m_focusMode = on;
    updateLayoutVisibility();
}

void DocumentEditorView::setRestoringRevision(bool restoring)
{
    m_restoringRevision = restoring;
    refreshEditability();
}

void DocumentEditorView::setHasUncommittedChanges(bool changes)
{
    m_history->setHasUncommittedChanges(changes);
}

void DocumentEditorView::setShowsHistory(bool shows)
{
    if (shows == m_showsHistory) {
        if (!shows)
            return;
    }
    m_history->discard();
    m_showsHistory = shows;
    if (shows) {
        flushPendingEdits();
        m_history->suspendFocus();
        m_readAloud->controller()->pause();
        m_history->present();
    } else {
        m_stack->setCurrentWidget(m_main);
        updateEmptyState();
    }
    updateLayoutVisibility();
    // Only once the editing content is enabled again can its text view take the keyboard back.
    if (!shows)
        m_history->resumeFocus();
    m_readAloud->refreshBar();
}

void DocumentEditorView::setInitialNavigation(std::optional<TextRange> range, std::optional<SeriesPassageCitation> citation,
                                              std::function<bool()> canNavigateCitation, std::function<void()> onConsume)
{
    m_navigation->setInitialNavigation(range, std::move(citation), std::move(canNavigateCitation), std::move(onConsume));
}

// ---- selection ----------------------------------------------------------------------------

void DocumentEditorView::expectSelection(TextRange range)
{
    m_pendingProgrammaticSelectionRange = range;
    m_selectedRange = range;
}

void DocumentEditorView::selectionReported(TextRange range)
{
    if (!m_inputs.editorScopeID.isEmpty())
        ActiveDocumentEditorScopeStore::shared().activate(m_inputs.editorScopeID);
    if (m_pendingProgrammaticSelectionRange && *m_pendingProgrammaticSelectionRange == range) {
        m_pendingProgrammaticSelectionRange.reset();
        m_selectedRange = range;
        return;
    }
    m_pendingProgrammaticSelectionRange.reset();
    if (m_readAloud->controller()->isSpeaking() && range != m_selectedRange) {
        m_selectedRange = range;
        m_readAloud->restart(range.location);
        return;
    }
    m_selectedRange = range;
}

void DocumentEditorView::navigateToRange(TextRange range)
{
    m_commands.post(CommandNames::navigateToRange, m_inputs.editorScopeID, rangeInfo(range));
}

// ---- find -----------------------------------------------------------------------------------

void DocumentEditorView::showFind(FindMode mode)
{
    m_find->show(mode);
}

void DocumentEditorView::hideFind()
{
    m_find->hide();
}

// ---- the screen's keys ----------------------------------------------------------------------

namespace {

struct ScreenKey {
    QKeySequence sequence;
    QLatin1String command;
};

const std::vector<ScreenKey>& screenKeys()
{
    static const std::vector<ScreenKey> keys = [] {
        std::vector<ScreenKey> k;
        const auto add = [&k](const QKeySequence& sequence, QLatin1String command) { k.push_back({sequence, command}); };
        add(QKeySequence(Qt::CTRL | Qt::Key_F), CommandNames::showFindPanel);
        add(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_F), CommandNames::showFindReplacePanel);
        add(QKeySequence(Qt::CTRL | Qt::Key_G), CommandNames::findNextInDocument);
        add(QKeySequence(Qt::Key_F3), CommandNames::findNextInDocument);
        add(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_G), CommandNames::findPreviousInDocument);
        add(QKeySequence(Qt::SHIFT | Qt::Key_F3), CommandNames::findPreviousInDocument);
        add(QKeySequence(Qt::CTRL | Qt::Key_B), CommandNames::formatBold);
        add(QKeySequence(Qt::CTRL | Qt::Key_I), CommandNames::formatItalic);
        add(QKeySequence(Qt::CTRL | Qt::Key_U), CommandNames::formatUnderline);
        add(QKeySequence(Qt::CTRL | Qt::Key_Equal), CommandNames::zoomIn);
        add(QKeySequence(Qt::CTRL | Qt::Key_Plus), CommandNames::zoomIn);
        add(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Plus), CommandNames::zoomIn);
        add(QKeySequence(Qt::CTRL | Qt::Key_Minus), CommandNames::zoomOut);
        add(QKeySequence(Qt::CTRL | Qt::Key_0), CommandNames::zoomReset);
        return k;
    }();
    return keys;
}

std::optional<QLatin1String> screenCommand(const QKeyEvent* key)
{
    const QKeySequence pressed(key->keyCombination());
    Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
    const QKeySequence plain(QKeyCombination(mods, Qt::Key(key->key())));
    for (const ScreenKey& k : screenKeys())
        if (k.sequence == pressed || k.sequence == plain)
            return k.command;
    return std::nullopt;
}

} // namespace

static bool isFindCommand(QLatin1String command)
{
    return command == CommandNames::showFindPanel || command == CommandNames::showFindReplacePanel ||
           command == CommandNames::findNextInDocument || command == CommandNames::findPreviousInDocument;
}

bool DocumentEditorView::handleScreenKey(QKeyEvent* key)
{
    const auto command = screenCommand(key);
    if (!command)
        return false;
    const bool findCommand = isFindCommand(*command);
    if (findCommand && m_inputs.editorScopeID.isEmpty())
        return false;
    if (!findCommand && !m_editable && *command != CommandNames::zoomIn && *command != CommandNames::zoomOut &&
        *command != CommandNames::zoomReset)
        return true; // no formatting while edits are refused
    m_commands.post(*command, m_inputs.editorScopeID);
    return true;
}

bool DocumentEditorView::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Resize && m_editor && m_editor->textView()
        && watched == m_editor->textView()->viewport()) {
        placeAssistantButton();
        return false;
    }
    if (watched == m_editorHost && event->type() == QEvent::Resize) {
        if (m_focusVeil)
            m_focusVeil->setGeometry(m_editorHost->rect());
        placeAssistantButton();
        m_notices->place();
        return false;
    }
    const bool ownField = m_findBar && (watched == m_findBar->findField() || watched == m_findBar->replaceField());
    const bool ownText = m_editor && watched == m_editor->textView();
    if (!ownField && !ownText)
        return QWidget::eventFilter(watched, event);
    // The Menu key and Shift+F10 open the menu on the word at the caret, beside it: the platform
    // places a keyboard menu where the view reports its input cursor, which is not where the
    // caret of a paged or scrolled text is, and the spelling items belong to the caret's word.
    if (ownText && event->type() == QEvent::ContextMenu
        && static_cast<QContextMenuEvent*>(event)->reason() == QContextMenuEvent::Keyboard) {
        RichPasteTextView* view = m_editor->textView();
        m_proofing->showContextMenu(view->caretRect(view->textCursor()).center());
        return true;
    }
    if (event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        const auto command = screenCommand(key);
        // In the find bar's fields only the find keys are the screen's; the rest edit the field.
        if (command && (ownText || isFindCommand(*command))) {
            // Taken here, not by a window-wide shortcut for whichever editor is active.
            event->accept();
            return true;
        }
    } else if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (ownField && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            key->modifiers() == Qt::ShiftModifier) {
            m_commands.post(CommandNames::findPreviousInDocument, m_inputs.editorScopeID);
            return true;
        }
        const auto command = screenCommand(key);
        if (command && (ownText || isFindCommand(*command)) && handleScreenKey(key))
            return true;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace mirefell
