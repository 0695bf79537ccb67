#include "views/editor/DocumentEditorView.h"
#include "views/editor/DocumentEditorView_p.h"

#include "models/editor/EditorMode.h"
#include "platform/Logging.h"
#include "platform/Settings.h"
#include "platform/preferences/EditorPreferences.h"
#include "platform/spelling/SpellChecker.h"
#include "services/CommandCenter.h"
#include "services/CommandNames.h"
#include "services/editor/ActiveDocumentEditorScopeStore.h"
#include "services/editor/DocumentFindNavigator.h"
#include "services/editor/FormatterEdit.h"
#include "theme/AppTheme.h"
#include "theme/StyledButton.h"
#include "views/editor/DocumentEditorAssistantButton.h"
#include "views/editor/DocumentEditorFindBar.h"
#include "views/editor/DocumentEditorHistory.h"
#include "views/editor/DocumentEditorKeys.h"
#include "views/editor/DocumentEditorNavigation.h"
#include "views/editor/DocumentEditorNotices.h"
#include "views/editor/DocumentEditorPageSetup.h"
#include "views/editor/DocumentEditorProofing.h"
#include "views/editor/DocumentEditorReadAloud.h"
#include "views/editor/DocumentEditorSheets.h"
#include "views/editor/DocumentEditorStoryChecks.h"
#include "views/editor/DocumentEditorSubmissionLayout.h"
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
#include "views/editor/PageWorkflowBar.h"
#include "views/editor/FloatingFindPanel.h"
#include "views/editor/FocusModeVeil.h"
#include "views/editor/EditorPanelView.h"
#include "views/editor/EditorGrammarHighlighter.h"
#include "views/editor/EditorSpellHighlighter.h"
#include "views/editor/ManuscriptStatusBar.h"
#include "views/editor/RichPasteTextView.h"
#include "views/editor/RichTextEditor.h"
#include "views/editor/SidePanelSlide.h"
#include "views/editor/PaginatedTextEditor.h"
#include "views/editor/ZoomToolbarView.h"

