#include "platform/text/WordCount.h"

#include <algorithm>

#include <QTextBoundaryFinder>

#include <algorithm>

namespace mirefell::wordcount {

bool isWhiteSpace(char32_t scalar)
{
    // Most text is ASCII: answer it without the Unicode tables.
    if (scalar < 0x80)
        return scalar == 0x20 || (scalar >= 0x09 && scalar <= 0x0D);
    if (scalar >= 0xD800 && scalar <= 0xDFFF)
        return false;
    return (scalar >= 0x09 && scalar <= 0x0D) || scalar == 0x85 || scalar == 0x2028 || scalar == 0x2029
        || QChar::category(scalar) == QChar::Separator_Space;
}

namespace {
// White space lies wholly in the Basic Multilingual Plane, so a surrogate is never white space
// and code units can be tested one by one.
bool isBlankText(QStringView units)
{
    for (QChar c : units)
        if (!isWhiteSpace(c.unicode()))
            return false;
    return true;
}
} // namespace

TextStats textStats(const QString& text)
{
    TextStats stats;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    bool inWord = false;
    for (qsizetype next = finder.toNextBoundary(); next >= 0; next = finder.toNextBoundary()) {
        if (next == start)
            continue;
        ++stats.characterCount;
        const bool blank = isBlankText(QStringView(text).sliced(start, next - start));
        if (!blank && !inWord)
            ++stats.wordCount;
        inWord = !blank;
        start = next;
    }
    return stats;
}

TextStats textStatsAfterEdit(const QString& before, const TextStats& beforeStats, const QString& after)
{
    if (before.constData() == after.constData() && before.size() == after.size())
        return beforeStats;
    const qsizetype shorter = std::min(before.size(), after.size());
    qsizetype prefix = 0;
    while (prefix < shorter && before[prefix] == after[prefix])
        ++prefix;
    qsizetype suffix = 0;
    while (suffix < shorter - prefix && before[before.size() - 1 - suffix] == after[after.size() - 1 - suffix])
        ++suffix;
    // A line feed ends a character and a word in any text, so the counts add up paragraph by
    // paragraph. The stretch recounted starts after a line feed both texts share before the
    // change (or at the start) and ends after one they share after it (or at the end).
    qsizetype start = prefix;
    while (start > 0 && before[start - 1] != u'\n')
        --start;
    qsizetype end = before.size() - suffix + 1; // the unit before `end` lies in the shared end
    while (end <= before.size() && before[end - 1] != u'\n')
        ++end;
    if (end > before.size())
        end = before.size();
    const qsizetype afterEnd = end + (after.size() - before.size());
    const TextStats removed = textStats(before.mid(start, end - start));
    const TextStats added = textStats(after.mid(start, afterEnd - start));
    return {beforeStats.characterCount - removed.characterCount + added.characterCount,
            beforeStats.wordCount - removed.wordCount + added.wordCount};
}

qint64 words(const QString& text)
{
    return textStats(text).wordCount;
}

qint64 scalarWords(const QString& text)
{
    qint64 count = 0;
    bool inWord = false;
    for (QChar c : text) {
        const bool blank = isWhiteSpace(c.unicode());
        if (!blank && !inWord && !c.isLowSurrogate())
            ++count;
        inWord = !blank;
    }
    return count;
}

qsizetype leadingCharactersEnd(QStringView text, int count)
{
    if (count <= 0)
        return 0;
    // Grapheme breaks are decided by what precedes a position and the character at it, so the
    // boundaries a prefix gives are the whole text's, except the prefix's own end: that one only
    // counts when the prefix is the whole text. A longer prefix is tried until it suffices.
    qsizetype length = std::max<qsizetype>(64, qsizetype(count) * 4);
    while (true) {
        if (length >= text.size() - 1)
            length = text.size();
        else if (text.at(length - 1).isHighSurrogate() && text.at(length).isLowSurrogate())
            ++length; // never between the halves of a pair
        QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text.data(), length);
        qsizetype end = 0;
        int seen = 0;
        while (seen < count) {
            const qsizetype next = finder.toNextBoundary();
            if (next < 0 || (next == length && length < text.size()))
                break;
            end = next;
            ++seen;
        }
        if (seen == count || length == text.size())
            return end;
        length *= 2;
    }
}

} // namespace mirefell::wordcount
