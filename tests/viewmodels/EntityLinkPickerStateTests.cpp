// The link picker without widgets, against a real in-memory store: categories offered, rows
// gathered per category (scope, icon, colour), search, ordering, and what a tap does to the
// caller's list in single- and multiple-choice mode.

#include "viewmodels/EntityLinkPickerState.h"

#include "models/ModelSchema.h"
#include "models/story/EntityProfile.h"
#include "models/worldbuilding/Culture.h"
#include "models/worldbuilding/Faction.h"
#include "models/worldbuilding/MagicSystem.h"
#include "models/worldbuilding/Religion.h"
#include "models/worldbuilding/Technology.h"
#include "models/worldbuilding/WorldLore.h"
#include "platform/store/ModelContainer.h"
#include "platform/store/ModelContext.h"

#include <gtest/gtest.h>

using namespace mirefell;
using LC = LinkableCategory;

namespace entity_link_picker_state_tests {

// The two ids differ only in their last digit, so a scope check that compared less than the whole
// id would let the other book's records through.
const QString book = QStringLiteral("AAAAAAAA-0000-0000-0000-000000000001");
const QString otherBook = QStringLiteral("AAAAAAAA-0000-0000-0000-000000000002");

// GoogleTest builds a new fixture for each TEST_F, so every test starts with an empty store and
// sees only the records it creates itself.
class EntityLinkPickerStateTest : public ::testing::Test {
protected:
    std::unique_ptr<store::ModelContainer> container =
        store::ModelContainer::open(modelSchema(), store::ModelConfiguration::memory()).value();
    // A reference into the container. Members are initialised in declaration order, so it must
    // stay below the container.
    store::ModelContext& context = container->mainContext();

    // Every call builds a separate state over the same context, so search text, chip and links
    // never carry over from one picker to the next. Default options mean no document scope, every
    // category and multiple choice.
    std::unique_ptr<EntityLinkPickerState> picker(EntityLinkPickerState::Options options = {},
                                                  std::vector<SelectedLink> links = {})
    {
        return std::make_unique<EntityLinkPickerState>(context, std::move(options), std::move(links));
    }

    // Joins the category's raw label and the name, as in "Items:Lantern", so that one list
    // comparison checks which rows came back, their category and their order.
    static QStringList names(const std::vector<LinkResult>& rows)
    {
        QStringList list;
        for (const auto& r : rows)
            list << toRaw(r.category) + u':' + r.name;
        return list;
    }
    // Collects the links' names. The links it is used on have the same string as id and name, so
    // the list stands for their ids as well.
    static QStringList ids(const std::vector<SelectedLink>& links)
    {
        QStringList list;
        for (const auto& l : links)
            list << l.name;
        return list;
    }
};

} // namespace entity_link_picker_state_tests

using namespace entity_link_picker_state_tests;

TEST(LinkableCategory, ReadsOnlyItsExactLabels)
{
    // The label must match in full, capitals included: changing one letter's case gives no
    // category rather than a near match, and so does empty text.
    EXPECT_EQ(fromRaw<LC>(u"Magic Systems"), LC::magic);
    EXPECT_EQ(fromRaw<LC>(u"magic systems"), std::nullopt);
    EXPECT_EQ(fromRaw<LC>(u"Magic systems"), std::nullopt);
    EXPECT_EQ(fromRaw<LC>(u""), std::nullopt);
    EXPECT_EQ(allCases<LC>().size(), 12u);
    // The same id and category under two names: the links are unequal, yet they hash alike.
    // Hashing permits that, since only equal values are required to share a hash.
    const SelectedLink a{QStringLiteral("1"), QStringLiteral("Nell"), LC::characters};
    const SelectedLink b{QStringLiteral("1"), QStringLiteral("Eleanor"), LC::characters};
    EXPECT_NE(a, b);
    EXPECT_EQ(qHash(a), qHash(b));
}

TEST_F(EntityLinkPickerStateTest, OffersTheAllowedCategoriesInTheirOwnOrder)
{
    EXPECT_EQ(picker()->categories(), allCases<LC>());
    // An empty set is not the same as no set: nullopt allows every category, an empty set allows
    // none.
    EXPECT_TRUE(picker({std::nullopt, QSet<LC>{}, true})->categories().empty());
    // The set is written with lore first and QSet keeps no order of its own, so items before lore
    // shows that the order comes from the category list.
    EXPECT_EQ(picker({std::nullopt, QSet<LC>{LC::lore, LC::items}, true})->categories(), (std::vector<LC>{LC::items, LC::lore}));

    context.create<EntityProfile>(EntityType::item, QStringLiteral("Lantern"));
    context.create<WorldLore>(QStringLiteral("The Drowned Bell"));
    context.create<Culture>(QStringLiteral("Fenfolk"));
    // The store holds three records by now, but with no category allowed none is gathered. Below,
    // the culture stays out because only items and lore are allowed.
    EXPECT_TRUE(picker({std::nullopt, QSet<LC>{}, true})->filteredResults().empty());
    EXPECT_EQ(names(picker({std::nullopt, QSet<LC>{LC::lore, LC::items}, true})->filteredResults()),
              (QStringList{"Items:Lantern", "Lore:The Drowned Bell"}));
}

