#pragma once
// DocumentEditorView: the one screen a document is written in, in the main window and in
// every pop-out document window. It hosts the paged or the continuous editor ("editorMode",
// paged unless "continuous"), with the formatting bar above, the page workflow bar in page
// mode, the find and replace bar, the "Chapters & Acts" outline, the read-aloud bar, version
// history in place of the editor, the submission layout and its exports, and the proofing
// panel beside the editor.
//
// The screen acts only on commands addressed to its own scope id (the main window gives
// "main-document-editor-<id>", a pop-out window "document-window-editor-<id>"), and every
// command it posts carries that id.
//
// Edits reach the document only through its EditableDocument: the screen asks acceptsEdits
// first and hands each accepted change over with commitEdit. While the document refuses edits
// (a revision being restored) the editor is read-only and says why, so the text view never
// holds typing the document dropped.

#include "models/ai/SeriesAnswerSources.h"
#include "models/writing/PageConfiguration.h"
#include "models/writing/ManuscriptSubmissionOptions.h"
#include "platform/Expected.h"
#include "platform/text/AttributedString.h"
#include "services/audio/TextToSpeechService.h"
#include "services/editor/DocumentFindNavigator.h"
#include "services/proofreading/LocalProofreadingSource.h"
#include "views/editor/ContinuityIssuesSheet.h"
#include "views/editor/EditorReadAloudController.h"
#include "views/editor/FindReplaceBar.h"
#include "services/library/VersionHistoryOperations.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QLabel;
class QMenu;
class QStackedLayout;
class QToolButton;
class QVBoxLayout;
class QHBoxLayout;
class QKeyEvent;

namespace mirefell {

class CommandCenter;
class ContinuityIssue;
namespace story { class AutoStoryCheckScheduler; }
class AIFloatingButton;
class ContinuityCheckerView;
class SeriesParagraphSearchView;
class EditorFindController;
class EditorFormattingBar;
class EditorToolbarSection;
class EditorToolStrip;
class PageWorkflowActions;
class EmptyStateView;
class FocusModeVeil;
class MirefellMenu;
class EditorPanelView;
class RefinementView;
class LocalProofreadingSheet;
class EditableDocument;
class ManuscriptStatusBar;
class RichTextEditor;
class Settings;
class SubmissionExportController;
class TextToSpeechViewModel;
class VersionHistoryView;
struct CommandNotification;
struct WritingDocument;
namespace ai { class AIServiceManager; }
namespace store { class ModelContext; }

// The document a screen edits and its scope: everything else (saving, history, the
// submission export, page figures, failures to show) the screen asks its document.
struct DocumentEditorInputs {
    QString documentID;
    QString documentTitle;
    QString editorScopeID;
    // The document this screen edits: its text, accepted edits, Save and Save As, history,
    // export and reports. None: the screen shows the editor's own text and edits go nowhere.
    EditableDocument* document = nullptr;
    // The store the continuity check reads its AI settings, the story bible's profiles and the
    // stored issues from; absent: the library's store.
    std::function<store::ModelContext*()> storyContext;
    // The provider layer of the continuity check; absent: the application's.
    ai::AIServiceManager* aiServices = nullptr;
};

// What the AI assistant adds to the screen once it exists: the floating button that shows and
// hides it, the entity extraction of the "Mirefell" menu, and the selection handed to the
// chat. Absent callbacks: not offered.
struct DocumentEditorAssistantActions {
    std::function<bool()> isAssistantShown;
    std::function<void(bool)> setAssistantShown;
    std::function<void()> extractEntities;
    // The editor's selected text, each time it changes (one event-loop turn later).
    std::function<void(const QString&)> onSelectedTextChange;
};

class DocumentEditorView : public QWidget {
    Q_OBJECT
public:
    using ReadAloudPrimaryAction = EditorReadAloudController::PrimaryAction;
    static constexpr int fontNoticeDelayMilliseconds = 500;
    static constexpr int toastMilliseconds = 2000;
    static constexpr int outlineNavigationDelayMilliseconds = 200;

    explicit DocumentEditorView(DocumentEditorInputs inputs, QWidget* parent = nullptr, Settings* settings = nullptr,
                                CommandCenter* commands = nullptr, TextToSpeechService* speech = nullptr);
    ~DocumentEditorView() override;

