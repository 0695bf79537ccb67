/*
 * Checks words against Hunspell dictionaries and keeps the learned and ignored words that override
 * them. The constructor only lists the .aff and .dic pairs; engine() loads a dictionary when its
 * language is first needed, and a language without a usable dictionary accepts every word.
 * Single-word checks and scans of a text both end in checkToken, which caches verdicts per
 * language. m_lock guards the chosen language and the word lists, while each engine has one mutex
 * for checking and another for guessing. Learned words are saved to the settings; ignored words
 * stay in memory under their document's tag.
 */
#include "platform/spelling/SpellChecker.h"

#include "platform/Settings.h"
#include "platform/preferences/ProofreadingPreferences.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QMutex>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTextBoundaryFinder>

#include <hunspell/hunspell.hxx>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <optional>

namespace mirefell {


namespace {

// Hunspell gives up on longer words, and guessing for them takes very long.
constexpr int longestWord = 100;
constexpr int longestGuessedWord = 64;
// Verdicts kept per language before the cache starts over (a novel uses some 20,000 words).
constexpr int cacheLimit = 200000;
// Texts are split for the word finder in windows of about this many code units.
constexpr int windowSize = 8192;

// Both the straight and the curly apostrophe count, so a scan starting inside "don't" skips the
// whole rest of it, not just up to the apostrophe.
bool isWordCharacter(QChar c)
{
    return c.isLetterOrNumber() || c.isMark() || c == u'\'' || c == QChar(0x2019);
}

// Part of a web address or mail address: not prose, not checked.
bool insideAddress(const QString& text, int start, int end)
{
    // The word finder may cut an address into several words, so the test widens to the white space
    // on both sides and judges the whole chunk.
    int from = start;
    while (from > 0 && !text.at(from - 1).isSpace())
        --from;
    int to = end;
    while (to < text.size() && !text.at(to).isSpace())
        ++to;
    const QStringView chunk = QStringView(text).mid(from, to - from);
    return chunk.contains(u"://") || chunk.contains(u'@') ||
           chunk.startsWith(u"www.", Qt::CaseInsensitive);
}

// Words without letters, or with digits among them ("1984", "3rd", "B12"), are not checked.
bool isCheckable(QStringView word)
{
    bool letter = false;
    for (QChar c : word) {
        if (c.isDigit())
            return false;
        letter = letter || c.isLetter();
    }
    return letter;
}

bool isTitleCase(const QString& word)
{
    if (word.isEmpty() || !word.at(0).isUpper())
        return false;
    // A single capital has an empty rest and passes; "McKay" fails because its rest "cKay" is not
    // all lower case.
    const QString rest = word.mid(1);
    return rest == rest.toLower();
}

} // namespace

// One language's dictionary. The constructor fills in the language and the paths, and the rest is
// loaded on demand. Engines are held by shared_ptr, so a caller can go on using one after
// releasing m_lock.
struct SpellChecker::Engine {
    QString language;
    QString affPath;
    QString dicPath;

    QMutex mutex; // guards everything below
    // attempted without usable means that loading failed; it is not tried again.
    bool attempted = false;
    bool usable = false;
    QString error;
    std::unique_ptr<Hunspell> hunspell;
    std::optional<QStringEncoder> encoder; // absent for UTF-8
    std::optional<QStringDecoder> decoder;
    // Holds Hunspell's answers only. Learned and ignored words are tested before it is consulted,
    // so changing those lists never makes a cached verdict stale.
    QHash<QString, bool> verdicts;

    // Guessing takes milliseconds, so it has a Hunspell object (and a lock) of its own: a
    // worker guessing for a long list never holds up the checks of the GUI thread.
    QMutex guessMutex; // guards the three below
    std::unique_ptr<Hunspell> guesser;
    QHash<QString, QStringList> guessCache;
    bool guesserAttempted = false;

