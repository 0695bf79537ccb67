#pragma once
// EditorView: a plain single-document editor over the library's open document, a window-modal
// dialog that present() opens over the main window (no menu item of the application opens it). It stacks the find
// and replace bar over one continuous rich text editor, with a toolbar (EditorViewToolbar: Done,
// the save status, a menu of editing and story-bible items, the AI toggle) and the AI assistant in one of two
// layouts: at 600 pixels of width or more a resizable side panel beside the text, below that the
// assistant sheet. A resize switches between them and keeps everything else.
//
// The editor answers to its own scope id ("editor-view-" + the document id) and is the active
// scope while it has focus, so the font sheet, the AI insertions and menu commands reach this
// editor and no other. Word and character counts follow every keystroke (recounting only the
// paragraphs touched); the AI context follows selection changes, coalesced. After a typing pause
// the automatic story checks run when the AI settings switch them on.
//
// While the view is open it is the document's only editor: its edits go into the library's
// document (coalesced, as the main editor's do) and the main editor shows the result when the
// view closes.

#include "services/library/LibraryRecords.h"
#include "theme/AppTheme.h"
#include "views/editor/ContinuityIssuesSheet.h"
#include "viewmodels/AIAssistantViewModel.h"

#include <QDateTime>
#include <QDialog>
#include <QPointer>
#include <QSet>
#include <QTimer>
#include <QUuid>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QLabel;
class QMessageBox;
class QVariantAnimation;

namespace mirefell {

class AIAssistantSheet;
class AIPanelResizeHandle;
class AISidePanelContent;
class CommandCenter;
class DocumentManager;
class EditableDocument;
class EditorAutoChecks;
class EditorFindController;
class EditorTextCounts;
class EditorViewToolbar;
class ParagraphIndexDatabase;
class RichTextEditor;
class Settings;
class SidePanelSlide;
class EntityProfile;
namespace ai { class AIServiceManager; }
namespace store { class ModelContext; }

struct EditorViewInputs {
    // The library whose current document the view edits; required.
    DocumentManager* library = nullptr;
    // The store of the story bible, the AI settings and the chats; none: the library's.
    store::ModelContext* context = nullptr;
    CommandCenter* commands = nullptr;
    Settings* settings = nullptr;
    // The provider layer of the automatic checks; none: the application's.
    ai::AIServiceManager* aiServices = nullptr;
    // What the assistant sheet's own assistant is built with; none: its defaults.
    std::optional<AIAssistantViewModel::Dependencies> sheetDependencies;
    // The index of saved books the assistant's series questions search; none: they are not sent.
    ParagraphIndexDatabase* paragraphIndex = nullptr;
    // Where the first save of an imported document goes (an empty answer: no such folder);
    // none: the user's documents folder.
    std::function<QString()> documentsFolder;
    // The clock of that file's name; none: the current time.
    std::function<QDateTime()> now;
};

class EditorView : public QDialog {
    Q_OBJECT
public:
    static constexpr int sidePanelMinimumWidth = 600;
    static constexpr double panelMinimumWidth = 280;
    static constexpr double panelMaximumWidth = 600;
    static constexpr double panelDefaultWidth = 380;
    static constexpr qsizetype aiContextLimit = 2'000'000;
    static constexpr int aiContextDelayMilliseconds = 250;
    static inline const QString scopePrefix = QStringLiteral("editor-view-");

    explicit EditorView(EditorViewInputs inputs, QWidget* parent = nullptr);
    ~EditorView() override;

    // Opens the view over `window` on the library's current document: the main editor hands over
    // its held-back text first, holds still while the view is open and shows the text when it
    // closes. None when there is no current document.
    static EditorView* present(QWidget* window, EditorViewInputs inputs);

    // ---- state ----------------------------------------------------------------------------------
    const QString& documentID() const { return m_documentID; }
    const QString& editorScopeID() const { return m_scopeID; }
    bool useSidePanelLayout() const { return m_sidePanelLayout; }
    qint64 wordCount() const;
    qint64 characterCount() const;
    bool showingAIAssistant() const { return m_showingAIAssistant; }
    bool showingFindReplace() const;
    const QString& selectedTextForAI() const { return m_selectedTextForAI; }
    // The document's text capped for the assistant (taken on opening and after selection changes).
    QString contextForAI();
    std::optional<QString> seriesID() const { return m_seriesID; }
    // The stored panel width within its limits.
    double panelWidth() const;

    // ---- parts ------------------------------------------------------------------------------------
    RichTextEditor* editor() const { return m_editor; }
    EditorFindController* find() const { return m_find; }
    EditorViewToolbar* toolbar() const { return m_toolbar.get(); }
    AISidePanelContent* panel() const { return m_panel; }

