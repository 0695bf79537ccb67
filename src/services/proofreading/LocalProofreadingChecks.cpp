// The rule checks a proofreading source makes of itself: spelling slips the checker can mend by
// swapping two letters, the comma between a quotation and its speech tag, a plural verb after
// "One of the ...", a doubled article and the narrative rules; and the guards that keep an edit
// away from constructions that only look wrong.

#include "services/proofreading/LocalProofreadingSource.h"

#include "platform/spelling/SpellChecker.h"
#include "platform/text/IcuRegex.h"
#include "platform/text/LanguageRecognizer.h"
#include "platform/text/LexicalTagger.h"
#include "platform/text/SentenceSegmenter.h"
#include "services/proofreading/NarrativeProofreadingRules.h"
#include "services/proofreading/ProofreadingCharacters.h"

#include <algorithm>

namespace mirefell {

namespace {

// Each call allocates a new regex that is never deleted, so call this only to initialise a
// function-local static, as the accessors below do. The static gives one compilation per pattern
// and thread-safe first use, and the returned reference stays valid until the process ends.
const IcuRegex& checkPattern(const QString& pattern)
{
    auto* regex = new IcuRegex(pattern); // shared by every thread for the life of the process
    return *regex;
}

// Group 1 is the blank run between the verb and the quotation mark. The caller inserts its comma
// at the start of that group, so the group must stay directly after the verb.
const IcuRegex& speechVerbBeforeQuote()
{
    static const IcuRegex& r =
        checkPattern(QStringLiteral("\\b(?:said|asked|replied|whispered|shouted|murmured)([ \\t]+)[“\"]"));
    return r;
}

// Group 1 is the closing mark. The quoted part admits no double quotation mark and no line break,
// which keeps a match within one quotation on one line. The tag pattern comes last, so the end of
// the match is the end of the speech tag.
const IcuRegex& quotationBeforeTag()
{
    static const IcuRegex& r = checkPattern(QStringLiteral("[“\"][^“”\"\\r\\n]+([”\"])[ \\t]+")
                                            + LocalProofreadingSource::dialogueTagPattern());
    return r;
}

// Finds a single quotation mark that could open speech: at the start, or after a space or bracket,
// with a non-space behind it. The apostrophe in "don't" does not match, but the one in "'tis"
// does. The two callers give up on the whole text when this matches.
const IcuRegex& singleQuoteGuard()
{
    static const IcuRegex& r = checkPattern(QStringLiteral("(?:^|[\\s(\\[{])['‘](?=\\S)"));
    return r;
}

// Group 2 is the noun and group 3 the verb: "One of the doors were" gives "doors" and "were".
// Exactly one word may stand between the determiner and the verb, so "One of the old doors were"
// is left alone.
const IcuRegex& oneOfPlural()
{
    static const IcuRegex& r = checkPattern(
        QStringLiteral("(?:^|[.!?][ \\t\\r\\n]+)([Oo]ne of (?:the|these|those|my|your|his|her|our|their) "
                       "([\\p{Ll}]+) )(were|are|have|do)\\b"));
    return r;
}

// Here the plural verb belongs to the noun, as in "one of the doors that were open", and must
// survive. Group 2 is that verb. The noun has to end in "s", so "one of the men who were" is not
// covered.
const IcuRegex& pluralRelative()
{
    static const IcuRegex& r = checkPattern(
        QStringLiteral("\\b[Oo]ne of (?:the|these|those|my|your|his|her|our|their) ([\\p{Ll}]+s) (?:who|that|which) "
                       "(were|are|have|do)\\b"));
    return r;
}

// The lazy run between the trigger word and "were" cannot cross a comma, a line feed or the listed
// stops, so both stand in the same clause: "If he were here" matches, "If so, they were here" does
// not.
const IcuRegex& subjunctiveWere()
{
    static const IcuRegex& r = checkPattern(QStringLiteral(
        "\\b(?:[Ii]f|[Uu]nless|[Ss]uppose|[Ss]upposing|[Ww]ish(?:es|ed)?|[Aa]s though)[^.!?;:\\n,]*?\\b(were)\\b"));
    return r;
}

const IcuRegex& subjunctiveOpening()
{
    static const IcuRegex& r = checkPattern(QStringLiteral("(?:^|[.!?][ \\t\\r\\n]+)(Were)\\b"));
    return r;
}

// Group 2 holds the blanks and the second article together, so deleting it leaves normal spacing.
// The back-reference requires the same article twice, and the look-ahead requires a following word
// that begins with a small letter.
const IcuRegex& repeatedArticle()
{
    static const IcuRegex& r = checkPattern(QStringLiteral("\\b(the|an|a)([ \\t]+\\1)(?=[ \\t]+\\p{Ll})"));
    return r;
}

bool checkOverlaps(TextSpan a, const std::vector<TextSpan>& spans)
{
    for (const TextSpan& s : spans)
        if (a.overlaps(s))
            return true;
    return false;
}

// Every character a small letter; an accent written as a combining mark belongs to its letter.
bool isLowerCaseWord(const QString& word)
{
    const QStringList letters = proofreading_characters::characters(word);
    // The empty test is needed because all_of is true for an empty list.
    return !letters.isEmpty()
        && std::all_of(letters.begin(), letters.end(), [](const QString& c) { return proofreading_characters::isLowerCaseLetter(c); });
}

// A neighbour of this kind means the checker's range may be only a piece of a longer form, such as
// "teh" in "teh's". It also passes over a word that directly touches a single quotation mark.
bool blocksSpelling(QChar c)
{
    return c.isLetterOrNumber() || c == u'\'' || c == QChar(0x2019);
}

bool onCharacterBoundary(const QString& text, int position)
{
    // The first two tests also keep both at() calls within the text. Only a position between the
    // two halves of a surrogate pair is refused.
    return position <= 0 || position >= text.size() || !(text.at(position).isLowSurrogate() && text.at(position - 1).isHighSurrogate());
}

} // namespace

// Works in two stages: collect misspellings that an adjacent swap can mend, then drop those that
// belong to a foreign sentence. Findings carry manuscript offsets, not offsets of m_text. A null
// checkerIn selects the shared checker. On cancellation the findings so far are returned without
// the language stage.
std::vector<LocalProofreadingSuggestion> LocalProofreadingSource::spellingSuggestions(const QSet<QString>& learnedWords,
                                                                                     const CancelToken& cancel,
                                                                                     const SpellChecker* checkerIn) const
{
    const SpellChecker& checker = checkerIn ? *checkerIn : SpellChecker::shared();
    const QString language = checker.language();
    std::vector<LocalProofreadingSuggestion> result;
    if (m_text.isEmpty())
        return result;
    const int size = int(m_text.size());
    bool cancelled = false;
    // The checker is asked for the misspellings of a stretch at a time: asking for one word at a
    // time makes it segment a fresh window per word, which on a book full of names costs seconds
    // (twenty times the scan of the stretches). The words are the same, in the same order, and
    // cancellation is still seen word by word, before any word's guesses are asked for.
    constexpr int stretch = 16384;
    // Ends both loops. It is separate from the cancelled flag because a bad range from the checker
    // also stops the scan, yet what was found before it still goes through the language stage.
    bool done = false;
    for (int offset = 0; offset < size && !done; offset += stretch) {
        if (isCancelled(cancel)) {
            cancelled = true;
            break;
        }
        // The last stretch is shortened to fit: a text of 40000 units is scanned from 0, 16384 and
        // 32768, the last with length 7232.
        const int length = std::min(stretch, size - offset);
        for (const TextRange& word : checker.misspelledRanges(m_text, {offset, length}, 0, -1, language)) {
            if (isCancelled(cancel)) {
                cancelled = done = true;
                break;
            }
            if (word.length < 1 || word.end() > size) {
                done = true;
                break;
            }
            if (!onCharacterBoundary(m_text, word.location) || !onCharacterBoundary(m_text, word.end()))
                continue;
            const QString spelling = m_text.mid(word.location, word.length);
            // A capital anywhere rules the word out, which spares names but also skips a slip that
            // opens a sentence. Learned words must match exactly.
            if (!isLowerCaseWord(spelling) || learnedWords.contains(spelling))
                continue;
            if (word.location > 0 && blocksSpelling(m_text.at(word.location - 1)))
                continue;
            if (word.end() < size && blocksSpelling(m_text.at(word.end())))
                continue;
            for (const QString& guess : checker.guesses(spelling, language)) {
                // The first guess that is an adjacent swap wins, for example "teh" to "the". A
                // word whose guesses are all other kinds of change gets no suggestion.
                if (isAdjacentSwap(spelling, guess)) {
                    result.push_back({TextRange{word.location + m_range.location, word.length}, spelling, guess,
                                      QStringLiteral("Spelling"), QStringLiteral("Possible spelling error.")});
                    break;
                }
            }
        }
    }
    if (cancelled || result.empty())
        return result;

    // A word of another language, in a sentence plainly written in it, is not a misspelling.
    int paragraphStart = m_range.location;
    // The checked range may begin or end inside a paragraph, so it is widened to the line breaks
    // around it in the manuscript. Otherwise a cut sentence could be too short to recognise its
    // language.
    while (paragraphStart > 0 && m_manuscript.at(paragraphStart - 1) != u'\n' && m_manuscript.at(paragraphStart - 1) != u'\r'
           && m_manuscript.at(paragraphStart - 1) != QChar(0x2029))
        --paragraphStart;
    int paragraphEnd = m_range.end();
    while (paragraphEnd < m_manuscript.size() && m_manuscript.at(paragraphEnd) != u'\n'
           && m_manuscript.at(paragraphEnd) != u'\r' && m_manuscript.at(paragraphEnd) != QChar(0x2029))
        ++paragraphEnd;
    const QString paragraphs = m_manuscript.mid(paragraphStart, paragraphEnd - paragraphStart);
    const QList<TextRange> sentences = SentenceSegmenter::sentences(paragraphs);
    const QString currentCode = LanguageRecognizer::languageCode(language);
    const QStringList available = checker.availableLanguages();
    std::vector<LocalProofreadingSuggestion> kept;
    for (auto& suggestion : result) {
        bool foreign = false;
        // Moves from manuscript offsets to offsets of the widened text: with the paragraph at 100,
        // a word at 128 becomes 28.
        const int at = suggestion.range.location - paragraphStart;
        for (const TextRange& sentence : sentences) {
            if (!sentence.contains(at))
                continue;
            const auto hypothesis = LanguageRecognizer::topHypothesis(paragraphs.mid(sentence.location, sentence.length));
            // A suggestion is dropped only if the sentence is recognised with at least 0.9
            // probability as another language and an available dictionary of that language accepts
            // the word. Without such a dictionary the suggestion stays.
            if (hypothesis && hypothesis->probability >= 0.9 && hypothesis->language != currentCode) {
                for (const QString& other : available) {
                    if (LanguageRecognizer::languageCode(other) == hypothesis->language
                        && checker.checkWord(suggestion.original, 0, other)) {
                        foreign = true;
                        break;
                    }
                }
            }
            // Only the first sentence containing the word is judged. A word that falls in no
            // sentence keeps its suggestion.
            break;
        }
        if (!foreign)
            kept.push_back(std::move(suggestion));
    }
    return kept;
}

std::vector<LocalProofreadingSuggestion> LocalProofreadingSource::dialoguePunctuationSuggestions() const
{
    std::vector<LocalProofreadingSuggestion> result;
    const QString reason = QStringLiteral("Separate the quoted dialogue from its speech tag with a comma.");
    for (const auto& m : speechVerbBeforeQuote().matches(m_text)) {
        const TextRange whole = m.range();
        const QString matched = m.text(m_text);
        QString replacement = matched;
        // The group offset counts from the start of the text, so the match's own start is
        // subtracted. With "said" at 10 and the blank at 14, the comma goes in at index 4, giving
        // "said," before the blank.
        replacement.insert(m.group(1).location - whole.location, u',');
        result.push_back({TextRange{whole.location + m_range.location, whole.length}, matched, replacement,
                          QStringLiteral("Punctuation"), reason});
    }
    static const QString closers = QStringLiteral(",.!?;:—…");
    for (const auto& m : quotationBeforeTag().matches(m_text)) {
        const int quote = m.group(1).location;
        // A quotation that already ends in one of these marks needs no comma, so "Go!" before a
        // tag is left as it is.
        if (quote > 0 && closers.contains(m_text.at(quote - 1)))
            continue;
        // The range runs from the closing mark to the end of the tag and leaves out the quoted
        // words. Putting the comma in front of it places the comma inside the quotation.
        const TextRange span{quote, m.range().end() - quote};
        const QString original = m_text.mid(span.location, span.length);
        result.push_back({TextRange{span.location + m_range.location, span.length}, original, u',' + original,
                          QStringLiteral("Punctuation"), reason});
    }
    // The two passes are each in text order but were appended one after the other, so they have to
    // be merged by location.
    sortSuggestionsByLocation(result);
    return result;
}

std::vector<LocalProofreadingSuggestion> LocalProofreadingSource::singularOneAgreementSuggestions(const CancelToken& cancel) const
{
    std::vector<LocalProofreadingSuggestion> result;
    if (singleQuoteGuard().found(m_text))
        return result;
    // The pattern is tried before the quoted spans and the tagger are built, so text without a
    // candidate avoids that work.
    const auto matches = oneOfPlural().matches(m_text);
    if (matches.empty())
        return result;
    const std::vector<TextSpan> quoted = quotedSpans(m_text);
    const LexicalTagger tagger(m_text);
    static const QHash<QString, QString> singular{{QStringLiteral("were"), QStringLiteral("was")},
                                                  {QStringLiteral("are"), QStringLiteral("is")},
                                                  {QStringLiteral("have"), QStringLiteral("has")},
                                                  {QStringLiteral("do"), QStringLiteral("does")}};
    for (const auto& m : matches) {
        if (isCancelled(cancel))
            break;
        const TextRange verb = m.group(3);
        if (checkOverlaps({verb.location, verb.end()}, quoted))
            continue;
        // The pattern accepts any word in small letters here, so the tagger has to confirm that it
        // is a noun.
        if (tagger.tag(m.group(2).location) != LexicalClass::noun)
            continue;
        const QString written = m.text(m_text, 3);
        if (!singular.contains(written))
            continue;
        result.push_back({TextRange{verb.location + m_range.location, verb.length}, written, singular.value(written),
                          QStringLiteral("Grammar"),
                          QStringLiteral("The subject ‘one’ takes a singular verb; the noun after ‘of’ does not determine agreement.")});
    }
    return result;
}

std::vector<LocalProofreadingSuggestion> LocalProofreadingSource::repeatedArticleSuggestions(const CancelToken& cancel) const
{
    std::vector<LocalProofreadingSuggestion> result;
    if (singleQuoteGuard().found(m_text))
        return result;
    const auto matches = repeatedArticle().matches(m_text);
    if (matches.empty())
        return result;
    const std::vector<TextSpan> quoted = quotedSpans(m_text);
    for (const auto& m : matches) {
        if (isCancelled(cancel))
            break;
        if (checkOverlaps({m.range().location, m.range().end()}, quoted))
            continue;
        const TextRange second = m.group(2);
        // The empty replacement deletes the range. In "the the door" it covers the four units from
        // offset 3, leaving "the door".
        result.push_back({TextRange{second.location + m_range.location, second.length}, m.text(m_text, 2), QString(),
                          QStringLiteral("Grammar"),
                          QStringLiteral("Possible repeated article. Remove the adjacent duplicate if the repetition is unintended.")});
    }
    return result;
}

std::vector<LocalProofreadingSuggestion>
LocalProofreadingSource::narrativeMechanicsSuggestions(const std::optional<std::vector<TextSpan>>& protecting,
                                                       const CancelToken& cancel) const
{
    if (isCancelled(cancel))
        return {};
    // A supplied list is used even when it is empty; only nullopt makes the dialogue spans be
    // computed here.
    const std::vector<TextSpan> spans = protecting ? *protecting : dialogueSpansForSelection(cancel);
    std::vector<LocalProofreadingSuggestion> result;
    for (auto& s : NarrativeProofreadingRules::suggestions(*this, m_manuscript, spans)) {
        bool inside = false;
        for (const TextSpan& span : spans) {
            // Ranges are half-open, so a suggestion starting at 20 does not touch a span of 10 to
            // 20. A zero-length insertion is never counted as inside, even in the middle of a
            // span.
            if (s.range.length != 0 && !span.isEmpty() && span.lower < s.range.end() && s.range.location < span.upper) {
                inside = true;
                break;
            }
        }
        if (!inside)
            result.push_back(std::move(s));
    }
    return result;
}

namespace {

// Gives the changed part in offsets of m_text, so the guards below can compare it directly with
// their matches. sourceLocation must be the manuscript offset where m_text begins.
TextSpan changedSpanInText(const LocalProofreadingSuggestion& s, int sourceLocation)
{
    return LocalProofreadingSource::changedRange({s.original, s.replacement, s.category, s.reason},
                                                 s.range.location - sourceLocation);
}

} // namespace

// True means the suggestion may stand. Only the Grammar category is tested; changing "were" to
// "was" in "one of the doors that were open" returns false.
bool LocalProofreadingSource::preservesPluralRelativeAgreement(const LocalProofreadingSuggestion& suggestion) const
{
    if (suggestion.category != QLatin1String("Grammar"))
        return true;
    const TextSpan changed = changedSpanInText(suggestion, m_range.location);
    for (const auto& m : pluralRelative().matches(m_text)) {
        const TextRange verb = m.group(2);
        if (changed.overlaps({verb.location, verb.end()}))
            return false;
    }
    return true;
}

bool LocalProofreadingSource::preservesSubjunctiveAgreement(const LocalProofreadingSuggestion& suggestion) const
{
    if (suggestion.category != QLatin1String("Grammar"))
        return true;
    const TextSpan changed = changedSpanInText(suggestion, m_range.location);
    // Both patterns keep "were" in group 1, which lets one loop serve them. Any change that
    // touches such a "were" is refused, whatever the replacement.
    for (const IcuRegex* pattern : {&subjunctiveWere(), &subjunctiveOpening()}) {
        for (const auto& m : pattern->matches(m_text)) {
            const TextRange were = m.group(1);
            if (changed.overlaps({were.location, were.end()}))
                return false;
        }
    }
    return true;
}

// Unlike the two agreement guards, this one applies to every category. Without a single-quoted
// voice in the text, every suggestion passes.
bool LocalProofreadingSource::preservesSingleQuotedVoice(const LocalProofreadingSuggestion& suggestion) const
{
    const auto voice = singleQuotedVoice(m_text, std::nullopt);
    if (!voice)
        return true;
    return !changedSpanInText(suggestion, m_range.location).overlaps(voice->span);
}

} // namespace mirefell
