// The editor screen's sheets and what they set: the outline, the font and line spacing, the
// page setup, the document's figures, the empty state and the focus veil, the editor panel,
// the continuity check and the refinement of a passage.

#include "views/editor/DocumentEditorView.h"
#include "views/editor/SeriesParagraphSearchView.h"
#include "views/editor/RefinementView.h"

#include "models/editor/EditorMode.h"
#include "models/writing/WritingDocument.h"
#include "platform/Logging.h"
#include "platform/Settings.h"
#include "platform/preferences/EditorPreferences.h"
#include "platform/preferences/ReadAloudPreferences.h"
#include "platform/spelling/SpellChecker.h"
#include "services/CommandCenter.h"
#include "services/CommandNames.h"
#include "services/windows/WindowScenes.h"
#include "services/editor/ActiveDocumentEditorScopeStore.h"
#include "services/editor/DocumentFindNavigator.h"
#include "services/editor/DocumentOutlineService.h"
#include "services/library/DocumentManager.h"
#include "services/library/SeriesCitationResolution.h"
#include "services/pages/DocumentPageConfigurationStore.h"
#include "theme/AppTheme.h"
#include "theme/StyledButton.h"
#include "theme/SymbolIcon.h"
#include "viewmodels/TextToSpeechViewModel.h"
#include "views/editor/AIFloatingButton.h"
#include "views/editor/EditorToolbarSection.h"
#include "views/components/EmptyStateView.h"
#include "views/components/MirefellMenu.h"
#include "views/editor/ToolbarIconButton.h"
#include "views/editor/ContinuityCheckerView.h"
#include "services/library/EditableDocument.h"
#include "views/editor/DocumentInfoView.h"
#include "views/editor/EditorFindController.h"
#include "views/editor/EditorReadAloudController.h"
#include "views/editor/FocusModeVeil.h"
#include "views/editor/DocumentOutlineListView.h"
#include "views/editor/EditorPanelView.h"
#include "views/editor/EditorSpellHighlighter.h"
#include "views/editor/FontPickerView.h"
#include "views/editor/EditorToolStrip.h"
#include "views/editor/ManuscriptStatusBar.h"
#include "views/editor/RichPasteTextView.h"
#include "views/editor/RichTextEditor.h"
#include "views/editor/SubmissionExportController.h"
#include "views/editor/VersionHistoryView.h"
#include "views/editor/EditorFormattingBar.h"
#include "views/editor/PaginatedTextEditor.h"
#include "views/components/MenuText.h"
#include "views/editor/ZoomToolbarView.h"

#include <QScrollBar>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QFutureWatcher>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QStackedLayout>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

