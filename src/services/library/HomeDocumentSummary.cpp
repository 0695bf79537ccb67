#include "services/library/HomeDocumentSummary.h"

#include "platform/text/WordCount.h"


namespace mirefell {

HomeDocumentSummary HomeDocumentSummary::damaged()
{
    HomeDocumentSummary summary;
    summary.preview = damagedPreview;
    return summary;
}

HomeDocumentSummary HomeDocumentSummary::missing()
{
    HomeDocumentSummary summary;
    summary.preview = missingPreview;
    return summary;
}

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
    const QStringView trimmed = QStringView(text).mid(start, end - start);
    preview = trimmed.left(wordcount::leadingCharactersEnd(trimmed, previewLength)).toString();
}

} // namespace mirefell
