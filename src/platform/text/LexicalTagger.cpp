/*
 * Finds the part of speech and base form of the word at a text offset. A lookup cuts a short
 * stretch of text around the offset and splits it into words. It tests the word against fixed
 * lists of closed-class words, and only then asks the WordNet tables which open classes list it or
 * a form derived from it. Where several classes fit, the word before it and corpus counts decide.
 * The tables are loaded on first use into one constant object that every tagger reads, so a tagger
 * holds nothing but its text.
 */
#include "platform/text/LexicalTagger.h"

#include "platform/text/SentenceSegmenter.h"

#include <QFile>
#include <QSet>

#include <algorithm>
#include <array>
#include <optional>
#include <string_view>
#include <vector>

namespace mirefell {

namespace {

// Classes are numbered 0 to 3 in this order throughout: in the table arrays, the file name lists,
// openClassIndex() and suffixRules(). The first four LexicalClass values must keep the same order,
// because decide() casts the number back.
constexpr int wordnetClassCount = 4; // noun, verb, adjective, adverb: WordNet's open classes

// One of WordNet's text files held whole, with its lines (all but the licence header, whose
// lines begin with a space) in the order of their first field. WordNet ships them sorted, so
// reading one is a single pass; looking a word up is a binary search. Building hash tables of
// every lemma instead cost a tenth of a second on the first tagged word of every process.
class SortedLines {
public:
    // Offsets into m_bytes, not pointers, so a line stays valid when the object is copied or
    // moved. The key is [begin, keyEnd) and the whole line [begin, end), without its line feed.
    struct Line {
        qint32 begin = 0;
        qint32 keyEnd = 0;
        qint32 end = 0;
    };

    // False only when the file cannot be opened; an empty file reads as true with no lines. Lines
    // are appended, so call it once on a fresh object.
    bool read(const QString& path)
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return false;
        m_bytes = file.readAll();
        const char* base = m_bytes.constData();
        const char* p = base;
        const char* end = p + m_bytes.size();
        bool sorted = true;
        while (p < end) {
            // A last line without a line feed ends at the end of the file.
            const char* eol = static_cast<const char*>(memchr(p, '\n', size_t(end - p)));
            if (!eol)
                eol = end;
            if (eol > p && *p != ' ') {
                const char* keyEnd = p;
                while (keyEnd < eol && *keyEnd != ' ' && *keyEnd != '\r')
                    ++keyEnd;
                m_lines.push_back({qint32(p - base), qint32(keyEnd - base), qint32(eol - base)});
                // string_view compares bytes, not letters of a locale, and the binary searches
                // below compare the same way. The order tested here must stay the order they rely
                // on.
                if (sorted && m_lines.size() > 1 && key(m_lines[m_lines.size() - 1]) < key(m_lines[m_lines.size() - 2]))
                    sorted = false;
            }
            p = eol + 1;
        }
        // A copy someone sorted differently still works; equal keys keep the file's order.
        if (!sorted)
            std::stable_sort(m_lines.begin(), m_lines.end(), [this](const Line& a, const Line& b) { return key(a) < key(b); });
        return true;
    }

    // The view points into m_bytes and lives no longer than this object's data.
    std::string_view key(const Line& line) const
    {
        return {m_bytes.constData() + line.begin, size_t(line.keyEnd - line.begin)};
    }
    const char* begin(const Line& line) const { return m_bytes.constData() + line.begin; }
    const char* end(const Line& line) const { return m_bytes.constData() + line.end; }

