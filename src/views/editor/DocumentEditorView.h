#pragma once
// DocumentEditorView: the one screen a document is written in, in the main window and in
// every pop-out document window. It hosts the paged or the continuous editor ("editorMode",
// paged unless "continuous"), with the formatting bar above, the page workflow bar in page
// mode, the find and replace bar, the "Chapters & Acts" outline, the read-aloud bar, version
// history in place of the editor, the submission layout and its exports, and the proofing
// panel beside the editor.
//
// The screen lays these out and keeps the content path between its editor and its document;
// the parts with a job of their own are collaborators it owns: the tool row
// (DocumentEditorToolbar), the notice line and toasts (DocumentEditorNotices), the sheets of the
// outline, font, document figures, page setup and submission layout (DocumentEditorSheets), the
// story-bible checks (DocumentEditorStoryChecks), the proofing of the text and "Proofread
// Selection" (DocumentEditorProofing), opening on a passage (DocumentEditorNavigation), version
// history in place of the editor (DocumentEditorHistory) and the read-aloud bar and controls
// (DocumentEditorReadAloud).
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
#include "views/editor/EditorReadAloudController.h"
#include "views/editor/FindReplaceBar.h"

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
class AIFloatingButton;
class DocumentEditorHistory;
class DocumentEditorNavigation;
class DocumentEditorNotices;
class DocumentEditorProofing;
class DocumentEditorReadAloud;
class DocumentEditorSheets;
class DocumentEditorStoryChecks;
class DocumentEditorToolbar;
class SeriesParagraphSearchView;
class EditorFindController;
class EmptyStateView;
class FocusModeVeil;
class FloatingFindPanel;
class EditorPanelView;
class EditableDocument;
class ManuscriptStatusBar;
class RichTextEditor;
class Settings;
class SubmissionExportController;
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
    // stored issues from (the library's store, handed by the window); absent: none.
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
    bool isRestoringRevision() const { return m_restoringRevision; }
    void setHasUncommittedChanges(bool changes);
    void setShowsHistory(bool shows);
    bool showsHistory() const { return m_showsHistory; }
    // Opens on a passage (see DocumentEditorNavigation::setInitialNavigation).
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

    // ---- the document -------------------------------------------------------------------------
    const QString& documentID() const { return m_inputs.documentID; }
    const QString& documentTitle() const { return m_inputs.documentTitle; }
    EditableDocument* document() const { return m_inputs.document; }
    // The store the story-bible checks and the refinement read; none: no store.
    store::ModelContext* storyContext() const { return m_inputs.storyContext ? m_inputs.storyContext() : nullptr; }
    ai::AIServiceManager* aiServices() const { return m_inputs.aiServices; }
    bool hasDocument() const { return !m_inputs.documentID.isEmpty(); }
    // The document's text as it stands (the editor's own when there is no document).
    AttributedString documentText() const;
    bool documentAcceptsEdits() const;
    // A proofing fix or refinement, `before` -> `after`, as one undoable edit of the document.
    void commitProofingEdit(const AttributedString& before, const AttributedString& after);
    // A failure for the document's window to show.
    void reportError(const QString& message);
    // Both editors' text now (pending typing included), through the content path.
    void flushPendingEdits();

    // ---- parts --------------------------------------------------------------------------------
    const QString& editorScopeID() const { return m_inputs.editorScopeID; }
    RichTextEditor* editor() const { return m_editor; }
    bool isPaginated() const { return m_paginated; }
    // The tool row: tool strip, formatting bar, page workflow bar and the screen's menus.
    DocumentEditorToolbar* toolbar() const { return m_toolbar; }
    FindReplaceBar* findBar() const { return m_findBar; }
    EditorFindController* find() const { return m_find; }
    // The search of the series' other books under the find bar.
    SeriesParagraphSearchView* seriesSearch() const { return m_seriesSearch; }
    AIFloatingButton* assistantButton() const { return m_assistantButton; }
    QWidget* focusVeil() const;
    // Shown in place of the editor while no document is open.
    QWidget* emptyState() const;
    EditorPanelView* panel() const { return m_panel; }
    // Version history in place of the editor, while it is shown.
    VersionHistoryView* historyView() const;
    // The read-aloud bar and controls.
    DocumentEditorReadAloud* readAloud() const { return m_readAloud; }
    DocumentEditorNotices* notices() const { return m_notices; }
    DocumentEditorSheets* sheets() const { return m_sheets; }
    DocumentEditorStoryChecks* storyChecks() const { return m_storyChecks; }
    DocumentEditorProofing* proofing() const { return m_proofing; }
    DocumentEditorNavigation* navigation() const { return m_navigation; }
    // The PDF and submission DOCX exports and what the submission layout sends to the editor.
    SubmissionExportController* submissionExports() const { return m_submissionExports; }

    // ---- state --------------------------------------------------------------------------------
    bool showingEditorPanel() const { return m_showingEditorPanel; }
    void setShowingEditorPanel(bool shown);
    int pageCount() const { return m_pageCount; }
    bool isLoadingPages() const { return m_isLoadingPages; }
    TextRange selectedRange() const { return m_selectedRange; }
    // The screen selects `range` itself: the editor's report of it is no move of the author's.
    void expectSelection(TextRange range);
    const PageConfiguration& pageConfiguration() const { return m_pageConfiguration; }
    double zoomLevel() const;
    bool isEditable() const { return m_editable; }

    // ---- actions ------------------------------------------------------------------------------
    void showFind(FindMode mode);
    void hideFind();
    void navigateToRange(TextRange range);
    void applyFont(const QString& name, double size);
    void applyLineSpacing(double multiplier);
    // Applies the submission layout; false (nothing changed, nothing reported) when the
    // editor did not apply it.
    bool prepareSubmissionLayout();
    // This document's page setup changed (Page Setup, the submission layout): kept with it.
    void takePageConfiguration(const PageConfiguration& configuration);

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
    void buildEditor();
    void rebuildEditorForMode();
    // Scrolls the editor just built to its caret once it is laid out.
    void revealCaretOnceShown();
    void buildEmptyState();
    void registerCommands();
    void handleCommand(const CommandNotification& n);
    bool updateDocumentContent(const AttributedString& text);
    // A change of the document's text: news unless this screen made it or shows it already.
    void documentContentsChanged(const QObject* origin, quint64 revision);
    void selectionReported(TextRange range);
    void updateLayoutVisibility();
    void setZoomLevel(double zoom);
    void startUp();
    bool handleScreenKey(QKeyEvent* key);
    void updateEmptyState();
    void placeAssistantButton();
    void reportPageCount();
    // The paged editor's zoom strip shows only while its pages are laid out and focus mode is off.
    void updateZoomStrip();
    // This document's page setup: read (or started) for the document shown, and kept with it.
    void restorePageConfiguration();

    DocumentEditorInputs m_inputs;
    Settings& m_settings;
    CommandCenter& m_commands;
    std::vector<QMetaObject::Connection> m_observers;

    QStackedLayout* m_stack = nullptr;
    QWidget* m_main = nullptr;
    DocumentEditorToolbar* m_toolbar = nullptr;
    AIFloatingButton* m_assistantButton = nullptr;
    DocumentEditorAssistantActions m_assistant;
    EmptyStateView* m_emptyState = nullptr;
    QWidget* m_editorHost = nullptr;
    QVBoxLayout* m_editorArea = nullptr;
    EditorFindController* m_find = nullptr;
    FindReplaceBar* m_findBar = nullptr;
    FloatingFindPanel* m_findPopup = nullptr;
    SeriesParagraphSearchView* m_seriesSearch = nullptr;
    RichTextEditor* m_editor = nullptr;
    DocumentEditorNotices* m_notices = nullptr;
    DocumentEditorSheets* m_sheets = nullptr;
    DocumentEditorStoryChecks* m_storyChecks = nullptr;
    DocumentEditorProofing* m_proofing = nullptr;
    DocumentEditorNavigation* m_navigation = nullptr;
    SubmissionExportController* m_submissionExports = nullptr;
    QWidget* m_panelDivider = nullptr;
    EditorPanelView* m_panel = nullptr;
    ManuscriptStatusBar* m_statusBar = nullptr;
    DocumentEditorHistory* m_history = nullptr;
    FocusModeVeil* m_focusVeil = nullptr;

    bool m_paginated = true;
    bool m_focusMode = false;
    bool m_restoringRevision = false;
    bool m_showsHistory = false;
    bool m_editedElsewhere = false;
    bool m_editable = true;
    bool m_showingEditorPanel = false;
    int m_pageCount = 1;
    int m_appearance = 0; // counts start-ups; a font notice belongs to the latest
    bool m_isLoadingPages = false;
    PageConfiguration m_pageConfiguration;
    TextRange m_selectedRange;
    std::optional<TextRange> m_pendingProgrammaticSelectionRange;
    QString m_lastPublished;
    // The document's content revision the editor shows (its own edits included).
    quint64 m_shownContentRevision = 0;
    DocumentEditorReadAloud* m_readAloud = nullptr;
};

} // namespace mirefell
