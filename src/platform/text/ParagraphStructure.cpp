/*
 * Works out paragraph structure from attributes and characters alone, keeping no state between
 * calls. The heading test trusts marker attributes first and measures bold type only when there
 * are none, without changing the text. The two page-break functions edit the text in place: one
 * trades a paragraph style flag for a tagged form feed, the other takes that tag off characters
 * that are not form feeds.
 */
#include "platform/text/ParagraphStructure.h"

#include "platform/text/TextAttributeKeys.h"

#include <algorithm>

namespace mirefell::paragraphstructure {

namespace {

bool isBlankChar(QChar c)
{
    const char16_t u = c.unicode();
    return c.isSpace() || u == 0x0C || u == 0x2028 || u == 0x2029 || u == 0x85;
}

// One run with the key is enough, so a marker on part of a paragraph marks all of it.
bool hasKey(const AttributedString& text, TextRange range, const QString& key)
{
    bool found = false;
    text.enumerateRuns(range, [&](const TextAttributes& a, TextRange) { found = found || a.has(key); });
    return found;
}

} // namespace

std::optional<int> headingLevel(const AttributedString& text, TextRange paragraph)
{
    const QString& s = text.string();
    int start = paragraph.location;
    int end = paragraph.end();
    // Trimming takes off the terminator and a leading form feed, so a marker that sits only on
    // those does not count.
    while (start < end && isBlankChar(s[start]))
        ++start;
    while (end > start && isBlankChar(s[end - 1]))
        --end;
    if (start == end)
        return std::nullopt;
    const TextRange content{start, end - start};
    if (hasKey(text, content, attributeKeys::chapterHeadingParagraph))
        return 1;
    if (hasKey(text, content, attributeKeys::frontBackMatterHeading))
        return 2;
    // The markers were tested above, so a marked chapter heading keeps its level even when it is
    // longer than 120 units or also a quotation.
    if (content.length > 120 || hasKey(text, content, attributeKeys::blockQuoteParagraph)
        || hasKey(text, content, attributeKeys::poetryParagraph) || hasKey(text, content, attributeKeys::sceneBreak))
        return std::nullopt;
    QString compact = s.mid(start, end - start);
    // With blanks gone, "* * *" and "***" compare alike.
    compact.remove(QChar(u' '));
    compact.remove(QChar(u'\t'));
    if (compact == QLatin1String("***"))
        return std::nullopt;

    bool allBold = true;
    double largest = 0;
    // Blank runs are passed over, so a regular-weight space between two bold words does not spoil
    // a heading. A run without a font counts as not bold.
    text.enumerateRuns(content, [&](const TextAttributes& a, TextRange r) {
        const bool inked = std::any_of(s.begin() + r.location, s.begin() + r.end(), [](QChar c) { return !isBlankChar(c); });
        if (!inked)
            return;
        if (!a.font || !a.font->bold) {
            allBold = false;
            return;
        }
        largest = std::max(largest, a.font->pointSize);
    });
    if (!allBold)
        return std::nullopt;
    // The limits must be tested from large to small: 22 pt misses 24 but passes 20 and is level 2,
    // while 14 pt passes none and stays body text.
    if (largest >= 24)
        return 1;
    if (largest >= 20)
        return 2;
    if (largest >= 17.5)
        return 3;
    if (largest >= headingPointSize(4))
        return 4;
    return std::nullopt;
}

double headingPointSize(int level)
{
    switch (level) {
    case 1: return 28;
    case 2: return 22;
    case 3: return 18;
    case 4: return 16;
    default: return 14;
    }
}

void pageBreaksFromParagraphStyles(AttributedString& text)
{
    // Last paragraph first, so the ranges of the ones before stay where they are.
    const std::vector<TextRange> paragraphs = text.paragraphRanges();
    for (size_t i = paragraphs.size(); i-- > 0;) {
        const TextRange paragraph = paragraphs[i];
        if (paragraph.length == 0)
            continue;
        const std::optional<ParagraphStyle> style = text.attributes(paragraph.location).paragraphStyle;
        if (!style || !style->pageBreakBefore)
            continue;
        text.modifyAttributes(paragraph, [&](TextAttributes& a) {
            if (a.paragraphStyle && a.paragraphStyle->pageBreakBefore)
                a.paragraphStyle->pageBreakBefore = false;
        });
        // The flag is cleared before this exit, so a paragraph that needs no new form feed still
        // loses it.
        if (i == 0 || text.string().at(paragraph.location) == QChar(0x0C))
            continue;
        // Read after the flag was cleared, so the form feed takes the paragraph's formatting
        // without it.
        TextAttributes breakAttributes = text.attributes(paragraph.location);
        breakAttributes.link.reset();
        breakAttributes.attachment.reset();
        breakAttributes.custom.insert(attributeKeys::manualPageBreak, attributeKeys::manualPageBreakValue);
        text.insert(paragraph.location, AttributedString(QString(QChar(0x0C)), breakAttributes));
    }
}

void removeStrayPageBreakTags(AttributedString& text)
{
    // Ranges are collected first and changed afterwards, so the runs stay as they are while they
    // are enumerated.
    std::vector<TextRange> stray;
    const QString& s = text.string();
    text.enumerateRuns({0, text.length()}, [&](const TextAttributes& a, TextRange r) {
        if (!a.custom.contains(attributeKeys::manualPageBreak))
            return;
        int from = r.location;
        // The loop takes one step past the run so that its end closes a stretch just as a form
        // feed does. A tagged run "ab", form feed, "c" at 0 gives the ranges {0, 2} and {3, 1}.
        for (int i = r.location; i <= r.end(); ++i) {
            if (i == r.end() || s[i] == QChar(0x0C)) {
                if (i > from)
                    stray.push_back({from, i - from});
                from = i + 1;
            }
        }
    });
    for (const TextRange& r : stray)
        text.removeAttribute(r, attributeKeys::manualPageBreak);
}

} // namespace mirefell::paragraphstructure
