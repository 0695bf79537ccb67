/*
 * Describes ten kinds of worldbuilding record as data, so that code for lists, filters and
 * transfers can work on plain store records without knowing their concrete types. buildKinds makes
 * one descriptor per category: kindOf supplies the readers that every kind shares, then the kind's
 * own block adds its texts, row content and extras such as menus or a rank. The table is built on
 * the first call of WorldbuildingKinds::of and kept for the life of the program, and callers get
 * references into it. Texts stored as strings are therefore translated once, at that first call,
 * while texts made inside callbacks are translated each time the callback runs.
 */
#include "viewmodels/worldbuilding/WorldbuildingKinds.h"

#include "models/worldbuilding/Culture.h"
#include "models/worldbuilding/Faction.h"
#include "models/worldbuilding/GeographicRegion.h"
#include "models/worldbuilding/HistoricalEra.h"
#include "models/worldbuilding/Language.h"
#include "models/worldbuilding/MagicSystem.h"
#include "models/worldbuilding/Religion.h"
#include "models/worldbuilding/Species.h"
#include "models/worldbuilding/Technology.h"
#include "models/worldbuilding/WorldLore.h"
#include "models/writing/WritingSeries.h"
#include "platform/store/ModelContext.h"

#include <QCoreApplication>

#include <map>
#include <type_traits>

