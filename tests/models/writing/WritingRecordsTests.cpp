/*
 * Exercises the records of a writing project on their own, from scene and chapter up to part, book
 * and series. The records link to each other: adding a chapter or part sets its owner, and
 * assigning a profile's series changes that series' list. Sorted lists and totals are worked out
 * from these links on request, while raw text fields keep whatever was stored and are interpreted
 * when read. Many checks concern time stamps, since plain assignment to a field and the updating
 * methods treat them differently.
 */
#include "models/writing/WritingSeries.h"

#include <QLocale>

#include <gtest/gtest.h>

using namespace mirefell;

namespace {

// A stamp far in the past. Tests set it before a call and then expect a later time, which works
// however coarse the clock is.
const QDateTime longAgo = QDateTime(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);

// Runs with US English as the current locale and puts the previous one back.
class UsEnglish {
public:
    UsEnglish() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    ~UsEnglish() { QLocale::setDefault(m_previous); }

private:
    // A default-constructed QLocale takes the current default. Members are initialised before the
    // constructor's body runs, so this holds the old locale before setDefault replaces it.
    QLocale m_previous;
};

} // namespace

TEST(SceneRecord, SpanTypeAndCharacters)
{
    struct Span {
        qint64 start, end, lines;
    };
    // Both ends count, so 10 to 12 is 3 lines and 0 to 0 is 1. For 12 to 10 the plain sum would be
    // 10 - 12 + 1 = -1, and the expected result is 0.
    for (const Span& s : std::vector<Span>{{0, 0, 1}, {10, 12, 3}, {12, 10, 0}, {5, 4, 0}})
        EXPECT_EQ(ManuscriptScene(0, s.start, s.end).lineCount(), s.lines) << s.start << ".." << s.end;

    ManuscriptScene scene(2, 1, 9);
    EXPECT_EQ(scene.order(), 2);
    EXPECT_EQ(scene.type(), ManuscriptSceneType::action);
    EXPECT_EQ(scene.wordCount(), 0);
    EXPECT_FALSE(scene.summary() || scene.locationId() || scene.characterIdsData() || scene.storyDate()
                 || scene.duration() || scene.chapter());
    EXPECT_TRUE(scene.characterIds().isEmpty());

    // Compared again after the type and the character ids have been changed: none of those changes
    // moves the time stamp.
    const QDateTime updated = scene.updatedAt();
    scene.setType(ManuscriptSceneType::dream);
    EXPECT_EQ(scene.typeRaw(), QStringLiteral("dream"));
    scene.typeRaw = QStringLiteral("flashback");
    EXPECT_EQ(scene.type(), ManuscriptSceneType::flashback);
    // Raw values are case-sensitive, so this one is unknown and reads as action. The stored text
    // stays as it was, so reading a value the program doesn't know doesn't destroy it.
    scene.typeRaw = QStringLiteral("Dream");
    EXPECT_EQ(scene.type(), ManuscriptSceneType::action);
    EXPECT_EQ(scene.typeRaw(), QStringLiteral("Dream"));

    // Order and duplicates are kept; the ids are a list, not a set.
    scene.setCharacterIds({"b", "a", "b"});
    EXPECT_EQ(scene.characterIds(), (QStringList{"b", "a", "b"}));
    // Valid JSON, but an object where a list is expected. It reads as no characters instead of
    // failing.
    scene.characterIdsData = QByteArray(R"({"b":1})");
    EXPECT_TRUE(scene.characterIds().isEmpty());
    EXPECT_EQ(scene.updatedAt(), updated);

    const auto types = allCases<ManuscriptSceneType>();
    ASSERT_EQ(types.size(), 8u);
    // First and last are checked because the order of the cases is fixed as well as their number.
    EXPECT_EQ(types.front(), ManuscriptSceneType::action);
    EXPECT_EQ(types.back(), ManuscriptSceneType::climax);
    EXPECT_EQ(icon(ManuscriptSceneType::montage), QStringLiteral("square.stack.3d.up"));
}

