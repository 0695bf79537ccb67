#pragma once
// The main window's state and its traffic control: which destination the content column shows,
// the sidebar and focus flags, the pending new-document request and the other sheet requests,
// and the operations that change any of it. Every change away from the draft being edited waits
// until the library has agreed that the draft may be left. Its collaborators have jobs of their
// own: the launch flow (onboarding, AI setup), the passage navigation (a book opened at a cited
// passage, a search hit or an Insights finding), the series and their sheets, the book records
// that follow the drafts, and the frame changes (which of the frame's properties a library change
// moved); each is handed what it uses. No widgets: the window's views read this
// state and call its operations; the state tells them what changed.

#include "models/ai/LibraryAction.h"
#include "models/writing/DocumentNamePurpose.h"
#include "models/writing/WritingDocument.h"
#include "platform/text/AttributedString.h"
#include "services/NavigationDestination.h"
#include "services/library/DocumentLibraryCatalog.h"
#include "viewmodels/InsightsData.h"
#include "viewmodels/MainWindowLaunchFlow.h"
#include "viewmodels/ManuscriptWorkspaceTab.h"

#include <qcoro/qcorotask.h>

#include <QObject>
#include <QPointer>
#include <QUuid>

#include <optional>
#include <utility>
#include <vector>

namespace mirefell {

class Clock;
class CommandCenter;
class DocumentManager;
class MainWindowBookRecords;
class MainWindowFrameChanges;
class MainWindowPassageNavigation;
class MainWindowSeries;
class Manuscript;
class OnboardingManager;
class Settings;
class WorkspaceAssetStore;
class WritingSeries;
namespace store {
class ModelContext;
}

class MainWindowState : public QObject {
    Q_OBJECT
public:
    using InitialLaunchFlowStep = MainWindowLaunchFlow::Step;
    using ManuscriptWorkspaceTab = ::mirefell::ManuscriptWorkspaceTab;

    struct NewDocumentRequest {
        QUuid id;
        std::optional<QString> seriesID;
        DocumentNamePurpose purpose;
    };
    // What the window is built with: the library, its store and the asset files' store, the
    // settings and commands, onboarding when the launch flow shows it, and the clock the book
    // records' pause runs on (the system clock when none).
    struct Services {
        DocumentManager& library;
        store::ModelContext* context;
        Settings& settings;
        CommandCenter& commands;
        WorkspaceAssetStore& assets;
        OnboardingManager* onboarding = nullptr;
        Clock* clock = nullptr;
    };

    explicit MainWindowState(Services services, QObject* parent = nullptr);
    ~MainWindowState() override;

    DocumentManager& library() const { return m_library; }
    store::ModelContext* modelContext() const { return m_context; }
    // The store of the workspace assets' files, for the screens the window builds.
    WorkspaceAssetStore& assetStore() const { return m_assets; }
    // Onboarding and the AI setup wizard, from the window's first appearance on.
    MainWindowLaunchFlow& launchFlow() const { return *m_launch; }
    // Books opened at a passage (a citation, a search hit, an Insights finding), and the range
    // waiting for the editor of the book shown next.
    MainWindowPassageNavigation& passages() const { return *m_passages; }
    // Which of the frame's properties (header, sidebar rows, the draft's context) moved.
    MainWindowFrameChanges& frameChanges() const { return *m_frame; }
    // The series offered and their sheets.
    MainWindowSeries& series() const { return *m_series; }

