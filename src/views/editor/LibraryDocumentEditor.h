#pragma once
// The document editor screen on the library's open document, with the document's title and
// save status above it. It binds the screen to the library: the author's edits go into the
// library's document (coalesced, and at once when the library asks before a save, a switch, a
// restore or quitting), a new text comes from the library when the document changes under it
// (another document, a restored revision), edits pause while a revision is restored, and
// saving, version history and the submission export go through the library.

#include "platform/text/AttributedString.h"
#include "services/library/LibraryRecords.h"
#include "services/library/LibraryDocumentBinding.h"
#include "views/editor/FindReplaceBar.h"
#include "services/library/VersionHistoryOperations.h"

#include <qcoro/qcorotask.h>

#include <QUuid>

#include <functional>
#include <QWidget>

class QLabel;
class QStackedLayout;
class QToolButton;

namespace mirefell {

class CommandCenter;
class DocumentEditorView;
class DocumentManager;
class RichTextEditor;
class SaveStatusView;
class VersionHistoryView;

class LibraryDocumentEditor : public QWidget {
    Q_OBJECT
public:
    explicit LibraryDocumentEditor(DocumentManager& library, QWidget* parent = nullptr);

    DocumentEditorView* screen() const { return m_screen; }
    // The hosted editor (paged or continuous, as "editorMode" says; rebuilt when it changes).
    RichTextEditor* editor() const;
    FindReplaceBar* findBar() const;
    SaveStatusView* saveStatusView() const { return m_saveStatus; }
    // Title, save status and the history button; hidden while no document is open.
    QWidget* documentHeader() const { return m_header; }
    // Whether the header shows the title and the save status; what the host's own header shows
    // already (the main window's header bar: both; its compact bar: the title) is left out here.
    void setShownParts(bool title, bool saveStatus);
    VersionHistoryView* historyView() const;

    void showFind(FindMode mode);
    void hideFind();
    void showHistory();
    void hideHistory();
    // What the history button does when the host shows the version history elsewhere (a
    // workspace's History tab); without one the button shows and hides it in place.
    void setOnShowHistory(std::function<void()> action) { m_onShowHistory = std::move(action); }
    void save();
    // "Font & Size" for the editor font, applied through the editor's font command.
    void showFontPicker();
    // "Document Info" with counts of the text as it stands now.
    void showDocumentInfo();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void documentChanged();
    void startImportSaveWhenShown();
    QCoro::Task<void> saveImportedDocument(QUuid id);
    void refreshStatus();

    DocumentManager& m_library;
    DocumentEditorView* m_screen;
    SaveStatusView* m_saveStatus;
    QWidget* m_header;
    QLabel* m_title;
    QToolButton* m_historyButton;
    bool m_headerFolded = false;
    std::function<void()> m_onShowHistory;
    std::optional<QUuid> m_shownID;
    std::optional<SaveStatus> m_statusOverride;
    bool m_importSaveTriggered = false;
};

} // namespace mirefell
