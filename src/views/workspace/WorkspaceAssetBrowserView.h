#pragma once
// The files attached to one book or one series: a header with "Add Asset", a notice about where
// the files are kept, kind filters, a progress row while files are imported, and a grid of
// asset cards or an empty state. The browser owns every piece of state of the asset screen (the
// filter, its alerts, the asset awaiting deletion, the open editor sheet, the downloads under
// way) and reports every failure in its one "Asset Import Failed" alert. It chooses the assets
// shown and reads their availability; its card grid (WorkspaceAssetCardGrid) lays them out and
// makes widgets only for the cards of the rows in view. Files are copied,
// replaced and removed only through the asset store; records are inserted, changed and deleted
// here, on the GUI thread, through the given model context.

#include "models/workspace/WorkspaceAssetKind.h"
#include "models/workspace/WorkspaceAssetScope.h"
#include "platform/TaskScope.h"
#include "services/assets/WorkspaceAssetStore.h"

#include <QHash>
#include <QImage>
#include <QSizeF>
#include <QSet>
#include <QWidget>

#include <map>
#include <optional>
#include <vector>

class QAbstractButton;
class QFileDialog;
class QMenu;
class QMessageBox;
class QStackedWidget;
class QVBoxLayout;

namespace mirefell {

class SymbolView;
class ThemeLabel;
class WorkspaceAsset;
class WorkspaceAssetCard;
class WorkspaceAssetCardGrid;
class WorkspaceAssetEditorSheet;
namespace store {
class ModelContext;
}

class WorkspaceAssetBrowserView : public QWidget {
    Q_OBJECT
public:
    // `store` keeps the asset files; `itemLimit` (never negative) shows at most that many cards
    // with a line that counts the rest.
    WorkspaceAssetBrowserView(store::ModelContext& context, const QString& title, const QString& subtitle,
                              WorkspaceAssetScope scope, std::optional<QString> documentId,
                              std::optional<QString> seriesId, WorkspaceAssetStore& store,
                              std::optional<int> itemLimit = std::nullopt, QWidget* parent = nullptr);
    ~WorkspaceAssetBrowserView() override;

    // What the screen shows, worked out afresh from the store's records on every call.
    std::vector<WorkspaceAsset*> scopedAssets() const;
    std::vector<WorkspaceAsset*> displayedAssets() const;
    bool matchesScope(const WorkspaceAsset& asset) const;
    static bool compareAssets(const WorkspaceAsset& a, const WorkspaceAsset& b);
    double nextSortOrder() const;

    std::optional<WorkspaceAssetKind> selectedKind() const { return m_selectedKind; }
    void setSelectedKind(std::optional<WorkspaceAssetKind> kind);
    bool isImportingFiles() const { return m_importing; }
    const QSet<QString>& downloadingAssetIDs() const { return m_downloading; }
    int assetAvailabilityRefresh() const { return m_refresh; }
    const std::optional<QString>& importErrorMessage() const { return m_importError; }
    WorkspaceAsset* pendingDeletion() const { return m_pendingDeletion; }
    // The availability a card shows: downloading while a download-and-open runs for it.
    WorkspaceAssetAvailability cardAvailability(const WorkspaceAsset& asset) const;
    WorkspaceAssetStore& assetStore() const { return m_store; }

    // The flows of the screen.
    void presentAssetImporter();
    QCoro::Task<void> importAssetURLs(QStringList paths);
    void requestDeletion(WorkspaceAsset* asset);
    void deletePendingAsset();
    void edit(WorkspaceAsset* asset);
    void open(WorkspaceAsset* asset);
    QCoro::Task<void> downloadAndOpen(WorkspaceAsset* asset);
    void presentReplacementImporter(WorkspaceAsset* asset);
    QCoro::Task<void> replaceFile(WorkspaceAsset* asset, QString path);
    void saveChanges();

