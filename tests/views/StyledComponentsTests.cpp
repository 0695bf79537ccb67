/*
 * Builds the small themed widgets one by one, renders them offscreen and checks their sizes,
 * colours and optional parts, partly through accessors and partly by reading pixels. Theme colours
 * depend on the palette, so expected values are resolved against the rendered widget or the
 * palette in force. That application palette is shared between tests: the light and dark helper
 * changes it and leaves the light one set. Positions are read and clicks sent after a render,
 * which gives the widgets their size and layout. An optional part that is left out is a null
 * pointer.
 */
#include "theme/AppTheme.h"
#include "theme/Appearance.h"
#include "theme/StyledButton.h"
#include "theme/SymbolView.h"
#include "theme/ThemeLabel.h"
#include "views/components/ContextualMenuCard.h"
#include "views/components/EmptyStateView.h"
#include "views/components/FeatureGradientBackground.h"
#include "views/components/IconBadge.h"
#include "views/components/InfoRow.h"
#include "views/components/LabeledDivider.h"
#include "views/components/LoadingView.h"
#include "views/components/PlainTextButton.h"
#include "views/ai/QuickActionChip.h"
#include "views/components/StatusBadge.h"
#include "views/components/StyledSectionHeader.h"
#include "views/components/ToastView.h"
#include "support/QtWarningGuard.h"
#include "support/WidgetRendering.h"

#include <QLabel>
#include <QTest>

#include <functional>
#include <memory>

#include <gtest/gtest.h>

using namespace mirefell;
using mirefell::test::near;
using mirefell::test::render;
namespace C = AppTheme::Colors;

namespace {

// Renders a widget in the light and then the dark palette and returns both images.
std::pair<QImage, QImage> renderLightAndDark(QWidget& widget, QSize size = QSize())
{
    QApplication::setPalette(Appearance::palette(ColorScheme::light));
    const QImage light = render(widget, size);
    QApplication::setPalette(Appearance::palette(ColorScheme::dark));
    // The palette change reaches the widget through events, so they are run before the second
    // image is taken.
    QApplication::processEvents();
    // Grabs the same widget again at the size it already has, so the two images can differ in
    // their pixels but not in their dimensions.
    const QImage dark = widget.grab().toImage();
    // Sets the light palette whatever was in force before the call, so later tests do not start in
    // dark.
    QApplication::setPalette(Appearance::palette(ColorScheme::light));
    QApplication::processEvents();
    return {light, dark};
}

} // namespace

// Every component renders offscreen, in light and dark, without a Qt warning, and draws
// something different in the two appearances.
TEST(StyledComponents, EachRendersInLightAndDarkWithoutWarnings)
{
    // Covers construction, rendering and destruction of the widgets in the loop, and is read once
    // after it.
    test::QtWarningGuard guard;
    // Holds functions rather than widgets, so each component is built inside the loop, under its
    // own trace name and with the guard in place.
    const std::vector<std::pair<const char*, std::function<QWidget*()>>> makers = {
        {"StyledSectionHeader", [] { return new StyledSectionHeader(QStringLiteral("Characters"), QStringLiteral("person.fill"), [] {}, QStringLiteral("Add")); }},
        {"EmptyStateView", [] { return new EmptyStateView(QStringLiteral("person.fill"), QStringLiteral("No Characters"), QStringLiteral("Add the people of your story."), QStringLiteral("Add Character"), [] {}); }},
        {"StatusBadge", [] { return new StatusBadge(QStringLiteral("Saved"), StatusBadge::Style::success); }},
        {"ToastView", [] { return new ToastView(QStringLiteral("Exported"), QStringLiteral("checkmark.circle.fill")); }},
        {"LoadingView", [] { return new LoadingView(QStringLiteral("Loading models")); }},
        {"LabeledDivider", [] { return new LabeledDivider(QStringLiteral("or")); }},
        {"IconBadge", [] { return new IconBadge(QStringLiteral("sparkles")); }},
        {"QuickActionChip", [] { return new QuickActionChip(QStringLiteral("Summarise"), QStringLiteral("sparkles"), [] {}); }},
        {"InfoRow", [] { return new InfoRow(QStringLiteral("Words"), QStringLiteral("12,480"), QStringLiteral("book")); }},
        {"ContextualMenuCard", [] { return new ContextualMenuCard({new QLabel(QStringLiteral("Rename")), new QLabel(QStringLiteral("Delete"))}); }},
        {"FeatureGradientBackground", [] { return new FeatureGradientBackground(); }},
    };
    for (const auto& [name, make] : makers) {
        SCOPED_TRACE(name);
        // The makers return widgets without a parent, so the loop has to own and delete them.
        std::unique_ptr<QWidget> widget(make());
        // A component without a usable size hint gets 240 by 160, since an empty size would leave
        // nothing to compare. Very small hints are raised per side: 30 by 50 becomes 40 by 50.
        const QSize size = widget->sizeHint().isValid() && !widget->sizeHint().isEmpty() ? widget->sizeHint() : QSize(240, 160);
        const auto [light, dark] = renderLightAndDark(*widget, size.expandedTo(QSize(40, 20)));
        ASSERT_FALSE(light.isNull());
        EXPECT_NE(light, dark);
    }
    EXPECT_TRUE(guard.warnings().isEmpty()) << guard.warnings().join(u'\n').toStdString();
}

