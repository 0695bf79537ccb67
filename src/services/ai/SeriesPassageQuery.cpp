/*
 * Turns a reader's question into search terms and scores passages of text against them. The
 * constructor folds and splits the question, then the selected text and the previous question,
 * into two sets with no word in common, and notes neighbouring question words as phrases. score
 * puts a passage through the same fold and split, so accents and case make no difference on either
 * side. It reads what the constructor built and changes nothing.
 */
#include "services/ai/SeriesPassageQuery.h"

#include <QChar>

#include <algorithm>

namespace mirefell {

namespace {

constexpr qsizetype maximumPrimaryWords = 32;

// The code point at `i` and how many UTF-16 units it takes.
std::pair<char32_t, qsizetype> codePointAt(const QString& text, qsizetype i)
{
    // A surrogate without its partner comes back as a single unit, so the loops that step by the
    // returned length still move forward on broken text.
    const QChar c = text.at(i);
    if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
        return {QChar::surrogateToUcs4(c, text.at(i + 1)), 2};
    return {c.unicode(), 1};
}
constexpr qsizetype maximumContextWords = 16;

// The cap counts words that are not common, repeats included, so the set can be smaller than the
// cap. With a cap of 2, "ship ship harbor" gives only "ship": the repeat uses the second place and
// the loop ends at "harbor".
QSet<QString> firstTermsOf(const QStringList& words, qsizetype cap)
{
    QSet<QString> kept;
    qsizetype taken = 0;
    for (const QString& word : words) {
        if (SeriesPassageQuery::commonWords().contains(word))
            continue;
        if (taken++ == cap)
            break;
        kept.insert(word);
    }
    return kept;
}

} // namespace

// Looked up with folded words, so an entry has to be in lower case and without accents to match.
// "book" and "series" are entries, so neither can become a term.
const QSet<QString>& SeriesPassageQuery::commonWords()
{
    static const QSet<QString> words = [] {
        QSet<QString> set;
        for (const char* word : {"a", "an", "and", "are", "as", "at", "be", "book", "by", "can", "did", "do",
                                 "does", "for", "from", "had", "has", "have", "how", "in", "is", "it", "of",
                                 "on", "or", "series", "she", "he", "that", "the", "their", "they", "this", "to",
                                 "was", "were", "what", "when", "where", "which", "who", "why", "with", "would"})
            set.insert(QString::fromLatin1(word));
        return set;
    }();
    return words;
}

QString SeriesPassageQuery::fold(const QString& text)
{
    // Latin text (the common case) folds character by character: a composed letter becomes its
    // base letter, then its case-folded form; nothing there needs recomposing. Anything else
    // takes the whole way: decompose, drop the marks, recompose, fold the case.
    const bool latin = std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x0250; });
    if (latin) {
        QString folded;
        folded.resize(text.size());
        QChar* out = folded.data();
        for (QChar c : text) {
            char16_t u = c.unicode();
            if (u < 0x80) {
                if (u >= u'A' && u <= u'Z')
                    u = char16_t(u + 32);
            } else {
                // "É" splits into "E" and an accent, so it becomes "E" here and "e" in the case
                // fold below. A letter that splits into anything but a base and non-spacing marks
                // is kept whole.
                if (c.decompositionTag() == QChar::Canonical) {
                    const QString parts = c.decomposition();
                    if (!parts.isEmpty() && parts.size() >= 2 && parts.at(0).unicode() < 0x0250
                        && std::all_of(parts.cbegin() + 1, parts.cend(),
                                       [](QChar m) { return m.category() == QChar::Mark_NonSpacing; }))
                        u = parts.at(0).unicode();
                }
                u = char16_t(QChar::toCaseFolded(char32_t(u)));
            }
            *out++ = QChar(u);
        }
        // A letter whose base still carries a mark (two marks deep) is left to the full way.
        if (std::all_of(folded.cbegin(), folded.cend(), [](QChar c) { return c.unicode() < 0x80 || c.decompositionTag() != QChar::Canonical; }))
            return folded;
    }
    // Reached by text beyond the Latin range and by letters such as "ǖ", whose first split gives
    // "ü", still an accented letter. Full decomposition separates all the marks at once.
    const QString decomposed = text.normalized(QString::NormalizationForm_D);
    QString kept;
    kept.reserve(decomposed.size());
    for (qsizetype i = 0; i < decomposed.size();) {
        const auto [c, units] = codePointAt(decomposed, i);
        if (QChar::category(c) != QChar::Mark_NonSpacing)
            kept.append(QStringView(decomposed).mid(i, units));
        i += units;
    }
    return kept.normalized(QString::NormalizationForm_C).toCaseFolded();
}

