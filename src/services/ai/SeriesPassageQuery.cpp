#include "services/ai/SeriesPassageQuery.h"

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
    return {c.unicode(), 1};
}
constexpr qsizetype maximumContextWords = 16;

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
    // Plain ASCII has nothing to decompose: lower case is its whole folding.
    const bool ascii = std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x80; });
    if (ascii)
        return text.toLower();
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
    if (start >= 0)
        result.append(folded.mid(start));
    return result;
}

SeriesPassageQuery::SeriesPassageQuery(const QString& question, const std::optional<QString>& previousQuestion,
                                       const std::optional<QString>& selectedText)
{
    const QStringList questionWords = words(question);
    primaryTerms = firstTermsOf(questionWords, maximumPrimaryWords);

    QStringList context;
    if (selectedText)
        context.append(*selectedText);
    if (previousQuestion)
        context.append(*previousQuestion);
    contextTerms = firstTermsOf(words(context.join(u' ')), maximumContextWords);
    contextTerms.subtract(primaryTerms);

    terms = primaryTerms;
    terms.unite(contextTerms);

    for (qsizetype i = 0; i + 1 < questionWords.size(); ++i) {
        if (primaryTerms.contains(questionWords[i]) && primaryTerms.contains(questionWords[i + 1]))
            phrases.append(questionWords[i] + u' ' + questionWords[i + 1]);
    }
}

int SeriesPassageQuery::score(const QString& text) const
{
    if (terms.isEmpty())
        return 0;
    const QString folded = fold(text);
    const QStringList found = splitFolded(folded);
    const QSet<QString> present(found.begin(), found.end());
    int primary = 0;
    int context = 0;
    for (const QString& word : present) {
        if (primaryTerms.contains(word))
            ++primary;
        else if (contextTerms.contains(word))
            ++context;
    }
    int phrased = 0;
    for (const QString& phrase : phrases) {
        if (folded.contains(phrase))
            ++phrased;
    }
    return 4 * primary + context + 6 * phrased;
}

} // namespace mirefell