// A label without an action would be a dead button, and an action without a label a blank one, so
// either alone gives no button.
TEST(StyledComponents, SectionHeaderShowsItsActionOnlyWithBothActionAndLabel)
{
    int calls = 0;
    StyledSectionHeader both(QStringLiteral("Places"), QString(), [&] { ++calls; }, QStringLiteral("See All"));
    StyledSectionHeader noLabel(QStringLiteral("Places"), QString(), [&] { ++calls; });
    // The empty braces stand for no action, though the label is there.
    StyledSectionHeader noAction(QStringLiteral("Places"), QStringLiteral("mappin.circle.fill"), {}, QStringLiteral("See All"));
    ASSERT_NE(both.actionButton(), nullptr);
    EXPECT_EQ(noLabel.actionButton(), nullptr);
    EXPECT_EQ(noAction.actionButton(), nullptr);
    // An empty symbol name leaves the icon out altogether, which is why the title can start at x =
    // 0 below.
    EXPECT_EQ(both.iconView(), nullptr);
    ASSERT_NE(noAction.iconView(), nullptr);
    EXPECT_DOUBLE_EQ(noAction.iconView()->symbolSize(), 16);
    // Lays the header out; the title's position and the click depend on it.
    render(both, QSize(300, 30));
    EXPECT_EQ(both.titleLabel()->x(), 0) << "without an icon the title starts the row";
    EXPECT_EQ(both.actionButton()->color(), C::accent);
    QTest::mouseClick(both.actionButton(), Qt::LeftButton);
    EXPECT_EQ(calls, 1);
}

// The button needs both its title and its action; the two incomplete views each lack one of them.
TEST(StyledComponents, EmptyStateFillsItsSpaceAndShowsAButtonOnlyWithTitleAndAction)
{
    int calls = 0;
    EmptyStateView full(QStringLiteral("tray"), QStringLiteral("Nothing yet"), QStringLiteral("Start writing."),
                        QStringLiteral("New Document"), [&] { ++calls; });
    // Leaves out the last argument, so there is a button title but nothing to run.
    EmptyStateView titleOnly(QStringLiteral("tray"), QStringLiteral("Nothing yet"), QStringLiteral("Start writing."),
                             QStringLiteral("New Document"));
    EmptyStateView actionOnly(QStringLiteral("tray"), QStringLiteral("Nothing yet"), QStringLiteral("Start writing."),
                              QString(), [&] { ++calls; });
    EXPECT_EQ(titleOnly.actionButton(), nullptr);
    EXPECT_EQ(actionOnly.actionButton(), nullptr);
    ASSERT_NE(full.actionButton(), nullptr);
    // The button style is a variant, so the check is which alternative it holds.
    EXPECT_TRUE(std::holds_alternative<PrimaryButtonStyle>(full.actionButton()->buttonStyle()));
    EXPECT_EQ(full.actionButton()->symbol(), QStringLiteral("plus.circle.fill"));
    const QImage image = render(titleOnly, QSize(500, 400));
    // Two opposite corners, far from the centred text, show that the background covers the whole
    // 500 by 400 area and not just the content.
    EXPECT_TRUE(near(image.pixelColor(2, 2), C::backgroundGrouped.resolve(&titleOnly)));
    EXPECT_TRUE(near(image.pixelColor(497, 397), C::backgroundGrouped.resolve(&titleOnly)));
    render(full, QSize(500, 400));
    QTest::mouseClick(full.actionButton(), Qt::LeftButton);
    // Only the full view can have raised the count, as the other view given this callback has no
    // button.
    EXPECT_EQ(calls, 1);
}

