/*
 * Checks the rules that hold a book together, mostly on records built in memory: chapter order,
 * numbering, word totals, fallbacks for unknown stored values, series reading order, relationship
 * labels and the continuity score. The deletion test is the one that needs a store file, which it
 * opens three times: to build, to delete, and to look at what is left. Many tests write a raw
 * field and read it back through a typed view, because a view may fall back to a default but must
 * leave the raw value alone.
 */
#include "models/ModelSchema.h"
#include "models/story/ContinuityCheckResult.h"
#include "models/writing/WritingSeries.h"
#include "platform/store/ModelContext.h"
#include "support/StoreFile.h"
#include "support/TestFolders.h"

#include <gtest/gtest.h>

#include <limits>

using namespace mirefell;

// The book lists chapters by chapter order across its parts, and a part numbers a new chapter by
// how many it holds, even where that repeats a number still in use.
TEST(StoryHierarchy, OrdersChaptersByPartAndNumbersByCount)
{
    // The parts get orders 0 and 1 as they are added and are then swapped, so the listing cannot
    // pass by following creation order.
    Manuscript book;
    auto* b = book.addPart(QStringLiteral("B"));
    auto* a = book.addPart(QStringLiteral("A"));
    EXPECT_EQ(b->order(), 0);
    EXPECT_EQ(a->order(), 1);
    b->order = 1;
    a->order = 0;
    auto* a1 = a->addChapter("a1", "f");
    auto* a0 = a->addChapter("a0", "f");
    // Changing the order does not renumber: a1 was added first and keeps number 1, although it now
    // comes after a0, which keeps number 2.
    a1->order = 1;
    a0->order = 0;
    auto* b0 = b->addChapter("b0", "f");
    auto* b1 = b->addChapter("b1", "f");
    // Chapter orders restart in each part; the book lists every order-0 chapter part by part,
    // then every order-1 chapter.
    EXPECT_EQ(book.allChapters(), (std::vector<Chapter*>{a0, b0, a1, b1}));
    EXPECT_EQ(book.chapterCount(), 4);

    EXPECT_EQ(a1->number(), 1);
    EXPECT_EQ(a0->number(), 2);
    auto* third = a->addChapter("third", "f");
    EXPECT_EQ(third->number(), 3);
    EXPECT_EQ(third->order(), 2);
    // Part a holds a1, a0 and third. Without a0 it holds two chapters, so the next one gets number
    // 2 + 1 = 3 and order 2, the same as third.
    a->chapters.remove(a0); // the count numbers the next chapter: 3 repeats after a removal
    auto* next = a->addChapter("next", "f");
    EXPECT_EQ(next->number(), 3);
    EXPECT_EQ(next->order(), 2);

    a1->wordCount = 120;
    third->wordCount = 35;
    b0->wordCount = 5;
    // 120 + 35 + 5 = 160 across both parts. The total is a stored field that this call fills in,
    // and progress is then 160 / 320 = 0.5.
    book.recalculateWordCount();
    EXPECT_EQ(book.currentWordCount(), 160);
    book.targetWordCount = 320;
    EXPECT_DOUBLE_EQ(book.progressPercentage(), 0.5);
}

