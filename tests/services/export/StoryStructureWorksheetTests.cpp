// The empty worksheet of a structure template: its text and the weights its styles are drawn
// with, the PDF read back with pdftotext and pdfinfo (sections, title, page numbers), the
// file-name rule, the temporary folder (where it is made, the reason given when it cannot be),
// and that no temporary folder of an export stays behind, whether it was installed or failed.
#include "models/story/StoryStructureTemplateCatalog.h"
#include "platform/text/TextDocumentBridge.h"
#include "services/export/StoryStructureWorksheetPDFExporter.h"
#include "support/OutsideReaders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTextBlock>
#include <QTextDocument>

#include <system_error>

#include <gtest/gtest.h>

using namespace mirefell;

namespace {

// The id must be one the catalog knows, because the lookup result is dereferenced unchecked. The
// template comes back by value, so a test can rename it or cut its sections without touching the
// catalog.
StoryStructureTemplate worksheetTemplate(const char* id)
{
    return *StoryStructureTemplateCatalog::templateWithId(QString::fromLatin1(id));
}

// Folder names only, read from the temporary folder in force at the time of the call. Tests
// compare a list from before an export with one from after it, not with an empty list, so folders
// that other runs left there do no harm.
QStringList leftoverWorksheetFolders()
{
    return QDir(QDir::tempPath()).entryList({QStringLiteral("Mirefell_StoryStructureWorksheet_*")}, QDir::Dirs);
}

TEST(StoryStructureWorksheet, TextListsSectionsFieldsOrCardsAndTheLink)
{
    StoryStructureTemplate fields = worksheetTemplate("three-act-v1");
    const QString text = StoryStructureWorksheetPDFExporter::worksheetContent(fields).string();
    EXPECT_TRUE(text.startsWith(fields.name + QStringLiteral(" Worksheet\n") + fields.summary + QStringLiteral("\n\n")));
    const auto& first = fields.sections.front();
    // One blank line parts the guidance from the first label. The four line ends after the
    // placeholder finish its own line and leave three empty ones to write on.
    EXPECT_TRUE(text.contains(first.title + u'\n' + first.guidance + QStringLiteral("\n\n") + first.fields.front().label + u'\n'
                              + first.fields.front().placeholder + QStringLiteral("\n\n\n\n")));
    EXPECT_TRUE(text.endsWith(QStringLiteral("Learn more: ") + fields.resourceLabel + u'\n' + fields.resourceURL + u'\n'));

    StoryStructureTemplate cards = worksheetTemplate("index-cards-v1");
    // Cutting to one section and adding it twice gives exactly three equal sections, however many
    // the catalog holds, so the counts below are fixed.
    cards.sections.resize(1);
    cards.sections.push_back(cards.sections.front());
    cards.sections.push_back(cards.sections.front());
    // A template of cards prints cards even when a section carries fields; this label must not
    // turn up in the text.
    cards.sections[0].fields = {{QStringLiteral("ignored"), QStringLiteral("Ignored label"), QString()}};
    // The address is not empty, yet with this plain http one the closing link lines are expected
    // to be missing.
    cards.resourceURL = QStringLiteral("http://example.com/plain");
    const QString cardText = StoryStructureWorksheetPDFExporter::worksheetContent(cards).string();
    // Three sections of eight cards each make 24 pairs of prompts.
    EXPECT_EQ(cardText.count(QStringLiteral("Moment or scene:\n\nWhat changes because of it:\n\n")), 24);
    // Numbering starts again in each section: cards numbered 1 to 24 straight through would give
    // this line once, not three times.
    EXPECT_EQ(cardText.count(QStringLiteral("Card 8\n")), 3);
    EXPECT_FALSE(cardText.contains(QStringLiteral("Ignored label")));
    EXPECT_FALSE(cardText.contains(QStringLiteral("Learn more: ")));

    // With neither sections nor an address, only the title, the summary and one blank line are
    // left.
    StoryStructureTemplate bare = fields;
    bare.sections.clear();
    bare.resourceURL.clear();
    EXPECT_EQ(StoryStructureWorksheetPDFExporter::worksheetContent(bare).string(),
              bare.name + QStringLiteral(" Worksheet\n") + bare.summary + QStringLiteral("\n\n"));
}

// The title is bold, section headings and labels semibold, everything else regular, as the PDF
// writer receives them.
TEST(StoryStructureWorksheet, StylesCarryTheirWeightsIntoThePrintedText)
{
    const StoryStructureTemplate t = worksheetTemplate("three-act-v1");
    QTextDocument document;
    textbridge::fill(document, StoryStructureWorksheetPDFExporter::worksheetContent(t));
    const auto& section = t.sections.front();
    struct Expectation {
        QString line;
        double pointSize;
        int weight;
    };
    const Expectation expected[] = {
        {t.name + QStringLiteral(" Worksheet"), 24, QFont::Bold},
        {t.summary, 11, QFont::Normal},
        {section.title, 16, QFont::DemiBold},
        {section.guidance, 11, QFont::Normal},
        {section.fields.front().label, 12, QFont::DemiBold},
        {section.fields.front().placeholder, 11, QFont::Normal},
    };
    for (const Expectation& e : expected) {
        // Finds the first paragraph whose whole text equals the line. Without a match the loop
        // ends on an invalid block, which the assertion stops before its format is read.
        QTextBlock block = document.begin();
        while (block.isValid() && block.text() != e.line)
            block = block.next();
        ASSERT_TRUE(block.isValid()) << e.line.toStdString();
        // Only the paragraph's first run of text is looked at, so a change of style later in the
        // line would go unnoticed here.
        const QTextCharFormat format = block.begin().fragment().charFormat();
        EXPECT_EQ(format.fontPointSize(), e.pointSize) << e.line.toStdString();
        EXPECT_EQ(format.fontWeight(), e.weight) << e.line.toStdString();
    }
}

// When the temporary folder cannot be made, the author reads the file system's own reason.
TEST(StoryStructureWorksheet, AFolderThatCannotBeMadeGivesTheSystemsReason)
{
    // An ordinary file stands in for the temporary folder, so making a folder beneath it fails
    // with "not a directory". It has to live until both exports have run: its destructor deletes
    // it, and the reason would then be a different one.
    QTemporaryFile notAFolder;
    ASSERT_TRUE(notAFolder.open());
    // Made before TMPDIR is changed, since it needs a working temporary folder itself.
    QTemporaryDir target;
    ASSERT_TRUE(target.isValid());
    // A null value means the variable was not set, an empty one that it was set to nothing; the
    // guard puts back either state, also when an assertion leaves the test early.
    const QByteArray savedTemp = qgetenv("TMPDIR");
    const auto restore = qScopeGuard([&] { savedTemp.isNull() ? qunsetenv("TMPDIR") : qputenv("TMPDIR", savedTemp); });
    qputenv("TMPDIR", QFile::encodeName(QFileInfo(notAFolder.fileName()).absoluteFilePath()));
    const StoryStructureTemplate t = worksheetTemplate("three-act-v1");
    const auto file = StoryStructureWorksheetPDFExporter::exportTemplate(t);
    const auto saved = StoryStructureWorksheetPDFExporter::exportTo(t, target.filePath(QStringLiteral("w.pdf")));

    // The expected words come from the standard library's message for the same error, so they
    // follow the platform's wording.
    const QString reason = QString::fromLocal8Bit(std::make_error_code(std::errc::not_a_directory).message());
    ASSERT_FALSE(file);
    EXPECT_EQ(file.error().description(), reason);
    ASSERT_FALSE(saved);
    EXPECT_EQ(saved.error(), reason);
    EXPECT_FALSE(QFileInfo::exists(target.filePath(QStringLiteral("w.pdf"))));
}

TEST(StoryStructureWorksheet, FileNamesReplaceTheTenCharacters)
{
    StoryStructureTemplate t = worksheetTemplate("three-act-v1");
    EXPECT_EQ(StoryStructureWorksheetPDFExporter::proposedFileName(t), QStringLiteral("Three Act-worksheet.pdf"));
    // The slash, the colon and the question mark each become one underscore, while spaces stay.
    t.name = QStringLiteral("Act 1/2: Rise?");
    EXPECT_EQ(StoryStructureWorksheetPDFExporter::proposedFileName(t), QStringLiteral("Act 1_2_ Rise_-worksheet.pdf"));
    t.name = QStringLiteral("Act I: Setup/Goals");
    const auto file = StoryStructureWorksheetPDFExporter::exportTemplate(t);
    ASSERT_TRUE(file) << file.error().description().toStdString();
    // The exported file is named after the template alone; the "-worksheet" ending belongs to the
    // proposed name.
    EXPECT_EQ(QFileInfo(*file).fileName(), QStringLiteral("Act I_ Setup_Goals.pdf"));
    // A folder of its own directly in the system's temporary folder, named by a fresh id.
    const QFileInfo folder(QFileInfo(*file).absolutePath());
    EXPECT_EQ(folder.absolutePath(), QDir(QDir::tempPath()).absolutePath());
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^Mirefell_StoryStructureWorksheet_[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}$"))
                    .match(folder.fileName())
                    .hasMatch())
        << folder.fileName().toStdString();
    // The title inside the PDF keeps the slash and the colon, as the replacement concerns the file
    // name only.
    const auto info = test::runForOutput(QStringLiteral("pdfinfo"), {*file});
    ASSERT_TRUE(info);
    EXPECT_TRUE(info->contains(QStringLiteral("Act I: Setup/Goals Worksheet"))) << info->toStdString();
    // A successful exportTemplate leaves its folder in place, so the test removes it together with
    // the file.
    QDir(QFileInfo(*file).absolutePath()).removeRecursively();
}

