/*
 * Turns a question, with an optional earlier question and selected text, into search terms and
 * scores passages by how many of them they contain. The constructor fixes the terms and word pairs
 * once, and scoring only reads them. Queries and passages go through the same folding and word
 * splitting, so case and accents do not prevent a match. Words of the question weigh more than
 * words of its context, and adjacent question words found together weigh most.
 */
#include "services/editor/SeriesPassageQuery.h"

#include <QChar>

#include <algorithm>

namespace mirefell {

namespace {

constexpr qsizetype maximumPrimaryWords = 32;

// The code point at `i` and how many UTF-16 units it takes.
std::pair<char32_t, qsizetype> codePointAt(const QString& text, qsizetype i)
{
    const QChar c = text.at(i);
    if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
        return {QChar::surrogateToUcs4(c, text.at(i + 1)), 2};
    // A surrogate without its partner still counts as one unit, so a caller stepping by the count
    // keeps advancing.
    return {c.unicode(), 1};
}
constexpr qsizetype maximumContextWords = 16;

// Common words are skipped without using up the cap, but a repeated word uses a place each time.
// With a cap of 2, "fox fox wolf" keeps only "fox".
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

const QSet<QString>& SeriesPassageQuery::commonWords()
{
    // Built once, on first use. Lookups are exact, so entries must be written in folded form:
    // lower case, without accents.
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
    // Most text folds character by character: ASCII to lower case, a composed letter to its
    // base letter, marks dropped, the rest case-folded; nothing there needs recomposing. Text
    // with surrogates, spacing or enclosing marks, Hangul or deeper decompositions takes the
    // whole way: decompose, drop the marks, recompose, fold the case.
    {
        const qsizetype n = text.size();
        const QChar* in = text.constData();
        QString folded;
        // Each input unit gives at most one output unit on this path, so the input's length is
        // room enough and the writes need no bounds check.
        folded.resize(n);
        QChar* out = folded.data();
        QChar* const begin = out;
        bool simple = true;
        for (qsizetype i = 0; i < n && simple; ++i) {
            const char16_t u = in[i].unicode();
            if (u < 0x80) {
                *out++ = QChar(u >= u'A' && u <= u'Z' ? char16_t(u + 32) : u);
                continue;
            }
            // Surrogates need their pair to be classified, and Hangul decomposes into letters
            // rather than marks, so both leave the quick path.
            if (QChar::isSurrogate(u) || (u >= 0x1100 && u <= 0x11FF) || (u >= 0xAC00 && u <= 0xD7A3)) {
                simple = false;
                break;
            }
            const QChar::Category category = QChar::category(char32_t(u));
            if (category == QChar::Mark_NonSpacing)
                continue;
            if (category == QChar::Mark_SpacingCombining || category == QChar::Mark_Enclosing) {
                simple = false;
                break;
            }
            char16_t base = u;
            if (QChar::decompositionTag(char32_t(u)) == QChar::Canonical) {
                const QString parts = QChar::decomposition(char32_t(u));
                // The quick path takes a letter only if one step reaches its base and the rest are
                // non-spacing marks. U+00E9 gives "e" plus an accent and passes; U+1EBF gives
                // U+00EA plus an accent, and U+00EA decomposes again, so it goes the long way.
                if (parts.isEmpty() || parts.at(0).isSurrogate()
                    || QChar::decompositionTag(char32_t(parts.at(0).unicode())) == QChar::Canonical
                    || !std::all_of(parts.cbegin() + 1, parts.cend(),
                                    [](QChar m) { return m.category() == QChar::Mark_NonSpacing; })) {
                    simple = false;
                    break;
                }
                base = parts.at(0).unicode();
            }
            *out++ = QChar(char16_t(QChar::toCaseFolded(char32_t(base))));
        }
        if (simple) {
            // Dropped marks leave the output shorter than the space reserved.
            folded.truncate(out - begin);
            return folded;
        }
    }
    // Starts again from the original text; whatever the quick path had written is discarded.
    const QString decomposed = text.normalized(QString::NormalizationForm_D);
    QString kept;
    kept.reserve(decomposed.size());
    for (qsizetype i = 0; i < decomposed.size();) {
        const auto [c, units] = codePointAt(decomposed, i);
        if (QChar::category(c) != QChar::Mark_NonSpacing)
            kept.append(QStringView(decomposed).mid(i, units));
        i += units;
    }
    // Recomposing joins the Hangul letters that decomposition split back into syllables.
    return kept.normalized(QString::NormalizationForm_C).toCaseFolded();
}

QStringList SeriesPassageQuery::words(const QString& text)
{
    return splitFolded(fold(text));
}

QStringList SeriesPassageQuery::splitFolded(const QString& folded)
{
    QStringList result;
    const qsizetype n = folded.size();
    const QChar* in = folded.constData();
    // Index where the current word began, or -1 between words.
    qsizetype start = -1;
    for (qsizetype i = 0; i < n;) {
        char32_t c = in[i].unicode();
        qsizetype units = 1;
        if (in[i].isHighSurrogate() && i + 1 < n && in[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(in[i], in[i + 1]);
            units = 2;
        }
        // Anything but a letter or digit ends a word, so "don't" splits into "don" and "t".
        const bool wordCharacter = c < 0x80 ? ((c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z'))
                                            : QChar::isLetterOrNumber(c);
        if (wordCharacter) {
            if (start < 0)
                start = i;
        } else if (start >= 0) {
            result.append(folded.mid(start, i - start));
            start = -1;
        }
        i += units;
    }
    // A word that runs to the end of the text has no separator after it to close it.
    if (start >= 0)
        result.append(folded.mid(start));
    return result;
}

SeriesPassageQuery::SeriesPassageQuery(const QString& question, const std::optional<QString>& previousQuestion,
                                       const std::optional<QString>& selectedText)
{
    const QStringList questionWords = words(question);
    primaryTerms = firstTermsOf(questionWords, maximumPrimaryWords);

    // The selection goes first, so it has first claim on the 16 context places. The joining space
    // keeps its last word from fusing with the first word of the earlier question.
    QStringList context;
    if (selectedText)
        context.append(*selectedText);
    if (previousQuestion)
        context.append(*previousQuestion);
    contextTerms = firstTermsOf(words(context.join(u' ')), maximumContextWords);
    // Keeps the two sets disjoint, which lets the scoring treat a term that is not primary as
    // context. It runs after the cap, so context words shared with the question have already used
    // their places.
    contextTerms.subtract(primaryTerms);

    terms = primaryTerms;
    terms.unite(contextTerms);

    // Pairs are neighbours in the full word list, common words included: "who built the old mill"
    // gives "old mill" but not "built old", because "the" stands between them.
    for (qsizetype i = 0; i + 1 < questionWords.size(); ++i) {
        if (primaryTerms.contains(questionWords[i]) && primaryTerms.contains(questionWords[i + 1]))
            phrases.append(questionWords[i] + u' ' + questionWords[i + 1]);
    }
}

int SeriesPassageQuery::score(const QString& text) const
{
    if (terms.isEmpty())
        return 0;
    // The folded text is kept because the phrase search needs it as well as the word split.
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
    // Searches the folded text itself, not its words, so the pair must be separated by exactly one
    // space: "old, mill" earns the word points but no phrase points.
    for (const QString& phrase : phrases) {
        if (folded.contains(phrase))
            ++phrased;
    }
    // For the question "who built the old mill" with "river" as context, "The old mill by the
    // river" has two primary terms, one context term and one phrase: 8 + 1 + 6 = 15.
    return 4 * primary + context + 6 * phrased;
}

} // namespace mirefell
