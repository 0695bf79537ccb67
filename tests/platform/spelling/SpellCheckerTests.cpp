/*
 * Checks spelling against real Hunspell dictionaries and small ones written to temporary folders.
 * Each test builds its own checker over a settings object, which is also where learned words are
 * kept; ignored words belong to a document tag instead. The calls fall into two groups: those that
 * check in one language, given or chosen with setLanguage, and the "spelling languages" calls,
 * which for an English checker combine the American and British dictionaries. The later tests
 * cover missing and broken dictionaries, use from several threads, and the helper that recognises
 * swapped neighbours.
 */
#include "platform/Settings.h"
#include "platform/spelling/SpellChecker.h"
#include "support/TestFolders.h"
#include "platform/preferences/ProofreadingPreferences.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QtConcurrent>

#include <gtest/gtest.h>

using mirefell::Settings;
using mirefell::ProofreadingPreferences;
using mirefell::SpellChecker;
using mirefell::TextRange;

namespace {

// The tests that use this folder need the en_US and en_GB dictionaries installed there.
const QStringList systemFolders{QStringLiteral("/usr/share/hunspell")};

// Turns ranges back into their words, so a failed comparison shows words and not offsets.
QStringList wordsAt(const QString& text, const std::vector<TextRange>& ranges)
{
    QStringList words;
    for (const TextRange& r : ranges)
        words << text.mid(r.location, r.length);
    return words;
}

} // namespace

TEST(SpellChecker, InstalledLanguagesAndChoosingOne)
{
    // The checker gets a plain pointer to the settings. They are declared first so that they are
    // destroyed last and outlive it, and the same order is kept in the other tests.
    auto settings = Settings::inMemory();
    SpellChecker checker(systemFolders, settings.get());
    const QStringList languages = checker.availableLanguages();
    EXPECT_TRUE(languages.contains(QStringLiteral("en_US")));
    EXPECT_TRUE(languages.contains(QStringLiteral("en_GB")));
    // Which language a new checker starts with depends on the machine, so the test asks only that
    // it is an installed one.
    EXPECT_TRUE(languages.contains(checker.language()));
    // An unknown language is refused with false, which lets a caller tell that nothing was chosen.
    EXPECT_FALSE(checker.setLanguage(QStringLiteral("xx_YY")));
    EXPECT_TRUE(checker.setLanguage(QStringLiteral("en_GB")));
    EXPECT_EQ(checker.language(), QStringLiteral("en_GB"));
    // No language is passed, so this shows that the choice took effect: en_US rejects "colour".
    EXPECT_TRUE(checker.checkWord(QStringLiteral("colour")));
    EXPECT_TRUE(checker.preload(QStringLiteral("en_US")));
    EXPECT_TRUE(checker.lastError().isEmpty());
}

TEST(SpellChecker, ChecksSingleWordsInEachLanguage)
{
    auto settings = Settings::inMemory();
    SpellChecker checker(systemFolders, settings.get());
    struct Case {
        const char16_t* word;
        const char* language;
        bool right;
    };
    // The typographic apostrophe U+2019 counts like the plain one, but a stray one at the end, as
    // in "dont'", does not rescue a word. Anything with a digit in it, such as "3rd" or "B12", and
    // bare punctuation are accepted here.
    const Case cases[] = {
        {u"receive", "en_US", true},  {u"recieve", "en_US", false}, {u"color", "en_US", true},
        {u"colour", "en_US", false},  {u"colour", "en_GB", true},   {u"The", "en_US", true},
        {u"don't", "en_US", true},    {u"don\u2019t", "en_US", true}, {u"dont'", "en_US", false},
        {u"1984", "en_US", true},     {u"3rd", "en_US", true},      {u"B12", "en_US", true},
        {u"--", "en_US", true},       {u"NASA", "en_US", true},     {u"teh", "en_GB", false},
    };
    for (const Case& c : cases) {
        const QString word = QString::fromUtf16(c.word);
        // The language given in the call decides, whatever the checker's own language is. That is
        // how "colour" can be wrong in one row and right in the next.
        EXPECT_EQ(checker.checkWord(word, 0, QString::fromLatin1(c.language)), c.right)
            << word.toStdString() << " " << c.language;
    }
}

