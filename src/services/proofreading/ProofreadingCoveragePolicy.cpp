/*
 * Decides whether a suggested correction belongs to one of a few narrow kinds that may pass, and
 * refuses the rest. permits puts the replacement into the source text and hands the suggestion to
 * one rule: an article inserted or swapped, one apostrophe added or dropped, or a there/their or
 * break/brake swap. The rules cut the original and the revised text into words with policyWords,
 * then look at the neighbours of the changed word: the gap between them, their case and the class
 * LexicalTagger gives them. The flags of permits switch on stricter checks, and between calls only
 * constant lists and patterns are kept.
 */
#include "services/proofreading/ProofreadingCoveragePolicy.h"

#include "platform/text/IcuRegex.h"
#include "platform/text/LexicalTagger.h"

#include <QSet>

#include <unicode/uchar.h>

namespace mirefell {

namespace {

struct PolicyWord {
    QString text;
    TextRange range;
};

// An apostrophe between letters or right after a word belongs to the word, so dog's and dogs' are
// one word each, and so is cat' where a single quotation mark closes a phrase. Hyphens, spaces and
// other punctuation separate words. Ranges count UTF-16 units of the text passed in and hold for
// that text only.
std::vector<PolicyWord> policyWords(const QString& text)
{
    static const IcuRegex pattern(QStringLiteral("[\\p{L}\\p{N}]+(?:['’][\\p{L}]+)*['’]?"));
    std::vector<PolicyWord> words;
    for (const auto& m : pattern.matches(text))
        words.push_back({m.text(text), m.range()});
    return words;
}

QString withoutApostrophes(const QString& text)
{
    QString out = text;
    out.remove(u'\'');
    out.remove(QChar(0x2019));
    return out;
}

int apostropheCount(const QString& text)
{
    return int(text.count(u'\'') + text.count(QChar(0x2019)));
}

QString normalizedApostrophes(QString text)
{
    text.replace(QChar(0x2019), u'\'');
    return text;
}

// Builds a tagger for a single lookup; PolicyTags shares one tagger between many lookups in the
// same text.
std::optional<LexicalClass> policyTag(const PolicyWord& word, const QString& text)
{
    if (word.range.location < 0 || word.range.end() > text.size())
        return std::nullopt;
    return LexicalTagger(text).tag(word.range.location);
}

// The classes of a text's words, each found when first asked for.
class PolicyTags {
public:
    PolicyTags(const std::vector<PolicyWord>& words, const QString& text) : m_words(words), m_tagger(text), m_size(int(text.size()))
    {
        m_tags.resize(words.size());
    }
    std::optional<LexicalClass> operator[](size_t i)
    {
        if (!m_tags[i]) {
            const TextRange r = m_words[i].range;
            m_tags[i] = r.end() <= m_size ? m_tagger.tag(r.location) : std::nullopt;
        }
        return *m_tags[i];
    }

private:
    // Held by reference, so the word list has to outlive this object.
    const std::vector<PolicyWord>& m_words;
    LexicalTagger m_tagger;
    int m_size;
    // The outer optional tells whether the word was looked up, the inner one whether it has a
    // class. A word without a class is stored as a filled outer optional around an empty inner
    // one, so it is not looked up again and operator[] can always dereference the outer one.
    std::vector<std::optional<std::optional<LexicalClass>>> m_tags;
};

// Lowercase as Unicode has it (Ll and Other_Lowercase: ª, º, ʰ...), or a code point that
// lowering leaves alone and that is cased or changes when upper-cased. The mappings are the
// full, locale-free ones.
bool isLowercaseCharacter(char32_t c)
{
    const UChar32 point = UChar32(c);
    if (u_hasBinaryProperty(point, UCHAR_LOWERCASE))
        return true;
    const QString alone = QString::fromUcs4(&c, 1);
    if (alone.toLower() != alone)
        return false;
    // Digits and apostrophes are neither cased nor changed by upper-casing, so they end up false
    // here.
    return u_hasBinaryProperty(point, UCHAR_CASED) || alone.toUpper() != alone;
}

// Every code point has to pass, so 3rd, dog's and a word with a closing apostrophe all count as
// not lowercase. Callers rely on this to turn away neighbours that are names, numbers or
// possessives.
bool isLowercaseWord(const QString& word)
{
    if (word.isEmpty())
        return false;
    for (qsizetype i = 0; i < word.size(); ++i) {
        char32_t c = word.at(i).unicode();
        if (word.at(i).isHighSurrogate() && i + 1 < word.size()) {
            c = QChar::surrogateToUcs4(word.at(i), word.at(i + 1));
            ++i;
        }
        if (!isLowercaseCharacter(c))
            return false;
    }
    return true;
}

// True only when exactly one unit, a plain space, separates p from the q that follows it. In "red
// cat" p ends at 3 and q starts at 4, so it passes; a comma, a tab or a double space does not. The
// size check keeps at(from) inside the text.
bool gapPasses(const PolicyWord& p, const PolicyWord& q, const QString& text)
{
    const int from = p.range.end(), to = q.range.location;
    return to - from == 1 && to <= text.size() && text.at(from) == u' ';
}

const QSet<QString>& policyList(std::initializer_list<const char*> words, QSet<QString>& storage)
{
    for (const char* w : words)
        storage.insert(QString::fromUtf8(w));
    return storage;
}

// Each list is filled once, on the first call of its function: the static reference is initialised
// by policyList, which inserts into the static set declared just before it. Later calls return the
// same set.
#define POLICY_LIST(name, ...)                                                                                         \
    const QSet<QString>& name()                                                                                        \
    {                                                                                                                  \
        static QSet<QString> storage;                                                                                  \
        static const QSet<QString>& list = policyList({__VA_ARGS__}, storage);                                         \
        return list;                                                                                                   \
    }

// Entries are lower case with straight apostrophes and are matched exactly, so a caller that wants
// Said or car’s to match must lower-case or normalise the word before the lookup.
POLICY_LIST(hypotheticalClauseWords, "not", "no", "never", "if", "unless", "wish", "suppose", "would", "could")
POLICY_LIST(pluralQuantifiers, "two", "three", "four", "five", "six", "seven", "eight", "nine", "ten", "both",
            "several", "many")
POLICY_LIST(singularMarkers, "one", "only", "sole")
POLICY_LIST(followingDeterminers, "a", "an", "the", "this", "that", "these", "those", "each", "every")
POLICY_LIST(reportingVerbs, "said", "says", "say", "thought", "thinks", "think", "knew", "knows", "know", "believed",
            "believes", "believe", "realised", "realized", "felt", "hoped")
POLICY_LIST(brakePartWords, "lever", "pedal", "cable", "pads", "shoe", "fluid")
POLICY_LIST(vehiclePossessives, "wagon's", "bicycle's", "carriage's", "cart's", "car's", "truck's", "train's",
            "vehicle's")
#undef POLICY_LIST

bool isArticle(const QString& w)
{
    return w == QLatin1String("a") || w == QLatin1String("an");
}

// The index of the one word that differs between two texts of as many words, if exactly one does.
std::optional<size_t> onlyDifferingWord(const std::vector<PolicyWord>& a, const std::vector<PolicyWord>& b)
{
    // Words are paired by position, so texts with different word counts, identical words or a
    // second difference give no index.
    if (a.size() != b.size())
        return std::nullopt;
    std::optional<size_t> differing;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i].text != b[i].text) {
            if (differing)
                return std::nullopt;
            differing = i;
        }
    }
    return differing;
}

