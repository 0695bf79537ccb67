/*
 * Exercises the writing analysis from its static helpers up to whole runs of the service. The
 * statistics, the score and the size of the first stage are checked as plain functions; the
 * service tests then wait for an analysis and compare its result with what the service publishes.
 * A long draft is analysed in two steps: the awaited call returns a partial result, and a
 * continuation replaces it later through the event loop, so those tests must keep that loop
 * running. Spelling comes from real Hunspell dictionaries, while grammar is either silent or
 * scripted.
 */
#include "platform/Settings.h"
#include "support/Waiting.h"
#include "platform/spelling/GrammarChecker.h"
#include "platform/spelling/SpellChecker.h"
#include "services/proofreading/WritingAnalysisService.h"

#include <QSignalSpy>
#include <QTest>

#include <qcoro/qcorotask.h>

#include <gtest/gtest.h>

using namespace mirefell;

namespace {

const QStringList systemFolders{QStringLiteral("/usr/share/hunspell")};

// The members are built in the order they are declared, and the spell checker takes the settings
// pointer, so settings must stay first. The tests declare the fixture before the service that
// receives its parts, so it is destroyed after that service.
struct Fixture {
    std::unique_ptr<Settings> settings = Settings::inMemory();
    SpellChecker spelling{systemFolders, settings.get()};
    QuietGrammarChecker quiet;
    Fixture() { spelling.setLanguage(QStringLiteral("en_US")); }
};

// Reports the sentences and details it was built with, as a platform checker would.
class ScriptedGrammarChecker : public GrammarChecker {
public:
    // Must be in ascending order of sentence location, because the search returns the first entry
    // that starts late enough. The text passed in is ignored, so the ranges have to be written to
    // fit it.
    std::vector<GrammarFinding> findings;
    GrammarFinding checkGrammar(const QString&, int startingAt, const QString&) const override
    {
        for (const GrammarFinding& f : findings) {
            if (f.sentenceRange.location >= startingAt)
                return f;
        }
        // An empty finding tells the caller that there is nothing more from this start onwards.
        return {};
    }
};

// The separator stands between words and not after the last, so with the default arguments the
// length is 5 × count − 1: 12,001 words make 60,004 characters.
QString words(int count, const QString& word = QStringLiteral("word"), const QString& separator = QStringLiteral(" "))
{
    QStringList list;
    list.reserve(count);
    for (int i = 0; i < count; ++i)
        list << word;
    return list.join(separator);
}

} // namespace

TEST(WritingStatistics, CountsWordsSentencesParagraphsAndReadability)
{
    const WritingStatistics empty = WritingAnalysisService::calculateStatistics(QString());
    // Empty text still counts as one sentence, one paragraph, one page and one minute, while the
    // word count and the average length stay 0.
    EXPECT_EQ(empty.wordCount, 0);
    EXPECT_EQ(empty.sentenceCount, 1);
    EXPECT_EQ(empty.paragraphCount, 1);
    EXPECT_EQ(empty.averageWordLength, 0);
    EXPECT_EQ(empty.fleschReadingEase, 100);
    EXPECT_EQ(empty.fleschKincaidGrade, 0);
    EXPECT_EQ(empty.readingTimeMinutes, 1);
    EXPECT_EQ(empty.speakingTimeMinutes, 1);
    EXPECT_EQ(empty.pageEstimate, 1);
    EXPECT_EQ(WritingAnalysisService::editorScore(0, 0, empty), 100);

    const WritingStatistics cat = WritingAnalysisService::calculateStatistics(QStringLiteral("The cat sat."));
    EXPECT_EQ(cat.wordCount, 3);
    // Three words of one syllable in one sentence give 206.835 − 3.045 − 84.6 = 119.19 by the
    // Flesch formula, which is held to 100. The grade formula gives −2.62, which is held to 0.
    EXPECT_EQ(cat.fleschReadingEase, 100);
    EXPECT_EQ(cat.fleschKincaidGrade, 0);
    EXPECT_EQ(cat.readabilityLevel(), QStringLiteral("Very Easy"));
    // The reading ease is 100 here as for the empty text, but the empty text scores 100 and this
    // one loses 5 points: the penalty for a reading ease outside the middle range needs words to
    // apply to.
    EXPECT_EQ(WritingAnalysisService::editorScore(0, 0, cat), 95);

    struct Case {
        const char16_t* text;
        qint64 sentences;
        qint64 paragraphs;
    };
    // Paragraphs part at two line feeds in a row; a carriage return with a line feed, or U+2029,
    // does not part them. A line feed after the last full stop adds a sentence, as in "Hi." with
    // 2, while trailing spaces and a tab do not.
    const Case cases[] = {
        {u"no terminator at all", 1, 1},
        {u"one\n\n\n\ntwo", 1, 2},
        {u"One.\nTwo.\nThree.\nFour.", 4, 1}, // one line feed stays inside a paragraph
        {u"one\r\ntwo\u2029three\n \t\n", 1, 1},
        {u"one\n\n \t\n\ntwo\n\n\nthree", 1, 3}, // a blank piece between is no paragraph
        {u"Hi.\n", 2, 1},
        {u"Wait! What? Yes.  \t", 3, 1},
    };
    for (const Case& c : cases) {
        const auto stats = WritingAnalysisService::calculateStatistics(QString::fromUtf16(c.text));
        EXPECT_EQ(stats.sentenceCount, c.sentences) << QString::fromUtf16(c.text).toStdString();
        EXPECT_EQ(stats.paragraphCount, c.paragraphs) << QString::fromUtf16(c.text).toStdString();
    }
    // Characters are grapheme clusters; only U+0020 is removed for the count without spaces.
    const auto accents = WritingAnalysisService::calculateStatistics(QString::fromUtf16(u"cafe\u0301 \U0001F600\tx"));
    EXPECT_EQ(accents.characterCount, 8);
    EXPECT_EQ(accents.characterCountNoSpaces, 7);
    EXPECT_EQ(accents.wordCount, 3);
}

