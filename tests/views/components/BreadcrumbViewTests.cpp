// The breadcrumb trail: earlier steps report themselves, the last one is plain text, and the
// trail never runs a step's own action.

#include "views/components/BreadcrumbView.h"

#include <QLabel>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace mirefell {
namespace {

TEST(BreadcrumbView, EarlierStepsReportThemselvesAndTheLastCannotBePressed)
{
    int actionsRun = 0;
    std::vector<BreadcrumbItem> picked;
    BreadcrumbView trail({{QStringLiteral("a"), QStringLiteral("Library"), [&] { ++actionsRun; }},
                          {QStringLiteral("a"), QStringLiteral("Library"), [&] { ++actionsRun; }},
                          {QStringLiteral("c"), QStringLiteral("Chapter"), [&] { ++actionsRun; }}},
                         [&](const BreadcrumbItem& item) { picked.push_back(item); });
    trail.show();
    const auto buttons = trail.findChildren<QToolButton*>();
    ASSERT_EQ(buttons.size(), 2); // equal steps both show; the last is not a button
    QTest::mouseClick(buttons[1], Qt::LeftButton);
    ASSERT_EQ(picked.size(), 1u);
    EXPECT_EQ(picked[0].label, QStringLiteral("Library"));
    EXPECT_EQ(actionsRun, 0);

    BreadcrumbView single({{QStringLiteral("x"), QStringLiteral("Here"), {}}}, {});
    EXPECT_TRUE(single.findChildren<QToolButton*>().isEmpty());
    BreadcrumbView empty({}, {});
    EXPECT_TRUE(empty.findChildren<QLabel*>().isEmpty());
}

} // namespace
} // namespace mirefell
