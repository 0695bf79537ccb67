/*
 * These tests carry an AttributedString into a QTextDocument with textbridge::fill and back with
 * toAttributedString. The first demands that nothing changes on the way, down to the kind of
 * paragraph terminator and attributes that Qt has no format for. The second looks at the document
 * between the two steps, as an editor would see it. It then edits a block through Qt's own formats
 * and checks which values come from the edit and which from the original.
 */
#include "platform/text/TextAttributeKeys.h"
#include "platform/text/TextDocumentBridge.h"
#include "SampleText.h"

#include <QBuffer>
#include <QImage>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <gtest/gtest.h>

using namespace mirefell;

namespace {

// The text is built by a function, so a case can need several statements or can name an existing
// builder such as test::richSample.
struct Case {
    const char* name;
    std::function<AttributedString()> make;
};

} // namespace

// AttributedString -> QTextDocument -> AttributedString is the identity on every case.
TEST(TextDocumentBridge, RoundTripsTextAndAttributesExactly)
{
    // Terminators have to survive as they were: "\r\n", a lone "\r" and U+2029 must not all come
    // back as line feeds.
    const std::vector<Case> cases = {
        {"empty", [] { return AttributedString(); }},
        {"plain", [] { return AttributedString("one line"); }},
        {"crlf", [] { return AttributedString("a\r\nb\rc\nd"); }},
        {"paragraph separator and NEL", [] { return AttributedString(QString::fromUtf16(u"a\u2029b\u0085c\u2028d")); }},
        {"form feeds", [] { return AttributedString("one\fTwo\n\fthree\f"); }},
        {"empty paragraphs", [] { return AttributedString("\n\n\na\n\n"); }},
        {"trailing terminator", [] { return AttributedString("last\r\n"); }},
        {"surrogates", [] { return AttributedString(QString::fromUtf8("emoji \xF0\x9F\x98\x80 here")); }},
        {"styled", test::richSample},
        {"sets apart by one attribute each, equal sets apart", [] {
             // The font has to be set here, because two of the changes below write through a.font.
             TextAttributes base;
             base.font = TextFont{QStringLiteral("Georgia"), 12, false, false};
             // Each change is applied to a new copy of the base, so neighbouring runs differ in
             // very little, such as the colours (200, 0, 0) and (200, 0, 1). The first and last
             // entries change nothing: equal sets with other runs between them must both come back
             // as the base.
             std::vector<std::function<void(TextAttributes&)>> changes = {
                 [](TextAttributes&) {},
                 [](TextAttributes& a) { a.font->pointSize = 13; },
                 [](TextAttributes& a) { a.font->italic = true; },
                 [](TextAttributes& a) { a.foregroundColor = QColor(200, 0, 0); },
                 [](TextAttributes& a) { a.foregroundColor = QColor(200, 0, 1); },
                 [](TextAttributes& a) { a.backgroundColor = QColor(200, 0, 0); },
                 [](TextAttributes& a) { a.underlineStyle = 9; },
                 [](TextAttributes& a) { a.strikethroughStyle = 1; },
                 [](TextAttributes& a) { a.link = QStringLiteral("https://example.org"); },
                 [](TextAttributes& a) { a.custom[QStringLiteral("k")] = 1; },
                 [](TextAttributes& a) { a.custom[QStringLiteral("k")] = 2; },
                 [](TextAttributes&) {},
             };
             AttributedString s;
             for (size_t i = 0; i < changes.size(); ++i) {
                 TextAttributes a = base;
                 changes[i](a);
                 // A line feed follows every fourth run, at i = 3, 7 and 11, so the twelve runs
                 // spread over three paragraphs.
                 s.append(QStringLiteral("w%1 ").arg(i) + (i % 4 == 3 ? QStringLiteral("\n") : QString()), a);
             }
             TextAttributes styled = base;
             // A paragraph style holding only defaults is not the same as none, and the round trip
             // has to keep them apart.
             styled.paragraphStyle = ParagraphStyle{};
             // The loop already ended with a line feed, so this one makes an empty paragraph.
             s.append(QStringLiteral("\n"), base);
             s.append(QStringLiteral("styled paragraph\n"), styled);
             s.append(QStringLiteral("plain paragraph"), base);
             return s;
         }},
        {"attributes on terminators only", [] {
             AttributedString s("a\nb");
             // Offset 1 is the line feed itself. It carries the attribute while the letters on
             // both sides do not.
             s.addAttribute({1, 1}, attributeKeys::sceneBreak, true);
             return s;
         }},
    };
    for (const Case& c : cases) {
        const AttributedString original = c.make();
        QTextDocument document;
        textbridge::fill(document, original);
        const AttributedString back = textbridge::toAttributedString(document);
        EXPECT_EQ(back.string(), original.string()) << c.name;
        EXPECT_TRUE(back == original) << c.name;
        // The loop stops at the shorter text, since the lengths can differ when the round trip
        // fails.
        for (int i = 0; i < original.length() && i < back.length(); ++i) {
            if (!(back.attributes(i) == original.attributes(i))) {
                const auto& a = back.attributes(i);
                const auto& b = original.attributes(i);
                // Only the first differing character is reported. In the message 0 marks the
                // attributes that differ and 1 those that agree.
                ADD_FAILURE() << c.name << " first difference at " << i << " font " << (a.font == b.font)
                              << " fg " << (a.foregroundColor == b.foregroundColor) << " bg " << (a.backgroundColor == b.backgroundColor)
                              << " ul " << (a.underlineStyle == b.underlineStyle) << " st " << (a.strikethroughStyle == b.strikethroughStyle)
                              << " link " << (a.link == b.link) << " ps " << (a.paragraphStyle == b.paragraphStyle)
                              << " att " << (a.attachment == b.attachment) << " custom " << (a.custom == b.custom);
                break;
            }
        }
    }
}