TEST_F(EntityLinkPickerStateTest, RowsGoByCategoryLabelThenOrdinalName)
{
    // Ordinal order compares code units: "a" is 0x61 and "Z" is 0x5A, so "anna" comes after "Zed".
    // An order that ignored case would put it first.
    context.create<EntityProfile>(EntityType::character, QStringLiteral("anna"));
    context.create<EntityProfile>(EntityType::character, QStringLiteral("Zed"));
    auto* twinA = context.create<EntityProfile>(EntityType::character, QStringLiteral("Twin"));
    auto* twinB = context.create<EntityProfile>(EntityType::character, QStringLiteral("Twin"));
    context.create<EntityProfile>(EntityType::location, QStringLiteral("Mill"));
    context.create<EntityProfile>(EntityType::organization, QStringLiteral("Guild"));
    context.create<EntityProfile>(EntityType::creature, QStringLiteral("Eel")); // no category gathers creatures
    auto* odd = context.create<EntityProfile>(EntityType::character, QStringLiteral("Odd"));
    odd->typeRaw = QStringLiteral("ghost"); // unknown types count as characters
    context.create<Technology>(QStringLiteral("Sluice"));
    context.create<Faction>(QStringLiteral("Reeves"));
    context.create<MagicSystem>(QStringLiteral("Tidecraft"));
    context.create<Religion>(QStringLiteral("Moss Rite"));

    // Twelve records give eleven rows, the creature being left out. The checks by index further
    // down rely on this exact order.
    const auto rows = picker()->filteredResults();
    EXPECT_EQ(names(rows), (QStringList{"Characters:Odd", "Characters:Twin", "Characters:Twin", "Characters:Zed",
                                        "Characters:anna", "Factions:Reeves", "Locations:Mill", "Magic Systems:Tidecraft",
                                        "Organizations:Guild", "Religions:Moss Rite", "Technology:Sluice"}));
    // Equal names keep the store's order.
    EXPECT_EQ(rows[1].id, twinA->id());
    EXPECT_EQ(rows[2].id, twinB->id());
    // Rows carry their record's own icon and colour, not always their chip's.
    EXPECT_EQ(rows[6].icon, QStringLiteral("mappin.circle.fill"));
    // The chip's symbol differs from the icon on the Mill row above, so the two must not be taken
    // from one source.
    EXPECT_EQ(symbolName(LC::locations), QStringLiteral("mappin.and.ellipse"));
    EXPECT_EQ(rows[7].color, QStringLiteral("purple"));
    EXPECT_EQ(rows[7].icon, QStringLiteral("star.fill")); // innate, the default source
    EXPECT_EQ(rows[10].color, QStringLiteral("orange"));
    EXPECT_EQ(rows[9].icon, QStringLiteral("sparkles")); // polytheistic, the default faith
    EXPECT_EQ(rows[5].icon, QStringLiteral("building.columns.fill"));
}

TEST_F(EntityLinkPickerStateTest, DocumentScopeKeepsOnlyThatBooksRecords)
{
    context.create<EntityProfile>(EntityType::character, QStringLiteral("Ours"), book);
    context.create<EntityProfile>(EntityType::character, QStringLiteral("Theirs"), otherBook);
    // A record that belongs to no document is left out of a scoped picker, just like another
    // book's.
    context.create<EntityProfile>(EntityType::character, QStringLiteral("Series"), std::nullopt);
    context.create<WorldLore>(QStringLiteral("Our legend"), LoreType::legend, book);
    EXPECT_EQ(names(picker({book, std::nullopt, true})->filteredResults()),
              (QStringList{"Characters:Ours", "Lore:Our legend"}));
    // Without a scope all four records appear, including the one with no document.
    EXPECT_EQ(picker()->filteredResults().size(), 4u);
}

