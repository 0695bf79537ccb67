/*
 * Recognises paragraphs that amount to three asterisks and gives them one canonical, centred and
 * tagged form. The two edit builders leave the text alone and return the range to replace, its
 * replacement, the caret position and the typing attributes for the body text that follows; the
 * two normalizers rewrite the text they are given. Both routes start from the attributes already
 * at the affected position, so whatever is not overridden here carries over to the marker.
 * Recognition looks at a paragraph's content without its line ending.
 */
#include "services/editor/SceneBreakFormatter.h"

#include "services/editor/WriterParagraphFormatter.h"

#include "platform/text/TextAttributeKeys.h"

#include <algorithm>

namespace mirefell {

const QString SceneBreakFormatter::marker = QStringLiteral("***");
const QString SceneBreakFormatter::sceneBreakAttributeKey = attributeKeys::sceneBreak;

namespace {

// The paragraph without its trailing carriage returns and line feeds.
TextRange sceneBreakContentRange(const QString& s, TextRange paragraph)
{
    int end = paragraph.end();
    while (end > paragraph.location && (s[end - 1] == u'\n' || s[end - 1] == u'\r'))
        --end;
    return TextRange{paragraph.location, end - paragraph.location};
}

} // namespace

bool SceneBreakFormatter::isSceneBreakText(const QString& text)
{
    // Spaces and tabs anywhere go; a line break inside the text is kept, so asterisks over two
    // lines are no break.
    QString compact;
    compact.reserve(text.size());
    for (QChar c : text.trimmed()) {
        if (c != u'\t' && c.category() != QChar::Separator_Space)
            compact.append(c);
    }
    // "* * *" compacts to "***" and matches, while "****" or "*** x" keeps extra characters and
    // fails.
    return compact == marker;
}

ParagraphStyle SceneBreakFormatter::sceneBreakParagraphStyle(const std::optional<ParagraphStyle>& base)
{
    ParagraphStyle s = base.value_or(ParagraphStyle{});
    s.alignment = TextAlignment::center;
    s.firstLineHeadIndent = 0;
    s.headIndent = 0;
    s.paragraphSpacing = 0;
    s.paragraphSpacingBefore = 0;
    // A spacing the base already has survives: 18 stays 18, and zero alone becomes 12.
    if (s.lineSpacing == 0)
        s.lineSpacing = 12;
    return s;
}

AttributedString SceneBreakFormatter::sceneBreakAttributedString(const TextAttributes& reference)
{
    TextAttributes a = reference;
    a.paragraphStyle = sceneBreakParagraphStyle(reference.paragraphStyle);
    a.custom.insert(sceneBreakAttributeKey, true);
    return AttributedString(marker, a);
}

void SceneBreakFormatter::normalizeParagraph(AttributedString& text, TextRange paragraph)
{
    const TextRange content = sceneBreakContentRange(text.string(), paragraph);
    if (content.length == 0)
        return;
    // Read before the replacement, because the old first character supplies the attributes of the
    // new marker.
    const TextAttributes reference = text.attributes(std::min(paragraph.location, text.length() - 1));
    // Replacing the content alone keeps the paragraph's line ending, so it does not merge with the
    // next paragraph.
    text.replaceCharacters(content, sceneBreakAttributedString(reference));
    // The old range is stale once the length changes: "* * *\n" at 10 shrinks from 6 characters to
    // 4. The fresh range includes the line ending, which so takes the centred style too, while the
    // key below is added to the three marker characters alone.
    const TextRange rewritten = text.paragraphRange(paragraph.location);
    text.setParagraphStyle(rewritten, sceneBreakParagraphStyle(reference.paragraphStyle));
    text.addAttribute({paragraph.location, int(marker.size())}, sceneBreakAttributeKey, true);
}

TextAttributes SceneBreakFormatter::bodyTypingAttributes(const TextAttributes& from, double firstLineIndent)
{
    TextAttributes a = from;
    // Without this, body text typed after a break would inherit the scene-break key from the
    // reference.
    a.custom.remove(sceneBreakAttributeKey);
    ParagraphStyle s = from.paragraphStyle.value_or(ParagraphStyle{});
    s.alignment = TextAlignment::left;
    s.firstLineHeadIndent = firstLineIndent;
    s.headIndent = 0;
    s.paragraphSpacing = 0;
    s.paragraphSpacingBefore = 0;
    if (s.lineSpacing == 0)
        s.lineSpacing = WriterParagraphFormatter::manuscriptLineSpacing;
    a.paragraphStyle = s;
    return a;
}

std::optional<SceneBreakFormatter::Edit> SceneBreakFormatter::insertionEdit(const AttributedString& text,
                                                                            TextRange selected, double indent)
{
    if (selected.location < 0 || selected.length < 0 || selected.end() > text.length())
        return std::nullopt;
    // An empty text has no character to copy from, so default attributes serve. A caret at the
    // very end borrows from the last character, as there is none at its own index.
    TextAttributes reference;
    if (!text.isEmpty())
        reference = text.attributes(std::min(selected.location, text.length() - 1));
    const TextAttributes body = bodyTypingAttributes(reference, indent);
    AttributedString replacement;
    const QString& s = text.string();
    // A break inserted mid-line must first close that line. With "abc" and the caret at 3, the
    // replacement is "\n***\n", five characters, and the caret goes to 8; at the start of a line
    // the leading line feed is left out.
    if (selected.location > 0 && s[selected.location - 1] != u'\n' && s[selected.location - 1] != u'\r')
        replacement.append(QStringLiteral("\n"), body);
    replacement.append(sceneBreakAttributedString(reference));
    replacement.append(QStringLiteral("\n"), body);
    return Edit{selected, replacement, selected.location + replacement.length(), body};
}

std::optional<SceneBreakFormatter::Edit> SceneBreakFormatter::newlineEdit(const AttributedString& text,
                                                                          TextRange selected, double indent)
{
    if (selected.length != 0 || selected.location > text.length() || text.isEmpty() || selected.location <= 0)
        return std::nullopt;
    const int caret = selected.location;
    // Uses the character before the caret, so a caret at the end of the text still finds the line
    // just typed. A caret just past a line ending finds the earlier paragraph and fails the range
    // test below.
    const TextRange paragraph = text.paragraphRange(std::min(caret - 1, text.length() - 1));
    const QString& s = text.string();
    const TextRange content = sceneBreakContentRange(s, paragraph);
    if (caret < content.location || caret > content.end())
        return std::nullopt;
    // Nothing but white space may follow the caret on the line, so Return between the asterisks is
    // not taken over.
    if (!s.mid(caret, content.end() - caret).trimmed().isEmpty())
        return std::nullopt;
    if (content.length == 0 || !isSceneBreakText(s.mid(content.location, content.length)))
        return std::nullopt;
    const TextAttributes reference = text.attributes(std::min(paragraph.location, text.length() - 1));
    const TextAttributes body = bodyTypingAttributes(reference, indent);
    AttributedString replacement = sceneBreakAttributedString(reference);
    replacement.append(QStringLiteral("\n"), body);
    // The range covers the whole paragraph, old line ending included, and the replacement brings
    // its own, so no extra empty line appears: "* * *\n" at 0 becomes "***\n" with the caret at 4.
    return Edit{paragraph, replacement, paragraph.location + replacement.length(), body};
}

std::optional<int> SceneBreakFormatter::normalizeSceneBreakBeforeCursor(AttributedString& text, int cursor)
{
    if (text.isEmpty() || cursor <= 0)
        return std::nullopt;
    const QString& s = text.string();
    // Steps back over the line endings before the caret, blank lines included, to land in the
    // nearest paragraph with content.
    int position = std::min(cursor - 1, text.length() - 1);
    while (position > 0 && (s[position] == u'\n' || s[position] == u'\r'))
        --position;
    const TextRange paragraph = text.paragraphRange(position);
    const TextRange content = sceneBreakContentRange(s, paragraph);
    if (content.length == 0 || !isSceneBreakText(s.mid(content.location, content.length)))
        return std::nullopt;
    const int before = text.length();
    normalizeParagraph(text, paragraph);
    // The caret shifts by the change in length: after "* * *\n" it moves from 6 to 4. The floor of
    // 0 covers a caret inside the break, where 1 would become -1. A break that is already
    // canonical is rewritten too and returns the same caret.
    return std::max(0, cursor + (text.length() - before));
}

void SceneBreakFormatter::normalizeSceneBreaks(AttributedString& text)
{
    if (text.isEmpty())
        return;
    std::vector<TextRange> found;
    const QString& s = text.string();
    for (const TextRange& paragraph : text.paragraphRanges()) {
        const TextRange content = sceneBreakContentRange(s, paragraph);
        if (content.length > 0 && isSceneBreakText(s.mid(content.location, content.length)))
            found.push_back(paragraph);
    }
    // Goes last to first, because a rewrite can shorten the text and shift everything after it. In
    // "* * *\nA\n* * *" the second break starts at 8; rewriting the first one earlier would move
    // it to 6 and leave its stored range wrong.
    for (auto it = found.rbegin(); it != found.rend(); ++it)
        normalizeParagraph(text, *it);
}

} // namespace mirefell
