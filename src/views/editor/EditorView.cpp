#include "views/editor/EditorView.h"

#include "models/writing/Manuscript.h"
#include "platform/Settings.h"
#include "platform/Uuid.h"
#include "platform/preferences/AIChatPreferences.h"
#include "platform/preferences/EditorPreferences.h"
#include "platform/store/ModelContext.h"
#include "services/CommandCenter.h"
#include "services/CommandNames.h"
#include "services/ai/providers/AIConnectivityManager.h"
#include "services/editor/ActiveDocumentEditorScopeStore.h"
#include "services/editor/EditorContentSyncBarrier.h"
#include "services/library/DocumentManager.h"
#include "services/story/SeriesScopeSupport.h"
#include "services/windows/WindowScenes.h"
#include "theme/AccessibilitySettings.h"
#include "theme/AppTheme.h"
#include "viewmodels/OnboardingManager.h"
#include "views/ai/AIAssistantSheet.h"
#include "views/ai/AISetupWizardView.h"
#include "views/ai/AISidePanelContent.h"
#include "views/editor/DocumentEditorView.h"
#include "views/editor/DocumentInfoView.h"
#include "platform/spelling/SpellChecker.h"
#include "services/library/EditableDocument.h"
#include "views/editor/EditorAIPanel.h"
#include "views/editor/EditorAutoChecks.h"
#include "views/editor/EditorFindController.h"
#include "views/editor/EditorTextCounts.h"
#include "views/editor/EditorSpellHighlighter.h"
#include "views/editor/EditorViewToolbar.h"
#include "views/editor/FontPickerView.h"
#include "views/editor/RichPasteTextView.h"
#include "views/editor/RichTextEditor.h"
#include "views/editor/SaveStatusView.h"
#include "views/editor/SidePanelSlide.h"
#include "views/story/ProfilesView.h"
#include "views/story/RelationshipsView.h"
#include "views/story/TimelineView.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QResizeEvent>
#include <QScopedValueRollback>
#include <QScreen>
#include <QTextEdit>
#include <QVariantAnimation>
#include <QVBoxLayout>

namespace mirefell {

namespace {

// The main window's editor on `documentID`, when it is open there.
DocumentEditorView* mainEditorScreen(QWidget* window, const QString& documentID)
{
    if (!window)
        return nullptr;
    const QString scope = ActiveDocumentEditorScopeStore::mainEditorScopeID(documentID);
    for (DocumentEditorView* screen : window->findChildren<DocumentEditorView*>())
        if (screen->editorScopeID() == scope)
            return screen;
    return nullptr;
}

// The menu bar's keys while the view covers the main window: its items with a shortcut are
// offered on the view too, so they work here and, being addressed to the active editor, reach
// this view's editor.
void adoptShortcuts(QWidget* view, QWidget* window)
{
    if (!window)
        return;
    const auto adopt = [view](const auto& self, QMenu* menu) -> void {
        for (QAction* action : menu->actions()) {
            if (action->menu())
                self(self, action->menu());
            else if (!action->shortcuts().isEmpty())
                view->addAction(action);
        }
    };
    for (QMenuBar* bar : window->findChildren<QMenuBar*>())
        for (QAction* top : bar->actions())
            if (top->menu())
                adopt(adopt, top->menu());
}

} // namespace

EditorView::EditorView(EditorViewInputs inputs, QWidget* parent)
    : QDialog(parent)
    , m_library(*inputs.library)
    , m_context(inputs.context ? inputs.context : inputs.library->modelContext())
    , m_commands(inputs.commands ? *inputs.commands : CommandCenter::shared())
    , m_settings(inputs.settings ? *inputs.settings : Settings::standard())
    , m_aiServices(inputs.aiServices)
    , m_sheetDependencies(std::move(inputs.sheetDependencies))
    , m_paragraphIndex(inputs.paragraphIndex)
    , m_documentsFolder(std::move(inputs.documentsFolder))
    , m_now(std::move(inputs.now))
{
    setObjectName(QStringLiteral("EditorView"));
    setWindowModality(Qt::WindowModal);
    setSizeGripEnabled(true);
    const auto& document = m_library.currentDocument();
    if (document) {
        m_documentID = Uuid::canonical(document->id);
        m_title = document->title;
    }
    m_scopeID = scopePrefix + m_documentID;
    setWindowTitle(m_title);
    m_document = new OpenDocumentBinding(m_library, this);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The author may narrow the view below what the side panel needs: the layout then changes
    // to the sheet, so the panel's width never holds the window wide.
    column->setSizeConstraint(QLayout::SetNoConstraint);
    auto* toolbar = new QHBoxLayout;
    toolbar->setContentsMargins(12, 6, 12, 6);
    EditorViewToolbar::Actions actions;
    actions.undo = [this] { undoWhereTheKeysGo(true); };
    actions.redo = [this] { undoWhereTheKeysGo(false); };
    actions.findReplace = [this] { toggleFindReplacePanel(); };
    actions.font = [this] { showFontPicker(); };
    actions.assistant = [this] { toggleAIAssistant(); };
    actions.aiSettings = [this] { openSettings(); };
    actions.storyBible = [this](const QString& scene) { showStoryBible(scene); };
    actions.documentInfo = [this] { showDocumentInfo(); };
    actions.menuAboutToShow = [this] { refreshMenu(); };
    m_toolbar = std::make_unique<EditorViewToolbar>(*this, *toolbar, actions);
    column->addLayout(toolbar);
    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Plain);
    divider->setForegroundRole(QPalette::Mid);
    column->addWidget(divider);

    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    column->addLayout(row, 1);

