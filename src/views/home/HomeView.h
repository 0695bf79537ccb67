#pragma once
// The home screen: greeting, the draft in progress, recent books with a date filter, the series
// as a grid of cards, draft actions, the week's writing figures and charts under "Writing
// Activity", the optional AI suggestion and quick-help tips. Every figure comes from
// HomeDashboardData; word counts and previews arrive from HomeSummaryRefresher off the GUI
// thread. The screen re-reads the store after each save and follows the library's changes and
// the header's "searchDocuments" text. What the author asks for (open, create, navigate, the
// AI assistant) leaves as signals for the window that hosts the screen.

#include "services/NavigationDestination.h"
#include "viewmodels/HomeDashboardData.h"
#include "viewmodels/HomeSummaryRefresher.h"
#include "platform/DeferredCall.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class QScrollArea;
class QVBoxLayout;
class QVariantAnimation;

namespace mirefell {

class AIChatCoordinator;
class DashboardAssistantView;
class DocumentActionsHandler;
class DocumentActionsManager;
class DocumentManager;
class MainWindowSeries;
class OnboardingManager;
class Settings;
class WorkspaceAssetStore;
class WritingSeries;
template <class T>
class Preference;
namespace store {
class ModelContext;
}

class HomeView : public QWidget {
    Q_OBJECT
public:
    // Without settings or an onboarding state, the application's shared ones. `assets` removes
    // the files of a deleted series' or document's workspace assets.
    HomeView(DocumentManager* documentManager, store::ModelContext* context, WorkspaceAssetStore& assets,
             Settings* settings = nullptr, OnboardingManager* onboarding = nullptr, QWidget* parent = nullptr);
    ~HomeView() override;

    HomeDashboardData& data() { return m_data; }
    const HomeDashboardData& data() const { return m_data; }
    HomeSummaryRefresher& refresher() { return m_refresher; }
    DocumentActionsManager& actionsManager() { return *m_actions; }

    // The search text of the header bar.
    void setSearchQuery(const QString& query);
    void setDocumentFilter(DocumentFilter filter);
    // The compact layout of a narrow window: no table header, narrower side margins.
    void setCompactLayout(bool compact);
    bool usesCompactHomeLayout() const { return m_compact; }
    void setWritingActivityExpanded(bool expanded);
    bool isShowingDetailedInsights() const { return m_showingDetailedInsights; }
    // The detailed insights are sliding in or out.
    bool isSlidingInsights() const { return m_insightsSlide != nullptr; }
    void setShowingDetailedInsights(bool shown);

    // The page as it is when it is built anew: "Writing Activity" collapsed, the first tips only,
    // no detailed insights and every date shown. The window calls it each time it brings Home
    // back from another destination.
    void startAnew();

    // Reads the store and the library again and redraws.
    void refresh();
    // Redraws from the data as it is.
    void rebuild();

    // The assistant card under the greeting: the window's chat coordinator, whether its AI
    // panel shows, and its operations that start and resume the home conversation.
    void setAssistant(AIChatCoordinator& chat, bool panelPresented, std::function<bool(const QString&)> start,
                      std::function<void()> resume);
    void setAIPanelPresented(bool presented);
    DashboardAssistantView* assistantCard() const;

    // In light surroundings a fixed near-white; in dark ones the theme's secondary background.
    QColor backgroundColor() const;

signals:
    void newDocument();
    void openDocument();
    void openRecentDocument(const mirefell::WritingDocument& document);
    void navigate(const mirefell::NavigationDestination& destination);
    void openAIChat();

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QWidget* buildFocusCard(const WritingDocument& document);
    QWidget* buildRecentDocumentsSection();
    QWidget* buildRecentDocumentsTable(const std::vector<LibraryDocumentItem>& visible);
    QWidget* buildRecentDocumentsEmptyState();
    QWidget* buildSeriesSection();
    QWidget* buildEmptySeriesCard();
    QWidget* buildDraftActions();
    QWidget* buildWritingActivity();
    QWidget* buildStatisticsSection();
    QWidget* buildActivityChart();
    QWidget* buildLibraryMixChart();
    QWidget* buildAISuggestion();
    QWidget* buildTips();

    // Where the keyboard was before a redraw, to find it again in the new page.
    struct FocusPlace {
        QString name;
        qsizetype index = -1; // among the controls of that name
        QString seriesId;      // a series card, or a control in one
        qsizetype seriesIndex = -1;
        bool withinCard = false;
        bool byClick = false; // a click gave the keyboard to the card or a control of its
    };
    FocusPlace rememberFocus() const;
    void restoreFocus(const FocusPlace& place);
    void scheduleRebuild();
    void toggleDetailedInsights();
    void slideInsights(QWidget* details, bool entering);
    // Fades the tips content in, or the tips section out; `done` runs at the end (at once with
    // reduced motion).
    void fadeTips(QWidget* target, bool in, std::function<void()> done);
    void scheduleRefresh();
    WritingSeries* seriesWithId(const QString& id) const;
    void createSeries();
    void editSeries(WritingSeries* series);
    void confirmSeriesDeletion(WritingSeries* series);
    void duplicateSeries(WritingSeries* series);
    void openSeriesInPopOut(const QString& seriesId);
    bool settingFlag(const Preference<bool>& preference) const;
    void setSettingFlag(const Preference<bool>& preference, bool value);

    QPointer<DocumentManager> m_library;
    QPointer<store::ModelContext> m_context;
    Settings* m_settings;
    OnboardingManager* m_onboarding;
    HomeDashboardData m_data;
    HomeSummaryRefresher m_refresher;
    std::unique_ptr<DocumentActionsManager> m_actions;
    DocumentActionsHandler* m_actionsHandler = nullptr;
    // Deletes and duplicates the series of the cards as the main window does; none without a
    // library or a store.
    std::unique_ptr<MainWindowSeries> m_series;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_page = nullptr;
    bool m_compact = false;
    bool m_activityExpanded = false;
    bool m_showingDetailedInsights = false;
    bool m_revealInsights = false; // the next build slides the detailed insights in
    bool m_fadeTipsIn = false;     // the next build fades the tips' new content in
    // The focus card's tile values as last built, with their document: a value that changes
    // for the same document eases in.
    QString m_tileDocument;
    QStringList m_tileValues;
    QPointer<QVariantAnimation> m_insightsSlide;
    bool m_upToDateForShow = false;
    QPointer<DashboardAssistantView> m_assistant;
    DeferredCall m_rebuild{this, [this] { rebuild(); }};
    DeferredCall m_refresh{this, [this] { refresh(); }};
};

} // namespace mirefell
