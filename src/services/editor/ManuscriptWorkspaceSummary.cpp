/*
 * Counts, previews and outlines a manuscript's text, and makes the key that identifies one such
 * build. The counts are taken from the text as it stands, while the preview is cut from a copy
 * trimmed at both ends. The loading form is the same type with only its preview text filled in,
 * and isLoaded tells the two apart.
 */
#include "services/editor/ManuscriptWorkspaceSummary.h"

#include "platform/text/WordCount.h"

#include <QTextBoundaryFinder>

namespace mirefell {

namespace {

// The first `limit` user-perceived characters of `text`.
QString leadingCharacters(const QString& text, int limit)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    qsizetype position = 0;
    // Steps by grapheme boundary, so an accent or half a surrogate pair is not parted from its
    // base: with limit 1, "e" plus U+0301 plus "x" is cut at position 2. toNextBoundary gives -1
    // past the end, so a text shorter than the limit comes back whole.
    while (count < limit) {
        const qsizetype next = finder.toNextBoundary();
        if (next < 0)
            return text;
        position = next;
        ++count;
    }
    return text.left(position);
}

QString trimmedOfWhiteSpace(const QString& text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    // Reads the whole code point at i; going backwards, i is its last unit. width tells the loops
    // how far to step: 2 for a surrogate pair, 1 for anything else, a lone surrogate included.
    const auto scalarAt = [&](qsizetype i, bool backwards, qsizetype& width) -> char32_t {
        if (!backwards) {
            if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
                width = 2;
                return QChar::surrogateToUcs4(text[i], text[i + 1]);
            }
        } else if (text[i].isLowSurrogate() && i > 0 && text[i - 1].isHighSurrogate()) {
            width = 2;
            return QChar::surrogateToUcs4(text[i - 1], text[i]);
        }
        width = 1;
        return text[i].unicode();
    };
    while (start < end) {
        qsizetype width = 1;
        if (!wordcount::isWhiteSpace(scalarAt(start, false, width)))
            break;
        start += width;
    }
    // Text of nothing but white space is used up by the first loop, so this one does not run and
    // the result is empty.
    while (end > start) {
        qsizetype width = 1;
        if (!wordcount::isWhiteSpace(scalarAt(end - 1, true, width)))
            break;
        end -= width;
    }
    return text.mid(start, end - start);
}

} // namespace

ManuscriptWorkspaceSummary ManuscriptWorkspaceSummary::loading()
{
    // Both counts stay unset, which a reader can tell from the zero of an empty book.
    ManuscriptWorkspaceSummary summary;
    summary.previewText = QStringLiteral("Preparing manuscript summary...");
    return summary;
}

std::pair<qint64, qint64> ManuscriptWorkspaceSummary::textStats(const QString& text)
{
    const wordcount::TextStats stats = wordcount::textStats(text);
    return {stats.characterCount, stats.wordCount};
}

ManuscriptWorkspaceSummary ManuscriptWorkspaceSummary::build(const AttributedString& content)
{
    const QString& text = content.string();
    ManuscriptWorkspaceSummary summary;
    const auto [characters, words] = textStats(text);
    summary.characterCount = characters;
    summary.wordCount = words;
    const QString trimmed = trimmedOfWhiteSpace(text);
    summary.previewText = trimmed.isEmpty() ? QStringLiteral("This draft is empty. Choose Write to start writing.")
                                            : leadingCharacters(trimmed, previewCharacterLimit);
    summary.outlineItems = DocumentOutlineService::outlineItems(content);
    summary.isLoaded = true;
    return summary;
}

QString ManuscriptWorkspaceSummary::refreshID(const QString& documentIdText, int contentLength,
                                              const QDateTime& lastModified)
{
    static const QDateTime reference(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);
    const double seconds = double(reference.msecsTo(lastModified)) / 1000.0;
    // Shortest digits in fixed notation, always with a fractional part.
    QString date = QString::number(seconds, 'f', QLocale::FloatingPointShortest);
    // 2000 ms gives "2" and becomes "2.0", while 1500 ms is already "1.5".
    if (!date.contains(QLatin1Char('.')))
        date += QStringLiteral(".0");
    return documentIdText + QLatin1Char('-') + QString::number(contentLength) + QLatin1Char('-') + date;
}

} // namespace mirefell
