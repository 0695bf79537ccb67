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
// outline, font, document figures, page setup and submission layout (DocumentEditorSheets), this
// document's page setup (DocumentEditorPageSetup), the submission layout and the exports
// (DocumentEditorSubmissionLayout), the assistant's floating button
// (DocumentEditorAssistantButton), the find bar and its keys (DocumentEditorFindBar), the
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
class DocumentEditorAssistantButton;
class DocumentEditorFindBar;
class DocumentEditorHistory;
class DocumentEditorNavigation;
class DocumentEditorNotices;
class DocumentEditorPageSetup;
class DocumentEditorProofing;
class DocumentEditorReadAloud;
class DocumentEditorSheets;
class DocumentEditorStoryChecks;
class DocumentEditorSubmissionLayout;
class DocumentEditorToolbar;
class EditorFindController;
class EmptyStateView;
class FocusModeVeil;
class EditorPanelView;
class EditableDocument;
class ManuscriptStatusBar;
class RichTextEditor;
class Settings;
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
    bool isFocusMode() const;
    void setRestoringRevision(bool restoring);
    bool isRestoringRevision() const;
    void setHasUncommittedChanges(bool changes);
    void setShowsHistory(bool shows);
    bool showsHistory() const;
    // Opens on a passage (see DocumentEditorNavigation::setInitialNavigation).
    void setInitialNavigation(std::optional<TextRange> range, std::optional<SeriesPassageCitation> citation,
                              std::function<bool()> canNavigateCitation = {}, std::function<void()> onConsume = {});
    void setAssistantActions(DocumentEditorAssistantActions actions);
    // The host's AI context text, bound both ways. The screen keeps the binding for its host;
    // nothing in the screen reads or writes the text itself.
    struct TextBinding {
        std::function<QString()> get;
        std::function<void(const QString&)> set;
    };
    void setContextText(TextBinding binding) { m_contextText = std::move(binding); }
    const TextBinding& contextText() const { return m_contextText; }
    // The assistant was shown or hidden elsewhere: the floating button follows.
    void refreshAssistantButton();
    // Re-asks canApplyDocumentContentChange and makes the editor editable or read-only.
    void refreshEditability();
    // Another editor (the simple editor over this window) edits the document meanwhile: this
    // screen stops following the text and shows it again when the other editor is done.
    void setEditedElsewhere(bool elsewhere);
    bool isEditedElsewhere() const;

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
    bool isPaginated() const;
    // The tool row: tool strip, formatting bar, page workflow bar and the screen's menus.
    DocumentEditorToolbar* toolbar() const;
    FindReplaceBar* findBar() const;
    EditorFindController* find() const;
    // Version history in place of the editor, while it is shown.
    VersionHistoryView* historyView() const;
    // The read-aloud bar and controls.
    DocumentEditorReadAloud* readAloud() const;
    DocumentEditorNotices* notices() const;
    DocumentEditorSheets* sheets() const;
    DocumentEditorStoryChecks* storyChecks() const;
    DocumentEditorProofing* proofing() const;
    DocumentEditorNavigation* navigation() const;
    // This document's page setup, kept with it.
    DocumentEditorPageSetup* pageSetup() const;
    // The submission layout and the exports of the document.
    DocumentEditorSubmissionLayout* submissionLayout() const;

    // ---- state --------------------------------------------------------------------------------
    bool showingEditorPanel() const;
    void setShowingEditorPanel(bool shown);
    int pageCount() const;
    bool isLoadingPages() const;
    TextRange selectedRange() const;
    // The screen selects `range` itself: the editor's report of it is no move of the author's.
    void expectSelection(TextRange range);
    double zoomLevel() const;
    bool isEditable() const;

    // ---- actions ------------------------------------------------------------------------------
    void showFind(FindMode mode);
    void hideFind();
    void navigateToRange(TextRange range);
    void applyFont(const QString& name, double size);
    void applyLineSpacing(double multiplier);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

signals:
    void historyCloseRequested();
    void editorRebuilt();

private:
    // The screen leaves its document (another one takes its place, or the screen is hidden):
    // the reading of the text shown ends.
    void disappear();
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
    void reportPageCount();
    // The paged editor's zoom strip shows only while its pages are laid out and focus mode is off.
    // `fade`: the strip comes and goes with its fade (the pages loading), else at once.
    void updateZoomStrip(bool fade = false);

    DocumentEditorInputs m_inputs;
    Settings& m_settings;
    CommandCenter& m_commands;
    RichTextEditor* m_editor = nullptr;
    TextBinding m_contextText;
    // The screen's parts and the state it keeps between them.
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace mirefell
