/*
 * Recognises a Markdown-like prefix in one paragraph and builds the styled paragraph that replaces
 * it. Both entry points share one path: find the paragraph, cut off its line ends, recognise the
 * prefix, then take the attributes at the paragraph's start as the reference for the new text and
 * for the body text after it. newlineEdit only describes the change and supplies the line break
 * itself, while normalizeShortcutBeforeCursor runs after the break is in the text and changes the
 * text directly.
 */
#include "services/editor/MarkdownTypingShortcutFormatter.h"

#include "services/editor/SceneBreakFormatter.h"
#include "services/editor/WriterParagraphFormatter.h"

#include <QRegularExpression>

#include <algorithm>

namespace mirefell {

namespace {

enum class Kind { heading, blockQuote, bulletItem, numberedItem };

// text is the content without its prefix, and number has a meaning for numberedItem alone.
struct Shortcut {
    Kind kind;
    QString text;
    int number = 0;
};

bool isSeparator(QChar c)
{
    const char16_t u = c.unicode();
    return u == u'\n' || u == u'\r' || u == 0x2028 || u == 0x2029;
}

// Separator_Space takes in no-break and other wide spaces too, but line ends are not trimmed.
QString trimSpacesAndTabs(const QString& s)
{
    qsizetype a = 0, b = s.size();
    while (a < b && (s[a] == u' ' || s[a] == u'\t' || s[a].category() == QChar::Separator_Space))
        ++a;
    while (b > a && (s[b - 1] == u' ' || s[b - 1] == u'\t' || s[b - 1].category() == QChar::Separator_Space))
        --b;
    return s.mid(a, b - a);
}

// Leaves out the line ends that close the paragraph, both units of a CR LF pair included. A
// paragraph of line ends alone gives length 0 at its own start.
TextRange contentRange(const QString& s, TextRange paragraph)
{
    int end = paragraph.end();
    while (end > paragraph.location && isSeparator(s[end - 1]))
        --end;
    return {paragraph.location, end - paragraph.location};
}

std::optional<Shortcut> recognise(const QString& content)
{
    const QString t = trimSpacesAndTabs(content);
    // The shortest shortcut is three units, such as "# x".
    if (t.size() < 3)
        return std::nullopt;
    const auto rest = [&](Kind kind) -> std::optional<Shortcut> {
        const QString r = trimSpacesAndTabs(t.mid(2));
        if (r.isEmpty())
            return std::nullopt;
        return Shortcut{kind, r};
    };
    // The plain space is part of the prefix, so "#tag" and "## x" stay ordinary text.
    if (t.startsWith(QStringLiteral("# ")))
        return rest(Kind::heading);
    if (t.startsWith(QStringLiteral("> ")))
        return rest(Kind::blockQuote);
    if (t.startsWith(QStringLiteral("- ")))
        return rest(Kind::bulletItem);
    // At most three digits, so a line that opens with a year, "1999. Rain", is left alone. "12)
    // Pack" gives 12 and "Pack". With Unicode properties on, \d also accepts digits of other
    // scripts, hence the check on the conversion below.
    static const QRegularExpression numbered(QStringLiteral("^(\\d{1,3})[.)]\\s+(.+)$"),
                                             QRegularExpression::UseUnicodePropertiesOption);
    const auto match = numbered.match(t);
    if (!match.hasMatch())
        return std::nullopt;
    bool ok = false;
    const int number = match.captured(1).toInt(&ok);
    const QString text = trimSpacesAndTabs(match.captured(2));
    if (!ok || text.isEmpty())
        return std::nullopt;
    return Shortcut{Kind::numberedItem, text, number};
}

// Clears the earlier paragraph roles, so that the converted paragraph does not carry an old one,
// such as a scene break, beside its new one. The font and the rest stay.
TextAttributes withoutMarkers(TextAttributes a)
{
    a.custom.remove(SceneBreakFormatter::sceneBreakAttributeKey);
    a.custom.remove(WriterParagraphFormatter::chapterHeadingAttributeKey);
    a.custom.remove(WriterParagraphFormatter::noIndentAttributeKey);
    a.custom.remove(WriterParagraphFormatter::blockQuoteAttributeKey);
    a.custom.remove(WriterParagraphFormatter::poetryAttributeKey);
    return a;
}

AttributedString formatted(const Shortcut& shortcut, const TextAttributes& reference)
{
    TextAttributes a = withoutMarkers(reference);
    switch (shortcut.kind) {
    case Kind::heading: {
        a.paragraphStyle = WriterParagraphFormatter::chapterHeadingParagraphStyle(reference.paragraphStyle);
        a.custom.insert(WriterParagraphFormatter::chapterHeadingAttributeKey, true);
        // Keeps the face and size being typed in and only turns on bold; the system font stands in
        // when the reference has no font.
        TextFont font = reference.font.value_or(systemFont());
        font.bold = true;
        a.font = font;
        return AttributedString(shortcut.text, a);
    }
    case Kind::blockQuote:
        return AttributedString(shortcut.text,
                                WriterParagraphFormatter::typingAttributes(WriterParagraphStyleKind::blockQuote, a));
    case Kind::bulletItem:
        a.paragraphStyle = WriterParagraphFormatter::bodyParagraphStyle(reference.paragraphStyle, 0);
        return AttributedString(QStringLiteral("\u2022 ") + shortcut.text, a);
    case Kind::numberedItem:
        a.paragraphStyle = WriterParagraphFormatter::bodyParagraphStyle(reference.paragraphStyle, 0);
        // Written from the parsed number, so "03) Tea" becomes "3. Tea".
        return AttributedString(QString::number(shortcut.number) + QStringLiteral(". ") + shortcut.text, a);
    }
    return {};
}

// Starts from the reference so the writer's other attributes carry on into the next paragraph. The
// paragraph style is set last, on top of what typingAttributes returned, to bring in the caller's
// indent and the manuscript line spacing.
TextAttributes bodyAttributes(const TextAttributes& reference, double indent)
{
    TextAttributes a = reference;
    a.custom.remove(SceneBreakFormatter::sceneBreakAttributeKey);
    a = WriterParagraphFormatter::typingAttributes(WriterParagraphStyleKind::body, a);
    a.paragraphStyle = WriterParagraphFormatter::bodyParagraphStyle(a.paragraphStyle, indent,
                                                                    WriterParagraphFormatter::manuscriptLineSpacing);
    return a;
}

TextAttributes referenceAt(const AttributedString& text, int index)
{
    if (text.isEmpty())
        return {};
    return text.attributes(std::clamp(index, 0, text.length() - 1));
}

} // namespace

std::optional<FormatterEdit> MarkdownTypingShortcutFormatter::newlineEdit(const AttributedString& text,
                                                                          TextRange selected, double indent)
{
    if (selected.length != 0 || selected.location > text.length() || text.isEmpty() || selected.location <= 0)
        return std::nullopt;
    const int caret = selected.location;
    const QString& s = text.string();
    // Looks at the character before the caret, since the caret may stand at the very end of the
    // text. A caret just after a line break thus finds the paragraph above, and the range check
    // below turns it away: in "# One\n" caret 5 passes and caret 6 does not.
    const TextRange paragraph = text.paragraphRange(std::min(caret - 1, text.length() - 1));
    const TextRange content = contentRange(s, paragraph);
    if (caret < content.location || caret > content.end())
        return std::nullopt;
    // Blanks after the caret are allowed; any other text there means the paragraph is not
    // finished.
    if (!s.mid(caret, content.end() - caret).trimmed().isEmpty())
        return std::nullopt;
    const auto shortcut = recognise(s.mid(content.location, content.length));
    if (!shortcut)
        return std::nullopt;
    const TextAttributes reference = referenceAt(text, content.location);
    const TextAttributes body = bodyAttributes(reference, indent);
    AttributedString replacement = formatted(*shortcut, reference);
    replacement.append(QStringLiteral("\n"), body);
    // With "# One" as the whole text, the replacement is "One\n" and the position after it is 4.
    return FormatterEdit{paragraph, replacement, paragraph.location + replacement.length(), body};
}

std::optional<FormatterEdit> MarkdownTypingShortcutFormatter::normalizeShortcutBeforeCursor(AttributedString& text,
                                                                                            int cursor, double indent)
{
    if (text.isEmpty() || cursor <= 0)
        return std::nullopt;
    const QString& s = text.string();
    int position = std::min(cursor - 1, text.length() - 1);
    // The cursor stands after the new line break, so step back over line ends to the paragraph
    // just finished. In "- milk\n\n" with cursor 8 this goes from 7 to 5, the "k".
    while (position > 0 && isSeparator(s[position]))
        --position;
    const TextRange paragraph = text.paragraphRange(position);
    const TextRange content = contentRange(s, paragraph);
    if (content.length == 0)
        return std::nullopt;
    const auto shortcut = recognise(s.mid(content.location, content.length));
    if (!shortcut)
        return std::nullopt;
    // The line ends already in the text are put back as they were, now with body attributes. They
    // are copied out before replaceCharacters changes the text that s refers to.
    const QString separators = s.mid(content.end(), paragraph.end() - content.end());
    const TextAttributes reference = referenceAt(text, content.location);
    const TextAttributes body = bodyAttributes(reference, indent);
    AttributedString replacement = formatted(*shortcut, reference);
    if (!separators.isEmpty())
        replacement.append(separators, body);
    text.replaceCharacters(paragraph, replacement);
    // The text already holds this change, and the range is the paragraph as it was before it, so
    // the edit must not be applied a second time.
    return FormatterEdit{paragraph, replacement, paragraph.location + replacement.length(), body};
}

} // namespace mirefell
