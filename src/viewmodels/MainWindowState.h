#pragma once
// The main window's state and its traffic control: which destination the content column shows,
// the sidebar and focus flags, the launch flow, the pending new-document request and the other
// sheet requests, and the operations that change any of it. Every change away from the draft
// being edited waits until the library has agreed that the draft may be left. No widgets: the
// window's views read this state and call its operations; the state tells them what changed.

#include "models/ai/SeriesAnswerSources.h"
#include "models/writing/DocumentNamePurpose.h"
#include "models/writing/WritingDocument.h"
#include "platform/text/AttributedString.h"
#include "services/NavigationDestination.h"
#include "services/editor/ManuscriptParagraphIndex.h"
#include "services/library/SeriesCitationResolution.h"
#include "services/library/DocumentLibraryCatalog.h"
#include "viewmodels/InsightsData.h"
#include "viewmodels/ManuscriptWorkspaceTab.h"

#include <qcoro/qcorotask.h>

#include <QObject>
#include <QPointer>
#include <QUuid>

#include <optional>
#include <set>
#include <vector>

class QTimer;

namespace mirefell {

class CommandCenter;
class DocumentManager;
class Manuscript;
class OnboardingManager;
class Settings;
class WritingSeries;
namespace store {
class ModelContext;
}

class MainWindowState : public QObject {
    Q_OBJECT
public:
    enum class InitialLaunchFlowStep { onboarding, aiSetup, ready };
    using ManuscriptWorkspaceTab = ::mirefell::ManuscriptWorkspaceTab;

    struct NewDocumentRequest {
        QUuid id;
        std::optional<QString> seriesID;
        DocumentNamePurpose purpose;
    };
    struct PendingNewDocument {
        std::optional<QString> seriesID;
        QString title;
    };

    MainWindowState(DocumentManager& library, store::ModelContext* context, Settings& settings,
                CommandCenter& commands, OnboardingManager* onboarding = nullptr, QObject* parent = nullptr);
    ~MainWindowState() override;

    DocumentManager& library() const { return m_library; }
    store::ModelContext* modelContext() const { return m_context; }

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
    const std::optional<PendingNewDocument>& pendingNewDocument() const { return m_pendingNewDocument; }
    InitialLaunchFlowStep initialLaunchFlowStep() const { return m_launchStep; }
    bool showingOnboarding() const { return m_showingOnboarding; }
    void setShowingOnboarding(bool shown);
    // The onboarding sheet went with its window: shown again when the window comes back.
    void onboardingClosedWithWindow() { m_showingOnboarding = false; }
    bool showingAISetupWizard() const { return m_showingAISetupWizard; }
    // The wizard sheet closed (through its own buttons): the launch flow goes on.
    void setShowingAISetupWizard(bool shown);
    bool showingCreateSeriesSheet() const { return m_showingCreateSeriesSheet; }
    void setShowingCreateSeriesSheet(bool shown);
    WritingSeries* editingSeries() const { return m_editingSeries; }
    void setEditingSeries(WritingSeries* series);
    WritingSeries* pendingSeriesDeletion() const { return m_pendingSeriesDeletion; }
    void setPendingSeriesDeletion(WritingSeries* series);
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
    const std::optional<TextRange>& pendingEditorNavigationRange() const { return m_pendingRange; }
    const std::optional<SeriesPassageCitation>& pendingSeriesCitation() const { return m_pendingCitation; }
    void setPendingEditorNavigationRange(const std::optional<TextRange>& range);
    // The editor took the pending range: both the range and the citation go.
    void consumePendingEditorNavigationRange();