TEST(WritingStatistics, SyllablesAndEditorScore)
{
    // The counts are an estimate from spelling, not from speech: "table" counts as 1, and "queue"
    // with its run of vowels does too. "brr" has no vowel but still counts as 1, so no word here
    // gives 0.
    const std::pair<const char*, int> syllables[] = {{"the", 1}, {"cake", 1}, {"rhythm", 1}, {"queue", 1},
                                                     {"be", 1},  {"table", 1}, {"sky", 1},  {"banana", 3},
                                                     {"brr", 1}, {"reading", 2}};
    for (const auto& [word, count] : syllables)
        EXPECT_EQ(WritingAnalysisService::countSyllablesInWord(QString::fromLatin1(word)), count) << word;

    WritingStatistics stats = WritingStatistics::empty();
    stats.wordCount = 100;
    stats.fleschReadingEase = 65;
    EXPECT_EQ(WritingAnalysisService::editorScore(4, 1, stats), 62);
    stats.wordCount = 1000;
    stats.fleschReadingEase = 25;
    EXPECT_EQ(WritingAnalysisService::editorScore(2, 10, stats), 80);
    // The middle range includes both its ends: 90 and 30 cost nothing, while 90.5 costs 5 points.
    stats.fleschReadingEase = 90;
    EXPECT_EQ(WritingAnalysisService::editorScore(0, 0, stats), 100);
    stats.fleschReadingEase = 30;
    EXPECT_EQ(WritingAnalysisService::editorScore(0, 0, stats), 100);
    stats.fleschReadingEase = 90.5;
    EXPECT_EQ(WritingAnalysisService::editorScore(0, 0, stats), 95);
    stats.wordCount = 10;
    // Issues can take away only so much. Two thousand of them in ten words cost 50 points, and the
    // reading ease, still 90.5, costs the other 5.
    EXPECT_EQ(WritingAnalysisService::editorScore(1000, 1000, stats), 45);
}

