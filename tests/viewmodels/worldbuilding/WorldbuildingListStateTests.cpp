// The worldbuilding list screens without their widgets, as tables over the kind table: which
// records each scope chip admits and how their rows are labelled, each kind's order, the lore
// type filter, the delete (the record alone, the connections that end at it stay, and a failed
// save brings it back), the kinds' texts, and moving a batch with a name conflict. Also the
// window's counts and the world settings its overview heads with.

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
#include "models/worldbuilding/WorldSetting.h"
#include "models/worldbuilding/WorldbuildingConnection.h"
#include "models/writing/Manuscript.h"
#include "models/writing/WritingSeries.h"
#include "support/StoreFile.h"
#include "viewmodels/worldbuilding/ScopedRecordListState.h"
#include "viewmodels/worldbuilding/WorldbuildingDashboardState.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace mirefell;

namespace worldbuilding_list_state_tests {

using Filter = story::SeriesContentFilter;
using Kind = ScopeTransferController::DestinationKind;
using Mode = ScopeTransferController::Mode;
using Resolution = ScopeTransferController::Resolution;
using Category = WorldbuildingCategory;

// Builds a record of one model type and puts it in a scope by setting both scope fields: a
// document id for a book's own record, a series for a bible record, neither for an unscoped one.
// The base pointer it returns lets createRecord hand back ten different types alike. Nothing is
// saved here; the caller saves once its records are set up.
template <class T>
store::Record* createIn(store::ModelContext& context, const QString& name, std::optional<QString> documentId,
                        WritingSeries* series)
{
    auto* record = context.create<T>(name);
    record->documentId = documentId;
    record->series = series;
    return record;
}

// Turns a category into the matching model type at run time, so that a test can loop over the
// kinds. A category without a case here yields nullptr, which most callers use without a check, so
// a kind added to WorldbuildingCategories::listed() needs its case here as well.
store::Record* createRecord(store::ModelContext& context, Category category, const QString& name,
                            std::optional<QString> documentId, WritingSeries* series = nullptr)
{
    switch (category) {
    case Category::species: return createIn<Species>(context, name, documentId, series);
    case Category::languages: return createIn<Language>(context, name, documentId, series);
    case Category::magic: return createIn<MagicSystem>(context, name, documentId, series);
    case Category::cultures: return createIn<Culture>(context, name, documentId, series);
    case Category::religions: return createIn<Religion>(context, name, documentId, series);
    case Category::factions: return createIn<Faction>(context, name, documentId, series);
    case Category::geography: return createIn<GeographicRegion>(context, name, documentId, series);
    case Category::history: return createIn<HistoricalEra>(context, name, documentId, series);
    case Category::technology: return createIn<Technology>(context, name, documentId, series);
    case Category::lore: return createIn<WorldLore>(context, name, documentId, series);
    default: return nullptr;
    }
}

// Gives each test a store file of its own with two series and three books: DOC-1 and DOC-2 belong
// to Saga, DOC-L to no series, and the series Other has no book. The scope expectations in the
// tests below all rest on this layout.
class WorldbuildingLists : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes gtest skip the test body, so the tests can use the
        // container and both series without checking them again.
        ASSERT_TRUE(root.isValid());
        container = test::openModelStore(storePath());
        ASSERT_TRUE(container);
        saga = context().create<WritingSeries>(QStringLiteral("Saga"));
        other = context().create<WritingSeries>(QStringLiteral("Other"));
        book(QStringLiteral("Book One"), QStringLiteral("DOC-1"), 1);
        book(QStringLiteral("Book Two"), QStringLiteral("DOC-2"), 2);
        // This book has a document id but neither a series id nor a series, which makes it the
        // case where there is no bible to share.
        auto* lone = context().create<Manuscript>(QStringLiteral("Lone"));
        lone->documentId = std::optional<QString>(QStringLiteral("DOC-L"));
        ASSERT_TRUE(context().save());
    }
    store::ModelContext& context() { return container->mainContext(); }
    // The delete test opens this same path beside the container to plant a trigger, so the store
    // has to be a real file and not an in-memory one.
    QString storePath() const { return root.filePath(QStringLiteral("store.sqlite")); }
    // Adds a book to the saga, setting both the series id and the series itself, so saga must have
    // been created first. The caller saves.
    void book(const QString& title, const QString& documentId, qint64 order)
    {
        auto* m = context().create<Manuscript>(title);
        m->documentId = std::optional<QString>(documentId);
        m->seriesId = std::optional<QString>(saga->id());
        m->series = saga;
        m->seriesOrder = std::optional<qint64>(order);
    }
    // One record in each place a record can live.
    void populate(Category category)
    {
        // The creation order matters: tests that expect store order list these names as Own,
        // Bible, Sibling, Foreign, Lonely, Loose. Counts rest on it too: DOC-1 with its bible
        // admits 2 of the six, the saga 3, and a window without a scope 6.
        createRecord(context(), category, QStringLiteral("Own"), QStringLiteral("DOC-1"));
        createRecord(context(), category, QStringLiteral("Bible"), std::nullopt, saga);
        createRecord(context(), category, QStringLiteral("Sibling"), QStringLiteral("DOC-2"));
        createRecord(context(), category, QStringLiteral("Foreign"), std::nullopt, other);
        createRecord(context(), category, QStringLiteral("Lonely"), QStringLiteral("DOC-L"));
        createRecord(context(), category, QStringLiteral("Loose"), std::nullopt);
        // An ASSERT leaves just this helper when it fails. The failure is recorded, but the
        // calling test carries on.
        ASSERT_TRUE(context().save());
    }
    // Reads the names through displayed(), so one comparison checks scope, search, filters and
    // order together.
    static QStringList names(const ScopedRecordListState& state)
    {
        QStringList list;
        for (store::Record* r : state.displayed())
            list << state.kind().name(*r);
        return list;
    }
    // Gives one entry for each displayed row, in the same order as names(), so the two lists can
    // be compared index by index. A row that shows no label becomes "-", which keeps it apart from
    // a label that is shown but wrong.
    static QStringList labels(const ScopedRecordListState& state)
    {
        QStringList list;
        for (store::Record* r : state.displayed())
            list << (state.showsScopeLabel(*r) ? state.scopeLabel(*r) : QStringLiteral("-"));
        return list;
    }

    // Members are destroyed in reverse order of declaration, so the container is gone before the
    // temporary directory is removed. Declared the other way round, the directory would be deleted
    // while the store is still open in it.
    QTemporaryDir root;
    std::unique_ptr<store::ModelContainer> container;
    WritingSeries* saga = nullptr;
    WritingSeries* other = nullptr;
};

} // namespace worldbuilding_list_state_tests