namespace mirefell {

namespace {

// Looks up a text under one fixed translation context, which must match the context name in the
// translation files. Where no translation is found, Qt hands back the source text, so an
// untranslated string shows in English.
QString wbk(const char* text)
{
    return QCoreApplication::translate("mirefell::WorldbuildingKinds", text);
}

// What every kind reads the same way, for record type T.
template <class T>
WorldbuildingKind kindOf(WorldbuildingCategory category, WorldbuildingKind::Order order)
{
    // The callbacks set below take plain store records and cast them to T with static_cast, which
    // checks nothing at run time. A record may be handed only to the descriptor of its own kind: a
    // Culture goes to the cultures callbacks, never to those of factions.
    WorldbuildingKind kind;
    kind.category = category;
    kind.typeName = T::staticType().name();
    // The order is just recorded here. The two kinds created with Order::rank, geography and
    // history, also set kind.rank in their blocks; a new kind that uses this order should do the
    // same.
    kind.order = order;
    // Turns the typed fetch result into a list of base pointers. A fetch that fails gives an empty
    // list, so the caller can't tell a failure from a store that holds no records of the kind.
    kind.fetchAll = [](store::ModelContext& context) {
        std::vector<store::Record*> records;
        if (auto all = context.fetch<T>()) {
            records.reserve(all->size());
            for (T* r : *all)
                records.push_back(r);
        }
        return records;
    };
    // Lore is read by its title, the other kinds by their name. The choice is made with if
    // constexpr because the branch not taken is then not compiled for T, so a record type needs
    // just the accessor that is used for it; a plain if would demand both.
    kind.name = [](const store::Record& r) -> QString {
        if constexpr (std::is_same_v<T, WorldLore>)
            return static_cast<const T&>(r).title();
        else
            return static_cast<const T&>(r).name();
    };
    kind.documentId = [](const store::Record& r) { return static_cast<const T&>(r).documentId(); };
    // The id comes from the linked series record, not from a separately stored id. A record
    // without a linked series gives nullopt, which is how a caller tells it from one that belongs
    // to a series.
    kind.seriesId = [](const store::Record& r) -> std::optional<QString> {
        const WritingSeries* series = static_cast<const T&>(r).series();
        return series ? std::optional<QString>(series->id()) : std::nullopt;
    };
    // A factory, not an adapter: each call builds one for the context passed in, so the descriptor
    // keeps no context. Languages and the kinds listed at the end of buildKinds later wrap this
    // factory to change a setting on what it returns.
    kind.adapter = [](store::ModelContext& context) { return StoryTransferAdapters::worldbuilding<T>(context); };
    return kind;
}

// The transfer texts of a kind from its nouns.
struct Nouns {
    // The fields are filled by position in the blocks below, and they all have the same type.
    // Reordering them or inserting one in the middle would still compile but put texts in the
    // wrong places, so a new field belongs at the end, with a default.
    const char* bookPicker;
    const char* batchBookPicker;
    const char* batchOne;
    const char* batchMany;
    const char* batchActions;
    const char* batchActionsEmpty;
    const char* hint;
    const char* selectPrompt;
    const char* noCurrentBook;
    const char* emptySelection;
    // Both placeholders are needed: %1 takes the name of the existing entry, %2 the destination. A
    // translation may swap their order, since they are filled by number.
    const char* conflictOpening; // "A culture named \"%1\" already exists in %2. ..."
    // Each tail starts with its own full stop, so the text it is appended to must come without
    // one.
    const char* batchTail;
    // Null unless a kind gives a thirteenth text, which history alone does. The other kinds stop
    // after the twelfth and get this default.
    const char* batchNoCurrentBook = nullptr; // where a batch words it otherwise
};

// Translates a kind's nouns into the strings of the transfer controller. The argument is a
// temporary in each call below, so nothing in the result may refer to the struct itself; the
// string literals its pointers lead to do live on.
ScopeTransferController::Texts textsOf(const Nouns& n)
{
    ScopeTransferController::Texts t;
    t.bookPickerMessage = wbk(n.bookPicker);
    t.batchBookPickerMessage = wbk(n.batchBookPicker);
    t.batchActionsTitleOne = wbk(n.batchOne);
    t.batchActionsTitleMany = wbk(n.batchMany);
    t.batchActionsMessage = wbk(n.batchActions);
    t.batchActionsEmptyMessage = wbk(n.batchActionsEmpty);
    t.batchHint = wbk(n.hint);
    t.selectPrompt = wbk(n.selectPrompt);
    t.noCurrentBook = wbk(n.noCurrentBook);
    t.emptySelection = wbk(n.emptySelection);
    // The pointer is copied out so that the callback captures it and not the struct, which is gone
    // by the time the callback runs. The literal it points to lasts for the whole program.
    const char* opening = n.conflictOpening;
    t.conflictMessage = [opening](const QString& existing, const QString& destination) {
        // Both values go in through a single arg call, which replaces the two placeholders in one
        // pass. With two chained calls, an entry named "Plan %2" would have its own %2 replaced by
        // the destination.
        return wbk(opening).arg(existing, destination);
    };
    t.batchConflictTail = wbk(n.batchTail);
    // Assigned only when the kind words it differently; otherwise the value that Texts starts with
    // stays in place.
    if (n.batchNoCurrentBook)
        t.batchNoCurrentBook = wbk(n.batchNoCurrentBook);
    return t;
}

// Sets the heading, the texts of an empty list and the title of the delete question. The six
// strings are told apart by position alone, so their order in the calls below matters.
void setEmpty(WorldbuildingKind& kind, const char* title, const char* icon, const char* emptyTitle,
              const char* message, const char* button, const char* deleteTitle)
{
    kind.title = wbk(title);
    // The icon is a symbol identifier, not text for the reader, so it is converted as it stands
    // and doesn't go through translation.
    kind.emptyIcon = QString::fromLatin1(icon);
    kind.emptyTitle = wbk(emptyTitle);
    kind.emptyMessage = wbk(message);
    kind.emptyButton = wbk(button);
    kind.deleteTitle = wbk(deleteTitle);
}

// Starts a row from the enum value that types the record: the icon follows from that value through
// symbolName. Tint and scope colour are separate arguments because factions and lore colour the
// icon by type but keep one fixed colour for the scope. Fields not set here keep their defaults,
// and the kind's callback may fill them afterwards.
template <class E>
WorldbuildingRowContent typedRow(E type, const QString& tint, QStringList subtitle, const QString& scopeColor)
{
    WorldbuildingRowContent row;
    row.icon = symbolName(type);
    row.tint = tint;
    // The list was taken by value, so it can be moved into the row without a second copy.
    row.subtitle = std::move(subtitle);
    row.scopeColor = scopeColor;
    return row;
}

// A filter menu over the cases of E, in declaration order.
template <class E>
WorldbuildingFilterMenu menuOf(const char* objectName, const char* title, const char* allTitle, const char* icon,
                               bool entryIcons, std::function<E(const store::Record&)> read)
{
    // Entries and records meet as integers: the menu stores each case as int, and its value
    // callback gives the record's case as int. The two conversions must stay alike, or a chosen
    // entry would match no record.
    WorldbuildingFilterMenu menu;
    menu.objectName = QString::fromLatin1(objectName);
    menu.title = wbk(title);
    menu.allTitle = wbk(allTitle);
    menu.icon = QString::fromLatin1(icon);
    // The reader is captured by value because the callback outlives this function, living on in
    // the descriptor.
    menu.value = [read](const store::Record& r) { return int(read(r)); };
    // Entries follow the order of allCases. With entryIcons false the icon string stays empty, as
    // for the rarity and status menus, while the type and family menus show a symbol beside each
    // entry.
    for (E value : allCases<E>())
        menu.entries.push_back({int(value), displayName(value), QString(), entryIcons ? symbolName(value) : QString()});
    return menu;
}

// Each kind is built in a block of its own, so the name k can be reused and a kind can be changed
// without touching its neighbours. The closing loop alters descriptors already in the map, so it
// has to come after the blocks.
std::map<WorldbuildingCategory, WorldbuildingKind> buildKinds()
{
    std::map<WorldbuildingCategory, WorldbuildingKind> kinds;
    // Row callbacks capture these names by value. A capture by reference would dangle, since the
    // callbacks are stored in the map and run long after this function has returned.
    const QString purple = QStringLiteral("purple"), blue = QStringLiteral("blue"), yellow = QStringLiteral("yellow"),
                  red = QStringLiteral("red"), green = QStringLiteral("green"), gray = QStringLiteral("gray"),
                  teal = QStringLiteral("teal");

    {
        auto k = kindOf<Species>(WorldbuildingCategory::species, WorldbuildingKind::Order::scalar);
        setEmpty(k, "Species & Races", "pawprint.fill", "No Species Yet",
                 "Create unique species with biology, society, and abilities for your world.", "Add Species",
                 "Delete Species?");
        k.emptyAction = wbk("Create First Species");
        k.emptyGradient = {QStringLiteral("brown"), QStringLiteral("orange")};
        // The titles for one and for many are the same because "species" has the same plural. Both
        // must still be given, as leaving one out would shift every later text by one field.
        k.transferTexts = textsOf({"Choose which book should receive this species entry.",
                                   "Choose which book should receive the selected species entries.",
                                   "Transfer Selected Species", "Transfer Selected Species",
                                   "Choose where the selected species entries should be copied or moved.",
                                   "Select only species entries that share the same source scope so they can move together.",
                                   "", // the species bar offers Select Multiple alone, with no hint before it
                                   "Select species entries to batch transfer",
                                   "Open a book in the series to send species into a specific manuscript.",
                                   "Select at least one species entry to transfer.",
                                   "A species named \"%1\" already exists in %2. You can keep the existing entry or continue with a duplicate.",
                                   ". You can keep the existing species entries for those conflicts or continue with duplicates."});
        const QString brown = QStringLiteral("brown");
        k.row = [brown](const store::Record& r) {
            const auto& sp = static_cast<const Species&>(r);
            auto row = typedRow(sp.type(), brown, {displayName(sp.type()), displayName(sp.rarity())}, brown);
            row.subtitleTint = brown;
            // Only playable species get a mark. For the others the three mark fields keep their
            // defaults, so the row carries no text, icon or colour for it.
            if (sp.isPlayable()) {
                row.mark = wbk("Playable");
                row.markIcon = QStringLiteral("checkmark.circle.fill");
                row.markColor = QStringLiteral("green");
            }
            row.scopeBadge = true;
            return row;
        };
        k.searchPlaceholder = wbk("Search species...");
        // A second name beside the one read by kind.name: the formal name here, the native name
        // for languages. The other kinds leave this at its default.
        k.secondName = [](const store::Record& r) { return static_cast<const Species&>(r).formalName(); };
        // The enum is named explicitly because it can't be deduced from a lambda passed where a
        // std::function is expected. Menus are kept in the order they are added, here type before
        // rarity.
        k.menus.push_back(menuOf<SpeciesType>("typeFilter", "Type", "All Types", "square.grid.2x2", true,
                                              [](const store::Record& r) { return static_cast<const Species&>(r).type(); }));
        k.menus.push_back(menuOf<SpeciesRarity>("rarityFilter", "Rarity", "All Rarities", "star", false,
                                                [](const store::Record& r) { return static_cast<const Species&>(r).rarity(); }));
        // Species is the one kind that sets scopePopup. Languages shares its large header but
        // supplies a scopeContext text instead.
        k.scopePopup = true;
        k.largeHeader = true;
        // The move is only a cast until the map builds its entry, and the entry's key is made
        // before its value, so reading k.category in the same call is fine. If the category is
        // already in the map, emplace keeps the first descriptor and drops this one without
        // notice, so each category may have just one block.
        kinds.emplace(k.category, std::move(k));
    }
    {
        auto k = kindOf<Language>(WorldbuildingCategory::languages, WorldbuildingKind::Order::scalar);
        setEmpty(k, "Languages", "textformat", "No Languages Yet",
                 "Create languages with naming conventions, common phrases, and grammar rules for your world.",
                 "Add Language", "Delete Language?");
        k.emptyAction = wbk("Create First Language");
        k.emptyGradient = {QStringLiteral("cyan"), QStringLiteral("blue")};
        k.largeHeader = true;
        k.transferTexts = textsOf({"Choose which book should receive this language entry.",
                                   "Choose which book should receive the selected language entries.",
                                   "Transfer Selected Language", "Transfer Selected Languages",
                                   "Choose where the selected language entries should be copied or moved.",
                                   "Select only language entries that share the same source scope so they can move together.",
                                   "Need to move several language entries at once? Select multiple rows and transfer them together.",
                                   "Select language entries to batch transfer",
                                   "Open a book in the series to send languages into a specific manuscript.",
                                   "Select at least one language entry to transfer.",
                                   "A language named \"%1\" already exists in %2. You can keep the existing entry or continue with a duplicate.",
                                   ". You can keep the existing language entries for those conflicts or continue with duplicates."});
        // The book pickers offer every book of the series by title; one without a document id
        // is refused by the transfer service with its own message.
        k.adapter = [make = k.adapter](store::ModelContext& context) {
            // The factory from kindOf was copied into the capture before k.adapter was
            // overwritten, so this calls the earlier factory and not itself. The flag is set on
            // every new adapter, because none is kept between calls.
            auto adapter = make(context);
            adapter.pickersListEveryBook = true;
            return adapter;
        };
        const QString cyan = QStringLiteral("cyan");
        k.row = [cyan](const store::Record& r) {
            const auto& l = static_cast<const Language&>(r);
            auto row = typedRow(l.family(), cyan, {displayName(l.family()), displayName(l.status())}, cyan);
            // The family in the kind's colour; the scope as a badge wherever a series is in force.
            row.subtitleTint = cyan;
            row.scopeBadge = true;
            return row;
        };
        k.searchPlaceholder = wbk("Search languages...");
        k.secondName = [](const store::Record& r) { return static_cast<const Language&>(r).nativeName(); };
        k.menus.push_back(menuOf<LanguageFamily>("familyFilter", "Family", "All Families", "folder", true,
                                                 [](const store::Record& r) { return static_cast<const Language&>(r).family(); }));
        k.menus.push_back(menuOf<LanguageStatus>("statusFilter", "Status", "All Statuses", "circle.fill", false,
                                                 [](const store::Record& r) { return static_cast<const Language&>(r).status(); }));
        // Gives the sentence that explains which languages are listed and whom a change affects.
        // It is translated on each call, unlike the fixed texts of the descriptor.
        k.scopeContext = [](story::SeriesContentFilter filter) {
            switch (filter) {
            case story::SeriesContentFilter::shared:
                return wbk("Showing series bible languages only. Changes here affect every book in the series.");
            case story::SeriesContentFilter::thisBook:
                return wbk("Showing languages saved only to this book. These entries do not update the series bible.");
            // Leaves the switch for the text below it, which thus serves the combined view and
            // would also serve any value outside the listed cases. The case is spelled out, with
            // no default, so that a compiler can warn when a filter is added and not handled.
            case story::SeriesContentFilter::combined: break;
            }
            return wbk("Showing both series bible languages and this book's local languages. Each row is labeled with its scope.");
        };
        kinds.emplace(k.category, std::move(k));
    }
    {
        auto k = kindOf<MagicSystem>(WorldbuildingCategory::magic, WorldbuildingKind::Order::store);
        setEmpty(k, "Magic Systems", "wand.and.stars", "No Magic Systems",
                 "Create your first magic system to define the supernatural forces in your world.",
                 "Add Magic System", "Delete Magic System?");
        k.transferTexts = textsOf({"Choose which book should receive this magic system.",
                                   "Choose which book should receive the selected magic systems.",
                                   "Transfer Selected Magic System", "Transfer Selected Magic Systems",
                                   "Choose where the selected magic systems should be copied or moved.",
                                   "Select only magic systems that share the same source scope so they can move together.",
                                   "Need to move several magic systems at once? Select multiple rows and transfer them together.",
                                   "Select magic systems to batch transfer",
                                   "Open a book in the series to send magic systems into a specific manuscript.",
                                   "Select at least one magic system to transfer.",
                                   "A magic system named \"%1\" already exists in %2. You can keep the existing entry or continue with a duplicate.",
                                   ". You can keep the existing magic systems for those conflicts or continue with duplicates."});
        k.row = [purple](const store::Record& r) {
            const auto& m = static_cast<const MagicSystem&>(r);
            auto row = typedRow(m.sourceType(), purple, {displayName(m.sourceType()), displayName(m.rarity())}, purple);
            row.subtitleTint = purple;
            return row;
        };
        kinds.emplace(k.category, std::move(k));
    }
    {
        auto k = kindOf<Culture>(WorldbuildingCategory::cultures, WorldbuildingKind::Order::name);
        setEmpty(k, "Cultures", "person.3.fill", "No Cultures",
                 "Define the cultures, societies, and traditions that shape your world.", "Add Culture",
                 "Delete Culture?");
        k.transferTexts = textsOf({"Choose which book should receive this culture entry.",
                                   "Choose which book should receive the selected culture entries.",
                                   "Transfer Selected Culture", "Transfer Selected Cultures",
                                   "Choose where the selected culture entries should be copied or moved.",
                                   "Select only culture entries that share the same source scope so they can move together.",
                                   "Need to move several culture entries at once? Select multiple rows and transfer them together.",
                                   "Select cultures to batch transfer",
                                   "Open a book in the series to send cultures into a specific manuscript.",
                                   "Select at least one culture entry to transfer.",
                                   "A culture named \"%1\" already exists in %2. You can keep the existing entry or continue with a duplicate.",
                                   ". You can keep the existing culture entries for those conflicts or continue with duplicates."});
        k.row = [blue](const store::Record& r) {
            const auto& c = static_cast<const Culture&>(r);
            return typedRow(c.governmentType(), blue, {displayName(c.governmentType())}, blue);
        };
        kinds.emplace(k.category, std::move(k));
    }
    {
        auto k = kindOf<Religion>(WorldbuildingCategory::religions, WorldbuildingKind::Order::store);
        setEmpty(k, "Religions", "sun.max.fill", "No Religions",
                 "Create religions and belief systems that influence your world's cultures.", "Add Religion",
                 "Delete Religion?");
        k.transferTexts = textsOf({"Choose which book should receive this religion entry.",
                                   "Choose which book should receive the selected religion entries.",
                                   "Transfer Selected Religion", "Transfer Selected Religions",
                                   "Choose where the selected religion entries should be copied or moved.",
                                   "Select only religion entries that share the same source scope so they can move together.",
                                   "Need to move several religion entries at once? Select multiple rows and transfer them together.",
                                   "Select religions to batch transfer",
                                   "Open a book in the series to send religions into a specific manuscript.",
                                   "Select at least one religion entry to transfer.",
                                   "A religion named \"%1\" already exists in %2. You can keep the existing entry or continue with a duplicate.",
                                   ". You can keep the existing religion entries for those conflicts or continue with duplicates."});
        k.row = [yellow](const store::Record& r) {
            const auto& c = static_cast<const Religion&>(r);
            return typedRow(c.religionType(), yellow, {displayName(c.religionType())}, yellow);
        };
        kinds.emplace(k.category, std::move(k));
    }
    {
        auto k = kindOf<Faction>(WorldbuildingCategory::factions, WorldbuildingKind::Order::name);
        setEmpty(k, "Factions", "flag.fill", "No Factions",
                 "Create factions, guilds, and political groups that vie for power.", "Add Faction",
                 "Delete Faction?");
        k.transferTexts = textsOf({"Choose which book should receive this faction entry.",
                                   "Choose which book should receive the selected faction entries.",
                                   "Transfer Selected Faction", "Transfer Selected Factions",
                                   "Choose where the selected faction entries should be copied or moved.",
                                   "Select only faction entries that share the same source scope so they can move together.",
                                   "Need to move several faction entries at once? Select multiple rows and transfer them together.",
                                   "Select factions to batch transfer",
                                   "Open a book in the series to send factions into a specific manuscript.",
                                   "Select at least one faction entry to transfer.",
                                   "A faction named \"%1\" already exists in %2. You can keep the existing entry or continue with a duplicate.",
                                   ". You can keep the existing faction entries for those conflicts or continue with duplicates."});
        // The icon's colour depends on the faction type, while the scope stays red whatever the
        // type is. Two factions of different types can thus differ in tint and still share a scope
        // colour.
        k.row = [red](const store::Record& r) {
            const auto& f = static_cast<const Faction&>(r);
            return typedRow(f.factionType(), storyColorName(colorName(f.factionType())),
                            {displayName(f.factionType()), displayName(f.status())}, red);
        };
        kinds.emplace(k.category, std::move(k));
    }
    {
        auto k = kindOf<GeographicRegion>(WorldbuildingCategory::geography, WorldbuildingKind::Order::rank);
        setEmpty(k, "Geography", "map.fill", "No Regions",
                 "Map out the lands, kingdoms, and places that make up your world.", "Add Region", "Delete Region?");
        k.transferTexts = textsOf({"Choose which book should receive this region entry.",
                                   "Choose which book should receive the selected region entries.",
                                   "Transfer Selected Region", "Transfer Selected Regions",
                                   "Choose where the selected region entries should be copied or moved.",
                                   "Select only region entries that share the same source scope so they can move together.",
                                   "Need to move several region entries at once? Select multiple rows and transfer them together.",
                                   "Select regions to batch transfer",
                                   "Open a book in the series to send regions into a specific manuscript.",
                                   "Select at least one region entry to transfer.",
                                   "A region named \"%1\" already exists in %2. You can keep the existing entry or continue with a duplicate.",
                                   ". You can keep the existing region entries for those conflicts or continue with duplicates."});
        // Takes the stored type text, not the typed value, because regionRank does its own reading
        // of that text. The result is widened to qint64, so that a kind whose rank is a stored
        // number, as with eras, can use the same callback type.
        k.rank = [](const store::Record& r) {
            return qint64(WorldbuildingKinds::regionRank(static_cast<const GeographicRegion&>(r).regionTypeRaw()));
        };
        k.row = [green](const store::Record& r) {
            const auto& g = static_cast<const GeographicRegion&>(r);
            return typedRow(g.regionType(), green, {displayName(g.regionType()), displayName(g.climateType())}, green);
        };
        kinds.emplace(k.category, std::move(k));
    }
    {
        auto k = kindOf<HistoricalEra>(WorldbuildingCategory::history, WorldbuildingKind::Order::rank);
        setEmpty(k, "Historical Eras", "clock.arrow.circlepath", "No Historical Eras",
                 "Chronicle the ages and time periods that shaped your world.", "Add Era", "Delete Era?");
        // Thirteen texts instead of twelve: the last replaces the batch wording for a screen with
        // no current book. The single transfer says "historical eras" there, the batch says
        // "eras".
        k.transferTexts = textsOf({"Choose which book should receive this era entry.",
                                   "Choose which book should receive the selected era entries.",
                                   "Transfer Selected Era", "Transfer Selected Eras",
                                   "Choose where the selected historical eras should be copied or moved.",
                                   "Select only historical eras that share the same source scope so they can move together.",
                                   "Need to move several historical eras at once? Select multiple rows and transfer them together.",
                                   "Select eras to batch transfer",
                                   "Open a book in the series to send historical eras into a specific manuscript.",
                                   "Select at least one era entry to transfer.",
                                   "A historical era named \"%1\" already exists in %2. You can keep the existing entry or continue with a duplicate.",
                                   ". You can keep the existing historical eras for those conflicts or continue with duplicates.",
                                   "Open a book in the series to send eras into a specific manuscript."});
        // The rank is the era's own timeline number, unlike that of regions, which is worked out
        // from their type. Nothing here keeps two eras from having the same number.
        k.rank = [](const store::Record& r) { return static_cast<const HistoricalEra&>(r).timelineOrder(); };
        k.row = [](const store::Record& r) {
            const auto& e = static_cast<const HistoricalEra&>(r);
            // One colour, chosen by the era's type, serves as both tint and scope colour. That is
            // why this callback captures no fixed colour, as the other kinds do.
            const QString color = storyColorName(colorName(e.eraType()));
            QStringList subtitle{displayName(e.eraType())};
            // Both dates are tested before either is dereferenced. An era with just a start or
            // just an end shows its type alone, not half a span.
            if (e.startDate() && e.endDate())
                subtitle << wbk("%1 - %2").arg(*e.startDate(), *e.endDate());
            auto row = typedRow(e.eraType(), color, subtitle, color);
            if (e.isCurrentEra())
                row.badge = wbk("Current");
            return row;
        };
        kinds.emplace(k.category, std::move(k));
    }
    {
        auto k = kindOf<Technology>(WorldbuildingCategory::technology, WorldbuildingKind::Order::store);
        setEmpty(k, "Technology", "gearshape.2.fill", "No Technology",
                 "Define the technological advancements and inventions in your world.", "Add Technology",
                 "Delete Technology?");
        // As with species, one title serves for one entry and for many, since "technology" is not
        // put in the plural here.
        k.transferTexts = textsOf({"Choose which book should receive this technology entry.",
                                   "Choose which book should receive the selected technology entries.",
                                   "Transfer Selected Technology", "Transfer Selected Technology",
                                   "Choose where the selected technology entries should be copied or moved.",
                                   "Select only technology entries that share the same source scope so they can move together.",
                                   "Need to move several technology entries at once? Select multiple rows and transfer them together.",
                                   "Select technology entries to batch transfer",
                                   "Open a book in the series to send technology entries into a specific manuscript.",
                                   "Select at least one technology entry to transfer.",
                                   "A technology entry named \"%1\" already exists in %2. You can keep the existing entry or continue with a duplicate.",
                                   ". You can keep the existing technology entries for those conflicts or continue with duplicates."});
        // The icon comes from the category, yet the subtitle opens with the level. In the other
        // kinds with a two-part subtitle, the value that gives the icon comes first.
        k.row = [gray](const store::Record& r) {
            const auto& t = static_cast<const Technology&>(r);
            return typedRow(t.category(), gray, {displayName(t.level()), displayName(t.category())}, gray);
        };
        kinds.emplace(k.category, std::move(k));
    }
    {
        auto k = kindOf<WorldLore>(WorldbuildingCategory::lore, WorldbuildingKind::Order::store);
        setEmpty(k, "Lore Library", "book.fill", "No Lore",
                 "Collect the legends, myths, and knowledge that enrich your world.", "Add Lore", "Delete Lore?");
        k.transferTexts = textsOf({"Choose which book should receive this lore entry.",
                                   "Choose which book should receive the selected lore entries.",
                                   "Transfer Selected Lore Entry", "Transfer Selected Lore Entries",
                                   "Choose where the selected lore entries should be copied or moved.",
                                   "Select only lore entries that share the same source scope so they can move together.",
                                   "Need to move several lore entries at once? Select multiple rows and transfer them together.",
                                   "Select lore entries to batch transfer",
                                   "Open a book in the series to send lore into a specific manuscript.",
                                   "Select at least one lore entry to transfer.",
                                   "A lore entry titled \"%1\" already exists in %2. You can keep the existing entry or continue with a duplicate.",
                                   ". You can keep the existing lore entries for those conflicts or continue with duplicates."});
        k.row = [teal](const store::Record& r) {
            const auto& l = static_cast<const WorldLore&>(r);
            auto row = typedRow(l.loreType(), storyColorName(colorName(l.loreType())),
                                {displayName(l.loreType()), displayName(l.veracity())}, teal);
            // Set from the record's plot relevance on every call, so a row made after an edit
            // shows the new state. Lore is the one kind that sets the star.
            row.star = l.isPlotRelevant();
            return row;
        };
        // Gives the record's lore type as an integer, to be matched against the subtypes added
        // next. Both sides convert the same enum, so they agree even if its values are renumbered.
        k.subtype = [](const store::Record& r) { return int(static_cast<const WorldLore&>(r).loreType()); };
        for (LoreType type : allCases<LoreType>())
            k.subtypes.push_back({int(type), displayName(type), storyColorName(colorName(type))});
        kinds.emplace(k.category, std::move(k));
    }
    // These lists offer the series bible wherever a series id is in force, even one whose series
    // record is gone: the move then reports that the series could not be resolved.
    for (WorldbuildingCategory category :
         {WorldbuildingCategory::cultures, WorldbuildingCategory::religions, WorldbuildingCategory::factions,
          WorldbuildingCategory::geography, WorldbuildingCategory::history, WorldbuildingCategory::technology,
          WorldbuildingCategory::lore}) {
        // A reference into the map, so the change below reaches the stored descriptor and not a
        // copy. at() throws if a listed category has no block above, so a kind removed there must
        // be removed from this list too. Species, languages and magic are not listed and keep
        // their adapters unchanged.
        WorldbuildingKind& kind = kinds.at(category);
        // The present factory is copied into the new one before it is replaced. Capturing the
        // reference instead would make the factory call itself without end.
        kind.adapter = [make = kind.adapter](store::ModelContext& context) {
            auto adapter = make(context);
            adapter.offersBibleOnSeriesIdAlone = true;
            return adapter;
        };
    }
    return kinds;
}

} // namespace

// Finds the descriptor of a category. The reference stays valid until the program ends, because
// the table is never changed after it is built.
const WorldbuildingKind& WorldbuildingKinds::of(WorldbuildingCategory category)
{
    // Built on the first call, and only once even if several threads arrive together, as C++
    // guarantees for a local static. Translators must be installed before that call: a later
    // change of language doesn't reach the stored texts.
    static const std::map<WorldbuildingCategory, WorldbuildingKind> kinds = buildKinds();
    const auto found = kinds.find(category);
    // A category without an entry gets the first descriptor in the map, the one with the lowest
    // enum value, so the result is always a valid reference. Its callbacks expect records of that
    // first kind; a caller that may ask for other categories should compare the descriptor's
    // category with the one it asked for.
    return found != kinds.end() ? found->second : kinds.begin()->second;
}

// Orders regions roughly from the largest to the smallest. In ascending order a continent (1)
// comes before a kingdom (3), which comes before a village (8). Types with equal ranks, such as
// continent and ocean, are not told apart here, so the code that sorts by rank has to settle such
// ties.
int WorldbuildingKinds::regionRank(const QString& regionTypeRaw)
{
    // Country is the fallback passed to rawOr, and its rank is 3, the same as the value returned
    // after the switch. The two should change together.
    switch (rawOr(regionTypeRaw, RegionType::country)) {
    case RegionType::plane: return 0;
    case RegionType::continent:
    case RegionType::ocean: return 1;
    case RegionType::empire: return 2;
    case RegionType::country:
    case RegionType::kingdom: return 3;
    case RegionType::province: return 4;
    // Natural features and islands share one rank between province (4) and city (6), so they stand
    // after the political divisions and before the settlements.
    case RegionType::wilderness:
    case RegionType::island:
    case RegionType::mountain:
    case RegionType::forest:
    case RegionType::desert: return 5;
    case RegionType::city: return 6;
    case RegionType::town: return 7;
    case RegionType::village: return 8;
    case RegionType::district: return 9;
    case RegionType::other: return 10;
    }
    // Reached only by a value outside the listed cases, and it keeps the function from ending
    // without a result. A type added to the enum needs a case above, or it will rank with the
    // countries.
    return 3;
}

// The name is put in after translation, so a translator can place %1 anywhere in the sentence. The
// inserted text isn't scanned again, so a name that itself contains %1 appears as written.
QString WorldbuildingKinds::deleteMessage(const QString& name)
{
    return wbk("This will permanently delete \"%1\" and all associated data.").arg(name);
}

// Translated on each call, like the message above, so both follow the language in use when the
// question is shown, whereas the stored deleteTitle keeps the language of the first lookup.
QString WorldbuildingKinds::deleteButtonTitle(const QString& name)
{
    return wbk("Delete %1").arg(name);
}

} // namespace mirefell
