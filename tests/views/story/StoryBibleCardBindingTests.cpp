/*
 * Writes records to a store file, lets that store go out of scope, then opens the same path again
 * and checks what the story cards make of the records read back. Data passes from a stored record
 * through a content function such as profileCardContent to a content value, and from there to a
 * widget. Each test pairs ordinary records with ones whose raw strings name no known kind, so the
 * fallbacks are exercised after a real round trip. The two tests share no state, as each has its
 * own temporary folder.
 */
#include "models/ModelSchema.h"
#include "models/story/ContinuityIssue.h"
#include "models/story/EntityProfile.h"
#include "models/story/TimelineEvent.h"
#include "platform/store/ModelContext.h"
#include "theme/AppTheme.h"
#include "theme/ThemeLabel.h"
#include "views/story/ContinuityIssueCard.h"
#include "views/story/EnhancedProfileCard.h"
#include "views/story/EnhancedTimelineNode.h"
#include "views/story/StoryBibleCardBinding.h"
#include "views/components/TypeBadge.h"
#include "support/QtWarningGuard.h"
#include "support/StoreFile.h"
#include "support/TestFolders.h"
#include "support/WidgetRendering.h"

#include <gtest/gtest.h>

using namespace mirefell;
using mirefell::test::render;

// Cards built from records read back from a store file show what the records hold, through
// the records' typed views: unknown stored kinds fall back, an unknown role shows no role.
TEST(StoryBibleCardBinding, CardsShowTheStoredRecords)
{
    // Declared first so that it is already in place while the stores are opened and the cards are
    // built and rendered; its list is checked at the very end.
    test::QtWarningGuard guard;
    test::TemporaryDataFolder folder;
    const QString path = folder.filePath("bible.store");
    {
        // The inner block ends this store's life before the path is opened again. Without it the
        // fetch below could not show that the values came through the file.
        auto store = test::openModelStore(path);
        auto& context = store->mainContext();
        // A location with a role, so the card's role label is shown to depend on the stored role
        // and not on the profile being a character.
        auto* anna = context.create<EntityProfile>(EntityType::location, QStringLiteral("Harbour Town"));
        anna->setRole(CharacterRole::minor);
        anna->isPinned = true;
        anna->manualDescription = QStringLiteral("A fishing town at the mouth of the river.");
        auto* stranger = context.create<EntityProfile>(EntityType::item, QStringLiteral("Stranger"));
        // Writing the raw strings directly bypasses the typed setters, which can only take known
        // values. It also replaces the item type given at creation, so that type cannot influence
        // the fallback checked later.
        stranger->typeRaw = QStringLiteral("planet");
        stranger->roleRaw = QStringLiteral("hero");

        auto* issue = context.create<ContinuityIssue>(ContinuityIssueType::ageDiscrepancy, IssueSeverity::error);
        issue->issueDescription = QStringLiteral("Anna is 30 here and 25 a year later.");
        issue->suggestedFix = QStringLiteral("Make her 31.");
        issue->setOriginalSource(SourceReference(QStringLiteral("F"), QStringLiteral("book.mfl"), 7,
                                                 QStringLiteral("Seven"), 12, std::nullopt, QStringLiteral("aged 30")));
        // No suggested fix and no source are set here, which is what the empty optionals and null
        // widgets at the end of the test rely on.
        auto* vague = context.create<ContinuityIssue>();
        vague->typeRaw = QStringLiteral("plot_hole");
        vague->severityRaw = QStringLiteral("critical");
        vague->issueDescription = QStringLiteral("Something is off.");
        ASSERT_TRUE(context.save());
    }
    auto store = test::openModelStore(path);
    auto& context = store->mainContext();
    // The sort makes the positions below predictable: "Harbour Town" comes before "Stranger". A
    // renamed profile may swap them.
    auto profiles = context.fetch<EntityProfile>({}, {store::sortBy(&EntityProfile::name)});
    ASSERT_TRUE(profiles);
    ASSERT_EQ(profiles->size(), 2u);

    const ProfileCardContent town = profileCardContent(*profiles->at(0));
    EXPECT_EQ(town.name, QStringLiteral("Harbour Town"));
    EXPECT_EQ(town.type.raw, QStringLiteral("location"));
    EXPECT_EQ(town.type.displayName, QStringLiteral("Location"));
    EXPECT_EQ(town.type.icon, QStringLiteral("mappin.circle.fill"));
    EnhancedProfileCard card(town, false);
    render(card, QSize(360, 100));
    // An ASSERT where the next line dereferences the pointer, since roleLabel() is null on a card
    // without a role.
    ASSERT_NE(card.roleLabel(), nullptr);
    EXPECT_EQ(card.roleLabel()->text(), QStringLiteral("Minor"));
    EXPECT_NE(card.pinIcon(), nullptr);
    ASSERT_NE(card.descriptionLabel(), nullptr);
    EXPECT_EQ(card.descriptionLabel()->text(), QStringLiteral("A fishing town at the mouth of the river."));
    EXPECT_EQ(card.typeBadge()->type().displayName, QStringLiteral("Location"));

    const ProfileCardContent stranger = profileCardContent(*profiles->at(1));
    // "planet" reads as character, while the unknown role "hero" gives no value at all: a type
    // always needs something to display, a role may be absent.
    EXPECT_EQ(stranger.type.raw, QStringLiteral("character"));
    EXPECT_EQ(stranger.type.icon, QStringLiteral("person.fill"));
    EXPECT_EQ(stranger.roleDisplayName, std::nullopt);
    EnhancedProfileCard plain(stranger, false);
    EXPECT_EQ(plain.roleLabel(), nullptr);
    EXPECT_EQ(plain.pinIcon(), nullptr);
    EXPECT_EQ(plain.descriptionLabel(), nullptr);

    // Sorted by description, "Anna is 30…" is at 0 and "Something is off." at 1.
    auto issues = context.fetch<ContinuityIssue>({}, {store::sortBy(&ContinuityIssue::issueDescription)});
    ASSERT_TRUE(issues);
    ASSERT_EQ(issues->size(), 2u);
    const ContinuityIssueContent age = continuityIssueContent(*issues->at(0));
    EXPECT_EQ(age.typeDisplayName, QStringLiteral("Age Discrepancy"));
    EXPECT_EQ(age.typeIcon, QStringLiteral("calendar.badge.exclamationmark"));
    EXPECT_EQ(age.severityRaw, QStringLiteral("error"));
    EXPECT_EQ(age.severityDisplayName, QStringLiteral("Error"));
    // The 7 given to the SourceReference travels through the content and ends as the label text
    // "Chapter 7".
    EXPECT_EQ(age.chapterNumber, 7);
    EXPECT_EQ(age.suggestedFix, QStringLiteral("Make her 31."));
    ContinuityIssueCard issueCard(age, [] {});
    render(issueCard, QSize(420, 260));
    ASSERT_NE(issueCard.chapterLabel(), nullptr);
    EXPECT_EQ(issueCard.chapterLabel()->text(), QStringLiteral("Chapter 7"));
    EXPECT_NE(issueCard.suggestionPanel(), nullptr);
    EXPECT_EQ(issueCard.severityColor(), AppTheme::Colors::error);

    const ContinuityIssueContent vague = continuityIssueContent(*issues->at(1));
    // "plot_hole" becomes Other, and "critical" becomes warning, not the more severe error.
    EXPECT_EQ(vague.typeDisplayName, QStringLiteral("Other"));
    EXPECT_EQ(vague.severityRaw, QStringLiteral("warning"));
    EXPECT_EQ(vague.chapterNumber, std::nullopt);
    EXPECT_EQ(vague.suggestedFix, std::nullopt);
    ContinuityIssueCard vagueCard(vague, [] {});
    EXPECT_EQ(vagueCard.chapterLabel(), nullptr);
    EXPECT_EQ(vagueCard.suggestionPanel(), nullptr);
    EXPECT_TRUE(guard.warnings().isEmpty()) << guard.warnings().join(u'\n').toStdString();
}

