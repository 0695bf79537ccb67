// What the exports keep of a manuscript's structure, checked in the files other programs open:
// DOCX headings, paper, margins and page numbers (pandoc, LibreOffice), Markdown headings, and
// Final Draft paragraphs that stay action where the text is prose, with their italics (xmllint).

#include "models/writing/WritingDocument.h"
#include "platform/Settings.h"
#include "platform/Uuid.h"
#include "platform/text/TextAttributeKeys.h"
#include "services/editor/PageBreakFormatter.h"
#include "services/export/DocumentExportService.h"
#include "services/export/FinalDraftWriter.h"
#include "services/import/DocumentImportService.h"
#include "services/pages/PageConfigurationStore.h"
#include "support/DocXPackages.h"
#include "support/LibraryTestSupport.h"
#include "support/OutsideReaders.h"
#include "support/TestFolders.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace mirefell;

namespace {

TextAttributes font(double size, bool bold = false, bool italic = false)
{
    TextAttributes a;
    a.font = TextFont{QString(), size, bold, italic};
    return a;
}

// A document built paragraph by paragraph, each with its own attributes.
WritingDocument document(const QString& title, const std::vector<std::pair<QString, TextAttributes>>& paragraphs)
{
    AttributedString text;
    for (size_t i = 0; i < paragraphs.size(); ++i)
        text.append(paragraphs[i].first + (i + 1 < paragraphs.size() ? QStringLiteral("\n") : QString()),
                    paragraphs[i].second);
    WritingDocument d(text, title);
    d.id = QUuid::createUuid();
    return d;
}

// Exports through the service the export sheet uses; the file's path.
QString exported(const WritingDocument& d, DocumentExportFormat format)
{
    DocumentExportService service;
    const auto result = test::awaitResult(service.exportDocument(d, format));
    EXPECT_TRUE(result) << (result ? "" : result.error().description().toStdString());
    return result ? *result : QString();
}

} // namespace

// A fixture in a named namespace: the test classes derived from it have external linkage.
namespace structure_export_tests {

class ExportFolders : public ::testing::Test {
protected:
    QStringList written;
    QString exportOf(const WritingDocument& d, DocumentExportFormat format)
    {
        const QString path = exported(d, format);
        written << path;
        return path;
    }
    void TearDown() override
    {
        for (const QString& path : written)
            if (!path.isEmpty())
                QDir(QFileInfo(path).absolutePath()).removeRecursively();
    }
};

using DocxStructure = ExportFolders;
using MarkdownStructure = ExportFolders;
using FinalDraftStructure = ExportFolders;

} // namespace structure_export_tests

using structure_export_tests::DocxStructure;
using structure_export_tests::FinalDraftStructure;
using structure_export_tests::MarkdownStructure;

TEST_F(DocxStructure, HeadingsAreHeadingStylesThatPandocAndLibreOfficeSee)
{
    TextAttributes marked = font(12);
    marked.custom[attributeKeys::chapterHeadingParagraph] = true;
    TextAttributes spaced = font(24, true);
    spaced.paragraphStyle = ParagraphStyle();
    spaced.paragraphStyle->paragraphSpacing = 12;
    const WritingDocument d = document(QStringLiteral("Headings"),
                                       {{QStringLiteral("Part One"), spaced},              // the editor's Heading
                                        {QStringLiteral("The Storm"), font(22, true)},     // a DOCX or Markdown heading 2
                                        {QStringLiteral("Morning"), font(18, true)},       // heading 3
                                        {QStringLiteral("It was cold."), font(12)},
                                        {QStringLiteral("A bold line."), font(12, true)},  // emphasis, not a heading
                                        {QStringLiteral("Big plain words."), font(28)},    // large, not bold
                                        {QStringLiteral("Epilogue"), marked}});
    const QString docx = exportOf(d, DocumentExportFormat::docx);
    ASSERT_FALSE(docx.isEmpty());
    // The style is the paragraph's first property, the spacing put back after it.
    const QString xml = QString::fromUtf8(test::packagePart(test::readFile(docx), QStringLiteral("word/document.xml")));
    EXPECT_TRUE(xml.contains(QStringLiteral("<w:pPr><w:pStyle w:val=\"Heading1\"/><w:spacing w:after=\"240\"/>")))
        << xml.toStdString();

    const auto html = test::runForOutput(QStringLiteral("pandoc"),
                                         {QStringLiteral("-f"), QStringLiteral("docx"), QStringLiteral("-t"),
                                          QStringLiteral("html"), docx});
    ASSERT_TRUE(html);
    const auto heading = [](int level, const QString& text) {
        return QRegularExpression(QStringLiteral("<h%1[^>]*>(<strong>)?%2(</strong>)?</h%1>").arg(level).arg(text));
    };
    EXPECT_TRUE(html->contains(heading(1, QStringLiteral("Part One")))) << html->toStdString();
    EXPECT_TRUE(html->contains(heading(2, QStringLiteral("The Storm")))) << html->toStdString();
    EXPECT_TRUE(html->contains(heading(3, QStringLiteral("Morning")))) << html->toStdString();
    EXPECT_TRUE(html->contains(heading(1, QStringLiteral("Epilogue")))) << html->toStdString();
    EXPECT_TRUE(html->contains(QStringLiteral("<p><strong>A bold line.</strong></p>"))) << html->toStdString();
    EXPECT_TRUE(html->contains(QStringLiteral("<p>Big plain words.</p>"))) << html->toStdString();

    QTemporaryDir out;
    const auto office = test::libreOfficeConvert(docx, QStringLiteral("html"), out.path());
    ASSERT_TRUE(office);
    const QString page = QString::fromUtf8(test::readFile(*office));
    const QRegularExpression officeHeading(QStringLiteral("<h(\\d)[^>]*>(?:(?!</h).)*?(Part\\s+One|The\\s+Storm|Morning|Epilogue)"),
                                           QRegularExpression::DotMatchesEverythingOption);
    QStringList levels;
    for (auto it = officeHeading.globalMatch(page); it.hasNext();) {
        const auto m = it.next();
        levels << m.captured(2).simplified() + u'=' + m.captured(1);   // LibreOffice wraps long lines
    }
    EXPECT_EQ(levels, (QStringList{QStringLiteral("Part One=1"), QStringLiteral("The Storm=2"), QStringLiteral("Morning=3"),
                                   QStringLiteral("Epilogue=1")}))
        << page.toStdString();
}

