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
// Edits reach the document only through the host's callbacks: the screen asks
// canApplyDocumentContentChange first and reports each accepted change with
// onMarkDocumentModified. While the host refuses edits (a revision being restored) the editor
// is read-only and says why, so the text view never holds typing the document dropped.

#include "models/writing/PageConfiguration.h"
#include "models/writing/ManuscriptSubmissionOptions.h"
#include "platform/Expected.h"
#include "platform/text/AttributedString.h"
#include "services/audio/TextToSpeechService.h"
#include "views/editor/FindReplaceBar.h"
#include "views/editor/VersionHistoryOperations.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QLabel;
class QMenu;
class QStackedLayout;
class QToolButton;
class QVBoxLayout;
class QHBoxLayout;

namespace mirefell {

class CommandCenter;
class ContinuityIssue;
class EditorFormattingBar;
class EditorPanelView;
class ManuscriptStatusBar;
class RichTextEditor;
class Settings;
class TextToSpeechViewModel;
class VersionHistoryView;
struct CommandNotification;
struct WritingDocument;

struct DocumentEditorInputs {
    QString documentID;
    QString documentTitle;
    QString editorScopeID;
    // The document binding: its content now, and the write of an accepted change.
    std::function<AttributedString()> documentContent;
    std::function<void(const AttributedString&)> storeDocumentContent;
    // The whole document as it stands (for the submission export of this screen's document).
    std::function<std::optional<WritingDocument>()> documentSnapshot;
    std::function<bool()> canApplyDocumentContentChange;
    std::function<void()> onMarkDocumentModified;
    std::function<void(std::optional<int>)> onPageCountChange;
    std::function<void(double)> onZoomLevelChange;
    std::function<void()> onEditorReady;
    std::function<void(const QString&)> onShowError;
    std::function<void()> onManualSave;
    std::function<void()> onSaveAs;
    std::function<void(const QString&)> onSelectedTextChange;
    // Writes the submission DOCX to a temporary place and answers its path. Absent: the
    // library exports this screen's document (never whichever document is current there).
    std::function<QCoro::Task<Expected<QString, QString>>()> exportSubmissionDocXAction;
    // Version history; absent operations leave the history area empty.
    std::optional<VersionHistoryOperations> history;
    // The continuity issues the continuity sheet lists; absent: none.
    std::function<std::vector<ContinuityIssue*>()> continuityIssues;
    // Asks where to save an export: (dialog title, proposed file name, filter) -> path or "".
    std::function<QString(const QString&, const QString&, const QString&)> chooseSaveLocation;
    // Opens a written export (the default application / the file manager).
    std::function<void(const QString&)> openExportedFile;
};

class DocumentEditorView : public QWidget {
    Q_OBJECT
public:
    enum class ReadAloudPrimaryAction { pause, startFromCursor };
    static constexpr int fontNoticeDelayMilliseconds = 500;
    static constexpr int toastMilliseconds = 2000;
    static constexpr int preferenceRestartMilliseconds = 150;
    static constexpr int outlineNavigationDelayMilliseconds = 200;

    explicit DocumentEditorView(DocumentEditorInputs inputs, QWidget* parent = nullptr, Settings* settings = nullptr,
                                CommandCenter* commands = nullptr, TextToSpeechService* speech = nullptr);
    ~DocumentEditorView() override;

    // ---- inputs the host changes --------------------------------------------------------------
    // Another document in the same screen (the main window's library switched): fresh state.
    void setDocument(const QString& documentID, const QString& title, const QString& editorScopeID);
    void setDocumentTitle(const QString& title);
    // The document's content changed outside the editor (a restore, a reload).
    void reloadContent();
    void setFocusMode(bool on);
    bool isFocusMode() const { return m_focusMode; }
    void setRestoringRevision(bool restoring);
    void setHasUncommittedChanges(bool changes);
    void setShowsHistory(bool shows);
    bool showsHistory() const { return m_showsHistory; }
    void setHistoryOperations(std::optional<VersionHistoryOperations> operations);
    void setInitialNavigationRange(std::optional<TextRange> range);
    // Re-asks canApplyDocumentContentChange and makes the editor editable or read-only.
    void refreshEditability();

    // ---- parts --------------------------------------------------------------------------------
    const QString& editorScopeID() const { return m_inputs.editorScopeID; }
    RichTextEditor* editor() const { return m_editor; }
    bool isPaginated() const { return m_paginated; }
    EditorFormattingBar* formattingBar() const { return m_formattingBar; }
    FindReplaceBar* findBar() const { return m_findBar; }
    EditorPanelView* panel() const { return m_panel; }
    VersionHistoryView* historyView() const { return m_history; }
    QWidget* readAloudBar() const { return m_readAloudBar; }
    QWidget* pageWorkflowBar() const { return m_pageWorkflowBar; }
    QToolButton* writingToolsButton() const { return m_writingTools; }
    QMenu* writingToolsMenu() const { return m_writingToolsMenu; }
    QLabel* noticeLabel() const { return m_notice; }
    QLabel* toast() const { return m_toast; }
    TextToSpeechViewModel* readAloud() const { return m_tts; }
    QWidget* outlineSheet() const { return m_outlineSheet; }