// Only the space character separates words for the size decision: a draft written one word
// per line is one word and is checked whole.
TEST(WritingAnalysisSize, CountsPiecesBetweenSpacesAndChoosesTheFirstStage)
{
    // Runs of spaces count as one gap, and spaces at the ends add nothing. Line feeds, tabs and
    // the no-break space do not separate, so "one\ntwo\tthree  four\r\n" is 2.
    const std::pair<const char*, qint64> counts[] = {
        {"", 0}, {"   ", 0}, {"one", 1}, {" one  two ", 2}, {"one\ntwo\tthree  four\r\n", 2}, {"a\u00a0b c", 2},
    };
    for (const auto& [text, count] : counts)
        EXPECT_EQ(WritingAnalysisService::sizeDecisionWordCount(QString::fromUtf8(text)), count) << text;
    const QString perLine = words(30000, QStringLiteral("word"), QStringLiteral("\n"));
    EXPECT_EQ(WritingAnalysisService::sizeDecisionWordCount(perLine), 1);
    EXPECT_EQ(WritingAnalysisService::firstStageLength(perLine, 1), perLine.size());

    const QString exactly12000 = words(12000);
    // The limit is inclusive: 12,000 words are still checked whole, and one more brings in the
    // first stage of 50,000 characters.
    EXPECT_EQ(WritingAnalysisService::firstStageLength(exactly12000, 12000), exactly12000.size());
    const QString over12000 = words(12001);
    EXPECT_EQ(WritingAnalysisService::firstStageLength(over12000, 12001), 50000);
    const QString over20000 = words(20001);
    // Past 20,000 words the first stage shrinks to 40,000 characters. Words of four letters and a
    // space make both 50,000 and 40,000 fall exactly between words, so the cut is not moved here.
    EXPECT_EQ(WritingAnalysisService::firstStageLength(over20000, 20001), 40000);
    // Short words: the first 50,000 characters are the whole text.
    const QString shortWords = words(15000, QStringLiteral("a"));
    EXPECT_EQ(WritingAnalysisService::firstStageLength(shortWords, 15000), shortWords.size());
    // Characters are grapheme clusters: an emoji counts once but takes two code units.
    const QString emoji = QString::fromUtf16(u"\U0001F600 ").repeated(21000);
    // The limit counts characters but the result is in code units. An emoji and its space are 2
    // characters and 3 units, so 40,000 characters are 20,000 pairs, or 60,000 units.
    EXPECT_EQ(WritingAnalysisService::firstStageLength(emoji, 21000), 40000 / 2 * 3);
}

// The first stage and its continuation are checked apart: a cut inside a word would report
// "wonde" and "rful" as two misspellings.
TEST(WritingAnalysisSize, CutsTheFirstStageBetweenWords)
{
    // "a " then words of ten characters: the 40,000th character falls eight into a word.
    const QString text = QStringLiteral("a ") + words(25000, QStringLiteral("wonderful"));
    // The cut moves back from 40,000 to 39,992, just after a space, so the continuation begins
    // with a whole word.
    EXPECT_EQ(WritingAnalysisService::firstStageLength(text, 25001), 2 + 3999 * 10);
    // One enormous token has no white space to back up to: the cut stays.
    const QString token = QString(60000, u'x') + QStringLiteral(" ") + words(25000);
    EXPECT_EQ(WritingAnalysisService::firstStageLength(token, 25001), 40000);
}

TEST(WritingAnalysisSize, FindsTheWholeWordAroundAReportedRange)
{
    const QString text = QStringLiteral("say don't stop");
    // The apostrophe belongs to the word, so the "o" at 5 widens to all of "don't", 4 to 8. A
    // range past the end of the text comes back unchanged instead of failing, and so does one that
    // is already a whole word.
    EXPECT_EQ(WritingAnalysisService::findActualWordRange(text, TextRange{5, 1}), (TextRange{4, 5}));
    EXPECT_EQ(WritingAnalysisService::findActualWordRange(text, TextRange{20, 3}), (TextRange{20, 3}));
    EXPECT_EQ(WritingAnalysisService::findActualWordRange(text, TextRange{10, 4}), (TextRange{10, 4}));
}

