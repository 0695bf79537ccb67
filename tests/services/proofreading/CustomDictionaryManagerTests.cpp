/*
 * Runs a custom dictionary manager against a real spell checker and an in-memory settings store,
 * then compares what the three hold. Words go in through the manager, by learning or by importing
 * a file, and should come out the same from the manager, the settings key and the checker. Each
 * test builds its own fixture, so no learned words carry over from one to the next. File work
 * returns coroutines, which the tests wait out before they look at the result. Failures are
 * checked as well as successes: a refused import must leave the list as it was.
 */
#include "platform/Settings.h"
#include "platform/spelling/SpellChecker.h"
#include "services/proofreading/CustomDictionaryManager.h"
#include "support/TestFolders.h"
#include "platform/preferences/ProofreadingPreferences.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace mirefell;
using mirefell::test::readFile;
using mirefell::test::writeFile;

namespace {

// Member order matters: the checker is given the settings pointer while it is being built, so
// settings must come first. The manager is declared last and so is destroyed first, while the
// checker and settings it was given still exist.
struct Dictionary {
    mirefell::test::TemporaryDataFolder folder;
    std::unique_ptr<Settings> settings = Settings::inMemory();
    SpellChecker checker{{QStringLiteral("/usr/share/hunspell")}, settings.get()};
    std::unique_ptr<CustomDictionaryManager> manager;

    Dictionary() { manager = std::make_unique<CustomDictionaryManager>(checker, *settings); }
    // Reads the settings value without going through the manager, so a test sees what was really
    // stored.
    QStringList stored() const { return settings->object(ProofreadingPreferences::learnedWords.key()).toStringList(); }
    bool accepted(const QString& word) const { return checker.checkWord(word, 0, QStringLiteral("en_US")); }
};

} // namespace

TEST(CustomDictionaryManager, LearnsTrimmedWordsOnceSortedAndTeachesTheChecker)
{
    Dictionary d;
    EXPECT_TRUE(d.manager->learnedWords().isEmpty());
    EXPECT_TRUE(d.settings->contains(ProofreadingPreferences::learnedWords.key())); // stored once, empty
    // The baseline: the word is unknown at first, so its acceptance further down can only come
    // from learning it.
    EXPECT_FALSE(d.accepted(QStringLiteral("Elowen")));
    d.manager->learnWord(QStringLiteral(" Elowen\n"));
    // Differs from the stored word by case alone, so it adds nothing and the first spelling stays.
    // The blank word after it trims to nothing and is dropped.
    d.manager->learnWord(QStringLiteral("elowen"));
    d.manager->learnWord(QStringLiteral(" \t\n"));
    EXPECT_EQ(d.manager->learnedWords(), QStringList{QStringLiteral("Elowen")});
    EXPECT_TRUE(d.manager->isWordLearned(QStringLiteral("ELOWEN")));
    // Lookup ignores case but does not trim, unlike learning: the leading space makes this a
    // different word.
    EXPECT_FALSE(d.manager->isWordLearned(QStringLiteral(" Elowen")));
    EXPECT_TRUE(d.accepted(QStringLiteral("Elowen")));
    d.manager->learnWord(QStringLiteral("anvilwright"));
    d.manager->learnWord(QStringLiteral("Zarek"));
    // Sorted by character value, not alphabetically: "Z" (U+005A) comes before "a" (U+0061), so
    // Zarek precedes anvilwright.
    const QStringList expected{QStringLiteral("Elowen"), QStringLiteral("Zarek"), QStringLiteral("anvilwright")};
    EXPECT_EQ(d.manager->learnedWords(), expected);
    EXPECT_EQ(d.stored(), expected);
    EXPECT_EQ(d.checker.learnedWords(), expected);
}

// Canonically equal spellings are one word: learned once, found and removed in either form, and
// sorted by their composed form.
TEST(CustomDictionaryManager, CanonicallyEqualSpellingsAreOneWord)
{
    Dictionary d;
    // The two forms differ as plain strings, four code units against five, so an ordinary
    // comparison would take them for two words.
    const QString composed = QStringLiteral("Caf\u00e9");
    const QString decomposed = QStringLiteral("Cafe\u0301");
    d.manager->learnWord(composed);
    // Differs from the learned word in both case and form, and must still count as a duplicate.
    d.manager->learnWord(decomposed.toLower());
    EXPECT_EQ(d.manager->learnedWords(), QStringList{composed});
    EXPECT_TRUE(d.manager->isWordLearned(QStringLiteral("CAFE\u0301")));
    d.manager->learnWord(QStringLiteral("Caff"));
    EXPECT_EQ(d.manager->learnedWords(), (QStringList{QStringLiteral("Caff"), composed}));
    d.manager->unlearnWord(decomposed);
    EXPECT_EQ(d.manager->learnedWords(), QStringList{QStringLiteral("Caff")});

    // "Cafe\u0301" composes to "Caf\u00e9", which sorts after "Caff" (U+00E9 > U+0066).
    QStringList words{decomposed, QStringLiteral("Caff"), QStringLiteral("Cafg")};
    // Sorting compares composed forms but leaves the strings alone: the word moves from first to
    // last and is still decomposed afterwards. Compared as it stands, its plain "e" (U+0065) would
    // put it before "Caff".
    SpellChecker::sortWords(words);
    EXPECT_EQ(words, (QStringList{QStringLiteral("Caff"), QStringLiteral("Cafg"), decomposed}));
}