    // ---- derived -------------------------------------------------------------------------
    std::vector<WritingSeries*> allSeries() const;
    std::vector<Manuscript*> manuscripts() const;
    bool hasActiveDocumentContext() const;
    std::optional<QString> currentMirefellDocumentId() const;
    std::optional<QString> currentMirefellSeriesId() const;
    std::vector<Manuscript*> sidebarManuscripts() const;
    std::vector<WritingDocument> knownDraftsForManuscriptBackfill() const;
    bool isDocumentFocusModeActive() const;
    bool isDocumentWritingOpen() const;
    bool canCreateDocuments() const;
    WritingSeries* selectedSeries() const;
    // The compact navigation menu's series: the five most recently updated, equal dates by
    // title (case-insensitive, localized), equal in both in store order.
    std::vector<WritingSeries*> compactMenuSeries() const;
    static constexpr std::size_t compactMenuSeriesLimit = 5;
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
    // Opens (or raises) a story-bible tool window for the draft's or series' scope.
    void openMirefellWindow(const QString& sceneId);
    void openManuscriptWorkspace(const QString& documentID, const std::optional<QString>& preferredTitle);
    bool openManuscriptWorkspaceUnchecked(const WritingDocument& document);
    QCoro::Task<bool> prepareToLeaveActiveDocument();
    std::optional<WritingDocument> workspaceDocument(const QString& documentID) const;
    void requestNewDocument(const std::optional<QString>& seriesID);
    // The name sheet: a confirmed name waits until the sheet has closed.
    void confirmNewDocumentName(const QString& title);
    void newDocumentSheetClosed();
    QCoro::Task<void> createNewDocument(std::optional<QString> seriesID, QString title);
    void openDocumentFromInsights(const QString& documentId, const std::optional<QString>& preferredTitle,
                                  const std::optional<InsightsDraftFocusAction>& focus);
    // The whole lines of `text` that a continuity source reference points at.
    static std::optional<TextRange> resolveInsightsSourceRange(const SourceReference& source, const QString& text);
    // Series sheets.
    void confirmSeriesDeletion();
    // A copy of the series with its whole bible; a failure is shown in the library's alert.
    void duplicateSeries(WritingSeries* series);

    // ---- series citations and paragraph opening ---------------------------------------------
    // The books of a series: the parsed document ids of the book records whose series is it.
    std::set<QUuid> seriesMemberIDs(const QString& seriesID) const;
    // The other books of a document's series in reading order (missing order counts as 0);
    // empty for a book without a series.
    std::vector<QUuid> paragraphSearchSeriesIDs(const QUuid& documentID) const;
    // Opens a book of the current series at a passage cited in a series-chat answer. Every wait
    // is followed by a check that the window still shows what it showed when asked, that the
    // book still belongs to the series and that the passage still matches the saved book.
    QCoro::Task<SeriesCitationResolution> navigateToSeriesCitation(SeriesPassageCitation citation, QString seriesID);
    // Opens a paragraph found by the editor's series search; false (nothing shown) when the hit
    // is already out of date. A hit that goes out of date while the open draft is left is
    // reported: "This passage has changed. Search again to refresh the results."
    bool openSeriesParagraph(const ManuscriptParagraphIndex::Passage& passage);
    // The book record follows the draft's title, date and word count 0.9 s after the last edit.
    void scheduleLinkedManuscriptMetadataSync(const QUuid& documentID);
    static constexpr int linkedManuscriptSyncDelayMilliseconds = 900;

    // ---- focus, sidebar, launch ------------------------------------------------------------
    void toggleSidebar();
    void toggleFocusMode();
    void exitFocusMode();
    void setFocusMode(bool on);
    // Runs when the window's content is first shown: start-up tasks, then the launch flow.
    void handleObservedContentAppear();
    void continueInitialLaunchFlow();
    // Opens the AI setup wizard when setup is due; true when it did (the caller then shows
    // nothing else). A book or series the on-device model can serve needs no setup, and neither
    // does a provider already set up in Settings > AI.
    bool presentAISetupIfNeeded();
    // The stored AI settings hold a model for their provider.
    bool hasConfiguredAIProvider() const;
    // `force` opens it even after setup was completed or dismissed; never over onboarding.
    void presentAISetupWizard(bool force);
    // Every known draft gets its book record (a failure is reported).
    void backfillManuscripts();