TEST(StyledComponents, StatusStylesAndBadges)
{
    // One row per style: its colour, its fill and its symbol have to change together.
    struct Case {
        StatusBadge::Style style;
        ThemeColor color;
        ThemeColor background;
        const char* icon;
    };
    const Case cases[] = {
        {StatusBadge::Style::success, C::success, C::successBackground, "checkmark.circle.fill"},
        {StatusBadge::Style::warning, C::warning, C::warningBackground, "exclamationmark.triangle.fill"},
        {StatusBadge::Style::error, C::error, C::errorBackground, "xmark.circle.fill"},
        {StatusBadge::Style::info, C::info, C::infoBackground, "info.circle.fill"},
        {StatusBadge::Style::neutral, C::textSecondary, C::backgroundSecondary, "circle.fill"},
    };
    // These lookups are static and need no badge, so the mapping is tested apart from the drawing.
    for (const Case& c : cases) {
        EXPECT_EQ(StatusBadge::color(c.style), c.color);
        EXPECT_EQ(StatusBadge::backgroundColor(c.style), c.background);
        EXPECT_EQ(StatusBadge::icon(c.style), QString::fromLatin1(c.icon));
    }
    // No style is given, so this also pins the default.
    StatusBadge neutral(QStringLiteral("Draft"));
    EXPECT_EQ(neutral.style(), StatusBadge::Style::neutral);
    StatusBadge textOnly(QStringLiteral("Draft"), StatusBadge::Style::neutral, false);
    // Both badges have the same text, so its width cancels out and the difference of 16 pixels
    // does not depend on the font.
    EXPECT_EQ(neutral.sizeHint().width() - textOnly.sizeHint().width(), 12 + 4);
    // The outline is drawn in the style colour; the fill in its background colour.
    const QImage image = render(neutral);
    // Taken halfway along the top edge, away from the corners: row 0 lies on the outline and row 2
    // already inside the fill.
    const QColor outline = image.pixelColor(image.width() / 2, 0);
    const QColor fill = image.pixelColor(image.width() / 2, 2);
    EXPECT_TRUE(near(fill, C::backgroundSecondary.resolve(&neutral)));
    // The outline has to be darker than the fill by more than 0.1 of the lightness range, so a
    // blended edge pixel still passes but a missing outline does not.
    EXPECT_LT(outline.lightnessF(), fill.lightnessF() - 0.1);

    ToastView plain(QStringLiteral("Saved"));
    ToastView error(QStringLiteral("Failed"), QStringLiteral("xmark.circle.fill"), StatusBadge::Style::error);
    // A toast without further arguments is a success without a symbol, unlike the badge, whose
    // default is neutral.
    EXPECT_EQ(plain.style(), StatusBadge::Style::success);
    EXPECT_TRUE(plain.icon().isEmpty());
    // The text is the same in both toasts, so the extra width comes from the symbol.
    EXPECT_GT(error.sizeHint().width(), ToastView(QStringLiteral("Failed")).sizeHint().width());
    EXPECT_NE(error.graphicsEffect(), nullptr) << "toasts float with the medium shadow";
}

// A colour that reads poorly on its fill is still drawn as given: the symbol badge, the action
// chip and an unselected chip show the pale yellow itself, not a darkened one.
TEST(StyledComponents, ChipsAndBadgesDrawTheirColourAsGiven)
{
    // Set before the colour is resolved and the widgets are drawn, so that both use the same
    // palette.
    QApplication::setPalette(Appearance::palette(ColorScheme::light));
    const ThemeColor yellow = ThemeColor::fixed({1, 0.8, 0});
    const QColor drawn = yellow.resolve(QApplication::palette());
    auto chip = std::make_unique<StyledButton>(QStringLiteral("Draft"), ChipButtonStyle{false, yellow});
    // A filled circle has an inside of unblended colour; a thin symbol might consist of blended
    // edges alone and never show the exact yellow.
    chip->setSymbol(QStringLiteral("circle.fill"));
    // Filled by a lambda called on the spot, because an initializer list would have to copy the
    // unique pointers. The chip is moved in, so its own variable is empty afterwards.
    const std::vector<std::pair<const char*, std::unique_ptr<QWidget>>> shown = [&] {
        std::vector<std::pair<const char*, std::unique_ptr<QWidget>>> made;
        made.emplace_back("IconBadge", std::make_unique<IconBadge>(QStringLiteral("circle.fill"), yellow));
        made.emplace_back("QuickActionChip", std::make_unique<QuickActionChip>(QStringLiteral("Expand"), QStringLiteral("circle.fill"),
                                                                               [] {}, yellow));
        made.emplace_back("ChipButtonStyle", std::move(chip));
        return made;
    }();
    for (const auto& [name, widget] : shown) {
        const QImage image = render(*widget);
        bool found = false;
        // Stops at the first pixel within a tolerance of 2, which is too tight for a darkened
        // yellow to pass.
        for (int y = 0; y < image.height() && !found; ++y)
            for (int x = 0; x < image.width() && !found; ++x)
                found = near(image.pixelColor(x, y), drawn, 2);
        EXPECT_TRUE(found) << name;
    }
}

