// The load and commit tables of the worldbuilding detail sheets: what each kind of buffer loads,
// the comma and role rules, and that a commit writes every buffer but keeps the stored values the
// sheet could not read or would split (an item holding a comma), so they survive a save.
#include "models/worldbuilding/Culture.h"
#include "models/worldbuilding/Faction.h"
#include "models/worldbuilding/MagicSystem.h"
#include "models/worldbuilding/Religion.h"
#include "viewmodels/worldbuilding/detail/DetailKindBindings.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace mirefell;
using worldbuilding::EditBufferSet;

namespace {

QString key(const char* name)
{
    return QString::fromLatin1(name);
}

} // namespace

TEST(DetailEditBuffers, LoadFillsEachKindOfBufferFromTheRecord)
{
    Religion religion(QStringLiteral("Sun Path"), ReligionType::monotheistic);
    religion.religionDescription = std::optional<QString>(QString());
    religion.followerCount = std::optional<QString>(QStringLiteral("  many "));
    religion.sinsList = QStringList{"greed", "sloth, idleness"};
    religion.isDominant = true;
    ReligiousHierarchy hierarchy;
    hierarchy.ranks = QStringList{"Acolyte", "Priest"};
    hierarchy.centralAuthority = QStringLiteral("Conclave");
    religion.hierarchy = hierarchy;
    Deity sol;
    sol.name = QStringLiteral("Sol");
    religion.deities = {sol};

    Culture culture(QStringLiteral("Vell"), GovernmentType::council);
    CulturalValues values;
    values.virtues = QStringList{"thrift"};
    culture.values = values;
    culture.alternateNamesList = QStringList{"a", "b"};

    MagicSystem magic(QStringLiteral("Weave"));
    magic.hardnessScale = 72;
    magic.weaknessList = QStringList{"iron"};

    struct Case {
        const store::Record* record;
        std::vector<worldbuilding::BufferBinding> table;
        QString key;
        QString text;
    };
    const Case cases[] = {
        {&religion, worldbuilding::religionBindings(), key("name"), QStringLiteral("Sun Path")},
        {&religion, worldbuilding::religionBindings(), key("religionType"), QStringLiteral("monotheistic")},
        {&religion, worldbuilding::religionBindings(), key("editDescription"), QString()},
        {&religion, worldbuilding::religionBindings(), key("editFollowerCount"), QStringLiteral("  many ")},
        {&religion, worldbuilding::religionBindings(), key("editSins"), QStringLiteral("greed, sloth, idleness")},
        {&religion, worldbuilding::religionBindings(), key("editRanks"), QStringLiteral("Acolyte, Priest")},
        {&religion, worldbuilding::religionBindings(), key("editCentralAuthority"), QStringLiteral("Conclave")},
        {&religion, worldbuilding::religionBindings(), key("editTitles"), QString()},
        {&religion, worldbuilding::religionBindings(), key("editHierarchyRoles"), QString()},
        {&religion, worldbuilding::religionBindings(), key("editHolyTexts"), QString()},
        {&culture, worldbuilding::cultureBindings(), key("governmentType"), QStringLiteral("council")},
        {&culture, worldbuilding::cultureBindings(), key("editVirtues"), QStringLiteral("thrift")},
        {&culture, worldbuilding::cultureBindings(), key("editVices"), QString()},
        {&culture, worldbuilding::cultureBindings(), key("editAlternateNames"), QStringLiteral("a, b")},
        {&culture, worldbuilding::cultureBindings(), key("editMarriage"), QString()},
        {&magic, worldbuilding::magicSystemBindings(), key("editWeaknesses"), QStringLiteral("iron")},
        {&magic, worldbuilding::magicSystemBindings(), key("editCosts"), QString()},
    };
    for (const Case& c : cases) {
        EditBufferSet buffers(c.table);
        buffers.load(*c.record);
        EXPECT_EQ(buffers.text(c.key), c.text) << c.key.toStdString();
        EXPECT_FALSE(buffers.changed(c.key));
    }
    EditBufferSet religionBuffers(worldbuilding::religionBindings());
    religionBuffers.load(religion);
    EXPECT_TRUE(religionBuffers.flag(key("isDominant")));
    EXPECT_TRUE(religionBuffers.flag(key("isOrganized")));
    ASSERT_EQ(religionBuffers.items(key("editDeities")).size(), 1u);
    EXPECT_EQ(religionBuffers.items(key("editDeities"))[0]["name"], "Sol");
    EditBufferSet magicBuffers(worldbuilding::magicSystemBindings());
    magicBuffers.load(magic);
    EXPECT_EQ(magicBuffers.number(key("hardness")), 72);
}