    std::string encode(const QString& word)
    {
        if (!encoder)
            return word.toStdString();
        const QByteArray bytes = encoder->encode(word);
        return std::string(bytes.constData(), size_t(bytes.size()));
    }
    QString decode(const std::string& bytes)
    {
        if (!decoder)
            return QString::fromStdString(bytes);
        return decoder->decode(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
    }

    // Called with the mutex held.
    void load()
    {
        if (attempted)
            return;
        // Set before the first exit, so a broken dictionary costs one attempt and is reported
        // once.
        attempted = true;
        const QString failure =
            QCoreApplication::translate("SpellChecker", "The spelling dictionary \u201c%1\u201d could not be read.")
                .arg(language);
        QFile dic(dicPath);
        QFile aff(affPath);
        if (!dic.open(QIODevice::ReadOnly) || !aff.open(QIODevice::ReadOnly)) {
            error = failure;
            return;
        }
        // A .dic file starts with its word count, then one entry a line; the first entry is
        // used below to see that Hunspell really read the pair.
        bool counted = false;
        QByteArray countLine = dic.readLine().trimmed();
        // With the mark left in place the count would not parse as a number, and a good dictionary
        // would be refused.
        if (countLine.startsWith("\xEF\xBB\xBF")) // en_GB's file starts with a byte-order mark
            countLine.remove(0, 3);
        countLine.toLongLong(&counted);
        // The probe is the first entry with a letter ("0/nm" would pass for any number).
        QByteArray firstEntry;
        // What follows the slash is affix flags, so "walk/DGS" gives "walk". Bytes from 0x80 up
        // count as letters, since the encoding is not known yet. The search stops after 200 lines.
        for (int line = 0; line < 200 && firstEntry.isEmpty() && !dic.atEnd(); ++line) {
            const QByteArray entry = dic.readLine().trimmed().split('/').value(0);
            if (std::any_of(entry.begin(), entry.end(), [](char c) { return std::isalpha(uchar(c)) || uchar(c) >= 0x80; }))
                firstEntry = entry;
        }
        if (!counted || firstEntry.isEmpty()) {
            error = failure;
            return;
        }
        hunspell = std::make_unique<Hunspell>(QFile::encodeName(affPath).constData(),
                                              QFile::encodeName(dicPath).constData());
        const QByteArray encoding = QByteArray(hunspell->get_dic_encoding()).toUpper();
        // Hunspell takes and returns bytes in the dictionary's own encoding, so any other than
        // UTF-8 needs a converter pair.
        if (encoding != "UTF-8" && encoding != "UTF8") {
            encoder.emplace(encoding.constData());
            decoder.emplace(encoding.constData());
            if (!encoder->isValid() || !decoder->isValid()) {
                hunspell.reset();
                error = failure;
                return;
            }
        }
        // The entry's bytes are already in the dictionary's encoding.
        if (!hunspell->spell(std::string(firstEntry.constData(), size_t(firstEntry.size())))) {
            // usable stays false on this path, and checkToken tests it before touching the
            // pointer.
            hunspell.reset();
            error = failure;
            return;
        }
        usable = true;
    }
};

// Learning "ebook" also accepts "EBOOK" and "Ebook". Learning "eBook" accepts "EBOOK" but not
// "Ebook", because the lower-case form "ebook" is not in the exact set. A word learned with a
// capital does not accept its lower-case form.
bool SpellChecker::WordSet::matches(const QString& word) const
{
    if (exact.contains(word))
        return true;
    if (word.size() > 1 && word == word.toUpper() && upper.contains(word))
        return true;
    return isTitleCase(word) && exact.contains(word.toLower());
}

void SpellChecker::WordSet::rebuildUpper()
{
    // Rebuilt whole because two words can share one capital form: after "Polish" is removed,
    // "POLISH" must stay if "polish" is still there.
    upper.clear();
    for (const QString& w : exact)
        upper.insert(w.toUpper());
}

SpellChecker& SpellChecker::shared()
{
    // A function-local static is initialised once, even when several threads arrive here together.
    static SpellChecker checker(defaultDictionaryFolders(), &Settings::standard());
    return checker;
}

QStringList SpellChecker::defaultDictionaryFolders()
{
    QStringList folders;
    // Folders from the variable are separated by colons and come before the system folder, so
    // their dictionaries take precedence for the same language.
    const QString extra = qEnvironmentVariable("MIREFELL_HUNSPELL_PATH");
    for (const QString& folder : extra.split(u':', Qt::SkipEmptyParts))
        folders << folder;
    folders << QStringLiteral("/usr/share/hunspell");
    return folders;
}

SpellChecker::SpellChecker(QStringList dictionaryFolders, Settings* settings, QObject* parent)
    : QObject(parent), m_folders(std::move(dictionaryFolders)), m_settings(settings)
{
    // The first folder that holds a language wins.
    for (const QString& folder : m_folders) {
        const QDir dir(folder);
        for (const QFileInfo& aff : dir.entryInfoList({QStringLiteral("*.aff")}, QDir::Files | QDir::Readable)) {
            const QString name = aff.completeBaseName();
            const QString dic = dir.filePath(name + QStringLiteral(".dic"));
            // An .aff file without its .dic is no dictionary. Neither file is read here, so a
            // damaged pair is still listed and shows its failure on first use.
            if (m_engines.count(name) || !QFileInfo(dic).isFile())
                continue;
            auto engine = std::make_shared<Engine>();
            engine->language = name;
            engine->affPath = aff.absoluteFilePath();
            engine->dicPath = dic;
            m_engines.emplace(name, std::move(engine));
            m_languages << name;
        }
    }
    m_languages.sort();
    // The system locale's name has the same form as the dictionary names, such as "en_US". With no
    // dictionary installed, the language ends up empty.
    const QString systemLanguage = QLocale::system().name();
    if (m_languages.contains(systemLanguage))
        m_language = systemLanguage;
    else if (m_languages.contains(QStringLiteral("en_US")))
        m_language = QStringLiteral("en_US");
    else
        m_language = m_languages.value(0);

    // Without settings, learned words live only as long as this object.
    if (m_settings) {
        reloadLearnedWords();
        // Direct: the settings may change on any thread, and the list must be current at once.
        connect(m_settings, &Settings::valueChanged, this, [this](const QString& key) {
            if (ProofreadingPreferences::learnedWords.is(key))
                reloadLearnedWords();
        }, Qt::DirectConnection);
    }
}

SpellChecker::~SpellChecker() = default;

QStringList SpellChecker::availableLanguages() const
{
    QReadLocker locker(&m_lock);
    return m_languages;
}

QString SpellChecker::language() const
{
    QReadLocker locker(&m_lock);
    return m_language;
}

bool SpellChecker::setLanguage(const QString& language)
{
    {
        QWriteLocker locker(&m_lock);
        if (!m_languages.contains(language))
            return false;
        // Verdicts are cached inside each engine, so switching the language needs no cache to be
        // cleared.
        m_language = language;
    }
    return true;
}

// An empty name stands for the current language throughout this class.
QString SpellChecker::resolvedLanguage(const QString& language) const
{
    if (!language.isEmpty())
        return language;
    QReadLocker locker(&m_lock);
    return m_language;
}

// Returns null for a language that is not installed. A returned engine may still have failed to
// load, so callers must look at usable under its mutex or go through checkToken.
std::shared_ptr<SpellChecker::Engine> SpellChecker::engine(const QString& language) const
{
    const QString name = resolvedLanguage(language);
    std::shared_ptr<Engine> found;
    {
        // m_lock is released before the engine's mutex is taken. Loading is slow, and the failure
        // branch below needs m_lock for writing.
        QReadLocker locker(&m_lock);
        const auto it = m_engines.find(name);
        if (it == m_engines.end())
            return nullptr;
        found = it->second;
    }
    // A second thread asking for the same language waits here until the load is done, then finds
    // attempted set.
    QMutexLocker locker(&found->mutex);
    if (!found->attempted) {
        found->load();
        if (!found->usable) {
            const QString message = found->error;
            {
                // The order is engine mutex first, then m_lock. Code that took an engine's mutex
                // while holding m_lock could deadlock with this.
                QWriteLocker writer(&m_lock);
                m_lastError = message;
            }
            // Unlocked before the signal, so a directly connected slot can check words in the same
            // language without blocking on this mutex.
            locker.unlock();
            emit const_cast<SpellChecker*>(this)->dictionaryFailed(name, message);
        }
    }
    return found;
}

// English text is checked against American and British spelling together, so either is accepted.
// Any other language stands alone, and an English one does too when neither en_US nor en_GB is
// installed.
QStringList SpellChecker::spellingLanguages() const
{
    QReadLocker locker(&m_lock);
    if (!m_language.startsWith(QLatin1String("en")))
        return m_language.isEmpty() ? QStringList{} : QStringList{m_language};
    QStringList languages;
    for (const QString& english : {QStringLiteral("en_US"), QStringLiteral("en_GB")})
        if (m_languages.contains(english))
            languages.append(english);
    return languages.isEmpty() ? QStringList{m_language} : languages;
}

std::vector<std::shared_ptr<SpellChecker::Engine>> SpellChecker::spellingEngines() const
{
    std::vector<std::shared_ptr<Engine>> engines;
    for (const QString& language : spellingLanguages())
        if (auto e = engine(language))
            engines.push_back(std::move(e));
    return engines;
}

bool SpellChecker::acceptedByAny(const std::vector<std::shared_ptr<Engine>>& engines, const QString& word) const
{
    // With no dictionary there is no ground for flagging a word. checkToken answers the same way
    // for an engine that failed to load.
    if (engines.empty())
        return true;
    for (const auto& e : engines)
        if (checkToken(*e, word))
            return true;
    return false;
}

// Loads dictionaries ahead of the first check. The loop goes on after a failure so the remaining
// languages are still loaded, but the result is true only if all of them are usable.
bool SpellChecker::preload(const QString& language)
{
    const QStringList languages = language.isEmpty() ? spellingLanguages() : QStringList{language};
    bool loaded = !languages.isEmpty();
    for (const QString& name : languages) {
        const auto e = engine(name);
        if (!e) {
            loaded = false;
            continue;
        }
        QMutexLocker locker(&e->mutex);
        loaded = loaded && e->usable;
    }
    return loaded;
}

QString SpellChecker::lastError() const
{
    QReadLocker locker(&m_lock);
    return m_lastError;
}

// Learned words count in every document, ignored words only under the tag they were ignored with.
bool SpellChecker::isAccepted(const QString& word, int documentTag) const
{
    QReadLocker locker(&m_lock);
    if (m_learned.matches(word))
        return true;
    const auto it = m_ignored.find(documentTag);
    return it != m_ignored.end() && it->second.matches(word);
}

bool SpellChecker::checkToken(Engine& engine, const QString& word) const
{
    // Held through the Hunspell call as well as the cache access, so threads checking the same
    // language take turns.
    QMutexLocker locker(&engine.mutex);
    if (!engine.usable)
        return true;
    const auto cached = engine.verdicts.constFind(word);
    if (cached != engine.verdicts.constEnd())
        return *cached;
    // A word of more than 100 code units is marked wrong without asking Hunspell.
    const bool right = word.size() <= longestWord && engine.hunspell->spell(engine.encode(word));
    if (engine.verdicts.size() >= cacheLimit)
        engine.verdicts.clear();
    engine.verdicts.insert(word, right);
    return right;
}

bool SpellChecker::checkWord(const QString& word, int documentTag, const QString& language) const
{
    if (!isCheckable(word))
        return true;
    // The word lists come before the dictionary, so a learned word is accepted without loading
    // anything.
    if (isAccepted(word, documentTag))
        return true;
    const auto e = engine(language);
    return !e || checkToken(*e, word);
}

bool SpellChecker::checkWordInSpellingLanguages(const QString& word, int documentTag) const
{
    if (!isCheckable(word))
        return true;
    if (isAccepted(word, documentTag))
        return true;
    return acceptedByAny(spellingEngines(), word);
}

// Appends the misspelled words that begin at or after `from` and before `to`, and returns their
// number. A word that begins before `to` is reported whole even if it runs past it. A negative
// maxCount means no limit, and `out` may be null when only the count matters.
int SpellChecker::scan(const QString& text, int from, int to, int documentTag,
                       const std::vector<std::shared_ptr<Engine>>& engines, int maxCount,
                       std::vector<TextRange>* out) const
{
    const int length = int(text.size());
    to = std::min(to, length);
    int pos = std::clamp(from, 0, length);
    // A start inside a word skips the rest of it.
    if (pos > 0 && pos < length && isWordCharacter(text.at(pos - 1)) && isWordCharacter(text.at(pos))) {
        // In "hello world" a start at 2 moves on to 5, so "llo" is not reported as a word.
        while (pos < length && isWordCharacter(text.at(pos)))
            ++pos;
    }
    int found = 0;
    while (pos < to && (maxCount < 0 || found < maxCount)) {
        // A window ends at white space so no word is cut in two (unless a "word" is enormous).
        int windowEnd = std::min(length, pos + windowSize);
        // From position 0 in a long text the window first ends at 8192 and may stretch to 9216 in
        // search of white space.
        const int stretchLimit = std::min(length, windowEnd + 1024);
        while (windowEnd < stretchLimit && !text.at(windowEnd).isSpace())
            ++windowEnd;
        // When no white space was found, the end must still not fall between the two halves of a
        // surrogate pair.
        if (windowEnd < length && text.at(windowEnd - 1).isHighSurrogate())
            ++windowEnd;

        WordSet learned;
        WordSet ignored;
        {
            // The lists are copied for each window so that m_lock is not held during dictionary
            // lookups, where engine() or a waiting writer may need it. A word learned during a
            // scan takes effect from the next window.
            QReadLocker locker(&m_lock);
            learned = m_learned;
            const auto it = m_ignored.find(documentTag);
            if (it != m_ignored.end())
                ignored = it->second;
        }

        // The finder works on the window in place, so its boundaries are relative to pos and are
        // shifted back below.
        QTextBoundaryFinder finder(QTextBoundaryFinder::Word, text.constData() + pos, windowEnd - pos);
        int start = 0;
        for (int next = int(finder.toNextBoundary()); next != -1; next = int(finder.toNextBoundary())) {
            const int wordStart = pos + start;
            const int wordEnd = pos + next;
            start = next;
            // Leaves only the inner loop; the window's end lies beyond `to` here, so the outer
            // loop ends as well.
            if (wordStart >= to)
                break;
            const QStringView view = QStringView(text).mid(wordStart, wordEnd - wordStart);
            // The finder also yields the spaces and punctuation between words; having no letters,
            // they are dropped here.
            if (!isCheckable(view))
                continue;
            const QString word = view.toString();
            if (learned.matches(word) || ignored.matches(word))
                continue;
            if (acceptedByAny(engines, word))
                continue;
            // Tested last because it walks through the text, and only words about to be flagged
            // need it.
            if (insideAddress(text, wordStart, wordEnd))
                continue;
            if (out)
                out->push_back(TextRange{wordStart, wordEnd - wordStart});
            // The count is at least 1 here, so a negative limit never matches and the scan runs to
            // the end.
            if (++found == maxCount)
                return found;
        }
        pos = windowEnd;
    }
    return found;
}

TextRange SpellChecker::checkSpelling(const QString& text, int startingAt, int documentTag,
                                      const QString& language) const
{
    std::vector<std::shared_ptr<Engine>> engines;
    // A language that is not installed leaves the list empty, and scan then accepts everything.
    if (auto e = engine(language))
        engines.push_back(std::move(e));
    std::vector<TextRange> found;
    scan(text, startingAt, int(text.size()), documentTag, engines, 1, &found);
    // The search does not wrap round to the start of the text; notFound as the location means no
    // misspelling from startingAt on.
    if (found.empty())
        return TextRange{notFound, 0};
    return found.front();
}

std::vector<TextRange> SpellChecker::misspelledRanges(const QString& text, TextRange range, int documentTag,
                                                      int maxCount, const QString& language) const
{
    std::vector<TextRange> found;
    if (maxCount == 0 || range.length <= 0)
        return found;
    std::vector<std::shared_ptr<Engine>> engines;
    if (auto e = engine(language))
        engines.push_back(std::move(e));
    scan(text, range.location, range.end(), documentTag, engines, maxCount, &found);
    return found;
}

// Flags a word only when all the spelling languages reject it: with both English dictionaries,
// "colour" passes by the British one and "color" by the American.
std::vector<TextRange> SpellChecker::misspelledRangesInSpellingLanguages(const QString& text, TextRange range,
                                                                         int documentTag, int maxCount) const
{
    std::vector<TextRange> found;
    if (maxCount == 0 || range.length <= 0)
        return found;
    scan(text, range.location, range.end(), documentTag, spellingEngines(), maxCount, &found);
    return found;
}

QStringList SpellChecker::guesses(const QString& word, const QString& language) const
{
    const QString trimmed = word.trimmed();
    if (trimmed.isEmpty() || trimmed.size() > longestGuessedWord)
        return {};
    const auto e = engine(language);
    if (!e)
        return {};
    {
        // The check mutex is held just long enough to read usable, then released before the slow
        // guessing starts.
        QMutexLocker locker(&e->mutex);
        if (!e->usable)
            return {};
    }
    QMutexLocker locker(&e->guessMutex);
    const auto cached = e->guessCache.constFind(trimmed);
    if (cached != e->guessCache.constEnd())
        return *cached;
    // The second Hunspell object reads the same files again, but only once someone asks for a
    // guess. load() has already shown that the pair can be read.
    if (!e->guesserAttempted) {
        e->guesserAttempted = true;
        e->guesser = std::make_unique<Hunspell>(QFile::encodeName(e->affPath).constData(),
                                                QFile::encodeName(e->dicPath).constData());
    }
    if (!e->guesser)
        return {};
    QStringList result;
    // The encoder and decoder are used under the check lock elsewhere; guesses are rare
    // enough to convert with fresh ones.
    const bool utf8 = !e->encoder;
    const QByteArray encoding = QByteArray(e->guesser->get_dic_encoding());
    std::string key;
    if (utf8) {
        key = trimmed.toStdString();
    } else {
        QStringEncoder encoder(encoding.constData());
        const QByteArray bytes = encoder.encode(trimmed);
        key.assign(bytes.constData(), size_t(bytes.size()));
    }
    for (const std::string& guess : e->guesser->suggest(key)) {
        QString text;
        if (utf8) {
            text = QString::fromStdString(guess);
        } else {
            QStringDecoder decoder(encoding.constData());
            text = decoder.decode(QByteArrayView(guess.data(), qsizetype(guess.size())));
        }
        // Hunspell's order is kept, since spellingGuesses relies on the rank of each guess.
        if (!text.isEmpty() && !result.contains(text))
            result << text;
    }
    // An empty result is cached too, so a word without guesses is not worked through again. The
    // cache starts over at 5000 words.
    if (e->guessCache.size() >= 5000)
        e->guessCache.clear();
    e->guessCache.insert(trimmed, result);
    return result;
}

QStringList SpellChecker::spellingGuesses(const QString& word) const
{
    const QString trimmed = word.trimmed();
    QStringList languages = spellingLanguages();
    const QString current = language();
    // With en_GB as the current language, the list en_US, en_GB becomes en_GB, en_US. A current
    // language that is not among the spelling languages is not added.
    if (languages.removeAll(current) > 0)
        languages.prepend(current);
    std::vector<QStringList> lists;
    for (const QString& name : languages) {
        // A word that is right in one of the languages needs no correction, so guesses from the
        // others are dropped. Tag 0 is never handed out by uniqueSpellDocumentTag, so the ignored
        // words of documents with such tags play no part.
        if (checkWord(trimmed, 0, name))
            return {};
        lists.push_back(guesses(trimmed, name));
    }
    // Taken rank by rank, the current language first at each rank: every language's best
    // guesses come before anyone's weaker ones, so "colour" is not pushed out of a short list
    // by American guesses, nor "color" by British ones.
    QStringList result;
    // Lists "a, b, c" and "b, d" merge into a, b, d, c: the second b is dropped as a duplicate,
    // and c is taken once the shorter list has run out.
    for (qsizetype rank = 0;; ++rank) {
        bool any = false;
        for (const QStringList& list : lists) {
            if (rank >= list.size())
                continue;
            any = true;
            if (!result.contains(list.at(rank)))
                result << list.at(rank);
        }
        if (!any)
            break;
    }
    return result;
}

void SpellChecker::sortWords(QStringList& words)
{
    // By the scalar values of each word's composed form, so canonically equal spellings sort
    // alike. UTF-16 order differs from scalar order only for surrogates against U+E000..U+FFFF.
    std::vector<std::pair<QString, QString>> keyed;
    keyed.reserve(size_t(words.size()));
    // The composed form is computed once per word, not at each comparison, and the original
    // spelling travels along to be returned.
    for (const QString& word : words)
        keyed.emplace_back(word.normalized(QString::NormalizationForm_C), word);
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& left, const auto& right) {
        const QString& a = left.first;
        const QString& b = right.first;
        const int n = int(std::min(a.size(), b.size()));
        for (int i = 0; i < n; ++i) {
            const char16_t x = a.at(i).unicode();
            const char16_t y = b.at(i).unicode();
            if (x == y)
                continue;
            const bool xs = QChar::isSurrogate(x);
            const bool ys = QChar::isSurrogate(y);
            // U+1F600 starts with the unit D83D, which is below FB01, yet its scalar value is
            // higher. Exactly one of the two is a surrogate, so the other sorts first.
            if (xs != ys)
                return ys; // a surrogate stands for a scalar above U+FFFF
            return x < y;
        }
        // When one word is the beginning of the other, the shorter comes first.
        return a.size() < b.size();
    });
    for (qsizetype i = 0; i < words.size(); ++i)
        words[i] = keyed[size_t(i)].second;
}