#include <QApplication>
#include <QPointer>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QAbstractScrollArea>
#include <QContextMenuEvent>
#include <QHideEvent>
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
      m_commands(commands ? *commands : CommandCenter::shared()), d(std::make_unique<Impl>())
{
    setObjectName(QStringLiteral("DocumentEditorView"));
    if (m_inputs.document)
        connect(m_inputs.document, &EditableDocument::contentsChanged, this, &DocumentEditorView::documentContentsChanged);
    d->storyChecks = new DocumentEditorStoryChecks(*this);
    // The body: the editing content (or the history over it), and under the whole of it the
    // read-aloud bar while a reading is under way.
    auto* body = new QVBoxLayout(this);
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    auto* layers = new QWidget(this);
    body->addWidget(layers, 1);
    d->stack = new QStackedLayout(layers);
    d->stack->setObjectName(QStringLiteral("DocumentEditorLayers"));
    d->stack->setStackingMode(QStackedLayout::StackOne);
    d->main = new QWidget(layers);
    auto* mainRow = new QHBoxLayout(d->main);
    mainRow->setContentsMargins(0, 0, 0, 0);
    mainRow->setSpacing(0);
    auto* columnHost = new QWidget(d->main);
    auto* column = new QVBoxLayout(columnHost);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    d->sheets = new DocumentEditorSheets(*this, m_settings);
    d->proofing = new DocumentEditorProofing(*this, m_commands);
    d->navigation = new DocumentEditorNavigation(*this);
    d->toolbar = new DocumentEditorToolbar(*this, m_settings, m_commands);
    column->addWidget(d->toolbar->strip());
    column->addWidget(d->toolbar->formattingBar());
    column->addWidget(d->toolbar->pageWorkflowBar());
    connect(d->storyChecks, &DocumentEditorStoryChecks::checkingContinuityChanged, d->toolbar->mirefellMenu(),
            &MirefellMenu::setCheckingContinuity);

    // The notices float (the submission toast over the top of the whole content, the others over
    // the editor), so the pages do not move while one is shown.
    auto* editorHost = new QWidget(columnHost);
    d->editorHost = editorHost;
    d->assistantButton = new DocumentEditorAssistantButton(*this, *editorHost);
    setAssistantActions({});
    d->notices = new DocumentEditorNotices(*this, columnHost, editorHost, d->main);
    column->addWidget(d->notices->noticeLabel());

    d->find = new DocumentEditorFindBar(*this, m_commands, *columnHost, *editorHost, [this] { updateLayoutVisibility(); });

    editorHost->installEventFilter(this);
    d->editorArea = new QVBoxLayout(editorHost);
    d->editorArea->setContentsMargins(0, 0, 0, 0);
    d->editorArea->setSpacing(0);
    column->addWidget(editorHost, 1);
    d->statusBar = new ManuscriptStatusBar(columnHost);
    column->addWidget(d->statusBar);
    d->pageSetup = new DocumentEditorPageSetup(*this, m_settings, *d->statusBar);
    d->readAloud = new DocumentEditorReadAloud(*this, speech, m_settings, this);
    body->addWidget(d->readAloud->bar());
    mainRow->addWidget(columnHost, 1);

    // The proofing panel comes in from the trailing edge beside the editor.
    d->panelSlide = new SidePanelSlide(d->main);
    auto* panelDivider = new QFrame(d->panelSlide);
    panelDivider->setFrameShape(QFrame::VLine);
    d->panelDivider = panelDivider;
    d->panelSlide->addPart(d->panelDivider);
    d->panel = new EditorPanelView(m_inputs.editorScopeID, d->panelSlide, nullptr, &m_commands);
    d->panelSlide->addPart(d->panel);
    mainRow->addWidget(d->panelSlide);
    d->panel->setCallbacks(
        [this](TextRange range) {
            // A panel on its way out no longer moves the author's selection.
            if (!d->showingEditorPanel)
                return;
            const QScopedValueRollback moving(d->panelMovesSelection, true);
            navigateToRange(range);
        },
        [this](const std::vector<ProofingCorrection>& corrections) {
            const QScopedValueRollback moving(d->panelMovesSelection, true);
            return d->proofing->applyCorrections(corrections);
        },
        // The panel's row opens the checker on its start page; the author runs the check there.
        [this] { d->storyChecks->showContinuitySheet(); }, [this](int type) { d->proofing->showRefinement(type); });
    d->stack->addWidget(d->main);
    d->focusVeil = new FocusModeVeil(editorHost);
    d->focusVeil->hide();

    buildEmptyState();
    d->stack->addWidget(d->emptyState);
    d->history = new DocumentEditorHistory(*this, *d->stack);

    connect(&m_settings, &Settings::valueChanged, this, [this](const QString& key) {
        if (EP::editorMode.is(key)) {
            rebuildEditorForMode();
            // A change of the stored mode reports a count only for the paged mode by its own
            // name; any other value reports none, whichever editor it shows.
            if (m_inputs.document)
                m_inputs.document->setActualPageCount(EP::editorMode.value(m_settings) == QStringLiteral("paginated")
                                                          ? std::optional<int>(d->pageCount)
                                                          : std::nullopt);
        } else if (EP::paginatedZoomLevel.is(key)) {
            if (m_inputs.document)
                m_inputs.document->setZoomLevel(zoomLevel());
        } else if (EP::editorDarkMode.is(key) && m_editor) {
            m_editor->setEditorDarkMode(EP::editorDarkMode.value(m_settings));
        } else if (EP::autoIndentEnabled.is(key) && m_editor) {
            // Switched in Preferences: every paragraph of the open text takes the new indent.
            m_editor->setAutoIndentEnabled(autoIndentEnabledSetting(m_settings));
        }
    });

    d->submissionLayout = new DocumentEditorSubmissionLayout(*this, *d->pageSetup, m_settings, m_commands);

    buildEditor();
    registerCommands();
    updateLayoutVisibility();
    updateEmptyState();
    d->readAloud->refreshBar();
    // The screen appears with its document; a screen built without one (the main window's,
    // before the library opens a document) appears with the first document it is given.
    if (hasDocument())
        QTimer::singleShot(0, this, &DocumentEditorView::startUp);
}

DocumentEditorView::~DocumentEditorView()
{
    for (const auto& c : d->observers)
        CommandCenter::removeObserver(c);
    // Leaving the screen ends its reading; the progress is kept.
    d->readAloud->controller()->shutDown();
    ActiveDocumentEditorScopeStore::shared().clear(m_inputs.editorScopeID);
}

void DocumentEditorView::disappear()
{
    // The reading stops where it is, its progress kept; a restart waiting for a voice change is
    // dropped.
    d->readAloud->controller()->shutDown();
}

void DocumentEditorView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // Leaving the editor (another screen of the window takes its place) ends the reading; a
    // window minimised (a spontaneous hide) keeps it.
    if (!event->spontaneous())
        disappear();
}