// The search starts at the offset, skips the rest of a word it starts in, and passes over
// numbers and web or mail addresses.
TEST(SpellChecker, FindsTheNextMisspellingFromAnOffset)
{
    auto settings = Settings::inMemory();
    SpellChecker checker(systemFolders, settings.get());
    // The em dashes must separate words, or "teh" would not be found on its own. "exmaple" is
    // misspelled in both addresses, so either would turn up as the third result if addresses were
    // checked.
    const QString text = QStringLiteral("The quick brwn fox\njumpd over\u2014see www.exmaple.com or "
                                        "ann@exmaple.org, 42nd street\u2014teh end.");
    const QString en = QStringLiteral("en_US");
    const TextRange first = checker.checkSpelling(text, 0, 0, en);
    EXPECT_EQ(text.mid(first.location, first.length), QStringLiteral("brwn"));
    // Going on from the end of the last find is how a caller walks through a text.
    const TextRange second = checker.checkSpelling(text, first.end(), 0, en);
    EXPECT_EQ(text.mid(second.location, second.length), QStringLiteral("jumpd"));
    // Starting inside "brwn" skips it.
    const TextRange fromInside = checker.checkSpelling(text, first.location + 2, 0, en);
    // "brwn" covers offsets 10 to 13 and the search starts at 12. Without the skip, the rest "wn"
    // would be checked as a word of its own.
    EXPECT_EQ(fromInside.location, second.location);
    const TextRange third = checker.checkSpelling(text, second.end(), 0, en);
    EXPECT_EQ(text.mid(third.location, third.length), QStringLiteral("teh"));
    EXPECT_EQ(checker.checkSpelling(text, third.end(), 0, en).location, SpellChecker::notFound);
    // An offset beyond the end is allowed and finds nothing, as does an empty text.
    EXPECT_EQ(checker.checkSpelling(text, int(text.size()) + 5, 0, en).location, SpellChecker::notFound);
    EXPECT_EQ(checker.checkSpelling(QString(), 0, 0, en).location, SpellChecker::notFound);
}

TEST(SpellChecker, ListsMisspellingsThatStartInARangeUpToACount)
{
    auto settings = Settings::inMemory();
    SpellChecker checker(systemFolders, settings.get());
    // Long enough to cross several of the word finder's windows.
    QString text;
    // Misspellings stand at word 7, 107, 207 and so on up to 2907, which makes 30 in about 15,000
    // characters. The changing last letter gives several different wrong words.
    for (int i = 0; i < 3000; ++i)
        text += (i % 100 == 7) ? QStringLiteral("wrng%1 ").arg(QChar(u'a' + i % 26)) : QStringLiteral("word ");
    const QString en = QStringLiteral("en_US");
    // A count of -1 sets no limit. Each range must still match a whole wrong word, so one cut in
    // two or shifted at a window's edge would show here.
    const auto all = checker.misspelledRanges(text, TextRange{0, int(text.size())}, 0, -1, en);
    ASSERT_EQ(all.size(), 30u);
    for (const TextRange& r : all)
        EXPECT_TRUE(text.mid(r.location, r.length).startsWith(QStringLiteral("wrng")));
    // With a limit the search ends at the fourth find, although 30 are there.
    EXPECT_EQ(checker.misspelledRanges(text, TextRange{0, int(text.size())}, 0, 4, en).size(), 4u);
    // A word starting inside the range counts even when it runs past its end.
    const auto one = checker.misspelledRanges(text, TextRange{all[3].location, 1}, 0, -1, en);
    ASSERT_EQ(one.size(), 1u);
    // The range asked for is one character long, but the answer covers the whole word, equal to
    // the one from the full pass.
    EXPECT_EQ(one[0], all[3]);
    EXPECT_TRUE(checker.misspelledRanges(text, TextRange{0, 0}, 0, -1, en).empty());
}