// The Word file is the document's content alone: the editor's page setup stays with the editor.
TEST_F(DocxStructure, TheWordFileCarriesTheContentNotTheEditorsPageSetup)
{
    WritingDocument d = document(QStringLiteral("Landscape"), {{QStringLiteral("The first page.\fThe second page."), font(12)}});
    PageConfiguration page;
    page.pageSize = PageSize::a4;
    page.orientation = PageOrientation::landscape;
    page.margins = PageMargins{54, 54, 90, 90};
    page.headerContent.leftText = QStringLiteral("Harbor Lights");
    PageConfigurationStore(Settings::standard()).store(page);
    const auto forget = qScopeGuard([] { Settings::standard().remove(QStringLiteral("pageConfigurationData")); });

    const QString docx = exportOf(d, DocumentExportFormat::docx);
    ASSERT_FALSE(docx.isEmpty());
    const QString xml = QString::fromUtf8(test::packagePart(test::readFile(docx), QStringLiteral("word/document.xml")));
    EXPECT_FALSE(xml.contains(QStringLiteral("landscape"))) << xml.toStdString();
    EXPECT_FALSE(xml.contains(QStringLiteral("w:w=\"16838\""))) << xml.toStdString();
    EXPECT_FALSE(xml.contains(QStringLiteral("Harbor Lights"))) << xml.toStdString();
    EXPECT_TRUE(xml.contains(QStringLiteral("The second page."))) << xml.toStdString();
}

TEST_F(MarkdownStructure, HeadingsAreAtxHeadingsThatReadBackAsHeadings)
{
    TextAttributes boldItalic = font(22, true, true);
    WritingDocument d = document(QStringLiteral("Book"), {{QStringLiteral("Part One"), font(24, true)},
                                                          {QStringLiteral("The Storm"), font(22, true)},
                                                          {QStringLiteral("Morning"), font(18, true)},
                                                          {QStringLiteral("It was cold."), font(12)},
                                                          {QStringLiteral("A bold line."), font(12, true)}});
    // A heading keeps an italic word; its bold is the heading's own.
    d.content.setAttributes({int(d.content.string().indexOf(QStringLiteral("Storm"))), 5}, boldItalic);
    const QString path = exportOf(d, DocumentExportFormat::markdown);
    const QString markdown = QString::fromUtf8(test::readFile(path));
    EXPECT_TRUE(markdown.endsWith(QStringLiteral("# Book\n\n# Part One\n\n## The *Storm*\n\n### Morning\n\nIt was cold.\n\n"
                                                 "**A bold line.**")))
        << markdown.toStdString();

    // Read back, the headings are headings again; the title's heading stays in the text.
    auto imported = DocumentImportService::importDocument(test::readFile(path), path);
    ASSERT_TRUE(imported);
    EXPECT_TRUE(imported->content.string().startsWith(QStringLiteral("Book\nPart One\nThe Storm\nMorning\n")))
        << imported->content.string().toStdString();
    EXPECT_EQ(imported->title, QStringLiteral("Book"));
}