// Both ends count as inside. When dogs becomes dogs', the first difference lies at the end of
// dogs, and a half-open test would miss the word.
const PolicyWord* wordContaining(const std::vector<PolicyWord>& words, int v)
{
    for (const PolicyWord& w : words)
        if (w.range.location <= v && w.range.end() >= v)
            return &w;
    return nullptr;
}

// Accepts a new possessive, or it's corrected to its, only in front of a lowercase noun that
// follows after one space in the revised text. Each check can only refuse, apart from the it's
// case, which returns its own answer and never reaches the ownership and plural checks.
bool apostropheRule(const LocalProofreadingSuggestion& s, const LocalProofreadingSource& source, int offset,
                    const QString& revised, bool ownershipEvidenceChecks, bool protectPluralSubjects)
{
    const QString& text = source.text();
    const auto S = policyWords(text);
    const auto R = policyWords(revised);
    int shared = 0;
    while (shared < s.original.size() && shared < s.replacement.size() && s.original.at(shared) == s.replacement.at(shared))
        ++shared;
    // Source and revised text are the same up to the first differing unit, so one position finds
    // the changed word in both. For dogs to dog's at offset 10, three units are shared and v is
    // 13.
    const int v = offset + shared;
    const PolicyWord* sourceWord = wordContaining(S, v);
    const PolicyWord* revisedWord = wordContaining(R, v);
    if (!sourceWord || !revisedWord)
        return false;
    const size_t j = size_t(revisedWord - R.data());
    if (j + 1 >= R.size())
        return false;
    if (ownershipEvidenceChecks && !source.isUnquotedEvidence(sourceWord->range))
        return false;
    const PolicyWord& following = R[j + 1];
    if (!gapPasses(*revisedWord, following, revised) || !isLowercaseWord(following.text))
        return false;
    if (policyTag(following, revised) != LexicalClass::noun)
        return false;
    const QString a = normalizedApostrophes(sourceWord->text);
    const QString b = normalizedApostrophes(revisedWord->text);
    // its needs a verb before it, as in "wagged it's tail". After a reporting verb, as in "said
    // it's", the words may well mean it is, so the change is refused.
    if (a == QLatin1String("it's") && b == QLatin1String("its")) {
        if (j == 0)
            return false;
        const PolicyWord& preceding = R[j - 1];
        if (policyTag(preceding, revised) != LexicalClass::verb)
            return false;
        return !reportingVerbs().contains(preceding.text.toLower());
    }
    // The tags of the source text can show that the plural is a subject and not an owner. In "the
    // dogs guard the house", guard may be tagged a noun once dogs' stands before it; its tag in
    // the source, or the determiner after it, then refuses the change.
    if (protectPluralSubjects && b.endsWith(QLatin1String("s'"))) {
        const size_t k = size_t(sourceWord - S.data());
        if (k + 1 < S.size() && policyTag(S[k + 1], text) == LexicalClass::verb)
            return false;
        if (k + 2 < S.size() && gapPasses(S[k + 1], S[k + 2], text)
            && followingDeterminers().contains(S[k + 2].text.toLower()))
            return false;
    }
    if (ownershipEvidenceChecks && !ProofreadingCoveragePolicy::ownershipNumberSupported(a, b, source))
        return false;
    // Refuses a capitalised word, such as Dogs to Dog's, and any source word that already holds an
    // apostrophe.
    if (!isLowercaseWord(sourceWord->text))
        return false;
    if (b.endsWith(QLatin1String("'s")) || b.endsWith(QLatin1String("s'"))) {
        QString bare = b;
        bare.remove(u'\'');
        return bare == a;
    }
    return false;
}