    // The lines whose first field is `word`, in the file's order.
    std::pair<const Line*, const Line*> equalRange(std::string_view word) const
    {
        // With no match both pointers are equal, which callers take as "not found".
        const auto range = std::equal_range(m_lines.data(), m_lines.data() + m_lines.size(), word, Compare{this});
        return {range.first, range.second};
    }
    // The lines whose first field starts with `prefix`.
    std::pair<const Line*, const Line*> prefixRange(std::string_view prefix) const
    {
        // A prefix sorts before every longer key that starts with it, so the matches stand
        // together from the lower bound on, and the walk can stop at the first key that differs.
        const Line* first = std::lower_bound(m_lines.data(), m_lines.data() + m_lines.size(), prefix, Compare{this});
        const Line* last = first;
        const Line* stop = m_lines.data() + m_lines.size();
        while (last < stop && key(*last).substr(0, prefix.size()) == prefix)
            ++last;
        return {first, last};
    }
    // False for a file without lines, so it also tells an empty table from a filled one.
    bool hasKeyWithout(char c) const
    {
        return std::any_of(m_lines.begin(), m_lines.end(),
                           [&](const Line& line) { return key(line).find(c) == std::string_view::npos; });
    }

private:
    // equal_range compares a line with the word and the word with a line, so both argument orders
    // are needed.
    struct Compare {
        const SortedLines* lines;
        bool operator()(const Line& line, std::string_view word) const { return lines->key(line) < word; }
        bool operator()(std::string_view word, const Line& line) const { return word < lines->key(line); }
    };