namespace mirefell {

namespace {

using EP = EditorPreferences;

} // namespace

// ---- sheets -------------------------------------------------------------------------------

void DocumentEditorView::showDocumentOutline()
{
    // One outline sheet at a time: while m_outlineSheet is set, a second request does nothing.
    if (m_outlineSheet)
        return;
    // Typing the editor still holds is handed over first, since the outline below is built from
    // documentText() and would miss a heading typed a moment ago.
    flushPendingEdits();
    auto* sheet = new QDialog(window());
    sheet->setObjectName(QStringLiteral("DocumentOutlineSheet"));
    sheet->setWindowTitle(tr("Chapters & Acts"));
    sheet->setWindowModality(Qt::WindowModal);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setMinimumSize(420, 420);
    auto* column = new QVBoxLayout(sheet);
    auto* list = new DocumentOutlineListView(
        {}, tr("Add headings such as Chapter 1, Chapter One, Act I, Prologue, or Epilogue to create quick jumps inside "
               "this manuscript."),
        tr("Jump"), sheet);
    // The sheet opens before the headings are known, so the list starts in its loading state and
    // stays there until the watcher below delivers the items.
    list->setLoading(true);
    column->addWidget(list, 1);
    auto* buttons = new QDialogButtonBox(sheet);
    buttons->addButton(tr("Done"), QDialogButtonBox::AcceptRole);
    connect(buttons, &QDialogButtonBox::accepted, sheet, &QDialog::accept);
    column->addWidget(buttons);
    QPointer<DocumentEditorView> self(this);
    // The sheet closes first and the jump follows after a short delay. The range is copied out
    // because item is only a reference that must not be relied on once this handler has returned.
    // The view is both the timer's context and a QPointer, so a jump pending when the editor is
    // destroyed is dropped.
    connect(list, &DocumentOutlineListView::selected, sheet, [self, sheet](const DocumentOutlineItem& item) {
        sheet->accept();
        const TextRange range = item.range;
        QTimer::singleShot(outlineNavigationDelayMilliseconds, self, [self, range] {
            if (self)
                self->navigateToRange(range);
        });
    });
    m_outlineSheet = sheet;
    // The headings are found off the GUI thread; a long book never stalls the sheet.
    const AttributedString content = documentText();
    // The worker gets its own copy of the text and touches neither the view nor the sheet. Closing
    // the sheet early does not stop it; it runs to its end and its result is simply not used.
    auto future = QtConcurrent::run([content] { return DocumentOutlineService::outlineItems(content); });
    // The watcher is a child of the sheet, so it goes when the sheet goes and cannot deliver items
    // to a list that no longer exists. The finished signal is connected before setFuture(),
    // because a future that completes quickly could otherwise report before anyone listens.
    auto* watcher = new QFutureWatcher<std::vector<DocumentOutlineItem>>(sheet);
    connect(watcher, &QFutureWatcherBase::finished, list, [watcher, list] { list->setItems(watcher->result()); });
    watcher->setFuture(future);
    sheet->open();
}

// The picker has two separate ways out. Its change signals only write the preferences, while the
// callback given to the constructor goes through applyFont() and posts the command that changes
// text. Dropping either one would leave the stored choice and the applied font apart.
void DocumentEditorView::showFontPicker()
{
    auto* picker = new FontPickerView(EP::fontSize.value(m_settings), EP::fontName.value(m_settings),
                                      [self = QPointer<DocumentEditorView>(this)](QString name, double size) {
                                          if (self)
                                              self->applyFont(name, size);
                                      },
                                      this);
    picker->setAttribute(Qt::WA_DeleteOnClose);
    connect(picker, &FontPickerView::fontSizeChanged, this, [this](double size) { EP::fontSize.setValue(m_settings, size); });
    connect(picker, &FontPickerView::fontNameChanged, this,
            [this](const QString& name) { EP::fontName.setValue(m_settings, name); });
    picker->open();
}

// The figures are a snapshot: they are counted once from the editor's plain text and passed on as
// numbers, so the dialog never sees the text itself.
void DocumentEditorView::showDocumentInfo()
{
    flushPendingEdits();
    const auto counts = DocumentInfoView::documentCounts(m_editor->plainText());
    auto* info = new DocumentInfoView(counts, this);
    info->setAttribute(Qt::WA_DeleteOnClose);
    info->open();
}

QWidget* DocumentEditorView::focusVeil() const
{
    return m_focusVeil;
}

QWidget* DocumentEditorView::emptyState() const
{
    return m_emptyState;
}

void DocumentEditorView::updateEmptyState()
{
    // While the history is showing, the current page of the stack is left alone, whether or not
    // there is a document. After m_showsHistory is cleared this has to be called again for the
    // stack to match hasDocument().
    if (m_showsHistory)
        return;
    m_stack->setCurrentWidget(hasDocument() ? m_main : static_cast<QWidget*>(m_emptyState));
}

// Posts the change for this editor's scope only and stores nothing; the preferences are written by
// the picker's signals in showFontPicker(). applyLineSpacing() below differs, as it both stores
// the multiplier and posts it.
void DocumentEditorView::applyFont(const QString& name, double size)
{
    m_commands.post(CommandNames::applyFontChange, m_inputs.editorScopeID,
                    QVariantMap{{QStringLiteral("fontName"), name}, {QStringLiteral("fontSize"), size}});
}

void DocumentEditorView::applyLineSpacing(double multiplier)
{
    EP::lineSpacingMultiplier.setValue(m_settings, multiplier);
    m_commands.post(CommandNames::applyLineSpacing, m_inputs.editorScopeID,
                    QVariantMap{{QStringLiteral("multiplier"), multiplier}});
}

// The order matters: old entries are migrated before the lookup, the result is repaired before it
// is used or stored, and the obsolete key is removed only once the document's own configuration
// has been written.
void DocumentEditorView::restorePageConfiguration()
{
    DocumentPageConfigurationStore pages(m_settings);
    pages.migrateStoredConfigurationsOnce();
    m_pageConfiguration =
        DocumentPageConfigurationStore::repairedConfiguration(pages.configuration(m_inputs.documentID, m_inputs.documentTitle));
    // Kept at once: the setup a document starts from is its own from now on.
    pages.store(m_inputs.documentID, m_pageConfiguration);
    pages.removeObsoleteKey();
}

// Keeps the member, the store and the status bar's header in step for a new configuration. It does
// not touch the editor, so a caller that needs the pages laid out anew passes the configuration to
// the paged editor itself, as prepareSubmissionLayout() does.
void DocumentEditorView::takePageConfiguration(const PageConfiguration& configuration)
{
    m_pageConfiguration = configuration;
    DocumentPageConfigurationStore(m_settings).store(m_inputs.documentID, configuration);
    m_statusBar->setHeader(configuration.headerContent.leftText, configuration.headerContent.centerText,
                           configuration.headerContent.rightText, m_inputs.documentTitle);
}

void DocumentEditorView::showPageSettings()
{
    // The sheet belongs to the screen: in continuous mode it still opens, on the stored setup.
    if (auto* paged = qobject_cast<PaginatedTextEditor*>(m_editor)) {
        paged->showPageSettings();
        return;
    }
    // Reached when the current editor is not a PaginatedTextEditor and the cast gives null. Only
    // this message appears then, and the stored configuration is not changed.
    QMessageBox::information(this, tr("Page Setup"), tr("Page setup applies to the paged editor. Choose Paginated in "
                                                        "Preferences to lay out pages."));
}

void DocumentEditorView::setShowingEditorPanel(bool shown)
{
    // Asking for the state already in force ends here, so the panel gets no second appear() or
    // disappear() and the signal is emitted for real changes only.
    if (shown == m_showingEditorPanel)
        return;
    m_showingEditorPanel = shown;
    if (shown) {
        // The panel receives the document and its current text before appear(), so it does not
        // come up with those of an earlier document.
        m_panel->setDocument(m_inputs.documentID, m_inputs.documentTitle);
        m_panel->setDocumentText(m_editor->plainText());
        m_panel->appear();
    } else {
        m_panel->disappear();
    }
    updateLayoutVisibility();
    emit showingEditorPanelChanged(shown);
}

// With a check running, focusedIssueID is ignored and the existing sheet just comes forward.
// Otherwise the sheet is replaced by a new one that opens on that issue, without starting a check.
void DocumentEditorView::showContinuitySheet(std::optional<QString> focusedIssueID)
{
    // A running check keeps its sheet: asking again brings it forward.
    if (isCheckingContinuity()) {
        m_continuitySheet->show();
        m_continuitySheet->raise();
        m_continuitySheet->activateWindow();
        return;
    }
    presentContinuitySheet(std::move(focusedIssueID));
}

void DocumentEditorView::startContinuityCheck()
{
    if (isCheckingContinuity()) {
        m_continuitySheet->show();
        m_continuitySheet->raise();
        m_continuitySheet->activateWindow();
        return;
    }
    // Without a document no sheet is made and the result is null, so there is nothing to run.
    if (ContinuityCheckerView* sheet = presentContinuitySheet(std::nullopt))
        sheet->runCheck();
}

ContinuityCheckerView* DocumentEditorView::continuitySheet() const
{
    return m_continuitySheet.data();
}

// False when there is no sheet as well as when one is idle, so after a true result the callers can
// use m_continuitySheet without a further check.
bool DocumentEditorView::isCheckingContinuity() const
{
    return m_continuitySheet && m_continuitySheet->isChecking();
}

// Replaces whatever sheet is there without asking whether it is checking; showContinuitySheet()
// and startContinuityCheck() test that first, and a new caller has to do the same or a running
// check is lost. Returns null when no document is open.
ContinuityCheckerView* DocumentEditorView::presentContinuitySheet(std::optional<QString> focusedIssueID)
{
    if (!hasDocument())
        return nullptr;
    // Every presentation starts afresh, on the text as it stands now (pending typing included).
    if (m_continuitySheet)
        m_continuitySheet->deleteLater();
    flushPendingEdits();
    const QString text = documentText().string();
    // The story context supplied by the inputs wins; the shared manager's context is used only
    // when the inputs provide no such function.
    store::ModelContext* context =
        m_inputs.storyContext ? m_inputs.storyContext() : DocumentManager::shared().modelContext();
    auto* sheet = new ContinuityCheckerView(text, std::move(focusedIssueID), context, m_inputs.aiServices, this);
    // Not modal: the author keeps writing while a check runs.
    sheet->setWindowModality(Qt::NonModal);
    m_continuitySheet = sheet;
    connect(sheet, &ContinuityCheckerView::checkingChanged, this, [this](bool checking) {
        m_mirefellMenu->setCheckingContinuity(checking);
    });
    // The new sheet has not started a check, so the menu is reset here. From now on it follows the
    // sheet's checkingChanged signal.
    m_mirefellMenu->setCheckingContinuity(false);
    sheet->show();
    sheet->raise();
    return sheet;
}

// Takes the whole text before and after the fix. A false result from replaceChangedSpan() leads to
// the fallback, which commits the full text to the document and then loads it into the editor. The
// panel receives the new text on both paths.
void DocumentEditorView::commitProofingEdit(const AttributedString& before, const AttributedString& after)
{
    // The fix is an edit of the words it changes, so Undo takes back exactly it and the
    // author's earlier steps stay; the edit reaches the document at once.
    if (!m_editor->replaceChangedSpan(before, after)) {
        if (m_inputs.document)
            m_inputs.document->commitEdit(after, this);
        // Recorded before the editor gets the text, so whatever setAttributedText() sets off at
        // once already finds the new text as the last published one.
        m_lastPublished = after.string();
        m_editor->setAttributedText(after);
    }
    m_panel->setDocumentText(after.string());
}

RefinementView* DocumentEditorView::refinementSheet() const
{
    return m_refinementSheet;
}

RefinementView* DocumentEditorView::showRefinement(int refinementType)
{
    // 1 means clarity and 2 formality; every other number, 0 or 7 for example, falls back to
    // conciseness.
    const RefinementType type = refinementType == 1 ? RefinementType::clarity
        : refinementType == 2                       ? RefinementType::formality
                                                    : RefinementType::conciseness;
    if (m_refinementSheet)
        m_refinementSheet->close();
    flushPendingEdits();
    store::ModelContext* context =
        m_inputs.storyContext ? m_inputs.storyContext() : DocumentManager::shared().modelContext();
    // A suggestion goes into the document the sheet was opened for, and only while its text is
    // the one the sheet expects; anything else is stale and leaves the document as it is.
    auto apply = [this, openedFor = m_inputs.documentID](const AIRefinementSuggestion& suggestion,
                                                          const QString& expectedText) {
        // The checks run when a suggestion is applied, not when the sheet opens. The document must
        // still be the same one, pending typing is flushed so that the comparison sees it, and the
        // document must accept edits. Only then is the current text read and compared with the
        // expected one.
        if (m_inputs.documentID != openedFor)
            return ProofingCorrectionApplicationResult::stale();
        flushPendingEdits();
        if (!documentAcceptsEdits())
            return ProofingCorrectionApplicationResult::stale();
        const AttributedString current = documentText();
        ProofingCorrectionApplicationResult result = RefinementSuggestionApplier::apply(suggestion, expectedText, current);
        // The text is committed only when the applier produced one. The result goes back to the
        // sheet in either case, so it can tell an applied suggestion from a stale one.
        if (result.applied)
            commitProofingEdit(current, *result.applied);
        return result;
    };
    // The sheet gets the text as flushed above. Settings are passed as a function, so they are
    // read from the context each time the sheet asks and not once at opening.
    auto* sheet = new RefinementView(type, documentText().string(), std::move(apply),
                                     [context] { return RefinementView::storedSettings(context); }, m_inputs.aiServices,
                                     this);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setWindowModality(Qt::WindowModal);
    m_refinementSheet = sheet;
    sheet->show();
    sheet->raise();
    return sheet;
}

} // namespace mirefell