TEST(SpellChecker, GuessesBestFirst)
{
    auto settings = Settings::inMemory();
    SpellChecker checker(systemFolders, settings.get());
    // value(0) gives an empty string for an empty list, so a missing guess fails the comparison
    // and does not crash.
    EXPECT_EQ(checker.guesses(QStringLiteral("recieve"), QStringLiteral("en_US")).value(0), QStringLiteral("receive"));
    EXPECT_TRUE(checker.guesses(QStringLiteral("colour"), QStringLiteral("en_US")).contains(QStringLiteral("color")));
    // A word of 200 letters gets no guesses, and neither does an empty one.
    EXPECT_TRUE(checker.guesses(QString(200, u'q')).isEmpty());
    EXPECT_TRUE(checker.guesses(QString()).isEmpty());
}

TEST(SpellChecker, LearnedWordsAreKeptInTheSettingsSortedAndFollowCapitals)
{
    mirefell::test::TemporaryDataFolder folder;
    const QString path = folder.filePath(QStringLiteral("settings.json"));
    const QString en = QStringLiteral("en_US");
    {
        // Two Settings objects use the same file one after the other. The inner scope ends the
        // first checker and its settings before the second pair reads the file.
        Settings settings(path);
        SpellChecker checker(systemFolders, &settings);
        QSignalSpy changed(&checker, &SpellChecker::learnedWordsChanged);
        EXPECT_FALSE(checker.checkWord(QStringLiteral("Elowen"), 0, en));
        checker.learnWord(QStringLiteral("Elowen"));
        checker.learnWord(QStringLiteral("anvilwright"));
        checker.learnWord(QStringLiteral("Elowen"));
        checker.learnWord(QStringLiteral("  "));
        // Four calls but two signals: learning a word again and learning blank text change
        // nothing, so they are not announced.
        EXPECT_EQ(changed.count(), 2);
        EXPECT_TRUE(checker.hasLearnedWord(QStringLiteral("Elowen")));
        // The lookup of learned words is exact, unlike checkWord, which also accepts other capital
        // forms.
        EXPECT_FALSE(checker.hasLearnedWord(QStringLiteral("elowen")));
        // A capitalised word also accepts its upper-case form; a small-letter word both others.
        EXPECT_TRUE(checker.checkWord(QStringLiteral("Elowen"), 0, en));
        EXPECT_TRUE(checker.checkWord(QStringLiteral("ELOWEN"), 0, en));
        // The capital in a learned name is binding, so the small-letter form stays wrong. The
        // reverse is looser: "anvilwright" also allows "Anvilwright" and "ANVILWRIGHT", but not a
        // capital in the middle.
        EXPECT_FALSE(checker.checkWord(QStringLiteral("elowen"), 0, en));
        EXPECT_TRUE(checker.checkWord(QStringLiteral("Anvilwright"), 0, en));
        EXPECT_TRUE(checker.checkWord(QStringLiteral("ANVILWRIGHT"), 0, en));
        EXPECT_FALSE(checker.checkWord(QStringLiteral("AnvilWright"), 0, en));
        const QString text = QStringLiteral("Elowen met the anvilwright.");
        EXPECT_EQ(checker.checkSpelling(text, 0, 0, en).location, SpellChecker::notFound);
        // The learned words must be on disk before the block ends, since the second block starts
        // from the file alone.
        ASSERT_TRUE(settings.sync());
    }
    {
        Settings settings(path);
        // "Elowen" is stored once although it was learned twice. A capital E comes before a small
        // a by character code; an order that ignored case would put the two the other way round.
        EXPECT_EQ(settings.object(ProofreadingPreferences::learnedWords.key()).toStringList(),
                  (QStringList{QStringLiteral("Elowen"), QStringLiteral("anvilwright")}));
        SpellChecker checker(systemFolders, &settings);
        EXPECT_TRUE(checker.checkWord(QStringLiteral("Elowen"), 0, en));
        checker.unlearnWord(QStringLiteral("elowen")); // another spelling: nothing happens
        EXPECT_TRUE(checker.checkWord(QStringLiteral("Elowen"), 0, en));
        checker.unlearnWord(QStringLiteral("Elowen"));
        // Unlearning takes back the derived upper-case form together with the word.
        EXPECT_FALSE(checker.checkWord(QStringLiteral("ELOWEN"), 0, en));
        EXPECT_EQ(checker.learnedWords(), QStringList{QStringLiteral("anvilwright")});
        // The setting is updated along with the checker's own list, so the two agree without a
        // call to sync.
        EXPECT_EQ(settings.object(ProofreadingPreferences::learnedWords.key()).toStringList(),
                  QStringList{QStringLiteral("anvilwright")});
    }
}

