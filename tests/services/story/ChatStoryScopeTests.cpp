// The grounding facts of a chat's story scope and the list rule of proposal review.

#include "services/story/AIProposalReviewService.h"
#include "services/story/ChatStoryScope.h"

#include "StoryTestSupport.h"
#include "models/worldbuilding/Culture.h"
#include "models/worldbuilding/MagicSystem.h"
#include "models/worldbuilding/Species.h"
#include "models/worldbuilding/WorldLore.h"
#include "models/writing/Manuscript.h"
#include "models/writing/WritingSeries.h"

#include <gtest/gtest.h>

using namespace mirefell;

namespace {

TEST(ChatStoryRules, WorldbuildingFactsCleanAndCutTheirParts)
{
    const QString long91(91, QLatin1Char('z'));
    const auto fact = story::ChatStoryScope::makeWorldbuildingFact(
        QStringLiteral("Magic"), QStringLiteral(" Tide "),
        {std::nullopt, QStringLiteral("a  b\n\tc"), QStringLiteral("   "), long91,
         QStringLiteral("fou\u00a0\u00a0rth\u2003 \u202fday")});
    EXPECT_EQ(fact.name, " Tide ");
    EXPECT_EQ(fact.summary, QStringLiteral("a b c; ") + QString(87, QLatin1Char('z')) + QStringLiteral("...; fou rth day"));
    EXPECT_FALSE(story::ChatStoryScope::makeWorldbuildingFact(QStringLiteral("Lore"), QStringLiteral("X"), {}).summary);
    EXPECT_FALSE(story::AIProposalReviewService::listHasNewItems(QStringList{QStringLiteral("Rain")}, {QStringLiteral("rain")}));
    EXPECT_TRUE(story::AIProposalReviewService::listHasNewItems(QStringList{QStringLiteral("rain ")}, {QStringLiteral("rain")}));
    EXPECT_FALSE(story::AIProposalReviewService::listHasNewItems(std::nullopt, {}));
}

class ChatStoryFactsTest : public test::StoryStoreTest {
protected:
    // A record named `name`, last updated `minutes` after the base time.
    template <class T>
    T* make(const QString& name, int minutes)
    {
        T* record = context().template create<T>(name);
        record->updatedAt = base.addSecs(60 * minutes);
        return record;
    }
};

// The facts come kind by kind in a fixed order, newest first inside a kind (equal dates keep
// their input order), whatever the dates across kinds; a blank name yields no fact.
TEST_F(ChatStoryFactsTest, FactsComeKindByKindNewestFirstAndBlankNamesGo)
{
    auto* oldMagic = make<MagicSystem>(QStringLiteral("Old Tide"), 1);
    auto* newMagic = make<MagicSystem>(QStringLiteral("New Tide"), 5);
    auto* tiedA = make<Culture>(QStringLiteral("Tied A"), 3);
    auto* tiedB = make<Culture>(QStringLiteral("Tied B"), 3);
    auto* blank = make<Culture>(QStringLiteral(" \n "), 9);
    auto* recentLore = make<WorldLore>(QStringLiteral("  Drowned Bell"), 2);
    auto* species = make<Species>(QStringLiteral("Selkie"), 99);

    const auto facts = story::ChatStoryScope::buildWorldbuildingFacts(
        {oldMagic, newMagic}, {tiedA, blank, tiedB}, {}, {}, {}, {}, {}, {recentLore}, {}, {species});
    std::vector<std::pair<QString, QString>> seen;
    for (const auto& fact : facts)
        seen.emplace_back(fact.category, fact.name);
    const std::vector<std::pair<QString, QString>> expected{
        {QStringLiteral("Magic"), QStringLiteral("New Tide")},   {QStringLiteral("Magic"), QStringLiteral("Old Tide")},
        {QStringLiteral("Culture"), QStringLiteral("Tied A")},   {QStringLiteral("Culture"), QStringLiteral("Tied B")},
        {QStringLiteral("Lore"), QStringLiteral("  Drowned Bell")}, {QStringLiteral("Species"), QStringLiteral("Selkie")},
    };
    EXPECT_EQ(seen, expected);
}

// Repeats go by exact id, the first one kept; a series' books are those whose seriesId names it,
// or, without one, whose series relation does.
TEST_F(ChatStoryFactsTest, RepeatsGoByExactIdAndSeriesBooksFollowTheirSeriesId)
{
    auto* a = make<Culture>(QStringLiteral("A"), 1);
    auto* b = make<Culture>(QStringLiteral("B"), 2);
    auto* c = make<Culture>(QStringLiteral("C"), 3);
    c->id = a->id().toLower(); // differs only in letter case: kept
    const auto kept = story::ChatStoryScope::deduplicatedItems<Culture>({a, b, a, c, b});
    EXPECT_EQ(kept, (std::vector<Culture*>{a, b, c}));

    auto* harbor = context().create<WritingSeries>(QStringLiteral("Harbor"));
    auto* other = context().create<WritingSeries>(QStringLiteral("Other"));
    auto* byRelation = context().create<Manuscript>(QStringLiteral("By relation"));
    byRelation->series = harbor;
    auto* byId = context().create<Manuscript>(QStringLiteral("By id"));
    byId->seriesId = harbor->id();
    auto* elsewhere = context().create<Manuscript>(QStringLiteral("Elsewhere")); // its id decides
    elsewhere->series = harbor;
    elsewhere->seriesId = other->id();
    auto* lowerCase = context().create<Manuscript>(QStringLiteral("Lower case"));
    lowerCase->seriesId = harbor->id().toLower();
    context().create<Manuscript>(QStringLiteral("Standalone"));
    ASSERT_TRUE(context().save());

    QStringList titles;
    for (Manuscript* m : story::ChatStoryScope::seriesManuscripts(harbor->id(), context()))
        titles << m->title();
    titles.sort();
    EXPECT_EQ(titles, (QStringList{QStringLiteral("By id"), QStringLiteral("By relation")}));
}

} // namespace