    // The editor content: the find bar over the editor.
    m_editorContent = new QWidget(this);
    auto* content = new QVBoxLayout(m_editorContent);
    content->setContentsMargins(0, 0, 0, 0);
    content->setSpacing(0);
    m_editor = new RichTextEditor(m_editorContent, &m_commands);
    m_editor->setObjectName(QStringLiteral("EditorViewEditor"));
    m_editor->setNotificationScopeID(m_scopeID);
    m_editor->setAutoIndentEnabled(true);
    m_editor->setEditorDarkMode(EditorPreferences::editorDarkMode.value(m_settings));
    // Spelling is checked as the author writes, here as in the other editors.
    new EditorSpellHighlighter(*m_editor, SpellChecker::shared(), m_editor);
    // The bar opens again on the texts it was closed with. It moves in from the top edge as it
    // fades in when the toolbar's item or its own close button shows or hides it; the menu's
    // find commands show it at once.
    m_findSlide = new SidePanelSlide(m_editorContent, Qt::TopEdge);
    m_findSlide->setObjectName(QStringLiteral("EditorViewFindSlide"));
    m_findSlide->setFades(true);
    m_find = new EditorFindController(
        EditorFindController::Host{[this] { return m_editor; },
                                   [this] {
                                       m_findSlide->setShown(m_find->isShowing(),
                                                             m_findChangeMoves || m_find->changeIsAnimated());
                                   },
                                   true, true, true},
        m_editorContent, this);
    m_findSlide->addPart(m_find->bar());
    content->addWidget(m_findSlide);
    content->addWidget(m_editor, 1);
    connect(m_editor, &RichTextEditor::findCompleted, m_find, &EditorFindController::completionReported);
    connect(m_editor, &RichTextEditor::findStatusChanged, m_find, &EditorFindController::statusReported);
    row->addWidget(m_editorContent, 1);

    // The handle takes 6 pixels of the row; its 12-pixel hit area reaches 3 into the text and
    // 3 into the panel, laid over the row wherever the 6 pixels land. The handle's slot and the
    // panel's column move in together from the trailing edge, fading in; the handle itself
    // joins them once they are in place.
    m_panelSlide = new SidePanelSlide(this, Qt::RightEdge);
    m_panelSlide->setObjectName(QStringLiteral("EditorViewPanelSlide"));
    m_panelSlide->setFades(true);
    m_handleSlot = new QWidget(this);
    m_handleSlot->setFixedWidth(AIPanelResizeHandle::visibleWidth);
    m_handleSlot->installEventFilter(this);
    m_panelSlide->addPart(m_handleSlot);
    m_handle = new AIPanelResizeHandle(m_settings, this);
    m_handle->hide();
    buildPanel();
    m_panelSlide->addPart(m_panelColumn);
    m_panelSlide->installEventFilter(this);
    row->addWidget(m_panelSlide);
    connect(m_panelSlide, &SidePanelSlide::settled, this, [this] {
        m_handle->setVisible(m_panelSlide->isShown());
        placeHandle();
    });
    // A double click on the handle brings the default width back over 0.2 s (a width already
    // at the default changes nothing, so the curve is not kept for a later change).
    connect(m_handle, &AIPanelResizeHandle::restoringDefaultWidth, this, [this] {
        m_panelWidthCurve = AnimationCurve::easeInOut(0.2);
        QTimer::singleShot(0, this, [this] { m_panelWidthCurve.reset(); });
    });