using namespace worldbuilding_list_state_tests;

// Runs each kind through the same table of scopes, then through two series windows built by hand:
// the saga's, and one whose series id matches nothing. Each pass fills one kind and empties it
// again at its end.
TEST_F(WorldbuildingLists, EveryKindAdmitsTheRecordsOfItsScopeAndLabelsThem)
{
    // In each row, names and labels are parallel lists written in store order. The kinds that sort
    // by name have their expectation re-sorted in the loop, so one table serves them all. The
    // series flag stands for the saga's id.
    const struct {
        std::optional<QString> document;
        bool series;
        Filter filter;
        QStringList names;
        QStringList labels;
    } cases[] = {
        // A book of the saga: its own records and the saga's bible, never a sibling's.
        {QStringLiteral("DOC-1"), false, Filter::combined, {"Own", "Bible"}, {"-", "Series Bible"}},
        {QStringLiteral("DOC-1"), false, Filter::shared, {"Bible"}, {"Series Bible"}},
        {QStringLiteral("DOC-1"), false, Filter::thisBook, {"Own"}, {"-"}},
        // A book of no series: its own records whatever the chip.
        {QStringLiteral("DOC-L"), false, Filter::shared, {"Lonely"}, {"-"}},
        // The saga without a book: the bible and every book of the saga, books by title.
        {std::nullopt, true, Filter::combined, {"Own", "Bible", "Sibling"}, {"Book One", "Series Bible", "Book Two"}},
        {std::nullopt, true, Filter::shared, {"Bible"}, {"Series Bible"}},
        // Everything: no series is in force, so a series record reads "This Document" (shown, as
        // it has a series) and an unscoped one shows no label.
        {std::nullopt, false, Filter::combined,
         {"Own", "Bible", "Sibling", "Foreign", "Lonely", "Loose"},
         {"-", "This Document", "-", "This Document", "-", "-"}},
    };
    for (Category category : WorldbuildingCategories::listed()) {
        populate(category);
        for (const auto& c : cases) {
            ScopedRecordListState state(context(), WorldbuildingKinds::of(category), c.document,
                                        c.series ? std::optional<QString>(saga->id()) : std::nullopt);
            state.setSelectedScope(c.filter);
            const std::string where = toRaw(category).toStdString() + " " + c.document.value_or("-").toStdString()
                                      + " filter " + std::to_string(int(c.filter));
            // Regions and eras share one rank here, so they keep the store's order; cultures and
            // factions go by name.
            std::vector<std::pair<QString, QString>> expected;
            // A name and its label are paired before sorting so that they move together. For
            // cultures, the first row goes from Own with "-" and Bible with "Series Bible" to
            // Bible first, and the expected labels become "Series Bible", "-".
            for (int i = 0; i < c.names.size(); ++i)
                expected.push_back({c.names[i], c.labels[i]});
            if (WorldbuildingKinds::of(category).order == WorldbuildingKind::Order::name)
                std::stable_sort(expected.begin(), expected.end(),
                                 [](const auto& a, const auto& b) { return a.first.compare(b.first, Qt::CaseInsensitive) < 0; });
            // The plain comparison of QString goes by UTF-16 unit, which gives the scalar order
            // for these ASCII names. Accents and characters beyond the basic plane are covered in
            // EachKindKeepsItsOwnOrder.
            if (WorldbuildingKinds::of(category).order == WorldbuildingKind::Order::scalar)
                std::stable_sort(expected.begin(), expected.end(),
                                 [](const auto& a, const auto& b) { return a.first < b.first; });
            QStringList expectedNames, expectedLabels;
            for (const auto& [name, label] : expected) {
                expectedNames << name;
                expectedLabels << label;
            }
            EXPECT_EQ(names(state), expectedNames) << where;
            EXPECT_EQ(labels(state), expectedLabels) << where;
            // Chips are expected where a series is in force, either through the book or directly.
            // DOC-1 and the saga window have them; DOC-L, whose book has no series, and the window
            // without any scope do not.
            EXPECT_EQ(state.showsScopeChips(), c.document != QStringLiteral("DOC-L") && (c.document || c.series))
                << where;
        }
        const std::string kind = toRaw(category).toStdString();
        // Finds a record of the current kind by name through the kind table, since its concrete
        // type is not known here. It returns nullptr when there is no match and the callers
        // dereference the result, so ask just for names that populate() creates.
        const auto named = [&](const QString& name) -> store::Record* {
            for (store::Record* r : WorldbuildingKinds::of(category).fetchAll(context()))
                if (WorldbuildingKinds::of(category).name(*r) == name)
                    return r;
            return nullptr;
        };
        // In the saga's window a record whose book no manuscript holds still reads "This Book".
        ScopedRecordListState sagaWindow(context(), WorldbuildingKinds::of(category), std::nullopt, saga->id());
        // Loose has neither a book nor a series and is not among the rows the saga window
        // displays, so its label is asked for directly instead of being read from the list.
        EXPECT_EQ(sagaWindow.scopeLabel(*named(QStringLiteral("Loose"))), QStringLiteral("This Book")) << kind;
        // A series id that no series record carries is still in force: the list keeps to it
        // (nothing here) under its chips, and never falls back to every record.
        ScopedRecordListState gone(context(), WorldbuildingKinds::of(category), std::nullopt, QStringLiteral("GONE"));
        EXPECT_TRUE(names(gone).isEmpty()) << kind;
        EXPECT_TRUE(gone.showsScopeChips()) << kind;
        // Its bible is offered to a record outside it on the id alone and then cannot be resolved
        // (magic systems, species and languages offer it only while the series record exists).
        const bool onIdAlone = category != Category::magic && category != Category::species
                               && category != Category::languages;
        ScopeTransferController& transfers = gone.transfers();
        store::Record* own = named(QStringLiteral("Own"));
        const auto actions = transfers.transferActions(*own);
        using Actions = std::vector<ScopeTransferController::Action>;
        // Copy comes before move, and the order counts: actions.back() below is the move, the one
        // that would take the record out of its book.
        const Actions bible{{Mode::copy, Kind::seriesBible}, {Mode::move, Kind::seriesBible}};
        EXPECT_EQ(actions, onIdAlone ? bible : Actions{}) << kind;
        if (!actions.empty()) {
            // The refused transfer is reported through errorMessage(), and the record still
            // belongs to DOC-1 afterwards, so a move that cannot find its target leaves the record
            // in its old scope.
            transfers.beginTransfer(*own, actions.back());
            EXPECT_EQ(transfers.errorMessage(), QStringLiteral("The current series could not be resolved.")) << kind;
            EXPECT_EQ(WorldbuildingKinds::of(category).documentId(*own), QStringLiteral("DOC-1")) << kind;
        }
        // Clears this kind before the next pass, so that the store holds records of one kind at a
        // time.
        for (store::Record* r : WorldbuildingKinds::of(category).fetchAll(context()))
            context().remove(r);
        ASSERT_TRUE(context().save());
    }
}