TEST(WritingAnalysisService, AnalysesAShortDraftWholeWithGuesses)
{
    Fixture f;
    WritingAnalysisService service(f.spelling, f.quiet, *f.settings);
    QSignalSpy progress(&service, &WritingAnalysisService::analysisProgressChanged);
    const QString text = QStringLiteral("The quaymastr recieved a leter.\nShe smiled.");
    const WritingAnalysisResult result = QCoro::waitFor(service.analyze(text));
    ASSERT_EQ(result.spellingIssues.size(), 3u);
    EXPECT_EQ(result.spellingIssues[1].word, QStringLiteral("recieved"));
    // The issues come in text order, so index 1 is the second misspelling, between "quaymastr" and
    // "leter".
    EXPECT_EQ(result.spellingIssues[1].range.location, text.indexOf(QStringLiteral("recieved")));
    EXPECT_EQ(result.spellingIssues[1].suggestions.value(0), QStringLiteral("received"));
    EXPECT_LE(result.spellingIssues[1].suggestions.size(), 5);
    EXPECT_EQ(result.spellingIssues[1].description, QStringLiteral("Possible spelling error"));
    EXPECT_FALSE(result.spellingIssues[1].context.has_value());
    EXPECT_TRUE(result.grammarIssues.empty());
    EXPECT_FALSE(result.isPartialAnalysis);
    EXPECT_EQ(result.documentStats.wordCount, 7);
    ASSERT_TRUE(service.lastAnalysis().has_value());
    EXPECT_EQ(service.lastAnalysis()->spellingIssues.size(), 3u);
    EXPECT_FALSE(service.isAnalyzing());
    EXPECT_EQ(service.analysisProgress(), 1.0);
    QList<double> steps;
    for (const auto& args : progress)
        steps << args.at(0).toDouble();
    // The list is exact, so a step reported twice or out of order fails, as would a run that stops
    // short of 1.0.
    EXPECT_EQ(steps, (QList<double>{0.1, 0.3, 0.6, 0.9, 1.0}));

    // Learned and ignored words are no issues.
    service.learnWord(QStringLiteral("quaymastr"));
    service.ignoreWord(QStringLiteral("leter"));
    EXPECT_TRUE(service.hasLearnedWord(QStringLiteral("quaymastr")));
    const auto again = QCoro::waitFor(service.analyze(text));
    // The text is the same as before: the two words told to the service drop out and the third
    // remains.
    ASSERT_EQ(again.spellingIssues.size(), 1u);
    EXPECT_EQ(again.spellingIssues[0].word, QStringLiteral("recieved"));

    // An empty draft must still finish the progress, or a display bound to it would appear to be
    // working for ever.
    const auto empty = QCoro::waitFor(service.analyze(QString()));
    EXPECT_EQ(empty.totalIssueCount(), 0);
    EXPECT_EQ(empty.editorScore, 100);
    EXPECT_EQ(service.analysisProgress(), 1.0);
}

// British and American spellings are both sound: only a word both reject is an issue, and its
// guesses come from both.
TEST(WritingAnalysisService, BritishAndAmericanSpellingsAreNoIssues)
{
    Fixture f;
    WritingAnalysisService service(f.spelling, f.quiet, *f.settings);
    const QString text = QStringLiteral("The grey colour of the harbour, the gray color of the harbor: a colur.");
    const WritingAnalysisResult result = QCoro::waitFor(service.analyze(text));
    // The fixture selects en_US, yet "grey", "colour" and "harbour" pass as well, so the analysis
    // does not rest on the selected language alone.
    ASSERT_EQ(result.spellingIssues.size(), 1u);
    EXPECT_EQ(result.spellingIssues[0].word, QStringLiteral("colur"));
    const QStringList& guesses = result.spellingIssues[0].suggestions;
    // Both spellings have to be among the five guesses kept, so neither dictionary's guesses may
    // crowd out the other's.
    EXPECT_TRUE(guesses.contains(QStringLiteral("color")) && guesses.contains(QStringLiteral("colour")))
        << guesses.join(u',').toStdString();
    EXPECT_LE(guesses.size(), 5);
}