TEST_F(EntityLinkPickerStateTest, SearchMatchesNamesIgnoringCaseButNotAccents)
{
    context.create<EntityProfile>(EntityType::character, QStringLiteral("Anna"));
    context.create<EntityProfile>(EntityType::character, QStringLiteral("Joanne"));
    // Begins with the single composed character U+00C1. The search for "ann" must miss it, and the
    // decomposed search at the end must find it.
    context.create<EntityProfile>(EntityType::character, QStringLiteral("\u00C1nna"));
    auto* bob = context.create<EntityProfile>(EntityType::character, QStringLiteral("Bob"));
    // Only the alias contains the search text, so Bob's absence from the results shows that
    // aliases are not searched.
    bob->setAliases({QStringLiteral("Ann")});
    context.create<WorldLore>(QStringLiteral("Annals of the Fen"));
    context.create<Religion>(QStringLiteral("Annunciation"));
    context.create<Religion>(QStringLiteral("Old Ways"));

    auto state = picker();
    state->setSearchText(QStringLiteral("ann"));
    // "Joanne" is found by the letters in its middle: the text may stand anywhere in the name, not
    // just at its start.
    EXPECT_EQ(names(state->filteredResults()),
              (QStringList{"Characters:Anna", "Characters:Joanne", "Lore:Annals of the Fen", "Religions:Annunciation"}));
    // The Religions chip, then text, searches religions only; clearing the text brings them all back.
    state->setSelectedCategory(LC::religions);
    EXPECT_EQ(names(state->filteredResults()), (QStringList{"Religions:Annunciation"}));
    state->setSearchText(QString());
    // Clearing the text leaves the chip in force: both religions return, but no characters or
    // lore.
    EXPECT_EQ(names(state->filteredResults()), (QStringList{"Religions:Annunciation", "Religions:Old Ways"}));
    // A single space is used as typed.
    state->setSelectedCategory(std::nullopt);
    state->setSearchText(QStringLiteral(" "));
    // Only the two names with a space in them match. Were the text trimmed, it would be empty and
    // all seven records would be listed.
    EXPECT_EQ(names(state->filteredResults()),
              (QStringList{"Lore:Annals of the Fen", "Religions:Old Ways"}));
    // Canonically equal spellings match: a decomposed accent finds the composed name.
    state->setSearchText(QString::fromUtf16(u"A\u0301nn"));
    // The search text spells its first letter as two code units and the stored name as one, so
    // comparing raw units would find nothing. Plain "Anna" still does not match.
    EXPECT_EQ(names(state->filteredResults()), (QStringList{QString::fromUtf16(u"Characters:\u00C1nna")}));
}

TEST_F(EntityLinkPickerStateTest, TapsToggleLinksInBothModes)
{
    // Makes a row whose id and name are the same string, always in the items category and with its
    // last two fields empty.
    const auto row = [](const char* id) { return LinkResult{QString::fromLatin1(id), QString::fromLatin1(id), LC::items, {}, {}}; };
    const SelectedLink x{QStringLiteral("x"), QStringLiteral("x"), LC::items};
    // Filed under lore, while the rows tapped below are items. Removing it with such a row shows
    // that the category plays no part in the match.
    const SelectedLink y{QStringLiteral("y"), QStringLiteral("y"), LC::lore};
    const SelectedLink z{QStringLiteral("z"), QStringLiteral("z"), LC::lore};

    auto many = picker();
    int announced = 0;
    QObject::connect(many.get(), &EntityLinkPickerState::selectedLinksChanged, [&announced] { ++announced; });
    many->toggleSelection(row("a"));
    many->toggleSelection(row("b"));
    many->toggleSelection(row("c"));
    many->toggleSelection(row("b"));
    EXPECT_EQ(ids(many->selectedLinks()), (QStringList{"a", "c"}));
    // One signal for each of the four taps, the one that removed "b" included.
    EXPECT_EQ(announced, 4);

    auto single = picker({std::nullopt, std::nullopt, false});
    single->toggleSelection(row("a"));
    single->toggleSelection(row("b"));
    // In single-choice mode a tap on another row replaces the link instead of adding to it.
    EXPECT_EQ(ids(single->selectedLinks()), (QStringList{"b"}));
    single->toggleSelection(row("b"));
    EXPECT_TRUE(single->selectedLinks().empty());

    // Single choice does not shorten a list handed in with several links: all three stay until a
    // tap changes them.
    auto three = picker({std::nullopt, std::nullopt, false}, {x, y, z});
    three->toggleSelection(row("y"));
    // Tapping a linked row removes just that link, even in single-choice mode; tapping an unlinked
    // one, as next, replaces the whole list.
    EXPECT_EQ(ids(three->selectedLinks()), (QStringList{"x", "z"}));
    three->toggleSelection(row("q"));
    EXPECT_EQ(ids(three->selectedLinks()), (QStringList{"q"}));

    // Links match rows by id alone; of two links with one id, a tap removes the first.
    const SelectedLink renamed{QStringLiteral("x"), QStringLiteral("old name"), LC::characters};
    auto doubled = picker({}, {renamed, x});
    EXPECT_TRUE(doubled->isSelected(row("x")));
    doubled->toggleSelection(row("x"));
    // Has to be an ASSERT: the next line reads the first element, which must not happen on an
    // empty list.
    ASSERT_EQ(doubled->selectedLinks().size(), 1u);
    EXPECT_EQ(doubled->selectedLinks()[0], x);
    // The second link with this id is still there, so the row still shows as selected after the
    // tap.
    EXPECT_TRUE(doubled->isSelected(row("x")));
}