namespace {
// Held across both the change to the learned words and its saving, so saves happen in the order of
// the changes. Otherwise a slower thread could store an older list over a newer one.
QMutex& storeMutex()
{
    static QMutex mutex;
    return mutex;
}
} // namespace

void SpellChecker::learnWord(const QString& word)
{
    if (word.trimmed().isEmpty())
        return;
    // Taken before m_lock here and in unlearnWord; the two must keep the same order.
    QMutexLocker store(&storeMutex());
    QStringList words;
    {
        QWriteLocker locker(&m_lock);
        // A word already known causes neither a save nor a signal. The comparison is exact, so
        // "Foo" can be learned beside "foo".
        if (m_learned.exact.contains(word))
            return;
        m_learned.exact.insert(word);
        m_learned.upper.insert(word.toUpper());
        words = QStringList(m_learned.exact.begin(), m_learned.exact.end());
    }
    // Saved after m_lock is released: a change notice from the settings runs reloadLearnedWords
    // directly, and that takes m_lock for writing. It finds the same set there and stops, so the
    // signal below is not doubled.
    storeLearnedWords(words);
    // Released before the signal so that a connected slot may learn or unlearn another word.
    store.unlock();
    emit learnedWordsChanged();
}

void SpellChecker::unlearnWord(const QString& word)
{
    QMutexLocker store(&storeMutex());
    QStringList words;
    {
        QWriteLocker locker(&m_lock);
        // Only the exact spelling is removed; an unknown word changes nothing and sends no signal.
        if (!m_learned.exact.remove(word))
            return;
        m_learned.rebuildUpper();
        words = QStringList(m_learned.exact.begin(), m_learned.exact.end());
    }
    storeLearnedWords(words);
    store.unlock();
    emit learnedWordsChanged();
}