    // Notification handlers, also called directly.
    void handleSeriesAttachment(const QString& seriesID, const QString& documentID);
    void handleDocumentRenamed(const QString& documentID, const std::optional<QString>& title);

signals:
    // Any change of what the window shows (destination, flags, requests, library state).
    void stateChanged();
    // The open draft's text changed (typing, a restore): for the few that hand the text on
    // (the AI chat's context). Nothing else the window shows moves with it.
    void documentTextChanged();
    void destinationChanged();
    // Sheets and windows the window's views present.
    void newDocumentRequestChanged();
    void onboardingRequested();
    void aiSetupWizardRequested();
    // The wizard went; `completed` when the author finished it (rather than skipping it).
    void aiSetupWizardClosed(bool completed);
    // The settings window, on its AI tab.
    void aiSettingsRequested();
    void createSeriesRequested();
    void editSeriesRequested(mirefell::WritingSeries* series);
    void seriesDeletionRequested(mirefell::WritingSeries* series);
    void documentPickerRequested();
    void settingsRequested();
    // A story-bible tool window with its scope key (MirefellWindowScope).
    void mirefellWindowRequested(const QString& sceneId, const QString& scopeKey);
    void compactChanged(bool compact);
    // The export sheet of the compact layout, on the open document with EPUB chosen.
    void compactExportSheetRequested();
    // Raise the main window (a citation opened from a chat window).
    void bringToFrontRequested();
    // A pending range (and citation) for the editor of the book about to be shown.
    void pendingEditorNavigationChanged();
    void focusModeChanged(bool on);
    void manuscriptWorkspaceTabChanged();
    void sidebarVisibilityChanged(bool shown);

private:
    void setDestination(const NavigationDestination& destination);
    void handleCurrentDocumentChange();
    void handleCurrentTextChange();
    // A change of the library or the store: stateChanged only when what the window shows moved.
    void noteLibraryChange();
    // What the window's frame shows (destination, header, sidebar rows, save and restore
    // state), as one text to compare.
    QString shownStateKey() const;
    QCoro::Task<void> navigateAfterLeaving(NavigationDestination destination);
    QCoro::Task<void> openWorkspace(QString documentID, std::optional<QString> preferredTitle);
    QCoro::Task<void> openFromInsights(QString documentId, std::optional<QString> preferredTitle,
                                       std::optional<InsightsDraftFocusAction> focus);
    void scheduleInsightsFocus(const QString& documentId, const InsightsDraftFocusAction& focus);
    void observeCommands();
    void reportFailure(const QString& message);
    QCoro::Task<void> openParagraphAfterLeaving(ManuscriptParagraphIndex::Passage passage);
    bool isSeriesMember(const QString& seriesID, const QString& documentID) const;
    // After a failed open that had already left the open draft: that draft comes back.
    void reopenAfterFailedOpen(const std::optional<WritingDocument>& previous);

    DocumentManager& m_library;
    store::ModelContext* m_context;
    Settings& m_settings;
    CommandCenter& m_commands;
    OnboardingManager* m_onboarding;

    NavigationDestination m_destination = NavigationDestination::of(NavigationDestination::Kind::home);
    ManuscriptWorkspaceTab m_tab = ManuscriptWorkspaceTab::write;
    bool m_isFocusMode = false;
    bool m_isCreatingDocument = false;
    std::optional<NewDocumentRequest> m_newDocumentRequest;
    std::optional<PendingNewDocument> m_pendingNewDocument;
    InitialLaunchFlowStep m_launchStep = InitialLaunchFlowStep::ready;
    bool m_showingOnboarding = false;
    bool m_showingAISetupWizard = false;
    bool m_showingCreateSeriesSheet = false;
    WritingSeries* m_editingSeries = nullptr;
    WritingSeries* m_pendingSeriesDeletion = nullptr;
    int m_widthClass = 2;
    bool m_isCompact = false;
    bool m_showingCompactExportSheet = false;
    std::optional<TextRange> m_pendingRange;
    std::optional<SeriesPassageCitation> m_pendingCitation;
    QTimer* m_metadataSyncTimer = nullptr;
    std::optional<QUuid> m_metadataSyncID;
    std::optional<QUuid> m_lastCurrentID;
    // The shown state at the last stateChanged; none once anything else emitted it.
    std::optional<QString> m_shownStateKey;
    bool m_appeared = false;
    bool m_backfillAwaitsCatalog = false;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace mirefell
