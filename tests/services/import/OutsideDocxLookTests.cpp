// DOCX files that LibreOffice and pandoc make keep the look LibreOffice shows for them: the
// italics of a character style, the face and size of the body style, the spacing of pandoc's
// body paragraphs. What LibreOffice shows is read from its own HTML of the same file.

#include "services/import/DocumentImportService.h"
#include "models/writing/WritingDocument.h"
#include "platform/text/RtfWriter.h"
#include "support/OutsideReaders.h"
#include "support/TestFolders.h"

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace mirefell;

namespace {

// A CSS length in points.
double cssPoints(const QString& length)
{
    static const QRegularExpression pattern(QStringLiteral("^([0-9.]+)(in|cm|mm|pt)$"));
    const auto match = pattern.match(length.trimmed());
    if (!match.hasMatch())
        return -1;
    const double value = match.captured(1).toDouble();
    const QString unit = match.captured(2);
    return unit == u"in" ? value * 72 : unit == u"cm" ? value * 72 / 2.54 : unit == u"mm" ? value * 72 / 25.4 : value;
}

// One declaration of one CSS rule of LibreOffice's HTML ("p.western", "font-size").
QString cssValue(const QString& html, const QString& selector, const QString& property)
{
    const QRegularExpression rule(QStringLiteral("\\n\\s*") + QRegularExpression::escape(selector)
                                  + QStringLiteral("\\s*\\{([^}]*)\\}"));
    const QString body = rule.match(html).captured(1);
    const QRegularExpression declaration(QStringLiteral("(?:^|;)\\s*") + QRegularExpression::escape(property)
                                         + QStringLiteral(":\\s*([^;]+)"));
    return declaration.match(body).captured(1).trimmed();
}

// The texts LibreOffice's HTML sets in a tag ("em", "i"), in order.
QStringList taggedTexts(const QString& html, const QString& tag)
{
    QStringList texts;
    const QRegularExpression pattern(QStringLiteral("<%1>([^<]*)</%1>").arg(tag));
    for (const auto& match : pattern.globalMatch(html))
        texts << match.captured(1);
    return texts;
}

// The italic stretches of the text, in order.
QStringList italicTexts(const AttributedString& text)
{
    QStringList texts;
    QString current;
    for (int i = 0; i < text.length(); ++i) {
        const auto& font = text.attributes(i).font;
        if (font && font->italic) {
            current += text.string().at(i);
        } else if (!current.isEmpty()) {
            texts << std::exchange(current, QString());
        }
    }
    if (!current.isEmpty())
        texts << current;
    return texts;
}

std::optional<QString> libreOfficeHtml(const QString& docx, const QString& outDir)
{
    const auto html = test::libreOfficeConvert(docx, QStringLiteral("html"), outDir);
    if (!html)
        return std::nullopt;
    return QString::fromUtf8(test::readFile(*html));
}

} // namespace

TEST(OutsideDocxLook, LibreOfficeEmphasisAndBodyFaceComeThrough)
{
    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    // LibreOffice turns <em> into its "Emphasis" character style and the paragraph font into
    // its body style.
    const QString html = work.filePath(QStringLiteral("story.html"));
    ASSERT_TRUE(test::writeFile(html,
        "<html><head><meta charset=\"utf-8\"><style>p { font-family: 'Liberation Serif'; font-size: 13pt }</style>"
        "</head><body><p>She said <em>never</em> and meant <em>it</em>.</p>"
        "<p>The <em>quiet</em> house, the <em>cold</em> hall.</p>"
        "<p><em>Later</em> she <em>laughed</em>.</p></body></html>"));
    const QString docx = work.filePath(QStringLiteral("story.docx"));
    ASSERT_TRUE(test::runLibreOffice({QStringLiteral("--convert-to"), QStringLiteral("docx:MS Word 2007 XML"),
                                      QStringLiteral("--outdir"), work.path(), html},
                                     docx));
    const auto shown = libreOfficeHtml(docx, work.filePath(QStringLiteral("back")));
    ASSERT_TRUE(shown);

    const auto imported = DocumentImportService::importDocument(test::readFile(docx), docx);
    ASSERT_TRUE(imported) << imported.error().message.toStdString();
    const AttributedString& text = imported->content;

    const QStringList emphasis = taggedTexts(*shown, QStringLiteral("em"));
    ASSERT_EQ(emphasis.size(), 6) << shown->toStdString();
    EXPECT_EQ(italicTexts(text), emphasis);

    const QString family = cssValue(*shown, QStringLiteral("p.western"), QStringLiteral("font-family"))
                               .section(u',', 0, 0).remove(u'"').trimmed();
    const double size = cssPoints(cssValue(*shown, QStringLiteral("p.western"), QStringLiteral("font-size")));
    ASSERT_EQ(family, "Liberation Serif") << shown->toStdString();
    ASSERT_GT(size, 0);
    for (const char* word : {"She", "never", "house", "laughed"}) {
        const auto& font = text.attributes(int(text.string().indexOf(QLatin1String(word)))).font;
        ASSERT_TRUE(font) << word;
        EXPECT_EQ(font->family, family) << word;
        EXPECT_EQ(font->pointSize, size) << word;
    }
}

TEST(OutsideDocxLook, PandocBookKeepsItsParagraphSpacingAndWritesSoundRtf)
{
    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    const QString markdown = work.filePath(QStringLiteral("book.md"));
    ASSERT_TRUE(test::writeFile(markdown, "# Chapter One\n\nThe first paragraph.\n\nThe second, with *weight* in it.\n\n"
                                          "The third paragraph.\n"));
    const QString docx = work.filePath(QStringLiteral("book.docx"));
    ASSERT_TRUE(test::runForOutput(QStringLiteral("pandoc"), {markdown, QStringLiteral("-o"), docx}));
    const auto shown = libreOfficeHtml(docx, work.filePath(QStringLiteral("back")));
    ASSERT_TRUE(shown);
    const double before = cssPoints(cssValue(*shown, QStringLiteral("p"), QStringLiteral("margin-top")));
    const double after = cssPoints(cssValue(*shown, QStringLiteral("p"), QStringLiteral("margin-bottom")));
    ASSERT_GT(before, 0) << shown->toStdString();
    ASSERT_GT(after, 0);

    const auto imported = DocumentImportService::importDocument(test::readFile(docx), docx);
    ASSERT_TRUE(imported) << imported.error().message.toStdString();
    const AttributedString& text = imported->content;
    // LibreOffice's HTML rounds to hundredths of an inch.
    for (const char* opening : {"The first", "The second", "The third"}) {
        const auto& style = text.attributes(int(text.string().indexOf(QLatin1String(opening)))).paragraphStyle;
        ASSERT_TRUE(style) << opening;
        EXPECT_NEAR(style->paragraphSpacingBefore, before, 0.5) << opening;
        EXPECT_NEAR(style->paragraphSpacing, after, 0.5) << opening;
    }
    EXPECT_EQ(italicTexts(text), taggedTexts(*shown, QStringLiteral("i")));
    EXPECT_TRUE(text.attributes(0).font->bold);

    // The heading is in the default face, the body in the theme's: every font entry has a name.
    const QByteArray rtf = RtfWriter::write(text);
    const int table = int(rtf.indexOf("{\\fonttbl"));
    const QByteArray fonts = rtf.mid(table, rtf.indexOf("}}", table) + 2 - table);
    EXPECT_FALSE(fonts.contains(" ;}")) << fonts.toStdString();
}