// The comma rule as every comma buffer stores it: lists of the record keep an empty result,
// lists inside a section store nothing then. Tabs and Unicode space separators are trimmed,
// line breaks are not.
TEST(DetailEditBuffers, CommaRuleStoresRecordAndSectionLists)
{
    struct Case {
        QString typed;
        QStringList items; // what both kinds store when something is left
    };
    const Case cases[] = {
        {QStringLiteral(" a , ,b,,"), {"a", "b"}},
        {QStringLiteral("a ,  b c ,"), {"a", "b c"}},
        {QStringLiteral("\ta\u00A0,\u2003b\u3000"), {"a", "b"}},
        {QStringLiteral("a, a,A"), {"a", "a", "A"}},
        {QStringLiteral("a;b"), {"a;b"}},
        {QStringLiteral("a\nb, \n"), {"a\nb", "\n"}},
        {QStringLiteral(", ,\t,"), {}},
        {QString(), {}},
    };
    for (const Case& c : cases) {
        Culture culture;
        EditBufferSet buffers(worldbuilding::cultureBindings());
        buffers.load(culture);
        buffers.setText(key("editForeignRelations"), c.typed);
        buffers.setText(key("editTaboos"), c.typed);
        buffers.commit(culture);
        const auto shown = c.typed.toStdString();
        EXPECT_EQ(culture.foreignRelationsList(), c.items) << shown;
        ASSERT_TRUE(culture.values().has_value()) << shown;
        EXPECT_EQ(culture.values()->taboos, c.items.isEmpty() ? std::nullopt : std::optional<QStringList>(c.items)) << shown;
        EXPECT_TRUE(culture.foreignRelations().has_value()) << shown << ": an empty record list is stored as []";
    }
}

