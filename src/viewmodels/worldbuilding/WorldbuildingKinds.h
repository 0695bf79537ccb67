#pragma once
// The table that configures the one worldbuilding list screen for each of its eight kinds
// (magic systems, cultures, religions, factions, regions, eras, technologies, lore): the record
// type and how to read it, its order, its row, its texts and its transfer adapter. Nothing here
// knows a widget; the views read colours by name.

#include "viewmodels/story/ScopeTransferController.h"
#include "viewmodels/worldbuilding/WorldbuildingCategory.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace mirefell {
namespace store {
class ModelContext;
class Record;
}

// What a row shows of its record.
struct WorldbuildingRowContent {
    QString icon;          // the type's symbol
    QString tint;          // colour name of the icon and its tile
    QStringList subtitle;  // one or two labels, joined by a bullet
    QString subtitleTint;  // colour name of the first label (the magic's source), else the secondary colour
    QString scopeColor;    // colour name of the scope label when the record has a series
    QString badge;         // "Current" for the era in force, else empty
    bool star = false;     // lore that matters to the plot
};

// One choice of the lore type filter.
struct WorldbuildingSubtype {
    int value = 0;
    QString title;
    QString color; // colour name
};

struct WorldbuildingKind {
    enum class Order { store, name, rank };

    WorldbuildingCategory category = WorldbuildingCategory::magic;
    QString typeName; // the stored type, as a save reports it
    Order order = Order::store;

    QString title;
    QString emptyIcon;
    QString emptyTitle;
    QString emptyMessage;
    QString emptyButton;
    QString deleteTitle;
    ScopeTransferController::Texts transferTexts;

    std::function<std::vector<store::Record*>(store::ModelContext&)> fetchAll;
    // The record's name (lore: its title).
    std::function<QString(const store::Record&)> name;
    std::function<std::optional<QString>(const store::Record&)> documentId;
    std::function<std::optional<QString>(const store::Record&)> seriesId;
    std::function<ScopeTransferController::RecordAdapter(store::ModelContext&)> adapter;
    // Order::rank: region kind rank or the era's timeline order, ascending.
    std::function<qint64(const store::Record&)> rank;
    std::function<WorldbuildingRowContent(const store::Record&)> row;
    // Lore only: the type a record counts under, and every type in declaration order.
    std::function<int(const store::Record&)> subtype;
    std::vector<WorldbuildingSubtype> subtypes;
};

namespace WorldbuildingKinds {
// The kind of a listed category (magic ... lore).
const WorldbuildingKind& of(WorldbuildingCategory category);
// The rank of a region's kind: planes first, `other` last; unknown kinds read as countries.
int regionRank(const QString& regionTypeRaw);
// "This will permanently delete "Name" and all associated data."
QString deleteMessage(const QString& name);
QString deleteButtonTitle(const QString& name);
} // namespace WorldbuildingKinds

} // namespace mirefell