// Checks the different orderings with names or ranks chosen so that a wrong rule gives a visibly
// different list. The creation order is part of each input, because ties are expected to keep it.
TEST_F(WorldbuildingLists, EachKindKeepsItsOwnOrder)
{
    // Creates the records in the order given, saves them and returns the names as the list for
    // DOC-1 shows them. Nothing is removed afterwards, so a category can be passed just once in
    // this test; a second call would also list the records of the first.
    const auto order = [&](Category category, std::vector<std::pair<QString, qint64>> records) {
        for (auto& [name, rank] : records) {
            store::Record* r = createRecord(context(), category, name, QStringLiteral("DOC-1"));
            // For regions the rank is an index into this list of raw types and must lie between 0
            // and 5, where 5 picks a type the model does not know. Eras take the rank as their
            // timeline order, so it may be negative there. The other kinds ignore it.
            if (auto* region = dynamic_cast<GeographicRegion*>(r))
                region->regionTypeRaw = QStringList{"plane", "continent", "country", "city", "other", "nonsense"}[rank];
            if (auto* era = dynamic_cast<HistoricalEra*>(r))
                era->timelineOrder = rank;
        }
        // This has to be an EXPECT: gtest's ASSERT macros return without a value, which does not
        // compile in a lambda that returns a list.
        EXPECT_TRUE(context().save());
        ScopedRecordListState state(context(), WorldbuildingKinds::of(category), QStringLiteral("DOC-1"), std::nullopt);
        return names(state);
    };
    // Collated names: case plays no part, equal names keep the store's order, digits one by one.
    EXPECT_EQ(order(Category::cultures, {{"beta", 0}, {"Alpha", 0}, {"alpha", 0}, {"Clan 3", 0}, {"Clan 12", 0}, {"", 0}}),
              (QStringList{"", "Alpha", "alpha", "beta", "Clan 12", "Clan 3"}));
    // The two watches differ in case alone, so they compare equal and stay as created, the
    // lower-case one first. Sorting by code point would put "The Watch" ahead of it.
    EXPECT_EQ(order(Category::factions, {{"the watch", 0}, {"The Watch", 0}, {"Assassins", 0}}),
              (QStringList{"Assassins", "the watch", "The Watch"}));
    // Species and languages: composed, then by code point, so case counts ("Zulu" before "alpha"),
    // a decomposed "é" sorts with a composed one and anything past the basic plane comes last.
    for (Category category : {Category::species, Category::languages})
        EXPECT_EQ(order(category, {{"alpha", 0}, {"Zulu", 0}, {QStringLiteral("\U0001F409 Wyrm"), 0}, {"Beta", 0},
                                   {QStringLiteral("\u00C9lan"), 0}, {QStringLiteral("E\u0301clat"), 0},
                                   {QStringLiteral("\uFF21 wide"), 0}}),
                  (QStringList{"Beta", "Zulu", "alpha", QStringLiteral("E\u0301clat"), QStringLiteral("\u00C9lan"),
                               QStringLiteral("\uFF21 wide"), QStringLiteral("\U0001F409 Wyrm")}))
            << toRaw(category).toStdString();
    // Store order: never re-sorted by name.
    for (Category category : {Category::magic, Category::religions, Category::technology, Category::lore})
        EXPECT_EQ(order(category, {{"Way of Ash", 0}, {"Ancient Path", 0}}), (QStringList{"Way of Ash", "Ancient Path"}));
    // Regions by kind rank (an unknown kind ranks with countries), stable within a rank.
    EXPECT_EQ(order(Category::geography, {{"Capital", 3}, {"Realm", 2}, {"Void", 4}, {"Odd", 5}, {"Main", 1}, {"Sky", 0}}),
              (QStringList{"Sky", "Main", "Realm", "Odd", "Capital", "Void"}));
    // Eras by timeline order, negatives first, equal orders in store order.
    EXPECT_EQ(order(Category::history, {{"Third", 3}, {"First", 1}, {"New A", 0}, {"Before", -1}, {"New B", 0}}),
              (QStringList{"Before", "New A", "New B", "First", "Third"}));
}