    // The pieces of the screen, for tests and screenshots (the buttons, the progress row, the
    // empty state and the card grid are found by their object names).
    QAbstractButton* kindChip(std::optional<WorkspaceAssetKind> kind) const;
    QString emptyTitle() const;
    QString emptySymbol() const;
    QString storageNoticeText() const;
    QString storageNoticeSymbol() const;
    // The "N more assets in this workspace" line, empty when hidden.
    QString moreAssetsText() const;
    // The cards that exist now (those of the rows in view), in display order.
    std::vector<WorkspaceAssetCard*> cards() const;
    // The card of an asset while its row is in view; null otherwise.
    WorkspaceAssetCard* card(const QString& assetID) const;
    // Where an asset's card sits in the grid (also while its card does not exist), or an empty
    // rectangle for an asset not shown.
    QRect cardRect(const QString& assetID) const;
    QFileDialog* assetImporter() const { return m_importer; }
    QFileDialog* replacementImporter() const { return m_replacementPanel; }
    QMessageBox* deletionConfirmation() const { return m_deletionDialog; }
    QMessageBox* importFailedAlert() const { return m_importAlert; }
    QMessageBox* missingFileAlert() const { return m_missingAlert; }
    QMessageBox* purposeAlert() const { return m_purposeAlert; }
    WorkspaceAssetEditorSheet* editorSheet() const { return m_editor; }

    // Tests: the wait between two checks of a download-and-open.
    void setDownloadPollIntervalForTesting(int milliseconds) { m_pollInterval = milliseconds; }

    // Raised by 1 after a new thumbnail, after each download-and-open and after a replaced file
    // was saved: every card reads its availability again.
    void raiseAvailabilityRefresh();
    // Reads the asset's file state again and redraws the cards when it is not what its card
    // shows (a file deleted or restored behind the application).
    void recheckAvailability(const WorkspaceAsset& asset);

signals:
    // After every redraw of the cards (tests wait on it).
    void refreshed();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void buildHeader(QVBoxLayout* column);
    void buildNotice(QVBoxLayout* column);
    void buildChips(QVBoxLayout* column);
    void buildEmptyState();
    void refresh();
    void setImporting(bool importing);
    void setImportError(const QString& message);
    void setMissingFile(const QString& message);
    // `state` (when given) holds the message while the alert is up.
    void showAlert(QMessageBox*& box, const QString& title, const QString& message, std::optional<QString>* state,
                   const QString& name);
    void showPurposeInfo();
    void finishDownload(const QString& assetID);
    void openFile(WorkspaceAsset& asset);

    store::ModelContext& m_context;
    WorkspaceAssetStore& m_store;
    QString m_title;
    QString m_subtitle;
    WorkspaceAssetScope m_assetScope;
    std::optional<QString> m_documentId;
    std::optional<QString> m_seriesId;
    std::optional<int> m_itemLimit;

    std::optional<WorkspaceAssetKind> m_selectedKind;
    bool m_importing = false;
    QSet<QString> m_downloading;
    int m_refresh = 0;
    std::optional<QString> m_importError;
    WorkspaceAsset* m_pendingDeletion = nullptr;
    int m_pollInterval = 500;

    QAbstractButton* m_addAsset = nullptr;
    QAbstractButton* m_addFirstAsset = nullptr;
    std::map<int, QAbstractButton*> m_chips; // -1 for "All"
    QWidget* m_notice = nullptr;
    SymbolView* m_noticeSymbol = nullptr;
    ThemeLabel* m_noticeText = nullptr;
    QWidget* m_progress = nullptr;
    QWidget* m_gridHolder = nullptr;
    WorkspaceAssetCardGrid* m_grid = nullptr;
    ThemeLabel* m_moreAssets = nullptr;
    QWidget* m_empty = nullptr;
    SymbolView* m_emptySymbol = nullptr;
    ThemeLabel* m_emptyTitle = nullptr;

