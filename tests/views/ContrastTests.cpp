// Colours on tints and fills: the secondary text and the status pairs read on their surfaces in
// both appearances, and capsules and badges draw exactly the colour they are given.

#include "platform/ColorNames.h"
#include "theme/AppTheme.h"
#include "theme/ControlLook.h"
#include "theme/Appearance.h"
#include "views/components/CapsuleLabel.h"
#include "views/components/ProfileAvatar.h"
#include "views/components/StatusBadge.h"
#include "views/components/StoryBibleColors.h"
#include "views/components/TypeBadge.h"

#include "models/story/ContinuityIssue.h"
#include "models/story/EntityKinds.h"
#include "models/story/StoryEventType.h"

#include <QApplication>

#include <gtest/gtest.h>

using namespace mirefell;
namespace C = AppTheme::Colors;

namespace contrast_tests {

class Contrasts : public ::testing::TestWithParam<ColorScheme> {
protected:
    void SetUp() override
    {
        m_previous = QApplication::palette();
        QApplication::setPalette(Appearance::palette(GetParam()));
    }
    void TearDown() override { QApplication::setPalette(m_previous); }
    static const char* scheme() { return GetParam() == ColorScheme::dark ? "dark" : "light"; }
    static QPalette palette() { return Appearance::palette(GetParam()); }

private:
    QPalette m_previous;
};

} // namespace contrast_tests

using namespace contrast_tests;

TEST_P(Contrasts, SecondaryTextReadsOnEverySurface)
{
    const QPalette p = palette();
    const QColor text = C::textSecondary.resolve(p);
    for (const auto& [name, surface] : {std::pair{"window", C::backgroundPrimary}, std::pair{"control", C::backgroundSecondary},
                                        std::pair{"raised", ControlLook::backgroundRaised}}) {
        const QColor background = surface.resolve(p);
        EXPECT_GE(Contrast::ratio(Contrast::composite(text, background), background), Contrast::text)
            << scheme() << " " << name;
    }
}

// Capsules, type badges and event chips draw their text in the colour they are given, whatever
// fill it sits on: a tint of its own hue or a solid fill.
TEST_P(Contrasts, CapsulesAndBadgesDrawTheColourTheyAreGiven)
{
    for (const QString& name : ColorNames::knownNames()) {
        const ThemeColor color = ThemeColor::named(name);
        CapsuleLabel tinted(QStringLiteral("Discovery"), AppTheme::Typography::captionSmall(), color,
                            color.withOpacity(0.12));
        EXPECT_EQ(tinted.resolvedTextColor(), color.resolve(palette())) << scheme() << " tinted " << name.toStdString();
        CapsuleLabel solid(QStringLiteral("Warning"), AppTheme::Typography::captionSmall(), ThemeColor::fixed({1, 1, 1}),
                           color);
        EXPECT_EQ(solid.resolvedTextColor(), QColor(Qt::white)) << scheme() << " solid " << name.toStdString();
    }
    for (EntityType type : allCases<EntityType>()) {
        SCOPED_TRACE(toRaw(type).toStdString());
        TypeBadge badge({toRaw(type), displayName(type), symbolName(type)});
        EXPECT_EQ(badge.resolvedTextColor(), StoryBibleColors::entityType(toRaw(type)).resolve(palette())) << scheme();
        // The avatar letters in white on every type colour.
        ProfileAvatar avatar(QStringLiteral("Anna Berg"), toRaw(type));
        EXPECT_EQ(avatar.initialsColor(), QColor(Qt::white)) << scheme();
    }
    for (StoryEventType type : allCases<StoryEventType>()) {
        const ThemeColor color = StoryBibleColors::storyEventType(toRaw(type));
        CapsuleLabel chip(displayName(type), AppTheme::Typography::captionSmall(), color, color.withOpacity(0.12));
        EXPECT_EQ(chip.resolvedTextColor(), color.resolve(palette())) << scheme() << " " << toRaw(type).toStdString();
    }
}

// The status pairs of the palette read as they are: each style's colour on its own background.
TEST_P(Contrasts, StatusBadgeColoursReadOnTheirBackgrounds)
{
    for (StatusBadge::Style style : {StatusBadge::Style::success, StatusBadge::Style::warning, StatusBadge::Style::error,
                                     StatusBadge::Style::info, StatusBadge::Style::neutral}) {
        const QColor background = Contrast::composite(StatusBadge::backgroundColor(style).resolve(palette()),
                                                      palette().color(QPalette::Window));
        const QColor text = Contrast::composite(StatusBadge::color(style).resolve(palette()), background);
        EXPECT_GE(Contrast::ratio(text, background), Contrast::text) << scheme() << " style " << int(style);
    }
}

// The helper itself: dark text on light fills, light text on dark ones; a colour that already
// reads is left as it is; one that does not is moved only as far as needed.
TEST(ContrastHelpers, DeriveForegroundsFromTheFill)
{
    EXPECT_EQ(Contrast::foregroundOn(QColor(255, 214, 10)).lightness() < 128, true);
    EXPECT_EQ(Contrast::foregroundOn(QColor(0, 60, 140)).lightness() > 128, true);
    const QColor white(Qt::white);
    EXPECT_EQ(Contrast::readableOn(QColor(0, 0, 0), white), QColor(0, 0, 0));
    const QColor yellow = Contrast::readableOn(QColor(255, 204, 0), white);
    EXPECT_GE(Contrast::ratio(yellow, white), 4.5);
    EXPECT_LT(Contrast::ratio(yellow, white), 4.8);
    EXPECT_GT(yellow.red(), yellow.blue()); // still a yellow-brown, not gray
    EXPECT_NEAR(Contrast::ratio(QColor(Qt::black), white), 21.0, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(BothAppearances, Contrasts, ::testing::Values(ColorScheme::light, ColorScheme::dark));