TEST_F(WorldbuildingLists, SpeciesAndLanguagesAreSearchedAndFilteredByTheirTwoMenus)
{
    // Species: name or formal name, case ignored, untrimmed; type and rarity (unknown stored
    // values count as humanoid and common).
    auto* elf = static_cast<Species*>(createRecord(context(), Category::species, QStringLiteral("elf"), QStringLiteral("DOC-1")));
    // The type is left as created, which the humanoid rows below rely on: elf must be found there
    // beside Odd. Its rarity sets it apart from the other two, which count as common.
    elf->rarity = SpeciesRarity::rare;
    auto* drake = static_cast<Species*>(createRecord(context(), Category::species, QStringLiteral("Drake"), QStringLiteral("DOC-1")));
    // This is the sole formal name among the three species, so a search that matches "magnus" must
    // have looked beyond the name.
    drake->formalName = std::optional<QString>(QStringLiteral("Draco magnus"));
    drake->type = SpeciesType::reptilian;
    auto* odd = static_cast<Species*>(createRecord(context(), Category::species, QStringLiteral("Odd"), QStringLiteral("DOC-1")));
    // The raw fields accept text that the enums have no value for, which is how an unknown stored
    // value can be set up. The filters must then count this record under the fallback values.
    odd->typeRaw = QStringLiteral("nonsense");
    odd->rarityRaw = QStringLiteral("nonsense");
    // Languages: name or native name; family and status (unknown: constructed, common).
    auto* high = static_cast<Language*>(createRecord(context(), Category::languages, QStringLiteral("High Speech"), QStringLiteral("DOC-1")));
    high->status = LanguageStatus::sacred;
    auto* trade = static_cast<Language*>(createRecord(context(), Category::languages, QStringLiteral("Cant"), QStringLiteral("DOC-1")));
    trade->nativeName = std::optional<QString>(QStringLiteral("Thieves' Tongue"));
    // The status keeps its default, so Cant is found under common, while its family takes it out
    // of the constructed group that holds the other two.
    trade->family = LanguageFamily::trade;
    auto* strange = static_cast<Language*>(createRecord(context(), Category::languages, QStringLiteral("Strange"), QStringLiteral("DOC-1")));
    strange->familyRaw = QStringLiteral("nonsense");
    strange->statusRaw = QStringLiteral("nonsense");
    ASSERT_TRUE(context().save());

    // The values first and second belong to menus 0 and 1, type and rarity for species, family and
    // status for languages; an empty one means no filter. The single space finds Drake because
    // "Draco magnus" is the one searched text containing a space, so the search is not trimmed. In
    // the last row Cant matches the family but not the status and High Speech the reverse, so both
    // menus must agree and nothing is left.
    const struct {
        Category category;
        QString search;
        std::optional<int> first;
        std::optional<int> second;
        QStringList names;
    } cases[] = {
        {Category::species, "", {}, {}, {"Drake", "Odd", "elf"}},
        {Category::species, "MAGNUS", {}, {}, {"Drake"}},
        {Category::species, "EL", {}, {}, {"elf"}},
        {Category::species, " ", {}, {}, {"Drake"}},
        {Category::species, "", int(SpeciesType::humanoid), {}, {"Odd", "elf"}},
        {Category::species, "", {}, int(SpeciesRarity::common), {"Drake", "Odd"}},
        {Category::species, "", int(SpeciesType::humanoid), int(SpeciesRarity::rare), {"elf"}},
        {Category::species, "zzz", {}, {}, {}},
        {Category::languages, "tongue", {}, {}, {"Cant"}},
        {Category::languages, "speech", {}, {}, {"High Speech"}},
        {Category::languages, "", int(LanguageFamily::constructed), {}, {"High Speech", "Strange"}},
        {Category::languages, "", {}, int(LanguageStatus::common), {"Cant", "Strange"}},
        {Category::languages, "", int(LanguageFamily::trade), int(LanguageStatus::sacred), {}},
    };
    for (const auto& c : cases) {
        ScopedRecordListState state(context(), WorldbuildingKinds::of(c.category), QStringLiteral("DOC-1"), std::nullopt);
        // The menus are set by position below, so their number is made certain first.
        ASSERT_EQ(state.kind().menus.size(), 2u);
        state.setSearchText(c.search);
        state.setMenuValue(0, c.first);
        state.setMenuValue(1, c.second);
        EXPECT_EQ(names(state), c.names) << toRaw(c.category).toStdString() << " '" << c.search.toStdString() << "'";
        // A search or filter that hides everything keeps the scope's records: no empty state.
        EXPECT_EQ(state.scopedRecords().size(), 3u);
    }
}