// Deleting a book deletes everything it owns; deleting a series keeps its books and bible, and
// keeps each book's series id and position. Both hold after the file is reopened.
TEST(StoryHierarchy, DeletesOwnedRecordsAndOnlyUnlinksFromASeries)
{
    test::TemporaryDataFolder folder;
    const QString path = folder.filePath("story.store");
    {
        // Each store is destroyed before the next opens the same path, so the later checks see
        // what was saved rather than objects in memory.
        auto store = test::openModelStore(path);
        auto& context = store->mainContext();
        auto* series = context.create<WritingSeries>(QStringLiteral("Saga"));
        for (int i = 0; i < 2; ++i) {
            auto* book = context.create<Manuscript>(QStringLiteral("Book %1").arg(i));
            book->series = series;
            book->seriesId = series->id();
            book->seriesOrder = i + 1;
            auto* chapter = book->addPart(QStringLiteral("One"))->addChapter(QStringLiteral("C"), Uuid::make());
            context.create<ManuscriptScene>()->chapter = chapter;
            auto* hero = context.create<EntityProfile>(EntityType::character, QStringLiteral("Hero"));
            auto* villain = context.create<EntityProfile>(EntityType::character, QStringLiteral("Villain"));
            hero->manuscript = book;
            villain->manuscript = book;
            // The relationship hangs on two profiles and on the series. Removing the series must
            // merely clear that link, while removing a profile takes the relationship with it.
            context.create<EntityRelationship>(hero, villain, RelationshipType::enemy)->series = series;
            context.create<ContinuityIssue>()->manuscript = book;
        }
        ASSERT_TRUE(context.save());
    }
    {
        auto store = test::openModelStore(path);
        auto& context = store->mainContext();
        auto books = context.fetch<Manuscript>().value();
        // Expects Book 0 to come first. It has position 1 in the series, so the surviving book is
        // the one with position 2, as checked after reopening.
        context.remove(books[0]);
        context.remove(context.fetch<WritingSeries>().value().at(0));
        ASSERT_TRUE(context.save());
    }
    auto store = test::openModelStore(path);
    auto& context = store->mainContext();
    auto books = context.fetch<Manuscript>().value();
    ASSERT_EQ(books.size(), 1u);
    EXPECT_EQ(books[0]->series(), nullptr);
    // The link to the series record is cleared, but the separately stored id and position stay.
    EXPECT_TRUE(books[0]->seriesId().has_value());
    EXPECT_EQ(books[0]->seriesOrder(), 2);
    // Each book was given one part, chapter, scene and issue and two profiles, so these counts are
    // exactly one book's share.
    EXPECT_EQ(context.count<ManuscriptPart>().value(), 1);
    EXPECT_EQ(context.count<Chapter>().value(), 1);
    EXPECT_EQ(context.count<ManuscriptScene>().value(), 1);
    EXPECT_EQ(context.count<EntityProfile>().value(), 2);
    EXPECT_EQ(context.count<ContinuityIssue>().value(), 1);
    auto relationships = context.fetch<EntityRelationship>().value();
    ASSERT_EQ(relationships.size(), 1u);
    EXPECT_EQ(relationships[0]->series(), nullptr);
    // Deleting a profile deletes the relationships at either end.
    context.remove(relationships[0]->targetProfile());
    // No save comes in between: the count must already reflect the pending removal. The profile
    // removed is at the target end.
    EXPECT_EQ(context.count<EntityRelationship>().value(), 0);
}