TEST(StyledComponents, SmallComponentsKeepTheirSizes)
{
    LoadingView loading;
    // No text was given, so there is no label rather than an empty one.
    EXPECT_EQ(loading.messageLabel(), nullptr);
    EXPECT_EQ(loading.spinner()->sizeHint(), QSize(24, 24));
    render(loading, QSize(300, 200));
    EXPECT_TRUE(loading.spinner()->isSpinning());
    // Both centres are rounded the same way: the middle of 0 to 299 is 149, and a 24 pixel spinner
    // starting at 138 ends at 161, whose middle is 149 too.
    EXPECT_EQ(loading.spinner()->geometry().center(), QRect(0, 0, 300, 200).center());

    IconBadge badge(QStringLiteral("sparkles"));
    EXPECT_EQ(badge.sizeHint(), QSize(44, 44));
    // The symbol takes 0.45 of the badge's side: 44 × 0.45 = 19.8.
    EXPECT_DOUBLE_EQ(badge.symbolSize(), 19.8);
    EXPECT_EQ(badge.color(), C::accent);

    InfoRow plain(QStringLiteral("Words"), QStringLiteral("1,204"));
    InfoRow withIcon(QStringLiteral("Words"), QStringLiteral("1,204"), QStringLiteral("book"));
    // Both rows get the same width, and the geometry below is valid only after this.
    render(plain, QSize(300, 40));
    render(withIcon, QSize(300, 40));
    EXPECT_EQ(plain.labelView()->x(), 0);
    EXPECT_EQ(withIcon.iconView()->width(), 24);
    // QRect's right edge is the last column inside, so 299 is flush with a width of 300.
    EXPECT_EQ(plain.valueView()->geometry().right(), 299);
    // Label and value each at their own width, the free space between them.
    EXPECT_EQ(plain.labelView()->width(), plain.labelView()->sizeHint().width());
    EXPECT_EQ(plain.valueView()->width(), plain.valueView()->sizeHint().width());

    int calls = 0;
    QuickActionChip chip(QStringLiteral("Summarise"), QStringLiteral("sparkles"), [&] { ++calls; }, C::event);
    render(chip);
    // The chip is itself the button, so the click goes straight to it.
    QTest::mouseClick(&chip, Qt::LeftButton);
    EXPECT_EQ(calls, 1);
}

TEST(StyledComponents, MenuCardStacksRowsWithoutGapsAndGradientFades)
{
    // The pointers are kept so that the rows' geometry can be read once the card has laid them
    // out.
    auto* first = new QLabel(QStringLiteral("Rename"));
    auto* second = new QLabel(QStringLiteral("Duplicate"));
    ContextualMenuCard card({first, second});
    render(card);
    // The bottom edge is inclusive as well: a row 20 pixels high at 0 ends at 19, and the next
    // must start at 20.
    EXPECT_EQ(first->geometry().bottom() + 1, second->geometry().top());
    EXPECT_EQ(first->x(), 0);
    EXPECT_EQ(second->x(), 0);
    EXPECT_NE(card.graphicsEffect(), nullptr);

    FeatureGradientBackground gradient;
    // The two ends differ in opacity as well as in colour, 0.08 against 0.04, which the pixel test
    // below sees as a weaker tint.
    EXPECT_EQ(gradient.startColor(), C::aiGradientStart.withOpacity(0.08));
    EXPECT_EQ(gradient.endColor(), C::aiGradientEnd.withOpacity(0.04));
    const QImage image = render(gradient, QSize(200, 200));
    // The start is tinted more strongly than the end.
    const QColor window = gradient.palette().color(QPalette::Window);
    // Measures how far a pixel is from the plain window colour, summed over the channels: with a
    // window of 240, 240, 240, a pixel of 236, 232, 240 gives 4 + 8 + 0 = 12.
    const auto tint = [&](QColor c) {
        return std::abs(c.red() - window.red()) + std::abs(c.green() - window.green()) + std::abs(c.blue() - window.blue());
    };
    // Sampled one pixel in from the top-left and bottom-right corners, the two ends of the
    // gradient.
    EXPECT_GT(tint(image.pixelColor(1, 1)), tint(image.pixelColor(198, 198)));
    // The far end is fainter but must not vanish into the window colour.
    EXPECT_GT(tint(image.pixelColor(198, 198)), 0);
}