    if (document)
        m_editor->setAttributedText(document->content);
    m_counts = new EditorTextCounts(m_editor->document(), this);

    // The text goes to the document coalesced, as the editor hands it over; each edit there
    // restarts the pause of the automatic checks.
    connect(m_editor, &RichTextEditor::attributedTextChanged, this, &EditorView::takeEdit);
    buildAutoChecks();
    connect(m_editor, &RichTextEditor::selectedTextChanged, this, &EditorView::selectionTextChanged);
    m_assistantInputsTimer.setSingleShot(true);
    m_assistantInputsTimer.setInterval(aiContextDelayMilliseconds);
    connect(&m_assistantInputsTimer, &QTimer::timeout, this, &EditorView::pushAssistantInputs);

    // A change the view makes itself (the first save of an imported document) fades from one
    // look to the next; the library's own changes show at once.
    connect(&m_library, &DocumentManager::saveStatusChanged, this,
            [this] { m_toolbar->saveStatusView()->setStatus(m_library.saveStatus(), m_saveStatusCurve); });
    m_toolbar->saveStatusView()->setStatus(m_library.saveStatus());
    connect(&m_settings, &Settings::valueChanged, this, [this](const QString& key) {
        if (key == AIChatPreferences::aiPanelWidth.key())
            panelWidthChanged();
        else if (key == EditorPreferences::editorDarkMode.key())
            m_editor->setEditorDarkMode(EditorPreferences::editorDarkMode.value(m_settings));
    });
    if (m_context)
        connect(m_context, &store::ModelContext::didSave, this, [this] { refreshSeries(); });
    // Typing or clicking in this editor makes it the one menu commands reach.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (now && m_editor->isAncestorOf(now))
            ActiveDocumentEditorScopeStore::shared().activate(m_scopeID);
    });
    // The find commands of the menu bar, addressed to this editor.
    for (const QString& name : {QString(CommandNames::showFindPanel), QString(CommandNames::showFindReplacePanel),
                               QString(CommandNames::findNextInDocument), QString(CommandNames::findPreviousInDocument)}) {
        m_commands.observe(name, this, [this](const CommandNotification& n) {
            if (!ActiveDocumentEditorScopeStore::matches(n, m_scopeID))
                return;
            if (n.name == CommandNames::findNextInDocument || n.name == CommandNames::findPreviousInDocument)
                m_find->step(n.name == CommandNames::findNextInDocument);
            else
                m_find->show(FindMode::findAndReplace);
        });
    }
    refreshSeries();
    refreshMenu();
}

EditorView::~EditorView()
{
    ActiveDocumentEditorScopeStore::shared().clear(m_scopeID);
    // A pending automatic check is not cancelled by the view going: it finishes on the text,
    // title and count the view had, with the same store.
    story::AutoStoryCheckScheduler::Subject snapshot;
    QPointer<store::ModelContext> context(m_context);
    snapshot.context = [context] { return context.data(); };
    snapshot.documentID = [id = m_documentID] { return id; };
    snapshot.title = [title = m_title] { return title; };
    snapshot.text = [text = m_editor->plainText()] { return text; };
    snapshot.wordCount = [count = m_counts->wordCount()] { return count; };
    m_autoChecks->scheduler()->finishOnItsOwn(std::move(snapshot));
}

EditorView* EditorView::present(QWidget* window, EditorViewInputs inputs)
{
    if (!inputs.library || !inputs.library->currentDocument())
        return nullptr;
    const QString documentID = Uuid::canonical(inputs.library->currentDocument()->id);
    // The main editor's held-back typing goes into the document first.
    EditorContentSyncBarrier::flushPendingSync(ActiveDocumentEditorScopeStore::mainEditorScopeID(documentID),
                                               inputs.commands ? *inputs.commands : CommandCenter::shared());
    QPointer<DocumentEditorView> main = mainEditorScreen(window, documentID);
    if (main)
        main->setEditedElsewhere(true);
    const std::optional<QString> previous = ActiveDocumentEditorScopeStore::shared().activeScopeID();
    auto* view = new EditorView(std::move(inputs), window);
    view->m_previousScopeID = previous;
    view->setAttribute(Qt::WA_DeleteOnClose);
    adoptShortcuts(view, window);
    connect(view, &QDialog::finished, view, [main] {
        if (main)
            main->setEditedElsewhere(false);
    });
    const QSize available = window ? window->size() : QSize(1100, 760);
    view->resize(std::max(480, int(available.width() * 0.9)), std::max(420, int(available.height() * 0.9)));
    view->open();
    return view;
}

