// The themed find and replace bar on its own: the match badge, what an empty search allows, the
// clear button, the replacement row's toggle and a bar made again after closing.

#include "support/AppearanceShots.h"
#include "support/Waiting.h"
#include "views/editor/StyledFindReplaceBar.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace mirefell;

namespace {

struct StyledFindCalls {
    int find = 0, replace = 0, replaceAll = 0, dismiss = 0;
    int total() const { return find + replace + replaceAll + dismiss; }
};

StyledFindReplaceBar::Callbacks styledFindCounting(StyledFindCalls& calls)
{
    return {[&] { ++calls.find; }, [&] { ++calls.replace; }, [&] { ++calls.replaceAll; }, [&] { ++calls.dismiss; }};
}

} // namespace

TEST(StyledFindReplaceBar, TheBadgeShowsPositiveCountsAsACapsule)
{
    StyledFindCalls calls;
    StyledFindReplaceBar bar(styledFindCounting(calls));
    bar.setFindText(QStringLiteral("tide"));
    bar.show();
    const struct {
        int count;
        bool shown;
    } cases[] = {{0, false}, {-3, false}, {1, true}, {12345, true}};
    int oneDigitWidth = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        bar.setMatchCount(c.count);
        QLabel* badge = bar.matchBadge();
        EXPECT_EQ(badge->isVisible(), c.shown);
        if (!c.shown)
            continue;
        EXPECT_EQ(badge->text(), QString::number(c.count));
        const QSize size = badge->sizeHint();
        // Never narrower than tall, so the rounded ends make a capsule; wider with more digits.
        EXPECT_GE(size.width(), size.height());
        if (c.count == 1)
            oneDigitWidth = size.width();
        else
            EXPECT_GT(size.width(), oneDigitWidth);
    }
}

TEST(StyledFindReplaceBar, AnEmptySearchDisablesTheButtonsButNotReturn)
{
    StyledFindCalls calls;
    StyledFindReplaceBar bar(styledFindCounting(calls));
    bar.show();
    QTest::mouseClick(bar.replaceToggle(), Qt::LeftButton);
    ASSERT_TRUE(test::pumpUntil([&] { return bar.replaceRow()->isVisible() && !bar.isAnimatingReplaceRow(); }));

    EXPECT_FALSE(bar.clearButton()->isVisible());
    EXPECT_FALSE(bar.replaceButton()->isEnabled());
    EXPECT_FALSE(bar.replaceAllButton()->isEnabled());
    QTest::keyClick(bar.findField(), Qt::Key_Return);
    QTest::keyClick(bar.replaceField(), Qt::Key_Return);
    EXPECT_EQ(calls.find, 1);
    EXPECT_EQ(calls.replace, 1);

    // With a search the buttons act, each its own callback; the close button dismisses.
    bar.setFindText(QStringLiteral("tide"));
    EXPECT_TRUE(bar.clearButton()->isVisible());
    QTest::mouseClick(bar.replaceButton(), Qt::LeftButton);
    QTest::mouseClick(bar.replaceAllButton(), Qt::LeftButton);
    QTest::mouseClick(bar.closeButton(), Qt::LeftButton);
    EXPECT_EQ(calls.replace, 2);
    EXPECT_EQ(calls.replaceAll, 1);
    EXPECT_EQ(calls.dismiss, 1);
    EXPECT_EQ(calls.find, 1);
}

TEST(StyledFindReplaceBar, ClearingEmptiesTheHostsTextWithoutACallback)
{
    StyledFindCalls calls;
    StyledFindReplaceBar bar(styledFindCounting(calls));
    QString hostFind = QStringLiteral("tide");
    QObject::connect(&bar, &StyledFindReplaceBar::findTextChanged, [&](const QString& t) { hostFind = t; });
    bar.setFindText(hostFind);
    bar.setReplaceText(QStringLiteral("ebb"));
    bar.show();
    QTest::mouseClick(bar.clearButton(), Qt::LeftButton);
    EXPECT_EQ(hostFind, QString());
    EXPECT_FALSE(bar.clearButton()->isVisible());
    EXPECT_EQ(bar.replaceText(), QStringLiteral("ebb"));
    EXPECT_EQ(calls.total(), 0);
}

