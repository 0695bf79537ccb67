#include "services/editor/SceneBreakFormatter.h"

#include "platform/text/TextAttributeKeys.h"

namespace mirefell {

const QString SceneBreakFormatter::marker = QStringLiteral("***");
const QString SceneBreakFormatter::sceneBreakAttributeKey = attributeKeys::sceneBreak;

namespace {

// The paragraph without its trailing carriage returns and line feeds.
TextRange contentRange(const QString& s, TextRange paragraph)
{
    int end = paragraph.end();
    while (end > paragraph.location && (s[end - 1] == u'\n' || s[end - 1] == u'\r'))
        --end;
    return TextRange{paragraph.location, end - paragraph.location};
}

} // namespace

bool SceneBreakFormatter::isSceneBreakText(const QString& text)
{
    QString compact;
    compact.reserve(text.size());
    for (QChar c : text.trimmed()) {
        if (!c.isSpace())
            compact.append(c);
    }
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
    const TextRange content = contentRange(text.string(), paragraph);
    if (content.length == 0)
        return;
    const TextAttributes reference = text.attributes(std::min(paragraph.location, text.length() - 1));
    text.replaceCharacters(content, sceneBreakAttributedString(reference));
    const TextRange rewritten = text.paragraphRange(paragraph.location);
    text.setParagraphStyle(rewritten, sceneBreakParagraphStyle(reference.paragraphStyle));
    text.addAttribute({paragraph.location, int(marker.size())}, sceneBreakAttributeKey, true);
}

void SceneBreakFormatter::normalizeSceneBreaks(AttributedString& text)
{
    if (text.isEmpty())
        return;
    std::vector<TextRange> found;
    const QString& s = text.string();
    for (const TextRange& paragraph : text.paragraphRanges()) {
        const TextRange content = contentRange(s, paragraph);
        if (content.length > 0 && isSceneBreakText(s.mid(content.location, content.length)))
            found.push_back(paragraph);
    }
    for (auto it = found.rbegin(); it != found.rend(); ++it)
        normalizeParagraph(text, *it);
}

} // namespace mirefell