bool SpellChecker::hasLearnedWord(const QString& word) const
{
    QReadLocker locker(&m_lock);
    // Asks for the exact spelling, unlike isAccepted, which also allows capitalised forms.
    return m_learned.exact.contains(word);
}

QStringList SpellChecker::learnedWords() const
{
    QStringList words;
    {
        QReadLocker locker(&m_lock);
        words = QStringList(m_learned.exact.begin(), m_learned.exact.end());
    }
    sortWords(words);
    return words;
}

void SpellChecker::storeLearnedWords(const QStringList& words)
{
    if (!m_settings)
        return;
    QStringList sorted = words;
    // The set has no fixed order, so sorting makes the stored list the same for the same words.
    sortWords(sorted);
    ProofreadingPreferences::learnedWords.setValue(*m_settings, sorted);
}

// Needs m_settings to be set. The constructor calls it directly, and later changes to the
// learned-words setting arrive through the connection made there.
void SpellChecker::reloadLearnedWords()
{
    // A value that is not an array of strings counts as no learned words; the custom
    // dictionary decides what to store instead.
    QSet<QString> words;
    const QVariant stored = ProofreadingPreferences::learnedWords.stored(*m_settings);
    // The stored value may be a general list or a string list. In a general list, one item that is
    // not a string discards all the words.
    if (stored.typeId() == QMetaType::QVariantList) {
        for (const QVariant& item : stored.toList()) {
            if (item.typeId() != QMetaType::QString) {
                words.clear();
                break;
            }
            words.insert(item.toString());
        }
    } else if (stored.typeId() == QMetaType::QStringList) {
        const QStringList list = stored.toStringList();
        words = QSet<QString>(list.begin(), list.end());
    }
    {
        QWriteLocker locker(&m_lock);
        // Stops the echo of this object's own save, and signals only when the words really differ.
        if (m_learned.exact == words)
            return;
        m_learned.exact = std::move(words);
        m_learned.rebuildUpper();
    }
    emit learnedWordsChanged();
}