// The clear button, the replace toggle and the close button are plain buttons that show their
// symbol and nothing else: no title, no help text.
TEST(StyledFindReplaceBar, TheSymbolButtonsShowOnlyTheirSymbol)
{
    StyledFindCalls calls;
    StyledFindReplaceBar bar(styledFindCounting(calls));
    bar.setFindText(QStringLiteral("tide"));
    bar.show();
    for (int press = 0; press < 2; ++press) {
        for (QPushButton* b : {bar.clearButton(), bar.replaceToggle(), bar.closeButton()}) {
            SCOPED_TRACE(b->accessibleName().toStdString());
            EXPECT_FALSE(b->icon().isNull());
            EXPECT_TRUE(b->text().isEmpty());
            EXPECT_TRUE(b->toolTip().isEmpty()) << b->toolTip().toStdString();
            EXPECT_FALSE(b->isFlat());
        }
        bar.replaceToggle()->click(); // shown, the toggle reads otherwise, still without help text
    }
}

TEST(StyledFindReplaceBar, TheToggleShowsAndHidesTheReplaceRowAndSwapsItsSymbol)
{
    StyledFindCalls calls;
    QWidget window;
    window.resize(480, 200);
    auto* bar = new StyledFindReplaceBar(styledFindCounting(calls), &window);
    bar->setReplaceText(QStringLiteral("ebb"));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_FALSE(bar->replaceRow()->isVisible());
    EXPECT_EQ(bar->replaceToggleSymbol(), QStringLiteral("arrow.left.arrow.right"));

    QTest::mouseClick(bar->replaceToggle(), Qt::LeftButton);
    EXPECT_TRUE(bar->isAnimatingReplaceRow());
    ASSERT_TRUE(test::pumpUntil([&] { return !bar->isAnimatingReplaceRow(); }));
    EXPECT_TRUE(bar->replaceRow()->isVisible());
    EXPECT_EQ(bar->replaceToggleSymbol(), QStringLiteral("chevron.up"));

    QTest::mouseClick(bar->replaceToggle(), Qt::LeftButton);
    ASSERT_TRUE(test::pumpUntil([&] { return !bar->isAnimatingReplaceRow(); }));
    EXPECT_FALSE(bar->replaceRow()->isVisible());
    EXPECT_EQ(bar->replaceToggleSymbol(), QStringLiteral("arrow.left.arrow.right"));
    // The replacement stays the host's while the row is away.
    EXPECT_EQ(bar->replaceText(), QStringLiteral("ebb"));
    EXPECT_EQ(calls.total(), 0);
}

TEST(StyledFindReplaceBar, ABarMadeAgainAfterClosingStartsInTheSearchWithoutTheReplaceRow)
{
    StyledFindCalls calls;
    QWidget window;
    window.resize(480, 200);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        auto* bar = new StyledFindReplaceBar(styledFindCounting(calls), &window);
        bar->show();
        EXPECT_TRUE(test::pumpUntil([&] { return bar->findField()->hasFocus(); }));
        EXPECT_FALSE(bar->showReplace());
        EXPECT_FALSE(bar->replaceRow()->isVisible());
        QTest::mouseClick(bar->replaceToggle(), Qt::LeftButton);
        EXPECT_TRUE(bar->showReplace());
        delete bar; // closed by its host
    }
}

// The bar in both appearances, with its badge and replacement row: it follows a switch made
// while it is shown (shots land in MIREFELL_SHOTS_DIR when set).
TEST(StyledFindReplaceBar, FollowsASwitchOfAppearanceMadeWhileShown)
{
    StyledFindCalls calls;
    const test::AppearanceShots shots = test::shootInAppearances([&]() -> QWidget* {
        auto* bar = new StyledFindReplaceBar(styledFindCounting(calls));
        bar->setFindText(QStringLiteral("lantern"));
        bar->setReplaceText(QStringLiteral("lamp"));
        bar->setMatchCount(12);
        QTest::mouseClick(bar->replaceToggle(), Qt::LeftButton);
        return bar;
    }, QSize(520, 110));
    EXPECT_NE(shots.light, shots.dark);
    EXPECT_EQ(shots.switched, shots.dark);
    const QString folder = qEnvironmentVariable("MIREFELL_SHOTS_DIR");
    if (!folder.isEmpty()) {
        EXPECT_TRUE(test::saveShots(shots, folder, QStringLiteral("styled-find-bar")));
    }
}
