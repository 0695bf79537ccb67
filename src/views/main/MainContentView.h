#pragma once
// The content column of the main window: one screen per destination. Home, the library,
// insights and the document editor are built on first show (or first asked for), so the window
// opens without building screens the author has not reached yet; a book's workspace shows its
// tabs over the document editor; a workspace whose draft cannot be found shows "Draft Not Found".
// The settings destination shows the settings page inside the column, built afresh on each
// arrival (so it starts on its first tab) and let go when the window moves on.
//
// Whenever the editor comes to be shown for writing (a book opened from anywhere, another draft
// taking its place, a new document, a return to the Write tab), its text takes the keyboard, so
// the author's next keys are text in that draft and never a type-ahead in the list they clicked.

#include <QPointer>
#include <QStackedWidget>

class QLabel;

namespace mirefell {

class LibraryDocumentEditor;
class MainAIChatState;
class MainWindowState;
class ManuscriptWorkspaceView;
class SeriesWorkspaceView;
class SettingsContainerView;

class MainContentView : public QStackedWidget {
    Q_OBJECT
public:
    MainContentView(MainWindowState& state, QWidget* parent = nullptr);

    // The document editor, built now when it does not exist yet.
    LibraryDocumentEditor* documentEditor();
    // The book's workspace around the document editor (built with it).
    ManuscriptWorkspaceView* manuscriptWorkspace() const { return m_workspace; }
    // Home and the library are built on first show.
    QWidget* homeScreen() const { return m_home; }
    // The window's chat, whose home conversations the home screen's assistant card starts.
    void setAIChat(MainAIChatState* chat);
    QWidget* libraryScreen() const { return m_libraryScreen; }
    QWidget* insightsScreen() const { return m_insights; }
    SeriesWorkspaceView* seriesWorkspace() const { return m_seriesView; }
    // The settings page shown for the settings destination; null while another screen shows.
    SettingsContainerView* settingsPage() const { return m_settingsPage; }

    // Shows the screen of the state's destination.
    void refresh();
    // The editor's text takes the keyboard once it can: on the next turn, or once the text view
    // is shown if it is not yet. The request lapses when the editor is no longer shown for
    // writing, or when the keyboard has meanwhile left the (still shown) control it was on when
    // the request was made for somewhere else: the author's own choice.
    void requestEditorFocus();

private:
    QWidget* buildHomeView();
    QWidget* buildLibraryView();
    QWidget* buildMissingPlaceholder();
    void showSeriesWorkspace(const QString& seriesID);
    void showSettingsPage();
    void dropSettingsPage();
    // The workspace follows the window's tab, focus mode and the library's restore.
    void applyWorkspaceState();
    void giveEditorFocus();
    bool eventFilter(QObject* watched, QEvent* event) override;

    MainWindowState& m_state;
    LibraryDocumentEditor* m_editor = nullptr;
    ManuscriptWorkspaceView* m_workspace = nullptr;
    bool m_workspaceShowsHistory = false;
    // The draft whose editor was last shown for writing (empty while none is).
    QString m_writingDocumentId;
    QString m_appearedWorkspaceId;
    bool m_editorFocusPending = false;
    QPointer<QWidget> m_focusBeforeRequest;
    QWidget* m_home = nullptr;
    QWidget* m_libraryScreen = nullptr;
    QWidget* m_insights = nullptr;
    QWidget* m_missing;
    SeriesWorkspaceView* m_seriesView = nullptr;
    QWidget* m_settingsScreen = nullptr;
    SettingsContainerView* m_settingsPage = nullptr;
    MainAIChatState* m_aiChat = nullptr;
};

} // namespace mirefell
