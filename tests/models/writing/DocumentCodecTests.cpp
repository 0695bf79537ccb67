#include "models/writing/DocumentCodec.h"
#include "platform/text/RtfWriter.h"
#include "platform/text/TextAttributeKeys.h"

#include <gtest/gtest.h>

using namespace mirefell;

TEST(DocumentCodec, DocFileThatHoldsRtfReadsAsRtf)
{
    const QByteArray rtf = RtfWriter::write(AttributedString(QStringLiteral("Under a .doc name")));
    EXPECT_EQ(documentcodec::readingFormat(DocumentFormat::doc, rtf), DocumentFormat::rtf);
    EXPECT_EQ(documentcodec::readingFormat(DocumentFormat::doc, QByteArray("\xD0\xCF\x11\xE0", 4)), DocumentFormat::doc);
    EXPECT_EQ(documentcodec::readingFormat(DocumentFormat::plainText, rtf), DocumentFormat::plainText);
    EXPECT_EQ(documentcodec::readText(rtf, DocumentFormat::doc)->string(), QStringLiteral("Under a .doc name"));
    // An RTF file without text is an empty document, not a file to convert.
    const auto empty = documentcodec::readText(RtfWriter::write(AttributedString()), DocumentFormat::doc);
    ASSERT_TRUE(empty.hasValue());
    EXPECT_TRUE(empty->isEmpty());
}

TEST(DocumentCodec, WritesEachFormatInItsSavedForm)
{
    const AttributedString text(QStringLiteral("Round trip"));
    for (DocumentFormat format : {DocumentFormat::docx, DocumentFormat::doc, DocumentFormat::rtf, DocumentFormat::html,
                                  DocumentFormat::markdown, DocumentFormat::plainText}) {
        const auto bytes = documentcodec::write(text, format);
        ASSERT_TRUE(bytes.hasValue()) << toRaw(format).toStdString();
        EXPECT_EQ(documentcodec::readText(*bytes, savedFormat(format))->string(), text.string())
            << toRaw(format).toStdString();
    }
    EXPECT_TRUE(documentcodec::holdsRtf(*documentcodec::write(text, DocumentFormat::doc)));
}

TEST(DocumentCodec, TitleFromFileNameDropsOnlyTheLastExtension)
{
    const std::vector<std::pair<QString, QString>> cases = {
        {QStringLiteral("/a/My Book.final.docx"), QStringLiteral("My Book.final")},
        {QStringLiteral("/a/Chapter 3.rtf"), QStringLiteral("Chapter 3")},
        {QStringLiteral("/a/No extension"), QStringLiteral("No extension")},
        {QStringLiteral("/a/.notes"), QStringLiteral(".notes")},
        {QStringLiteral("/a/  padded  .txt"), QStringLiteral("  padded  ")},
    };
    for (const auto& [path, title] : cases)
        EXPECT_EQ(documentcodec::titleFromFileName(path), title) << path.toStdString();
}

TEST(DocumentCodec, DocxKeepsEveryPageBreakWhereItStands)
{
    // A break opening a paragraph (as the reader makes of a paragraph's break-before), one
    // ending a paragraph (as Word's page-break run leaves it before the next chapter), and
    // one inside a paragraph all come back at the same place.
    const QString cases[] = {
        QStringLiteral("Chapter one ends.\n\fChapter Two\nIt begins."),
        QStringLiteral("Chapter one ends.\f\nChapter Two\nIt begins."),
        QStringLiteral("First half\fsecond half\nNext."),
        QStringLiteral("One.\f\n\fTwo.\f\nThree."),
        // Breaks that end the book: alone in the last paragraph, after an empty one, two in a
        // row, at the end of the last words, and before a final empty paragraph.
        QStringLiteral("The end.\n\f"),
        QStringLiteral("The end.\n\n\f"),
        QStringLiteral("The end.\n\f\f"),
        QStringLiteral("The end.\f"),
        QStringLiteral("The end.\n\f\n"),
    };
    for (const QString& text : cases) {
        const auto bytes = documentcodec::write(AttributedString(text), DocumentFormat::docx);
        ASSERT_TRUE(bytes.hasValue()) << text.toStdString() << ": " << bytes.error().description().toStdString();
        const auto back = documentcodec::readText(*bytes, DocumentFormat::docx);
        ASSERT_TRUE(back.hasValue()) << text.toStdString();
        EXPECT_EQ(back->string(), text);
        // Saved again, nothing moves.
        const auto again = documentcodec::readText(*documentcodec::write(*back, DocumentFormat::docx), DocumentFormat::docx);
        EXPECT_EQ(again->string(), text);
    }
}

TEST(DocumentCodec, TextCarryingThePageBreakTagIsWrittenWhole)
{
    // Text typed beside a break once took on the break's tag. Only the form feed is a break:
    // the tagged words, and the paragraph ends among them, are written and read back whole,
    // and the tag does not live on in a format that keeps custom attributes.
    struct Case {
        const char* name;
        QString text;
        TextRange tagged;
    };
    const QString afterBreak = QStringLiteral("Chapter one ends.\fTyped after the break.\nAnd a second line.");
    const Case cases[] = {
        {"typed after a break", afterBreak, {17, int(afterBreak.length()) - 17}},
        {"typed before a break", QStringLiteral("Typed first.\fChapter Two\nIt begins."), {0, 13}},
        {"a paragraph end only", QStringLiteral("One.\f\nTwo."), {4, 2}},
        {"every character", QStringLiteral("All tagged.\nStill tagged.\fEnd."), {0, 30}},
    };
    for (const Case& c : cases) {
        AttributedString text(c.text);
        text.addAttribute(c.tagged, attributeKeys::manualPageBreak, attributeKeys::manualPageBreakValue);
        for (DocumentFormat format : {DocumentFormat::docx, DocumentFormat::rtf}) {
            const auto bytes = documentcodec::write(text, format);
            ASSERT_TRUE(bytes.hasValue()) << c.name << " " << toRaw(format).toStdString() << ": "
                                          << bytes.error().description().toStdString();
            const auto back = documentcodec::readText(*bytes, format);
            ASSERT_TRUE(back.hasValue()) << c.name;
            EXPECT_EQ(back->string(), c.text) << c.name << " " << toRaw(format).toStdString();
            for (int i = 0; i < back->length(); ++i)
                if (back->string().at(i) != QChar(0x0C)) {
                    EXPECT_FALSE(back->attributes(i).has(attributeKeys::manualPageBreak))
                        << c.name << " " << toRaw(format).toStdString() << " at " << i;
                }
        }
    }
}
