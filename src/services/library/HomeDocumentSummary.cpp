#include "services/library/HomeDocumentSummary.h"

#include <QTextBoundaryFinder>

namespace mirefell {

bool HomeDocumentSummary::isWhiteSpace(char32_t scalar)
{
    if (scalar >= 0xD800 && scalar <= 0xDFFF)
        return false;
    return (scalar >= 0x09 && scalar <= 0x0D) || scalar == 0x85 || scalar == 0x2028 || scalar == 0x2029
        || QChar::category(scalar) == QChar::Separator_Space;
}

HomeDocumentSummary::HomeDocumentSummary(const QString& text)
{
    // White space is all in the Basic Multilingual Plane, so a surrogate is never white space
    // and code units can be tested one by one.
    bool inWord = false;
    for (QChar c : text) {
        const bool blank = isWhiteSpace(c.unicode());
        if (!blank && !inWord && !c.isLowSurrogate())
            ++wordCount;
        inWord = !blank;
    }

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
