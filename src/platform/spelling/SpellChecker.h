#pragma once

// The application's spell checker: Hunspell with the installed dictionaries, the author's
// learned words and words ignored for one document's session.
//
// Every operation may be called from any thread. Each language has one Hunspell object behind
// a lock that is held for one word at a time, so a worker checking a whole book never keeps the
// GUI thread waiting longer than one word. Hunspell's verdicts are cached per language, so a
// word already seen costs a hash lookup. A dictionary is read on its first use (about a tenth of
// a second); call preload() from a worker at start-up to keep that off the GUI thread.
//
// The author's text is checked in the spelling languages: "en_US" and "en_GB" when the checker's
// language is English, else the checker's language alone. A word is misspelled only when every
// one of them rejects it, so a British or an American spelling is never marked.
//
// Learned words are kept under the settings key "Lorvane.CustomDictionary.LearnedWords" as a
// sorted array of strings, shared with the custom dictionary; a change of that key by anyone
// is picked up at once.

#include "platform/text/AttributedString.h"

#include <QHash>
#include <QObject>
#include <QReadWriteLock>
#include <QSet>
#include <QString>
#include <QStringList>

#include <map>
#include <memory>
#include <vector>

namespace mirefell {

class Settings;

class SpellChecker : public QObject {
    Q_OBJECT
public:
    // The location of a range that found nothing.
    static constexpr int notFound = -1;

    // One checker for the application: the standard settings and the system's dictionaries.
    static SpellChecker& shared();
    // Where dictionaries are looked for: $MIREFELL_HUNSPELL_PATH (colon-separated) when set,
    // then /usr/share/hunspell.
    static QStringList defaultDictionaryFolders();

    // `settings` must outlive the checker; null keeps learned words in memory only.
    explicit SpellChecker(QStringList dictionaryFolders, Settings* settings,
                          QObject* parent = nullptr);
    ~SpellChecker() override;

    // The languages with an .aff and a .dic file in the folders ("en_GB", "en_US"), sorted.
    QStringList availableLanguages() const;
    // The language used when a call names none: the system locale's when installed, else
    // en_US, else the first installed one; empty when no dictionary is installed.
    QString language() const;
    // False (and nothing changes) for a language that is not installed.
    bool setLanguage(const QString& language);

    // The languages the author's text is checked in: the installed ones of "en_US" and "en_GB"
    // when the current language begins with "en", otherwise the current language alone.
    QStringList spellingLanguages() const;

    // Reads the dictionary of `language` now (every spelling language when empty). True when
    // it (all of them) loaded.
    bool preload(const QString& language = {});
    // Why the last dictionary that failed to load did so, in the author's words; empty if none.
    QString lastError() const;

    // True when `word` (one word, no surrounding spaces) is spelled right, learned, ignored in
    // the document, or not a word to check (no letters, or digits inside). A language whose
    // dictionary cannot be read accepts every word, so a broken file never marks a book red.
    bool checkWord(const QString& word, int documentTag = 0, const QString& language = {}) const;

    // The range of the first misspelled word that starts at or after `startingAt`; a start
    // inside a word skips the rest of that word. Location notFound when there is none.
    TextRange checkSpelling(const QString& text, int startingAt, int documentTag = 0,
                            const QString& language = {}) const;
    // Every misspelled word that starts inside `range`, in order; at most `maxCount` (all when
    // negative).
    std::vector<TextRange> misspelledRanges(const QString& text, TextRange range, int documentTag = 0,
                                            int maxCount = -1, const QString& language = {}) const;

    // The same over the spelling languages: a word is accepted when any of them accepts it, and
    // misspelled only when every one rejects it.
    bool checkWordInSpellingLanguages(const QString& word, int documentTag = 0) const;
    std::vector<TextRange> misspelledRangesInSpellingLanguages(const QString& text, TextRange range,
                                                               int documentTag = 0, int maxCount = -1) const;

    // Replacements for a misspelled word, best first; empty for a word spelled right or one too
    // long to guess for. Guessing takes milliseconds: keep it off the GUI thread in bulk.
    QStringList guesses(const QString& word, const QString& language = {}) const;
    // Replacements over the spelling languages, which all reject the word: each language's
    // guesses in their order, taken rank by rank with the current language first at each rank,
    // without repeats. Empty when any spelling language accepts the word.
    QStringList spellingGuesses(const QString& word) const;

    // Learned words are accepted in every document and kept in the settings. A word learned
    // in small letters also accepts its capitalised and upper-case forms; a capitalised one its
    // upper-case form.
    void learnWord(const QString& word);
    // Forgets exactly this spelling.
    void unlearnWord(const QString& word);
    bool hasLearnedWord(const QString& word) const;
    QStringList learnedWords() const;
    // True when the author's own lists accept `word`: learned, or ignored in the document.
    bool isLearnedOrIgnored(const QString& word, int documentTag = 0) const { return isAccepted(word, documentTag); }

    // Words ignored until the document's session closes; tag 0 is the shared session.
    void ignoreWord(const QString& word, int documentTag);
    QStringList ignoredWords(int documentTag) const;
    void closeSpellDocument(int documentTag);
    // A tag no other document of this process uses (never 0).
    static int uniqueSpellDocumentTag();

    // Puts `words` in the order the learned-words list is kept: by the Unicode scalar values of
    // each word's canonical (composed) form, so every capital ASCII letter sorts before every
    // small one and canonically equal spellings sort alike.
    static void sortWords(QStringList& words);

signals:
    // Emitted on the thread that made the change: re-check what is on screen.
    void learnedWordsChanged();
    void ignoredWordsChanged(int documentTag);
    void dictionaryFailed(const QString& language, const QString& message);

private:
    struct Engine;
    std::shared_ptr<Engine> engine(const QString& language) const;
    QString resolvedLanguage(const QString& language) const;
    bool isAccepted(const QString& word, int documentTag) const;
    bool checkToken(Engine& engine, const QString& word) const;
    std::vector<std::shared_ptr<Engine>> spellingEngines() const;
    // Accepted when no engine is given or any engine accepts the word.
    bool acceptedByAny(const std::vector<std::shared_ptr<Engine>>& engines, const QString& word) const;
    int scan(const QString& text, int from, int to, int documentTag,
             const std::vector<std::shared_ptr<Engine>>& engines, int maxCount,
             std::vector<TextRange>* out) const;
    void reloadLearnedWords();
    void storeLearnedWords(const QStringList& words);

    QStringList m_folders;
    Settings* m_settings = nullptr;

    mutable QReadWriteLock m_lock; // guards everything below
    QString m_language;
    QStringList m_languages;
    struct WordSet {
        QSet<QString> exact;
        QSet<QString> upper; // upper-case forms of the words
        bool matches(const QString& word) const;
        void rebuildUpper();
    };
    WordSet m_learned;
    std::map<int, WordSet> m_ignored;
    mutable std::map<QString, std::shared_ptr<Engine>> m_engines;
    mutable QString m_lastError;
};

// Whether `guess` is `word` with exactly one pair of neighbouring letters swapped ("teh" and
// "the"): the slip a checker's guess mends with most confidence.
bool isAdjacentSwap(const QString& word, const QString& guess);

} // namespace mirefell