    // ---- state --------------------------------------------------------------------------------
    bool showingEditorPanel() const { return m_showingEditorPanel; }
    void setShowingEditorPanel(bool shown);
    bool showingFindReplace() const { return m_showingFindReplace; }
    FindMode findMode() const { return m_findMode; }
    int pageCount() const { return m_pageCount; }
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
    void applyFont(const QString& name, double size);
    void applyLineSpacing(double multiplier);
    void showPageSettings();
    ReadAloudPrimaryAction readAloudPrimaryAction() const;
    void handleReadAloudPrimaryAction();
    void restartReadAloud(int location);
    void stopReadAloud();
    void showContinuitySheet(std::optional<QString> focusedIssueID = std::nullopt);
    void showRefinement(int refinementType);
    void showSubmissionFormatInfo();
    // Applies the submission layout; false (nothing changed, nothing reported) when the
    // editor did not apply it.
    bool prepareSubmissionLayout();
    ManuscriptSubmissionOptions resolvedSubmissionFormatOptions() const;
    PageConfiguration submissionPageConfiguration() const;
    void exportToPDF();
    QCoro::Task<void> exportSubmissionDocX();
    // Both editors' text now (pending typing included), through the content path.
    void flushPendingEdits();

    static QString resolvedSubmissionField(const QString& value, const QString& placeholder);
    // Where the caret goes after a reading stops: after the last word heard.
    static TextRange resolvedTTSCaretPlacementRange(std::optional<TextRange> lastSpokenWord, qint64 spokenCharacterCount,
                                                    int textLength);
    static bool shouldRestoreTTSCaret(PlaybackState from, PlaybackState to, bool suppressDuringRestart);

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
    bool updateDocumentContent(const AttributedString& text);
    void selectionReported(TextRange range);
    void updateLayoutVisibility();
    void rebuildWritingToolsMenu();
    void refreshReadAloudBar();
    void handleTTSPlaybackStateChange(PlaybackState from, PlaybackState to);
    void scheduleReadAloudPreferenceRestart();
    int currentReadAloudRestartLocation() const;
    void showSubmissionFormatToast();
    void showNotice(const QString& text);
    void suspendHistoryFocus();
    void resumeHistoryFocus();
    void setZoomLevel(double zoom);
    void startUp();
    void seedFindTextFromSelection();
    QString saveLocation(const QString& title, const QString& proposed, const QString& filter);
    void reportPageCount();

    DocumentEditorInputs m_inputs;
    Settings& m_settings;
    CommandCenter& m_commands;
    std::vector<QMetaObject::Connection> m_observers;

    QStackedLayout* m_stack = nullptr;
    QWidget* m_main = nullptr;
    QWidget* m_toolbar = nullptr;
    QToolButton* m_findButton = nullptr;
    QToolButton* m_undoButton = nullptr;
    QToolButton* m_redoButton = nullptr;
    QToolButton* m_writingTools = nullptr;
    QMenu* m_writingToolsMenu = nullptr;
    EditorFormattingBar* m_formattingBar = nullptr;
    QWidget* m_pageWorkflowBar = nullptr;
    QVBoxLayout* m_editorArea = nullptr;
    FindReplaceBar* m_findBar = nullptr;
    RichTextEditor* m_editor = nullptr;
    QLabel* m_notice = nullptr;
    QLabel* m_toast = nullptr;
    QWidget* m_panelDivider = nullptr;
    EditorPanelView* m_panel = nullptr;
    QWidget* m_readAloudBar = nullptr;
    QLabel* m_readAloudStatus = nullptr;
    QToolButton* m_readAloudPrimary = nullptr;
    ManuscriptStatusBar* m_statusBar = nullptr;
    VersionHistoryView* m_history = nullptr;
    QPointer<QWidget> m_outlineSheet;
    QWidget* m_focusVeil = nullptr;

    bool m_paginated = true;
    bool m_focusMode = false;
    bool m_restoringRevision = false;
    bool m_hasUncommittedChanges = false;
    bool m_showsHistory = false;
    bool m_editable = true;
    bool m_showingEditorPanel = false;
    bool m_showingFindReplace = false;
    FindMode m_findMode = FindMode::findOnly;
    int m_pageCount = 1;
    PageConfiguration m_pageConfiguration;
    TextRange m_selectedRange;
    std::optional<TextRange> m_pendingProgrammaticSelectionRange;
    std::optional<TextRange> m_pendingInitialNavigationRange;
    QString m_lastPublished;

    TextToSpeechViewModel* m_tts = nullptr;
    PlaybackState m_ttsState = PlaybackState::idle;
    std::optional<TextRange> m_ttsLastSpokenWordRange;
    int m_ttsCaretPlacementToken = 0;
    bool m_suppressTTSCaretRestoreDuringRestart = false;
    QTimer m_preferenceRestart;
    std::map<QString, QVariant> m_ttsPreferences;

    struct HistoryFocus {
        QPointer<QWidget> textView;
        TextRange selection;
    } m_historyFocus;
};

} // namespace mirefell
