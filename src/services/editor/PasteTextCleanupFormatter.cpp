/*
 * Cleans a copy of styled text through a fixed series of pattern replacements and attribute edits,
 * then hands it to the scene-break pass. Order matters: line ends and special spaces are reduced
 * to plain ones first, so later patterns need to know just line feed, space and tab. lightPaste
 * skips the whitespace trimming, and the other presets differ in which attributes they drop.
 * cleanedRange runs the same steps on an excerpt and splices it back.
 */
#include "services/editor/PasteTextCleanupFormatter.h"

#include "services/editor/SceneBreakFormatter.h"

#include <QRegularExpression>

namespace mirefell {

namespace {

// Replaces every match of `pattern` with `replacement`, from the last match to the first so
// that earlier offsets stay valid; replaced text keeps the attributes of its first character.
void replaceAll(AttributedString& text, const QRegularExpression& pattern, const QString& replacement)
{
    // Matches are gathered before the text is touched. In "a\r\nb\r\n" they start at 1 and 4;
    // replacing 1 first would move the second to 3.
    std::vector<std::pair<int, int>> found;
    auto it = pattern.globalMatch(text.string());
    while (it.hasNext()) {
        const auto m = it.next();
        if (m.capturedLength() > 0)
            found.emplace_back(int(m.capturedStart()), int(m.capturedLength()));
    }
    for (auto r = found.rbegin(); r != found.rend(); ++r)
        text.replaceCharacters(TextRange{r->first, r->second}, replacement);
}

// The limits themselves pass: indents of 0 and 144 are kept, 145 is not.
bool unsafeIndent(const ParagraphStyle& s)
{
    return s.headIndent < 0 || s.firstLineHeadIndent < 0 || s.tailIndent > 0 || s.headIndent > 144
        || s.firstLineHeadIndent > 144;
}

} // namespace

AttributedString PasteTextCleanupFormatter::cleaned(const AttributedString& input, ImportedTextCleanupPreset preset)
{
    AttributedString text = input;
    // Line endings: CR LF, CR, line and paragraph separators and NEL become line feeds.
    static const QRegularExpression lineEnds(QStringLiteral("\\r\\n|\\r|\\x{2028}|\\x{2029}|\\x{0085}"));
    // The pattern tries the CR LF pair first, so it becomes one line feed, not two.
    replaceAll(text, lineEnds, QStringLiteral("\n"));
    static const QRegularExpression specialSpaces(QStringLiteral("[\\x{00A0}\\x{2000}-\\x{200A}\\x{202F}\\x{205F}\\x{3000}]"));
    replaceAll(text, specialSpaces, QStringLiteral(" "));
    static const QRegularExpression zeroWidth(QStringLiteral("[\\x{200B}\\x{FEFF}]"));
    replaceAll(text, zeroWidth, QString());
    text.modifyAttributes({0, text.length()}, [](TextAttributes& a) {
        if (!a.paragraphStyle)
            return;
        ParagraphStyle& s = *a.paragraphStyle;
        if (s.paragraphSpacing != 0 || s.paragraphSpacingBefore != 0) {
            s.paragraphSpacing = 0;
            s.paragraphSpacingBefore = 0;
        }
        // One bad value resets all three: a head indent of 150 with a first line of 20 becomes 0
        // and 36. The result passes the check, so a second cleaning leaves it alone.
        if (unsafeIndent(s)) {
            s.headIndent = 0;
            s.firstLineHeadIndent = 36;
            s.tailIndent = 0;
        }
    });
    if (preset != ImportedTextCleanupPreset::lightPaste) {
        static const QRegularExpression tab(QStringLiteral("\\t"));
        replaceAll(text, tab, QStringLiteral("    "));
        static const QRegularExpression trailing(QStringLiteral("[ \\t]+(?=\\n)|[ \\t]+$"));
        replaceAll(text, trailing, QString());
        // Must follow the trimming: "a\n \n \nb" has no run of three line feeds until its spaces
        // are gone, and then shrinks to "a\n\nb".
        static const QRegularExpression blankRuns(QStringLiteral("\\n{3,}"));
        replaceAll(text, blankRuns, QStringLiteral("\n\n"));
    }
    if (preset == ImportedTextCleanupPreset::manuscript) {
        text.modifyAttributes({0, text.length()}, [](TextAttributes& a) {
            a.backgroundColor.reset();
            a.link.reset();
        });
    } else if (preset == ImportedTextCleanupPreset::plainProse) {
        text.modifyAttributes({0, text.length()}, [](TextAttributes& a) {
            a.backgroundColor.reset();
            a.link.reset();
            a.foregroundColor.reset();
            a.underlineStyle.reset();
            a.strikethroughStyle.reset();
        });
    }
    SceneBreakFormatter::normalizeSceneBreaks(text);
    return text;
}

TextRange PasteTextCleanupFormatter::cleanedRange(AttributedString& text, TextRange range,
                                                     ImportedTextCleanupPreset preset)
{
    range = text.clamped(range);
    if (range.length == 0)
        return range;
    // The patterns see just the excerpt, so its end counts as the end of the text.
    const AttributedString part = cleaned(text.substring(range), preset);
    text.replaceCharacters(range, part);
    return TextRange{range.location, part.length()};
}

} // namespace mirefell
