// The error banner in both appearances: its strip follows a live switch, a long message wraps
// within the strip instead of widening the window, and a failure without a text still says so.

#include "views/components/ErrorBanner.h"

#include "support/AppearanceShots.h"

#include <gtest/gtest.h>

namespace mirefell {
namespace {

TEST(ErrorBanner, FollowsTheAppearanceAndWrapsALongMessage)
{
    const QString longMessage = QStringLiteral(
        "Your latest changes could not be saved. Mirefell will try again with your next change.\n\n"
        "database or disk is full");
    const auto build = [&]() -> QWidget* {
        auto* banner = new ErrorBanner(QStringLiteral("Error"));
        banner->showMessage(longMessage);
        return banner;
    };
    // A narrow window gets more lines, not a wider banner.
    ErrorBanner banner(QStringLiteral("Error"));
    banner.showMessage(longMessage);
    const int wrapped = banner.heightForWidth(520);
    EXPECT_LT(banner.minimumSizeHint().width(), 320);
    EXPECT_GT(banner.heightForWidth(320), wrapped);
    banner.showMessage(QString());
    EXPECT_EQ(banner.message(), QStringLiteral("Unknown error"));

    const auto shots = test::shootInAppearances(build, QSize(520, wrapped));
    EXPECT_NE(shots.light.pixelColor(4, 4), shots.dark.pixelColor(4, 4));
    EXPECT_EQ(shots.switched, shots.dark);
    // MIREFELL_SHOTS names a folder to keep the pictures in, for looking at the banner.
    if (const QString folder = qEnvironmentVariable("MIREFELL_SHOTS"); !folder.isEmpty()) {
        EXPECT_TRUE(test::saveShots(shots, folder, QStringLiteral("error-banner")));
    }
}

} // namespace
} // namespace mirefell
