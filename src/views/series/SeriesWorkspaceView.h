#pragma once
// The page of one book series in the main window: its header (title, summary, totals, "Add
// Book", "Edit Details" and the outcome of the last book change), a tab selector, the Overview
// (reading order, story-bible tool launchers, the Series Bible card and a collapsible summary)
// or the Books tab, and the sheets and confirmation those open. A series that cannot be found
// shows "Series not found" until it appears. Everything shown comes from the page's state,
// which works its values out again when the store or the library changes.

#include <QWidget>

#include <functional>

class QAbstractButton;
class QButtonGroup;
class QLabel;
class QMessageBox;
class QScrollArea;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

namespace mirefell {

class AddBookToSeriesSheet;
class CommandCenter;
class DocumentActionsManager;
class DocumentManager;
class EditSeriesDetailsSheet;
class MirefellShortcutCard;
class SeriesWorkspaceState;
class ThemeLabel;
class WorkspaceAssetBrowserView;
class WorkspaceAssetStore;
class WorkspaceWorldbuildingSummaryView;
namespace store { class ModelContext; }

class SeriesWorkspaceView : public QWidget {
    Q_OBJECT
public:
    // `assets` keeps the series' asset files (and removes those of a deleted book).
    SeriesWorkspaceView(const QString& seriesID, DocumentManager& documentManager, store::ModelContext* context,
                        WorkspaceAssetStore& assets, CommandCenter& commands, std::function<void()> onCreateNewBook,
                        std::function<void()> onShowDocumentPicker = {}, QWidget* parent = nullptr);
    ~SeriesWorkspaceView() override;

    SeriesWorkspaceState& state() const { return *m_state; }
    QString seriesID() const;
    bool showsMissingState() const;
    QAbstractButton* addBookButton() const { return m_addBook; }
    QAbstractButton* editDetailsButton() const { return m_editDetails; }
    QAbstractButton* tabButton(int tab) const;
    QString messageText() const;
    QString totalsText() const;
    AddBookToSeriesSheet* addBookSheet() const { return m_addSheet; }
    EditSeriesDetailsSheet* editSeriesSheet() const { return m_editSheet; }
    QMessageBox* removalConfirmation() const { return m_removal; }
    WorkspaceWorldbuildingSummaryView* seriesBibleView() const { return m_bible; }
    WorkspaceAssetBrowserView* assetBrowser() const;
    QToolButton* summaryDisclosure() const { return m_summaryToggle; }
    QWidget* summaryContent() const { return m_summaryContent; }
    std::vector<MirefellShortcutCard*> launchers() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* buildMissingState();
    QWidget* buildContent();
    QWidget* buildOverviewTab();
    QWidget* buildBooksTab();
    void refresh();
    void refreshHeader();
    void refreshOverview();
    void refreshBooks();
    void refreshTab();
    void showAddBookSheet(bool shown);
    void showEditSeriesSheet(bool shown);
    void showRemovalConfirmation();
    QWidget* emptyBooksCard(QWidget* parent);

    WorkspaceAssetStore& m_assetStore;
    SeriesWorkspaceState* m_state;
    DocumentActionsManager* m_actions;
    QStackedWidget* m_stack = nullptr;
    QWidget* m_missing = nullptr;
    QScrollArea* m_content = nullptr;
    ThemeLabel* m_title = nullptr;
    ThemeLabel* m_summary = nullptr;
    ThemeLabel* m_totals = nullptr;
    ThemeLabel* m_message = nullptr;
    QAbstractButton* m_addBook = nullptr;
    QAbstractButton* m_editDetails = nullptr;
    QButtonGroup* m_tabs = nullptr;
    QStackedWidget* m_tabStack = nullptr;
    QWidget* m_overview = nullptr;
    QWidget* m_books = nullptr;
    QWidget* m_assets = nullptr; // the series' asset browser, built when its tab is first chosen
    QVBoxLayout* m_readingOrder = nullptr;
    QVBoxLayout* m_bookList = nullptr;
    QWidget* m_launchGrid = nullptr;
    WorkspaceWorldbuildingSummaryView* m_bible = nullptr;
    QToolButton* m_summaryToggle = nullptr;
    QWidget* m_summaryContent = nullptr;
    QVBoxLayout* m_snapshotFacts = nullptr;
    QVBoxLayout* m_statusFacts = nullptr;
    bool m_overviewDirty = true;
    bool m_booksDirty = true;
    AddBookToSeriesSheet* m_addSheet = nullptr;
    EditSeriesDetailsSheet* m_editSheet = nullptr;
    QMessageBox* m_removal = nullptr;
};

} // namespace mirefell