    // ---- actions ----------------------------------------------------------------------------------
    void toggleFindReplacePanel();
    void toggleAIAssistant();
    void setShowingAIAssistant(bool shown);
    void showFontPicker();
    void showDocumentInfo();
    void showStoryBible(const QString& scene);
    void applyFont(const QString& name, double size);
    void insertAITextToDocument(const QString& text);
    void replaceSelectionWithAIText(const QString& text);
    void openSettings();

    // ---- the first save of an imported document ---------------------------------------------------
    // Writes the document's text as RTF into the documents folder once, when the view first
    // comes on screen with a document imported from DOCX.
    void saveImportedDocumentToLocalStorage();
    bool hasTriggeredImportSave() const { return m_hasTriggeredImportSave; }
    const std::optional<QString>& importedFilePath() const { return m_importedFilePath; }
    const QString& exportErrorMessage() const { return m_exportErrorMessage; }
    // The "Export Error" alert while it is shown.
    QMessageBox* exportErrorAlert() const { return m_exportErrorAlert; }
    // "Imported Document <stamp>.rtf" in `folder`, or the first " (n)" form that is free.
    static QString importedDocumentPath(const QString& folder, const QDateTime& when);
    static inline const QString importedDocumentFailure = QStringLiteral("Failed to save imported document: ");

    // ---- automatic checks after a typing pause ---------------------------------------------------
    void setAutoCheckPause(int milliseconds);
    bool isAutoCheckPending() const;
    void scheduleAutoChecks();
    qint64 lastWordCount() const;
    bool isExtractingEntities() const;
    bool isCheckingContinuity() const;
    std::vector<ContinuityIssuesSheet::Issue> continuityIssues() const;

signals:

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void done(int result) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildPanel();
    void placeHandle();
    void applyLayout();
    // `animated`: the assistant was shown or hidden, and its column moves.
    void refreshAssistantPresentation(bool animated = false);
    void panelWidthChanged();
    void setLibrarySaveStatus(SaveStatus status, const AnimationCurve& curve);
    void refreshMenu();
    void undoWhereTheKeysGo(bool undo);
    void takeEdit();
    void selectionTextChanged(const QString& text);
    void pushAssistantInputs();
    void refreshSeries();
    void presentSheet(QDialog* sheet, bool large);
    void buildAutoChecks();
    void showExportError(const QString& message);
    void showContinuityIssues();

    DocumentManager& m_library;
    store::ModelContext* m_context;
    CommandCenter& m_commands;
    Settings& m_settings;
    ai::AIServiceManager* m_aiServices;
    std::optional<AIAssistantViewModel::Dependencies> m_sheetDependencies;
    ParagraphIndexDatabase* m_paragraphIndex;
    EditableDocument* m_document = nullptr;

    QString m_documentID;
    QString m_title;
    QString m_scopeID;
    std::optional<QString> m_previousScopeID;
    std::optional<QString> m_seriesID;
    QSet<QUuid> m_memberIDs;

    std::unique_ptr<EditorViewToolbar> m_toolbar;
    QWidget* m_editorContent = nullptr;
    EditorFindController* m_find = nullptr;
    RichTextEditor* m_editor = nullptr;
    EditorTextCounts* m_counts = nullptr;
    AIPanelResizeHandle* m_handle = nullptr;
    QWidget* m_handleSlot = nullptr;
    QWidget* m_panelColumn = nullptr;
    SidePanelSlide* m_findSlide = nullptr;
    SidePanelSlide* m_panelSlide = nullptr;
    // The toolbar's toggle moves the find bar; the menu's commands show it at once.
    bool m_findChangeMoves = false;
    // The next change of the stored panel width is animated with this curve (the handle's
    // double click); others take effect at once.
    std::optional<AnimationCurve> m_panelWidthCurve;
    QPointer<QVariantAnimation> m_panelWidthAnimation;
    // The next save status change the view makes is animated with this curve.
    std::optional<AnimationCurve> m_saveStatusCurve;
    AISidePanelContent* m_panel = nullptr;
    QPointer<AIAssistantSheet> m_sheet;
    QPointer<QDialog> m_wizard;

    bool m_sidePanelLayout = true;
    bool m_layoutApplied = false;
    bool m_showingAIAssistant = false;
    bool m_switchingLayout = false;
    double m_selectedFontSize = 17;
    QString m_selectedFontName = QStringLiteral("System");
    QString m_selectedTextForAI;
    QString m_contextForAI;
    bool m_contextStale = true;
    QTimer m_assistantInputsTimer;

    EditorAutoChecks* m_autoChecks = nullptr;

    std::function<QString()> m_documentsFolder;
    std::function<QDateTime()> m_now;
    bool m_hasTriggeredImportSave = false;
    std::optional<QString> m_importedFilePath;
    QString m_exportErrorMessage;
    QPointer<QMessageBox> m_exportErrorAlert;
};

} // namespace mirefell