    // ---- inputs the host changes --------------------------------------------------------------
    // Another document in the same screen (the main window's library switched): fresh state.
    void setDocument(const QString& documentID, const QString& title, const QString& editorScopeID);
    void setDocumentTitle(const QString& title);
    // Shows the document's text now (the screen follows the document's own changes itself;
    // typing the document has not taken yet is kept unless a revision is being restored).
    void reloadContent();
    void setFocusMode(bool on);
    bool isFocusMode() const { return m_focusMode; }
    void setRestoringRevision(bool restoring);
    void setHasUncommittedChanges(bool changes);
    void setShowsHistory(bool shows);
    bool showsHistory() const { return m_showsHistory; }
    void setInitialNavigationRange(std::optional<TextRange> range);
    // Opens on a passage: the range is taken once (onConsume tells the host), checked against the
    // document (and, with a citation, against the cited passage and canNavigateCitation), then
    // posted now and again while a long book is still being laid out.
    void setInitialNavigation(std::optional<TextRange> range, std::optional<SeriesPassageCitation> citation,
                              std::function<bool()> canNavigateCitation = {}, std::function<void()> onConsume = {});
    void setAssistantActions(DocumentEditorAssistantActions actions);
    // The assistant was shown or hidden elsewhere: the floating button follows.
    void refreshAssistantButton();
    // Re-asks canApplyDocumentContentChange and makes the editor editable or read-only.
    void refreshEditability();
    // Another editor (the simple editor over this window) edits the document meanwhile: this
    // screen stops following the text and shows it again when the other editor is done.
    void setEditedElsewhere(bool elsewhere);
    bool isEditedElsewhere() const { return m_editedElsewhere; }

    // ---- parts --------------------------------------------------------------------------------
    const QString& editorScopeID() const { return m_inputs.editorScopeID; }
    RichTextEditor* editor() const { return m_editor; }
    bool isPaginated() const { return m_paginated; }
    EditorFormattingBar* formattingBar() const { return m_formattingBar; }
    FindReplaceBar* findBar() const { return m_findBar; }
    // The search of the series' other books under the find bar.
    SeriesParagraphSearchView* seriesSearch() const { return m_seriesSearch; }
    EditorToolbarSection* toolbarSection() const { return m_toolbarSection; }
    MirefellMenu* mirefellMenu() const { return m_mirefellMenu; }
    AIFloatingButton* assistantButton() const { return m_assistantButton; }
    QWidget* focusVeil() const;
    // Shown in place of the editor while no document is open.
    QWidget* emptyState() const;
    bool hasDocument() const { return !m_inputs.documentID.isEmpty(); }
    EditorPanelView* panel() const { return m_panel; }
    VersionHistoryView* historyView() const { return m_history; }
    QWidget* readAloudBar() const { return m_readAloudBar; }
    QWidget* pageWorkflowBar() const;
    QWidget* toolStrip() const;
    QToolButton* writingToolsButton() const { return m_writingTools; }
    QMenu* writingToolsMenu() const { return m_writingToolsMenu; }
    QLabel* noticeLabel() const { return m_notice; }
    QLabel* toast() const { return m_toast; }
    QLabel* extractionToast() const { return m_extractionToast; }
    TextToSpeechViewModel* readAloud() const;
    QWidget* outlineSheet() const { return m_outlineSheet; }

    // ---- state --------------------------------------------------------------------------------
    bool showingEditorPanel() const { return m_showingEditorPanel; }
    void setShowingEditorPanel(bool shown);
    bool showingFindReplace() const;
    FindMode findMode() const;
    int pageCount() const { return m_pageCount; }
    bool isLoadingPages() const { return m_isLoadingPages; }
    int matchCount() const;
    std::optional<int> currentMatchIndex() const;
    int initialNavigationToken() const { return m_initialNavigationToken; }
    std::optional<TextRange> pendingInitialNavigationRange() const { return m_pendingInitialNavigationRange; }
    TextRange selectedRange() const { return m_selectedRange; }
    const PageConfiguration& pageConfiguration() const { return m_pageConfiguration; }
    double zoomLevel() const;
    bool isEditable() const { return m_editable; }

