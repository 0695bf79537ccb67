#include "services/ai/SeriesPassageQuery.h"

#include <QChar>
#include <QStringIterator>

namespace mirefell {

namespace {

constexpr qsizetype maximumPrimaryWords = 32;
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
    const QString decomposed = text.normalized(QString::NormalizationForm_D);
    QString kept;
    kept.reserve(decomposed.size());
    QStringIterator it(decomposed);
    while (it.hasNext()) {
        const char32_t c = it.next();
        if (QChar::category(c) == QChar::Mark_NonSpacing)
            continue;
        if (QChar::requiresSurrogates(c)) {
            kept.append(QChar(QChar::highSurrogate(c)));
            kept.append(QChar(QChar::lowSurrogate(c)));
        } else {
            kept.append(QChar(char16_t(c)));
        }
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
    QStringIterator it(folded);
    while (true) {
        const qsizetype position = it.position();
        if (!it.hasNext()) {
            if (start >= 0)
                result.append(folded.mid(start, position - start));
            break;
        }
        const char32_t c = it.next();
        if (QChar::isLetterOrNumber(c)) {
            if (start < 0)
                start = position;
        } else if (start >= 0) {
            result.append(folded.mid(start, position - start));
            start = -1;
        }
    }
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