// The custom dictionary writes the same key; the checker follows it, and treats a value that
// is not a list of strings as no learned words.
TEST(SpellChecker, FollowsChangesOfTheSettingsKey)
{
    auto settings = Settings::inMemory();
    SpellChecker checker(systemFolders, settings.get());
    QSignalSpy changed(&checker, &SpellChecker::learnedWordsChanged);
    // The key is written past the checker, which has to notice the change, announce it and accept
    // the word at once.
    settings->setValue(ProofreadingPreferences::learnedWords.key(), QStringList{QStringLiteral("Zarek")});
    EXPECT_EQ(changed.count(), 1);
    EXPECT_TRUE(checker.checkWord(QStringLiteral("Zarek"), 0, QStringLiteral("en_US")));
    // The number 3 spoils the whole value: "Zarek" is dropped too, not just the bad element. The
    // list goes from one word to none, so a second signal is due.
    settings->setValue(ProofreadingPreferences::learnedWords.key(), QVariantList{QStringLiteral("Zarek"), 3});
    EXPECT_EQ(changed.count(), 2);
    EXPECT_FALSE(checker.checkWord(QStringLiteral("Zarek"), 0, QStringLiteral("en_US")));
    EXPECT_TRUE(checker.learnedWords().isEmpty());
}

TEST(SpellChecker, IgnoredWordsLastForTheirDocumentOnly)
{
    auto settings = Settings::inMemory();
    SpellChecker checker(systemFolders, settings.get());
    const QString en = QStringLiteral("en_US");
    const int tag = SpellChecker::uniqueSpellDocumentTag();
    const int other = SpellChecker::uniqueSpellDocumentTag();
    // Tags handed out differ from 0, which the calls use when no document is meant. Otherwise
    // words ignored in one document would be accepted in checks that belong to none.
    EXPECT_NE(tag, 0);
    EXPECT_NE(tag, other);
    checker.ignoreWord(QStringLiteral("brinmoor"), tag);
    // Ignored words follow the same rule for capitals as learned ones: "brinmoor" also lets
    // "Brinmoor" pass.
    EXPECT_TRUE(checker.checkWord(QStringLiteral("Brinmoor"), tag, en));
    EXPECT_FALSE(checker.checkWord(QStringLiteral("brinmoor"), other, en));
    EXPECT_FALSE(checker.checkWord(QStringLiteral("brinmoor"), 0, en));
    EXPECT_EQ(checker.checkSpelling(QStringLiteral("to brinmoor"), 0, tag, en).location, SpellChecker::notFound);
    // Ignoring a word must not store it among the learned words.
    EXPECT_TRUE(checker.learnedWords().isEmpty());
    EXPECT_EQ(checker.ignoredWords(tag), QStringList{QStringLiteral("brinmoor")});
    // Closing the document forgets its ignored words, so the same tag rejects the word again.
    checker.closeSpellDocument(tag);
    EXPECT_FALSE(checker.checkWord(QStringLiteral("brinmoor"), tag, en));
}