// A long draft: a partial first result at once, then the continuation's complete one with its
// ranges in the coordinates of the whole text. Written one word per line, the same draft is
// one word long for the size decision and is checked whole at once.
TEST(WritingAnalysisService, LongDraftContinuesWithFullTextRanges)
{
    Fixture f;
    WritingAnalysisService service(f.spelling, f.quiet, *f.settings);
    service.setContinuationPauses(0, 0);
    // This holds 21,003 words but not one space, so the size decision sees a single piece and the
    // text is checked in one go.
    const QString perLine = QStringLiteral("Teh\n") + words(21000, QStringLiteral("word"), QStringLiteral("\n"))
                          + QStringLiteral("\nqwertzy\nend");
    const auto whole = QCoro::waitFor(service.analyze(perLine));
    EXPECT_FALSE(whole.isPartialAnalysis);
    EXPECT_EQ(whole.spellingIssues.size(), 2u);
    EXPECT_FALSE(service.isContinuingAnalysis());
    EXPECT_EQ(service.analysisProgress(), 1.0);

    const QString head = words(21000) + u' ';
    const QString text = QStringLiteral("Teh ") + head + QStringLiteral("qwertzy end");
    QList<bool> published;
    // Connected after the first analysis, so just the long draft's results are recorded. The list
    // must be the partial one followed by the complete one, with nothing between or after up to
    // that check.
    QObject::connect(&service, &WritingAnalysisService::lastAnalysisChanged, [&] {
        published << service.lastAnalysis()->isPartialAnalysis;
    });
    const auto first = QCoro::waitFor(service.analyze(text));
    EXPECT_TRUE(first.isPartialAnalysis);
    // "qwertzy" starts at 105,004, far beyond the first 40,000 characters, so the partial result
    // can hold "Teh" alone.
    ASSERT_EQ(first.spellingIssues.size(), 1u);
    EXPECT_EQ(service.analysisProgress(), 0.9);
    // The awaited call has already returned, and the continuation needs the event loop to go on.
    // This wait runs the loop for up to 20 seconds.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !service.lastAnalysis()->isPartialAnalysis; }, 20000));
    EXPECT_EQ(published, (QList<bool>{true, false}));
    const auto& complete = *service.lastAnalysis();
    ASSERT_EQ(complete.spellingIssues.size(), 2u);
    // An issue found in the first stage keeps its identifier in the complete result, so a
    // reference to it taken from the partial one still holds.
    EXPECT_EQ(complete.spellingIssues[0].id, first.spellingIssues[0].id);
    EXPECT_EQ(complete.spellingIssues[1].word, QStringLiteral("qwertzy"));
    EXPECT_EQ(complete.spellingIssues[1].range.location, text.indexOf(QStringLiteral("qwertzy")));
    // The partial result already has the statistics of the full draft; just the issues are
    // incomplete.
    EXPECT_EQ(complete.documentStats, first.documentStats);
    EXPECT_FALSE(service.isContinuingAnalysis());
    EXPECT_EQ(service.analysisProgress(), 1.0);
}

// A draft of dictionary words only reports no misspelling, though its first stage ends near
// the middle of a word.
TEST(WritingAnalysisService, LongDraftOfDictionaryWordsHasNoMisspellingAtTheCut)
{
    Fixture f;
    WritingAnalysisService service(f.spelling, f.quiet, *f.settings);
    service.setContinuationPauses(0, 0);
    // The leading "a " shifts the ten-character steps by two. Without it, 40,000 would fall
    // between words and the test would not reach the case it is for.
    const QString text = QStringLiteral("a ") + words(25000, QStringLiteral("wonderful"));
    const auto first = QCoro::waitFor(service.analyze(text));
    ASSERT_TRUE(first.isPartialAnalysis);
    EXPECT_TRUE(first.spellingIssues.empty());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !service.lastAnalysis()->isPartialAnalysis; }, 20000));
    EXPECT_TRUE(service.lastAnalysis()->spellingIssues.empty());
}

// A newer analysis cancels the continuation of an older one, which then publishes nothing,
// however the two are timed.
TEST(WritingAnalysisService, NewerAnalysisIsNeverOverwrittenByAnOlderContinuation)
{
    Fixture f;
    WritingAnalysisService service(f.spelling, f.quiet, *f.settings);
    // The pause of 200 ms holds the continuation back, so the second analysis starts while the
    // first is still unfinished.
    service.setContinuationPauses(200, 0);
    const QString longText = QStringLiteral("Teh ") + words(21000) + QStringLiteral(" qwertzy");
    const auto partial = QCoro::waitFor(service.analyze(longText));
    ASSERT_TRUE(partial.isPartialAnalysis);
    EXPECT_TRUE(service.isContinuingAnalysis());
    const auto complete = QCoro::waitFor(service.analyze(QStringLiteral("A short, sound draft.")));
    EXPECT_FALSE(complete.isPartialAnalysis);
    // The older continuation may take a moment to end after being cancelled, so its end is awaited
    // rather than expected at once.
    ASSERT_TRUE(test::pumpUntil([&] { return !service.isContinuingAnalysis(); }));
    QTest::qWait(600); // nothing to wait for: the long text's late slices must not replace the result
    ASSERT_TRUE(service.lastAnalysis().has_value());
    // The older text has "Teh" and "qwertzy" and thousands of words, so a late write by it would
    // show here or in the word count of 4.
    EXPECT_TRUE(service.lastAnalysis()->spellingIssues.empty());
    EXPECT_EQ(service.lastAnalysis()->documentStats.wordCount, 4);
    EXPECT_FALSE(service.isContinuingAnalysis());
    EXPECT_EQ(service.analysisProgress(), 1.0);
}