// A search finds a name however its accented letters are spelled (composed, or a letter and a
// combining mark), ignoring case, in the name and in the second name alike; a missing accent or
// a different one still misses.
TEST_F(WorldbuildingLists, ASearchMatchesCanonicallyEqualSpellings)
{
    const QString decomposed = QStringLiteral("Cafe\u0301 Folk"); // "e" + combining acute
    const QString composed = QStringLiteral("Ch\u00E9ri");
    createRecord(context(), Category::species, decomposed, QStringLiteral("DOC-1"));
    auto* second = static_cast<Species*>(createRecord(context(), Category::species, QStringLiteral("Wisp"), QStringLiteral("DOC-1")));
    second->formalName = std::optional<QString>(composed);
    auto* tongue = static_cast<Language*>(createRecord(context(), Category::languages, QStringLiteral("Old"), QStringLiteral("DOC-1")));
    tongue->nativeName = std::optional<QString>(QStringLiteral("Ancie\u0300n")); // "e" + combining grave
    ASSERT_TRUE(context().save());

    const struct {
        Category category;
        QString search;
        QStringList names;
    } cases[] = {
        {Category::species, QStringLiteral("caf\u00E9"), {decomposed}},        // composed finds decomposed
        {Category::species, QStringLiteral("CAF\u00C9 F"), {decomposed}},      // and in capitals
        {Category::species, QStringLiteral("CHE\u0301"), {"Wisp"}},            // decomposed finds composed
        {Category::species, QStringLiteral("\u00E9"), {decomposed, "Wisp"}},
        {Category::species, QStringLiteral("cafe "), {}},                       // the accent counts
        {Category::species, QStringLiteral("caf\u00E8"), {}},                  // a different accent misses
        {Category::languages, QStringLiteral("anci\u00C8n"), {"Old"}},
    };
    for (const auto& c : cases) {
        ScopedRecordListState state(context(), WorldbuildingKinds::of(c.category), QStringLiteral("DOC-1"), std::nullopt);
        state.setSearchText(c.search);
        EXPECT_EQ(names(state), c.names) << toRaw(c.category).toStdString() << " '" << c.search.toStdString() << "'";
    }
}

TEST_F(WorldbuildingLists, TheLoreTypeFilterOffersPresentTypesAndKeepsItsChoiceWhenItsTypeIsGone)
{
    auto* song = static_cast<WorldLore*>(createRecord(context(), Category::lore, QStringLiteral("Ballad"), QStringLiteral("DOC-1")));
    // The records are created as song, myth, legend, an order that differs from the chips expected
    // below.
    song->loreType = LoreType::song;
    auto* myth = static_cast<WorldLore*>(createRecord(context(), Category::lore, QStringLiteral("Origin"), QStringLiteral("DOC-1")));
    myth->loreType = LoreType::myth;
    auto* odd = static_cast<WorldLore*>(createRecord(context(), Category::lore, QStringLiteral("Odd"), QStringLiteral("DOC-1")));
    odd->loreTypeRaw = QStringLiteral("gossip"); // reads as a legend
    ASSERT_TRUE(context().save());
    // The same state serves to the end of the test, because the point is that its chosen type
    // outlives a change to the records and a change of scope.
    ScopedRecordListState state(context(), WorldbuildingKinds::of(Category::lore), QStringLiteral("DOC-1"), std::nullopt);
    QStringList chips;
    QStringList colors;
    for (const auto& type : state.presentSubtypes()) {
        chips << type.title;
        colors << type.color;
    }
    // The chips follow an order of the types and not of the records: the song was created first
    // and comes last. The unknown raw type produces the Legend chip, so chips and filter must read
    // it the same way.
    EXPECT_EQ(chips, (QStringList{"Myth", "Legend", "Song/Ballad"}));
    EXPECT_EQ(colors, (QStringList{"purple", "orange", "gray"})); // "teal" is not a story colour
    state.setSelectedSubtype(int(LoreType::legend));
    EXPECT_EQ(names(state), QStringList{"Odd"});
    EXPECT_EQ(state.scopedRecords().size(), 3u);

    // The last legend changes type elsewhere, then the scope changes: the choice stays, the
    // list is empty under the chips and the legend chip is gone; "All" brings every entry back.
    odd->loreType = LoreType::rumor;
    ASSERT_TRUE(context().save());
    // All three entries belong to DOC-1, so this scope still admits each of them. The empty list
    // below therefore comes from the type filter alone, as the three scoped records confirm.
    state.setSelectedScope(story::SeriesContentFilter::thisBook);
    EXPECT_EQ(state.selectedSubtype(), int(LoreType::legend));
    EXPECT_TRUE(names(state).isEmpty());
    EXPECT_EQ(state.scopedRecords().size(), 3u);
    chips.clear();
    for (const auto& type : state.presentSubtypes())
        chips << type.title;
    EXPECT_EQ(chips, (QStringList{"Myth", "Rumor", "Song/Ballad"}));
    // An empty value lifts the type filter. The entries return in the order they were created,
    // whatever their types.
    state.setSelectedSubtype(std::nullopt);
    EXPECT_EQ(names(state), (QStringList{"Ballad", "Origin", "Odd"}));
}