    // ---- actions ------------------------------------------------------------------------------
    void toggleFindReplacePanel();
    void showFind(FindMode mode);
    void hideFind();
    void showDocumentOutline();
    void navigateToRange(TextRange range);
    void showFontPicker();
    void showDocumentInfo();
    void applyFont(const QString& name, double size);
    void applyLineSpacing(double multiplier);
    void showPageSettings();
    ReadAloudPrimaryAction readAloudPrimaryAction() const;
    void handleReadAloudPrimaryAction();
    void restartReadAloud(int location);
    void stopReadAloud();
    // Opens the continuity sheet on the stored issue with this id (or on its start page).
    void showContinuitySheet(std::optional<QString> focusedIssueID = std::nullopt);
    // Opens the continuity sheet and starts a check of the document as it stands; while a
    // check runs, this only brings its sheet forward.
    void startContinuityCheck();
    // Looks for characters, places and other entities in the document as it stands and adds
    // the new ones to the story bible, telling the author what came of it in the toast.
    QCoro::Task<void> extractEntities();
    bool isExtractingEntities() const;
    bool isCheckingContinuity() const;
    ContinuityCheckerView* continuitySheet() const;
    // The automatic checks once the author has paused typing (when the AI settings switch them
    // on): the entity extraction adds the profiles it finds, the continuity check keeps the
    // issues it finds and opens the issues sheet by itself when one of them is an error.
    static constexpr int autoCheckPauseMilliseconds = 5000;
    // The scheduler of those checks, following the document's edits.
    story::AutoStoryCheckScheduler* autoChecks() const { return m_autoChecks; }
    void scheduleAutoChecks();
    void setAutoCheckPause(int milliseconds);
    const std::vector<ContinuityIssuesSheet::Issue>& continuityIssues() const { return m_continuityIssues; }
    bool isAutoCheckPending() const;
    // The issues sheet of the last automatic check, while it is shown.
    ContinuityIssuesSheet* continuityIssuesSheet() const { return m_issuesSheet; }
    void showContinuityIssues();
    // Opens the refinement sheet of a type (0 conciseness, 1 clarity, 2 formality) over the
    // document's text.
    RefinementView* showRefinement(int refinementType);
    RefinementView* refinementSheet() const;
    // "Proofread Selection": captures the selection and opens the proofreading sheet for it, or
    // tells the author to select text. The action picked in the sheet runs once it has closed.
    void startLocalProofreading();
    bool isCurrentLocalProofreadingSource(const LocalProofreadingSource& source);
    LocalProofreadingSheet* localProofreadingSheet() const;
    void showSubmissionFormatInfo();
    // Applies the submission layout; false (nothing changed, nothing reported) when the
    // editor did not apply it.
    bool prepareSubmissionLayout();
    // The PDF and submission DOCX exports and what the submission layout sends to the editor.
    SubmissionExportController* submissionExports() const { return m_submissionExports; }
    // Both editors' text now (pending typing included), through the content path.
    void flushPendingEdits();


protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    void historyCloseRequested();
    void editorRebuilt();
    void showingEditorPanelChanged(bool shown);
    void findStateChanged();
    void submissionLayoutApplied();
    void exportFinished(const QString& path);
    void exportFailed(const QString& message);

private:
    void buildToolbar(QVBoxLayout* column);
    void buildEditor();
    void rebuildEditorForMode();
    void buildPageWorkflowBar();
    void buildReadAloudBar();
    void registerCommands();
    void handleCommand(const CommandNotification& n);
    void takeEdit(const AttributedString& text);
    // A proofing fix or refinement, `before` -> `after`, as one undoable edit of the document.
    void commitProofingEdit(const AttributedString& before, const AttributedString& after);
    bool updateDocumentContent(const AttributedString& text);
    // The document's text as it stands (the editor's own when there is no document).
    AttributedString documentText() const;
    bool documentAcceptsEdits() const;
    // A change of the document's text: news unless this screen made it or shows it already.
    void documentContentsChanged(const QObject* origin, quint64 revision);
    void selectionReported(TextRange range);
    void updateLayoutVisibility();
    void rebuildWritingToolsMenu();
    // Centres a notice over the top of the editor, 12 points below its edge.
    void placeToast(QLabel* toast);
    void refreshReadAloudBar();
    void showSubmissionFormatToast();
    void showEditorToast(const QString& text, bool autoHide);
    void showNotice(const QString& text);
    void suspendHistoryFocus();
    void resumeHistoryFocus();
    void setZoomLevel(double zoom);
    void startUp();
    bool handleScreenKey(QKeyEvent* key);
    static bool isScreenKey(const QKeyEvent* key);
    void consumeInitialNavigationRangeIfNeeded(std::optional<TextRange> range);
    bool initialCitationStillMatches() const;
    void scheduleInitialNavigation(TextRange range, int token);
    void updateEmptyState();
    void placeAssistantButton();
    void reportPageCount();
    // A failure for the document's window to show.
    void reportError(const QString& message);
    // The paged editor's zoom strip shows only while its pages are laid out and focus mode is off.
    void updateZoomStrip();
    // This document's page setup: read (or started) for the document shown, and kept with it.
    void restorePageConfiguration();
    void takePageConfiguration(const PageConfiguration& configuration);
    ContinuityCheckerView* presentContinuitySheet(std::optional<QString> focusedIssueID);