TEST(StoryStructureWorksheet, SavedWorksheetReadsBackWithSectionsAndPageNumbersAndLeavesNoFolder)
{
    QTemporaryDir target;
    ASSERT_TRUE(target.isValid());
    const QStringList before = leftoverWorksheetFolders();
    const StoryStructureTemplate t = worksheetTemplate("three-act-v1");
    const QString destination = target.filePath(QStringLiteral("Three Act-worksheet.pdf"));
    // The temporary QFile closes at the end of this statement, leaving an empty file at the
    // destination.
    ASSERT_TRUE(QFile(destination).open(QIODevice::WriteOnly)); // an older file there is replaced
    const auto saved = StoryStructureWorksheetPDFExporter::exportTo(t, destination);
    ASSERT_TRUE(saved) << saved.error().toStdString();
    EXPECT_EQ(leftoverWorksheetFolders(), before);

    const auto first = test::pdfPageText(destination, 1);
    ASSERT_TRUE(first);
    // Line breaks and runs of spaces from the page layout are collapsed, so a wrapped title still
    // matches.
    const QString page1 = test::collapsedWhitespace(*first);
    EXPECT_TRUE(page1.startsWith(QStringLiteral("Three Act Worksheet"))) << page1.toStdString();
    EXPECT_TRUE(page1.contains(t.sections.front().title));
    QString all;
    int pages = 0;
    // Reads at most nine pages and stops at the first that is missing or has no text.
    for (int page = 1; page < 10; ++page) {
        const auto text = test::pdfPageText(destination, page);
        if (!text || text->trimmed().isEmpty())
            break;
        ++pages;
        const QString collapsed = test::collapsedWhitespace(*text);
        // The page number closes every page.
        EXPECT_TRUE(collapsed.endsWith(QString::number(page))) << collapsed.right(40).toStdString();
        // The added space keeps a page's closing number apart from the first word of the next
        // page.
        all += collapsed + u' ';
    }
    // Also proves that the loop read something: with no pages, its own checks would pass without
    // testing anything.
    EXPECT_GE(pages, 2);
    for (const auto& section : t.sections)
        EXPECT_TRUE(all.contains(section.title)) << section.title.toStdString();
    EXPECT_TRUE(all.contains(QStringLiteral("Learn more: ")));

    // A folder as destination fails with the installer's reason; no temporary folder remains.
    const auto refused = StoryStructureWorksheetPDFExporter::exportTo(t, target.path());
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), QStringLiteral("The selected export destination is a folder."));
    EXPECT_EQ(leftoverWorksheetFolders(), before);
}

} // namespace