// Accepts two swaps only, there to their and break to brake, both spelled in lower case. The
// suggestion may carry other words around the swapped one, but these must be the same on both
// sides.
bool homophoneRule(const LocalProofreadingSuggestion& s, int offset, const QString& revised)
{
    const auto O = policyWords(s.original);
    const auto P = policyWords(s.replacement);
    const std::optional<size_t> differing = onlyDifferingWord(O, P);
    if (!differing)
        return false;
    const PolicyWord& o = O[*differing];
    const PolicyWord& p = P[*differing];
    // Comparing words alone would miss a change in spacing or punctuation, so the swap is redone
    // on the original and must give the replacement exactly.
    QString rebuilt = s.original;
    rebuilt.replace(o.range.location, o.range.length, p.text);
    if (rebuilt != s.replacement)
        return false;
    const int changedAt = offset + p.range.location;
    const auto R = policyWords(revised);
    size_t j = R.size();
    // The swapped word has to start a word of the whole revised text too. If the replacement
    // begins in the middle of a longer word, no start matches and j stays at R.size(), which means
    // not found.
    for (size_t i = 0; i < R.size(); ++i)
        if (R[i].range.location == changedAt)
            j = i;
    if (j == R.size())
        return false;
    if (o.text == QLatin1String("there") && p.text == QLatin1String("their") && j + 1 < R.size()) {
        const PolicyWord& next = R[j + 1];
        if (!gapPasses(R[j], next, revised) || !isLowercaseWord(next.text))
            return false;
        return policyTag(next, revised) == LexicalClass::noun;
    }
    // Either neighbour is enough: a part after it, as in "break pedal", or a vehicle before it, as
    // in "the car's break".
    if (o.text == QLatin1String("break") && p.text == QLatin1String("brake")) {
        if (j + 1 < R.size() && gapPasses(R[j], R[j + 1], revised) && brakePartWords().contains(R[j + 1].text))
            return true;
        if (j == 0)
            return false;
        return vehiclePossessives().contains(normalizedApostrophes(R[j - 1].text));
    }
    return false;
}

} // namespace