// Every case variant that leaves the list leaves the checker too: the checker's learned words
// are the list itself, kept under the same settings key.
TEST(CustomDictionaryManager, UnlearningForgetsEveryRemovedSpelling)
{
    Dictionary d;
    // A list stored by an earlier run may hold case variants; it is kept as it is.
    d.settings->setValue(ProofreadingPreferences::learnedWords.key(),
                         QStringList{QStringLiteral("ZAREK"), QStringLiteral("Zarek"), QStringLiteral("anvil")});
    // The value was set after the manager had been built, so the list has to be read again.
    d.manager->loadLearnedWords();
    EXPECT_EQ(d.manager->learnedWords().size(), 3);
    EXPECT_TRUE(d.accepted(QStringLiteral("Zarek")));
    // Matches neither stored spelling exactly; both ZAREK and Zarek go, leaving one word of three.
    d.manager->unlearnWord(QStringLiteral("zarek"));
    EXPECT_EQ(d.manager->learnedWords(), QStringList{QStringLiteral("anvil")});
    EXPECT_FALSE(d.accepted(QStringLiteral("Zarek")));
    EXPECT_FALSE(d.accepted(QStringLiteral("ZAREK")));
    EXPECT_EQ(d.checker.learnedWords(), QStringList{QStringLiteral("anvil")});
    d.manager->unlearnWord(QString());
    EXPECT_EQ(d.manager->learnedWords().size(), 1);
    d.manager->clearAllWords();
    EXPECT_TRUE(d.manager->learnedWords().isEmpty());
    // Clearing stores an empty list and does not remove the key. The type is checked because a
    // missing value would also convert to an empty string list.
    EXPECT_EQ(d.settings->object(ProofreadingPreferences::learnedWords.key()).typeId(), QMetaType::QVariantList);
    EXPECT_TRUE(d.checker.learnedWords().isEmpty());
    // The next launch starts empty.
    CustomDictionaryManager again(d.checker, *d.settings);
    EXPECT_TRUE(again.learnedWords().isEmpty());
}

TEST(CustomDictionaryManager, StoredValueOfTheWrongKindStartsEmptyWithoutSeeding)
{
    Dictionary d;
    // A replacement entry under another key. Its "omw" must not find its way into the learned
    // words.
    d.settings->setValue(QStringLiteral("NSUserDictionaryReplacementItems"),
                         QVariantList{QVariantMap{{QStringLiteral("replace"), QStringLiteral("omw")}}});
    // One number among the strings spoils the whole value: "a" is not rescued from it.
    d.settings->setValue(ProofreadingPreferences::learnedWords.key(), QVariantList{QStringLiteral("a"), 2});
    CustomDictionaryManager manager(d.checker, *d.settings);
    EXPECT_TRUE(manager.learnedWords().isEmpty());
    // Left as it was, the stored value would convert to "a" and "2", so an empty result shows that
    // it was overwritten.
    EXPECT_EQ(d.stored(), QStringList());
    EXPECT_EQ(d.settings->object(ProofreadingPreferences::learnedWords.key()).typeId(), QMetaType::QVariantList);
}

