// Whether a chat message needs the series manuscripts: the text tests, the routing request and
// its answer, and the keyword fallback.
#include "services/ai/series/SeriesChatRouting.h"

#include <QLocale>

#include <gtest/gtest.h>

namespace mirefell::ai {
namespace {

// Checks the two ways a question can ask for the series: by its own wording, where no titles are
// needed, or by naming another book.
TEST(SeriesChatRouting, RequestsTheSeriesByWordsOrByAnotherBooksTitle)
{
    struct Case {
        const char* question;
        QStringList titles;
        bool requests;
    };
    const QStringList tide{QStringLiteral("Tide")};
    // "book 2" asks for another book, but "the fourth book" doesn't. A title of several words
    // matches anywhere, as whole words only, so "Seaglass" isn't "Sea Glass". A one-word title may
    // be an ordinary word, so it needs "book" beside it or a preposition before it, and after a
    // preposition its capitals must match: "in Tide" counts, "in tide" doesn't. A title made only
    // of punctuation leaves no words to match.
    const std::vector<Case> cases = {
        {"How does this compare to book 2?", {}, true},
        {"Check the series continuity", {}, true},
        {"What happens in the fourth book?", {}, false},
        {"What’s in the other books?", {}, true},
        {"Compare it with the Sea Glass ending", {QStringLiteral("Sea Glass")}, true},
        {"Compare it with Seaglass", {QStringLiteral("Sea Glass")}, false},
        {"What happens in Tide?", tide, true},
        {"what happens in tide?", tide, false},
        {"Is book Tide finished?", tide, true},
        {"Is the Tide book finished?", tide, true},
        {"Is Tide finished?", tide, false},
        {"What about (Tide)?", {QStringLiteral("(Tide)")}, false},
        {"Anything in ?!", {QStringLiteral("?!")}, false},
        // A word is made of whole characters: the vowel signs stay in "हिन्दी", a one-word title
        // that only the book and preposition tests match.
        {"Compare it with हिन्दी", {QStringLiteral("हिन्दी")}, false},
        {"What happens in हिन्दी?", {QStringLiteral("हिन्दी")}, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SeriesChatRouting::requestsSeriesFromManuscript(QString::fromUtf8(c.question), c.titles), c.requests)
            << c.question;
    // Punctuation separates words, so the apostrophe splits "What’s" in two, and accents are
    // removed along with capitals.
    EXPECT_EQ(SeriesChatRouting::normalizedWords(QStringLiteral("What’s in Book 2? Éclat!")), QStringLiteral("what s in book 2 eclat"));
    EXPECT_FALSE(SeriesChatRouting::normalizedWords(QStringLiteral("हिन्दी")).contains(u' '));
    // Folded under the user's locale.
    const QLocale before;
    // The default locale belongs to the whole process, so it is changed only for these checks.
    // Turkish lower-cases "I" to a dotless "ı", which gives a different word from the English
    // "kiz".
    QLocale::setDefault(QLocale(QStringLiteral("tr_TR")));
    EXPECT_EQ(SeriesChatRouting::normalizedWords(QStringLiteral("KIZ")), QStringLiteral("kız"));
    QLocale::setDefault(QLocale(QStringLiteral("en_US")));
    EXPECT_EQ(SeriesChatRouting::normalizedWords(QStringLiteral("KIZ")), QStringLiteral("kiz"));
    // Puts back the locale saved above so that other tests aren't affected. The checks in between
    // use EXPECT, which carries on after a failure, so this line is still reached.
    QLocale::setDefault(before);
}

TEST(SeriesChatRouting, ThePromptCarriesThePreviousTurnAndCutsLongTexts)
{
    auto messages = SeriesChatRouting::prompt(QStringLiteral("And her brother?"), QStringLiteral("Who is Mara?"), true);
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].role, MessageRole::system);
    // Pins the length of the instructions, so any change to their wording has to be repeated here.
    EXPECT_EQ(messages[0].content.size(), 451);
    EXPECT_EQ(messages[1].role, MessageRole::user);
    EXPECT_EQ(messages[1].content, QStringLiteral("Previous user message: Who is Mara?\nPrevious reply used series search: yes\n"
                                                  "Latest user message: And her brother?"));
    EXPECT_EQ(messages[0].id.size(), 36);
    EXPECT_NE(messages[0].id, messages[1].id);

