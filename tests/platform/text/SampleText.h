#pragma once
// Attributed texts that exercise every kind of attribute, shared by the codec tests.

#include "platform/text/AttributedString.h"
#include "platform/text/TextAttributeKeys.h"

#include <QBuffer>
#include <QImage>

namespace mirefell::test {

inline QByteArray pngBytes(int width = 4, int height = 3)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A heading, body paragraphs with every character attribute, custom keys, a page break, a
// link and a picture; paragraph styles are uniform per paragraph.
inline AttributedString richSample()
{
    AttributedString s("Chapter One\nIt was a dark night.\f\nNext page, ", TextAttributes{});
    ParagraphStyle heading;
    heading.alignment = TextAlignment::center;
    heading.paragraphSpacingBefore = 24;
    heading.pageBreakBefore = true;
    s.setParagraphStyle({0, 12}, heading);
    s.addAttribute({0, 11}, attributeKeys::chapterHeadingParagraph, true);
    s.modifyAttributes({15, 3}, [](TextAttributes& a) {
        a.font = TextFont{"Liberation Serif", 13.5, true, true};
        a.foregroundColor = QColor(10, 20, 30);
        a.backgroundColor = QColor(200, 210, 220);
        a.underlineStyle = 9;
        a.strikethroughStyle = 1;
    });
    s.modifyAttributes({20, 4}, [](TextAttributes& a) {
        a.link = QStringLiteral("https://example.com/a?b=c");
        a.underlineStyle = 0;   // present, meaning none
    });
    s.addAttribute({32, 1}, attributeKeys::manualPageBreak, attributeKeys::manualPageBreakValue);
    s.addAttribute({34, 4}, attributeKeys::frontBackMatterKind, QStringLiteral("dedication"));
    TextAttributes picture;
    picture.attachment = TextAttachment{pngBytes(), "png", QSizeF(40, 30), {}};
    s.append(QString(QChar::ObjectReplacementCharacter), picture);
    s.append(QString::fromUtf8(" end — café 日本 \xF0\x9F\x98\x80 {braces} back\\slash\ttab"), TextAttributes{});
    ParagraphStyle body;
    body.firstLineHeadIndent = 36.1;
    body.headIndent = 0.2;
    body.tailIndent = 300;   // positive: from the leading margin
    body.lineHeightMultiple = 2;
    body.lineSpacing = 3;
    body.paragraphSpacing = 6;
    s.setParagraphStyle({12, s.length() - 12}, body);
    return s;
}

} // namespace mirefell::test