void DocumentEditorView::buildEmptyState()
{
    d->emptyState = new EmptyStateView(QStringLiteral("doc.text"), tr("No Document Open"),
                                      tr("Create a new document or open one from your library to start writing."),
                                      QString(), {}, AppTheme::Colors::textSecondary, this);
    d->emptyState->setObjectName(QStringLiteral("EditorEmptyState"));
    if (auto* outer = qobject_cast<QBoxLayout*>(d->emptyState->layout())) {
        auto* actions = new QHBoxLayout;
        actions->setContentsMargins(0, 24, 0, 0);
        actions->setSpacing(12);
        actions->addStretch(1);
        auto* create = new StyledButton(tr("New Document"), PrimaryButtonStyle{}, d->emptyState);
        create->setObjectName(QStringLiteral("NewDocumentButton"));
        create->setSymbol(QStringLiteral("plus.circle.fill"));
        connect(create, &QPushButton::clicked, this, [this] { m_commands.post(CommandNames::newDocument); });
        // Opening goes through the window's document search, which lists the whole library.
        auto* open = new StyledButton(tr("Open Document\u2026"), SecondaryButtonStyle{}, d->emptyState);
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
               .arg(m_inputs.documentID, d->paginated ? QStringLiteral("paginated") : QStringLiteral("continuous"))
               .arg(chars);
    if (!m_inputs.editorScopeID.isEmpty())
        ActiveDocumentEditorScopeStore::shared().activate(m_inputs.editorScopeID);
    d->navigation->screenAppeared();
    reportPageCount();
    if (d->paginated && m_inputs.document)
        m_inputs.document->setZoomLevel(zoomLevel());
    // The stored font reaches the editor of this document only: a notice still waiting when
    // another document appears is dropped, that document's start-up sends its own.
    const int appearance = ++d->appearance;
    QTimer::singleShot(fontNoticeDelayMilliseconds, this, [this, appearance] {
        if (appearance != d->appearance)
            return;
        // The pages take the stored typing font as it is, defaults included, for each document
        // they show.
        if (auto* paged = qobject_cast<PaginatedTextEditor*>(m_editor)) {
            paged->applySavedTypingFontIfNeeded(true);
            return;
        }
        const QString name = EP::fontName.value(m_settings);
        const double size = EP::fontSize.value(m_settings);
        if (name != EP::fontName.defaultValue() || size != EP::fontSize.defaultValue())
            m_commands.post(CommandNames::applyFontChange, m_inputs.editorScopeID,
                            QVariantMap{{QStringLiteral("fontName"), name}, {QStringLiteral("fontSize"), size}});
    });
}

// ---- state --------------------------------------------------------------------------------

bool DocumentEditorView::isFocusMode() const
{
    return d->focusMode;
}

bool DocumentEditorView::isRestoringRevision() const
{
    return d->restoringRevision;
}

bool DocumentEditorView::showsHistory() const
{
    return d->showsHistory;
}

bool DocumentEditorView::isEditedElsewhere() const
{
    return d->editedElsewhere;
}

bool DocumentEditorView::isPaginated() const
{
    return d->paginated;
}

DocumentEditorToolbar* DocumentEditorView::toolbar() const
{
    return d->toolbar;
}

FindReplaceBar* DocumentEditorView::findBar() const
{
    return d->find ? d->find->bar() : nullptr;
}

EditorFindController* DocumentEditorView::find() const
{
    return d->find ? d->find->controller() : nullptr;
}

DocumentEditorReadAloud* DocumentEditorView::readAloud() const
{
    return d->readAloud;
}

DocumentEditorNotices* DocumentEditorView::notices() const
{
    return d->notices;
}

DocumentEditorSheets* DocumentEditorView::sheets() const
{
    return d->sheets;
}

DocumentEditorStoryChecks* DocumentEditorView::storyChecks() const
{
    return d->storyChecks;
}

DocumentEditorProofing* DocumentEditorView::proofing() const
{
    return d->proofing;
}

DocumentEditorNavigation* DocumentEditorView::navigation() const
{
    return d->navigation;
}

bool DocumentEditorView::showingEditorPanel() const
{
    return d->showingEditorPanel;
}

int DocumentEditorView::pageCount() const
{
    return d->pageCount;
}

bool DocumentEditorView::isLoadingPages() const
{
    return d->isLoadingPages;
}

TextRange DocumentEditorView::selectedRange() const
{
    return d->selectedRange;
}

DocumentEditorPageSetup* DocumentEditorView::pageSetup() const
{
    return d->pageSetup;
}

DocumentEditorSubmissionLayout* DocumentEditorView::submissionLayout() const
{
    return d->submissionLayout;
}

bool DocumentEditorView::isEditable() const
{
    return d->editable;
}

// ---- assembly -----------------------------------------------------------------------------

void DocumentEditorView::setAssistantActions(DocumentEditorAssistantActions actions)
{
    // The story-bible windows belong to the application (each opens on its empty state when
    // the story has nothing of its kind yet); the continuity check to this screen.
    MirefellMenu::Callbacks menu;
    menu.onProfiles = [this] { m_commands.post(CommandNames::openProfilesWindow); };
    menu.onTimeline = [this] { m_commands.post(CommandNames::openTimelineWindow); };
    menu.onRelationships = [this] { m_commands.post(CommandNames::openRelationshipsWindow); };
    menu.onContinuityCheck = [this] { d->storyChecks->startContinuityCheck(); };
    menu.onExtractEntities = actions.extractEntities;
    d->toolbar->mirefellMenu()->setCallbacks(std::move(menu));
    d->assistantButton->setActions(std::move(actions));
}
void DocumentEditorView::refreshAssistantButton()
{
    d->assistantButton->refresh();
}

VersionHistoryView* DocumentEditorView::historyView() const
{
    return d->history->view();
}

void DocumentEditorView::updateEmptyState()
{
    if (d->showsHistory)
        return;
    d->stack->setCurrentWidget(hasDocument() ? d->main : static_cast<QWidget*>(d->emptyState));
}

void DocumentEditorView::buildEditor()
{
    d->paginated = EditorModes::current(m_settings) != EditorMode::continuous;
    if (d->paginated) {
        auto* paged = new PaginatedTextEditor(nullptr, &m_commands, &m_settings);
        // "Export to PDF" is this screen's (one save panel, this document's pages).
        paged->setAnswersExportCommand(false);
        // The page editor appears: the stored page setup is restored; Page Setup in the editor
        // (its own button or this screen's) changes it for every document.
        d->pageSetup->restore();
        d->pageSetup->follow(*paged);
        connect(paged, &PaginatedTextEditor::pageCountChanged, this, [this](int count) {
            if (count == d->pageCount)
                return;
            d->pageCount = count;
            d->statusBar->setPageCount(count);
            if (m_inputs.document && EditorModes::current(m_settings) != EditorMode::continuous)
                m_inputs.document->setActualPageCount(count);
        });
        connect(paged, &PaginatedTextEditor::loadingStateChanged, this, [this](bool loading) {
            qCInfo(lcLargeManuscriptPerformance).noquote()
                << QStringLiteral("editor-pagination loading id=%1 loading=%2 currentPageCount=%3")
                       .arg(m_inputs.documentID)
                       .arg(loading ? QStringLiteral("true") : QStringLiteral("false"))
                       .arg(d->pageCount);
            // The zoom strip waits for the pages: zooming half-laid-out pages shows nothing useful.
            d->isLoadingPages = loading;
            updateZoomStrip(true);
            if (!loading)
                d->navigation->pagesLaidOut();
        });
        m_editor = paged;
    } else {
        d->pageSetup->readWithoutStoring();
        m_editor = new RichTextEditor(nullptr, &m_commands);
    }
    m_editor->setParent(d->editorArea->parentWidget());
    d->editorArea->addWidget(m_editor, 1);
    // The floating AI button keeps to the text view's corner, whatever the editor puts around it.
    if (m_editor->textView())
        m_editor->textView()->viewport()->installEventFilter(this);
    d->assistantButton->place();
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
    m_editor->setAutoIndentEnabled(autoIndentEnabledSetting(m_settings));
    if (m_inputs.document) {
        const AttributedString content = m_inputs.document->content();
        d->lastPublished = content.string();
        d->shownContentRevision = m_inputs.document->contentRevision();
        // The words already there are underlined as well (the highlighter checks text set as a
        // whole), not only those typed from now on.
        m_editor->setAttributedText(content);
    }
    // A new editor opens with nothing to undo, whatever its setting up did to its text.
    m_editor->startHistoryHere();
    connect(m_editor, &RichTextEditor::attributedTextChanged, this, [this](const AttributedString& text) { updateDocumentContent(text); });
    // Typing the pages still hold back counts towards the document's autosave, whose save takes
    // it over: steady typing without a pause reaches the disk as often as in the continuous
    // editor, instead of only once the author stops.
    connect(m_editor, &RichTextEditor::textEdited, this, [this] {
        if (m_inputs.document && m_editor->hasPendingSync() && documentAcceptsEdits())
            m_inputs.document->noteHeldEdit();
    });
    // The typing held back came to nothing (undone): a change the screen put off for it shows now.
    connect(m_editor, &RichTextEditor::pendingSyncDropped, this, [this] {
        if (m_inputs.document && !d->editedElsewhere && m_inputs.document->contentRevision() != d->shownContentRevision)
            reloadContent();
    });
    connect(m_editor, &RichTextEditor::selectionChanged, this, [this](TextRange range) {
        QTimer::singleShot(0, this, [this, range] { selectionReported(range); });
    });
    connect(m_editor, &RichTextEditor::selectedTextChanged, this, [this](const QString& text) {
        QTimer::singleShot(0, this, [this, text] {
            d->assistantButton->selectedTextChanged(text);
        });
    });
    connect(m_editor, &RichTextEditor::findCompleted, d->find->controller(), &EditorFindController::completionReported);
    connect(m_editor, &RichTextEditor::findStatusChanged, d->find->controller(), &EditorFindController::statusReported);
    connect(m_editor, &RichTextEditor::findStatusChanged, d->find, &DocumentEditorFindBar::keepCurrentMatchClear);
    // While the proofing panel is shown, the place the author writes at is kept apart from the
    // words the panel selects; the edits made meanwhile move it with its text.
    const auto followAuthor = [this] {
        if (d->showingEditorPanel && !d->panelMovesSelection && m_editor)
            d->authorSelection = m_editor->selectedRange();
    };
    connect(m_editor->textView(), &QTextEdit::cursorPositionChanged, this, followAuthor);
    connect(m_editor->textView(), &QTextEdit::selectionChanged, this, followAuthor);
    connect(m_editor, &RichTextEditor::contentsChanged, this, [this](int position, int removed, int added) {
        if (!d->authorSelection)
            return;
        const auto moved = [&](int at) {
            if (at >= position + removed)
                return at + added - removed;
            return std::min(at, position);
        };
        const int start = moved(d->authorSelection->location);
        d->authorSelection = TextRange{start, std::max(0, moved(d->authorSelection->end()) - start)};
    });
    // The screen's own keys (find, formatting, zoom) reach this screen's editor even when a
    // window menu owns the same keys for whichever editor is active.
    m_editor->textView()->installEventFilter(this);
    m_editor->textView()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_editor->textView(), &QWidget::customContextMenuRequested, d->proofing, &DocumentEditorProofing::showContextMenu);
    d->toolbar->followUndo(*m_editor);
    refreshEditability();
    d->pageSetup->showHeader();
    d->statusBar->setPageCount(d->paginated ? std::optional<int>(d->pageCount) : std::nullopt);
}

