#pragma once
// The version history screen: the revisions of one document kept on this device with their
// storage use, a selected revision's changes or full draft, and "Restore Version" after a
// confirmation. It reads no file itself; everything goes through the operations its host gives.

#include "services/library/VersionHistoryOperations.h"

#include <QWidget>

#include <functional>

class QComboBox;
class QLabel;
class QListWidget;
class QToolButton;
class QMessageBox;
class QPushButton;
class QStackedLayout;
class QButtonGroup;

namespace mirefell {

class VersionHistoryView : public QWidget {
    Q_OBJECT
public:
    enum class DisplayMode { changes, fullDraft };
    static QString displayModeRaw(DisplayMode mode)
    {
        return mode == DisplayMode::changes ? QStringLiteral("Changes") : QStringLiteral("Full Draft");
    }
    struct RestoreStatus {
        enum class Kind { warning, failed, saved } kind;
        QString text;
    };
    static constexpr qint64 storageLimitBytes = 33554432;
    static constexpr int splitLayoutMinimumWidth = 600;

    VersionHistoryView(std::optional<QString> savedText, VersionHistoryOperations operations, QWidget* parent = nullptr);

    // Reloads the list after the draft was saved (or changed to unsaved).
    void setSavedText(const std::optional<QString>& savedText);

    // Both start their work and return; the view's state (isLoading(), isRestoring(), status())
    // and stateChanged() tell when it is done.
    void reload(bool showLoading);
    void restoreVersion(const QString& revisionID);
    // Asks for confirmation of restoring `entry` (the "Restore Version" button).
    void requestRestore(const RevisionSnapshotStore::Entry& entry);

    const std::vector<RevisionSnapshotStore::Entry>& revisions() const { return m_revisions; }
    std::optional<QString> selection() const { return m_selection; }
    // The entry whose detail covers the list in the compact layout (below 600 points).
    std::optional<QString> compactSelection() const { return m_compactSelection; }
    bool usesSplitLayout() const { return width() >= splitLayoutMinimumWidth; }
    // The mode picker is a menu titled "Version View" at accessibility text sizes.
    bool usesMenuPicker() const;
    void select(const QString& revisionID);
    bool isLoading() const { return m_isLoading; }
    bool isRestoring() const { return m_isRestoring; }
    const std::optional<QString>& loadError() const { return m_loadError; }
    const std::optional<RestoreStatus>& status() const { return m_status; }
    std::optional<qint64> storageUsage() const { return m_storageUsage; }
    QString storageSummary() const;
    DisplayMode displayMode() const { return m_displayMode; }
    void setDisplayMode(DisplayMode mode);
    QMessageBox* confirmation() const { return m_confirmation; }
    QWidget* detail() const { return m_detail; }
    QListWidget* list() const { return m_list; }
    QToolButton* backButton() const { return m_backButton; }
    QWidget* unavailableState() const { return m_unavailable; }
    QWidget* modeButtons() const { return m_modeButtons; }
    QComboBox* modeMenu() const { return m_modeMenu; }
    QPushButton* restoreButton() const { return m_restoreButton; }
    // Why the shown version cannot be restored; visible only for a damaged version.
    QLabel* damagedNote() const { return m_damagedNote; }
    QLabel* footer() const { return m_footer; }
    // The divider above the storage summary; shown with it.
    QWidget* footerDivider() const { return m_footerDivider; }
    // The status banner: its text, and the symbol shown beside it ("" while none is).
    QLabel* bannerLabel() const { return m_banner; }
    const QString& bannerSymbol() const { return m_bannerSymbol; }
    // The banner's label took accessibility focus to announce a restore's outcome.
    bool statusFocused() const { return m_statusFocused; }

signals:
    void stateChanged();
    void closeRequested();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    // Escape leaves the history (closeRequested), as the host's own way back to writing does.
    void keyPressEvent(QKeyEvent* event) override;

private:
    // Loads the list and the storage use. Results reach the view through callbacks that run only
    // while the view lives, and only the newest load shows its list; `done` runs after the load
    // ends either way (not when the view is gone). No suspended frame outlives the view.
    void load(bool showLoading, std::function<void()> done);
    void finishLoad(const std::function<void()>& done);
    void refresh();
    void rebuildList();
    void rebuildDetail(bool force = false);
    // Shows the split or the compact layout for the current width and selections.
    void refreshLayout();
    void openCompactDetail(int row);
    // The entry whose detail is shown: the selection (split) or the compact selection.
    std::optional<QString> shownEntryID() const;
    const RevisionSnapshotStore::Entry* entry(const std::optional<QString>& id) const;
    void focusStatus();

    std::optional<QString> m_savedText;
    VersionHistoryOperations m_ops;
    std::vector<RevisionSnapshotStore::Entry> m_revisions;
    std::optional<qint64> m_storageUsage;
    DisplayMode m_displayMode = DisplayMode::changes;
    std::optional<QString> m_selection;
    std::optional<QString> m_compactSelection;
    bool m_statusFocused = false;
    bool m_bannerFocusPending = false;
    bool m_isLoading = true;
    bool m_isRestoring = false;
    std::optional<QString> m_loadError;
    std::optional<RestoreStatus> m_status;
    quint64 m_loadGeneration = 0;

    QWidget* m_bannerRow = nullptr;
    QWidget* m_bannerBusy = nullptr;
    QLabel* m_bannerIcon = nullptr;
    QLabel* m_banner = nullptr;
    QString m_bannerSymbol;
    QStackedLayout* m_content = nullptr;
    QWidget* m_loadingPage = nullptr;
    QWidget* m_errorPage = nullptr;
    QWidget* m_emptyPage = nullptr;
    QWidget* m_listPage = nullptr;
    QListWidget* m_list = nullptr;
    QWidget* m_listColumn = nullptr;
    QWidget* m_divider = nullptr;
    QWidget* m_detailColumn = nullptr;
    QToolButton* m_backButton = nullptr;
    QWidget* m_modeRow = nullptr;
    QWidget* m_modeButtons = nullptr;
    QWidget* m_modeMenuHost = nullptr;
    QComboBox* m_modeMenu = nullptr;
    QWidget* m_restoreRow = nullptr;
    QWidget* m_unavailable = nullptr;
    QWidget* m_detailHost = nullptr;
    QWidget* m_detail = nullptr;
    std::optional<QString> m_detailFor;
    QPushButton* m_restoreButton = nullptr;
    QLabel* m_damagedNote = nullptr;
    QButtonGroup* m_modeGroup = nullptr;
    QWidget* m_footerDivider = nullptr;
    QLabel* m_footer = nullptr;
    QMessageBox* m_confirmation = nullptr;
};

} // namespace mirefell