namespace {

// The field of the view that has the keyboard and keeps its own typing history (a find or
// replacement field, the assistant's composer); none when the keys go elsewhere.
QWidget* editorViewFocusedField(QWidget& view, const QWidget* text)
{
    QWidget* focused = QApplication::focusWidget();
    if (!focused || !view.isAncestorOf(focused))
        focused = view.focusWidget();
    if (!focused || focused == text || !focused->isVisible())
        return nullptr;
    if (qobject_cast<QLineEdit*>(focused) || qobject_cast<QTextEdit*>(focused) || qobject_cast<QPlainTextEdit*>(focused))
        return focused;
    return nullptr;
}

QTextDocument* editorViewFieldHistory(QWidget* field)
{
    if (auto* edit = qobject_cast<QTextEdit*>(field))
        return edit->document();
    if (auto* plain = qobject_cast<QPlainTextEdit*>(field))
        return plain->document();
    return nullptr;
}

} // namespace

// Undo and Redo act where the keys go: a field's own typing while it has the keyboard, the
// document's text otherwise.
void EditorView::undoWhereTheKeysGo(bool undo)
{
    QWidget* field = editorViewFocusedField(*this, m_editor ? m_editor->textView() : nullptr);
    if (auto* line = qobject_cast<QLineEdit*>(field)) {
        undo ? line->undo() : line->redo();
    } else if (auto* edit = qobject_cast<QTextEdit*>(field)) {
        undo ? edit->undo() : edit->redo();
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(field)) {
        undo ? plain->undo() : plain->redo();
    } else if (m_editor) {
        undo ? m_editor->textView()->undo() : m_editor->textView()->redo();
    }
}

void EditorView::refreshMenu()
{
    bool canUndo = false;
    bool canRedo = false;
    QWidget* field = editorViewFocusedField(*this, m_editor ? m_editor->textView() : nullptr);
    if (auto* line = qobject_cast<QLineEdit*>(field)) {
        canUndo = line->isUndoAvailable();
        canRedo = line->isRedoAvailable();
    } else if (const QTextDocument* history = field ? editorViewFieldHistory(field) : (m_editor ? m_editor->document() : nullptr)) {
        canUndo = history->isUndoAvailable();
        canRedo = history->isRedoAvailable();
    }
    m_toolbar->refresh(canUndo, canRedo, m_showingAIAssistant);
}

// ---- AI panel -------------------------------------------------------------------------------

void EditorView::buildPanel()
{
    m_panelColumn = new EditorAIPanelColumn(this);
    m_panelColumn->setObjectName(QStringLiteral("EditorViewAIPanel"));
    auto* column = new QVBoxLayout(m_panelColumn);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* header = new EditorAIPanelHeader(
        ai::AIConnectivityManager::shared(), [this] { openSettings(); }, [this] { setShowingAIAssistant(false); },
        m_panelColumn);
    column->addWidget(header);
    m_panelColumn->setFixedWidth(int(panelWidth()));
}