// The file carries the plain characters only: no Style on a Text, no page-break mark, one
// Text per paragraph, whatever the manuscript's fonts, styles and page breaks.
TEST_F(FinalDraftStructure, ProseStaysActionAndOnlyThePlainTextIsWritten)
{
    WritingDocument d = document(QStringLiteral("Script"),
                                 {{QStringLiteral("INT. KITCHEN - DAY"), font(12, true)},
                                  {QStringLiteral("Mary pours coffee."), font(12)},
                                  {QStringLiteral("MARY"), font(12)},
                                  {QStringLiteral("Good morning."), font(12)},
                                  {QStringLiteral("* * *"), font(12)},
                                  {QStringLiteral("The house was quiet.\fShe waited by the door."), font(12)}});
    d.content.setAttributes({int(d.content.string().indexOf(QStringLiteral("morning"))), 7}, font(12, true, true));
    d.content.modifyAttributes({0, 3}, [](TextAttributes& a) { a.underlineStyle = 1; });
    PageBreakFormatter::normalizeMarkers(d.content);
    const QString path = exportOf(d, DocumentExportFormat::finalDraft);
    const auto xpath = [&](const QString& expression) {
        return test::runForOutput(QStringLiteral("xmllint"), {QStringLiteral("--xpath"), expression, path})
            .value_or(QStringLiteral("(xmllint failed)"))
            .simplified();
    };
    EXPECT_EQ(xpath(QStringLiteral("//Paragraph/@Type")),
              QStringLiteral("Type=\"SceneHeading\" Type=\"Action\" Type=\"Character\" Type=\"Dialogue\" "
                             "Type=\"Character\" Type=\"Dialogue\" Type=\"Dialogue\""));
    EXPECT_EQ(xpath(QStringLiteral("count(//Paragraph/@*) - count(//Paragraph/@Type)")), QStringLiteral("0"));
    EXPECT_EQ(xpath(QStringLiteral("count(//Text/@*)")), QStringLiteral("0"));
    EXPECT_EQ(xpath(QStringLiteral("count(//Paragraph[count(Text) != 1 or count(*) != 1])")), QStringLiteral("0"));
    EXPECT_EQ(xpath(QStringLiteral("string(//Paragraph[4]/Text)")), QStringLiteral("Good morning."));
    EXPECT_EQ(xpath(QStringLiteral("string(//Paragraph[7]/Text)")), QStringLiteral("She waited by the door."));
}