TEST(ChapterRecord, NewChapterTitlesCountsAndRevisions)
{
    // Needs a name: an unnamed temporary would be destroyed at the end of this line and the locale
    // put back before the checks. The grouped number "12,345" depends on it.
    const UsEnglish locale;
    Chapter chapter;
    EXPECT_EQ(chapter.title(), QStringLiteral("Chapter 1"));
    EXPECT_EQ(chapter.number(), 1);
    EXPECT_EQ(chapter.order(), 0);
    EXPECT_EQ(chapter.status(), ChapterStatus::draft);
    EXPECT_EQ(chapter.wordCount() + chapter.characterCount() + chapter.sceneCount() + chapter.revisionCount(), 0);
    EXPECT_TRUE(chapter.scenes.isEmpty());
    EXPECT_FALSE(chapter.part() || chapter.lastRevisionAt());
    EXPECT_TRUE(chapter.featuredCharacterIds().isEmpty());
    EXPECT_TRUE(Uuid::isCanonical(chapter.id()));
    EXPECT_TRUE(Uuid::isCanonical(chapter.fileId()));
    // The chapter and its file have separate ids, so one can't be used to look up the other.
    EXPECT_NE(chapter.id(), chapter.fileId());
    EXPECT_NE(Chapter().id(), chapter.id());

    struct Title {
        qint64 number;
        const char* title;
        const char* display;
    };
    // An empty title still leaves the colon and the blank after the number.
    for (const Title& t : std::vector<Title>{{3, "The Storm", "Chapter 3: The Storm"}, {12, "Home", "Chapter 12: Home"},
                                             {7, "", "Chapter 7: "}})
        EXPECT_EQ(Chapter(t.title, t.number).displayTitle(), QString::fromLatin1(t.display));

    EXPECT_EQ(chapter.wordCountFormatted(), QStringLiteral("0"));
    // Set to a value other than zero first, so that the check below shows updateWordCount with one
    // argument resetting the character count.
    chapter.characterCount = 900;
    chapter.updatedAt = longAgo;
    chapter.updateWordCount(12345);
    EXPECT_EQ(chapter.wordCountFormatted(), QStringLiteral("12,345"));
    EXPECT_EQ(chapter.characterCount(), 0);
    EXPECT_GT(chapter.updatedAt(), longAgo);

    chapter.markRevised();
    chapter.markRevised();
    EXPECT_EQ(chapter.revisionCount(), 2);
    ASSERT_TRUE(chapter.lastRevisionAt());
    // Not strictly greater, because creation and revision can fall within the same tick of the
    // clock.
    EXPECT_GE(*chapter.lastRevisionAt(), chapter.createdAt());
}

TEST(ChapterRecord, ScenesInOrderWithTiesInListOrder)
{
    Chapter chapter;
    // Owns the scenes; the chapter's list is given plain pointers to them.
    std::vector<std::unique_ptr<ManuscriptScene>> scenes;
    for (qint64 order : {2, 1, 0, 1}) {
        scenes.push_back(std::make_unique<ManuscriptScene>(order));
        chapter.scenes.append(scenes.back().get());
    }
    // The orders by position are 2, 1, 0, 1. Sorted, that gives positions 2, 1, 3, 0: the two
    // scenes with order 1 keep the sequence in which they were added, so the sort must be stable.
    EXPECT_EQ(chapter.sortedScenes(),
              (std::vector<ManuscriptScene*>{scenes[2].get(), scenes[1].get(), scenes[3].get(), scenes[0].get()}));
    EXPECT_EQ(chapter.scenes().front(), scenes[0].get()); // the list itself is not reordered
    EXPECT_TRUE(Chapter().sortedScenes().empty());
}

TEST(ManuscriptPartRecord, ChaptersInOrderTotalsAndTheNextChapter)
{
    ManuscriptPart part(QStringLiteral("One"), 2);
    EXPECT_TRUE(part.sortedChapters().empty());
    EXPECT_EQ(part.wordCount(), 0);
    EXPECT_EQ(part.chapterCount(), 0);
    EXPECT_FALSE(part.manuscript());

    auto* first = part.addChapter(QStringLiteral("Start"), QStringLiteral("F1"));
    EXPECT_EQ(first->number(), 1);
    EXPECT_EQ(first->order(), 0);
    EXPECT_EQ(first->fileId(), QStringLiteral("F1"));
    EXPECT_EQ(first->part(), &part);
    EXPECT_EQ(part.chapters(), std::vector<Chapter*>{first});

    auto* second = part.addChapter("b", "f");
    auto* third = part.addChapter("c", "f");
    // Whatever their numbers and orders, three chapters give number 4 and order 3 next.
    first->order = 2;
    second->order = -1;
    third->order = 2;
    first->number = 1;
    second->number = 2;
    third->number = 10;
    auto* fourth = part.addChapter("d", "f");
    EXPECT_EQ(fourth->number(), 4);
    EXPECT_EQ(fourth->order(), 3);
    // The orders are 2, -1, 2 and 3, so the second chapter comes first, and the tie between first
    // and third is settled by the list. The number 10 on the third has no influence.
    EXPECT_EQ(part.sortedChapters(), (std::vector<Chapter*>{second, first, third, fourth}));

    first->wordCount = 120;
    third->wordCount = 35;
    // 120 + 35 = 155; the two chapters never given a count add nothing.
    EXPECT_EQ(part.wordCount(), 155);
    EXPECT_EQ(part.chapterCount(), 4);

    part.updatedAt = longAgo;
    // Assigning a field doesn't move the time stamp. Whoever changes a part has to call touch()
    // for the change to be dated.
    part.title = QStringLiteral("Renamed");
    EXPECT_EQ(part.updatedAt(), longAgo);
    part.touch();
    EXPECT_GT(part.updatedAt(), longAgo);
    EXPECT_EQ(part.title(), QStringLiteral("Renamed"));
    EXPECT_EQ(part.order(), 2);
}