QStringList SeriesPassageQuery::words(const QString& text)
{
    return splitFolded(fold(text));
}

// Expects text that fold has already treated. Anything but a letter or number ends a word, so
// "captain's" gives "captain" and "s". A start of -1 means that no word is open.
QStringList SeriesPassageQuery::splitFolded(const QString& folded)
{
    QStringList result;
    qsizetype start = -1;
    for (qsizetype i = 0; i < folded.size();) {
        const auto [c, units] = codePointAt(folded, i);
        if (QChar::isLetterOrNumber(c)) {
            if (start < 0)
                start = i;
        } else if (start >= 0) {
            result.append(folded.mid(start, i - start));
            start = -1;
        }
        i += units;
    }
    // A word that runs to the end of the text has no separator to close it, so it is added here.
    if (start >= 0)
        result.append(folded.mid(start));
    return result;
}

SeriesPassageQuery::SeriesPassageQuery(const QString& question, const std::optional<QString>& previousQuestion,
                                       const std::optional<QString>& selectedText)
{
    const QStringList questionWords = words(question);
    primaryTerms = firstTermsOf(questionWords, maximumPrimaryWords);

    // The selected text goes first, so its words take the context places before those of the
    // previous question.
    QStringList context;
    if (selectedText)
        context.append(*selectedText);
    if (previousQuestion)
        context.append(*previousQuestion);
    contextTerms = firstTermsOf(words(context.join(u' ')), maximumContextWords);
    // Keeps the two sets apart, which score relies on to count a word as one or the other. It runs
    // after the cap, so a question word found in the context has already used up a place.
    contextTerms.subtract(primaryTerms);

    terms = primaryTerms;
    terms.unite(contextTerms);

    // Pairs are taken from the whole word list, common words included, so "storm at sea" gives no
    // phrase, while "old lighthouse keeper" gives "old lighthouse" and "lighthouse keeper".
    for (qsizetype i = 0; i + 1 < questionWords.size(); ++i) {
        if (primaryTerms.contains(questionWords[i]) && primaryTerms.contains(questionWords[i + 1]))
            phrases.append(questionWords[i] + u' ' + questionWords[i + 1]);
    }
}

// For the question "old lighthouse keeper", the text "The old lighthouse" meets two primary terms
// and one phrase: 4 * 2 + 0 + 6 * 1 = 14. A question made up of common words, with no context,
// scores 0 everywhere.
int SeriesPassageQuery::score(const QString& text) const
{
    if (terms.isEmpty())
        return 0;
    const QString folded = fold(text);
    // Each term counts once however often it occurs: only the terms met are remembered.
    QSet<QString> met;
    for (const QString& word : splitFolded(folded)) {
        if (terms.contains(word))
            met.insert(word);
    }
    int primary = 0;
    int context = 0;
    for (const QString& word : met) {
        if (primaryTerms.contains(word))
            ++primary;
        else
            ++context;
    }
    int phrased = 0;
    // A phrase is looked for in the folded text itself, where punctuation is still present, so
    // "lighthouse, keeper" does not count as "lighthouse keeper".
    for (const QString& phrase : phrases) {
        if (folded.contains(phrase))
            ++phrased;
    }
    return 4 * primary + context + 6 * phrased;
}

} // namespace mirefell
