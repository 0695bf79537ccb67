/*
 * Builds the story cards, badges and emblem, renders them off screen, and checks both what their
 * accessors return and single pixels of the picture. Each test fills a small content struct, hands
 * it to a widget's constructor, and expects optional parts to be missing as null pointers when
 * their input is absent. Colours are compared with the theme's own resolved values within a
 * tolerance, so the sampled points are chosen to lie clear of text and corners. Where a
 * QtWarningGuard is used, it is declared before the widgets and read last, so warnings from
 * construction, painting and clicks all count.
 */
#include "theme/AppTheme.h"
#include "theme/SymbolView.h"
#include "theme/ThemeLabel.h"
#include "views/story/ContinuityIssueCard.h"
#include "views/story/EnhancedProfileCard.h"
#include "views/story/EnhancedTimelineNode.h"
#include "views/story/StoryListScreen.h"
#include "views/components/GradientSymbol.h"
#include "views/components/PlainTextButton.h"
#include "views/components/ProfileAvatar.h"
#include "views/components/StoryBibleColors.h"
#include "views/components/TypeBadge.h"
#include "support/QtWarningGuard.h"
#include "support/WidgetRendering.h"

#include <QAccessible>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>

#include <QGuiApplication>
#include <QScreen>

#include <gtest/gtest.h>

using namespace mirefell;
using mirefell::test::render;
namespace C = AppTheme::Colors;

namespace {
const EntityTypeDisplay character{QStringLiteral("character"), QStringLiteral("Character"), QStringLiteral("person.fill")};
const EntityTypeDisplay location{QStringLiteral("location"), QStringLiteral("Location"), QStringLiteral("mappin.circle.fill")};
// The last string is a colour name; the timeline test expects a node showing this event to resolve
// it to the named red.
const StoryEventTypeDisplay battle{QStringLiteral("battle"), QStringLiteral("Battle"), QStringLiteral("flame.fill"), QStringLiteral("red")};
} // namespace