// Raw kinds fall back without rewriting; JSON fields read unreadable bytes as the default and
// keep them until written.
TEST(StoryHierarchy, TypedViewsFallBackWithoutRewriting)
{
    struct RawCase {
        QString raw;
        bool known;
    };
    Chapter chapter;
    // Matching is exact, so "Draft" with a capital is as unknown as "done" and reads as draft
    // through the fallback.
    for (const RawCase& c : std::vector<RawCase>{{"final", true}, {"Draft", false}, {"", false}, {"done", false}}) {
        chapter.statusRaw = c.raw;
        EXPECT_EQ(chapter.status(), c.known ? ChapterStatus::final : ChapterStatus::draft) << c.raw.toStdString();
        EXPECT_EQ(chapter.statusRaw(), c.raw);
    }
    // Setting the status must not count as an edit, so the date is noted first and compared
    // afterwards.
    const QDateTime updated = chapter.updatedAt();
    chapter.setStatus(ChapterStatus::final);
    EXPECT_EQ(chapter.statusRaw(), QStringLiteral("final"));
    EXPECT_EQ(chapter.updatedAt(), updated);

    // Valid JSON of the wrong shape, text that is not JSON, and a list of numbers instead of ids
    // are treated alike.
    for (const QByteArray& bytes : {QByteArray("{\"a\":1}"), QByteArray("not json"), QByteArray("[1,2]")}) {
        chapter.featuredCharacterIdsData = bytes;
        EXPECT_TRUE(chapter.featuredCharacterIds().isEmpty());
        EXPECT_EQ(chapter.featuredCharacterIdsData(), std::optional<QByteArray>(bytes));
    }
    chapter.setFeaturedCharacterIds({});
    EXPECT_EQ(chapter.featuredCharacterIdsData(), std::optional<QByteArray>("[]"));
    // The list is not a set: order and the repeated "b" survive.
    chapter.setFeaturedCharacterIds({"b", "a", "b"});
    EXPECT_EQ(chapter.featuredCharacterIds(), (QStringList{"b", "a", "b"}));

    Manuscript book;
    book.settingsData = QByteArray("{\"autoExtractEntities\":false}");
    // One key is not enough for settings to read, so the false given here is ignored in favour of
    // the full defaults.
    EXPECT_EQ(book.settings(), ManuscriptSettings::defaults());
    ManuscriptSettings s;
    s.minWordsBetweenChapters = 5;
    book.setSettings(s);
    EXPECT_FALSE(book.settingsData()->contains("dailyWordGoal"));
    EXPECT_EQ(book.settings().minWordsBetweenChapters, 5);

    EntityProfile profile(EntityType::character, QStringLiteral("Anna"));
    profile.setPhysical(std::nullopt);
    EXPECT_EQ(profile.physicalData(), std::optional<QByteArray>("null"));
    EXPECT_FALSE(profile.physical());
    // A personality with no fields set still counts towards completeness, whereas the physical
    // section just set to absent does not. 3 of 8 is 37.5 percent, cut down to 37.
    profile.setPersonality(CharacterPersonality{});
    profile.aliasesData = QByteArray("{oops");
    profile.addAlias(QStringLiteral("Ann"));
    EXPECT_EQ(profile.aliases(), QStringList{"Ann"});
    profile.calculateCompleteness();
    EXPECT_EQ(profile.completenessScore(), 37); // name, alias and personality: 3 of 8
    profile.typeRaw = QStringLiteral("planet");
    EXPECT_EQ(profile.displayIcon(), QStringLiteral("person.fill"));
    EXPECT_EQ(profile.displayColor(), QStringLiteral("blue"));
}

TEST(StoryHierarchy, SeriesReadingOrderAndRelationshipLabels)
{
    WritingSeries series;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    std::vector<std::unique_ptr<Manuscript>> books;
    // Pairs of series position and minutes added to the last edit time. Position -1 sorts before
    // 1, 2 and 3. A book without a position ties with one at the largest qint64, and ties go to
    // the latest edit: 5 minutes, then 3, then 1.
    const std::vector<std::pair<std::optional<qint64>, int>> shape{
        {3, 0}, {std::nullopt, 1}, {1, 0}, {2, 0}, {std::nullopt, 5}, {std::numeric_limits<qint64>::max(), 3}, {-1, 0}};
    for (const auto& [order, minutes] : shape) {
        books.push_back(std::make_unique<Manuscript>());
        books.back()->seriesOrder = order;
        books.back()->lastEditedAt = now.addSecs(60 * minutes);
        books.back()->currentWordCount = 10;
        series.manuscripts.append(books.back().get());
    }
    const auto ordered = series.orderedManuscripts();
    const std::vector<Manuscript*> expected{books[6].get(), books[2].get(), books[3].get(), books[0].get(),
                                            books[4].get(), books[5].get(), books[1].get()};
    EXPECT_EQ(ordered, expected);
    EXPECT_EQ(series.bookCount(), 7);
    EXPECT_EQ(series.totalWordCount(), 70);

    EntityProfile parent(EntityType::character, QStringLiteral("Ada"));
    EntityProfile child(EntityType::character, QStringLiteral("Bo"));
    EntityProfile stranger;
    EntityRelationship link(&parent, &child, RelationshipType::mentor);
    // The label depends on whose page it is shown on. The target of a mentor link sees the reverse
    // label, while the source, and a profile at neither end, sees the type's own label.
    EXPECT_EQ(link.typeLabel(child), QStringLiteral("Student"));
    EXPECT_EQ(link.typeLabel(parent), QStringLiteral("Mentor"));
    EXPECT_EQ(link.typeLabel(stranger), QStringLiteral("Mentor"));
    EXPECT_EQ(link.otherProfile(stranger), nullptr);
    EXPECT_EQ(child.allEntityRelationships().size(), 1u);
    // The link belongs to the child as its target, but it is shown there just when it runs both
    // ways.
    EXPECT_TRUE(child.displayedEntityRelationships().empty());
    link.bidirectional = true;
    EXPECT_EQ(child.displayedEntityRelationships().size(), 1u);
    // "Friend" matches no known type, so the label and the category both come from the fallback.
    link.relationshipTypeRaw = QStringLiteral("Friend");
    EXPECT_EQ(link.displayLabel(), QStringLiteral("Knows"));
    EXPECT_EQ(link.category(), RelationshipCategory::other);
}