void EditorView::panelWidthChanged()
{
    const int target = int(panelWidth());
    const std::optional<AnimationCurve> curve = std::exchange(m_panelWidthCurve, std::nullopt);
    if (m_panelWidthAnimation)
        m_panelWidthAnimation->stop();
    if (!curve || !m_panelColumn->isVisible() || AccessibilitySettings::shared().reduceMotion()
        || m_panelColumn->width() == target) {
        m_panelColumn->setFixedWidth(target);
        return;
    }
    auto* animation = new QVariantAnimation(this);
    animation->setStartValue(m_panelColumn->width());
    animation->setEndValue(target);
    animation->setDuration(curve->durationMs());
    animation->setEasingCurve(curve->easingCurve());
    connect(animation, &QVariantAnimation::valueChanged, m_panelColumn,
            [this](const QVariant& width) { m_panelColumn->setFixedWidth(width.toInt()); });
    m_panelWidthAnimation = animation;
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

double EditorView::panelWidth() const
{
    return AIPanelResizeHandle::clamped(AIChatPreferences::aiPanelWidth.value(m_settings));
}

void EditorView::openSettings()
{
    m_commands.post(QString(CommandNames::showAISettings));
}

void EditorView::toggleAIAssistant()
{
    if (m_showingAIAssistant) {
        setShowingAIAssistant(false);
        return;
    }
    // The AI setup comes first while it is due; the assistant stays hidden.
    if (OnboardingManager::shared().shouldPromptForAISetup()) {
        if (m_wizard)
            return;
        auto* wizard = new AISetupWizardView(this);
        wizard->setAttribute(Qt::WA_DeleteOnClose);
        wizard->setWindowModality(Qt::WindowModal);
        m_wizard = wizard;
        wizard->open();
        return;
    }
    setShowingAIAssistant(true);
}

void EditorView::setShowingAIAssistant(bool shown)
{
    if (m_showingAIAssistant == shown)
        return;
    m_showingAIAssistant = shown;
    // Shown or hidden, the column moves in or out over 0.25 s, ease-in-out.
    refreshAssistantPresentation(true);
    refreshMenu();
}

void EditorView::refreshAssistantPresentation(bool animated)
{
    const bool panel = m_showingAIAssistant && m_sidePanelLayout;
    const bool sheet = m_showingAIAssistant && !m_sidePanelLayout;
    if (panel && !m_panel) {
        AISidePanelInputs inputs;
        inputs.documentId = m_documentID;
        inputs.seriesId = m_seriesID;
        inputs.seriesDocuments = &m_library;
        inputs.seriesMemberIDs = m_memberIDs;
        inputs.documentContext = contextForAI();
        inputs.selectedText = m_selectedTextForAI;
        inputs.onInsertToDocument = [this](const QString& text) { insertAITextToDocument(text); };
        if (!m_selectedTextForAI.isEmpty())
            inputs.onReplaceSelection = [this](const QString& text) { replaceSelectionWithAIText(text); };
        inputs.onShowSettings = [this] { openSettings(); };
        m_panel = new AISidePanelContent(std::move(inputs), m_library, m_context, m_paragraphIndex, m_panelColumn);
        m_panelColumn->layout()->addWidget(m_panel);
    }
    m_panelSlide->setShown(panel, animated && isVisible());
    m_handle->setVisible(panel && !m_panelSlide->isSliding());
    placeHandle();
    if (sheet) {
        if (!m_sheet) {
            QPointer<EditorView> self(this);
            auto* created = new AIAssistantSheet(
                m_documentID, m_seriesID, &m_library, m_memberIDs, {}, contextForAI(), m_selectedTextForAI,
                [self](const QString& text) {
                    if (self)
                        self->insertAITextToDocument(text);
                },
                m_selectedTextForAI.isEmpty() ? AIAssistantSheet::TextCallback{}
                                              : AIAssistantSheet::TextCallback([self](const QString& text) {
                                                    if (self)
                                                        self->replaceSelectionWithAIText(text);
                                                }),
                m_context, m_paragraphIndex, this, m_sheetDependencies);
            m_sheet = created;
            connect(created, &QDialog::finished, this, [this] {
                // Closed by the author (not hidden for a change of layout): the assistant is
                // hidden and the keys go back to the text, not to the button that opened it.
                if (!m_switchingLayout) {
                    setShowingAIAssistant(false);
                    activateWindow();
                    m_editor->textView()->setFocus(Qt::OtherFocusReason);
                }
            });
        }
        if (!m_sheet->isVisible())
            m_sheet->open();
    } else if (m_sheet && m_sheet->isVisible()) {
        m_switchingLayout = true;
        m_sheet->hide();
        m_switchingLayout = false;
    }
}

void EditorView::selectionTextChanged(const QString& text)
{
    if (m_selectedTextForAI != text)
        m_selectedTextForAI = text;
    m_contextStale = true;
    // The assistant hears of the selection and the text a moment later, once, however fast the
    // caret moves.
    if (m_panel || m_sheet)
        m_assistantInputsTimer.start();
}

QString EditorView::contextForAI()
{
    if (m_contextStale) {
        QString text = m_editor->plainText();
        if (text.size() > aiContextLimit)
            text.truncate(aiContextLimit);
        m_contextForAI = std::move(text);
        m_contextStale = false;
    }
    return m_contextForAI;
}

void EditorView::pushAssistantInputs()
{
    const QString context = contextForAI();
    if (m_panel) {
        AISidePanelInputs inputs = m_panel->inputs();
        inputs.documentId = m_documentID;
        inputs.seriesId = m_seriesID;
        inputs.seriesMemberIDs = m_memberIDs;
        inputs.documentContext = context;
        inputs.selectedText = m_selectedTextForAI;
        inputs.onReplaceSelection = {};
        if (!m_selectedTextForAI.isEmpty())
            inputs.onReplaceSelection = [this](const QString& text) { replaceSelectionWithAIText(text); };
        m_panel->setInputs(std::move(inputs));
    }
    if (m_sheet) {
        m_sheet->setSeriesId(m_seriesID);
        m_sheet->setSeriesMemberIDs(m_memberIDs);
        m_sheet->setDocumentContext(context);
        m_sheet->setSelectedText(m_selectedTextForAI);
        QPointer<EditorView> self(this);
        m_sheet->setOnReplaceSelection(m_selectedTextForAI.isEmpty()
                                           ? AIAssistantSheet::TextCallback{}
                                           : AIAssistantSheet::TextCallback([self](const QString& text) {
                                                 if (self)
                                                     self->replaceSelectionWithAIText(text);
                                             }));
    }
}

void EditorView::refreshSeries()
{
    std::vector<Manuscript*> manuscripts;
    if (m_context) {
        if (auto fetched = m_context->fetch<Manuscript>())
            manuscripts = std::move(*fetched);
    }
    const std::optional<QString> documentID =
        m_documentID.isEmpty() ? std::nullopt : std::optional<QString>(m_documentID);
    const auto series = story::SeriesScopeSupport::currentSeriesID(documentID, std::nullopt, manuscripts);
    QSet<QUuid> members;
    for (const QString& id : story::SeriesScopeSupport::seriesDocumentIDs(series, manuscripts)) {
        const QUuid uuid(id);
        if (!uuid.isNull())
            members.insert(uuid);
    }
    const bool changed = series != m_seriesID || members != m_memberIDs;
    m_seriesID = series;
    m_memberIDs = std::move(members);
    if (changed && (m_panel || m_sheet))
        m_assistantInputsTimer.start();
}

// ---- layouts --------------------------------------------------------------------------------

void EditorView::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    applyLayout();
}

