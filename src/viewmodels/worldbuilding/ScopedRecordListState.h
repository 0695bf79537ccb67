#pragma once
// One worldbuilding list screen without its widgets, configured by its kind's table entry: the
// records of the kind that the scope chip admits (re-read when a save touches the kind, the
// books or the series, and after each transfer), put in the kind's order (store, collated name,
// region rank or timeline order), narrowed by the lore type where the kind has one; the rows'
// scope labels, the scope a new record starts in, and the delete that takes the worldbuilding
// connections ending at the record along in the same save.

#include "viewmodels/story/StoryListState.h"
#include "viewmodels/worldbuilding/WorldbuildingKinds.h"

#include <QCollatorSortKey>
#include <QString>

#include <optional>
#include <vector>

namespace mirefell {
namespace store {
class ModelContext;
class Record;
struct SavedChanges;
}

class ScopedRecordListState : public StoryListState {
    Q_OBJECT
public:
    ScopedRecordListState(store::ModelContext& context, const WorldbuildingKind& kind,
                          std::optional<QString> documentId, std::optional<QString> seriesId,
                          QObject* parent = nullptr);

    const WorldbuildingKind& kind() const { return m_kind; }

    void setSelectedScope(Filter filter);
    // The chips and the batch bar need a series id in force.
    bool showsScopeChips() const { return m_scope.currentSeriesId().has_value(); }
    bool showsBatchBar() const { return showsScopeChips() && !m_displayed.empty(); }

    // The records the scope admits (the empty state shows when there are none).
    const std::vector<store::Record*>& scopedRecords() const { return m_scoped; }
    // Those, narrowed by the lore type and in the kind's order: the rows.
    const std::vector<store::Record*>& displayed() const { return m_displayed; }
    store::Record* record(const QString& id) const;

    // The lore type filter: none is "All". A type with no entry left in scope stays chosen (the
    // list is then empty under the chips); only the chips change it.
    std::optional<int> selectedSubtype() const { return m_subtype; }
    void setSelectedSubtype(std::optional<int> subtype);
    // The types with at least one entry in scope, in declaration order.
    std::vector<WorldbuildingSubtype> presentSubtypes() const;

    // The choice of the kind's filter menu `menu` (its entry's value); none is "All".
    std::optional<int> menuValue(std::size_t menu) const;
    void setMenuValue(std::size_t menu, std::optional<int> value);

    // "Series Bible" for a record of the series in force's bible; a book's title in a series
    // window; "This Book" while a series is in force, else "This Document" (a record of some
    // series' bible included).
    QString scopeLabel(const store::Record& record) const;
    // Whether the row shows that label: always for a series record, never for "This Book" or
    // "This Document" of a record without one.
    bool showsScopeLabel(const store::Record& record) const;
    story::SeriesCreationScope defaultCreationScope() const { return m_scope.defaultCreationScope(m_filter); }

    // Deletes the record alone (connections that name it stay, as they were) and saves; on
    // failure the record comes back and the error text is returned.
    std::optional<QString> deleteRecord(store::Record& record);
    QString deleteMessage(const store::Record& record) const;
    QString deleteButtonTitle(const store::Record& record) const;

    void reload() override;

private:
    struct Row {
        store::Record* record;
        std::optional<QString> documentId;
        std::optional<QString> seriesId;
        qint64 rank = 0;
        int subtype = 0;
        int nameOrder = 0; // position by collated or scalar name
        std::vector<int> menuValues{};
    };
    void refilter() override;
    void storeSaved(const store::SavedChanges& changes);

    const WorldbuildingKind& m_kind;
    std::vector<Row> m_rows;
    std::vector<store::Record*> m_scoped;
    std::vector<store::Record*> m_displayed;
    std::optional<int> m_subtype;
    std::vector<std::optional<int>> m_menuValues;
};

} // namespace mirefell