TEST(FinalDraftCues, CuesAndDialogueFollowTheScreenplayRulesAlone)
{
    const auto types = [](const QString& text) {
        QStringList out;
        for (const auto& p : FinalDraftWriter::classifyFinalDraftParagraphs(text))
            out << p.type;
        return out.join(u',');
    };
    struct Case {
        const char* text;
        const char* types;
    };
    const Case cases[] = {
        // A line without lower-case letters before a fitting line is a cue, letters or not.
        {"* * *\nThe sea was calm.\nThey slept.", "Character,Dialogue,Dialogue"},
        {"1\nThe sea was calm.", "Character,Dialogue"},
        // Dividers are no exception: dialogue runs on until a new cue, a scene or a transition.
        {"MARY\nHello.\n***\nThe sea was calm.", "Character,Dialogue,Character,Dialogue"},
        {"PROLOGUE\nThe sea was calm.", "Character,Dialogue"},
        {"JOHN (V.O.)\nHello.", "Character,Dialogue"},
        {"She left.\nTHE END", "Action,Action"},
        {"ONE TWO THREE FOUR FIVE\nHello.", "Action,Action"},
        // Words part at any white space, a no-break or an em space as well as a plain one.
        {"MARY\u00A0ANNE\u00A0LEE\u00A0VAN\u00A0DYKE\nHello there.", "Action,Action"},
        {"MARY ANNE\u2003LEE VAN\u3000DYKE\nHello there.", "Action,Action"},
        {"MARY\u00A0ANNE\u00A0LEE\u00A0VAN\nHello there.", "Character,Dialogue"},
        {"MARY\nEXT. STREET - DAY", "Action,SceneHeading"},
        {"She sat.\n(beat)\nMARY\n(beat)\nNo.", "Action,Action,Character,Parenthetical,Dialogue"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(types(QString::fromUtf8(c.text)), QString::fromUtf8(c.types)) << c.text;
}

namespace {

// The four headings of the round trips below, each with a word no other line has.
const QStringList headingWords{QStringLiteral("Alder"), QStringLiteral("Birch"), QStringLiteral("Cedar"),
                               QStringLiteral("Damson")};

// How each heading word is set in `text`: "Alder=28 bold, ...".
std::string headingLooks(const AttributedString& text)
{
    QStringList looks;
    for (const QString& word : headingWords) {
        const int at = int(text.string().indexOf(word));
        const std::optional<TextFont> f = at < 0 ? std::nullopt : text.attributes(at).font;
        looks << word + u'=' + (f ? QString::number(f->pointSize) + (f->bold ? QStringLiteral(" bold") : QString()) : QStringLiteral("?"));
    }
    return looks.join(QStringLiteral(", ")).toStdString();
}

// The level pandoc sees for each heading word of the file at `path`: "Alder=1, ..."; a word
// pandoc reads as body text is left out.
std::string levelsSeenByPandoc(const QString& path, const QString& format)
{
    const auto html = test::runForOutput(QStringLiteral("pandoc"), {QStringLiteral("-f"), format, QStringLiteral("-t"),
                                                                    QStringLiteral("html"), QStringLiteral("--wrap=none"), path});
    if (!html)
        return "pandoc failed";
    QStringList levels;
    const QRegularExpression heading(QStringLiteral("<h(\\d)[^>]*>(?:(?!</h).)*?(Alder|Birch|Cedar|Damson)"));
    for (auto it = heading.globalMatch(*html); it.hasNext();) {
        const auto m = it.next();
        levels << m.captured(2) + u'=' + m.captured(1);
    }
    return levels.join(QStringLiteral(", ")).toStdString();
}

} // namespace

// A heading of levels 1 to 4 read from a web page (h1 to h4) or a DOCX file (Heading 1 to 4)
// keeps its level through every export and import and through the HTML draft the library
// stores: bold at its level's size in the application, its level for pandoc in every file.
TEST_F(DocxStructure, HeadingLevelsSurviveEveryExportAndImport)
{
    QString page = QStringLiteral("<html><body>");
    QString body;
    for (int level = 1; level <= 4; ++level) {
        const QString words = headingWords[level - 1] + QStringLiteral(" Heading");
        page += QStringLiteral("<h%1>%2</h%1><p>Words under %1.</p>").arg(level).arg(words);
        body += QStringLiteral("<w:p><w:pPr><w:pStyle w:val=\"Heading%1\"/></w:pPr><w:r><w:t>%2</w:t></w:r></w:p>"
                               "<w:p><w:r><w:t>Words under %1.</w:t></w:r></w:p>")
                    .arg(level)
                    .arg(words);
    }
    page += QStringLiteral("</body></html>\n");
    QTemporaryDir sources;
    const QString pagePath = sources.filePath(QStringLiteral("Orchard.html"));
    const QString docxPath = sources.filePath(QStringLiteral("Orchard.docx"));
    ASSERT_TRUE(test::writeFile(pagePath, page.toUtf8()));
    ASSERT_TRUE(test::writeFile(docxPath, test::bodyPackage(body)));

    const std::string looks = "Alder=28 bold, Birch=22 bold, Cedar=18 bold, Damson=16 bold";
    const std::string levels = "Alder=1, Birch=2, Cedar=3, Damson=4";
    const struct {
        DocumentExportFormat format;
        const char* pandocFormat;
    } exports[] = {
        {DocumentExportFormat::html, "html"},
        {DocumentExportFormat::docx, "docx"},
        {DocumentExportFormat::markdown, "markdown"},
    };
    for (const QString& source : {pagePath, docxPath}) {
        SCOPED_TRACE(QFileInfo(source).fileName().toStdString());
        auto imported = DocumentImportService::importDocument(test::readFile(source), source);
        ASSERT_TRUE(imported);
        EXPECT_EQ(headingLooks(imported->content), looks);
        imported->id = QUuid::createUuid();

        // The library's own HTML draft, saved and opened again.
        const auto draft = DocumentImportService::serializeHTML(imported->content);
        ASSERT_TRUE(draft);
        const auto reopened = DocumentImportService::readHTML(*draft);
        ASSERT_TRUE(reopened);
        EXPECT_EQ(headingLooks(reopened->content), looks) << "draft";

        for (const auto& e : exports) {
            SCOPED_TRACE(e.pandocFormat);
            const QString path = exportOf(*imported, e.format);
            ASSERT_FALSE(path.isEmpty());
            EXPECT_EQ(levelsSeenByPandoc(path, QString::fromLatin1(e.pandocFormat)), levels);
            // Imported again, and exported again: the same levels, the same sizes.
            auto back = DocumentImportService::importDocument(test::readFile(path), path);
            ASSERT_TRUE(back);
            EXPECT_EQ(headingLooks(back->content), looks);
            back->id = QUuid::createUuid();
            const QString again = exportOf(*back, e.format);
            EXPECT_EQ(levelsSeenByPandoc(again, QString::fromLatin1(e.pandocFormat)), levels) << "second round";
        }
    }
}