void EditorView::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The first save of an imported document starts once per view, the first time it shows.
    if (const auto& document = m_library.currentDocument();
        document && Uuid::canonical(document->id) == m_documentID && document->wasImportedFromDocX
        && !m_hasTriggeredImportSave) {
        m_hasTriggeredImportSave = true;
        saveImportedDocumentToLocalStorage();
    }
    ActiveDocumentEditorScopeStore::shared().activate(m_scopeID);
    applyLayout();
    m_editor->textView()->setFocus(Qt::OtherFocusReason);
}

void EditorView::applyLayout()
{
    const bool side = width() >= sidePanelMinimumWidth;
    if (m_layoutApplied && side == m_sidePanelLayout)
        return;
    m_layoutApplied = true;
    m_sidePanelLayout = side;
    // The appearance steps of the editor content: counts are live; the context is taken again.
    m_contextStale = true;
    refreshAssistantPresentation();
}

void EditorView::placeHandle()
{
    const int grow = (AIPanelResizeHandle::hitWidth - AIPanelResizeHandle::visibleWidth) / 2;
    const QRect slot(m_handleSlot->mapTo(this, QPoint()), m_handleSlot->size());
    m_handle->setGeometry(slot.adjusted(-grow, 0, grow, 0));
    m_handle->raise();
}

bool EditorView::eventFilter(QObject* watched, QEvent* event)
{
    if ((watched == m_handleSlot || watched == m_panelSlide)
        && (event->type() == QEvent::Move || event->type() == QEvent::Resize))
        placeHandle();
    return QDialog::eventFilter(watched, event);
}

bool EditorView::showingFindReplace() const
{
    return m_find->isShowing();
}

void EditorView::keyPressEvent(QKeyEvent* event)
{
    // The editor is a window of its own, not a form: a Return that a field leaves over presses
    // no default button (one would act on the text, as Replace did on a find field's Return).
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->ignore();
        return;
    }
    QDialog::keyPressEvent(event);
}