    DocumentEditorInputs m_inputs;
    Settings& m_settings;
    CommandCenter& m_commands;
    std::vector<QMetaObject::Connection> m_observers;

    QStackedLayout* m_stack = nullptr;
    QWidget* m_main = nullptr;
    EditorToolStrip* m_toolbar = nullptr;
    EditorToolbarSection* m_toolbarSection = nullptr;
    MirefellMenu* m_mirefellMenu = nullptr;
    AIFloatingButton* m_assistantButton = nullptr;
    DocumentEditorAssistantActions m_assistant;
    EmptyStateView* m_emptyState = nullptr;
    QWidget* m_editorHost = nullptr;
    QToolButton* m_findButton = nullptr;
    QToolButton* m_undoButton = nullptr;
    QToolButton* m_redoButton = nullptr;
    QToolButton* m_writingTools = nullptr;
    QMenu* m_writingToolsMenu = nullptr;
    EditorFormattingBar* m_formattingBar = nullptr;
    PageWorkflowActions* m_pageWorkflowBar = nullptr;
    QVBoxLayout* m_editorArea = nullptr;
    EditorFindController* m_find = nullptr;
    FindReplaceBar* m_findBar = nullptr;
    SeriesParagraphSearchView* m_seriesSearch = nullptr;
    RichTextEditor* m_editor = nullptr;
    QLabel* m_notice = nullptr;
    QLabel* m_toast = nullptr;
    QLabel* m_extractionToast = nullptr;
    SubmissionExportController* m_submissionExports = nullptr;
    QWidget* m_panelDivider = nullptr;
    EditorPanelView* m_panel = nullptr;
    QWidget* m_readAloudBar = nullptr;
    QLabel* m_readAloudStatus = nullptr;
    QToolButton* m_readAloudPrimary = nullptr;
    ManuscriptStatusBar* m_statusBar = nullptr;
    VersionHistoryView* m_history = nullptr;
    QPointer<QWidget> m_outlineSheet;
    QPointer<ContinuityCheckerView> m_continuitySheet;
    QPointer<RefinementView> m_refinementSheet;
    struct LocalProofreadingAction {
        enum class Kind { show, apply } kind;
        LocalProofreadingSource source;
        LocalProofreadingSuggestion suggestion;
    };
    void performPendingLocalProofreadingAction();
    void showEditorContextMenu(const QPoint& position);
    QPointer<LocalProofreadingSheet> m_localProofreadingSheet;
    std::optional<LocalProofreadingAction> m_pendingLocalProofreadingAction;
    // The automatic checks after a typing pause.
    void buildAutoChecks();
    void takeContinuityIssues(const std::vector<std::shared_ptr<ContinuityIssue>>& issues);
    story::AutoStoryCheckScheduler* m_autoChecks = nullptr;
    std::vector<ContinuityIssuesSheet::Issue> m_continuityIssues;
    QPointer<ContinuityIssuesSheet> m_issuesSheet;
    FocusModeVeil* m_focusVeil = nullptr;

    bool m_paginated = true;
    bool m_focusMode = false;
    bool m_restoringRevision = false;
    bool m_hasUncommittedChanges = false;
    bool m_showsHistory = false;
    bool m_editedElsewhere = false;
    bool m_editable = true;
    bool m_showingEditorPanel = false;
    int m_pageCount = 1;
    bool m_isLoadingPages = false;
    PageConfiguration m_pageConfiguration;
    TextRange m_selectedRange;
    std::optional<TextRange> m_pendingProgrammaticSelectionRange;
    std::optional<TextRange> m_pendingInitialNavigationRange;
    QString m_lastPublished;
    // The document's content revision the editor shows (its own edits included).
    quint64 m_shownContentRevision = 0;
    bool m_started = false;
    int m_initialNavigationToken = 0;
    std::optional<SeriesPassageCitation> m_initialSeriesCitation;
    std::function<bool()> m_canNavigateInitialSeriesCitation;
    std::function<void()> m_onConsumeInitialNavigationRange;
    std::optional<TextRange> m_unconsumedInitialRange;

    EditorReadAloudController* m_readAloud = nullptr;

    struct HistoryFocus {
        QPointer<QWidget> textView;
        TextRange selection;
    } m_historyFocus;
};

} // namespace mirefell
