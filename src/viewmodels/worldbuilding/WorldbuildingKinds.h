#pragma once
// The table that configures the one worldbuilding list screen for each of its ten kinds
// (species, languages, magic systems, cultures, religions, factions, regions, eras, technologies,
// lore): the record
// type and how to read it, its order, its search and filter menus, its row, its texts and its
// transfer adapter. Nothing here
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
    QString mark;          // a label after the subtitle ("Playable"), drawn with `markIcon` in `markColor`
    QString markIcon;
    QString markColor;
    bool scopeBadge = false; // the scope label as a tinted badge instead of a line of text
};

// One choice of the lore type filter.
struct WorldbuildingSubtype {
    int value = 0;
    QString title;
    QString color; // colour name
    QString icon{}; // symbol of a menu entry, if any
};

// A pull-down filter of the list (species: type and rarity; languages: family and status): its
// face reads `title` until an entry is chosen, then that entry's title.
struct WorldbuildingFilterMenu {
    QString objectName;
    QString title;
    QString allTitle;
    QString icon;
    std::function<int(const store::Record&)> value;
    std::vector<WorldbuildingSubtype> entries;
};

struct WorldbuildingKind {
    // name: collated, case ignored; scalar: NFC, then Unicode scalar values, case counts.
    enum class Order { store, name, rank, scalar };

    WorldbuildingCategory category = WorldbuildingCategory::magic;
    QString typeName; // the stored type, as a save reports it
    Order order = Order::store;

    QString title;
    QString emptyIcon;
    QString emptyTitle;
    QString emptyMessage;
    QString emptyButton;
    QString emptyAction; // the empty state's button when it differs from the add button
    // A page of its own (species, languages): the two colour names of its empty state's symbol
    // gradient, its button tinted with the kind's colour; empty: the lists' standard look.
    QStringList emptyGradient;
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

    // A search field when the placeholder is set: it keeps the records whose name, or else whose
    // second name (formal or native), contains the text, case ignored.
    QString searchPlaceholder;
    std::function<std::optional<QString>(const store::Record&)> secondName;
    std::vector<WorldbuildingFilterMenu> menus;
    // The scope as a "Show" pop-up instead of chips.
    bool scopePopup = false;
    // A screen of its own: a large title and a prominent "Add ..." button in the kind's colour
    // instead of the compact header with a plus.
    bool largeHeader = false;
    // The line under the chips that says what the chosen scope shows; none when empty.
    std::function<QString(story::SeriesContentFilter)> scopeContext;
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
