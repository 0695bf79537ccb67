#pragma once
// A document popped out of the main window into a window of its own. The window finds its
// document in the library; when there is none it shows a short notice, titled "Document
// Unavailable", and closes without a question. Otherwise it owns the document's
// DocumentWindowSession and shows a header (the title, which renames the document when
// pressed, the save state, Save and Save As...), the Write/History switch, the same editor
// screen as the main window wired to the session, and the main window's footer bar with the
// session's counts (the detailed ones counted off the GUI thread). The session's failures show
// in a banner under the header that leaves the keyboard with the editor; closing it clears the
// session's error, and a successful save clears it as well.
//
// The window lists itself and its session under the document id in the library's open-document
// registry, so a second request for the same document brings this window forward. Closing it while the session has unsaved
// edits or a restore under way waits for the session's preparation (the editor's held-back
// typing, then a save, or the three-button question when autosave is off) and closes only
// when that succeeded.

#include <QPointer>
#include <QString>

#include <qcoro/qcorotask.h>
#include <QWidget>

#include <optional>

class QAbstractButton;
class QLabel;
class QMainWindow;
class QToolButton;

class QVariantAnimation;

namespace mirefell {

namespace store {
class ModelContext;
}
class DocumentEditorView;
class DocumentManager;
class ErrorBanner;
class DocumentWindowSession;
class FooterBar;
class SaveStatusView;
class PopOutAssistant;
class WritingSeries;

class DocumentWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr int defaultWidth = 1080;
    static constexpr int defaultHeight = 760;

    DocumentWindow(DocumentManager& library, const QString& documentID, QWidget* parent = nullptr);
    ~DocumentWindow() override;

    // The command receivers of pop-out windows ("newPopOutDocument", "newPopOutDocumentInSeries",
    // "openDocumentInPopOutWindow") and the one-editor-per-document rule between the library's
    // main editor and the pop-out windows. Installed once by the main window; `context` holds
    // the series a new book joins.
    static void install(DocumentManager& library, QMainWindow& mainWindow, store::ModelContext* context = nullptr);
    // Opens `documentID` in a pop-out window, or brings forward the pop-out window that already
    // edits it. The main window's open document stays open there too: both windows show the one
    // OpenDocument of the document.
    static DocumentWindow* open(DocumentManager& library, const QString& documentID, QMainWindow* mainWindow = nullptr);
    static QList<DocumentWindow*> openWindows();
    // A new "Untitled" book of `series` in a pop-out window of its own.
    static DocumentWindow* createNewPopOutDocument(DocumentManager& library, WritingSeries& series,
                                                   store::ModelContext& context, QMainWindow* mainWindow = nullptr);

    const QString& documentID() const { return m_documentID; }
    // None for a document the library could not return.
    DocumentWindowSession* session() const { return m_session; }
    DocumentEditorView* screen() const { return m_screen; }
    bool isAvailable() const { return m_session != nullptr; }
    bool isWindowActive() const { return m_isWindowActive; }
    // How far the header shows the key window's look: 1 key, 0 not, in between while it eases
    // from one to the other after a change of key window.
    double headerEmphasis() const { return m_headerEmphasis; }
    static constexpr int headerEaseMilliseconds = 160;

    QToolButton* titleButton() const { return m_titleButton; }
    QAbstractButton* saveButton() const { return m_saveButton; }
    QAbstractButton* saveAsButton() const { return m_saveAsButton; }
    QAbstractButton* historySwitch() const { return m_historySwitch; }
    SaveStatusView* saveStatusView() const { return m_saveStatus; }
    FooterBar* footer() const { return m_footer; }
    // The session's failures, shown in the window without taking the keyboard from its editor.
    ErrorBanner* errorBanner() const { return m_errorBanner; }
    // The AI assistant sheet behind the editor's AI button.
    PopOutAssistant* assistant() const { return m_assistant; }

    void setShowsHistory(bool shows);
    // Opens the rename sheet with the current title.
    void beginRename();

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void buildUnavailable();
    void buildContent();
    QWidget* buildHeader();
    void refreshPresentation();
    void refreshFooter();
    void refreshHeaderLook();
    void easeHeaderLook();
    void refreshError();
    void reportKeyWindow(bool isKey);
    void detach();

    DocumentManager& m_library;
    QString m_documentID;
    DocumentWindowSession* m_session = nullptr;
    DocumentEditorView* m_screen = nullptr;
    QWidget* m_header = nullptr;
    QWidget* m_accentBar = nullptr;
    QToolButton* m_titleButton = nullptr;
    SaveStatusView* m_saveStatus = nullptr;
    QAbstractButton* m_saveButton = nullptr;
    QAbstractButton* m_saveAsButton = nullptr;
    QAbstractButton* m_historySwitch = nullptr;
    QAbstractButton* m_writeSwitch = nullptr;
    FooterBar* m_footer = nullptr;
    ErrorBanner* m_errorBanner = nullptr;
    PopOutAssistant* m_assistant = nullptr;
    bool m_allowNextClose = false;
    bool m_preparingClose = false;
    bool m_closing = false;
    bool m_isWindowActive = true;
    double m_headerEmphasis = 1.0;
    QVariantAnimation* m_headerAnimation = nullptr;
    std::optional<bool> m_lastReportedKeyWindowState;
    bool m_registered = false;
};

} // namespace mirefell
