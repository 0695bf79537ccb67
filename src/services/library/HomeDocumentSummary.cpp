/*
 * Sums up a document's text as a word count and a short preview of its opening. The constructor
 * trims the text, cuts it and hands the cut to withPageBreaksAsSpaces(), whose count of dropped
 * characters may call for a longer cut. Fixed previews stand in for empty, damaged and missing
 * documents.
 */
#include "services/library/HomeDocumentSummary.h"

#include "platform/text/WordCount.h"

#include <algorithm>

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
    // Page breaks dropped from the preview leave room for as many more characters.
    int dropped = 0;
    // Each pass asks for as many extra characters as the last one dropped: 3 dropped leads to a
    // pass with previewLength + 3, and 4 dropped there to one with + 4. It ends because taken
    // grows until no more are dropped or the text runs out.
    for (int taken = 0;; taken = dropped) {
        const qsizetype cut = wordcount::leadingCharactersEnd(trimmed, previewLength + taken);
        preview = withPageBreaksAsSpaces(trimmed, cut, &dropped);
        if (dropped <= taken || cut == trimmed.size())
            break;
    }
}

QString HomeDocumentSummary::withPageBreaksAsSpaces(QStringView text, qsizetype end, int* dropped)
{
    // A page break between two words reads as the space it stands for; one beside a blank or
    // a line break adds nothing (a label would otherwise run "page.The" together).
    constexpr QChar pageBreak(0x0C);
    end = std::min(end, text.size());
    int removed = 0;
    QString shown;
    qsizetype from = 0;
    for (qsizetype at = text.left(end).indexOf(pageBreak); at >= 0; at = text.left(end).indexOf(pageBreak, from)) {
        // The run is followed past end, so a cut inside it still sees the word behind it.
        qsizetype runEnd = at;
        while (runEnd < text.size() && text.at(runEnd) == pageBreak)
            ++runEnd;
        shown += text.mid(from, at - from);
        const bool betweenWords = at > 0 && runEnd < text.size() && !isWhiteSpace(text.at(at - 1).unicode())
                               && !isWhiteSpace(text.at(runEnd).unicode());
        const qsizetype inside = std::min(runEnd, end) - at;
        if (betweenWords)
            shown += u' ';
        // With "a", two page breaks and "b" all before end, two characters become one space, so 1
        // counts as dropped.
        removed += int(inside) - (betweenWords ? 1 : 0);
        from = std::min(runEnd, end);
        if (from >= end)
            break;
    }
    shown += text.mid(from, end - from);
    if (dropped)
        *dropped = removed;
    return shown;
}

} // namespace mirefell