void DocumentEditorView::rebuildEditorForMode()
{
    const bool paginated = EditorModes::current(m_settings) != EditorMode::continuous;
    if (!m_editor || paginated == d->paginated)
        return;
    m_editor->flushPendingSync();
    // The other editor is a text of its own: the steps to undo and redo stay behind with this one.
    RichTextEditor* old = std::exchange(m_editor, nullptr);
    // The window's keyboard owner, also while another window (the settings) is in front.
    QWidget* keys = window()->focusWidget();
    const bool hadKeys = keys && (keys == old || old->isAncestorOf(keys));
    const TextRange selection = old->selectedRange();
    d->editorArea->removeWidget(old);
    old->hide();
    old->deleteLater();
    d->pageCount = 1;
    d->isLoadingPages = false;
    buildEditor();
    updateLayoutVisibility();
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
    if (auto* paged = qobject_cast<PaginatedTextEditor*>(m_editor); paged && paged->isLoading())
        connect(paged, &PaginatedTextEditor::loadingStateChanged, paged, [reveal](bool loading) {
            if (!loading)
                reveal();
        }, Qt::SingleShotConnection);
}

void DocumentEditorView::updateLayoutVisibility()
{
    d->main->setEnabled(!d->showsHistory);
    d->toolbar->updateVisibility(d->showsHistory, d->focusMode, d->paginated);
    // The running header shows on the pages themselves and the page count in the page bar.
    d->statusBar->setVisible(false);
    const bool panel = d->showingEditorPanel && !d->focusMode;
    // Only a change of the panel's own state moves it; focus mode takes it away at once.
    d->panelSlide->setShown(panel, std::exchange(d->panelChangeMoves, false));
    d->find->updateVisibility();
    d->focusVeil->setVisible(d->focusMode && !d->showsHistory);
    updateZoomStrip();
    if (d->focusMode) {
        d->focusVeil->setGeometry(d->editorHost->rect());
        d->focusVeil->raise();
    }
    d->find->place();
    d->assistantButton->raise();
}

