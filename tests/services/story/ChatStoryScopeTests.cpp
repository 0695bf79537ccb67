// The grounding facts of a chat's story scope and the list rule of proposal review.

#include "services/story/AIProposalReviewService.h"
#include "services/story/ChatStoryScope.h"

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

} // namespace
