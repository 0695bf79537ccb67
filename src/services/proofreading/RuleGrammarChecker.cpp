/*
 * Runs the fixed grammar rules over a text and answers sentence-by-sentence queries from the
 * stored result. findings cuts the text into chapters and paragraphs, gathers what the rules
 * report, widens it to whole words, sorts it and merges equal changes. analysis keeps that list
 * and the sentence ranges for the latest text behind a mutex, and checkGrammar picks one
 * sentence's findings from it. sourceFindings stands apart: it checks one ready source, spelling
 * included, and neither widens nor stores.
 */
#include "services/proofreading/RuleGrammarChecker.h"

#include "platform/text/LanguageRecognizer.h"
#include "platform/text/SentenceSegmenter.h"
#include "services/editor/DocumentOutlineService.h"
#include "services/proofreading/FictionGrammarChecks.h"
#include "services/proofreading/NarrativeProofreadingRules.h"

#include <algorithm>

namespace mirefell {

// Handed out as a shared pointer to const, so one thread can go on reading an older analysis after
// another thread has stored a newer one. `sentences` stays empty when there are no findings.
struct RuleGrammarChecker::Analysis {
    QList<TextRange> sentences;
    std::vector<LocalProofreadingSuggestion> findings;
};

namespace {

bool isGrammarWordCharacter(const QString& text, int index)
{
    // Callers probe one step past either end of a word, so an index outside the text has to answer
    // false.
    if (index < 0 || index >= text.size())
        return false;
    const QChar c = text.at(index);
    if (c.isLetterOrNumber() || c.isMark())
        return true;
    // An apostrophe between letters belongs to the word ("don't").
    return (c == u'\'' || c == QChar(0x2019)) && index > 0 && index + 1 < text.size()
        && text.at(index - 1).isLetter() && text.at(index + 1).isLetter();
}

// The panel lists whole words: a finding that starts or ends inside a word, or a one-letter one
// ("a" for "an"), takes in the rest of its words, and its replacement grows alike.
LocalProofreadingSuggestion widenedToWords(const QString& text, LocalProofreadingSuggestion s)
{
    int start = s.range.location;
    int end = s.range.end();
    while (start > 0 && isGrammarWordCharacter(text, start - 1))
        --start;
    while (end < text.size() && isGrammarWordCharacter(text, end))
        ++end;
    // Example: in "He ate a apple" the finding {7, 1} with replacement "an" becomes {7, 7},
    // original "a apple", replacement "an apple".
    if (end - start < 2) {
        // Take in the next word.
        int next = end;
        // Only spaces and tabs are skipped, so the range does not reach across a line break. With
        // no word next to it, a one-letter finding stays one letter long.
        while (next < text.size() && (text.at(next) == u' ' || text.at(next) == u'\t'))
            ++next;
        if (next < text.size() && isGrammarWordCharacter(text, next)) {
            end = next;
            while (end < text.size() && isGrammarWordCharacter(text, end))
                ++end;
        }
    }
    // This must run before the range is overwritten below: the added prefix and suffix are
    // measured from the old range.
    s.replacement = text.mid(start, s.range.location - start) + s.replacement
        + text.mid(s.range.end(), end - s.range.end());
    s.range = {start, end - start};
    s.original = text.mid(start, end - start);
    return s;
}

std::vector<TextRange> chapterRangesOf(const QString& text)
{
    // Starting from 0 makes the text before the first heading a chapter of its own. Headings at 0
    // and 500 in a text of 900 units give {0, 500} and {500, 400}.
    std::vector<int> starts{0};
    for (const DocumentOutlineItem& item : DocumentOutlineService::outlineItems(AttributedString(text))) {
        int lineStart = item.range.location;
        while (lineStart > 0 && text.at(lineStart - 1) != u'\n' && text.at(lineStart - 1) != u'\r'
               && text.at(lineStart - 1) != QChar(0x2029))
            --lineStart;
        // Keeps the starts strictly ascending, so two outline items on one line, or a heading on
        // the very first line, open no second chapter.
        if (lineStart > starts.back())
            starts.push_back(lineStart);
    }
    std::vector<TextRange> chapters;
    for (size_t i = 0; i < starts.size(); ++i) {
        const int end = i + 1 < starts.size() ? starts[i + 1] : int(text.size());
        if (end > starts[i])
            chapters.push_back({starts[i], end - starts[i]});
    }
    return chapters;
}

// Speech of the whole text, once: double quotes, then single-quoted voices paragraph by paragraph.
std::vector<TextSpan> speechOf(const QString& text, const CancelToken& cancel)
{
    const auto whole = LocalProofreadingSource::make(QString(), QDateTime(), text, {0, int(text.size())});
    return whole ? whole->dialogueSpansForSelection(cancel) : std::vector<TextSpan>{};
}

} // namespace

RuleGrammarChecker& RuleGrammarChecker::shared()
{
    static RuleGrammarChecker checker;
    return checker;
}

std::vector<LocalProofreadingSuggestion> RuleGrammarChecker::findings(const QString& text, const CancelToken& cancel)
{
    // A cancelled run stops before the next chapter but still widens, sorts and returns what it
    // has, so a caller that cancels must not take the list as complete.
    std::vector<LocalProofreadingSuggestion> all;
    if (text.trimmed().isEmpty())
        return all;
    std::vector<TextSpan> speech = speechOf(text, cancel);
    // Double-quoted and single-quoted spans are collected in separate passes, so they need sorting
    // to stand in text order.
    std::sort(speech.begin(), speech.end(), [](const TextSpan& a, const TextSpan& b) { return a.lower < b.lower; });
    const QChar apostrophe = FictionGrammarChecks::apostropheOf(text);
    for (const TextRange& chapter : chapterRangesOf(text)) {
        if (isCancelled(cancel))
            break;
        const auto source = LocalProofreadingSource::make(QString(), QDateTime(), text, chapter,
                                                          std::vector<TextRange>{chapter});
        if (!source)
            continue;
        std::vector<TextSpan> protecting;
        // Ranges are half open: speech that ends exactly where the chapter starts is left out, and
        // speech that crosses a chapter border protects both chapters.
        for (const TextSpan& span : speech)
            if (span.upper > chapter.location && span.lower < chapter.end())
                protecting.push_back(span);
        for (auto& s : source->narrativeMechanicsSuggestions(protecting, cancel))
            all.push_back(std::move(s));
        // The sentence checks look at one paragraph at a time, so single-quoted speech in one
        // paragraph does not silence the rest of the chapter.
        int start = chapter.location;
        while (start < chapter.end()) {
            int end = start;
            while (end < chapter.end() && text.at(end) != u'\n' && text.at(end) != u'\r' && text.at(end) != QChar(0x2029))
                ++end;
            if (end > start) {
                if (const auto paragraph = LocalProofreadingSource::make(QString(), QDateTime(), text, {start, end - start})) {
                    for (auto& s : paragraph->dialoguePunctuationSuggestions())
                        all.push_back(std::move(s));
                    for (auto& s : paragraph->singularOneAgreementSuggestions(cancel))
                        all.push_back(std::move(s));
                    for (auto& s : paragraph->repeatedArticleSuggestions(cancel))
                        all.push_back(std::move(s));
                    for (auto& s : FictionGrammarChecks::suggestions(text, {start, end - start}, speech, apostrophe))
                        all.push_back(std::move(s));
                }
            }
            // Steps over the separator, so the loop advances even on an empty line. In "\r\n" the
            // stretch between the two units is empty and is skipped.
            start = end + 1;
        }
    }
    std::vector<LocalProofreadingSuggestion> widened;
    widened.reserve(all.size());
    for (auto& s : all)
        widened.push_back(widenedToWords(text, std::move(s)));
    // Widening can move a start to the left, so sorting has to follow it. The removal of
    // duplicates below compares neighbours only and relies on this order.
    sortSuggestionsByLocation(widened);
    // Two rules that found the same change report it once.
    widened.erase(std::unique(widened.begin(), widened.end(),
                              [](const auto& a, const auto& b) {
                                  // Findings with the same range but different replacements both
                                  // stay, as alternatives.
                                  return a.range == b.range && a.replacement == b.replacement;
                              }),
                  widened.end());
    return widened;
}

std::vector<LocalProofreadingSuggestion> RuleGrammarChecker::sourceFindings(const LocalProofreadingSource& source,
                                                                            const QSet<QString>& learnedWords,
                                                                            const SpellChecker* spellChecker,
                                                                            const CancelToken& cancel)
{
    std::vector<LocalProofreadingSuggestion> all = source.spellingSuggestions(learnedWords, cancel, spellChecker);
    // All four checks have run before the first part is appended. Elements of a braced list are
    // const, so the suggestions are copied and not moved.
    for (auto&& part : {source.dialoguePunctuationSuggestions(), source.singularOneAgreementSuggestions(cancel),
                        source.repeatedArticleSuggestions(cancel), source.narrativeMechanicsSuggestions(std::nullopt, cancel)})
        all.insert(all.end(), part.begin(), part.end());
    sortSuggestionsByLocation(all);
    return all;
}

std::shared_ptr<const RuleGrammarChecker::Analysis> RuleGrammarChecker::analysis(const QString& text) const
{
    {
        std::lock_guard guard(m_lock);
        if (m_analysis && m_text == text)
            return m_analysis;
    }
    // The rules run outside the lock, so a long text does not hold up other callers. Two threads
    // asking for the same new text may both compute it, and the later one replaces an equal
    // result. No cancel token is passed, so a shortened list is not stored.
    auto result = std::make_shared<Analysis>();
    result->findings = findings(text);
    if (!result->findings.empty())
        result->sentences = SentenceSegmenter::sentences(text);
    std::lock_guard guard(m_lock);
    m_text = text;
    m_analysis = result;
    return result;
}

GrammarFinding RuleGrammarChecker::checkGrammar(const QString& text, int startingAt, const QString& language) const
{
    // An empty language is treated as English. For another language the empty finding tells the
    // caller that there is nothing more to ask for.
    if (!language.isEmpty() && LanguageRecognizer::languageCode(language) != QLatin1String("en"))
        return {};
    const auto result = analysis(text);
    const auto& findings = result->findings;
    const auto& sentences = result->sentences;
    // The first finding in a sentence that starts at or after `startingAt`.
    auto sentenceOf = [&](int location) {
        // Finds the first sentence that begins after `location` and steps back one: with sentences
        // at 0, 40 and 90, location 55 gives the one at 40. A location before the first sentence
        // gets the whole text.
        auto it = std::upper_bound(sentences.cbegin(), sentences.cend(), location,
                                   [](int l, const TextRange& s) { return l < s.location; });
        return it == sentences.cbegin() ? TextRange{0, int(text.size())} : *(it - 1);
    };
    GrammarFinding finding;
    // Relies on findings being sorted, so those of one sentence are neighbours. With sentences at
    // 0, 40 and 90, findings at 12, 55, 61 and 95, and `startingAt` 40, it skips 12, collects 55
    // and 61, and stops at 95.
    for (const auto& s : findings) {
        const TextRange sentence = sentenceOf(s.range.location);
        if (finding.found()) {
            if (sentence != finding.sentenceRange)
                break;
        } else if (sentence.location < startingAt) {
            continue;
        } else {
            finding.sentenceRange = sentence;
        }
        finding.details.push_back({s.range, s.reason, QStringList{s.replacement}});
    }
    return finding;
}

} // namespace mirefell