    QByteArray m_bytes;
    std::vector<Line> m_lines;
};

// `loaded` speaks for the four indexes alone. The exceptions and sense counts may be missing:
// lookups in an empty table simply find nothing.
struct WordnetTables {
    bool loaded = false;
    std::array<SortedLines, wordnetClassCount> indexes;
    std::array<SortedLines, wordnetClassCount> exceptions;
    SortedLines senseCounts;
};

// Pronouns and conjunctions have no WordNet table and give -1, which must be tested before it is
// used as an index.
int openClassIndex(LexicalClass c)
{
    switch (c) {
    case LexicalClass::noun: return 0;
    case LexicalClass::verb: return 1;
    case LexicalClass::adjective: return 2;
    case LexicalClass::adverb: return 3;
    default: return -1;
    }
}

// Splits a line at spaces into at most `max` fields.
int fields(const char* p, const char* end, std::array<std::pair<const char*, int>, 4>& out)
{
    // The limit is the size of `out`, four; the rest of a longer line is ignored. Fields point
    // into the line and are not null-terminated, and only the first `count` entries are filled, so
    // callers check the result before reading one.
    int count = 0;
    while (p < end && count < int(out.size())) {
        while (p < end && *p == ' ')
            ++p;
        const char* start = p;
        while (p < end && *p != ' ' && *p != '\r')
            ++p;
        if (p > start)
            out[size_t(count++)] = {start, int(p - start)};
    }
    return count;
}

WordnetTables loadTables()
{
    WordnetTables tables;
    const QString folder = LexicalTagger::dictionaryFolder();
    static const char* const indexNames[wordnetClassCount] = {"index.noun", "index.verb", "index.adj", "index.adv"};
    static const char* const exceptionNames[wordnetClassCount] = {"noun.exc", "verb.exc", "adj.exc", "adv.exc"};
    bool all = true;
    bool anyLemma = false;
    for (int c = 0; c < wordnetClassCount; ++c) {
        // `&=` does not short-circuit, so the remaining files are still read after one has failed.
        all &= tables.indexes[size_t(c)].read(folder + u'/' + QLatin1String(indexNames[c]));
        // Collocations ("fell_walker") are never a single word of running text.
        anyLemma = anyLemma || tables.indexes[size_t(c)].hasKeyWithout('_');
        // The result is ignored on purpose: without exceptions the suffix rules still find regular
        // forms.
        tables.exceptions[size_t(c)].read(folder + u'/' + QLatin1String(exceptionNames[c]));
    }
    // "lemma%T:..." then the sense number and its count.
    tables.senseCounts.read(folder + QStringLiteral("/cntlist.rev"));
    // Four files that open but hold no single-word lemma do not count as a dictionary.
    tables.loaded = all && anyLemma;
    return tables;
}

// The language runs this initialisation once even when threads arrive together, and the tables are
// constant afterwards, so reads need no lock. The folder is settled at that first call; changing
// the environment variable later has no effect on the tables.
const WordnetTables& wordnet()
{
    static const WordnetTables tables = loadTables();
    return tables;
}

// Whether WordNet lists `form` (UTF-8) in open class `c`.
bool listedIn(const QByteArray& form, int c)
{
    // Keys with an underscore are collocations, which a single word must not match.
    if (form.isEmpty() || form.contains('_'))
        return false;
    const auto [first, last] = wordnet().indexes[size_t(c)].equalRange(std::string_view(form.constData(), size_t(form.size())));
    return first != last;
}

// The base form the exception list of class `c` gives `word`; the last line wins.
std::optional<QString> exceptionFor(const QString& word, int c)
{
    const QByteArray key = word.toUtf8();
    if (key.isEmpty() || key.contains('_'))
        return std::nullopt;
    const SortedLines& lines = wordnet().exceptions[size_t(c)];
    const auto [first, last] = lines.equalRange(std::string_view(key.constData(), size_t(key.size())));
    // Walks backwards so the last usable line is met first; a line without a second field is
    // passed over. From "geese goose" it returns "goose", and any further base forms on the line
    // are not read.
    for (const SortedLines::Line* line = last; line != first;) {
        --line;
        std::array<std::pair<const char*, int>, 4> f;
        if (fields(lines.begin(*line), lines.end(*line), f) >= 2)
            return QString::fromUtf8(f[1].first, f[1].second);
    }
    return std::nullopt;
}

// Fills the caller's set and returns it, so that initialising a static reference with the call
// fills the set exactly once. The set must outlive that reference, which is why callers make it
// static too.
const QSet<QString>& wordSet(std::initializer_list<const char16_t*> words, QSet<QString>& set)
{
    for (const char16_t* w : words)
        set.insert(QString::fromUtf16(w));
    return set;
}

const QSet<QString>& subjectPronouns()
{
    static QSet<QString> set;
    static const auto& s = wordSet({u"i", u"you", u"he", u"she", u"it", u"we", u"they"}, set);
    return s;
}

// Possessives such as "her" and "my" stand here and among the determiners. decide() asks this list
// first, so they are tagged as pronouns, yet as the word before another they still count as
// determiners.
const QSet<QString>& pronouns()
{
    static QSet<QString> set;
    static const auto& s = wordSet(
        {u"i", u"you", u"he", u"she", u"it", u"we", u"they", u"me", u"him", u"us", u"them", u"myself",
         u"yourself", u"himself", u"herself", u"itself", u"ourselves", u"yourselves", u"themselves", u"mine",
         u"yours", u"hers", u"ours", u"theirs", u"who", u"whom", u"whose", u"someone", u"somebody", u"anyone",
         u"anybody", u"everyone", u"everybody", u"nobody", u"something", u"anything", u"everything", u"nothing",
         u"her", u"his", u"its", u"my", u"your", u"our", u"their", u"one"},
        set);
    return s;
}

// Determiners and possessives: after them a noun is preferred.
const QSet<QString>& determiners()
{
    static QSet<QString> set;
    static const auto& s = wordSet({u"a", u"an", u"the", u"this", u"that", u"these", u"those", u"each", u"every",
                                    u"some", u"any", u"no", u"another", u"either", u"neither", u"my", u"your",
                                    u"his", u"her", u"its", u"our", u"their", u"whose", u"several", u"many",
                                    u"few", u"much", u"both", u"all"},
                                   set);
    return s;
}

// "after", "before" and "like" are in the preposition list instead, so they get no class.
const QSet<QString>& conjunctions()
{
    static QSet<QString> set;
    static const auto& s = wordSet({u"and", u"but", u"or", u"nor", u"yet", u"so", u"because", u"although",
                                    u"though", u"while", u"whereas", u"unless", u"if", u"when", u"whenever",
                                    u"since", u"until", u"till", u"than", u"whether", u"as", u"once", u"where",
                                    u"wherever"},
                                   set);
    return s;
}

// Words here never reach WordNet, even those it may list in an open class, such as "down" or
// "like".
const QSet<QString>& prepositions()
{
    static QSet<QString> set;
    static const auto& s = wordSet(
        {u"of", u"in", u"on", u"at", u"to", u"for", u"with", u"by", u"from", u"into", u"onto", u"upon", u"over",
         u"under", u"above", u"below", u"beneath", u"beside", u"besides", u"between", u"among", u"through",
         u"throughout", u"across", u"against", u"along", u"around", u"behind", u"beyond", u"near", u"toward",
         u"towards", u"within", u"without", u"about", u"after", u"before", u"during", u"except", u"inside",
         u"outside", u"past", u"via", u"off", u"out", u"up", u"down", u"like", u"unlike", u"despite", u"amid"},
        set);
    return s;
}

// Negated forms are listed whole because decide() looks here before it splits at the apostrophe:
// "won't" would otherwise be looked up as "won". Matches are their own lemma, so "was" stays
// "was".
const QSet<QString>& auxiliaries()
{
    static QSet<QString> set;
    static const auto& s = wordSet({u"am", u"is", u"are", u"was", u"were", u"be", u"been", u"being", u"has",
                                    u"have", u"had", u"having", u"do", u"does", u"did", u"will", u"would",
                                    u"shall", u"should", u"can", u"could", u"may", u"might", u"must", u"ought",
                                    u"don't", u"doesn't", u"didn't", u"won't", u"can't", u"couldn't",
                                    u"wouldn't", u"isn't", u"aren't", u"wasn't", u"weren't", u"hasn't",
                                    u"haven't", u"hadn't", u"shouldn't"},
                                   set);
    return s;
}

// An ending and what replaces it: {"ies", "y"} turns "parties" into "party".
struct Suffix {
    const char16_t* from;
    const char16_t* to;
};

// WordNet's detachment rules, per open class.
const std::vector<Suffix>& suffixRules(int c)
{
    // The order of rules matters, since baseForms() keeps it and decide() takes the first form as
    // the lemma. For "hoping" the verb rules try "hope" before "hop", so "hope" wins when both are
    // listed.
    static const std::vector<Suffix> noun{{u"s", u""},     {u"ses", u"s"},   {u"xes", u"x"}, {u"zes", u"z"},
                                          {u"ches", u"ch"}, {u"shes", u"sh"}, {u"men", u"man"}, {u"ies", u"y"}};
    static const std::vector<Suffix> verb{{u"s", u""},   {u"ies", u"y"}, {u"es", u"e"},  {u"es", u""},
                                          {u"ed", u"e"}, {u"ed", u""},   {u"ing", u"e"}, {u"ing", u""}};
    static const std::vector<Suffix> adjective{{u"er", u""}, {u"est", u""}, {u"er", u"e"}, {u"est", u"e"}};
    static const std::vector<Suffix> none;
    switch (c) {
    case 0: return noun;
    case 1: return verb;
    case 2: return adjective;
    default: return none;
    }
}

// The forms of `word` that the index of class `c` lists, without duplicates: the word itself, then
// its exception, then the suffix rules' results. Rules propose freely, as `add` drops whatever the
// index lacks.
QStringList baseForms(const QString& word, int c)
{
    QStringList result;
    auto add = [&](const QString& form) {
        if (!form.isEmpty() && !result.contains(form) && listedIn(form.toUtf8(), c))
            result.append(form);
    };
    add(word);
    if (const std::optional<QString> exception = exceptionFor(word, c))
        add(*exception);
    for (const Suffix& rule : suffixRules(c)) {
        const QString from = QString::fromUtf16(rule.from);
        // The word must be longer than the ending, so something is left of it. "men" therefore
        // does not become "man" by the "men" rule, only through an exception line, while "firemen"
        // gives "fireman".
        if (word.size() > from.size() && word.endsWith(from))
            add(word.left(word.size() - from.size()) + QString::fromUtf16(rule.to));
    }
    return result;
}

// Tagged-corpus occurrences of the senses of `lemma` in open class `c` (the sense key's type:
// 1 noun, 2 verb, 3 and 5 adjective, 4 adverb).
int senseCount(const QString& lemma, int c)
{
    const QByteArray key = lemma.toUtf8();
    if (key.isEmpty() || key.contains('%'))
        return 0;
    // The '%' closes the lemma, so "tin" does not also collect the counts of "tinder".
    const QByteArray prefix = key + '%';
    const SortedLines& lines = wordnet().senseCounts;
    // Indexed by the type digit; entry 0 is a filler that the range test below keeps from being
    // used. Types 3 and 5 both lead to class 2.
    static const int byType[6] = {-1, 0, 1, 2, 3, 2};
    int count = 0;
    const auto [first, last] = lines.prefixRange(std::string_view(prefix.constData(), size_t(prefix.size())));
    for (const SortedLines::Line* line = first; line != last; ++line) {
        std::array<std::pair<const char*, int>, 4> f;
        // Besides the count field, the key must go on past the prefix, or there would be no type
        // digit to read.
        if (fields(lines.begin(*line), lines.end(*line), f) < 3 || f[0].second <= prefix.size())
            continue;
        // For "tin" the prefix "tin%" is four long, so the character at index 4 is the type: '1'
        // in "tin%1:..." gives 1, class 0, a noun.
        const int type = f[0].first[prefix.size()] - '0';
        if (type >= 1 && type <= 5 && byType[type] == c)
            count += QByteArray(f[2].first, f[2].second).toInt();
    }
    return count;
}

// The word lists are in lower case with straight apostrophes, so each word must pass through here
// before it is compared with them.
QString normalizedWord(QStringView word)
{
    QString lower = word.toString().toLower();
    lower.replace(u'’', u'\'');
    return lower;
}

} // namespace