void SpellChecker::ignoreWord(const QString& word, int documentTag)
{
    if (word.trimmed().isEmpty())
        return;
    {
        QWriteLocker locker(&m_lock);
        // Creates the document's set on its first ignored word. Nothing is written to the
        // settings.
        WordSet& set = m_ignored[documentTag];
        if (set.exact.contains(word))
            return;
        set.exact.insert(word);
        set.upper.insert(word.toUpper());
    }
    emit ignoredWordsChanged(documentTag);
}

QStringList SpellChecker::ignoredWords(int documentTag) const
{
    QStringList words;
    {
        QReadLocker locker(&m_lock);
        const auto it = m_ignored.find(documentTag);
        if (it != m_ignored.end())
            words = QStringList(it->second.exact.begin(), it->second.exact.end());
    }
    sortWords(words);
    return words;
}

void SpellChecker::closeSpellDocument(int documentTag)
{
    {
        QWriteLocker locker(&m_lock);
        // A document that never had an ignored word has no entry, so closing it sends no signal.
        if (m_ignored.erase(documentTag) == 0)
            return;
    }
    emit ignoredWordsChanged(documentTag);
}

int SpellChecker::uniqueSpellDocumentTag()
{
    // Atomic, so threads asking at the same moment get different tags. Counting starts at 1, which
    // leaves 0 for checks that belong to no document.
    static std::atomic<int> next{1};
    return next.fetch_add(1);
}