TEST(WritingAnalysisService, CapsSystemIssuesButNotTheAICheck)
{
    Fixture f;
    WritingAnalysisService service(f.spelling, f.quiet, *f.settings);
    const QString text = words(600, QStringLiteral("qwzx"));
    // Each of the 600 words is misspelt, so the limit of 500 is what decides the number.
    EXPECT_EQ(QCoro::waitFor(service.analyze(text)).spellingIssues.size(), 500u);

    // Registering a check does not put it to use; the setting switched on further down does, and
    // it takes effect at the next analysis without a new service.
    service.setAISpellingCheck([](QString) -> QCoro::Task<std::optional<std::vector<WritingIssue>>> {
        std::vector<WritingIssue> issues;
        for (int i = 0; i < 700; ++i)
            issues.emplace_back(WritingIssue::IssueType::spelling, WritingIssue::Range{i, 1}, QStringLiteral("x"));
        co_return issues;
    });
    EXPECT_EQ(QCoro::waitFor(service.analyze(text)).spellingIssues.size(), 500u); // switch still off
    f.settings->setValue(QStringLiteral("AISettings.useAISpelling"), true);
    EXPECT_EQ(QCoro::waitFor(service.analyze(text)).spellingIssues.size(), 700u);
}

// With the AI switches on, each pass's list is what the AI check answered: a learned word it
// names stays, and a failed check gives no findings instead of the system checker's.
TEST(WritingAnalysisService, TakesTheAIChecksAnswerAsItStands)
{
    Fixture f;
    ScriptedGrammarChecker rules;
    rules.findings.push_back({TextRange{0, 18}, {{TextRange{4, 7}, QStringLiteral("Doubled word"), std::nullopt}}});
    WritingAnalysisService service(f.spelling, rules, *f.settings);
    f.settings->setValue(QStringLiteral("AISettings.useAISpelling"), true);
    f.settings->setValue(QStringLiteral("AISettings.useAIGrammar"), true);
    const QString text = QStringLiteral("The qwzx qwzx sat.");
    service.learnWord(QStringLiteral("qwzx"));

    bool fail = false;
    // Makes a check that answers with one issue of the given type. The inner lambda is a
    // coroutine, whose captures live in the lambda object and not in the coroutine's own frame, so
    // that object and "fail" must outlive the run. "fail" is read at each call, so one assignment
    // below switches both checks.
    const auto check = [&fail](WritingIssue::IssueType type) {
        return [&fail, type](QString) -> QCoro::Task<std::optional<std::vector<WritingIssue>>> {
            // No value means that the check failed, which is different from an empty list, meaning
            // that it ran and found nothing.
            if (fail)
                co_return std::nullopt;
            co_return std::vector<WritingIssue>{WritingIssue(type, WritingIssue::Range{4, 4}, QStringLiteral("qwzx"))};
        };
    };
    service.setAISpellingCheck(check(WritingIssue::IssueType::spelling));
    service.setAIGrammarCheck(check(WritingIssue::IssueType::grammar));
    const auto answered = QCoro::waitFor(service.analyze(text));
    ASSERT_EQ(answered.spellingIssues.size(), 1u);
    EXPECT_EQ(answered.spellingIssues[0].word, QStringLiteral("qwzx"));
    ASSERT_EQ(answered.grammarIssues.size(), 1u);
    EXPECT_EQ(answered.grammarIssues[0].range.location, 4);
    // The score counts the issues that the AI checks returned, one of each type.
    EXPECT_EQ(answered.editorScore, WritingAnalysisService::editorScore(1, 1, answered.documentStats));

    // With the word no longer learned, the system checker would object to "qwzx" again, so an
    // empty spelling list shows that it was not used in place of the failed check.
    service.unlearnWord(QStringLiteral("qwzx"));
    fail = true;
    const auto failed = QCoro::waitFor(service.analyze(text));
    EXPECT_TRUE(failed.spellingIssues.empty());
    EXPECT_TRUE(failed.grammarIssues.empty());
    // A failed check still ends the run: the result counts as complete and the progress reaches
    // 1.0.
    EXPECT_FALSE(failed.isPartialAnalysis);
    EXPECT_EQ(service.analysisProgress(), 1.0);
}