void DocumentEditorView::updateZoomStrip(bool fade)
{
    auto* paged = qobject_cast<PaginatedTextEditor*>(m_editor);
    if (!paged)
        return;
    // Pages loading: the strip fades out and back in when they are done. Focus mode puts it away.
    paged->setZoomToolbarShown(!d->isLoadingPages && !d->focusMode, fade);
    paged->pageBar()->setVisible(!d->focusMode);
}

void DocumentEditorView::reportPageCount()
{
    if (!m_inputs.document)
        return;
    if (EditorModes::current(m_settings) == EditorMode::continuous)
        m_inputs.document->setActualPageCount(std::nullopt);
    else
        m_inputs.document->setActualPageCount(d->pageCount);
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
        d->observers.push_back(m_commands.observe(name, this, [this](const CommandNotification& n) { handleCommand(n); }));
}

void DocumentEditorView::handleCommand(const CommandNotification& n)
{
    const QString& name = n.name;
    // The continuity sheet is asked of every screen that shows pages, whatever the object.
    if (name == CommandNames::showContinuityChecker) {
        if (!d->paginated)
            return;
        const QVariant focused = n.value(QStringLiteral("focusedIssueID"));
        d->storyChecks->showContinuitySheet(focused.typeId() == QMetaType::QString ? std::optional(focused.toString()) : std::nullopt);
        return;
    }
    // Every other command is for the editor it names only.
    if (m_inputs.editorScopeID.isEmpty() || !ActiveDocumentEditorScopeStore::matches(n, m_inputs.editorScopeID))
        return;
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
        if (d->paginated)
            return;
        const double zoom = zoomLevel();
        if (name == CommandNames::zoomIn)
            setZoomLevel(std::min(zoom + 0.1, 2.0));
        else if (name == CommandNames::zoomOut)
            setZoomLevel(std::max(zoom - 0.1, 0.5));
        else
            setZoomLevel(1.0);
    } else if (name == CommandNames::toggleProofingPanel) {
        setShowingEditorPanel(!d->showingEditorPanel);
    } else if (name == CommandNames::showProofingPanel) {
        setShowingEditorPanel(true);
    } else if (name == CommandNames::showFindPanel || name == CommandNames::showFindReplacePanel) {
        showFind(name == CommandNames::showFindPanel ? FindMode::findOnly : FindMode::findAndReplace);
    } else if (name == CommandNames::findNextInDocument || name == CommandNames::findPreviousInDocument) {
        d->find->controller()->step(name == CommandNames::findNextInDocument);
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
            d->lastPublished = content.string();
            d->shownContentRevision = m_inputs.document->contentRevision();
            m_editor->setAttributedText(content);
        }
        refreshEditability();
        return false;
    }
    d->lastPublished = text.string();
    if (m_inputs.document) {
        // The document tells an edit by its revision: a text equal to its own (typing taken
        // back before the pause) leaves the revision where it was and is no edit.
        const quint64 before = m_inputs.document->contentRevision();
        m_inputs.document->commitEdit(text, this);
        if (m_inputs.document->contentRevision() == before)
            return false;
        d->shownContentRevision = m_inputs.document->contentRevision();
    }
    if (d->showingEditorPanel)
        d->panel->setDocumentText(d->lastPublished);
    // With a document the scheduler follows its edits; without one it is told here.
    if (!m_inputs.document)
        d->storyChecks->scheduleAutoChecks();
    return true;
}