// The counts must differ by one, so dogs to dog's qualifies, while dog's to dogs' and a straight
// apostrophe turned curly have equal counts and do not.
bool ProofreadingCoveragePolicy::apostropheOnlyChange(const QString& a, const QString& b)
{
    if (std::abs(apostropheCount(a) - apostropheCount(b)) != 1)
        return false;
    return withoutApostrophes(a) == withoutApostrophes(b);
}

// Recognises one added a or an, or one exchanged for the other; a removed article is not covered.
// The article must be lower case and, when added, be followed by a space within the revised piece:
// "cat" to "a cat" qualifies, "saw" to "saw a" does not.
bool ProofreadingCoveragePolicy::isArticleChange(const QString& original, const QString& revised)
{
    const auto O = policyWords(original);
    const auto R = policyWords(revised);
    if (R.size() == O.size() + 1) {
        for (const PolicyWord& w : R) {
            if (!isArticle(w.text))
                continue;
            if (w.range.end() >= revised.size() || revised.at(w.range.end()) != u' ')
                continue;
            QString remaining = revised;
            // The space after the article goes with it, so "saw a cat" is reduced to "saw cat" and
            // not to a text with two spaces.
            remaining.remove(w.range.location, w.range.length + 1);
            if (remaining == original)
                return true;
        }
        return false;
    }
    const std::optional<size_t> differing = onlyDifferingWord(O, R);
    if (!differing)
        return false;
    const PolicyWord& o = O[*differing];
    const PolicyWord& r = R[*differing];
    if (!isArticle(o.text) || !isArticle(r.text))
        return false;
    QString swapped = original;
    swapped.replace(o.range.location, o.range.length, r.text);
    return swapped == revised;
}