TEST(StoryHierarchy, ContinuityScoreCountsOpenIssuesBySeverity)
{
    // Owns the issues, while the vector passed to the check holds plain pointers, so this one must
    // outlive them.
    std::vector<std::unique_ptr<ContinuityIssue>> owned;
    auto make = [&](const char* severity, IssueStatus status) {
        owned.push_back(std::make_unique<ContinuityIssue>());
        owned.back()->severityRaw = QString::fromLatin1(severity);
        owned.back()->setStatus(status);
        return owned.back().get();
    };
    std::vector<ContinuityIssue*> issues;
    for (int i = 0; i < 2; ++i)
        issues.push_back(make("error", IssueStatus::open));
    // The first of the three has the unknown severity "Severe", which counts as a warning and
    // brings the warnings to 3.
    for (int i = 0; i < 3; ++i)
        issues.push_back(make(i ? "warning" : "Severe", IssueStatus::open));
    for (int i = 0; i < 4; ++i)
        issues.push_back(make("info", IssueStatus::open));
    issues.push_back(make("error", IssueStatus::ignored));
    const auto result = ContinuityCheckResult::make(QDateTime::currentDateTimeUtc(), {"a.docx"}, issues);
    // The score looks at open issues, but the counts below take in the ignored error as well: 2 +
    // 1 = 3 errors, and 2 + 3 + 4 + 1 = 10 issues.
    EXPECT_EQ(result.overallScore(), 61);
    EXPECT_EQ(result.issuesBySeverity().at(IssueSeverity::error), 3);
    EXPECT_EQ(result.issuesBySeverity().at(IssueSeverity::warning), 3);
    EXPECT_EQ(result.issuesByType().at(ContinuityIssueType::other), 10);

    auto* issue = issues.back();
    issue->markIntentional(QStringLiteral("on purpose"));
    // Reopening keeps the resolution text but clears who resolved it. The issue is an error and
    // counts again, taking the score from 61 to 51.
    issue->reopen();
    EXPECT_EQ(issue->status(), IssueStatus::open);
    EXPECT_EQ(issue->resolution(), std::optional<QString>("on purpose"));
    EXPECT_EQ(issue->resolvedBy(), std::nullopt);
    EXPECT_EQ(ContinuityCheckResult::calculateScore(issues), 51);
    issue->setOriginalSource(std::nullopt);
    EXPECT_EQ(issue->originalSourceData(), std::optional<QByteArray>("null"));
    issue->originalSourceData = QByteArray("[]");
    EXPECT_FALSE(issue->originalSource());
}
