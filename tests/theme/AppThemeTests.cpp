/*
 * Checks the theme's colour arithmetic, how colour tokens resolve against a palette, the type
 * styles, the shadow type and the animation curves. Contrast is tested from the bottom up: first
 * the luminance formula on known colours, then the audit table that relies on it. Tokens hold no
 * fixed colour of their own to compare, so they are resolved against palettes built for the light
 * and dark schemes without changing the application's palette. The shadow rules are checked while
 * compiling, so breaking one stops the build.
 */
#include "theme/AppTheme.h"
#include "theme/Appearance.h"

#include <QApplication>
#include <QFontInfo>

#include <gtest/gtest.h>

#include <cmath>
#include <type_traits>
#include <utility>

using namespace mirefell;
namespace C = AppTheme::Colors;

namespace {
// Keeps two decimals, as the expected ratios are written: 8.264 becomes 826.4, then 826, then
// 8.26.
double round2(double value)
{
    return std::round(value * 100) / 100;
}
} // namespace

TEST(AppThemeColors, LuminanceAndContrastFollowWcag)
{
    const C::AccessibleRGB& white = C::AccessibleRGB::white;
    const C::AccessibleRGB& black = C::AccessibleRGB::black;
    // Contrast is (lighter + 0.05) / (darker + 0.05), so white on black gives 1.05 / 0.05 = 21,
    // the highest ratio there is. The order of the two colours does not matter.
    EXPECT_DOUBLE_EQ(white.contrastRatio(black), 21.0);
    EXPECT_DOUBLE_EQ(black.contrastRatio(white), 21.0);
    EXPECT_DOUBLE_EQ(C::successLight.contrastRatio(C::successLight), 1.0);
    EXPECT_DOUBLE_EQ(C::eventDark.contrastRatio(C::infoLight), C::infoLight.contrastRatio(C::eventDark));
    EXPECT_DOUBLE_EQ(black.relativeLuminance(), 0.0);
    EXPECT_DOUBLE_EQ(white.relativeLuminance(), 1.0);
    // The WCAG 2.0 threshold: a component of exactly 0.03928 is divided by 12.92.
    const C::AccessibleRGB threshold{0.03928, 0.03928, 0.03928};
    // The two branches almost meet at this point: dividing gives about 0.0030402 and the power
    // formula about 0.0030395. The comparison is tight enough to tell which branch was taken. With
    // equal components the luminance equals the single linearised value, since the channel weights
    // add up to 1.
    EXPECT_DOUBLE_EQ(threshold.relativeLuminance(), 0.03928 / 12.92);
    const C::AccessibleRGB above{0.04, 0.04, 0.04};
    EXPECT_DOUBLE_EQ(above.relativeLuminance(), std::pow((0.04 + 0.055) / 1.055, 2.4));
}

// The audit table holds the eleven pairings, each reaching its minimum in both appearances,
// with the ratios the palette was chosen for.
TEST(AppThemeColors, ContrastAuditPairsReachTheirMinimum)
{
    struct Expected {
        const char* name;
        double light;
        double dark;
    };
    const Expected expected[] = {
        {"success", 8.26, 12.74}, {"warning", 6.63, 12.60}, {"error", 7.06, 9.44},
        {"info", 7.39, 9.99},     {"character", 7.91, 9.99}, {"location", 7.14, 12.45},
        {"item", 6.63, 12.60},    {"organization", 7.11, 9.43}, {"event", 6.81, 9.71},
        {"primaryAction", 7.48, 9.99}, {"secondaryAction", 6.49, 7.70},
    };
    const auto& pairs = C::wcagContrastPairs();
    // The rows are matched by position, so a different count must stop the test before the loop
    // indexes past the shorter list. A new pairing needs its row at the same place in both.
    ASSERT_EQ(pairs.size(), std::size(expected));
    for (size_t i = 0; i < pairs.size(); ++i) {
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(pairs[i].name, QString::fromLatin1(expected[i].name));
        const double light = pairs[i].lightForeground.contrastRatio(pairs[i].lightBackground);
        const double dark = pairs[i].darkForeground.contrastRatio(pairs[i].darkBackground);
        // The minimum is tested on the unrounded ratio; rounding first would let 4.496 pass for
        // 4.5.
        EXPECT_GE(light, pairs[i].minimumRatio);
        EXPECT_GE(dark, pairs[i].minimumRatio);
        EXPECT_DOUBLE_EQ(round2(light), expected[i].light);
        EXPECT_DOUBLE_EQ(round2(dark), expected[i].dark);
        // The first nine pairings sit on black in the dark appearance. The two action pairings at
        // indexes 9 and 10 must have some other dark background.
        EXPECT_EQ(pairs[i].darkBackground == C::AccessibleRGB::black, i < 9);
    }
}