TEST(WritingAnalysisService, KeepsOnlyGrammarDetailsOnWholeWords)
{
    Fixture f;
    ScriptedGrammarChecker grammar;
    const QString text = QStringLiteral("They was here. The the end. Alone.");
    // The first sentence, "They was here.", is 14 long. The second starts at 15 after the space,
    // and its 12 characters end at the full stop.
    GrammarFinding first{TextRange{0, 14}, {}};
    // The detail covers "was" exactly, so it is kept. Its seven corrections are cut to the first
    // stage's limit of five suggestions.
    first.details.push_back({TextRange{5, 3}, QStringLiteral("Agreement"),
                             QStringList{"were", "a", "b", "c", "d", "e", "f"}});
    first.details.push_back({TextRange{5, 1}, std::nullopt, std::nullopt});     // too short
    first.details.push_back({TextRange{6, 2}, std::nullopt, std::nullopt});     // starts inside "was"
    first.details.push_back({TextRange{4, 2}, std::nullopt, std::nullopt});     // ends inside "was"
    GrammarFinding second{TextRange{15, 12}, {}};
    // A detail without a range of its own stands for its sentence, so the issue takes the range 15
    // to 26.
    second.details.push_back({std::nullopt, QStringLiteral("Doubled word"), std::nullopt}); // whole sentence
    grammar.findings = {first, second};
    WritingAnalysisService service(f.spelling, grammar, *f.settings);
    const auto result = QCoro::waitFor(service.analyze(text));
    // Of the five details two remain; the three whose ranges do not cover a whole word are dropped
    // without affecting the others.
    ASSERT_EQ(result.grammarIssues.size(), 2u);
    EXPECT_EQ(result.grammarIssues[0].word, QStringLiteral("was"));
    EXPECT_EQ(result.grammarIssues[0].suggestions.size(), 5);
    EXPECT_EQ(result.grammarIssues[0].description, QStringLiteral("Agreement"));
    EXPECT_EQ(result.grammarIssues[1].range, (WritingIssue::Range{15, 12}));
    EXPECT_LT(result.editorScore, 100);
}

TEST(WritingAnalysisService, StepsThroughIssuesAndWraps)
{
    Fixture f;
    WritingAnalysisService service(f.spelling, f.quiet, *f.settings);
    // Stepping before the first analysis gives no issue instead of failing.
    EXPECT_FALSE(service.nextIssue().has_value());
    EXPECT_FALSE(service.previousIssue().has_value());
    QCoro::waitFor(service.analyze(QStringLiteral("aaqz bbqz ccqz")));
    const auto all = service.lastAnalysis()->allIssues();
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(service.currentIssue()->id, all[0].id);
    // A new analysis puts the position at 0, so stepping back wraps to the last issue, 2, and the
    // step forward wraps to 0 again.
    EXPECT_EQ(service.previousIssue()->id, all[2].id);
    EXPECT_EQ(service.nextIssue()->id, all[0].id);
    // Asking for an issue by its number also makes it the current one. Numbers outside 0 to 2 give
    // nothing and leave the position alone, which is why it is still 1 below.
    EXPECT_EQ(service.issue(1)->id, all[1].id);
    EXPECT_FALSE(service.issue(-1).has_value());
    EXPECT_FALSE(service.issue(3).has_value());
    EXPECT_EQ(service.currentIssueIndex(), 1);
    service.clearAnalysis();
    EXPECT_FALSE(service.currentIssue().has_value());
    // Clearing also resets the position, so an old index cannot point past the end of a later,
    // shorter list.
    EXPECT_EQ(service.currentIssueIndex(), 0);
}