    // With no previous message its line is left out entirely, while an empty one, checked next,
    // keeps the line with nothing after the label.
    EXPECT_TRUE(SeriesChatRouting::prompt(QStringLiteral("Hi"), std::nullopt, false)[1].content.startsWith(
        QStringLiteral("Previous reply used series search: no")));
    EXPECT_TRUE(SeriesChatRouting::prompt(QStringLiteral("Hi"), QString(), false)[1].content.startsWith(
        QStringLiteral("Previous user message: \n")));
    // Characters are user-perceived: an e with a combining accent is one.
    const QString accented = QStringLiteral("e\u0301").repeated(500);
    const auto cut = SeriesChatRouting::prompt(QStringLiteral("q").repeated(1000), accented, false)[1].content;
    // The line break right after the 400th character shows that no more was kept. The latest
    // message has a larger limit, 800, and its label in the expected text likewise rules out a
    // longer cut.
    EXPECT_TRUE(cut.contains(QStringLiteral("Previous user message: ") + QStringLiteral("e\u0301").repeated(400) + u'\n'));
    EXPECT_TRUE(cut.endsWith(QStringLiteral("Latest user message: ") + QStringLiteral("q").repeated(800)));
}

TEST(SeriesChatRouting, DecisionsFallbackAndSelection)
{
    // Case and outer whitespace are ignored, but the reply must otherwise be just the one word.
    // Anything else, even "SEARCH." with its full stop, gives no decision, which is distinct from
    // false, the answer for chat.
    EXPECT_EQ(SeriesChatRouting::decision(QStringLiteral(" search\n")), true);
    EXPECT_EQ(SeriesChatRouting::decision(QStringLiteral("Chat")), false);
    EXPECT_EQ(SeriesChatRouting::decision(QStringLiteral("SEARCH.")), std::nullopt);
    EXPECT_EQ(SeriesChatRouting::decision(QStringLiteral("I would search")), std::nullopt);
    EXPECT_EQ(SeriesChatRouting::decision(QString()), std::nullopt);

    struct Case {
        const char* question;
        // The result expected when the previous reply used series search; the next field is for
        // when it didn't.
        bool afterSearch;
        bool withoutSearch;
    };
    // Asking to quote a passage is enough by itself. A follow-up such as "What did he say?" or
    // "Then what?" searches only if the previous reply did, since it continues that topic. A
    // pronoun alone doesn't make a follow-up: "Tell me who he is" stays false.
    const std::vector<Case> cases = {
        {"Quote the passage where she leaves", true, true},
        {"What did he say?", true, false},
        {"And what did she do?", true, false},
        {"Then what?", true, false},
        {"What is the theme?", false, false},
        {"Tell me who he is", false, false},
        {"Where did the other go?", false, false}, // "the" and "other" are no pronouns
        {"Where was hé?", false, false},            // lower-cased only: "hé" is not "he"
        {"WHERE WAS HE?", true, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SeriesChatRouting::fallback(QString::fromUtf8(c.question), true), c.afterSearch) << c.question;
        EXPECT_EQ(SeriesChatRouting::fallback(QString::fromUtf8(c.question), false), c.withoutSearch) << c.question;
    }

    // "this" counts only with a noun such as "scene" after it; alone, as in the last check, it may
    // mean anything.
    EXPECT_TRUE(SeriesChatRouting::referencesCurrentSelection(QStringLiteral("Is this scene consistent?")));
    EXPECT_TRUE(SeriesChatRouting::referencesCurrentSelection(QStringLiteral("Improve the selected paragraph")));
    EXPECT_FALSE(SeriesChatRouting::referencesCurrentSelection(QStringLiteral("Is this consistent?")));
}

} // namespace
} // namespace mirefell::ai