// With an English checker the author's text is checked in American and British English at
// once: a word is misspelled only when both reject it, and the guesses of both are offered,
// the checker's own language first.
TEST(SpellChecker, EnglishTextIsCheckedInEverySpellingLanguage)
{
    auto settings = Settings::inMemory();
    SpellChecker checker(systemFolders, settings.get());
    ASSERT_TRUE(checker.setLanguage(QStringLiteral("en_US")));
    EXPECT_EQ(checker.spellingLanguages(), (QStringList{QStringLiteral("en_US"), QStringLiteral("en_GB")}));
    EXPECT_TRUE(checker.preload());
    struct Case {
        const char16_t* word;
        bool right;
    };
    // "colour" and "realise" pass through the British dictionary and "color" through the American
    // one, while "recieve" and "teh" fail in both.
    const Case cases[] = {{u"colour", true}, {u"color", true}, {u"grey", true},   {u"realise", true},
                          {u"Colour", true}, {u"recieve", false}, {u"teh", false}, {u"1984", true}};
    for (const Case& c : cases)
        EXPECT_EQ(checker.checkWordInSpellingLanguages(QString::fromUtf16(c.word)), c.right)
            << QString::fromUtf16(c.word).toStdString();

    const QString text = QStringLiteral("The grey colour of the harbour; recieve teh color.");
    // Only the words wrong in both languages are left. The same text checked in en_US alone,
    // below, also yields "grey", "colour" and "harbour".
    EXPECT_EQ(wordsAt(text, checker.misspelledRangesInSpellingLanguages(text, {0, int(text.size())})),
              (QStringList{QStringLiteral("recieve"), QStringLiteral("teh")}));
    // The limit applies to the combined result, after words accepted by one of the languages have
    // dropped out.
    EXPECT_EQ(checker.misspelledRangesInSpellingLanguages(text, {0, int(text.size())}, 0, 1).size(), 1u);
    // The checker's own calls keep to one language.
    EXPECT_EQ(wordsAt(text, checker.misspelledRanges(text, {0, int(text.size())})),
              (QStringList{QStringLiteral("grey"), QStringLiteral("colour"), QStringLiteral("harbour"),
                           QStringLiteral("recieve"), QStringLiteral("teh")}));

    const QStringList guesses = checker.spellingGuesses(QStringLiteral("recieve"));
    EXPECT_EQ(guesses.value(0), QStringLiteral("receive"));
    // Both dictionaries may offer "receive", but the merged list must hold it once.
    EXPECT_EQ(guesses.count(QStringLiteral("receive")), 1);
    // Each language's best guesses lead, the checker's own first: "colur" offers American
    // "color" and British "colour" among its first few.
    const QStringList us = checker.guesses(QStringLiteral("colur"), QStringLiteral("en_US"));
    const QStringList gb = checker.guesses(QStringLiteral("colur"), QStringLiteral("en_GB"));
    const QStringList colour = checker.spellingGuesses(QStringLiteral("colur"));
    EXPECT_EQ(colour.value(0), us.value(0));
    // Both spellings must come within the first five. Simply putting one language's full list
    // after the other could push the second language's best guess out of that range.
    EXPECT_TRUE(colour.mid(0, 5).contains(QStringLiteral("color"))) << colour.join(u',').toStdString();
    EXPECT_TRUE(colour.mid(0, 5).contains(QStringLiteral("colour"))) << colour.join(u',').toStdString();
    // A set drops repeats, so equal sizes mean the merged list has none. The loop after it checks
    // that no guess of either language was lost.
    EXPECT_EQ(colour.size(), QSet<QString>(colour.begin(), colour.end()).size());
    for (const QString& guess : us + gb)
        EXPECT_TRUE(colour.contains(guess)) << guess.toStdString();
    // "colour" is right in one of the languages, so there is nothing to correct, although guesses
    // for en_US alone does offer "color" for it.
    EXPECT_TRUE(checker.spellingGuesses(QStringLiteral("colour")).isEmpty());
    // Learned and ignored words are accepted as in every check.
    checker.ignoreWord(QStringLiteral("teh"), 0);
    // The word was ignored under tag 0, so checks that name no document accept it, and no guesses
    // are offered for it either.
    EXPECT_TRUE(checker.checkWordInSpellingLanguages(QStringLiteral("teh")));
    EXPECT_TRUE(checker.spellingGuesses(QStringLiteral("teh")).isEmpty());

    // A British checker leads with its own guesses.
    ASSERT_TRUE(checker.setLanguage(QStringLiteral("en_GB")));
    // The order of the languages stays the same when the checker turns British. Only the order of
    // the guesses follows its own language.
    EXPECT_EQ(checker.spellingLanguages(), (QStringList{QStringLiteral("en_US"), QStringLiteral("en_GB")}));
    EXPECT_EQ(checker.spellingGuesses(QStringLiteral("colur")).value(0), gb.value(0));
}