// Save writes every buffer: an untouched empty text turns absent, untouched sections are stored
// with their fields absent, and untouched lists come back by the comma rule (items trimmed, empty
// items dropped), but one holding an item with a comma is kept as stored, since the rule would
// split it; an edited section keeps its fields without a buffer (the attitudes); the header's
// values are buffers like the rest.
TEST(DetailEditBuffers, CommitWritesEveryBufferButKeepsListsHoldingACommaItem)
{
    Culture culture(QStringLiteral("Vell"));
    culture.commonPhrasesList = QStringList{"salt, bread", "go well"};
    culture.otherLanguagesList = QStringList{" Old Cant", "", "Trade\t"};
    culture.primaryLanguage = std::optional<QString>(QString());
    CulturalValues values;
    values.attitudes = std::map<QString, QString>{{QStringLiteral("strangers"), QStringLiteral("wary")}};
    values.vices = QStringList{"pride ", " "};
    culture.values = values;
    const auto phrases = culture.commonPhrases();

    EditBufferSet buffers(worldbuilding::cultureBindings());
    buffers.load(culture);
    buffers.commit(culture);
    EXPECT_EQ(culture.commonPhrases(), phrases);
    EXPECT_EQ(culture.otherLanguagesList(), (QStringList{"Old Cant", "Trade"}));
    ASSERT_TRUE(culture.values().has_value());
    EXPECT_EQ(culture.values()->vices, std::optional<QStringList>(QStringList{"pride"}));
    EXPECT_FALSE(culture.primaryLanguage().has_value()) << "an empty text is stored absent";
    ASSERT_TRUE(culture.traditions().has_value());
    EXPECT_FALSE(culture.traditions()->greetings.has_value());
    EXPECT_EQ(culture.values()->attitudes, values.attitudes);

    // Edited, the list follows the comma rule like any other.
    buffers.load(culture);
    buffers.setText(key("editCommonPhrases"), buffers.text(key("editCommonPhrases")) + QStringLiteral(", "));
    buffers.commit(culture);
    EXPECT_EQ(culture.commonPhrasesList(), (QStringList{"salt", "bread", "go well"}));
    culture.commonPhrasesList = QStringList{"salt, bread", "go well"};

    buffers.load(culture);
    buffers.setText(key("editVirtues"), QStringLiteral("thrift, , honour "));
    buffers.setText(key("name"), QStringLiteral("Vellan"));
    buffers.setText(key("governmentType"), QStringLiteral("tribal"));
    buffers.setText(key("editHistory"), QStringLiteral(" "));
    EXPECT_EQ(buffers.changedKeys(), (QStringList{"name", "governmentType", "editHistory", "editVirtues"}));
    buffers.commit(culture);
    EXPECT_EQ(culture.name(), QStringLiteral("Vellan"));
    EXPECT_EQ(culture.governmentType(), GovernmentType::tribal);
    EXPECT_EQ(culture.history(), std::optional<QString>(QStringLiteral(" ")));
    ASSERT_TRUE(culture.values().has_value());
    EXPECT_EQ(culture.values()->virtues, std::optional<QStringList>(QStringList{"thrift", "honour"}));
    EXPECT_EQ(culture.values()->vices, std::optional<QStringList>(QStringList{"pride"}));
    EXPECT_EQ(culture.values()->attitudes, values.attitudes);
    EXPECT_EQ(culture.commonPhrases(), phrases);
    ASSERT_TRUE(culture.expression().has_value());

    // Emptying a text stores it absent.
    buffers.load(culture);
    buffers.setText(key("editHistory"), QString());
    buffers.commit(culture);
    EXPECT_FALSE(culture.history().has_value());
}

// Role names load sorted by Unicode scalar value (a character beyond U+FFFF sorts after U+FF21,
// though its UTF-16 units sort before), and Save keeps the stored description of every name
// that stays.
TEST(DetailEditBuffers, RoleNamesSortByScalarValueAndKeepTheirDescriptions)
{
    const QString script = QString::fromUcs4(U"\U0001D49C");
    const QString fullwidth = QString::fromUcs4(U"\uFF21");
    Religion religion;
    ReligiousHierarchy hierarchy;
    hierarchy.roles = std::map<QString, QString>{{"b", "bee"}, {"A", "upper"}, {"a", "lower"}, {script, "script"}, {fullwidth, "wide"}};
    hierarchy.ranks = QStringList{"Novice"};
    religion.hierarchy = hierarchy;

    EditBufferSet buffers(worldbuilding::religionBindings());
    buffers.load(religion);
    EXPECT_EQ(buffers.text(key("editHierarchyRoles")), QStringLiteral("A, a, b, ") + fullwidth + QStringLiteral(", ") + script);

    buffers.setText(key("editHierarchyRoles"), QStringLiteral("High Priest, a, High Priest, ") + script);
    buffers.commit(religion);
    const auto roles = religion.hierarchy()->roles;
    EXPECT_EQ(roles, (std::map<QString, QString>{{"High Priest", ""}, {"a", "lower"}, {script, "script"}}));

    buffers.load(religion);
    buffers.setText(key("editHierarchyRoles"), QStringLiteral(" , "));
    buffers.commit(religion);
    EXPECT_FALSE(religion.hierarchy()->roles.has_value());
    EXPECT_EQ(religion.hierarchy()->ranks, std::optional<QStringList>(QStringList{"Novice"}));
}