// Adaptive tokens take their dark components only against a dark palette; semantic tokens
// follow the palette's roles; aliases draw exactly like the token they alias.
TEST(AppThemeColors, TokensResolveAgainstThePaletteInForce)
{
    const QPalette light = Appearance::palette(ColorScheme::light);
    const QPalette dark = Appearance::palette(ColorScheme::dark);
    EXPECT_EQ(C::success.resolve(light), C::successLight.color());
    EXPECT_EQ(C::success.resolve(dark), C::successDark.color());
    EXPECT_EQ(C::primaryActionForeground.resolve(light), QColor(Qt::white));
    EXPECT_EQ(C::primaryActionForeground.resolve(dark), QColor(Qt::black));
    EXPECT_EQ(C::secondaryActionForeground.resolve(dark), C::primaryAction.resolve(dark));
    // A light high-contrast palette is still light.
    QPalette highContrastLight = light;
    highContrastLight.setColor(QPalette::Window, Qt::white);
    highContrastLight.setColor(QPalette::WindowText, Qt::black);
    EXPECT_EQ(C::event.resolve(highContrastLight), C::eventLight.color());

    EXPECT_EQ(C::backgroundPrimary.resolve(dark), dark.color(QPalette::Window));
    EXPECT_EQ(C::backgroundSecondary.resolve(light), light.color(QPalette::Base));
    EXPECT_EQ(C::textTertiary.resolve(light), C::textSecondary.resolve(light));
    EXPECT_EQ(C::backgroundGrouped.resolve(dark), C::backgroundPrimary.resolve(dark));
    EXPECT_EQ(C::canvasBackground.resolve(dark), C::backgroundTertiary.resolve(dark));
    // The tolerance allows for QColor storing alpha as an integer rather than as the exact 0.1.
    EXPECT_NEAR(C::accentBackground.resolve(light).alphaF(), 0.1, 0.001);
    // rgb() reports full opacity whatever the alpha, so this compares the hue of the wash with the
    // highlight and leaves its transparency to the check above.
    EXPECT_EQ(C::accentBackground.resolve(light).rgb(), light.color(QPalette::Highlight).rgb());
    EXPECT_EQ(C::pageBackground(ColorScheme::dark), C::backgroundSecondary);
    EXPECT_EQ(C::pageBackground(ColorScheme::light).resolve(light), QColor(250, 250, 251));
    EXPECT_EQ(AppTheme::Typography::bodyLarge(), AppTheme::Typography::body());
    // The suggestion wash is the standard yellow at 8 %.
    const QColor wash = C::suggestionBackground.resolve(light);
    EXPECT_EQ(wash.rgb(), ThemeColor::named(u"yellow").resolve(light).rgb());
    EXPECT_NEAR(wash.alphaF(), 0.08, 0.005);
}

// The largest display style and the small monospaced one: the large title, semibold, and the
// caption size in the fixed-pitch design.
TEST(AppThemeTypography, DisplayLargeAndMonoSmall)
{
    namespace T = AppTheme::Typography;
    EXPECT_EQ(T::displayLarge().weight(), QFont::DemiBold);
    EXPECT_DOUBLE_EQ(T::displayLarge().pointSizeF(), T::pointSize(T::TextStyle::largeTitle));
    EXPECT_GT(T::displayLarge().pointSizeF(), T::displayMedium().pointSizeF());
    EXPECT_DOUBLE_EQ(T::monoSmall().pointSizeF(), T::caption().pointSizeF());
    EXPECT_EQ(T::monoSmall().family(), T::mono().family());
    // QFontInfo describes the font the system really matched, so this fails if the requested
    // family is replaced by a proportional one.
    EXPECT_TRUE(QFontInfo(T::monoSmall()).fixedPitch());
}

// A shadow's colour, blur and vertical offset are fixed when it is made; only the horizontal
// offset moves.
static_assert(!std::is_assignable_v<decltype((std::declval<ShadowStyle&>().color)), QColor>);
// The inner parentheses make decltype yield a reference to the member, const where the member is
// const. Without them the type would be a plain double, which is never assignable, and the
// assertion for x would fail too.
static_assert(!std::is_assignable_v<decltype((std::declval<ShadowStyle&>().radius)), double>);
static_assert(!std::is_assignable_v<decltype((std::declval<ShadowStyle&>().y)), double>);
static_assert(std::is_assignable_v<decltype((std::declval<ShadowStyle&>().x)), double>);

TEST(AppThemeAnimation, CurvesHaveTheirDurationsAndSpringsComeToRest)
{
    EXPECT_EQ(AppTheme::Animation::quick.durationMs(), 150);
    EXPECT_EQ(AppTheme::Animation::smooth.durationMs(), 350);
    for (const AnimationCurve& spring : {AppTheme::Animation::springQuick, AppTheme::Animation::springStandard,
                                         AppTheme::Animation::springBouncy}) {
        const QEasingCurve curve = spring.easingCurve();
        EXPECT_DOUBLE_EQ(curve.valueForProgress(0), 0.0);
        // The easing curve must end on exactly 1, or an animated value would stop beside its
        // target.
        EXPECT_DOUBLE_EQ(curve.valueForProgress(1), 1.0);
        // An underdamped spring overshoots before it settles.
        double peak = 0;
        for (int i = 0; i <= 100; ++i)
            peak = std::max(peak, spring.springValue(i / 100.0));
        EXPECT_GT(peak, 1.0);
        // Sampled just before the end, the raw spring must already be within 0.002 of rest, so
        // that landing on 1 makes no visible jump.
        EXPECT_NEAR(spring.springValue(0.999), 1.0, 0.002);
    }
    // A bouncier spring swings further.
    double quickPeak = 0, bouncyPeak = 0;
    // Both springs are sampled at the same 201 points of progress, so the peaks compare the size
    // of the swing and not the duration.
    for (int i = 0; i <= 200; ++i) {
        quickPeak = std::max(quickPeak, AppTheme::Animation::springQuick.springValue(i / 200.0));
        bouncyPeak = std::max(bouncyPeak, AppTheme::Animation::springBouncy.springValue(i / 200.0));
    }
    EXPECT_GT(bouncyPeak, quickPeak);
}