// Only the English dictionaries that are installed count; a checker of another language checks
// in that language alone.
TEST(SpellChecker, SpellingLanguagesFollowTheInstalledDictionaries)
{
    mirefell::test::TemporaryDataFolder folder;
    const QString british = folder.filePath(QStringLiteral("british"));
    const QString other = folder.filePath(QStringLiteral("other"));
    ASSERT_TRUE(QDir().mkpath(british));
    ASSERT_TRUE(QDir().mkpath(other));
    // A Hunspell dictionary is a pair of files, affix rules and word list, and both must be
    // copied. Leaving en_US out makes British the only English dictionary in this folder.
    for (const char* ext : {".aff", ".dic"})
        ASSERT_TRUE(QFile::copy(QStringLiteral("/usr/share/hunspell/en_GB") + QLatin1String(ext),
                                british + QStringLiteral("/en_GB") + QLatin1String(ext)));
    ASSERT_TRUE(mirefell::test::writeFile(other + QStringLiteral("/yy_YY.aff"), QByteArray("SET UTF-8\n")));
    // The first line of a word list gives the number of words that follow, here two.
    ASSERT_TRUE(mirefell::test::writeFile(other + QStringLiteral("/yy_YY.dic"), QByteArray("2\napple\npear\n")));
    auto settings = Settings::inMemory();

    SpellChecker onlyBritish({british}, settings.get());
    EXPECT_EQ(onlyBritish.spellingLanguages(), QStringList{QStringLiteral("en_GB")});
    EXPECT_TRUE(onlyBritish.checkWordInSpellingLanguages(QStringLiteral("colour")));
    // With no American dictionary to accept it, "color" is now wrong.
    EXPECT_FALSE(onlyBritish.checkWordInSpellingLanguages(QStringLiteral("color")));

    // The installed dictionary is not an English one, so the pairing of languages does not apply
    // and only its own two words are known.
    SpellChecker foreign({other}, settings.get());
    EXPECT_EQ(foreign.spellingLanguages(), QStringList{QStringLiteral("yy_YY")});
    EXPECT_TRUE(foreign.checkWordInSpellingLanguages(QStringLiteral("pear")));
    EXPECT_FALSE(foreign.checkWordInSpellingLanguages(QStringLiteral("colour")));

    // A folder that does not exist gives no languages. Words then pass unmarked, since there is
    // nothing to judge them by, while preload reports false.
    SpellChecker none({folder.filePath(QStringLiteral("missing"))}, settings.get());
    EXPECT_TRUE(none.spellingLanguages().isEmpty());
    EXPECT_TRUE(none.checkWordInSpellingLanguages(QStringLiteral("qwzx")));
    EXPECT_FALSE(none.preload());
}

// A dictionary that cannot be read is reported in the author's words and marks nothing.
TEST(SpellChecker, BrokenDictionaryIsReportedAndAcceptsEverything)
{
    mirefell::test::TemporaryDataFolder folder;
    const QString dir = folder.filePath(QStringLiteral("dicts"));
    ASSERT_TRUE(QDir().mkpath(dir));
    ASSERT_TRUE(mirefell::test::writeFile(dir + QStringLiteral("/xx_XX.aff"), QByteArray("SET UTF-8\n")));
    // The length is passed because the bytes contain a zero, where a plain C string would end.
    ASSERT_TRUE(mirefell::test::writeFile(dir + QStringLiteral("/xx_XX.dic"), QByteArray("\x89PNG garbage\x00\xff", 15)));
    ASSERT_TRUE(mirefell::test::writeFile(dir + QStringLiteral("/yy_YY.aff"), QByteArray("SET UTF-8\n")));
    ASSERT_TRUE(mirefell::test::writeFile(dir + QStringLiteral("/yy_YY.dic"), QByteArray("2\napple\npear\n")));
    auto settings = Settings::inMemory();
    SpellChecker checker({dir}, settings.get());
    // Languages are listed without judging the content of their files, so the unreadable one
    // appears too and its failure shows only on use.
    EXPECT_EQ(checker.availableLanguages(), (QStringList{QStringLiteral("xx_XX"), QStringLiteral("yy_YY")}));
    QSignalSpy failed(&checker, &SpellChecker::dictionaryFailed);
    // The signal spy is in place before this first use, since this is the call that tries to read
    // the broken files.
    EXPECT_FALSE(checker.preload(QStringLiteral("xx_XX")));
    EXPECT_TRUE(checker.checkWord(QStringLiteral("qwzx"), 0, QStringLiteral("xx_XX")));
    EXPECT_EQ(checker.checkSpelling(QStringLiteral("qwzx vbnm"), 0, 0, QStringLiteral("xx_XX")).location,
              SpellChecker::notFound);
    // The dictionary has been used three times by now, but the failure is announced once, so a
    // long text does not repeat the message word by word.
    EXPECT_EQ(failed.count(), 1);
    EXPECT_EQ(checker.lastError(), QString::fromUtf8("The spelling dictionary \u201cxx_XX\u201d could not be read."));
    // A small sound dictionary beside it works.
    EXPECT_TRUE(checker.checkWord(QStringLiteral("pear"), 0, QStringLiteral("yy_YY")));
    // One failed dictionary must not switch off checking in the others, so a wrong word is still
    // marked here.
    EXPECT_FALSE(checker.checkWord(QStringLiteral("plum"), 0, QStringLiteral("yy_YY")));
}