    QFileDialog* m_importer = nullptr;
    QFileDialog* m_replacementPanel = nullptr;
    QMessageBox* m_deletionDialog = nullptr;
    QMessageBox* m_importAlert = nullptr;
    QMessageBox* m_missingAlert = nullptr;
    QMessageBox* m_purposeAlert = nullptr;
    WorkspaceAssetEditorSheet* m_editor = nullptr;
    TaskScope m_scope;
};

// One asset of the browser: its preview, title, file name and badges (one button that opens
// the file), its notes, "Edit" and a menu of actions that is also the card's context menu.
class WorkspaceAssetCard : public QWidget {
    Q_OBJECT
public:
    WorkspaceAssetCard(WorkspaceAsset& asset, WorkspaceAssetBrowserView& browser, QWidget* parent = nullptr);
    ~WorkspaceAssetCard() override;

    // The card's inner margins and the gaps between its parts, shared with the measurement of
    // cards that do not exist.
    static constexpr int margin = 12;
    static constexpr int spacing = 8;
    // The "Edit" and "More actions" buttons, as every card has them.
    static QAbstractButton* makeEditButton(QWidget* parent);
    static QAbstractButton* makeMoreButton(QWidget* parent);
    // The notes label, as every card has it.
    static ThemeLabel* makeNotesLabel(QWidget* parent);
    // Height of the preview, title, file name and badges at `width`.
    // `badgeSizes` (optional) keeps badge sizes between calls of one measuring pass.
    static int previewHeight(const WorkspaceAsset& asset, WorkspaceAssetAvailability availability, int width,
                             QHash<QString, QSizeF>* badgeSizes = nullptr);

    WorkspaceAsset& asset() const { return m_asset; }
    WorkspaceAssetAvailability availability() const { return m_availability; }
    // Reads the availability again and redraws; runs the thumbnail task when its key changed.
    void refresh();

    QAbstractButton* mainButton() const { return m_main; }
    QAbstractButton* editButton() const { return m_edit; }
    QAbstractButton* actionsButton() const { return m_more; }
    ThemeLabel* notesLabel() const { return m_notes; }
    // What the preview shows when no thumbnail image is drawn: symbol and label.
    QString previewSymbol() const;
    QString previewLabel() const;
    bool showsThumbnailImage() const { return m_thumbnailPath.has_value(); }
    // The decoded thumbnail once it was read off the GUI thread (or found among those already
    // read, by path and modification time); null until then or when unreadable.
    const QImage& thumbnailImage() const { return m_thumbnailImage; }
    bool thumbnailImageLoaded() const { return m_thumbnailLoaded; }
    // Badge texts left to right.
    QStringList badgeTexts() const;
    // The texts as the row shows them in `width`: those that do not fit end in an ellipsis.
    QStringList shownBadgeTexts(double width) const;
    QString accessibilityLabel() const;
    bool drawsWarningBorder() const { return m_availability != WorkspaceAssetAvailability::available; }
    // The items of the actions menu (and the context menu), built for the current availability.
    QMenu* buildActionsMenu();
    // Opens the actions menu under the "More actions" button (not waiting for it to close).
    void popUpActions(const QPoint& globalPosition);

protected:
    void paintEvent(QPaintEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    QCoro::Task<void> runThumbnailTask();
    QCoro::Task<void> loadThumbnailImage(QString path, CancelToken run);

    WorkspaceAsset& m_asset;
    WorkspaceAssetBrowserView& m_browser;
    WorkspaceAssetAvailability m_availability = WorkspaceAssetAvailability::missing;
    QAbstractButton* m_main = nullptr;
    ThemeLabel* m_notes = nullptr;
    QAbstractButton* m_edit = nullptr;
    QAbstractButton* m_more = nullptr;
    QString m_thumbnailKey;
    CancelToken m_thumbnailRun;
    std::optional<QString> m_thumbnailPath;
    QImage m_thumbnailImage;
    bool m_thumbnailLoaded = false;
    CancelToken m_imageRun;
    TaskScope m_scope;
};

} // namespace mirefell
