#include "services/library/HomeDocumentSummary.h"

#include "platform/text/WordCount.h"

#include <QTextBoundaryFinder>

namespace mirefell {

bool HomeDocumentSummary::isWhiteSpace(char32_t scalar)
{
    return wordcount::isWhiteSpace(scalar);
}

HomeDocumentSummary::HomeDocumentSummary(const QString& text) : wordCount(wordcount::scalarWords(text))
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && isWhiteSpace(text.at(start).unicode()))
        ++start;
    while (end > start && isWhiteSpace(text.at(end - 1).unicode()))
        --end;
    if (start == end) {
        preview = emptyPreview;
        return;
    }
    const QString trimmed = text.mid(start, end - start);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, trimmed);
    qsizetype cut = 0;
    for (int count = 0; count < previewLength; ++count) {
        const qsizetype next = finder.toNextBoundary();
        if (next < 0)
            break;
        cut = next;
    }
    preview = trimmed.left(cut);
}

} // namespace mirefell