TEST(TextDocumentBridge, EditorSeesNativeFormatsAndItsEditsComeBack)
{
    const AttributedString original = test::richSample();
    QTextDocument document;
    textbridge::fill(document, original);

    // What the editor shows: blocks, alignment, bold, the form feed inside a block, the image.
    EXPECT_EQ(document.blockCount(), 3);
    QTextBlock first = document.begin();
    EXPECT_EQ(first.text(), "Chapter One");
    EXPECT_EQ(first.blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    EXPECT_TRUE(first.next().text().contains(QChar(0x0C)));
    QTextCursor cursor(&document);
    // A cursor's charFormat() describes the character before it. Position 16 therefore asks about
    // offset 15, the "w" of "was", where the bold run begins. The picture below needs its + 1 for
    // the same reason.
    cursor.setPosition(16);
    EXPECT_EQ(cursor.charFormat().fontWeight(), QFont::Bold);
    cursor.setPosition(int(original.string().indexOf(QChar::ObjectReplacementCharacter)) + 1);
    ASSERT_TRUE(cursor.charFormat().isImageFormat());
    // The image format holds only a name. The picture's encoded bytes are a resource of the
    // document under that name, and decoding them shows that the name resolves.
    const QVariant image = document.resource(QTextDocument::ImageResource,
                                             QUrl(cursor.charFormat().toImageFormat().name()));
    EXPECT_FALSE(QImage::fromData(image.toByteArray()).isNull());

    // The editor changes alignment and margin natively; those changes win over stored values.
    QTextBlockFormat changed = first.blockFormat();
    // The edit starts from the block's present format, so whatever else is stored there stays.
    // AlignAbsolute makes right mean the right-hand side whatever the text direction.
    changed.setAlignment(Qt::AlignRight | Qt::AlignAbsolute);
    changed.setLeftMargin(10);
    QTextCursor(first).setBlockFormat(changed);
    const AttributedString back = textbridge::toAttributedString(document);
    const ParagraphStyle style = *back.attributes(0).paragraphStyle;
    EXPECT_EQ(style.alignment, TextAlignment::right);
    // The left margin of 10 comes back as the head indent. The spacing of 24 and the page break
    // were not edited, so they must still be the sample's.
    EXPECT_EQ(style.headIndent, 10);
    EXPECT_EQ(style.paragraphSpacingBefore, 24);
    EXPECT_TRUE(style.pageBreakBefore);
    EXPECT_TRUE(back.attributes(3).has(attributeKeys::chapterHeadingParagraph));
}