bool ProofreadingCoveragePolicy::permits(const LocalProofreadingSuggestion& suggestion, const LocalProofreadingSource& source,
                                         bool articleAttachmentChecks, bool ownershipEvidenceChecks,
                                         bool protectPluralSubjects)
{
    const QString& text = source.text();
    // Suggestion ranges count from the start of the document and the source text from its own
    // start: a source at 100 and a suggestion at 112 give offset 12. A length of 0 is valid and
    // means an insertion.
    const int offset = suggestion.range.location - source.range().location;
    if (offset < 0 || suggestion.range.length < 0 || text.size() < offset + suggestion.range.length)
        return false;
    QString revised = text;
    revised.replace(offset, suggestion.range.length, suggestion.replacement);
    const bool grammarOrSpelling =
        suggestion.category == QLatin1String("Grammar") || suggestion.category == QLatin1String("Spelling");
    if (grammarOrSpelling && isArticleChange(suggestion.original, suggestion.replacement))
        return articleAttachmentChecks ? permitsArticlePlacement(text, revised) : true;
    // The category plays no part here. This test comes before the homophone rule because its to
    // it's also keeps the word count and would be refused there.
    if (apostropheOnlyChange(suggestion.original, suggestion.replacement))
        return apostropheRule(suggestion, source, offset, revised, ownershipEvidenceChecks, protectPluralSubjects);
    if (grammarOrSpelling && policyWords(suggestion.original).size() == policyWords(suggestion.replacement).size())
        return homophoneRule(suggestion, offset, revised);
    return false;
}

// Works on the whole texts in two stages. First a noun phrase must follow the article; any doubt
// there refuses. Then, for an insertion only, the words before it are searched for signs that an
// article does not fit; here doubt permits.
bool ProofreadingCoveragePolicy::permitsArticlePlacement(const QString& original, const QString& revised)
{
    const auto O = policyWords(original);
    const auto R = policyWords(revised);
    const bool insertion = R.size() == O.size() + 1;
    std::vector<size_t> candidates;
    if (insertion) {
        for (size_t i = 0; i < R.size(); ++i) {
            const PolicyWord& w = R[i];
            if (!isArticle(w.text) || w.range.end() + 1 > revised.size() || revised.at(w.range.end()) != u' ')
                continue;
            QString remaining = revised;
            remaining.remove(w.range.location, w.range.length + 1);
            if (remaining == original)
                candidates.push_back(i);
        }
    } else if (R.size() > O.size()) {
        // Two or more words more: no single article position can be named.
        return false;
    } else if (!R.empty()) {
        for (size_t i = 0; i < R.size(); ++i)
            if (i >= O.size() || R[i].text != O[i].text)
                candidates.push_back(i);
    }
    // Adding a second a to "a dog" gives two candidates, since removing either one restores the
    // original. With no single position to judge, the change is refused.
    if (candidates.size() != 1)
        return false;
    const size_t i = candidates.front();
    if (i + 1 >= R.size())
        return false;

    PolicyTags revisedTags(R, revised);
    bool nounFound = false;
    // Looks at up to five words after the article, so at most four modifiers may precede the noun.
    // Adjectives pass, and so do words tagged as verbs that end in ed or ing, as in "a smiling
    // boy"; another class, a capital or a gap other than one space refuses.
    for (size_t j = i + 1; j <= i + 5 && j < R.size(); ++j) {
        if (!gapPasses(R[j - 1], R[j], revised) || !isLowercaseWord(R[j].text) || !revisedTags[j])
            return false;
        const LexicalClass c = *revisedTags[j];
        if (c == LexicalClass::noun) {
            nounFound = true;
            break;
        }
        if (c == LexicalClass::verb) {
            if (!R[j].text.endsWith(QLatin1String("ed")) && !R[j].text.endsWith(QLatin1String("ing")))
                return false;
        } else if (c != LexicalClass::adjective) {
            return false;
        }
    }
    if (!nounFound)
        return false;
    if (!insertion || i == 0)
        return true;

    // The words before an insertion are the same in both texts, so O[i - 1] is the word just
    // before the article. Punctuation or a wider gap between them starts a new phrase, and the
    // article may stand.
    const PolicyWord& before = O[i - 1];
    if (R[i].range.location - before.range.end() != 1 || original.mid(before.range.end(), 1) != QLatin1String(" "))
        return true;
    PolicyTags originalTags(O, original);
    const auto previous = originalTags[i - 1];
    if (!previous)
        return true;
    // An article does not fit inside a phrase already begun, as in "big a dog" or "very a dog".
    if (*previous == LexicalClass::adjective || *previous == LexicalClass::adverb)
        return false;
    if (*previous != LexicalClass::verb)
        return true;
    // With i below 3, at most one word stands before the verb, too few for both a noun and an
    // earlier verb.
    if (i < 3)
        return true;
    bool subjectSeen = false;
    // Walks back from the verb before the article and refuses when a noun or pronoun is met and
    // then another verb. In "he heard birds sing song" with an article before song, i is 4: birds
    // sets subjectSeen and heard refuses, if tagged as noun and verb. A conjunction or a broken
    // gap ends the clause first and permits.
    for (int k = int(i) - 2; k >= 0; --k) {
        if (!gapPasses(O[size_t(k)], O[size_t(k) + 1], original))
            return true;
        const auto c = originalTags[size_t(k)];
        if (!c)
            continue;
        if (*c == LexicalClass::conjunction)
            return true;
        if (*c == LexicalClass::noun || *c == LexicalClass::pronoun) {
            subjectSeen = true;
        } else if (*c == LexicalClass::verb) {
            if (subjectSeen)
                return false;
            subjectSeen = false;
        }
    }
    return true;
}