// For each kind, first makes the store refuse a delete and checks that nothing changed, then lifts
// the refusal and deletes the same record through the same list state.
TEST_F(WorldbuildingLists, DeletingTakesTheRecordAloneAndAFailedSaveBringsItBack)
{
    for (Category category : WorldbuildingCategories::listed()) {
        store::Record* doomed = createRecord(context(), category, QStringLiteral("Doomed"), QStringLiteral("DOC-1"));
        store::Record* kept = createRecord(context(), category, QStringLiteral("Kept"), QStringLiteral("DOC-1"));
        // The link starts at Kept and ends at Doomed, so it is the one a cascading delete would
        // take along. Both ends are typed as culture whatever the category; the ids are what tie
        // the link to the two records.
        auto* link = context().create<WorldbuildingConnection>(WorldbuildingNodeType::culture, kept->id(), QStringLiteral("Kept"),
                                                               WorldbuildingNodeType::culture, doomed->id(), QStringLiteral("Doomed"));
        ASSERT_TRUE(context().save());
        ScopedRecordListState state(context(), WorldbuildingKinds::of(category), QStringLiteral("DOC-1"), std::nullopt);
        EXPECT_EQ(state.kind().deleteTitle.isEmpty(), false);
        EXPECT_EQ(state.deleteMessage(*doomed),
                  QStringLiteral("This will permanently delete \"Doomed\" and all associated data."));
        EXPECT_EQ(state.deleteButtonTitle(*doomed), QStringLiteral("Delete Doomed"));

        // The kind's type name serves as the table name. SQLite's RAISE(ABORT) undoes the delete
        // statement and reports "locked", which gives a real save failure whose text can be
        // recognised further on.
        const QByteArray trigger = "CREATE TRIGGER refuse BEFORE DELETE ON " + state.kind().typeName.toUtf8()
                                   + " BEGIN SELECT RAISE(ABORT, 'locked'); END";
        ASSERT_TRUE(test::execOnStoreFile(storePath(), trigger.constData()));
        // The result is empty on success and holds the error text on failure. It is asserted
        // before its text is read, since reading an empty optional is undefined.
        const auto failed = state.deleteRecord(*doomed);
        ASSERT_TRUE(failed) << state.kind().typeName.toStdString();
        EXPECT_TRUE(failed->contains(QStringLiteral("locked")));
        // After the refused save the record must no longer count as deleted, and the list must
        // show it again in its old place before Kept.
        EXPECT_FALSE(doomed->isDeleted());
        EXPECT_FALSE(link->isDeleted());
        EXPECT_EQ(names(state), (QStringList{"Doomed", "Kept"})) << state.kind().typeName.toStdString();

        // The trigger has to go before the second attempt, and also before the next category,
        // which creates another one under the same name.
        ASSERT_TRUE(test::execOnStoreFile(storePath(), "DROP TRIGGER refuse"));
        EXPECT_FALSE(state.deleteRecord(*doomed));
        EXPECT_TRUE(doomed->isDeleted());
        EXPECT_FALSE(link->isDeleted()) << state.kind().typeName.toStdString();
        EXPECT_EQ(names(state), QStringList{"Kept"});
        // Doomed is already gone, so just the surviving record and the link are left to clear
        // before the next kind.
        context().remove(kept);
        context().remove(link);
        ASSERT_TRUE(context().save());
    }
}