// Workers check while the GUI thread learns and ignores words: every worker sees the same
// misspellings as a single pass, apart from the words being learned.
TEST(SpellChecker, CanBeUsedFromSeveralThreadsAtOnce)
{
    auto settings = Settings::inMemory();
    SpellChecker checker(systemFolders, settings.get());
    QString text;
    for (int i = 0; i < 2000; ++i)
        text += QStringLiteral("The smiht walked hoem through the snow. ");
    const QString en = QStringLiteral("en_US");
    // A single pass before any thread starts sets the measure. Each of the 2000 sentences has two
    // wrong words, "smiht" and "hoem", hence 4000 ranges.
    const auto expected = checker.misspelledRanges(text, TextRange{0, int(text.size())}, 0, -1, en);
    ASSERT_EQ(expected.size(), 4000u);
    QList<int> runs{0, 1, 2, 3, 4, 5};
    // The function holds references to the checker, the text and the expected ranges, so these
    // must stay alive until the workers have finished.
    auto future = QtConcurrent::mapped(runs, [&](int) {
        return checker.misspelledRanges(text, TextRange{0, int(text.size())}, 0, -1, en) == expected;
    });
    // None of the words learned or ignored here occurs in the text, so the expected result stays
    // valid while the shared word lists change under the workers.
    for (int i = 0; i < 50; ++i) {
        checker.learnWord(QStringLiteral("Kestrelwyn%1").arg(i));
        checker.ignoreWord(QStringLiteral("Morrowgate%1").arg(i), 7);
        EXPECT_FALSE(checker.checkWord(QStringLiteral("smiht"), 0, en));
    }
    // The wait comes before the results are read and before the locals that the workers use go out
    // of scope.
    future.waitForFinished();
    for (bool same : future.results())
        EXPECT_TRUE(same);
    // No learned word may be lost while the checks run beside it.
    EXPECT_EQ(checker.learnedWords().size(), 50);
}

// Two neighbouring characters traded places, counted as the author sees characters: a letter
// written with a separate accent moves as one.
TEST(SpellChecker, AnAdjacentSwapIsCountedInCharacters)
{
    // A swap needs exactly two neighbours exchanged: equal words do not count, nor does "abc" to
    // "cba", where the outer letters trade places. In the last row the accent moves from e to c,
    // which changes both characters. Its guess is written as two literals because a hex escape
    // would otherwise take the following e as another digit.
    const struct {
        const char* word;
        const char* guess;
        bool swap;
    } rows[] = {
        {"teh", "the", true},
        {"the", "the", false},
        {"abc", "cba", false},
        {"e\xCC\x81r", "re\xCC\x81", true},    // é (e + U+0301) and r
        {"ce\xCC\x81", "c\xCC\x81" "e", false}, // the accent alone moved: not a swap of characters
    };
    for (const auto& row : rows)
        EXPECT_EQ(mirefell::isAdjacentSwap(QString::fromUtf8(row.word), QString::fromUtf8(row.guess)), row.swap)
            << row.word << " / " << row.guess;
}
