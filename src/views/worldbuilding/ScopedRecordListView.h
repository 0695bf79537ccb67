#pragma once
// The one list screen of the eight worldbuilding kinds, configured by the kind's table entry:
// the title and "+", the scope chips or "Show" pop-up (with a series in force) and the line that
// explains the scope, the batch bar, the search field and filter menus, the lore type chips, and
// the rows; an empty scope shows the kind's empty state in the list's place, under
// the chips, so the scope can be changed back. A click or Enter opens a record (its detail sheet
// when one is plugged in, else its edit form); the context menu offers "View / Edit", "Edit
// Details…", the moves and copies and "Delete"; Delete or Backspace asks to delete.

#include "viewmodels/worldbuilding/ScopedRecordListState.h"

#include <QAbstractListModel>
#include <QStringList>
#include <QStyledItemDelegate>
#include <QWidget>

#include <optional>
#include <vector>

class QComboBox;
class QFontMetricsF;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QListView;
class QStackedWidget;
class QAbstractButton;
class QToolButton;

namespace mirefell {

class FilterChip;
class ScopeTransferDialogs;
class WorldbuildingEmptyStateView;
class WorldbuildingFilterChip;
namespace store {
class ModelContext;
class Record;
}

class WorldbuildingRecordModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { IdRole = Qt::UserRole + 1 };
    WorldbuildingRecordModel(const ScopedRecordListState& state, QObject* parent = nullptr);
    void setRecords(const std::vector<store::Record*>& records);
    store::Record* recordAt(int row) const;
    int rowOf(const store::Record* record) const;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    const ScopedRecordListState& m_state;
    std::vector<store::Record*> m_records;
};

class WorldbuildingRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    WorldbuildingRowDelegate(ScopedRecordListState& state, WorldbuildingRecordModel& model, QObject* parent = nullptr);

    // How a kind's row draws its type tile and the bullet between its details: species on a
    // 40-point rounded square with the title-3 symbol, languages on a 36-point circle with the
    // body symbol, the others on a 32-point rounded square; magic, species and languages set
    // their bullet in the tertiary colour and the default font, 8 points from its neighbours.
    struct RowLook {
        int tileSide = 32;
        bool roundTile = false;
        int symbolSide = 0;
        bool plainBullet = false;
    };
    static RowLook look(WorldbuildingCategory category);
    // The content's inset from the row's rounded frame, above and below.
    static constexpr int contentInset = 6;
    // The rounded frame's inset from the list's cell (the room between two rows).
    static constexpr int frameInsetH = 6;
    static constexpr int frameInsetV = 3;

    // One text of a row's subtitle line, placed from `left`: a label (`label` its index) or the
    // "•" between two labels (`label` -1), each 8 points from its neighbours, elided at `right`.
    struct SubtitlePiece {
        QString text;
        int label = 0;
        double left = 0;
        double width = 0;
    };
    static std::vector<SubtitlePiece> subtitlePieces(const QStringList& labels, const QFontMetricsF& metrics,
                                                     double left, double right);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    ScopedRecordListState& m_state;
    WorldbuildingRecordModel& m_model;
};

class ScopedRecordListView : public QWidget {
    Q_OBJECT
public:
    ScopedRecordListView(store::ModelContext& context, WorldbuildingCategory category,
                         std::optional<QString> documentId, std::optional<QString> seriesId, QWidget* parent = nullptr);

    ScopedRecordListState& state() { return *m_state; }
    ScopeTransferDialogs& transferDialogs() { return *m_dialogs; }
    QListView* list() const { return m_list; }
    QAbstractButton* addButton() const { return m_add; }
    QWidget* batchBar() const { return m_batchBar; }
    WorldbuildingEmptyStateView* emptyState() const { return m_empty; }
    bool showsEmptyState() const;
    std::vector<FilterChip*> scopeChips() const { return m_scopeChips; }
    std::vector<WorldbuildingFilterChip*> typeChips() const { return m_typeChips; }
    // The search field and filter menus of the kinds that have them (null or empty otherwise).
    QLineEdit* searchField() const { return m_search; }
    std::vector<QToolButton*> filterMenus() const { return m_menus; }
    // The "Show" pop-up of the kinds that choose their scope there instead of with chips.
    QComboBox* scopePicker() const { return m_scopePicker; }
    QLabel* scopeContext() const { return m_scopeContext; }

    void showContextMenu(store::Record& record, const QPoint& globalPosition);
    void showAddForm();
    // The detail sheet when the kind has one, else the edit form.
    void openRecord(store::Record& record);
    void openEditForm(store::Record& record);
    void confirmDelete(store::Record& record);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refresh();
    void rebuildScopeChips();
    void rebuildTypeChips();
    void buildSearchRow(QLayout* column);
    void refreshMenuFaces();

    store::ModelContext& m_context;
    ScopedRecordListState* m_state;
    ScopeTransferDialogs* m_dialogs;
    WorldbuildingRecordModel* m_model;
    QListView* m_list;
    QAbstractButton* m_add;
    QWidget* m_scopeRow;
    QHBoxLayout* m_scopeLayout;
    QWidget* m_batchBar;
    QWidget* m_typeRow;
    QHBoxLayout* m_typeLayout;
    QStackedWidget* m_stack;
    WorldbuildingEmptyStateView* m_empty;
    std::vector<FilterChip*> m_scopeChips;
    std::vector<WorldbuildingFilterChip*> m_typeChips;
    std::vector<story::SeriesContentFilter> m_chipFilters;
    QStringList m_chipTitles;
    std::vector<int> m_chipTypes;
    QLineEdit* m_search = nullptr;
    std::vector<QToolButton*> m_menus;
    QComboBox* m_scopePicker = nullptr;
    QLabel* m_scopeContext = nullptr;
};

} // namespace mirefell
