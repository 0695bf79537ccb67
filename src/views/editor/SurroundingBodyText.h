#pragma once
// The body text around a place in the editor's document, which new text takes where the editor
// starts a paragraph of body text itself (after a heading or a scene break): the nearest
// paragraph of prose before the place, else after it, that is no heading, scene break,
// quotation, verse or matter heading. In an imported book that is the book's own body style,
// not the editor's default face.

#include "platform/text/TextAttributeKeys.h"
#include "platform/text/TextAttributes.h"
#include "platform/text/TextDocumentBridge.h"
#include "services/editor/FrontBackMatterTemplateFormatter.h"
#include "services/editor/SceneBreakFormatter.h"
#include "services/editor/WriterParagraphFormatter.h"

#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <optional>

namespace mirefell::surroundingbody {

// The attributes of `block` when it is a paragraph of prose: text that is no scene break, set
// in no heading face, carrying no mark of a heading, quotation, verse or matter section, and
// not centred.
inline std::optional<TextAttributes> bodyParagraphAttributes(const QTextBlock& block)
{
    const QString text = block.text();
    int first = 0;
    while (first < text.size() && (text.at(first).isSpace() || text.at(first) == QChar(0x0C)))
        ++first;
    if (first == text.size())
        return std::nullopt;
    QString words = text;
    words.remove(QChar(0x0C));
    if (SceneBreakFormatter::isSceneBreakText(words.trimmed()))
        return std::nullopt;
    // A list item typed with "- " or "1. " carries no mark of its own, only its prefix and a
    // paragraph without indent: its style is the list's, not the body's.
    static const QRegularExpression listItem(QStringLiteral("^(\\x{2022} |\\d{1,3}\\. )"));
    if (listItem.match(QStringView(text).mid(first)).hasMatch()) {
        const auto style = textbridge::paragraphStyle(block.blockFormat());
        if (!style || style->firstLineHeadIndent == 0)
            return std::nullopt;
    }
    QTextCursor at(block);
    at.setPosition(block.position() + first + 1);
    TextAttributes a = textbridge::attributes(at.charFormat());
    for (const QString& key : {WriterParagraphFormatter::chapterHeadingAttributeKey, WriterParagraphFormatter::noIndentAttributeKey,
                               WriterParagraphFormatter::blockQuoteAttributeKey, WriterParagraphFormatter::poetryAttributeKey,
                               SceneBreakFormatter::sceneBreakAttributeKey,
                               FrontBackMatterTemplateFormatter::sectionHeadingAttributeKey,
                               FrontBackMatterTemplateFormatter::sectionKindAttributeKey})
        if (a.custom.contains(key))
            return std::nullopt;
    if (a.font && (a.font->bold || a.font->pointSize > 16))
        return std::nullopt;
    // Text typed in the editor's own face names no family or size: it has no face to follow.
    const QTextCharFormat format = at.charFormat();
    if (!format.hasProperty(QTextFormat::FontFamilies) && !format.hasProperty(QTextFormat::FontFamily)
        && !format.hasProperty(QTextFormat::FontPointSize) && !format.hasProperty(QTextFormat::FontPixelSize))
        a.font.reset();
    a.paragraphStyle = textbridge::paragraphStyle(block.blockFormat());
    if (a.paragraphStyle && a.paragraphStyle->alignment == TextAlignment::center)
        return std::nullopt;
    return a;
}

// The body paragraph nearest to `position`, before it first; none when there is none.
inline std::optional<TextAttributes> bodyAround(const QTextDocument& document, int position)
{
    // A few hundred paragraphs each way: a body paragraph is never far from where one types.
    constexpr int reach = 300;
    const QTextBlock here = document.findBlock(std::clamp(position, 0, document.characterCount() - 1));
    int steps = 0;
    for (QTextBlock b = here; b.isValid() && steps < reach; b = b.previous(), ++steps)
        if (auto body = bodyParagraphAttributes(b))
            return body;
    steps = 0;
    for (QTextBlock b = here.next(); b.isValid() && steps < reach; b = b.next(), ++steps)
        if (auto body = bodyParagraphAttributes(b))
            return body;
    return std::nullopt;
}

// `typing` made body text as the text around `position` has it: its font, colour and paragraph
// style, each where the body has one of its own; unchanged where the text has no body paragraph
// to follow.
inline TextAttributes withBodyAround(const QTextDocument& document, TextAttributes typing, int position)
{
    const auto body = bodyAround(document, position);
    if (!body)
        return typing;
    if (body->font) {
        typing.font = body->font;
        typing.font->italic = false;
    }
    typing.foregroundColor = body->foregroundColor;
    // Body text without a paragraph style of its own is the editor's plain body: the style the
    // caller built for it stands.
    if (body->paragraphStyle) {
        ParagraphStyle style = *body->paragraphStyle;
        style.keepWithNext = false;
        style.pageBreakBefore = false;
        typing.paragraphStyle = style;
    }
    for (const QString& key : {WriterParagraphFormatter::chapterHeadingAttributeKey, WriterParagraphFormatter::noIndentAttributeKey,
                               WriterParagraphFormatter::blockQuoteAttributeKey, WriterParagraphFormatter::poetryAttributeKey,
                               SceneBreakFormatter::sceneBreakAttributeKey, attributeKeys::manualPageBreak})
        typing.custom.remove(key);
    return typing;
}

} // namespace mirefell::surroundingbody