// One malformed deity makes the whole array unreadable: it loads as nothing, is reported, and is
// kept by every save that does not edit the deities.
TEST(DetailEditBuffers, UnreadableStoredValuesAreKeptUnlessEdited)
{
    Religion religion;
    const QByteArray deities = R"([{"id":"D1","name":"Sol"},{"id":"D2"}])";
    const QByteArray practices = R"({"prayers":"dawn"})";
    religion.deitiesData = deities;
    religion.practicesData = practices;

    EditBufferSet buffers(worldbuilding::religionBindings());
    buffers.load(religion);
    EXPECT_TRUE(buffers.unreadable(key("editDeities")));
    EXPECT_TRUE(buffers.unreadable(key("editPrayers")));
    EXPECT_FALSE(buffers.unreadable(key("editHolyTexts")));
    EXPECT_TRUE(buffers.items(key("editDeities")).empty());
    buffers.setText(key("editDescription"), QStringLiteral("Light"));
    buffers.commit(religion);
    EXPECT_EQ(religion.deitiesData(), std::optional<QByteArray>(deities));
    EXPECT_EQ(religion.practicesData(), std::optional<QByteArray>(practices));

    buffers.setText(key("editWeeklyRituals"), QStringLiteral("rest"));
    buffers.commit(religion);
    ASSERT_TRUE(religion.practices().has_value());
    EXPECT_EQ(religion.practices()->weeklyRituals, std::optional<QStringList>(QStringList{"rest"}));
    EXPECT_FALSE(religion.practices()->prayers.has_value());
}

// Items keep their ids; an id used twice gets a fresh one on load, so removing one card never
// takes another with it. Items without a name are left out on save; a blank name is a name.
TEST(DetailEditBuffers, NestedItemsHaveDistinctIdsAndAreKeptByName)
{
    MagicSystem magic;
    magic.abilitiesData = QByteArray(R"([{"id":"X","name":"Blink"},{"id":"X","name":"Ward"},{"id":"Y","name":"Flare"}])");
    EditBufferSet buffers(worldbuilding::magicSystemBindings());
    buffers.load(magic);
    auto items = buffers.items(key("editAbilities"));
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0]["id"], "X");
    EXPECT_NE(items[1]["id"], "X");
    EXPECT_EQ(items[2]["id"], "Y");

    items.push_back(worldbuilding::newItem(key("name")));
    items.push_back(worldbuilding::newItem(key("name")));
    items.back()["name"] = " ";
    items.back()["cost"] = "breath";
    buffers.setItems(key("editAbilities"), items);
    buffers.commit(magic);
    const auto stored = magic.abilities();
    ASSERT_EQ(stored.size(), 4u);
    EXPECT_EQ(stored[1].name, QStringLiteral("Ward"));
    EXPECT_EQ(stored[3].name, QStringLiteral(" "));
    EXPECT_EQ(stored[3].cost, std::optional<QString>(QStringLiteral("breath")));
    EXPECT_NE(stored[0].id, stored[1].id);
}

// Every text, list and section buffer of every kind round-trips through its own field and no
// other: after one buffer is saved, a fresh load finds it there and every other buffer as it was.
TEST(DetailEditBuffers, EachBufferOfEachKindWritesItsOwnField)
{
    struct Kind {
        const char* name;
        std::function<std::unique_ptr<store::Record>()> make;
        std::vector<worldbuilding::BufferBinding> table;
    };
    const Kind kinds[] = {
        {"magic system", [] { return std::make_unique<MagicSystem>(QStringLiteral("Weave")); }, worldbuilding::magicSystemBindings()},
        {"culture", [] { return std::make_unique<Culture>(QStringLiteral("Vell")); }, worldbuilding::cultureBindings()},
        {"religion", [] { return std::make_unique<Religion>(QStringLiteral("Sun Path")); }, worldbuilding::religionBindings()},
        {"faction", [] { return std::make_unique<Faction>(QStringLiteral("Ash Court")); }, worldbuilding::factionBindings()},
    };
    using worldbuilding::BufferKind;
    for (const Kind& kind : kinds) {
        for (const auto& target : kind.table) {
            if (target.kind == BufferKind::items || target.kind == BufferKind::flag || target.kind == BufferKind::number)
                continue;
            const QString typed = target.kind == BufferKind::raw ? QStringLiteral("other") : QStringLiteral("v1, v2");
            auto record = kind.make();
            EditBufferSet before(kind.table);
            before.load(*record);
            EditBufferSet buffers(kind.table);
            buffers.load(*record);
            buffers.setText(target.key, typed);
            buffers.commit(*record);
            EditBufferSet after(kind.table);
            after.load(*record);
            for (const auto& binding : kind.table) {
                const QString expected = binding.key == target.key ? typed : before.text(binding.key);
                EXPECT_EQ(after.text(binding.key), expected)
                    << kind.name << ": writing " << target.key.toStdString() << " changed " << binding.key.toStdString();
            }
        }
    }
}

