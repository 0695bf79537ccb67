// Placing the model's edits in the passage and deciding which of them the passage supports:
// resolution of quoted spans (plain and extended), resolution of replies to a masked passage,
// the word-level evidence checks, narrowing to the words really changed, and the merge with
// the rule and spelling-checker findings.

#include "services/proofreading/LocalProofreadingSource.h"
#include "services/proofreading/ProofreadingCharacters.h"
#include "services/proofreading/ProofreadingCoveragePolicy.h"

#include "platform/spelling/SpellChecker.h"
#include "platform/text/IcuRegex.h"
#include "platform/text/LexicalTagger.h"

#include <QSet>

#include <algorithm>
#include <climits>

namespace mirefell {

namespace {

// Keys are in small letters because resolveOne trims and lowers a candidate's category before
// looking it up here. The finished suggestion carries the key with its first letter raised, and
// the evidence check compares against that form.
const QStringList& resolutionCategories()
{
    static const QStringList categories{QStringLiteral("spelling"), QStringLiteral("grammar"),
                                        QStringLiteral("punctuation")};
    return categories;
}

// Words whose change would change what the passage says.
const QSet<QString>& resolutionMeaningMarkers()
{
    // Entries must be in small letters, since the lookup is made with words already lowered by
    // resolutionLexicalWords. Contractions in n't and words holding a digit are not listed;
    // protectedWords adds them by test.
    static const QSet<QString> markers = [] {
        QSet<QString> set;
        for (const char* word :
             {"no", "not", "never", "neither", "nor", "nobody", "nothing", "none", "without", "zero", "one", "two",
              "three", "four", "five", "six", "seven", "eight", "nine", "ten", "eleven", "twelve", "thirteen",
              "fourteen", "fifteen", "sixteen", "seventeen", "eighteen", "nineteen", "twenty", "thirty", "forty",
              "fifty", "sixty", "seventy", "eighty", "ninety", "hundred", "thousand", "million", "billion", "first",
              "second", "third", "he", "she", "they", "him", "her", "his", "hers", "their", "theirs", "i", "me", "my",
              "mine", "we", "us", "our", "ours", "you", "your", "yours", "it", "its"})
            set.insert(QString::fromLatin1(word));
        return set;
    }();
    return markers;
}

const IcuRegex& resolutionWordPattern()
{
    // One apostrophe followed by letters stays inside the word, so "don't" is one word while
    // "well-known" is two. A trailing apostrophe falls outside: "boys'" yields "boys", so adding
    // that mark leaves the word list unchanged.
    static const IcuRegex pattern(QStringLiteral("[\\p{L}\\p{N}]+(?:['’][\\p{L}]+)?"));
    return pattern;
}

QString trimmedOfSpace(const QString& text)
{
    return text.trimmed();
}

QStringList resolutionLexicalWords(const QString& text)
{
    QStringList words;
    if (!resolutionWordPattern().isValid())
        return words;
    for (const auto& m : resolutionWordPattern().matches(text)) {
        QString word = m.text(text).toLower();
        // Folding the curly apostrophe makes "don’t" and "don't" the same word, so a change of
        // apostrophe style alone does not count as a change of words.
        word.replace(QChar(0x2019), u'\'');
        words.append(word);
    }
    return words;
}

// Returns the protected words in the order they occur, repeats included. The caller compares whole
// lists, so swapping, dropping or doubling a protected word counts as a change of meaning.
QStringList protectedWords(const QString& text, bool extendedCoverage)
{
    QStringList kept;
    for (QString word : resolutionLexicalWords(text)) {
        // Both sides of a candidate pass through this folding, which lets two common confusions
        // through in extended mode. For "its" to "it's" both lists become [its]; without the
        // folding they would be [its] and [] and the edit would be refused. In the same way
        // "there" and "their" both give [their].
        if (extendedCoverage) {
            if (word == QLatin1String("it's"))
                word = QStringLiteral("its");
            else if (word == QLatin1String("there"))
                word = QStringLiteral("their");
        }
        const bool hasNumber = std::any_of(word.begin(), word.end(), [](QChar c) { return c.isNumber(); });
        if (resolutionMeaningMarkers().contains(word) || word.endsWith(QLatin1String("n't")) || hasNumber)
            kept.append(word);
    }
    return kept;
}

bool preservesMeaningMarkers(const LocalProofreadingCandidate& candidate, bool extendedCoverage)
{
    return protectedWords(candidate.original, extendedCoverage) == protectedWords(candidate.replacement, extendedCoverage);
}

bool isDoubleQuote(QChar c)
{
    return c == u'"' || c == QChar(0x201C) || c == QChar(0x201D);
}

bool isAnyQuote(QChar c)
{
    return isDoubleQuote(c) || c == QChar(0x2019) || c == u'\'';
}

// Looks past closing quotes and spaces, so a passage ending in a full stop and a quotation mark
// still reports the full stop. Empty text, or text made only of spaces and quotes, gives no value,
// which isSentenceEnd treats as no ending.
std::optional<QChar> lastSignificant(const QString& text)
{
    for (qsizetype i = text.size() - 1; i >= 0; --i) {
        const QChar c = text.at(i);
        if (!c.isSpace() && !isAnyQuote(c))
            return c;
    }
    return std::nullopt;
}

bool isSentenceEnd(std::optional<QChar> c)
{
    return c && (*c == u'.' || *c == u'!' || *c == u'?');
}

// Refuses an edit that lowers the number of double quotes or loses a closing mark. Changing
// "home." to "home," is caught because the last significant character goes from a full stop to a
// comma; "home." to "home!" passes, as both are sentence endings.
bool removesStructuralPunctuation(const LocalProofreadingCandidate& candidate)
{
    const auto quotes = [](const QString& text) { return std::count_if(text.begin(), text.end(), isDoubleQuote); };
    if (quotes(candidate.replacement) < quotes(candidate.original))
        return true;
    return isSentenceEnd(lastSignificant(candidate.original)) && !isSentenceEnd(lastSignificant(candidate.replacement));
}

// Letters, numbers and the two apostrophes, decided on the whole code point (an emoji beside a
// span is no part of a word).
bool isResolutionWordCharacter(char32_t c)
{
    return c != 0 && (QChar::isLetterOrNumber(c) || c == u'\'' || c == 0x2019);
}

// An edge is tested only where the quoted span itself begins or ends with a word character. "he"
// inside "the" fails because "t" stands before it, while a span starting with a comma may directly
// follow a letter.
bool hasWordBoundaries(const QString& text, TextRange range, const QString& original)
{
    using namespace proofreading_characters;
    if (range.location < 0 || range.length < 0 || range.end() > text.size())
        return false;
    if (isResolutionWordCharacter(codePointAt(original, 0))
        && isResolutionWordCharacter(codePointBefore(text, range.location)))
        return false;
    if (isResolutionWordCharacter(codePointBefore(original, original.size()))
        && isResolutionWordCharacter(codePointAt(text, range.end())))
        return false;
    return true;
}

int countMatches(const IcuRegex& pattern, const QString& text)
{
    return int(pattern.matches(text).size());
}

QString applied(const QString& text, int at, const LocalProofreadingCandidate& candidate)
{
    QString edited = text;
    edited.replace(at, candidate.original.size(), candidate.replacement);
    return edited;
}

std::vector<int> occurrences(const QString& text, const QString& needle)
{
    std::vector<int> found;
    if (needle.isEmpty())
        return found;
    qsizetype at = text.indexOf(needle);
    while (at >= 0) {
        found.push_back(int(at));
        // Advancing by one unit instead of the needle's length also finds overlapping matches:
        // "aa" in "aaa" is found at 0 and 1. That matters because callers use the count to decide
        // whether a span is ambiguous.
        at = text.indexOf(needle, at + 1);
    }
    return found;
}

int apostrophes(const QString& text)
{
    return int(text.count(u'\'') + text.count(QChar(0x2019)));
}

} // namespace

// ---- resolution --------------------------------------------------------------------------------

std::optional<LocalProofreadingCandidate>
LocalProofreadingSource::anchoredCoverageCandidate(const LocalProofreadingCandidate& candidate) const
{
    // A candidate whose original already stands in the passage keeps its text as given; the block
    // below repairs only a mismatch in apostrophe style. The later steps may still restyle
    // apostrophes or change the category.
    LocalProofreadingCandidate out = candidate;
    if (candidate.original.isEmpty() || !m_text.contains(candidate.original)) {
        QString text = m_text, original = candidate.original, replacement = candidate.replacement;
        // Each replacement swaps one UTF-16 unit for one, so an index found in the folded copy is
        // also valid in m_text.
        text.replace(QChar(0x2019), u'\'');
        original.replace(QChar(0x2019), u'\'');
        replacement.replace(QChar(0x2019), u'\'');
        if (original.isEmpty())
            return std::nullopt;
        const qsizetype at = text.indexOf(original);
        // The folded span must occur exactly once. With two matches there is no telling which one
        // was quoted, so the candidate is dropped.
        if (at < 0 || text.indexOf(original, at + 1) >= 0)
            return std::nullopt;
        const QString own = m_text.mid(at, original.size());
        int p = 0;
        while (p < original.size() && p < replacement.size() && original.at(p) == replacement.at(p))
            ++p;
        int s = 0;
        // Subtracting p keeps the shared ending from overlapping the shared beginning. For "aa" to
        // "a", p is 1 and nothing is left for s; counting the same letter twice would give the
        // middle part below a negative length.
        while (s < original.size() - p && s < replacement.size() - p
               && original.at(original.size() - 1 - s) == replacement.at(replacement.size() - 1 - s))
            ++s;
        out.original = own;
        // Shared parts come from the passage so that its own apostrophes survive, and only the
        // differing middle comes from the reply. With "don’t has" in the passage and a reply
        // turning "don't has" into "don't have", p is 8 and s is 0, giving "don’t ha" plus "ve".
        out.replacement = own.left(p) + candidate.replacement.mid(p, candidate.replacement.size() - s - p)
            + own.right(s);
    }
    if (ProofreadingCoveragePolicy::apostropheOnlyChange(out.original, out.replacement)
        && apostrophes(out.replacement) > apostrophes(out.original)) {
        static const IcuRegex inWord(QStringLiteral("\\p{L}'\\p{L}"));
        // An added apostrophe follows the passage: straight if a straight one already stands
        // between two letters somewhere, otherwise curly. The loop below applies that style to
        // each apostrophe in the replacement, not just the new one.
        const QChar style = inWord.found(m_text) ? QChar(u'\'') : QChar(0x2019);
        for (QChar& c : out.replacement)
            if (c == u'\'' || c == QChar(0x2019))
                c = style;
    }
    // Only a recognised category is rewritten, so a candidate with an unknown one is still refused
    // in resolveOne instead of being rescued here.
    if (resolutionCategories().contains(trimmedOfSpace(out.category).toLower())
        && ProofreadingCoveragePolicy::isArticleChange(out.original, out.replacement))
        out.category = QStringLiteral("grammar");
    return out;
}

std::optional<LocalProofreadingSuggestion>
LocalProofreadingSource::resolveOne(const LocalProofreadingCandidate& candidate, bool extended,
                                    const std::vector<TextSpan>& spans,
                                    const std::vector<TaggedDialogueComma>& commas) const
{
    const QString key = trimmedOfSpace(candidate.category).toLower();
    if (!resolutionCategories().contains(key))
        return std::nullopt;
    const QString reason = trimmedOfSpace(candidate.reason);
    if (reason.isEmpty() || trimmedOfSpace(candidate.original).isEmpty())
        return std::nullopt;
    // These checks need only the candidate's own text, so they run before the passage is searched.
    if (candidate.replacement == candidate.original || removesStructuralPunctuation(candidate)
        || !preservesMeaningMarkers(candidate, extended))
        return std::nullopt;
    // A punctuation edit must leave the words alone. The extended exception is needed because an
    // apostrophe alters the word itself: "Marys" to "Mary's" compares as "marys" against "mary's".
    if (key == QLatin1String("punctuation")
        && resolutionLexicalWords(candidate.original) != resolutionLexicalWords(candidate.replacement)
        && !(extended && ProofreadingCoveragePolicy::apostropheOnlyChange(candidate.original, candidate.replacement)))
        return std::nullopt;

    const std::vector<int> found = occurrences(m_text, candidate.original);
    if (found.empty())
        return std::nullopt;
    const auto voice = singleQuotedVoice(m_text, std::nullopt);
    int anchor = found.front();
    // A repeated span is ambiguous and is refused in plain mode. Extended mode discards the
    // occurrences where the edit could not apply, because of dialogue, word boundaries or the
    // single-quoted voice, and goes on only if exactly one is left.
    if (found.size() > 1) {
        if (!extended)
            return std::nullopt;
        std::vector<int> accepted;
        for (int at : found) {
            const TextSpan changed = changedRange(candidate, at);
            if (rewritesDialogue(candidate, at, spans)
                || !hasWordBoundaries(m_text, {at, int(candidate.original.size())}, candidate.original))
                continue;
            if (voice && changed.overlaps(voice->span))
                continue;
            accepted.push_back(at);
        }
        if (accepted.size() != 1)
            return std::nullopt;
        anchor = accepted.front();
    }
    // Repeats among several occurrences were already tested in the loop above; this covers a span
    // that occurs only once. Plain mode does not ask for word boundaries.
    if (extended && !hasWordBoundaries(m_text, {anchor, int(candidate.original.size())}, candidate.original))
        return std::nullopt;
    if (rewritesDialogue(candidate, anchor, spans))
        return std::nullopt;

    // A speech-tag comma inside the change must survive it.
    const TextSpan changed = changedRange(candidate, anchor);
    // Only commas within the part that really changes are at risk, so those in the unchanged ends
    // of the quoted span are not collected.
    std::vector<TaggedDialogueComma> inside;
    for (const auto& comma : commas)
        if (comma.location >= changed.lower && comma.location < changed.upper)
            inside.push_back(comma);
    const QString edited = applied(m_text, anchor, candidate);
    if (!inside.empty()) {
        const auto after = taggedDialogueCommas(edited);
        // Commas are matched by their anchor instead of their position, because the edit can shift
        // positions. The edited passage must have at least as many commas with that anchor as
        // before.
        for (const auto& comma : inside) {
            const auto same = [&](const TaggedDialogueComma& c) { return c.anchor == comma.anchor; };
            if (std::count_if(after.begin(), after.end(), same) < std::count_if(commas.begin(), commas.end(), same))
                return std::nullopt;
        }
    }
    // Matches pairs such as ",," and ".," and ",." but not "..", so an ellipsis is not counted.
    // Comparing totals lets a pair already in the passage stand. In "she said, then", changing
    // "said" to "said," makes "said,,", raising the count from 0 to 1, and the edit is refused.
    static const IcuRegex doubled(QStringLiteral("[.,;:][,;:]|[,;:]\\."));
    if (!doubled.isValid() || countMatches(doubled, edited) > countMatches(doubled, m_text))
        return std::nullopt;

    // From here the position is relative to the manuscript, not the passage. The text at that
    // place must equal the quoted original, so a suggestion is never returned with a range that
    // covers other words.
    const int location = anchor + m_range.location;
    if (location + candidate.original.size() > m_manuscript.size()
        || QStringView(m_manuscript).mid(location, candidate.original.size()) != candidate.original)
        return std::nullopt;
    QString category = key;
    category[0] = category[0].toUpper();
    return LocalProofreadingSuggestion{{location, int(candidate.original.size())}, candidate.original,
                                       candidate.replacement, category, reason};
}

std::vector<LocalProofreadingSuggestion>
LocalProofreadingSource::resolve(const std::vector<LocalProofreadingCandidate>& candidates, bool extendedCoverage) const
{
    // Quoted spans and speech-tag commas depend only on the passage, so they are computed once and
    // shared by each resolveOne call.
    const std::vector<TextSpan> spans = quotedSpans(m_text);
    const std::vector<TaggedDialogueComma> commas = taggedDialogueCommas(m_text);
    std::vector<LocalProofreadingSuggestion> resolved;
    for (const auto& given : candidates) {
        std::optional<LocalProofreadingCandidate> candidate = given;
        if (extendedCoverage)
            candidate = anchoredCoverageCandidate(given);
        if (!candidate)
            continue;
        if (auto suggestion = resolveOne(*candidate, extendedCoverage, spans, commas))
            resolved.push_back(std::move(*suggestion));
    }
    // The overlap pass below relies on this order: looking at the next suggestion is enough to
    // know whether a later one starts inside the current range.
    sortSuggestionsByLocation(resolved);
    // Both members of an overlapping pair go; suggestions that only touch stay.
    std::vector<LocalProofreadingSuggestion> kept;
    // Holds the furthest end so far, counting suggestions already dropped. With ranges 0 to 20, 2
    // to 4 and 10 to 12, the third clears the second but still lies inside the first, and the
    // running maximum of 20 removes it. Two suggestions for the same range remove each other as
    // well.
    int greatestEnd = INT_MIN;
    for (size_t i = 0; i < resolved.size(); ++i) {
        const auto& s = resolved[i];
        const bool clearBefore = s.range.location >= greatestEnd;
        const bool clearAfter = i + 1 == resolved.size() || resolved[i + 1].range.location >= s.range.end();
        greatestEnd = std::max(greatestEnd, s.range.end());
        if (clearBefore && clearAfter)
            kept.push_back(s);
    }
    return kept;
}

std::vector<LocalProofreadingSuggestion>
LocalProofreadingSource::resolvingMaskedCandidates(const std::vector<LocalProofreadingCandidate>& candidates,
                                                   const QString& masked) const
{
    // An original must fit wholly within one visible stretch, so a span that reaches across a
    // placeholder is dropped. An empty original is skipped first, because every segment contains
    // the empty string.
    const QStringList segments = masked.split(quotedSpeechPlaceholder);
    std::vector<LocalProofreadingCandidate> kept;
    for (const auto& candidate : candidates) {
        if (candidate.original.isEmpty() || candidate.replacement.contains(quotedSpeechPlaceholder))
            continue;
        if (std::any_of(segments.begin(), segments.end(),
                        [&](const QString& segment) { return segment.contains(candidate.original); }))
            kept.push_back(candidate);
    }
    // Resolution runs on the full passage under the plain rules, so an original that stands in
    // visible text and again elsewhere, even in the hidden speech, is refused as ambiguous.
    return resolve(kept, false);
}

// ---- evidence ----------------------------------------------------------------------------------

namespace {

const QStringList& evidenceGroups(const QString& word)
{
    // Present and past forms are kept in separate groups so that agreement can be corrected
    // without changing tense: "was" to "were" matches, "is" to "was" does not.
    static const std::vector<QStringList> groups{
        {QStringLiteral("is"), QStringLiteral("are"), QStringLiteral("am")},
        {QStringLiteral("was"), QStringLiteral("were")},
        {QStringLiteral("has"), QStringLiteral("have")},
        {QStringLiteral("does"), QStringLiteral("do")}};
    static const QStringList none;
    for (const auto& group : groups)
        if (group.contains(word))
            return group;
    return none;
}

// Builds the regular form by spelling alone: "carry" gives "carries", "play" gives "plays" because
// a vowel precedes the y, and "watch" and "go" take "es". Expects a word in small letters.
QString thirdPersonForm(const QString& word)
{
    static const QString vowels = QStringLiteral("aeiou");
    if (word.size() >= 2 && word.endsWith(u'y') && word.at(word.size() - 2).isLetter()
        && !vowels.contains(word.at(word.size() - 2)))
        return word.chopped(1) + QStringLiteral("ies");
    for (const char* ending : {"s", "sh", "ch", "x", "z", "o"})
        if (word.endsWith(QLatin1String(ending)))
            return word + QStringLiteral("es");
    return word + u's';
}

bool agreeAsPresentForms(const QString& a, const QString& b)
{
    const QStringList& group = evidenceGroups(a);
    if (!group.isEmpty() && group.contains(b))
        return true;
    // Tried in both directions, since the edit may add the ending or remove it: "go" to "goes" and
    // "goes" to "go" both agree.
    return thirdPersonForm(a) == b || thirdPersonForm(b) == a;
}

bool isAuxiliaryWord(const QString& word)
{
    static const QSet<QString> auxiliaries{QStringLiteral("is"),  QStringLiteral("are"),  QStringLiteral("am"),
                                           QStringLiteral("was"), QStringLiteral("were"), QStringLiteral("has"),
                                           QStringLiteral("have"), QStringLiteral("does"), QStringLiteral("do")};
    return auxiliaries.contains(word);
}

// Small letters only, or a capital followed by at least one more character, all small; a
// letter's combining marks belong to it.
bool isPlainWord(const QString& word)
{
    using namespace proofreading_characters;
    const QStringList letters = characters(word);
    if (letters.isEmpty())
        return false;
    for (qsizetype i = 1; i < letters.size(); ++i)
        if (!isLowerCaseLetter(letters.at(i)))
            return false;
    return isLowerCaseLetter(letters.front()) || (isUpperCaseLetter(letters.front()) && letters.size() > 1);
}

bool startsWithCapital(const QString& word)
{
    using namespace proofreading_characters;
    const QStringList letters = characters(word);
    return !letters.isEmpty() && isUpperCaseLetter(letters.front());
}

struct EvidenceWord {
    QString text;
    TextRange range;
};

std::vector<EvidenceWord> evidenceWords(const QString& text)
{
    std::vector<EvidenceWord> words;
    for (const auto& m : resolutionWordPattern().matches(text))
        words.push_back({m.text(text), m.range()});
    return words;
}

QString evidenceSkeleton(const QString& text, const std::vector<EvidenceWord>& words)
{
    QString out = text;
    // Working from the last word to the first keeps the earlier ranges valid while the text
    // changes length. "She go, now" becomes "# #, #", so equal skeletons mean the spacing and
    // punctuation are untouched.
    for (auto it = words.rbegin(); it != words.rend(); ++it)
        out.replace(it->range.location, it->range.length, QStringLiteral("#"));
    return out;
}

bool spellingEvidence(const QString& original, const QString& replacement, const SpellChecker& checker)
{
    if (!isPlainWord(original) || !isPlainWord(replacement))
        return false;
    if (startsWithCapital(original) != startsWithCapital(replacement))
        return false;
    const QStringList languages = checker.spellingLanguages();
    // One language that accepts the original is enough to refuse the edit, which protects words
    // that are correct in another enabled language.
    for (const QString& language : languages)
        if (checker.checkWord(original, 0, language))
            return false;
    // The same language must both accept the replacement and offer it as a guess for the original.
    // With no languages listed, the answer is false.
    for (const QString& language : languages)
        if (checker.checkWord(replacement, 0, language) && checker.guesses(original, language).contains(replacement))
            return true;
    return false;
}

} // namespace

std::vector<LocalProofreadingSuggestion> LocalProofreadingSource::evidenceCheckedModelSuggestions(
    const std::vector<LocalProofreadingSuggestion>& suggestions, bool extendedCoverage, bool articleAttachmentChecks,
    bool ownershipEvidenceChecks, bool protectPluralSubjects, const SpellChecker* checkerIn) const
{
    const SpellChecker& checker = checkerIn ? *checkerIn : SpellChecker::shared();
    const bool patternValid = resolutionWordPattern().isValid();
    std::vector<LocalProofreadingSuggestion> kept;
    for (const auto& suggestion : suggestions) {
        // A suggestion the coverage policy permits is kept at once, without the word checks below.
        // One it does not permit is not lost yet and can still pass on evidence.
        if (extendedCoverage
            && ProofreadingCoveragePolicy::permits(suggestion, *this, articleAttachmentChecks, ownershipEvidenceChecks,
                                                   protectPluralSubjects)) {
            kept.push_back(suggestion);
            continue;
        }
        if (protectPluralSubjects
            && ProofreadingCoveragePolicy::apostropheOnlyChange(suggestion.original, suggestion.replacement))
            continue;
        if (!patternValid)
            continue;
        const auto before = evidenceWords(suggestion.original);
        const auto after = evidenceWords(suggestion.replacement);
        // Words are compared pair by pair, so both sides need the same number of words and the
        // same text between them. An edit that adds, removes or joins words, or alters
        // punctuation, stops here.
        if (before.size() != after.size()
            || evidenceSkeleton(suggestion.original, before) != evidenceSkeleton(suggestion.replacement, after))
            continue;
        std::vector<size_t> changed;
        for (size_t i = 0; i < before.size(); ++i)
            if (before[i].text != after[i].text)
                changed.push_back(i);
        if (changed.empty())
            continue;
        bool passes = true;
        if (suggestion.category == QLatin1String("Spelling")) {
            for (size_t i : changed)
                passes = passes && spellingEvidence(before[i].text, after[i].text, checker);
        } else if (suggestion.category == QLatin1String("Grammar")) {
            // An auxiliary passes on its own; any other word is tagged in the edited passage,
            // which the suggestion must lie within.
            const int offset = suggestion.range.location - m_range.location;
            std::optional<LexicalTagger> tagger;
            for (size_t i : changed) {
                const QString a = before[i].text.toLower(), b = after[i].text.toLower();
                // The equality test is needed because an edit of capitals only, such as "Is" to
                // "is", would otherwise count as agreeing through the shared verb group.
                if (a == b || !agreeAsPresentForms(a, b)) {
                    passes = false;
                    break;
                }
                if (isAuxiliaryWord(a))
                    continue;
                if (offset < 0 || offset + suggestion.range.length > m_text.size()) {
                    passes = false;
                    break;
                }
                // The tagger is built at the first word that needs it and reused for the rest of
                // this suggestion, since the edited passage is the same for all of them.
                if (!tagger) {
                    QString edited = m_text;
                    edited.replace(offset, suggestion.range.length, suggestion.replacement);
                    tagger.emplace(edited);
                }
                // Text before the suggestion is unchanged, so a word's place in the edited passage
                // is the offset plus its place in the replacement: offset 10 and word position 4
                // give 14. The position must come from the new words, as earlier changes may have
                // altered lengths.
                if (tagger->tag(offset + after[i].range.location) != LexicalClass::verb) {
                    passes = false;
                    break;
                }
            }
        } else {
            // Punctuation has no word evidence to offer, so such a suggestion survives only
            // through the coverage policy above.
            passes = false;
        }
        if (passes)
            kept.push_back(suggestion);
    }
    return kept;
}

// ---- narrowing and merge --------------------------------------------------------------------

namespace {

// A character counts as part of a word by its base: a letter (with its marks), a number or an
// apostrophe; an emoji does not.
bool isNarrowingWordCharacter(const QString& character)
{
    return isResolutionWordCharacter(proofreading_characters::codePointAt(character, 0));
}

int unitLength(const QStringList& clusters, int from, int to)
{
    int length = 0;
    for (int i = from; i < to; ++i)
        length += int(clusters.at(i).size());
    return length;
}

} // namespace

LocalProofreadingSuggestion
LocalProofreadingSource::minimizingAnchoredSuggestion(const LocalProofreadingSuggestion& suggestion) const
{
    const int offset = suggestion.range.location - m_range.location;
    // Narrowing counts from the start of the original, so the passage must hold exactly that text
    // at the offset; otherwise the suggestion is returned as it came.
    if (offset < 0 || offset + suggestion.original.size() > m_text.size()
        || QStringView(m_text).mid(offset, suggestion.original.size()) != suggestion.original)
        return suggestion;
    const QStringList o = proofreading_characters::characters(suggestion.original);
    const QStringList r = proofreading_characters::characters(suggestion.replacement);
    const int a = int(o.size()), b = int(r.size());
    int p = 0;
    while (p < a && p < b && o.at(p) == r.at(p))
        ++p;
    int q = 0;
    while (q < a - p && q < b - p && o.at(a - 1 - q) == r.at(b - 1 - q))
        ++q;
    int start = p, end = a - q;
    // A pure insertion leaves nothing of the original selected, so a neighbouring character is
    // taken in to give the range something to cover. For "well I" to "well, I", start and end are
    // both 4; start steps back to the last "l", and the widening below takes it to 0, giving
    // "well" to "well,".
    if (start == end) {
        if (start > 0 && isNarrowingWordCharacter(o.at(start - 1)))
            --start;
        else if (q > 0)
            ++end;
        else
            end = a;
    }
    // Both edges move outwards until they no longer cut a word. "She go home" to "She goes home"
    // differs only by "es", but the result is "go" to "goes", not a fragment.
    while (start > 0 && start < a && isNarrowingWordCharacter(o.at(start - 1)) && isNarrowingWordCharacter(o.at(start)))
        --start;
    while (end > 0 && end < a && isNarrowingWordCharacter(o.at(end - 1)) && isNarrowingWordCharacter(o.at(end)))
        ++end;
    if (start >= end)
        return suggestion;
    // The characters after end are the same on both sides, so the replacement stops equally far
    // from its own end. In the "goes" example that is 13 - (11 - 6) = 8.
    const int replacementEnd = b - (a - end);
    if (replacementEnd < start)
        return suggestion;
    LocalProofreadingSuggestion narrowed = suggestion;
    narrowed.original = o.mid(start, end - start).join(QString());
    narrowed.replacement = r.mid(start, replacementEnd - start).join(QString());
    // start counts whole characters while ranges count UTF-16 units, so the skipped characters are
    // measured by their unit lengths. Adding start directly would misplace the range after an
    // emoji or a combining mark.
    narrowed.range = {suggestion.range.location + unitLength(o, 0, start), int(narrowed.original.size())};
    return narrowed;
}

std::vector<LocalProofreadingSuggestion>
LocalProofreadingSource::mergingNativeSuggestions(const std::vector<LocalProofreadingSuggestion>& native,
                                                  const std::vector<LocalProofreadingSuggestion>& model)
{
    static const QString finalMarks = QStringLiteral(",.!?;:");
    const auto endsWithMark = [](const QString& text) { return !text.isEmpty() && finalMarks.contains(text.back()); };
    // Native findings are all kept; a model suggestion gives way whenever the two conflict.
    std::vector<LocalProofreadingSuggestion> merged = native;
    for (const auto& m : model) {
        const bool excluded = std::any_of(native.begin(), native.end(), [&](const LocalProofreadingSuggestion& n) {
            const int overlap = std::min(n.range.end(), m.range.end()) - std::max(n.range.location, m.range.location);
            if (overlap > 0)
                return true;
            // The ranges only touch here, yet applying both could double the punctuation: the
            // model adds a mark at the end of its text exactly where a native finding begins. A
            // model edit whose original already ended in a mark is not affected.
            return n.range.location == m.range.end() && endsWithMark(m.replacement) && !endsWithMark(m.original);
        });
        if (!excluded)
            merged.push_back(m);
    }
    sortSuggestionsByLocation(merged);
    return merged;
}

} // namespace mirefell