LexicalTagger::LexicalTagger(const QString& text)
{
    setText(text);
}

void LexicalTagger::setText(const QString& text)
{
    m_text = text;
}

// A variable that is set but empty counts as unset.
QString LexicalTagger::dictionaryFolder()
{
    const QString configured = qEnvironmentVariable("MIREFELL_WORDNET_PATH");
    return configured.isEmpty() ? QStringLiteral("/usr/share/wordnet") : configured;
}

// The first call may read all the files, if no lookup has done so before.
bool LexicalTagger::isAvailable()
{
    return wordnet().loaded;
}

// Looks at the word alone: no neighbour rule or corpus count applies. Pronouns and conjunctions
// give an empty list.
QStringList LexicalTagger::lemmas(const QString& word, LexicalClass wordClass)
{
    const int c = openClassIndex(wordClass);
    if (c < 0)
        return {};
    return baseForms(normalizedWord(word), c);
}

int LexicalTagger::wordsAround(int position, QList<TextRange>& words) const
{
    const int size = int(m_text.size());
    if (position < 0 || position >= size)
        return -1;
    // A position between the halves of a surrogate pair is not a character position.
    if (m_text.at(position).isLowSurrogate() && position > 0 && m_text.at(position - 1).isHighSurrogate())
        return -1;
    // Word breaks never cross white space, so a stretch cut there segments as the whole text does.
    // It reaches back far enough to hold the word before.
    constexpr int reach = 48;
    // For position 100 the stretch starts out as 52 to 148, then each end moves outwards until it
    // meets white space or the end of the text, so no word is cut.
    int from = std::max(0, position - reach);
    while (from > 0 && !m_text.at(from - 1).isSpace())
        --from;
    int to = std::min(size, position + reach);
    while (to < size && !m_text.at(to).isSpace())
        ++to;
    words = SentenceSegmenter::words(m_text, {from, to - from});
    // Finds the first word that starts after the position; the one before it is the only word that
    // can hold the position. This needs the words in text order.
    auto it = std::upper_bound(words.cbegin(), words.cend(), position,
                               [](int p, const TextRange& w) { return p < w.location; });
    if (it == words.cbegin())
        return -1;
    --it;
    // The position may still lie in the gap behind that word, on a blank or punctuation.
    return it->contains(position) ? int(it - words.cbegin()) : -1;
}