void DocumentEditorView::commitProofingEdit(const AttributedString& before, const AttributedString& after)
{
    // The fix is an edit of the words it changes, so Undo takes back exactly it and the
    // author's earlier steps stay; the edit reaches the document at once.
    if (!m_editor->replaceChangedSpan(before, after)) {
        if (m_inputs.document)
            m_inputs.document->commitEdit(after, this);
        d->lastPublished = after.string();
        m_editor->setAttributedText(after);
    }
    d->panel->setDocumentText(after.string());
}

void DocumentEditorView::flushPendingEdits()
{
    if (m_editor)
        m_editor->flushPendingSync();
}

void DocumentEditorView::setEditedElsewhere(bool elsewhere)
{
    if (d->editedElsewhere == elsewhere)
        return;
    d->editedElsewhere = elsewhere;
    if (!elsewhere && m_inputs.document && m_inputs.document->contentRevision() != d->shownContentRevision)
        reloadContent();
}

void DocumentEditorView::documentContentsChanged(const QObject* origin, quint64 revision)
{
    // Relaying every edit of the other editor into this one would redo the layout of the whole
    // book each time; the text comes over once, when the other editor is done.
    if (!m_inputs.document || d->editedElsewhere)
        return;
    // This screen's own edit coming back, or a revision it already shows: nothing to do.
    if (origin == this || revision == d->shownContentRevision) {
        d->shownContentRevision = revision;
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
    if (m_editor->hasPendingSync() && !d->restoringRevision)
        return;
    const AttributedString content = m_inputs.document->content();
    d->shownContentRevision = m_inputs.document->contentRevision();
    d->lastPublished = content.string();
    // The same document with another text (a version restored, the words of another window):
    // the caret stays where the author had it, within the text it now has, and so does the view.
    QAbstractScrollArea* view = m_editor->textView();
    const TextRange selection = m_editor->selectedRange();
    const int vertical = view->verticalScrollBar()->value();
    const int horizontal = view->horizontalScrollBar()->value();
    m_editor->setAttributedText(content);
    // On the pages a selection reaching past the new text's end is not given back, not even
    // cut short.
    const bool selectionFits = !d->paginated || selection.end() <= content.length();
    if (selectionFits && m_editor->selectedRange() != selection) {
        m_editor->setSelectedRange(selection);
        if (vertical <= view->verticalScrollBar()->maximum())
            view->verticalScrollBar()->setValue(vertical);
        view->horizontalScrollBar()->setValue(horizontal);
    }
    if (d->showingEditorPanel)
        d->panel->setDocumentText(d->lastPublished);
}

void DocumentEditorView::refreshEditability()
{
    const bool refused = !documentAcceptsEdits();
    d->editable = !d->restoringRevision && !refused;
    if (m_editor)
        m_editor->setEditable(d->editable);
    if (d->editable || m_inputs.documentID.isEmpty()) {
        d->notices->hideNotice();
    } else {
        d->notices->showNotice(d->restoringRevision ? tr("Restoring an earlier version. Editing resumes when it is done.")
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
    // Leaving a document, the screen remembers where the author was in it: handed the same
    // document again with none shown in between (the main window's draft back from a pop-out
    // window), it opens there, not at the start.
    if (!m_inputs.documentID.isEmpty() && m_editor) {
        QAbstractScrollArea* view = m_editor->textView();
        d->lastShownPlace = {m_inputs.documentID, m_editor->selectedRange(), view->verticalScrollBar()->value(),
                             view->horizontalScrollBar()->value()};
    }
    // Another document is a new appearance of the screen: the reading of the one shown ends.
    disappear();
    const std::optional<Impl::ShownPlace> returningTo =
        !documentID.isEmpty() && documentID == d->lastShownPlace.documentID ? std::optional(d->lastShownPlace) : std::nullopt;
    ActiveDocumentEditorScopeStore::shared().clear(m_inputs.editorScopeID);
    m_inputs.documentID = documentID;
    m_inputs.documentTitle = title;
    m_inputs.editorScopeID = editorScopeID;
    d->toolbar->formattingBar()->setEditorScopeID(editorScopeID);
    d->panel->setScopeID(editorScopeID);
    m_editor->setNotificationScopeID(editorScopeID);
    // A new document starts fresh: selection, find, panel and history.
    d->selectedRange = {};
    d->pendingProgrammaticSelectionRange.reset();
    hideFind();
    d->authorSelection.reset();
    setShowingEditorPanel(false);
    d->panel->startOver();
    d->proofing->startOver();
    d->storyChecks->startOver();
    // Another document is another appearance of the pages: the stored setup, named for it.
    d->pageSetup->startOver();
    if (auto* paged = qobject_cast<PaginatedTextEditor*>(m_editor)) {
        d->pageSetup->restore();
        paged->setPageConfiguration(d->pageSetup->configuration());
    } else {
        d->pageSetup->readWithoutStoring();
    }
    d->lastPublished.clear();
    if (m_inputs.document) {
        const AttributedString content = m_inputs.document->content();
        d->lastPublished = content.string();
        d->shownContentRevision = m_inputs.document->contentRevision();
        m_editor->setAttributedText(content);
    }
    // ... and with nothing to undo or redo: the steps of the document shown before (its text
    // may read the same, an empty page) would bring its words into this one.
    m_editor->startHistoryHere();
    // Another document opens with the caret at its start: a selection carried over from the
    // text shown before would be typed over by the next key, unseen. The same document handed
    // back keeps the author's place (within the text it now has).
    const TextRange caret = returningTo ? returningTo->selection : TextRange{0, 0};
    m_editor->setSelectedRange(caret);
    const TextRange placed = m_editor->selectedRange();
    // ... and shown from its top, not at the place the previous document was scrolled to (on a
    // short document that is an empty stretch past its end), or where the same one was
    // scrolled. Once more after the layout, which the paged editor finishes a moment later.
    const int vertical = returningTo ? returningTo->verticalScroll : 0;
    const std::optional<int> horizontal = returningTo ? std::optional(returningTo->horizontalScroll) : std::nullopt;
    const auto scroll = [this, vertical, horizontal] {
        if (QAbstractScrollArea* view = m_editor ? m_editor->textView() : nullptr) {
            view->verticalScrollBar()->setValue(vertical);
            view->horizontalScrollBar()->setValue(horizontal.value_or(view->horizontalScrollBar()->minimum()));
        }
    };
    scroll();
    QTimer::singleShot(0, this, [this, scroll, placed, scope = editorScopeID] {
        if (m_inputs.editorScopeID == scope && m_editor && m_editor->selectedRange() == placed)
            scroll();
    });
    d->pageSetup->showHeader();
    if (!editorScopeID.isEmpty() && !documentID.isEmpty())
        ActiveDocumentEditorScopeStore::shared().activate(editorScopeID);
    // Retries of a navigation into the previous document post nothing.
    d->navigation->cancel();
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
    if (shown == d->showingEditorPanel)
        return;
    d->showingEditorPanel = shown;
    if (shown) {
        d->authorSelection = m_editor ? std::optional(m_editor->selectedRange()) : std::nullopt;
        // Switched on, the panel opens as new: the sections, session, selection and ignored
        // words of its last showing are gone.
        d->panel->startOver();
        d->panel->setDocumentText(m_editor->plainText());
        d->panel->appear();
    } else {
        d->panel->disappear();
    }
    d->panelChangeMoves = true;
    updateLayoutVisibility();
    if (shown)
        return;
    // The text goes back to the author as they left it: the word the panel last selected would
    // otherwise be replaced by the next key.
    const std::optional<TextRange> author = std::exchange(d->authorSelection, std::nullopt);
    if (!author || !m_editor || !hasDocument())
        return;
    m_editor->setSelectedRange(*author);
    QWidget* focus = QApplication::focusWidget();
    if (!focus || focus == d->panel || d->panel->isAncestorOf(focus))
        m_editor->textView()->setFocus(Qt::OtherFocusReason);
    m_editor->textView()->ensureCursorVisible();
}
void DocumentEditorView::setDocumentTitle(const QString& title)
{
    m_inputs.documentTitle = title;
}

void DocumentEditorView::setFocusMode(bool on)
{
    d->focusMode = on;
    updateLayoutVisibility();
}

void DocumentEditorView::setRestoringRevision(bool restoring)
{
    d->restoringRevision = restoring;
    refreshEditability();
}

void DocumentEditorView::setHasUncommittedChanges(bool changes)
{
    d->history->setHasUncommittedChanges(changes);
}

void DocumentEditorView::setShowsHistory(bool shows)
{
    if (shows == d->showsHistory) {
        if (!shows)
            return;
    }
    d->history->discard();
    d->showsHistory = shows;
    if (shows) {
        flushPendingEdits();
        d->history->suspendFocus();
        d->readAloud->controller()->pause();
        d->history->present();
    } else {
        d->stack->setCurrentWidget(d->main);
        updateEmptyState();
    }
    updateLayoutVisibility();
    // Only once the editing content is enabled again can its text view take the keyboard back.
    if (!shows)
        d->history->resumeFocus();
    d->readAloud->refreshBar();
}

void DocumentEditorView::setInitialNavigation(std::optional<TextRange> range, std::optional<SeriesPassageCitation> citation,
                                              std::function<bool()> canNavigateCitation, std::function<void()> onConsume)
{
    d->navigation->setInitialNavigation(range, std::move(citation), std::move(canNavigateCitation), std::move(onConsume));
}

// ---- selection ----------------------------------------------------------------------------

void DocumentEditorView::expectSelection(TextRange range)
{
    d->pendingProgrammaticSelectionRange = range;
    d->selectedRange = range;
}

void DocumentEditorView::selectionReported(TextRange range)
{
    if (!m_inputs.editorScopeID.isEmpty())
        ActiveDocumentEditorScopeStore::shared().activate(m_inputs.editorScopeID);
    if (d->pendingProgrammaticSelectionRange && *d->pendingProgrammaticSelectionRange == range) {
        d->pendingProgrammaticSelectionRange.reset();
        d->selectedRange = range;
        return;
    }
    d->pendingProgrammaticSelectionRange.reset();
    if (d->readAloud->controller()->isSpeaking() && range != d->selectedRange) {
        d->selectedRange = range;
        d->readAloud->restart(range.location);
        return;
    }
    d->selectedRange = range;
}

void DocumentEditorView::navigateToRange(TextRange range)
{
    m_commands.post(CommandNames::navigateToRange, m_inputs.editorScopeID, rangeInfo(range));
}

// ---- formatting ------------------------------------------------------------------------------

void DocumentEditorView::applyFont(const QString& name, double size)
{
    m_commands.post(CommandNames::applyFontChange, m_inputs.editorScopeID,
                    QVariantMap{{QStringLiteral("fontName"), name}, {QStringLiteral("fontSize"), size}});
}

void DocumentEditorView::applyLineSpacing(double multiplier)
{
    EditorPreferences::lineSpacingMultiplier.setValue(m_settings, multiplier);
    m_commands.post(CommandNames::applyLineSpacing, m_inputs.editorScopeID,
                    QVariantMap{{QStringLiteral("multiplier"), multiplier}});
}

// ---- find -----------------------------------------------------------------------------------

void DocumentEditorView::showFind(FindMode mode)
{
    d->find->controller()->show(mode);
}

void DocumentEditorView::hideFind()
{
    d->find->controller()->hide();
}

// ---- the screen's keys ----------------------------------------------------------------------

bool DocumentEditorView::handleScreenKey(QKeyEvent* key)
{
    const auto command = DocumentEditorKeys::command(key);
    if (!command)
        return false;
    const bool findCommand = DocumentEditorKeys::isFindCommand(*command);
    if (findCommand && m_inputs.editorScopeID.isEmpty())
        return false;
    if (!findCommand && !d->editable && *command != CommandNames::zoomIn && *command != CommandNames::zoomOut &&
        *command != CommandNames::zoomReset)
        return true; // no formatting while edits are refused
    m_commands.post(*command, m_inputs.editorScopeID);
    return true;
}

bool DocumentEditorView::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Resize && m_editor && m_editor->textView()
        && watched == m_editor->textView()->viewport()) {
        d->assistantButton->place();
        return false;
    }
    if (watched == d->editorHost && event->type() == QEvent::Resize) {
        if (d->focusVeil)
            d->focusVeil->setGeometry(d->editorHost->rect());
        d->assistantButton->place();
        d->notices->place();
        return false;
    }
    if (!m_editor || watched != m_editor->textView())
        return QWidget::eventFilter(watched, event);
    // The Menu key and Shift+F10 open the menu on the word at the caret, beside it: the platform
    // places a keyboard menu where the view reports its input cursor, which is not where the
    // caret of a paged or scrolled text is, and the spelling items belong to the caret's word.
    if (event->type() == QEvent::ContextMenu
        && static_cast<QContextMenuEvent*>(event)->reason() == QContextMenuEvent::Keyboard) {
        RichPasteTextView* view = m_editor->textView();
        d->proofing->showContextMenu(view->caretRect(view->textCursor()).center());
        return true;
    }
    if (event->type() == QEvent::ShortcutOverride) {
        // Taken here, not by a window-wide shortcut for whichever editor is active.
        if (DocumentEditorKeys::command(static_cast<QKeyEvent*>(event))) {
            event->accept();
            return true;
        }
    } else if (event->type() == QEvent::KeyPress) {
        if (handleScreenKey(static_cast<QKeyEvent*>(event)))
            return true;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace mirefell
