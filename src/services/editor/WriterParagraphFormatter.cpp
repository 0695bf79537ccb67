/*
 * Builds the paragraph styles of a manuscript and records each paragraph's kind as a marker among
 * its custom attributes. paragraphStyle and markerKey map a kind to its style and marker; apply
 * writes both onto existing text, and typingAttributes puts both on text about to be typed. The
 * marker lets containsPoetryParagraph and preservedManuscriptStyle recognise the kind later
 * without judging the style's numbers. Selections are first widened to whole paragraphs by
 * paragraphRangeOfString, so a caret is enough to pick a paragraph.
 */
#include "services/editor/WriterParagraphFormatter.h"

#include "platform/Settings.h"
#include "platform/preferences/EditorPreferences.h"
#include "platform/text/TextAttributeKeys.h"

#include <algorithm>

namespace mirefell {

const QString WriterParagraphFormatter::chapterHeadingAttributeKey = attributeKeys::chapterHeadingParagraph;
const QString WriterParagraphFormatter::noIndentAttributeKey = attributeKeys::noIndentParagraph;
const QString WriterParagraphFormatter::blockQuoteAttributeKey = attributeKeys::blockQuoteParagraph;
const QString WriterParagraphFormatter::poetryAttributeKey = attributeKeys::poetryParagraph;

double WriterParagraphFormatter::manuscriptParagraphSpacingAfter()
{
    return EditorPreferences::paragraphSpacingAfter.value(Settings::standard());
}

double WriterParagraphFormatter::chapterHeadingSpacingAfter()
{
    // Only a stored fraction counts here; a whole number written by hand reads as the default.
    const QVariant stored = EditorPreferences::chapterHeadingSpacingAfter.stored(Settings::standard());
    if (stored.typeId() == QMetaType::Double || stored.typeId() == QMetaType::Float)
        return stored.toDouble();
    return EditorPreferences::chapterHeadingSpacingAfter.defaultValue();
}

ParagraphStyle WriterParagraphFormatter::bodyParagraphStyle(const std::optional<ParagraphStyle>& from,
                                                            double firstLineIndent, double lineSpacing)
{
    // Fields not assigned below pass through from the given style; the same holds in the other
    // builders.
    ParagraphStyle s = from.value_or(ParagraphStyle{});
    s.alignment = TextAlignment::left;
    s.firstLineHeadIndent = firstLineIndent;
    s.headIndent = 0;
    s.paragraphSpacing = manuscriptParagraphSpacingAfter();
    s.paragraphSpacingBefore = 0;
    s.lineSpacing = lineSpacing;
    return s;
}

ParagraphStyle WriterParagraphFormatter::chapterHeadingParagraphStyle(const std::optional<ParagraphStyle>& from,
                                                                      double lineSpacing)
{
    ParagraphStyle s = from.value_or(ParagraphStyle{});
    s.alignment = TextAlignment::center;
    s.firstLineHeadIndent = 0;
    s.headIndent = 0;
    s.tailIndent = 0;
    s.paragraphSpacing = chapterHeadingSpacingAfter();
    s.paragraphSpacingBefore = 0;
    s.lineSpacing = lineSpacing;
    return s;
}

// Insets both sides by one value with opposite signs: an inset of 36 gives a head indent of 36 and
// a tail indent of -36. The first line's own indent stays 0.
ParagraphStyle WriterParagraphFormatter::blockQuoteParagraphStyle(const std::optional<ParagraphStyle>& from,
                                                                  double inset, double lineSpacing)
{
    ParagraphStyle s = from.value_or(ParagraphStyle{});
    s.alignment = TextAlignment::left;
    s.firstLineHeadIndent = 0;
    s.headIndent = inset;
    s.tailIndent = -inset;
    s.paragraphSpacing = 0;
    s.paragraphSpacingBefore = 0;
    s.lineSpacing = lineSpacing;
    return s;
}

// Unlike the block quote, poetry is inset at the head alone; the tail indent is cleared, so a
// paragraph that was a quote loses its right inset.
ParagraphStyle WriterParagraphFormatter::poetryParagraphStyle(const std::optional<ParagraphStyle>& from, double inset,
                                                              double lineSpacing)
{
    ParagraphStyle s = from.value_or(ParagraphStyle{});
    s.alignment = TextAlignment::left;
    s.firstLineHeadIndent = 0;
    s.headIndent = inset;
    s.tailIndent = 0;
    s.paragraphSpacing = 0;
    s.paragraphSpacingBefore = 0;
    s.lineSpacing = lineSpacing;
    return s;
}

namespace {

bool isParagraphTerminator(QChar c)
{
    const char16_t u = c.unicode();
    return u == u'\n' || u == u'\r' || u == 0x2029 || u == 0x0085;
}

} // namespace

// Finds the start by walking back from the location and the end by walking forward from the last
// selected character. The result can be empty: in "ab\n" a caret at 3 stands after the last
// terminator and gives (3, 0).
TextRange paragraphRangeOfString(const QString& s, TextRange range)
{
    const int len = int(s.size());
    const int loc = std::clamp(range.location, 0, len);
    // Limited by what follows the clamped location, so loc + length cannot pass the end of the
    // text.
    const int length = std::clamp(range.length, 0, len - loc);
    int start = loc;
    while (start > 0 && !isParagraphTerminator(s[start - 1]))
        --start;
    // "\r\n" ends one paragraph: a position between them belongs to the paragraph before.
    if (start > 0 && start < len && s[start - 1] == u'\r' && s[start] == u'\n' && start == loc) {
        // In "ab\r\ncd" a caret at 3 sits between the pair and the loop above stops at once on the
        // "\r". Stepping over it and walking on gives start 0, and the range becomes (0, 4).
        --start;
        while (start > 0 && !isParagraphTerminator(s[start - 1]))
            --start;
    }
    // Looks at the last selected character, not the one after it, so a selection that ends with
    // its terminator does not pull in the next paragraph: in "ab\ncd", (0, 3) stays (0, 3), while
    // a caret at 3 gives (3, 2).
    int end = length > 0 ? loc + length - 1 : loc;
    if (length > 0 && isParagraphTerminator(s[end])) {
        ++end;
        // A selection ending on the "\r" of a "\r\n" pair takes the "\n" too, so the pair is not
        // split.
        if (s[end - 1] == u'\r' && end < len && s[end] == u'\n')
            ++end;
        return TextRange{start, end - start};
    }
    while (end < len && !isParagraphTerminator(s[end]))
        ++end;
    // The last paragraph may have no terminator; then the end is the end of the text.
    if (end < len) {
        ++end;
        if (s[end - 1] == u'\r' && end < len && s[end] == u'\n')
            ++end;
    }
    return TextRange{start, end - start};
}

// A no-indent paragraph is body text with a first-line indent of 0, so its marker is what records
// that kind explicitly.
ParagraphStyle WriterParagraphFormatter::paragraphStyle(WriterParagraphStyleKind kind,
                                                        const std::optional<ParagraphStyle>& existing)
{
    switch (kind) {
    case WriterParagraphStyleKind::body: return bodyParagraphStyle(existing, manuscriptFirstLineIndent, manuscriptLineSpacing);
    case WriterParagraphStyleKind::chapterHeading: return chapterHeadingParagraphStyle(existing, manuscriptLineSpacing);
    case WriterParagraphStyleKind::noIndent: return bodyParagraphStyle(existing, 0, manuscriptLineSpacing);
    case WriterParagraphStyleKind::blockQuote:
        return blockQuoteParagraphStyle(existing, blockQuoteInset, manuscriptLineSpacing);
    case WriterParagraphStyleKind::poetry: return poetryParagraphStyle(existing, poetryInset, manuscriptLineSpacing);
    }
    // Reached just for a value outside the enumeration, which is treated as body.
    return bodyParagraphStyle(existing);
}

// Body is known by having no marker, so callers must test for an empty key before inserting it.
QString WriterParagraphFormatter::markerKey(WriterParagraphStyleKind kind)
{
    switch (kind) {
    case WriterParagraphStyleKind::body: return {};
    case WriterParagraphStyleKind::chapterHeading: return chapterHeadingAttributeKey;
    case WriterParagraphStyleKind::noIndent: return noIndentAttributeKey;
    case WriterParagraphStyleKind::blockQuote: return blockQuoteAttributeKey;
    case WriterParagraphStyleKind::poetry: return poetryAttributeKey;
    }
    return {};
}

TextRange WriterParagraphFormatter::paragraphRange(const QString& text, TextRange selectedRange)
{
    if (text.isEmpty())
        return {0, 0};
    return paragraphRangeOfString(text, selectedRange);
}

// Style and marker are written over the same whole-paragraph range, terminators included, so that
// the two agree.
void WriterParagraphFormatter::apply(WriterParagraphStyleKind kind, AttributedString& text, TextRange selectedRange)
{
    TextRange range = paragraphRange(text.string(), selectedRange);
    if (range.location > text.length() || (range.length == 0 && text.isEmpty()))
        return;
    range.length = std::min(range.length, text.length() - range.location);
    // A caret after the final terminator selects no characters, and nothing is restyled.
    if (range.length <= 0)
        return;
    // The runs are gathered before any is changed, because setting styles alters the runs being
    // walked. Each run is rebuilt from its own old style, so the fields that pass through may
    // differ between runs.
    std::vector<std::pair<TextRange, std::optional<ParagraphStyle>>> runs;
    text.enumerate(range, [](const TextAttributes& a) { return a.paragraphStyle; },
                   [&](const std::optional<ParagraphStyle>& style, TextRange r) { runs.emplace_back(r, style); });
    for (const auto& [r, style] : runs)
        text.setParagraphStyle(r, paragraphStyle(kind, style));
    const QString key = markerKey(kind);
    text.modifyAttributes(range, [&](TextAttributes& a) {
        // All four markers go before one is set, so a paragraph carries one kind at most. A poetry
        // marker left on a new heading would still make containsPoetryParagraph answer true.
        a.custom.remove(chapterHeadingAttributeKey);
        a.custom.remove(noIndentAttributeKey);
        a.custom.remove(blockQuoteAttributeKey);
        a.custom.remove(poetryAttributeKey);
        if (!key.isEmpty())
            a.custom.insert(key, true);
    });
}

// Does for one set of attributes what `apply` does for a range; the two must change together, or
// typed text would differ from the paragraph around it.
TextAttributes WriterParagraphFormatter::typingAttributes(WriterParagraphStyleKind kind, const TextAttributes& basedOn)
{
    TextAttributes a = basedOn;
    a.paragraphStyle = paragraphStyle(kind, basedOn.paragraphStyle);
    a.custom.remove(chapterHeadingAttributeKey);
    a.custom.remove(noIndentAttributeKey);
    a.custom.remove(blockQuoteAttributeKey);
    a.custom.remove(poetryAttributeKey);
    if (const QString key = markerKey(kind); !key.isEmpty())
        a.custom.insert(key, true);
    return a;
}

bool WriterParagraphFormatter::containsPoetryParagraph(const AttributedString& text, TextRange selectedRange)
{
    if (text.isEmpty())
        return false;
    const TextRange range = paragraphRange(text.string(), selectedRange);
    bool found = false;
    // One marked run anywhere in the touched paragraphs is enough, even outside the selection
    // itself.
    text.enumerateRuns(range, [&](const TextAttributes& a, TextRange) { found = found || a.has(poetryAttributeKey); });
    return found;
}

// Works from the marker, so a paragraph whose style has been altered gets its kind's numbers back.
// The insets and indents must stay the ones paragraphStyle uses, or a paragraph would change its
// look when restored.
std::optional<ParagraphStyle>
WriterParagraphFormatter::preservedManuscriptStyle(const TextAttributes& attributes,
                                                   const std::optional<ParagraphStyle>& existingStyle)
{
    if (attributes.has(chapterHeadingAttributeKey))
        return chapterHeadingParagraphStyle(existingStyle, manuscriptLineSpacing);
    if (attributes.has(blockQuoteAttributeKey))
        return blockQuoteParagraphStyle(existingStyle, blockQuoteInset, manuscriptLineSpacing);
    if (attributes.has(noIndentAttributeKey))
        return bodyParagraphStyle(existingStyle, 0, manuscriptLineSpacing);
    if (attributes.has(poetryAttributeKey))
        return poetryParagraphStyle(existingStyle, poetryInset, manuscriptLineSpacing);
    return std::nullopt;
}

} // namespace mirefell
