// Word-count and page-count questions about a series: recognising them, choosing the books, and
// the reply.
#include "services/ai/series/SeriesStatisticsQuestion.h"

#include <QLocale>

#include <gtest/gtest.h>

namespace mirefell::ai {
namespace {

using Kind = SeriesStatisticsQuestion::Selection::Kind;

// Targets come back lower-cased, without the question mark, a closing "please" or a possessive
// ending, so "What is Sea Glass's page count?" gives "sea glass". A message that names nothing to
// count gives no question at all.
TEST(SeriesStatisticsQuestion, RecognisesTheThreeFormsAndItsTarget)
{
    struct Case {
        const char* message;
        std::optional<QString> target;
        // Expected only for "How long is ..." when the target doesn't plainly name the series or a
        // numbered book. "How long is the war?" may be about the plot, while "How long is book 2?"
        // can't be.
        bool storyQuestion;
    };
    const std::vector<Case> cases = {
        {"How many words are in the series?", QStringLiteral("the series"), false},
        {"How many words and pages are in my series, please?", QStringLiteral("my series"), false},
        {"How long is Sea Glass?", QStringLiteral("sea glass"), true},
        {"How long is book 2?", QStringLiteral("book 2"), false},
        {"How long is the war?", QStringLiteral("the war"), true},
        {"What's the word count of book 3?", QStringLiteral("book 3"), false},
        {"How many pages does Sea Glass have?", QStringLiteral("sea glass"), false},
        {"What is Sea Glass's page count?", QStringLiteral("sea glass"), false},
        {"Sea Glass word count", QStringLiteral("sea glass"), false},
        {"Please give me the total word count for Tide", QStringLiteral("tide"), false},
        {"Tell me how many words are in book 2", std::nullopt, false},
        {"How many words?", std::nullopt, false},
        {"word count", std::nullopt, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        const auto question = SeriesStatisticsQuestion::parse(QString::fromUtf8(c.message));
        // This has to be an ASSERT: once both sides agree, the dereference of c.target below can't
        // hit an empty optional. A mismatch ends the whole test, so later cases don't run.
        ASSERT_EQ(question.has_value(), c.target.has_value());
        if (question) {
            EXPECT_EQ(question->target, *c.target);
            EXPECT_EQ(question->canBeStoryQuestion, c.storyQuestion);
        }
    }
}

TEST(SeriesStatisticsQuestion, SelectsByTitleThenByNumber)
{
    // Selections hold zero-based positions in this list, while readers count from one, so "book 2"
    // selects index 1.
    const QStringList titles{QStringLiteral("The Tide"), QStringLiteral("Sea Glass")};
    struct Case {
        const char* target;
        SeriesStatisticsQuestion::Selection selection;
    };
    using S = SeriesStatisticsQuestion::Selection;
    // "tide" finds "The Tide", so a leading article doesn't matter. "book 3" is past the end of
    // two titles and "book two" isn't written in digits, so both are unknown.
    const std::vector<Case> cases = {
        {"the series", S::of(Kind::series)},
        {"every book in the series", S::of(Kind::series)},
        {"tide", S::book(0)},
        {"the book called sea glass", S::book(1)},
        {"sea glass book", S::book(1)},
        {"book 2 of the series", S::book(1)},
        {"book 3", S::of(Kind::unknown)},
        {"book two", S::of(Kind::unknown)},
    };
    for (const Case& c : cases) {
        SeriesStatisticsQuestion question;
        question.target = QString::fromUtf8(c.target);
        EXPECT_EQ(question.select(titles), c.selection) << c.target;
    }
    // Case and punctuation are ignored when titles are compared, so "Ash" and "ASH!" both match
    // and neither is picked over the other.
    SeriesStatisticsQuestion twin;
    twin.target = QStringLiteral("ash");
    EXPECT_EQ(twin.select({QStringLiteral("Ash"), QStringLiteral("ASH!")}), S::of(Kind::ambiguous));
    // A title wins over a book number.
    twin.target = QStringLiteral("book 3");
    // Read as a number, "book 3" would give index 2; the title match gives index 1.
    EXPECT_EQ(twin.select({QStringLiteral("One"), QStringLiteral("Book 3"), QStringLiteral("Three")}), S::book(1));
}

TEST(SeriesStatisticsResult, RepliesWithTotalsBooksAndWhatIsMissing)
{
    // The default locale is shared by the whole process. The replies below expect comma grouping,
    // as in "1,251", whatever machine runs the test.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    using Book = SeriesStatisticsResult::Book;
    // Pages round up at 250 words: 250 still fits on one page, 251 needs two, and zero words need
    // none.
    for (const auto& [words, pages] : std::vector<std::pair<qint64, qint64>>{{0, 0}, {1, 1}, {249, 1}, {250, 1}, {251, 2}})
        EXPECT_EQ((Book{QString(), words}.estimatedPages()), pages);
    // A book without a word count has no estimate, which is distinct from zero pages.
    EXPECT_FALSE(Book{}.estimatedPages());

    const SeriesStatisticsResult series{{{QStringLiteral("Tide"), 1000}, {QStringLiteral("Sea Glass"), 251}, {QStringLiteral("Ash"), std::nullopt}}, true};
    // One missing draft changes the heading from "Series total" to "Available drafts total", and
    // Ash is named at the end instead of being counted as zero.
    EXPECT_EQ(series.reply(), QStringLiteral("Available drafts total — 1,251 words, 6 estimated pages\n\n"
                                             "• Tide — 1,000 words, 4 estimated pages\n"
                                             "• Sea Glass — 251 words, 2 estimated pages\n\n"
                                             "Based on the latest saved drafts. Page estimates use 250 words per page and round up for each book.\n\n"
                                             "Couldn’t include Ash. A linked saved draft was unavailable for each."));
    // Shows that rounding happens per book: 251 words make 2 pages each, so 4 in total, whereas
    // rounding the combined 502 words would give 3.
    const SeriesStatisticsResult two{{{QStringLiteral("A"), 251}, {QStringLiteral("B"), 251}}, true};
    EXPECT_TRUE(two.reply().startsWith(QStringLiteral("Series total — 502 words, 4 estimated pages\n\n")));
    // With nothing counted, the note about page estimates is left out too.
    EXPECT_EQ((SeriesStatisticsResult{{{QStringLiteral("Ash"), std::nullopt}}, false}.reply()),
              QStringLiteral("No saved drafts were available to count.\n\nCouldn’t include Ash. A linked saved draft was unavailable for each."));
    // With the flag false there is no total line or bullet, and counts of one use the singular.
    EXPECT_EQ((SeriesStatisticsResult{{{QStringLiteral("Dot"), 1}}, false}.reply()),
              QStringLiteral("Dot — 1 word, 1 estimated page\n\nBased on the latest saved drafts. Page estimates use 250 words per page and round up for each book."));
    EXPECT_EQ(SeriesStatisticsResult{}.reply(), QStringLiteral("This series has no books to count."));
    // Reached even when a check above fails, since EXPECT doesn't leave the test.
    QLocale::setDefault(QLocale::system());
}

} // namespace
} // namespace mirefell::ai