    // ---- state ---------------------------------------------------------------------------
    const NavigationDestination& selectedDestination() const { return m_destination; }
    ManuscriptWorkspaceTab selectedManuscriptWorkspaceTab() const { return m_tab; }
    // The workspace's tab bar: ignored while a revision is restored; leaving Write first asks
    // the main editor to hand over the text it still holds back.
    void setSelectedManuscriptWorkspaceTab(ManuscriptWorkspaceTab tab);
    // The editor shows the version history: History chosen (and offered), focus mode off.
    bool isManuscriptHistoryVisible() const;
    bool showingSidebar() const;
    void setShowingSidebar(bool shown);
    double sidebarWidth() const;
    bool isFocusMode() const { return m_isFocusMode; }
    bool isCreatingDocument() const { return m_isCreatingDocument; }
    const std::optional<NewDocumentRequest>& newDocumentRequest() const { return m_newDocumentRequest; }
    // The width class of the regular layout: 0 below 600 px, 1 below 900 px, 2 from 900 px on.
    int windowWidthClass() const { return m_widthClass; }
    // The regular layout's width observer.
    void setWindowWidth(int width);
    // A window narrower than this shows the compact layout: one column under a bar with the
    // destination's title and the navigation, export, add-document and settings controls.
    // 700 px is about half of a laptop screen, where the sidebar and header no longer fit
    // beside a readable page.
    static constexpr int compactWidthThreshold = 700;
    bool isCompact() const { return m_isCompact; }
    // The width of the whole window content: chooses the compact or the regular layout, and
    // while regular, its width class. Every other piece of state is kept across the switch.
    void setLayoutWidth(int width);
    bool showingCompactExportSheet() const { return m_showingCompactExportSheet; }
    void setShowingCompactExportSheet(bool shown);
    // The character and the event last chosen in the search palette; they outlast the palette.
    const std::optional<QString>& selectedCharacterId() const { return m_selectedCharacterId; }
    void setSelectedCharacterId(std::optional<QString> id) { m_selectedCharacterId = std::move(id); }
    const std::optional<QString>& selectedEventId() const { return m_selectedEventId; }
    void setSelectedEventId(std::optional<QString> id) { m_selectedEventId = std::move(id); }

    // ---- derived -------------------------------------------------------------------------
    std::vector<WritingSeries*> allSeries() const;
    std::vector<Manuscript*> manuscripts() const;
    bool hasActiveDocumentContext() const;
    std::optional<QString> currentMirefellDocumentId() const;
    std::optional<QString> currentMirefellSeriesId() const;
    std::vector<Manuscript*> sidebarManuscripts() const;
    bool isDocumentFocusModeActive() const;
    bool isDocumentWritingOpen() const;
    bool canCreateDocuments() const;
    WritingSeries* selectedSeries() const;
    // The draft offered when none is open: the newest of the library's catalog.
    std::optional<WritingDocument> mostRecentPlaceholderDocument() const;
    QString headerTitle() const;
    QString headerSubtitle() const;
    std::optional<QString> editorHeaderSaveState() const;
    // The sidebar's catalog: the library's documents by series, deleted documents left out.
    DocumentLibraryCatalog libraryCatalog() const;
    static std::optional<QString> seriesKey(const Manuscript& manuscript);

    // ---- navigation and documents ----------------------------------------------------------
    void handleNavigation(const NavigationDestination& destination);
    // The destination as given, without handleNavigation's steps: settings shows its page in
    // the window rather than a window of its own, and an open draft is not asked to be left.
    void selectDestination(const NavigationDestination& destination) { setDestination(destination); }
    // Opens (or raises) a story-bible tool window for the draft's or series' scope.
    void openMirefellWindow(const QString& sceneId);
    void openManuscriptWorkspace(const QString& documentID, const std::optional<QString>& preferredTitle);
    bool openManuscriptWorkspaceUnchecked(const WritingDocument& document);
    QCoro::Task<bool> prepareToLeaveActiveDocument();
    std::optional<WritingDocument> workspaceDocument(const QString& documentID) const;
    // A book's workspace coming on screen makes its draft the window's open document when
    // another one (or none) is open; the outgoing draft settles first.
    void adoptWorkspaceDraft(const QString& documentID);
    void requestNewDocument(const std::optional<QString>& seriesID);
    // A new book of `series` in a pop-out window (the window that opens it answers
    // popOutBookRequested); the main window's open document is not touched.
    void createNewPopOutDocument(WritingSeries& series) { emit popOutBookRequested(&series); }
    // The name sheet: a confirmed name waits until the sheet has closed.
    void confirmNewDocumentName(const QString& title);
    void newDocumentSheetClosed();
    QCoro::Task<void> createNewDocument(std::optional<QString> seriesID, QString title);
    // Opens what an AI library action names: a document in its workspace, or a series; true
    // only when it is shown (the main window comes to the front). Other kinds open nothing.
    QCoro::Task<bool> openLibraryItemFromAssistant(LibraryAction::Kind kind, QString id);