// Looks in the source for words that show how many owners there are. For dogs to dog's, "one dog"
// supports the change and "two dogs" speaks against it; for dogs to dogs' it is the reverse.
// Expects straight apostrophes in both words, and before must be the bare plural.
bool ProofreadingCoveragePolicy::ownershipNumberSupported(const QString& before, const QString& after,
                                                          const LocalProofreadingSource& source)
{
    QString singular, plural;
    const bool possessiveSingular = after.endsWith(QLatin1String("'s"));
    if (possessiveSingular) {
        singular = after.left(after.size() - 2);
        plural = singular + u's';
    } else if (after.endsWith(QLatin1String("s'"))) {
        plural = after.left(after.size() - 1);
        singular = plural.left(plural.size() - 1);
    } else {
        return false;
    }
    if (singular.isEmpty() || before != plural)
        return false;
    const QString& text = source.text();
    const auto words = policyWords(text);
    if (words.empty())
        return false;
    bool singularEvidence = false, pluralEvidence = false;
    // Starts at 1 because the evidence is a pair, the marker or number and the word right after
    // it.
    for (size_t i = 1; i < words.size(); ++i) {
        const PolicyWord& w = words[i];
        if (w.text != singular && w.text != plural)
            continue;
        const PolicyWord& p = words[i - 1];
        if (!gapPasses(p, w, text) || !source.isUnquotedEvidence({p.range.location, w.range.end() - p.range.location}))
            continue;
        // The clause before the owner must not be hypothetical or negated.
        const QString lead = text.left(p.range.location);
        // Moves back to the nearest separator, so only the marker's own clause is searched. A
        // comma is not a separator: in "if it rains, one dog stays" the if still rules out "one
        // dog".
        int cut = int(lead.size());
        static const QString separators = QStringLiteral(".!?;:“”\"\n");
        while (cut > 0 && !separators.contains(lead.at(cut - 1)))
            --cut;
        bool hypothetical = false;
        for (const PolicyWord& clauseWord : policyWords(lead.mid(cut)))
            if (hypotheticalClauseWords().contains(clauseWord.text.toLower()))
                hypothetical = true;
        if (hypothetical)
            continue;
        const QString marker = p.text.toLower();
        if (w.text == singular && singularMarkers().contains(marker))
            singularEvidence = true;
        bool isNumber = false;
        const int number = p.text.toInt(&isNumber);
        // Digits count as well as the listed words: "3 dogs" is plural evidence, "1 dogs" is none.
        if (w.text == plural && (pluralQuantifiers().contains(marker) || (isNumber && number > 1)))
            pluralEvidence = true;
    }
    // Evidence for both numbers, or for neither, refuses the change.
    return possessiveSingular ? (singularEvidence && !pluralEvidence) : (pluralEvidence && !singularEvidence);
}

} // namespace mirefell