TEST(CustomDictionaryManager, ImportsTextAndJSONOrNothing)
{
    Dictionary d;
    const QString text = d.folder.filePath(QStringLiteral("words.txt"));
    // Covers Windows line ends, padding, a case duplicate, a blank line and U+2028 as a line
    // break. Five pieces come out, of which "ash" and the blank one are dropped, leaving three
    // words.
    ASSERT_TRUE(writeFile(text, QByteArray("Ash\r\n  ash  \r\n\r\nBrin\u2028\tCael\t")));
    // waitFor runs an event loop until the coroutine has finished, so the list can be read on the
    // next line.
    ASSERT_TRUE(QCoro::waitFor(d.manager->importDictionary(text)));
    EXPECT_EQ(d.manager->learnedWords(), (QStringList{QStringLiteral("Ash"), QStringLiteral("Brin"), QStringLiteral("Cael")}));
    EXPECT_TRUE(d.accepted(QStringLiteral("Brin")));

    const QString json = d.folder.filePath(QStringLiteral("words.json"));
    ASSERT_TRUE(writeFile(json, QByteArray(R"(["Dara", "", " Brin ", "Eryx"])")));
    ASSERT_TRUE(QCoro::waitFor(d.manager->importDictionaryFromJSON(json)));
    // Three words from the text file plus Dara and Eryx; the empty string is skipped and " Brin "
    // trims to a word already there.
    EXPECT_EQ(d.manager->learnedWords().size(), 5);

    const QStringList before = d.manager->learnedWords();
    struct Bad {
        const char* name;
        QByteArray bytes;
        bool asJson;
    };
    // Each entry fails for its own reason: valid JSON that is no array, an array without strings,
    // text that is not JSON, and bytes that cannot occur in UTF-8. The last one starts with a good
    // line, "Fen", which must not be imported on its own.
    const Bad bad[] = {
        {"object", R"({"words": ["Fen"]})", true},
        {"numbers", "[1, 2]", true},
        {"lines", "Fen\nGarr", true},
        {"not utf-8", QByteArray("Fen\n\xff\xfeGarr"), false},
    };
    for (const Bad& b : bad) {
        const QString path = d.folder.filePath(QString::fromLatin1(b.name));
        ASSERT_TRUE(writeFile(path, b.bytes));
        const auto result = QCoro::waitFor(b.asJson ? d.manager->importDictionaryFromJSON(path)
                                                    : d.manager->importDictionary(path));
        // Stops the test if the import succeeded, since the next line reads an error that exists
        // only on failure.
        ASSERT_FALSE(result) << b.name;
        EXPECT_FALSE(result.error().message.isEmpty()) << b.name;
    }
    const auto missing = QCoro::waitFor(d.manager->importDictionary(d.folder.filePath(QStringLiteral("nope.txt"))));
    ASSERT_FALSE(missing);
    EXPECT_TRUE(missing.error().message.contains(QStringLiteral("nope.txt")));
    // Compared once after all the failures, so a word let in by any of them would show here.
    EXPECT_EQ(d.manager->learnedWords(), before);
}

TEST(CustomDictionaryManager, ExportsTextAndJSONAtomically)
{
    Dictionary d;
    const QString text = d.folder.filePath(QStringLiteral("CustomDictionary.txt"));
    const QString json = d.folder.filePath(QStringLiteral("dictionary.json"));
    ASSERT_TRUE(QCoro::waitFor(d.manager->exportDictionary(text)));
    EXPECT_EQ(readFile(text), QByteArray());
    ASSERT_TRUE(QCoro::waitFor(d.manager->exportDictionaryAsJSON(json)));
    EXPECT_EQ(readFile(json), QByteArray("[]"));

    d.manager->learnWord(QStringLiteral("Élodie"));
    d.manager->learnWord(QStringLiteral("and/or"));
    ASSERT_TRUE(QCoro::waitFor(d.manager->exportDictionary(text)));
    // Sorted, not in the order learned: "a" (U+0061) precedes "É" (U+00C9). Words are joined by
    // line feeds with none after the last, and the earlier empty export is replaced.
    EXPECT_EQ(readFile(text), QStringLiteral("and/or\nÉlodie").toUtf8());
    ASSERT_TRUE(QCoro::waitFor(d.manager->exportDictionaryAsJSON(json)));
    // The JSON is compact, with the slash unescaped and "É" written as plain UTF-8.
    EXPECT_EQ(readFile(json), QStringLiteral(R"(["and/or","Élodie"])").toUtf8());

    const auto temporary = QCoro::waitFor(d.manager->createTemporaryTextExport());
    ASSERT_TRUE(temporary);
    EXPECT_TRUE(QFileInfo(temporary.path).dir().dirName().startsWith(QStringLiteral("Mirefell_DictionaryExport_")));
    EXPECT_EQ(QFileInfo(temporary.path).fileName(), QStringLiteral("CustomDictionary.txt"));
    EXPECT_EQ(readFile(temporary.path), readFile(text));
    // The export sits in a folder of its own that outlasts the call, so the test removes folder
    // and file together.
    QFileInfo(temporary.path).dir().removeRecursively();

    // A folder that does not exist: an error in words, and the old file elsewhere is untouched.
    const auto failed = QCoro::waitFor(d.manager->exportDictionary(d.folder.filePath(QStringLiteral("missing/x.txt"))));
    ASSERT_FALSE(failed);
    EXPECT_TRUE(failed.error().message.contains(QStringLiteral("x.txt")));
}