    // ---- focus and sidebar -------------------------------------------------------------------
    // The author's toggles move the columns inside a 0.25 s ease-in-out animation; the width
    // observer and a lost document change them at once.
    void toggleSidebar();
    void expandSidebar();
    void toggleFocusMode();
    void exitFocusMode();
    void setFocusMode(bool on);
    // Whether the layout change now being shown was asked for with an animation; taking it
    // clears it.
    bool takeLayoutAnimation() { return std::exchange(m_layoutAnimation, false); }

signals:
    // Any change of what the window shows (destination, flags, requests, library state); a
    // change of the library or the store only when one of the frame's properties moved.
    void stateChanged();
    // The open draft's text changed (typing, a restore): for the few that hand the text on
    // (the AI chat's context). Nothing else the window shows moves with it.
    void documentTextChanged();
    void destinationChanged();
    void popOutBookRequested(mirefell::WritingSeries* series);
    // A draft's workspace was activated (made current or already current) and shown.
    void documentActivated();
    // Sheets and windows the window's views present.
    void newDocumentRequestChanged();
    // The settings window, asked for from the AI ("showAISettings").
    void aiSettingsRequested();
    void documentPickerRequested();
    void settingsRequested();
    // A story-bible tool window with its scope key (MirefellWindowScope).
    void mirefellWindowRequested(const QString& sceneId, const QString& scopeKey);
    void compactChanged(bool compact);
    // The export sheet of the compact layout, on the open document with EPUB chosen.
    void compactExportSheetRequested();
    void focusModeChanged(bool on);
    void manuscriptWorkspaceTabChanged();
    // Raise the main window (something asked for from another window was opened in it).
    void bringToFrontRequested();

private:
    void setDestination(const NavigationDestination& destination);
    void handleCurrentDocumentChange();
    void handleCurrentTextChange();
    QCoro::Task<void> navigateAfterLeaving(NavigationDestination destination);
    QCoro::Task<void> openWorkspace(QString documentID, std::optional<QString> preferredTitle);
    QCoro::Task<void> openWorkspaceDraft(QString documentID, QString title);
    void observeCommands();

    DocumentManager& m_library;
    store::ModelContext* m_context;
    Settings& m_settings;
    CommandCenter& m_commands;
    WorkspaceAssetStore& m_assets;
    MainWindowBookRecords* m_records = nullptr;
    MainWindowLaunchFlow* m_launch = nullptr;
    MainWindowPassageNavigation* m_passages = nullptr;
    MainWindowFrameChanges* m_frame = nullptr;
    MainWindowSeries* m_series = nullptr;

    NavigationDestination m_destination = NavigationDestination::of(NavigationDestination::Kind::home);
    ManuscriptWorkspaceTab m_tab = ManuscriptWorkspaceTab::write;
    bool m_isFocusMode = false;
    bool m_layoutAnimation = false;
    bool m_isCreatingDocument = false;
    std::optional<NewDocumentRequest> m_newDocumentRequest;
    // The name confirmed in the sheet, created once the sheet has closed.
    struct PendingNewDocument {
        std::optional<QString> seriesID;
        QString title;
    };
    std::optional<PendingNewDocument> m_pendingNewDocument;
    int m_widthClass = 2;
    bool m_isCompact = false;
    bool m_showingCompactExportSheet = false;
    std::optional<QString> m_selectedCharacterId;
    std::optional<QString> m_selectedEventId;
    std::optional<QUuid> m_lastCurrentID;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace mirefell