// Compares the wording of each kind with a fixed table, so changing a text in the kind table means
// changing it here too.
TEST_F(WorldbuildingLists, EachKindHasItsTexts)
{
    // The fields batchOne and batchMany are the titles for one and for several selected records;
    // species and technology use the same words for both. The field conflictStart stops right
    // after the opening quote, because the record's name follows it.
    const struct {
        Category category;
        const char* title;
        const char* emptyTitle;
        const char* deleteTitle;
        const char* batchOne;
        const char* batchMany;
        const char* conflictStart;
    } cases[] = {
        {Category::species, "Species & Races", "No Species Yet", "Delete Species?", "Transfer Selected Species",
         "Transfer Selected Species", "A species named \""},
        {Category::languages, "Languages", "No Languages Yet", "Delete Language?", "Transfer Selected Language",
         "Transfer Selected Languages", "A language named \""},
        {Category::magic, "Magic Systems", "No Magic Systems", "Delete Magic System?", "Transfer Selected Magic System",
         "Transfer Selected Magic Systems", "A magic system named \""},
        {Category::cultures, "Cultures", "No Cultures", "Delete Culture?", "Transfer Selected Culture",
         "Transfer Selected Cultures", "A culture named \""},
        {Category::religions, "Religions", "No Religions", "Delete Religion?", "Transfer Selected Religion",
         "Transfer Selected Religions", "A religion named \""},
        {Category::factions, "Factions", "No Factions", "Delete Faction?", "Transfer Selected Faction",
         "Transfer Selected Factions", "A faction named \""},
        {Category::geography, "Geography", "No Regions", "Delete Region?", "Transfer Selected Region",
         "Transfer Selected Regions", "A region named \""},
        {Category::history, "Historical Eras", "No Historical Eras", "Delete Era?", "Transfer Selected Era",
         "Transfer Selected Eras", "A historical era named \""},
        {Category::technology, "Technology", "No Technology", "Delete Technology?", "Transfer Selected Technology",
         "Transfer Selected Technology", "A technology entry named \""},
        {Category::lore, "Lore Library", "No Lore", "Delete Lore?", "Transfer Selected Lore Entry",
         "Transfer Selected Lore Entries", "A lore entry titled \""},
    };
    for (const auto& c : cases) {
        const WorldbuildingKind& kind = WorldbuildingKinds::of(c.category);
        // Adds the kind's title to each failure reported in this pass, so the checks below need
        // not name the kind themselves.
        SCOPED_TRACE(c.title);
        EXPECT_EQ(kind.title, QString::fromUtf8(c.title));
        EXPECT_EQ(kind.emptyTitle, QString::fromUtf8(c.emptyTitle));
        EXPECT_EQ(kind.emptyIcon, symbolName(c.category)); // the category's own symbol
        EXPECT_TRUE(kind.emptyButton.startsWith(QStringLiteral("Add "))) << kind.emptyButton.toStdString();
        EXPECT_FALSE(kind.emptyMessage.isEmpty());
        EXPECT_EQ(kind.deleteTitle, QString::fromUtf8(c.deleteTitle));
        EXPECT_EQ(kind.transferTexts.batchActionsTitleOne, QString::fromUtf8(c.batchOne));
        EXPECT_EQ(kind.transferTexts.batchActionsTitleMany, QString::fromUtf8(c.batchMany));
        // The message is put together from three parts: the kind's own start, the name and the
        // target. For lore it begins: A lore entry titled "X" already exists in Series Bible.
        EXPECT_EQ(kind.transferTexts.conflictMessage(QStringLiteral("X"), QStringLiteral("Series Bible")),
                  QString::fromUtf8(c.conflictStart)
                      + QStringLiteral("X\" already exists in Series Bible. You can keep the existing entry or continue "
                                       "with a duplicate."));
    }
}

TEST_F(WorldbuildingLists, ABatchOfThreeMovesToTheBibleWithAConflict)
{
    for (Category category : WorldbuildingCategories::listed()) {
        // The bible record differs from Ash in case and in surrounding spaces, so the conflict is
        // found just when names are compared trimmed and without regard to case.
        createRecord(context(), category, QStringLiteral("  ASH "), std::nullopt, saga);
        std::vector<store::Record*> batch;
        for (const char* name : {"Ash", "Birch", "Cedar"})
            batch.push_back(createRecord(context(), category, QString::fromLatin1(name), QStringLiteral("DOC-1")));
        ASSERT_TRUE(context().save());
        ScopedRecordListState state(context(), WorldbuildingKinds::of(category), QStringLiteral("DOC-1"), std::nullopt);
        ScopeTransferController& c = state.transfers();
        // Selection mode comes first, then the records are picked by id. The transfer then stops
        // at the conflict and waits for applyBatchTransfer to say how to resolve it.
        c.startBatchSelection();
        for (store::Record* r : batch)
            c.toggleSelection(r->id());
        EXPECT_EQ(c.batchTransferActions().size(), 2u);
        c.beginBatchTransfer({Mode::move, Kind::seriesBible});
        ASSERT_TRUE(c.pendingBatchConflict()) << toRaw(category).toStdString();
        EXPECT_EQ(c.pendingBatchConflictTitle(), QStringLiteral("1 Conflict Detected"));
        // The message quotes the name of the record already in the bible exactly as stored, spaces
        // included, and not the name of the record being moved.
        EXPECT_TRUE(c.pendingBatchConflict()->message.startsWith(QStringLiteral("\"  ASH \" already exist in Series Bible")));
        // Keeping the existing entry leaves out the clashing record alone; the rest of the batch
        // still moves, and selection mode ends.
        c.applyBatchTransfer(Resolution::keepExisting);
        EXPECT_FALSE(c.isBatchSelecting());
        // Birch and Cedar moved; Ash stayed in the book.
        state.setSelectedScope(Filter::shared);
        // The bible now holds "  ASH ", Birch and Cedar. Their number is compared and not their
        // names, since the order differs from kind to kind.
        EXPECT_EQ(names(state).size(), 3) << toRaw(category).toStdString();
        state.setSelectedScope(Filter::thisBook);
        EXPECT_EQ(names(state), QStringList{"Ash"}) << toRaw(category).toStdString();
        for (store::Record* r : WorldbuildingKinds::of(category).fetchAll(context()))
            context().remove(r);
        ASSERT_TRUE(context().save());
    }
}