TEST(ManuscriptRecord, NewBookStatusProgressAndParts)
{
    const UsEnglish locale;
    Manuscript book;
    EXPECT_EQ(book.title(), QStringLiteral("Untitled Manuscript"));
    EXPECT_EQ(book.author(), QString());
    EXPECT_EQ(book.status(), ManuscriptStatus::drafting);
    EXPECT_EQ(book.currentWordCount(), 0);
    EXPECT_TRUE(book.parts.isEmpty() && book.entityProfiles.isEmpty() && book.continuityIssues.isEmpty());
    EXPECT_FALSE(book.settingsData() || book.completedAt() || book.series() || book.seriesOrder());
    EXPECT_EQ(book.settings(), ManuscriptSettings::defaults());
    EXPECT_NE(Manuscript().id(), book.id());

    for (const char* raw : {"Drafting", "", "done"}) {
        book.statusRaw = QString::fromLatin1(raw);
        EXPECT_EQ(book.status(), ManuscriptStatus::drafting) << raw;
    }
    book.setStatus(ManuscriptStatus::archived);
    EXPECT_EQ(book.statusRaw(), QStringLiteral("archived"));

    struct Progress {
        // No target, zero and a negative target all give a progress of 0, so there is never a
        // division by zero. Beyond the target the result is capped: 70000 of 60000 words gives
        // 1.0.
        std::optional<qint64> target;
        qint64 current;
        double fraction;
    };
    for (const Progress& p : std::vector<Progress>{{std::nullopt, 500, 0}, {0, 500, 0}, {-5, 500, 0},
                                                   {60000, 30000, 0.5}, {60000, 70000, 1.0}}) {
        book.targetWordCount = p.target;
        book.currentWordCount = p.current;
        EXPECT_DOUBLE_EQ(book.progressPercentage(), p.fraction) << p.current;
    }

    EXPECT_TRUE(book.allChapters().empty());
    EXPECT_EQ(book.chapterCount(), 0);
    book.lastEditedAt = longAgo;
    // The last row above left the count at 70000. With no chapters to add up, the recount brings
    // it down to 0, and it sets the edit time even so.
    book.recalculateWordCount();
    EXPECT_EQ(book.currentWordCount(), 0);
    EXPECT_GT(book.lastEditedAt(), longAgo);

    for (int i = 0; i < 3; ++i)
        book.addPart(QStringLiteral("P%1").arg(i));
    // Set back after the loop, because adding those parts has already moved the edit time.
    book.lastEditedAt = longAgo;
    auto* fourth = book.addPart(QStringLiteral("Last"));
    EXPECT_EQ(fourth->order(), 3);
    EXPECT_EQ(book.parts().back(), fourth);
    EXPECT_EQ(fourth->manuscript(), &book);
    EXPECT_GT(book.lastEditedAt(), longAgo);

    book.currentWordCount = 12345;
    // The book has no chapters here, so this shows that the formatted text uses the stored count
    // and doesn't recount.
    EXPECT_EQ(book.wordCountFormatted(), QStringLiteral("12,345"));
}

TEST(WritingSeriesRecord, NewSeriesAndItsCharacterProfiles)
{
    const UsEnglish locale;
    WritingSeries series;
    EXPECT_EQ(series.title(), QStringLiteral("Untitled Series"));
    EXPECT_FALSE(series.subtitle() || series.summary() || series.notes());
    EXPECT_EQ(series.bookCount(), 0);
    EXPECT_EQ(series.totalWordCount(), 0);
    EXPECT_TRUE(series.orderedManuscripts().empty());
    EXPECT_GE(series.updatedAt(), series.createdAt());

    std::vector<std::unique_ptr<EntityProfile>> profiles;
    // The constructor takes only a proper EntityType, so the raw text is overwritten afterwards to
    // allow unknown types too. Assigning the series is enough to put the profile on that series'
    // list.
    auto add = [&](const char* typeRaw, const char* name) {
        profiles.push_back(std::make_unique<EntityProfile>(EntityType::character, QString::fromLatin1(name)));
        profiles.back()->typeRaw = QString::fromLatin1(typeRaw);
        profiles.back()->series = &series;
        return profiles.back().get();
    };
    auto* bert = add("character", "Bert");
    add("location", "Amber Hall");
    auto* anna = add("character", "anna");
    auto* planet = add("planet", "Zed");
    auto* alsoBert = add("character", "bert");
    // Names sort without regard to case, with "Bert" and "bert" in the order they were added. The
    // location is left out, while the unknown type "planet" is treated as a character, which makes
    // four.
    EXPECT_EQ(series.sharedCharacterProfiles(), (std::vector<EntityProfile*>{anna, bert, alsoBert, planet}));
    EXPECT_EQ(series.sharedCharacterCount(), 4);

    // Moving a bible record to another series takes it out of the first one's list.
    WritingSeries other(QStringLiteral("Other"));
    // One assignment changes both lists. Bert, bert and Zed remain, so the first series counts
    // three.
    anna->series = &other;
    EXPECT_FALSE(series.sharedProfiles.contains(anna));
    EXPECT_TRUE(other.sharedProfiles.contains(anna));
    EXPECT_EQ(series.sharedCharacterCount(), 3);
}