namespace {

// The user-perceived characters of a text: a letter with its combining accents is one.
QStringList characterClusters(const QString& text)
{
    QStringList clusters;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    // Each boundary ends one cluster and starts the next; an empty text gives an empty list.
    while (finder.toNextBoundary() != -1) {
        const qsizetype end = finder.position();
        clusters.append(text.mid(start, end - start));
        start = end;
    }
    return clusters;
}

} // namespace

// True when exchanging two neighbouring characters once turns the word into the guess. For "form"
// and "from" the first difference is at 1, "o" and "r" stand crossed, and the rest "m" is equal.
bool isAdjacentSwap(const QString& word, const QString& guess)
{
    if (word == guess)
        return false;
    // Characters as the author sees them: a swap may move a letter together with its accent.
    const QStringList a = characterClusters(word);
    const QStringList b = characterClusters(guess);
    if (a.size() != b.size())
        return false;
    qsizetype i = 0;
    while (i < a.size() && a.at(i) == b.at(i))
        ++i;
    // A first difference at the last character has no neighbour to swap with. This also guards the
    // i + 1 accesses below.
    if (i + 1 >= a.size())
        return false;
    if (a.at(i) != b.at(i + 1) || a.at(i + 1) != b.at(i))
        return false;
    // Everything after the pair must match, so two swaps in one word do not count.
    return a.mid(i + 2) == b.mid(i + 2);
}

} // namespace mirefell