TEST(ProfileAvatar, InitialsOfTheFirstTwoSpaceSeparatedWords)
{
    struct Case {
        QString name;
        QString initials;
    };
    // Only spaces separate words, so the tab in the third name leaves one word and one letter.
    // Capitals may be longer than their source: ß becomes SS. A letter followed by a combining
    // accent counts as one letter, so the accent must stay with its E rather than be cut off or
    // taken for the second initial.
    const Case cases[] = {
        {QStringLiteral("Anna Maria Berg"), QStringLiteral("AM")},
        {QStringLiteral("  berg  "), QStringLiteral("B")},
        {QStringLiteral("anna\tberg"), QStringLiteral("A")},
        {QString(), QString()},
        {QStringLiteral("    "), QString()},
        {QStringLiteral("élodie straße"), QStringLiteral("ÉS")},
        {QStringLiteral("ßara"), QStringLiteral("SS")},
        {QStringLiteral("e\u0301mile zola"), QStringLiteral("E\u0301Z")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ProfileAvatar::initials(c.name), c.initials) << c.name.toStdString();

    ProfileAvatar large(QStringLiteral("Anna Berg"), QStringLiteral("character"), 100);
    // The letters take 35 % of the diameter: 100 gives 35, and the smaller sizes below give 56 ×
    // 0.35 = 19.6 and 44 × 0.35 = 15.4.
    EXPECT_EQ(large.initialsFont().pixelSize(), 35);
    EXPECT_EQ(large.sizeHint(), QSize(100, 100));
    // Smaller avatars keep the exact share of their diameter: 19.6 and 15.4, not 20 and 15.
    for (const auto& [diameter, letters] : {std::pair{56.0, 19.6}, std::pair{44.0, 15.4}}) {
        const QFont font = ProfileAvatar(QStringLiteral("Anna Berg"), QStringLiteral("character"), diameter).initialsFont();
        // QFont holds pixel sizes as whole numbers, so a fractional size has to be set in points.
        // Points times the screen's dots per inch over 72 turns it back into pixels: at 96 dpi,
        // 14.7 points are 19.6 pixels.
        EXPECT_NEAR(font.pointSizeF() * QGuiApplication::primaryScreen()->logicalDotsPerInchY() / 72.0, letters, 0.01)
            << diameter;
        EXPECT_EQ(font.weight(), QFont::DemiBold);
    }
    const QImage image = render(large);
    // The point (20, 20) is about 42 from the centre (50, 50), so it lies inside the circle of
    // radius 50 but clear of the letters in the middle.
    EXPECT_TRUE(test::near(image.pixelColor(20, 20), C::character.resolve(&large), 30));
}

TEST(StoryBibleColors, KindsMapToTheirColours)
{
    EXPECT_EQ(StoryBibleColors::entityType(u"location"), C::location);
    EXPECT_EQ(StoryBibleColors::entityType(u"planet"), C::character) << "unknown reads as character";
    EXPECT_EQ(StoryBibleColors::entityType(u"creature"), ThemeColor::named(u"brown"));
    // Being known of is the faint case and takes the secondary text colour, where the two kinds
    // below take named theme colours.
    EXPECT_EQ(StoryBibleColors::relationshipType(u"knows_of"), C::textSecondary);
    EXPECT_EQ(StoryBibleColors::relationshipType(u"superior"), ThemeColor::named(u"gray"));
    EXPECT_EQ(StoryBibleColors::relationshipType(u"sibling"), ThemeColor::named(u"pink"));
    // The bool results are added up as 0 or 1. This pins how many of the 27 kinds listed are
    // dashed, not which ones, so a change that swaps one dashed kind for another passes here.
    int dashed = 0;
    for (const char16_t* raw : {u"family", u"parent", u"child", u"sibling", u"spouse", u"partner", u"friend",
                                u"rival", u"enemy", u"ally", u"mentor", u"student", u"employer", u"employee",
                                u"colleague", u"subordinate", u"superior", u"member_of", u"leader_of", u"founder_of",
                                u"lives_in", u"works_at", u"owns", u"frequents", u"knows", u"knows_of", u"custom"})
        dashed += StoryBibleColors::relationshipTypeIsDashed(raw);
    EXPECT_EQ(dashed, 3);
    EXPECT_EQ(StoryBibleColors::issueSeverity(u"error"), C::error);
    // Of the two severities tried, only "error" takes the error colour; "critical" gets the
    // warning colour, however grave the word sounds.
    EXPECT_EQ(StoryBibleColors::issueSeverity(u"critical"), C::warning);
    // The event colour through the colour-name table equals the event type's own colour.
    const std::pair<const char16_t*, const char16_t*> events[] = {
        {u"battle", u"red"}, {u"meeting", u"blue"}, {u"discovery", u"yellow"}, {u"death", u"gray"},
        {u"birth", u"pink"}, {u"wedding", u"pink"}, {u"betrayal", u"orange"}, {u"journey", u"green"},
        {u"ritual", u"purple"}, {u"catastrophe", u"red"}, {u"founding", u"brown"}, {u"conflict", u"orange"},
        {u"resolution", u"green"}, {u"other", u"gray"}};
    // The two lookups take different keys, an event type and a colour name, and must meet in the
    // same ThemeColor. A changed event colour therefore needs its pair in this table changed too.
    for (const auto& [raw, colorName] : events)
        EXPECT_EQ(StoryBibleColors::storyEventType(raw), ThemeColor::named(colorName));
}

TEST(EnhancedProfileCard, ShowsRolePinAndDescriptionOnlyWhenPresent)
{
    test::QtWarningGuard guard;
    ProfileCardContent full{QStringLiteral("Harbour Town"), location, true, QStringLiteral("Minor"),
                            QStringLiteral("A fishing town at the mouth of the river, long and described in detail")};
    // The second argument is the selection, which the card takes from its caller and reports
    // through isSelected().
    EnhancedProfileCard card(full, true);
    render(card, QSize(360, 100));
    // ASSERT stops the test on a null label, since the next line dereferences it; the pin is only
    // checked for being there, so EXPECT is enough.
    ASSERT_NE(card.roleLabel(), nullptr);
    EXPECT_EQ(card.roleLabel()->text(), QStringLiteral("Minor"));
    EXPECT_NE(card.pinIcon(), nullptr);
    ASSERT_NE(card.descriptionLabel(), nullptr);
    // The description is longer than the card is wide, and the limit of one line keeps it from
    // making the card taller.
    EXPECT_EQ(card.descriptionLabel()->maximumLines(), 1);
    EXPECT_EQ(card.avatar()->avatarSize(), 56);
    EXPECT_TRUE(card.isSelected());

    // No role, no pin and an empty description: those parts are not created at all, so the
    // accessors return null instead of a hidden widget.
    ProfileCardContent bare{QStringLiteral("Anna"), character, false, std::nullopt, QString()};
    EnhancedProfileCard plain(bare, false);
    const QImage image = render(plain, QSize(360, 100));
    EXPECT_EQ(plain.roleLabel(), nullptr);
    EXPECT_EQ(plain.pinIcon(), nullptr);
    EXPECT_EQ(plain.descriptionLabel(), nullptr);
    // The point is at half the width of 360 and 4 pixels below the top, inside the card but above
    // its content, so it shows the bare fill of an unselected card.
    EXPECT_TRUE(test::near(image.pixelColor(180, 4), C::backgroundPrimary.resolve(&plain)));

    // The whole card is one button: a click anywhere, also on the avatar, taps it, and the
    // selection stays the caller's.
    QSignalSpy taps(&plain, &QAbstractButton::clicked);
    // geometry() is in the coordinates of the avatar's parent, which are the card's own as long as
    // the avatar is its direct child. Nesting the avatar deeper would need mapTo() here.
    QTest::mouseClick(&plain, Qt::LeftButton, {}, plain.avatar()->geometry().center());
    EXPECT_EQ(taps.count(), 1);
    EXPECT_FALSE(plain.isSelected());
    // This reads the first card, built as selected: the selection must reach assistive technology
    // as the checked state, not just show as a colour.
    EXPECT_TRUE(QAccessible::queryAccessibleInterface(&card)->state().checked);
    EXPECT_TRUE(guard.warnings().isEmpty()) << guard.warnings().join(u'\n').toStdString();
}

TEST(EnhancedTimelineNode, RailAndMetadataFollowTheirInputs)
{
    test::QtWarningGuard guard;
    struct Case {
        TimelineEventContent event;
        QStringList metadata;
    };
    // The location id is never shown itself; "LOC-1" yields just the word "Location". A count of 0
    // adds nothing, while 3 shows as "3". An optional that holds an empty string counts as absent,
    // which the second and third cases try for the date and for the location.
    const Case cases[] = {
        {{QStringLiteral("Siege"), battle, std::nullopt, std::nullopt, QStringLiteral("LOC-1"), 0}, {QStringLiteral("Location")}},
        {{QStringLiteral("Siege"), battle, QString(), QString(), std::nullopt, 3}, {QStringLiteral("3")}},
        {{QStringLiteral("Siege"), battle, QStringLiteral("Walls fall"), QStringLiteral("Spring 1204"), QString(), 0},
         {QStringLiteral("Spring 1204")}},
    };
    for (const Case& c : cases) {
        EnhancedTimelineNode node(c.event, false, false, false);
        EXPECT_EQ(node.metadataTexts(), c.metadata);
        // The label must exist exactly when isPresent() accepts the description, so both a missing
        // optional and one holding an empty string go through the same rule as the widget.
        EXPECT_EQ(node.descriptionLabel() != nullptr, isPresent(c.event.eventDescription));
    }
    // The three flags are first, last and selected, in that order; first and last decide which
    // connectors the rail has.
    EnhancedTimelineNode alone(cases[0].event, true, true, false);
    EnhancedTimelineNode selected(cases[0].event, false, false, true);
    // The rail sits inside the row's 6-point padding above and below.
    EXPECT_EQ(alone.rail()->minimumHeight(), 16) << "first and last: only the dot";
    // Nothing is added for the connector below, though this node is not the last one.
    EXPECT_EQ(selected.rail()->minimumHeight(), 20 + 24) << "top connector and the ring";
    EXPECT_EQ(alone.rail()->minimumWidth(), 24);
    EXPECT_EQ(selected.eventColor(), ThemeColor::named(u"red"));
    const QImage image = render(selected, QSize(400, 140));
    // The selected event wears a ring in its colour around the dot (the ring 24 across below the
    // top connector, drawn 2 wide just inside it; the dot 16 across), and its card an outline in
    // the same colour.
    const QColor red = ThemeColor::named(u"red").resolve(&selected);
    // The top connector takes 20, and half of the 24-wide ring is 12, so y = 32 is the ring's
    // middle. There its left side is upright, and x = 1 falls within the 2-wide stroke.
    const QPoint ringLeft = selected.rail()->mapTo(&selected, QPoint(1, 20 + 12));
    EXPECT_TRUE(test::near(image.pixelColor(ringLeft), red, 40)) << image.pixelColor(ringLeft).name().toStdString();
    // Half the width keeps the sample away from the corners, and y = 1 hits the outline along the
    // top edge.
    const QPoint cardEdge = selected.detailsCard()->mapTo(&selected, QPoint(selected.detailsCard()->width() / 2, 1));
    EXPECT_TRUE(test::near(image.pixelColor(cardEdge), red, 40)) << image.pixelColor(cardEdge).name().toStdString();
    const QImage plainImage = render(alone, QSize(400, 140));
    EXPECT_EQ(alone.rail()->geometry().top(), 6);
    // With no connector above, the dot starts at the top of the rail and its middle is at y = 8. A
    // dot 16 across in a rail 24 wide leaves 4 free on each side, so x = 1 is outside the dot and
    // would be red only if a ring were drawn.
    const QPoint noRing = alone.rail()->mapTo(&alone, QPoint(1, 8));
    EXPECT_FALSE(test::near(plainImage.pixelColor(noRing), red, 40)) << "no ring around an event not selected";
    QSignalSpy taps(&selected, &QAbstractButton::clicked);
    QTest::mouseClick(&selected, Qt::LeftButton, {}, selected.detailsCard()->geometry().center());
    EXPECT_EQ(taps.count(), 1);
    EXPECT_TRUE(guard.warnings().isEmpty()) << guard.warnings().join(u'\n').toStdString();
}

// The event's symbol is white on its dot even where the dot is as light as yellow.
TEST(EnhancedTimelineNode, TheDotSymbolIsWhiteOnALightDot)
{
    const StoryEventTypeDisplay discovery{QStringLiteral("discovery"), QStringLiteral("Discovery"),
                                          QStringLiteral("magnifyingglass"), QStringLiteral("yellow")};
    EnhancedTimelineNode node({QStringLiteral("Map found"), discovery, std::nullopt, std::nullopt, std::nullopt, 0},
                              true, true, false);
    const QImage image = render(node, QSize(400, 100));
    const QPoint centre = node.rail()->mapTo(&node, QPoint(12, 6 + 8));
    int brightest = 0;
    for (int y = centre.y() - 4; y <= centre.y() + 4; ++y)
        for (int x = centre.x() - 4; x <= centre.x() + 4; ++x) {
            const QColor c = image.pixelColor(x, y);
            // The smallest of the three channels is what tells white from yellow: yellow is bright
            // in red and green but low in blue, so its minimum stays small, while white keeps all
            // three high. The largest such minimum in the 9 × 9 square is kept, as thin strokes
            // may cover few pixels fully.
            brightest = std::max(brightest, std::min({c.red(), c.green(), c.blue()}));
        }
    EXPECT_GT(brightest, 150) << "no white ink on the yellow dot";
}

TEST(ContinuityIssueCard, ChapterRowNavigationAndSuggestion)
{
    test::QtWarningGuard guard;
    ContinuityIssueContent issue{QStringLiteral("Attribute Conflict"),
                                 QStringLiteral("person.crop.circle.badge.exclamationmark"),
                                 QStringLiteral("error"),
                                 QStringLiteral("Error"),
                                 QStringLiteral("Anna's eyes were green in chapter 2 and are blue here."),
                                 12,
                                 QStringLiteral("Make them green.")};
    int navigations = 0;
    // The callback holds navigations by reference, so the counter is declared before the card and
    // outlives it.
    ContinuityIssueCard full(issue, [&] { ++navigations; });
    render(full, QSize(420, 260));
    ASSERT_NE(full.chapterLabel(), nullptr);
    EXPECT_EQ(full.chapterLabel()->text(), QStringLiteral("Chapter 12"));
    ASSERT_NE(full.navigateButton(), nullptr);
    EXPECT_EQ(full.navigateButton()->text(), QStringLiteral("Go to Issue"));
    // The click is sent to the button itself, and the counter proves that it runs the caller's
    // callback once.
    QTest::mouseClick(full.navigateButton(), Qt::LeftButton);
    EXPECT_EQ(navigations, 1);
    EXPECT_NE(full.suggestionPanel(), nullptr);
    EXPECT_EQ(full.severityColor(), C::error);

    // A copy of the same issue without chapter and fix. The callback is still given, so the
    // missing button shows that a callback alone does not bring it up.
    ContinuityIssueContent noChapter = issue;
    noChapter.chapterNumber.reset();
    noChapter.suggestedFix = QString();
    ContinuityIssueCard bare(noChapter, [] {});
    EXPECT_EQ(bare.chapterLabel(), nullptr);
    EXPECT_EQ(bare.navigateButton(), nullptr);
    EXPECT_EQ(bare.suggestionPanel(), nullptr);

    ContinuityIssueContent chapterOnly = issue;
    chapterOnly.chapterNumber = 4;
    // Now the chapter is there but the callback is left out: the label stays, and the button goes.
    // The button needs both.
    ContinuityIssueCard withoutNavigation(chapterOnly);
    ASSERT_NE(withoutNavigation.chapterLabel(), nullptr);
    EXPECT_EQ(withoutNavigation.chapterLabel()->text(), QStringLiteral("Chapter 4"));
    EXPECT_EQ(withoutNavigation.navigateButton(), nullptr);
    EXPECT_TRUE(guard.warnings().isEmpty()) << guard.warnings().join(u'\n').toStdString();
}

TEST(TypeBadge, DrawsInTheTypeColour)
{
    TypeBadge badge(location);
    const QImage image = render(badge);
    EXPECT_GE(image.height(), 8 + 10);
    // The capsule's fill is the type colour at 12 % over the window.
    const QColor fill = image.pixelColor(image.width() - 3, image.height() / 2);
    // The sample is 3 pixels in from the right end at half height, where the capsule is widest and
    // the text has ended. The check only asks for some tint; it does not pin the exact share.
    EXPECT_NE(fill, badge.palette().color(QPalette::Window));
}

// The empty lists' emblems fill their symbol with the gradient itself: the symbol's first pixels
// at the top leading corner take the first colour, its last at the bottom trailing the second.
TEST(StoryListScreenEmblem, TheSymbolIsFilledWithTheGradient)
{
    QImage image(60, 60, QImage::Format_ARGB32_Premultiplied);
    // The image starts fully transparent, so any alpha found later comes from the symbol.
    image.fill(Qt::transparent);
    {
        // The inner block ends the painter before the pixels are read.
        QPainter painter(&image);
        paintGradientSymbol(painter, QRectF(5, 5, 50, 50), u"point.3.connected.trianglepath.dotted",
                                             Qt::red, Qt::blue);
    }
    QPoint first(-1, -1), last(-1, -1);
    // x + y grows along the diagonal from the top left corner to the bottom right, so the smallest
    // and largest sums mark the two ends of the symbol. Pixels with an alpha of 200 or less are
    // skipped, because soft edges carry unreliable colours; -1 means nothing found yet.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y).alpha() > 200) {
                if (first.x() < 0 || x + y < first.x() + first.y())
                    first = QPoint(x, y);
                if (last.x() < 0 || x + y > last.x() + last.y())
                    last = QPoint(x, y);
            }
    // If no pixel passed, both points are still (-1, -1), and reading them would fall outside the
    // image.
    ASSERT_GE(first.x(), 0) << "the symbol is drawn";
    const QColor start = image.pixelColor(first), end = image.pixelColor(last);
    // The symbol's ends lie inside the gradient's span, so they are mixtures; the test asks which
    // colour prevails, not for pure red and blue.
    EXPECT_GT(start.red(), start.blue());
    EXPECT_GT(end.blue(), end.red());
}