// The order of the tests decides for words in more than one list, so moving one changes results.
// Expects `index` to be valid for `words`, as wordsAround() returns it when not negative.
LexicalTagger::Decision LexicalTagger::decide(const QList<TextRange>& words, int index) const
{
    const TextRange range = words[index];
    QString word = normalizedWord(QStringView(m_text).mid(range.location, range.length));
    if (word.isEmpty() || word.front().isDigit())
        return {};
    if (pronouns().contains(word))
        return {LexicalClass::pronoun, word};
    if (auxiliaries().contains(word))
        return {LexicalClass::verb, word};
    if (determiners().contains(word) || prepositions().contains(word))
        return {};
    if (conjunctions().contains(word))
        return {LexicalClass::conjunction, word};
    // A contraction takes the class of its first part ("she's"); a possessive that of its owner.
    if (const qsizetype apostrophe = word.indexOf(u'\''); apostrophe > 0) {
        // "she's" ends here as the pronoun "she"; "dog's" goes on to the tables as "dog". An
        // apostrophe at the very start is not split off.
        const QString head = word.left(apostrophe);
        if (pronouns().contains(head))
            return {LexicalClass::pronoun, head};
        word = head;
        if (word.isEmpty())
            return {};
    }

    std::optional<LexicalClass> best;
    QString bestLemma;
    // Below any real score, so a class with no corpus count can still win when it is the only one.
    int bestScore = -1;
    QString previous;
    if (index > 0) {
        const TextRange before = words[index - 1];
        // Neighbours only within a clause: nothing but spaces between the two words.
        const QStringView gap = QStringView(m_text).mid(before.end(), range.location - before.end());
        if (gap.trimmed().isEmpty())
            previous = normalizedWord(QStringView(m_text).mid(before.location, before.length));
    }
    // Without a neighbour `previous` is empty and in neither list, so both flags are false.
    const bool afterDeterminer = determiners().contains(previous);
    const bool afterSubject = subjectPronouns().contains(previous);
    std::array<QStringList, wordnetClassCount> forms;
    // All classes are looked up before any is scored, because the neighbour rules must know
    // whether the word can be both noun and verb.
    for (int c = 0; c < wordnetClassCount; ++c)
        forms[size_t(c)] = baseForms(word, c);
    const bool canBeNoun = !forms[0].isEmpty();
    const bool canBeVerb = !forms[1].isEmpty();
    for (int c = 0; c < wordnetClassCount; ++c) {
        if (forms[size_t(c)].isEmpty())
            continue;
        // In "the run" the verb is passed over because a noun exists; a word listed only as a verb
        // keeps its class. The two lists of neighbours share no word, so this rule and the next
        // never apply together.
        if (afterDeterminer && c == 1 && canBeNoun)
            continue;
        if (afterSubject && c == 0 && canBeVerb)
            continue;
        int score = 0;
        // A class scores by its most frequent form, not by the sum: forms counted 3 and 12 give
        // 12. The lemma is still the first form, whichever one had the higher count.
        for (const QString& form : forms[size_t(c)])
            score = std::max(score, senseCount(form, c));
        // Strictly greater, so equal scores go to the earlier class: noun, verb, adjective,
        // adverb. Without sense counts every score is 0 and this order alone decides.
        if (score > bestScore) {
            bestScore = score;
            best = static_cast<LexicalClass>(c);
            bestLemma = forms[size_t(c)].front();
        }
    }
    if (!best)
        return {};
    return {best, bestLemma};
}

// The words are cut afresh on each call and nothing is cached, so a changed text needs no reset.
std::optional<LexicalClass> LexicalTagger::tag(int position) const
{
    QList<TextRange> words;
    const int index = wordsAround(position, words);
    return index < 0 ? std::nullopt : decide(words, index).wordClass;
}

// Off a word the result is empty. A word without a class, such as "the" or a number, comes back
// whole in lower case, any apostrophe made straight.
QString LexicalTagger::lemma(int position) const
{
    QList<TextRange> words;
    const int index = wordsAround(position, words);
    if (index < 0)
        return {};
    Decision decision = decide(words, index);
    if (decision.lemma.isEmpty())
        return normalizedWord(QStringView(m_text).mid(words[index].location, words[index].length));
    return decision.lemma;
}

} // namespace mirefell