// Fills the kinds with the same six records each and adds four world settings of different ages,
// then looks at them through a book's window, the saga's window and one without a scope.
TEST_F(WorldbuildingLists, TheWindowCountsWhatItsWorldScopeAdmitsAndHeadsWithTheRightWorld)
{
    for (Category category : WorldbuildingCategories::listed())
        populate(category);
    // The age is in seconds before now, so a larger number means an older setting. Setting
    // updatedAt by hand gives a definite order, which settings created within the same moment
    // would not have.
    const auto world = [&](const QString& name, std::optional<QString> documentId, WritingSeries* series, int age) {
        auto* w = context().create<WorldSetting>(name);
        w->documentId = documentId;
        w->series = series;
        w->updatedAt = QDateTime::currentDateTimeUtc().addSecs(-age);
        return w;
    };
    world(QStringLiteral("Old Book World"), QStringLiteral("DOC-1"), nullptr, 100);
    world(QStringLiteral("Bible World"), std::nullopt, saga, 0);
    world(QStringLiteral("New Book World"), QStringLiteral("DOC-1"), nullptr, 10);
    world(QStringLiteral("Sibling World"), QStringLiteral("DOC-2"), nullptr, 5);
    ASSERT_TRUE(context().save());
    const auto worldNames = [](const WorldbuildingDashboardState& s) {
        QStringList list;
        for (WorldSetting* w : s.worldSettings())
            list << w->name();
        return list;
    };

    // This local hides the fixture's book() helper for the rest of the test.
    WorldbuildingDashboardState book(context(), QStringLiteral("DOC-1"), std::nullopt);
    for (Category category : WorldbuildingCategories::listed())
        EXPECT_EQ(book.count(category), 2) << toRaw(category).toStdString();
    // The book's own settings come first, newest first, with ages 10 and 100. The bible's follows
    // although it is the newest at age 0, so scope outranks date here.
    EXPECT_EQ(worldNames(book), (QStringList{"New Book World", "Old Book World", "Bible World"}));
    EXPECT_EQ(book.worldSettingScopeLabel(*book.worldSettings().back()), QStringLiteral("Series Bible"));
    // The header shows the first of that order.
    EXPECT_EQ(book.currentWorldSetting()->name(), QStringLiteral("New Book World"));
    // The scope chip drives several things at once: the count drops from 2 to the bible record
    // alone, the header changes to the bible's world, and new records default to the shared
    // series.
    book.setWorldScope(Filter::shared);
    EXPECT_EQ(book.count(Category::magic), 1);
    EXPECT_EQ(book.currentWorldSetting()->name(), QStringLiteral("Bible World"));
    EXPECT_EQ(book.defaultCreationScope(), story::SeriesCreationScope::sharedSeries);
    // A record saved elsewhere is counted at once.
    createRecord(context(), Category::magic, QStringLiteral("New"), std::nullopt, saga);
    ASSERT_TRUE(context().save());
    // The count goes from 1 to 2 on the same state object, without setting the scope again. From
    // here on magic has one record more than the other kinds, which is why the later counts use
    // cultures and lore.
    EXPECT_EQ(book.count(Category::magic), 2);
    // The world setting moves one at a time.
    book.transfers().startBatchSelection();
    // The request to start a batch selection is simply not followed, so the shared transfer
    // controller stays in single mode here.
    EXPECT_FALSE(book.transfers().isBatchSelecting());

    WorldbuildingDashboardState series(context(), std::nullopt, saga->id());
    EXPECT_EQ(series.count(Category::cultures), 3);
    // The ages are 0, 5, 10 and 100. Settings from the two books are mixed by date and not grouped
    // by book, as Sibling World of DOC-2 comes ahead of both settings of DOC-1.
    EXPECT_EQ(worldNames(series), (QStringList{"Bible World", "Sibling World", "New Book World", "Old Book World"}));
    // Position 1 is Sibling World. Without a book in force, the label gives the title of the book
    // it belongs to.
    EXPECT_EQ(series.worldSettingScopeLabel(*series.worldSettings()[1]), QStringLiteral("Book Two"));
    // The choice for a single book is absent, since this window has no book to narrow the list to.
    EXPECT_EQ(series.scopeChoices(), (std::vector<Filter>{Filter::shared, Filter::combined}));

    WorldbuildingDashboardState everything(context(), std::nullopt, std::nullopt);
    // With no scope in force the six records from populate() are counted, including the foreign
    // and the unscoped one, and the four world settings are listed without a scope bar.
    EXPECT_EQ(everything.count(Category::lore), 6);
    EXPECT_FALSE(everything.showsScopeBar());
    EXPECT_EQ(everything.worldSettings().size(), 4u);
}