// A faction's table: what each buffer stores when typed into, read back through the record.
// Free texts are kept as typed, record lists are stored even when empty, section lists go
// absent when nothing is left, and a relation without a faction name is dropped.
TEST(DetailEditBuffers, FactionBuffersStoreWhatWasTyped)
{
    Faction faction(QStringLiteral("Ash Court"), FactionType::military);
    faction.symbolsList = QStringList{"ash"};
    FactionGoals goals;
    goals.methods = QStringList{"fear"};
    faction.goals = goals;
    EditBufferSet buffers(worldbuilding::factionBindings());
    buffers.load(faction);
    EXPECT_EQ(buffers.text(key("factionType")), QStringLiteral("military"));
    EXPECT_EQ(buffers.text(key("editSymbols")), QStringLiteral("ash"));
    EXPECT_EQ(buffers.text(key("editMethods")), QStringLiteral("fear"));
    EXPECT_EQ(buffers.text(key("editPrimaryGoal")), QString());

    struct Case {
        const char* key;
        QString typed;
        std::function<bool(const Faction&)> stored;
    };
    const Case cases[] = {
        {"editMemberCount", QStringLiteral(" about 200 "), [](const Faction& f) { return f.memberCount() == std::optional<QString>(QStringLiteral(" about 200 ")); }},
        {"editHeadquarters", QString(), [](const Faction& f) { return !f.headquarters().has_value(); }},
        {"editSymbols", QString(), [](const Faction& f) { return f.symbols().has_value() && f.symbolsList().isEmpty(); }},
        {"editColors", QStringLiteral("red, ,gold"), [](const Faction& f) { return f.colorsList() == QStringList{"red", "gold"}; }},
        {"editMethods", QStringLiteral(" , "), [](const Faction& f) { return f.goals() && !f.goals()->methods; }},
        {"editWealth", QStringLiteral("vast"), [](const Faction& f) { return f.resources() && f.resources()->wealth == std::optional<QString>(QStringLiteral("vast")); }},
        {"editRanks", QStringLiteral("Blade, Shield"), [](const Faction& f) { return f.structure() && f.structure()->ranks == std::optional<QStringList>(QStringList{"Blade", "Shield"}); }},
        {"editTimeline", QStringLiteral("a, b"), [](const Faction& f) { return f.goals() && f.goals()->timeline == std::optional<QString>(QStringLiteral("a, b")) && f.goals()->methods == std::optional<QStringList>(QStringList{"fear"}); }},
    };
    for (const Case& c : cases) {
        Faction copy(QStringLiteral("Ash Court"), FactionType::military);
        copy.symbolsList = QStringList{"ash"};
        copy.goals = goals;
        EditBufferSet b(worldbuilding::factionBindings());
        b.load(copy);
        b.setText(key(c.key), c.typed);
        b.commit(copy);
        EXPECT_TRUE(c.stored(copy)) << c.key;
    }

    auto relations = buffers.items(key("editRelations"));
    relations.push_back(worldbuilding::newItem(key("targetFactionName")));
    relations.back()["relationshipType"] = "rival";
    relations.push_back(worldbuilding::newItem(key("targetFactionName")));
    relations.back()["targetFactionName"] = "Tide Guild";
    buffers.setItems(key("editRelations"), relations);
    buffers.commit(faction);
    ASSERT_EQ(faction.relations().size(), 1u);
    EXPECT_EQ(faction.relations()[0].targetFactionName, QStringLiteral("Tide Guild"));
    EXPECT_TRUE(faction.relations()[0].targetFactionId.isEmpty());
}
