// DOCX files that LibreOffice and pandoc make are read from their text's own formatting: what
// their styles part gives (a character style's italics, the body style's face and size, pandoc's
// paragraph spacing) is not consulted, so the text takes the reader's own defaults, and a
// heading is one by its style id's words.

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

TEST(OutsideDocxLook, LibreOfficeStylesAreNotConsulted)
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

    // LibreOffice keeps the emphasis in its "Emphasis" character style and the face in its body
    // style: the words come through, in the reader's own 12-point default.
    ASSERT_EQ(taggedTexts(*shown, QStringLiteral("em")).size(), 6) << shown->toStdString();
    EXPECT_EQ(text.string(), "She said never and meant it.\nThe quiet house, the cold hall.\nLater she laughed.");
    for (const char* word : {"She", "never", "house", "laughed"}) {
        const auto& font = text.attributes(int(text.string().indexOf(QLatin1String(word)))).font;
        ASSERT_TRUE(font) << word;
        EXPECT_EQ(font->pointSize, 12) << word;
    }
}

TEST(OutsideDocxLook, PandocBookKeepsItsHeadingAndWritesSoundRtf)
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

    const auto imported = DocumentImportService::importDocument(test::readFile(docx), docx);
    ASSERT_TRUE(imported) << imported.error().message.toStdString();
    const AttributedString& text = imported->content;
    EXPECT_EQ(italicTexts(text), taggedTexts(*shown, QStringLiteral("i")));
    EXPECT_TRUE(text.attributes(0).font->bold);

    // The heading is in the default face, the body in the theme's: every font entry has a name.
    const QByteArray rtf = RtfWriter::write(text);
    const int table = int(rtf.indexOf("{\\fonttbl"));
    const QByteArray fonts = rtf.mid(table, rtf.indexOf("}}", table) + 2 - table);
    EXPECT_FALSE(fonts.contains(" ;}")) << fonts.toStdString();
}
