/*
 * Runs a fixed series of passes over attributed text, each relying on the form the earlier ones
 * left behind. Character replacements, plain or by pattern, first collect ranges from the current
 * string and then go through one shared rebuild that carries attributes over. Style repairs edit
 * the attributes in place and leave the characters alone. The copying and range variants both call
 * the same in-place clean.
 */
#include "services/editor/ImportedTextCleanupFormatter.h"

#include "platform/text/TextAttributeKeys.h"
#include "services/editor/SceneBreakFormatter.h"

#include <QRegularExpression>

namespace mirefell {

namespace {

// Searching resumes after each hit, so the ranges are ascending and do not overlap, as
// replaceRanges needs. The needle must not be empty, or the search would never advance.
std::vector<TextRange> occurrences(const QString& s, const QString& needle)
{
    std::vector<TextRange> ranges;
    for (qsizetype i = s.indexOf(needle); i >= 0; i = s.indexOf(needle, i + needle.size()))
        ranges.push_back(TextRange{int(i), int(needle.size())});
    return ranges;
}

void replaceAll(AttributedString& text, const QString& needle, const QString& replacement)
{
    const auto ranges = occurrences(text.string(), needle);
    if (!ranges.empty())
        ImportedTextCleanupFormatter::replaceRanges(ranges, replacement, text);
}

// A form feed is no line ending: it is the author's page break and stays one.
void normalizeLineEndings(AttributedString& text)
{
    // The pair goes first: with single carriage returns replaced before it, "a\r\nb" would become
    // "a\n\nb" and gain an empty line.
    const QString lf = QStringLiteral("\n");
    replaceAll(text, QStringLiteral("\r\n"), lf);
    replaceAll(text, QStringLiteral("\r"), lf);
    replaceAll(text, QString(QChar(0x2028)), lf);
    replaceAll(text, QString(QChar(0x2029)), lf);
}

void normalizeSpaceCharacters(AttributedString& text)
{
    const QString space = QStringLiteral(" ");
    replaceAll(text, QString(QChar(0x00A0)), space);
    replaceAll(text, QString(QChar(0x2007)), space);
    replaceAll(text, QString(QChar(0x202F)), space);
    // Zero-width characters are deleted rather than turned into spaces, so a word holding one
    // closes up and the text gets shorter.
    replaceAll(text, QString(QChar(0x200B)), QString());
    replaceAll(text, QString(QChar(0xFEFF)), QString());
}

void normalizeParagraphSpacing(AttributedString& text)
{
    text.modifyAttributes({0, text.length()}, [](TextAttributes& a) {
        if (a.paragraphStyle && (a.paragraphStyle->paragraphSpacing != 0 || a.paragraphStyle->paragraphSpacingBefore != 0)) {
            a.paragraphStyle->paragraphSpacing = 0;
            a.paragraphStyle->paragraphSpacingBefore = 0;
        }
    });
}

void normalizeUnsafeParagraphIndents(AttributedString& text)
{
    text.modifyAttributes({0, text.length()}, [](TextAttributes& a) {
        if (!a.paragraphStyle)
            return;
        ParagraphStyle& s = *a.paragraphStyle;
        // One bad value resets all three indents together. A head indent of 150 with a first-line
        // indent of 0 becomes 0 and 36, while exactly 144 is still accepted. A negative tail
        // indent passes; a positive one does not.
        if (s.headIndent < 0 || s.firstLineHeadIndent < 0 || s.tailIndent > 0 || s.headIndent > 144
            || s.firstLineHeadIndent > 144) {
            s.headIndent = 0;
            s.firstLineHeadIndent = 36;
            s.tailIndent = 0;
        }
    });
}

void stripDecorativeAttributes(AttributedString& text)
{
    static const QStringList kept = {
        attributeKeys::sceneBreak, attributeKeys::chapterHeadingParagraph, attributeKeys::noIndentParagraph,
        attributeKeys::blockQuoteParagraph, attributeKeys::poetryParagraph, attributeKeys::frontBackMatterKind,
        attributeKeys::frontBackMatterHeading,
    };
    text.modifyAttributes({0, text.length()}, [](TextAttributes& a) {
        // Starts from empty attributes and copies back what is to survive, so a custom key that is
        // not in the list above is dropped along with font, colours and links.
        TextAttributes stripped;
        stripped.paragraphStyle = a.paragraphStyle;
        for (const QString& key : kept) {
            auto it = a.custom.constFind(key);
            if (it != a.custom.constEnd())
                stripped.custom.insert(key, it.value());
        }
        a = stripped;
    });
}

} // namespace

void ImportedTextCleanupFormatter::replaceRanges(const std::vector<TextRange>& ranges,
                                                 const QString& replacement, AttributedString& text)
{
    if (ranges.empty())
        return;
    // Rebuilt front to back in one pass; equivalent to replacing from the last range to the
    // first, without moving the text once per range.
    AttributedString result;
    int position = 0;
    for (TextRange range : ranges) {
        // All ranges refer to the text as it was on entry, which stays unchanged until the final
        // assignment; position is the end of the last replaced range in it. For "a\r\nb" with the
        // range {1, 2}, "a" is copied, the replacement is added and copying resumes at 3.
        range = text.clamped(range);
        if (range.location < position)
            continue;   // overlaps the previous range
        result.append(text.substring({position, range.location - position}));
        if (!replacement.isEmpty()) {
            SharedTextAttributes attributes;
            if (text.isEmpty())
                attributes = AttributedString::emptyAttributes();
            else
                attributes = text.sharedAttributes(std::min(range.location, text.length() - 1));
            // A range may be empty and lie at the very end of the text, where no character starts;
            // the last character then supplies the attributes.
            result.append(AttributedString(replacement, attributes));
        }
        position = range.end();
    }
    result.append(text.substring({position, text.length() - position}));
    text = result;
}

// The replacement is inserted literally, so group references in it are not expanded. An invalid
// pattern leaves the text unchanged.
void ImportedTextCleanupFormatter::replaceRegex(const QString& pattern, const QString& replacement,
                                                AttributedString& text)
{
    if (text.isEmpty())
        return;
    const QRegularExpression expression(pattern);
    if (!expression.isValid())
        return;
    std::vector<TextRange> ranges;
    auto it = expression.globalMatch(text.string());
    while (it.hasNext()) {
        const auto match = it.next();
        ranges.push_back(TextRange{int(match.capturedStart()), int(match.capturedLength())});
    }
    replaceRanges(ranges, replacement, text);
}

void ImportedTextCleanupFormatter::clean(AttributedString& text, ImportedTextCleanupPreset preset)
{
    if (text.isEmpty())
        return;
    const bool manuscript = preset == ImportedTextCleanupPreset::manuscript;
    const bool plainProse = preset == ImportedTextCleanupPreset::plainProse;
    // Line endings and spaces come first because the patterns below know only line feeds, blanks
    // and tabs. A no-break space at a line's end, for example, is removed only because it is a
    // plain space by then.
    normalizeLineEndings(text);
    normalizeSpaceCharacters(text);
    normalizeParagraphSpacing(text);
    normalizeUnsafeParagraphIndents(text);
    if (manuscript || plainProse) {
        replaceAll(text, QStringLiteral("\t"), QStringLiteral("    "));
        replaceRegex(QStringLiteral("[ \\t]+(?=\\n|$)"), QString(), text);
        // Needs at least three line feeds, so a single empty line stays. "one\n\n\n\ntwo" becomes
        // "one\n\ntwo".
        replaceRegex(QStringLiteral("\\n[ \\t]*\\n(?:[ \\t]*\\n)+"), QStringLiteral("\n\n"), text);
    }
    if (manuscript) {
        text.modifyAttributes({0, text.length()}, [](TextAttributes& a) {
            a.backgroundColor.reset();
            a.link.reset();
        });
    }
    if (plainProse)
        stripDecorativeAttributes(text);
    // Runs last, so it sees the cleaned lines and the stripping above cannot undo its styling.
    SceneBreakFormatter::normalizeSceneBreaks(text);
}

AttributedString ImportedTextCleanupFormatter::cleaned(const AttributedString& text, ImportedTextCleanupPreset preset)
{
    AttributedString copy = text;
    clean(copy, preset);
    return copy;
}

// The part is cleaned as a text of its own, so its end counts as the end of the text. Cleaning can
// change the length: "a\r\nb" at location 5 goes in as {5, 4} and comes back as {5, 3}. Callers
// must use the returned range from then on.
TextRange ImportedTextCleanupFormatter::cleanedRange(AttributedString& text, TextRange range,
                                                     ImportedTextCleanupPreset preset)
{
    range = text.clamped(range);
    if (range.length == 0)
        return range;
    AttributedString part = text.substring(range);
    clean(part, preset);
    text.replaceCharacters(range, part);
    return TextRange{range.location, part.length()};
}

} // namespace mirefell