void EditorView::done(int result)
{
    // Typing held back goes into the document before the main editor shows it again.
    m_editor->flushPendingSync();
    if (m_sheet) {
        m_switchingLayout = true;
        m_sheet->hide();
        m_switchingLayout = false;
    }
    auto& scopes = ActiveDocumentEditorScopeStore::shared();
    scopes.clear(m_scopeID);
    if (!scopes.activeScopeID() && m_previousScopeID)
        scopes.activate(*m_previousScopeID);
    QDialog::done(result);
}

// ---- editing --------------------------------------------------------------------------------

qint64 EditorView::wordCount() const
{
    return m_counts->wordCount();
}

qint64 EditorView::characterCount() const
{
    return m_counts->characterCount();
}

void EditorView::takeEdit()
{
    if (!m_document->acceptsEdits(m_documentID)) {
        // The document keeps its text (a revision being restored, another document current).
        m_editor->setAttributedText(m_document->content());
        return;
    }
    // A text equal to the document's (typing taken back before the pause) is no edit there.
    m_document->commitEdit(m_editor->attributedText(), this);
}

void EditorView::toggleFindReplacePanel()
{
    const QScopedValueRollback moves(m_findChangeMoves, true);
    if (m_find->isShowing())
        m_find->hide();
    else
        m_find->show(FindMode::findAndReplace);
}

void EditorView::showFontPicker()
{
    auto* picker = new FontPickerView(m_selectedFontSize, m_selectedFontName,
                                      [self = QPointer<EditorView>(this)](QString name, double size) {
                                          if (self)
                                              self->applyFont(name, size);
                                      },
                                      this);
    picker->setAttribute(Qt::WA_DeleteOnClose);
    connect(picker, &FontPickerView::fontSizeChanged, this, [this](double size) { m_selectedFontSize = size; });
    connect(picker, &FontPickerView::fontNameChanged, this, [this](const QString& name) { m_selectedFontName = name; });
    picker->open();
}

void EditorView::applyFont(const QString& name, double size)
{
    m_commands.post(CommandNames::applyFontChange, m_scopeID,
                    QVariantMap{{QStringLiteral("fontName"), name}, {QStringLiteral("fontSize"), size}});
}

void EditorView::insertAITextToDocument(const QString& text)
{
    m_commands.post(CommandNames::insertAIText, m_scopeID, QVariantMap{{QStringLiteral("text"), text}});
}

void EditorView::replaceSelectionWithAIText(const QString& text)
{
    m_commands.post(CommandNames::replaceSelectionWithAIText, m_scopeID, QVariantMap{{QStringLiteral("text"), text}});
}

void EditorView::showDocumentInfo()
{
    auto* info = new DocumentInfoView(m_counts->wordCount(), m_counts->characterCount(),
                                      m_counts->characterCountNoSpaces(), this);
    info->setAttribute(Qt::WA_DeleteOnClose);
    info->setFixedHeight(std::max(info->sizeHint().height(), 250));
    info->open();
}

void EditorView::presentSheet(QDialog* sheet, bool large)
{
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setWindowModality(Qt::WindowModal);
    if (large)
        sheet->resize(std::max(sheet->sizeHint().width(), std::min(960, int(width() * 0.9))),
                      std::max(480, int(height() * 0.85)));
    sheet->open();
}

void EditorView::showStoryBible(const QString& scene)
{
    if (!m_context)
        return;
    auto* sheet = new QDialog(this);
    sheet->setObjectName(QStringLiteral("EditorViewStorySheet"));
    auto* layout = new QVBoxLayout(sheet);
    layout->setContentsMargins(0, 0, 0, 0);
    const std::optional<QString> documentID = m_documentID;
    QWidget* screen = nullptr;
    const auto close = [sheet] { sheet->accept(); };
    if (scene == WindowScenes::profiles) {
        screen = new ProfilesView(*m_context, documentID, std::nullopt, close, sheet);
        sheet->setWindowTitle(tr("Character Profiles"));
    } else if (scene == WindowScenes::timeline) {
        screen = new TimelineView(*m_context, documentID, std::nullopt, close, sheet);
        sheet->setWindowTitle(tr("Story Timeline"));
    } else if (scene == WindowScenes::relationships) {
        screen = new RelationshipsView(*m_context, documentID, std::nullopt, close, sheet);
        sheet->setWindowTitle(tr("Relationship Graph"));
    }
    if (!screen) {
        delete sheet;
        return;
    }
    layout->addWidget(screen);
    presentSheet(sheet, true);
}

} // namespace mirefell
