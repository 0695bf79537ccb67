// Opening and membership questions about a series, answered without a search.
#include "services/ai/series/SeriesOpeningQuestion.h"

#include <gtest/gtest.h>

namespace mirefell::ai {
namespace {

// parse() accepts a narrow wording and returns nothing for the rest, so that a question it does
// not fully understand is left to other handling.
TEST(SeriesOpeningQuestion, ParsesTheFixedFormOnly)
{
    struct Case {
        const char* question;
        std::optional<SeriesOpeningQuestion> parsed;
    };
    // The number may be digits after "book" or an ordinal before it, but not a word after it, as
    // in "book two". The flag is true when the first words are asked for. Polite words around the
    // request and the spelling "begining" are accepted. Zero, a title, a second request after the
    // number and a number too large for 64 bits all give nothing.
    const std::vector<Case> cases = {
        {"Can you please show me the opening paragraph of the second book in the series please?", SeriesOpeningQuestion{2, false}},
        {"What are the first words of book 3?", SeriesOpeningQuestion{3, true}},
        {"Read the beginning of book 12", SeriesOpeningQuestion{12, false}},
        {"Quote the begining of the fifth book", SeriesOpeningQuestion{5, false}},
        {"Show me the opening of book two", std::nullopt},
        {"Show me the opening of book 0", std::nullopt},
        {"Show me the opening of Sea Glass", std::nullopt},
        {"Show me the opening of book 2 and summarize it", std::nullopt},
        {"Show me the opening of book 99999999999999999999", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SeriesOpeningQuestion::parse(QString::fromUtf8(c.question)), c.parsed) << c.question;
}

TEST(SeriesOpeningQuestion, ExcerptsStopAtTwelveWordsOrSixHundredCharacters)
{
    QStringList twenty;
    for (int i = 1; i <= 20; ++i)
        twenty << QStringLiteral("w%1").arg(i);
    // Double spaces between the words show whether the excerpt keeps the text's own spacing.
    const QString opening = twenty.join(QStringLiteral("  "));
    const SeriesOpeningQuestion words{1, true};
    // The cut falls right after the 12th word, spacing kept, and an ellipsis (U+2026) marks that
    // text was left out.
    EXPECT_EQ(words.excerpt(opening), QStringList(twenty.mid(0, 12)).join(QStringLiteral("  ")) + QChar(0x2026));
    const QString twelve = twenty.mid(0, 12).join(u' ');
    // Exactly twelve words are within the limit, so the text comes back unchanged and without an
    // ellipsis.
    EXPECT_EQ(words.excerpt(twelve), twelve);
    EXPECT_EQ(words.excerpt(twelve + u' '), twelve + u' ');
    // White space alone after the 12th word is no 13th word: nothing is cut.
    EXPECT_EQ(words.excerpt(twelve + QStringLiteral("  \n")), twelve + QStringLiteral("  \n"));
    const SeriesOpeningQuestion whole{1, false};
    // Without the first-words flag the limit is 600 characters: 700 are cut to 600 plus the
    // ellipsis, 601 in all.
    EXPECT_EQ(whole.excerpt(QString(700, u'a')), QString(600, u'a') + QChar(0x2026));
    EXPECT_EQ(whole.excerpt(QStringLiteral("Short.")), QStringLiteral("Short."));
}

TEST(SeriesOpeningIntent, CandidatesAnalysisAndLookup)
{
    // A numbered book or a title of two words is enough by itself. "it" counts only when the last
    // argument is true, and the one-word title "Tide" is not enough when it is false. A question
    // without a word for beginning is no candidate either way.
    EXPECT_TRUE(SeriesOpeningIntent::isCandidate(QStringLiteral("How does Book 1 begin?"), {}, false));
    EXPECT_TRUE(SeriesOpeningIntent::isCandidate(QStringLiteral("How does Book 1 begin?"), {}, true));
    EXPECT_TRUE(SeriesOpeningIntent::isCandidate(QStringLiteral("How does it start?"), {}, true));
    EXPECT_FALSE(SeriesOpeningIntent::isCandidate(QStringLiteral("How does it start?"), {}, false));
    EXPECT_TRUE(SeriesOpeningIntent::isCandidate(QStringLiteral("How does Sea Glass start?"), {QStringLiteral("Sea Glass")}, false));
    EXPECT_FALSE(SeriesOpeningIntent::isCandidate(QStringLiteral("How does Tide start?"), {QStringLiteral("Tide")}, false));
    EXPECT_FALSE(SeriesOpeningIntent::isCandidate(QStringLiteral("What happens in book 2?"), {}, true));
    // Uses the typographic apostrophe (U+2019).
    EXPECT_TRUE(SeriesOpeningIntent::explicitlyRequestsAnalysis(QStringLiteral("Why is Book 1’s opening effective?")));
    EXPECT_FALSE(SeriesOpeningIntent::explicitlyRequestsAnalysis(QStringLiteral("How does Book 1 open?")));
    // Pins the length of the instruction text; an intended change of wording has to change this
    // number too.
    EXPECT_EQ(SeriesOpeningIntent::instructions().size(), 894);

    struct Case {
        const char* question;
        const char* reference;
        QStringList titles;
        std::optional<SeriesOpeningQuestion> found;
    };
    const QStringList two{QStringLiteral("Tide"), QStringLiteral("Sea Glass")};
    // The reference must agree with the question: "Book 3" does not when Book 1 was asked. A title
    // is turned into its place in the list, so "Sea Glass" in `two` gives 2. "Sea Glass" and
    // "sea-glass" count as the same title, and an ambiguous one gives nothing.
    const std::vector<Case> cases = {
        {"How does Book 1 begin?", "Book 1", {}, SeriesOpeningQuestion{1, true}},
        {"How does Book 1 begin?", "1", {}, SeriesOpeningQuestion{1, true}},
        {"How does Book 1 begin?", "Book 3", {}, std::nullopt},
        {"How does the second book start?", "the second book", {}, SeriesOpeningQuestion{2, true}},
        {"What are the first words of Sea Glass?", "Sea Glass", two, SeriesOpeningQuestion{2, true}},
        {"What are the first words of Sea Glass?", "Sea Glass", {QStringLiteral("Sea Glass"), QStringLiteral("sea-glass")}, std::nullopt},
        {"How does 2 book open?", "2 book", two, std::nullopt},
        {"How does book 0 open?", "book 0", two, std::nullopt},
    };
    for (const Case& c : cases) {
        // The flag true is carried into each question found, as the expected values show.
        const auto intent = SeriesOpeningIntent::opening(QString::fromUtf8(c.reference), true);
        EXPECT_EQ(intent.lookup(QString::fromUtf8(c.question), c.titles), c.found) << c.question << " / " << c.reference;
    }
    // An analysis intent finds no book, even when the question names one.
    EXPECT_FALSE(SeriesOpeningIntent::analysis().lookup(QStringLiteral("How does Book 1 begin?"), {}));
}

TEST(SeriesMembershipQuestion, AccessCountAndTitles)
{
    EXPECT_EQ(seriesMembershipQuestion(QStringLiteral("Can you see all of the books in this series?")), SeriesMembershipQuestion::access);
    EXPECT_EQ(seriesMembershipQuestion(QStringLiteral("How many books are there in this series?")), SeriesMembershipQuestion::count);
    EXPECT_EQ(seriesMembershipQuestion(QStringLiteral("Which books are in the series?")), SeriesMembershipQuestion::titles);
    EXPECT_EQ(seriesMembershipQuestion(QStringLiteral("List my books in here")), SeriesMembershipQuestion::titles);
    // A second question in the same sentence rules out the short answer, since the count alone
    // would leave it unanswered.
    EXPECT_EQ(seriesMembershipQuestion(QStringLiteral("How many books are in the series and who wrote them?")), std::nullopt);
}

} // namespace
} // namespace mirefell::ai