// A timeline node built from a stored event shows its kind (an unknown stored kind as "other")
// and counts its participants.
TEST(StoryBibleCardBinding, TimelineNodeShowsTheStoredEvent)
{
    test::QtWarningGuard guard;
    test::TemporaryDataFolder folder;
    const QString path = folder.filePath("timeline.store");
    {
        auto store = test::openModelStore(path);
        auto& context = store->mainContext();
        auto* battle = context.create<TimelineEvent>(QStringLiteral("Siege of the Mire"), StoryEventType::battle);
        battle->storyDate = QStringLiteral("Spring, year 12");
        // The ids are freshly made and no profile exists in this store, so the count of 3 below
        // has to come from the id list itself, not from profiles looked up.
        battle->setParticipantIds({Uuid::make(), Uuid::make(), Uuid::make()});
        auto* odd = context.create<TimelineEvent>(QStringLiteral("Zeal"));
        odd->typeRaw = QStringLiteral("festival");
        ASSERT_TRUE(context.save());
    }
    auto store = test::openModelStore(path);
    // By title, "Siege of the Mire" precedes "Zeal", so the event with the unknown kind is at 1.
    auto events = store->mainContext().fetch<TimelineEvent>({}, {store::sortBy(&TimelineEvent::title)});
    ASSERT_TRUE(events);
    ASSERT_EQ(events->size(), 2u);

    const TimelineEventContent siege = timelineEventContent(*events->at(0));
    EXPECT_EQ(siege.title, QStringLiteral("Siege of the Mire"));
    EXPECT_EQ(siege.type.raw, QStringLiteral("battle"));
    EXPECT_EQ(siege.type.displayName, displayName(StoryEventType::battle));
    EXPECT_EQ(siege.storyDate, QStringLiteral("Spring, year 12"));
    EXPECT_EQ(siege.participantCount, 3);
    EnhancedTimelineNode node(siege, true, true, false);
    render(node, QSize(360, 120));

    EXPECT_EQ(timelineEventContent(*events->at(1)).type.raw, QStringLiteral("other"));
}
