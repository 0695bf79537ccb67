/*
 * Runs the library's exports, its Save As and its reads of saved manuscripts on real files in
 * temporary folders, then reads the results back with the RTF reader, pandoc or LibreOffice. A
 * test builds a library with make(), usually fills it through savedDocument(), which leaves the
 * document open, and waits for each asynchronous answer with awaitResult or pumpUntil. Exports
 * land in the test's own folder only while a TemporaryFolderOverride lives, because that changes
 * the environment of the whole process. For Save As a scripted panel stands in for the dialog.
 * Settings, clock and root folder come from the fixture, so a second library built in the same
 * test finds what the first one stored.
 */
#include "platform/PrivateFolder.h"
#include "platform/SanitizedFileName.h"
#include "platform/Settings.h"
#include "platform/Uuid.h"
#include "platform/text/RtfReader.h"
#include "services/library/DocumentManager.h"
#include "services/library/LibraryCatalogStore.h"
#include "services/library/LibraryStorageFolders.h"
#include "services/library/SavedManuscriptSource.h"
#include "services/pages/PageConfigurationStore.h"
#include "support/DocXPackages.h"
#include "support/OutsideReaders.h"
#include "support/TestFolders.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "support/LibraryTestSupport.h"
#include "services/library/LibraryDocumentExports.h"
#include "services/library/LibrarySaveAs.h"
#include "services/library/LibraryExporter.h"

#include <QThread>

#include <gtest/gtest.h>
#include <qcoro/qcorosignal.h>

#include <memory>

using namespace mirefell;
using mirefell::test::awaitResult;
using mirefell::test::pumpUntil;
using namespace std::chrono_literals;

namespace document_manager_exports_tests {




// Points the system temporary folder at a folder of the test while it lives.
class TemporaryFolderOverride {
public:
    // The old value is read before the body overwrites it. The variable belongs to the process, so
    // work on other threads sees the new folder too, and two overlapping objects must end in the
    // reverse order of their creation to restore the right value.
    explicit TemporaryFolderOverride(const QString& path) : m_saved(qgetenv("TMPDIR"))
    {
        // The environment holds bytes, so the path is put into the encoding used for file names.
        qputenv("TMPDIR", QFile::encodeName(path));
    }
    // Runs when a test leaves early through a failed ASSERT as well, so the next test does not
    // inherit a folder that is about to be deleted.
    ~TemporaryFolderOverride()
    {
        // qgetenv gives an empty array both for a variable that is unset and for one set to
        // nothing. Both are restored as unset, since an empty TMPDIR names no folder.
        if (m_saved.isEmpty())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", m_saved);
    }

private:
    QByteArray m_saved;
};

// Keeps two folders beside the library's own: "tmp" for exports and "outside" for files an author
// picks in the save panel. Files in "outside" are not the library's, which is what the Save As
// tests depend on.
class LibraryFeatureTest : public test::LibraryFolderTest {
protected:
    QString exports() const { return root.filePath(QStringLiteral("tmp")); }
    // The program's private folder in that temporary folder, where every export waits.
    QString exportRoot() const { return QDir(exports()).filePath(QFileInfo(privateTemporaryRootPath()).fileName()); }
    // Builds the path only. The folder itself is made by make(), so a test that builds its library
    // from its own options has to create it first.
    QString outside(const QString& name) const { return root.filePath(QStringLiteral("outside/") + name); }

    // Creates the folders before the library so that exports and Save As have somewhere to write;
    // the submission test shows that an export into a missing temporary folder fails. Calling it
    // again in one test acts as a restart, as the folders and settings are still there.
    std::unique_ptr<DocumentManager> make(bool withCloud = false)
    {
        DocumentManager::Options options = libraryOptions(withCloud);
        QDir().mkpath(exports());
        QDir().mkpath(root.filePath(QStringLiteral("outside")));
        return std::make_unique<DocumentManager>(std::move(options));
    }

    // Creates a document, fills it, saves it and leaves it open. The returned copy is taken after
    // the save, so it carries the saved state, and later edits of the open document do not change
    // it.
    static WritingDocument savedDocument(DocumentManager& library, const QString& text, const QString& title,
                                         DocumentFormat format = DocumentFormat::rtf)
    {
        // With auto-save on, a later edit could be written by itself, and the tests that need
        // unsaved changes would depend on timing.
        library.setAutoSaveEnabled(false);
        library.createDocument(title, true);
        library.editCurrentDocument([&](WritingDocument& d) {
            d.content = AttributedString(text);
            d.originalFormat = format;
        });
        library.markDocumentModified();
        // EXPECT rather than ASSERT, because ASSERT can be used only in functions that return
        // void. After a failed save the test therefore runs on, already marked as failed.
        EXPECT_TRUE(QCoro::waitFor(library.saveCurrentDocument(false)));
        return *library.currentDocument();
    }

    // Lists the direct entries of the private folder. Each export has a folder of its own there,
    // so the size counts exports and not files. A private folder that does not exist gives an
    // empty list too.
    QStringList exportFiles() const { return QDir(exportRoot()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot); }
};

// Lowercase hex, the form in which the library keeps its content hashes and a citation its passage
// digest, so the strings can be compared directly.
QString sha256(const QByteArray& bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

// ---- exports -------------------------------------------------------------------------------

TEST(SanitizedFileNameTest, ReplacesEachForbiddenCharacterByOneUnderscore)
{
    // Replacement is one for one and never merges neighbours: "a%%b" becomes "a__b", and the ten
    // characters of the third title become ten underscores. Outer spaces, dots and accented
    // letters stay, and an empty title stays empty, so callers cannot count on a trimmed or
    // non-empty name.
    const std::vector<std::pair<QString, QString>> cases = {
        {QStringLiteral("Act 1: Dawn/Dusk?"), QStringLiteral("Act 1_ Dawn_Dusk_")},
        {QStringLiteral("a%%b"), QStringLiteral("a__b")},
        {QStringLiteral(":/\\?%*|\"<>"), QString(10, u'_')},
        {QStringLiteral(" Ünïcode. names "), QStringLiteral(" Ünïcode. names ")},
        {QString(), QString()},
    };
    for (const auto& [title, expected] : cases)
        EXPECT_EQ(sanitizedFileName(title), expected) << title.toStdString();
}

TEST_F(LibraryFeatureTest, EveryExportNeedsAnOpenDocumentAndWritesNothingWithout)
{
    auto library = make();
    TemporaryFolderOverride tmp(exports());
    // One call for each kind of export, with the submission both in its short form and with its
    // options given. No document has been created, so all must stop at the same check.
    const std::vector<LibraryExporter::ExportResult> results = {
        awaitResult(library->exports().exportAsDocX()),
        awaitResult(library->exports().exportAsSubmissionDocX()),
        awaitResult(library->exports().exportAsSubmissionDocX(std::nullopt, true, false)),
        awaitResult(library->exports().exportAsRTF()),
        awaitResult(library->exports().exportAsPDF()),
    };
    for (const auto& result : results) {
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error().description(), QStringLiteral("No document is currently open."));
    }
    // Holds whether or not the private folder itself was made, as a missing folder also lists as
    // empty.
    EXPECT_TRUE(exportFiles().isEmpty());
}

TEST_F(LibraryFeatureTest, ExportsWriteNewFilesNamedByTheTitleThatOtherProgramsRead)
{
    auto library = make();
    TemporaryFolderOverride tmp(exports());
    savedDocument(*library, QStringLiteral("The tide turned at dawn."), QStringLiteral("Act 1: Dawn"));
    // Uppercase digits only, in groups of 8, 4, 4, 4 and 12, so a name with a lowercase id does
    // not match.
    const QRegularExpression uuid(QStringLiteral("[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}"));

    auto rtf = awaitResult(library->exports().exportAsRTF());
    // Typing after an export has started does not reach it.
    auto pendingDocx = library->exports().exportAsDocX();
    // The first DOCX export has been started but not awaited at this point. It must deliver the
    // old sentence, while the one started after the edit delivers "Changed."; the last checks of
    // the test tell the two apart.
    library->editCurrentDocument([](WritingDocument& d) { d.content = AttributedString(QStringLiteral("Changed.")); });
    auto docx = awaitResult(std::move(pendingDocx));
    auto second = awaitResult(library->exports().exportAsDocX());
    ASSERT_TRUE(rtf && docx && second);

    EXPECT_TRUE(QRegularExpression(QStringLiteral("^Act 1_ Dawn-") + uuid.pattern() + QStringLiteral("\\.rtf$"))
                    .match(QFileInfo(*rtf).fileName()).hasMatch()) << rtf->toStdString();
    // Each in a private folder of its own in the program's temporary folder, nothing beside it.
    for (const QString& file : {*rtf, *docx, *second}) {
        const QFileInfo folder(QFileInfo(file).absolutePath());
        EXPECT_EQ(folder.absolutePath(), QFileInfo(exportRoot()).absoluteFilePath());
        EXPECT_TRUE(folder.fileName().startsWith(QStringLiteral("Mirefell_DocumentExport_"))) << file.toStdString();
        // Hidden entries are counted as well, so a temporary file with a leading dot left beside
        // the export would make this two.
        EXPECT_EQ(QDir(folder.absoluteFilePath()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size(), 1);
    }
    // Same title, same format, yet two files: the id in the name keeps a repeated export from
    // replacing one that another program may still have open.
    EXPECT_NE(*docx, *second);
    EXPECT_EQ(exportFiles().size(), 3);
    // Trimmed because a paragraph end after the text is of no interest here.
    EXPECT_EQ(RtfReader::read(test::readFile(*rtf))->string().trimmed(), QStringLiteral("The tide turned at dawn."));
    const auto seen = test::pandocPlainText(*docx, QStringLiteral("docx"));
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->trimmed(), QStringLiteral("The tide turned at dawn."));
    EXPECT_EQ(test::pandocPlainText(*second, QStringLiteral("docx"))->trimmed(), QStringLiteral("Changed."));
}

// The manuscript's contact lines come from the settings, and a field nobody filled in shows its
// placeholder instead of vanishing.
TEST_F(LibraryFeatureTest, SubmissionExportFillsTheManuscriptFromSettings)
{
    auto library = make();
    TemporaryFolderOverride tmp(exports());
    settings->setValue(QStringLiteral("authorLastName"), QStringLiteral("  Varga "));
    settings->setValue(QStringLiteral("submissionAuthorName"), QStringLiteral("Ilka Varga"));
    settings->setValue(QStringLiteral("submissionEmailAddress"), QStringLiteral("ilka@example.org"));
    // The slash in the title would be a folder separator in a path. The file name checked below
    // has an underscore in its place.
    savedDocument(*library, QStringLiteral("It began with a storm."), QStringLiteral("Harbor/Lights"));

    auto path = awaitResult(library->exports().exportAsSubmissionDocX(std::nullopt, true, false));
    ASSERT_TRUE(path) << path.error().description().toStdString();
    EXPECT_TRUE(QFileInfo(*path).fileName().startsWith(QStringLiteral("Harbor_Lights-submission-")));
    const auto seen = test::pandocPlainText(*path, QStringLiteral("docx"));
    ASSERT_TRUE(seen);
    // The street address was never set, so its bracketed placeholder is expected next to the
    // stored name and address for mail.
    for (const char* expected : {"Ilka Varga", "ilka@example.org", "[Street Address]", "It began with a storm."})
        EXPECT_TRUE(seen->contains(QLatin1String(expected))) << expected << "\n" << seen->toStdString();

    // A file that cannot be written fails whole: no file, no temporary file.
    QDir(exports()).removeRecursively();
    // TMPDIR still names the folder just removed. The export must report an error and must not
    // bring the folder back.
    auto failed = awaitResult(library->exports().exportAsSubmissionDocX());
    ASSERT_FALSE(failed);
    EXPECT_FALSE(QDir(exports()).exists());
    // An export that fell back to a bare file name would have written into the current directory,
    // so that place is searched too.
    EXPECT_TRUE(QDir::current().entryList({QStringLiteral("Harbor_Lights-submission-*")}).isEmpty());
}

// Checks a layout rather than a text: the DOCX is turned into a PDF, the PDF into lines of text,
// and the columns of those lines stand for positions on the page.
TEST_F(LibraryFeatureTest, TheSubmissionTitlePageSetsTheWordCountFlushRight)
{
    auto library = make();
    TemporaryFolderOverride tmp(exports());
    settings->setValue(QStringLiteral("submissionAuthorName"), QStringLiteral("Ilka Varga"));
    savedDocument(*library, QStringLiteral("It began with a storm that lasted all of the night."), QStringLiteral("Harbor"));
    auto path = awaitResult(library->exports().exportAsSubmissionDocX(std::nullopt, true, false));
    ASSERT_TRUE(path) << path.error().description().toStdString();

    // As LibreOffice lays the page out: the name at the left margin and the count ending at the
    // right one, as far from the page's middle (where the centred title stands) as the name's
    // start is. Default stops would put the count a few spaces after the name.
    QTemporaryDir out;
    // LibreOffice writes into the temporary folder, which must live until the page has been read
    // and goes away with its contents at the end of the test.
    const auto pdf = test::libreOfficeConvert(*path, QStringLiteral("pdf"), out.path());
    ASSERT_TRUE(pdf);
    const auto page = test::pdfPageText(*pdf, 1);
    ASSERT_TRUE(page);
    QString top;
    // Stays at -1 until the title line is found. The check further down turns a missing title into
    // a clear failure instead of a wrong distance.
    double middle = -1;
    for (const QString& line : page->split(u'\n')) {
        // Only the first line with the words is kept, so a later mention on the page cannot
        // replace the title page's top row.
        if (top.isEmpty() && line.contains(QStringLiteral("Word Count")))
            top = line;
        // The whole trimmed line must be the title, so a line that merely contains it does not
        // count. "Harbor" has six letters, hence its middle lies three columns after its start.
        if (line.trimmed() == QStringLiteral("Harbor"))
            middle = line.indexOf(QStringLiteral("Harbor")) + 3;
    }
    // The group captures the blanks before the name, and its length is the column where the name
    // starts. Name and count must share one line, with nothing but spaces between them.
    static const QRegularExpression row(QStringLiteral("^(\\s*)Ilka Varga +Word Count: \\S+\\s*$"));
    const QRegularExpressionMatch match = row.match(top);
    ASSERT_TRUE(match.hasMatch()) << page->toStdString();
    ASSERT_GT(middle, 0) << page->toStdString();
    const double start = match.capturedLength(1);
    // The trimmed row's length plus its indent is the column just after the last digit. With the
    // name at column 4, a row 72 characters long ends at column 76, and a title centred at 40 is
    // then 36 from both sides.
    const double end = top.trimmed().size() + start;
    // Two columns of tolerance, because turning the page into text rounds positions to whole
    // characters.
    EXPECT_NEAR(end - middle, middle - start, 2) << page->toStdString();
}

// Covers two things at once: runs with different faces must come out in one font, and an empty
// author name must show the placeholder even though a last name is known.
TEST_F(LibraryFeatureTest, SubmissionSetsTheWholeManuscriptFontAndNamesTheAuthorByName)
{
    auto library = make();
    TemporaryFolderOverride tmp(exports());
    // Only the running header's last name is set, as the general settings screen does.
    settings->setValue(QStringLiteral("authorLastName"), QStringLiteral("Varga"));
    savedDocument(*library, QString(), QStringLiteral("Harbor"));
    // Three runs in a font that is not the manuscript's, the middle one italic. The edit is not
    // saved; the export gets the open document handed to it and so works from this text.
    library->editCurrentDocument([](WritingDocument& d) {
        TextAttributes plain;
        plain.font = TextFont{QStringLiteral("Helvetica"), 15, false, false};
        TextAttributes slanted = plain;
        slanted.font->italic = true;
        d.content = AttributedString(QStringLiteral("It began with a "), plain);
        d.content.append(QStringLiteral("storm"), slanted);
        d.content.append(QStringLiteral(" at sea."), plain);
    });

    // The export sheet's options: the stored fields as they stand, the empty name included.
    ManuscriptSubmissionOptions fromSheet;
    fromSheet.authorLastName = QStringLiteral("Varga");
    fromSheet.authorName = QString();
    auto path = awaitResult(library->exports().exportAsSubmissionDocX(*library->currentDocument(), fromSheet));
    ASSERT_TRUE(path) << path.error().description().toStdString();
    // Markdown shows the face: an italic run would come out as *storm* and break up the sentence
    // searched for below. Without --wrap=none pandoc could put a line break inside that sentence.
    const auto markdown = test::runForOutput(QStringLiteral("pandoc"), {QStringLiteral("-f"), QStringLiteral("docx"),
                                                                        QStringLiteral("-t"), QStringLiteral("markdown"),
                                                                        QStringLiteral("--wrap=none"), *path});
    ASSERT_TRUE(markdown);
    // The manuscript font replaces the whole font, its face included.
    EXPECT_TRUE(markdown->contains(QStringLiteral("It began with a storm at sea."))) << markdown->toStdString();
    // The title page names the author by the author name alone: the last name never stands in.
    EXPECT_EQ(markdown->count(QStringLiteral("Your Name")), 2) << markdown->toStdString();
    // The last name was given twice, in the settings and in the sheet's options, so it would show
    // up here if either of them filled an author line.
    EXPECT_FALSE(markdown->contains(QStringLiteral("Varga"))) << markdown->toStdString();
}

// The DOCX export is the document's plain DOCX, whatever page setup the editor keeps for it.
TEST_F(LibraryFeatureTest, DocxExportIsTheDocumentsPlainDocx)
{
    // The editor's page setup is stored before the export, so its margins and page number would
    // appear in the file if the export looked at it.
    auto library = make();
    TemporaryFolderOverride tmp(exports());
    const WritingDocument document = savedDocument(*library, QStringLiteral("Text."), QStringLiteral("Wide"));
    PageConfiguration page;
    // Values unlike the defaults, so that their use would be visible in the XML.
    page.margins = PageMargins{54, 54, 90, 90};
    page.pageNumberPosition = PageNumberPosition::topRight;
    PageConfigurationStore(*settings).store(page);

    auto docx = awaitResult(library->exports().exportAsDocX());
    ASSERT_TRUE(docx);
    const auto plain = document.exportAsDocX(document.content);
    ASSERT_TRUE(plain);
    // Only the main document part is compared. The packages as a whole may differ in details such
    // as dates without the document being different.
    const QByteArray xml = test::packagePart(test::readFile(*docx), QStringLiteral("word/document.xml"));
    EXPECT_EQ(xml, test::packagePart(*plain, QStringLiteral("word/document.xml")));
    // Word measures margins in twentieths of a point: the stored top margin of 54 points would be
    // written as 54 * 20 = 1080.
    EXPECT_FALSE(xml.contains("w:top=\"1080\"")) << xml.toStdString();
}

// Follows the request through three stages: no exporter set, one that records what it is asked,
// and one that records the text and thread it is given.
TEST_F(LibraryFeatureTest, PdfExportFillsItsOptionsAndReportsAMissingExporter)
{
    auto library = make();
    TemporaryFolderOverride tmp(exports());
    // A last name of blanks must count as none, which the empty author in the request confirms.
    settings->setValue(QStringLiteral("authorLastName"), QStringLiteral("   "));
    savedDocument(*library, QStringLiteral("Text."), QString());

    // A freshly built library has no PDF exporter here. The failure must come before a folder for
    // the export is made, as the empty list shows.
    auto unavailable = awaitResult(library->exports().exportAsPDF());
    ASSERT_FALSE(unavailable);
    EXPECT_EQ(unavailable.error().description(), LibraryExporter::pdfExportUnavailableMessage);
    EXPECT_TRUE(exportFiles().isEmpty());

    std::optional<LibraryExporter::PdfExportRequest> seen;
    QString destination;
    library->exporter().setPdfExporter([&](const AttributedString& text, const LibraryExporter::PdfExportRequest& request,
                                const QString& path) -> Expected<QString, QString> {
        // The exporter writes no file. It keeps its arguments for the checks below and returns the
        // path it was given as the result.
        seen = request;
        destination = path;
        if (text.isEmpty())
            return Unexpected(QStringLiteral("No content to export"));
        return path;
    });
    auto written = awaitResult(library->exports().exportAsPDF());
    ASSERT_TRUE(written);
    ASSERT_TRUE(seen);
    // The empty title is replaced for the reader of the PDF but not in the file name: the name is
    // title, dash and id, so it begins with the dash.
    EXPECT_EQ(seen->title, QStringLiteral("Untitled"));
    EXPECT_TRUE(seen->author.isEmpty());
    EXPECT_TRUE(seen->includePageNumbers && seen->includeHeaders && seen->includeFooters);
    EXPECT_DOUBLE_EQ(seen->compressionQuality, 0.8);
    EXPECT_TRUE(QFileInfo(destination).fileName().startsWith(u'-'));
    EXPECT_TRUE(destination.endsWith(QStringLiteral(".pdf")));

    // A given document (a pop-out window's, an export sheet's) is laid out on a worker thread.
    QThread* layoutThread = nullptr;
    QString exportedText;
    // Setting an exporter replaces the one before it. This one runs on another thread and writes
    // to locals of the test, which is why they are read only after the export has been awaited.
    library->exporter().setPdfExporter([&](const AttributedString& text, const LibraryExporter::PdfExportRequest&,
                                const QString& path) -> Expected<QString, QString> {
        layoutThread = QThread::currentThread();
        exportedText = text.string();
        return path;
    });
    // Not the document that is open in the library, so the exported text proves that the argument
    // was used.
    WritingDocument other(AttributedString(QStringLiteral("The other window's book.")), QStringLiteral("Other"));
    ASSERT_TRUE(awaitResult(library->exports().exportAsPDF(other)));
    EXPECT_EQ(exportedText, QStringLiteral("The other window's book."));
    // Compares thread addresses. If the exporter never ran, the pointer would still be null and
    // pass here, but the text check before it would fail.
    EXPECT_NE(layoutThread, QThread::currentThread());
}

// Share files get a plain name without an id, since another program or person will see it. The
// folder around the file carries the unique part.
TEST_F(LibraryFeatureTest, ShareFilesLieAloneInAFolderOfTheirOwn)
{
    TemporaryFolderOverride tmp(exports());
    QDir().mkpath(exports());
    struct Case {
        QString title, extension, expected;
    };
    // "Notes/Chapter:1." keeps what follows the slash, turns the colon into an underscore and
    // loses the final dot. A name of dots alone has nothing left and becomes "Untitled". The
    // extension works with or without its dot, and an empty one adds no dot.
    for (const Case& c : std::vector<Case>{{QStringLiteral("Notes/Chapter:1."), QStringLiteral(".md"), QStringLiteral("Chapter_1.md")},
                                           {QStringLiteral("..."), QStringLiteral("md"), QStringLiteral("Untitled.md")},
                                           {QStringLiteral("Tab\there"), QString(), QStringLiteral("Tab_here")}}) {
        auto path = LibraryExporter::createTemporaryDocumentShareFile("bytes", c.title, c.extension, FileCoordinator::shared());
        ASSERT_TRUE(path);
        EXPECT_EQ(QFileInfo(*path).fileName(), c.expected);
        // Takes the last component of the folder's path, which is the folder made for this one
        // share.
        EXPECT_TRUE(QFileInfo(*path).absolutePath().section(u'/', -1).startsWith(QStringLiteral("Mirefell_DocumentShare_")));
        EXPECT_EQ(QDir(QFileInfo(*path).absolutePath()).entryList(QDir::Files).size(), 1);
        EXPECT_EQ(test::readFile(*path), "bytes");
    }
    // A temporary folder that cannot hold the share folder: an error, and nothing left.
    QDir(exports()).removeRecursively();
    // With a plain file at the path TMPDIR names, no folder can be created below it, whatever the
    // user's rights.
    test::writeFile(exports(), "a file where the folder should be");
    auto failed = LibraryExporter::createTemporaryDocumentShareFile("bytes", QStringLiteral("x"), QStringLiteral("txt"), FileCoordinator::shared());
    EXPECT_FALSE(failed);
}

// ---- Save As -------------------------------------------------------------------------------

struct PanelScript {
    // The answer the panel gives; left empty it means the author cancelled. It stays in place
    // after use, so a second Save As gets the same answer unless the test changes it.
    std::optional<LibrarySaveAs::PanelChoice> choice;
    // What the library asked for, in order, so that a test can check which options the author
    // would have seen.
    std::vector<LibrarySaveAs::PanelRequest> requests;
    // Stands for what the author does in the document while the panel is open. May be empty.
    std::function<void()> whileOpen;
};

// The script is held by reference: a test can change the answer between two Save As calls, and the
// script must outlive each call that it answers.
void installPanel(DocumentManager& library, PanelScript& script)
{
    library.documentSaveAs().setPanel([&script](LibrarySaveAs::PanelRequest request)
                               -> QCoro::Task<std::optional<LibrarySaveAs::PanelChoice>> {
        script.requests.push_back(request);
        // Runs after the request was made and before the answer is given, so edits made here fall
        // between the start of the Save As and its write.
        if (script.whileOpen)
            script.whileOpen();
        co_return script.choice;
    });
}

// Returns an empty optional when the completion was not called, and otherwise the save's own
// result, which can still be an error. Callers therefore test both levels, as in "result &&
// *result".
std::optional<DocumentManager::SaveResult> runSaveAs(DocumentManager& library, const WritingDocument& document,
                                                     bool expectCompletion = true)
{
    std::optional<DocumentManager::SaveResult> outcome;
    // The save holds its completion until it ends, whether it calls it or not: once the last
    // copy is gone, nothing more can come.
    auto held = std::make_shared<int>(0);
    // Taken before the shared pointer is moved into the completion. After that move the test holds
    // no strong copy of its own, so the weak pointer expires exactly when the last copy of the
    // completion is destroyed.
    const std::weak_ptr<int> running = held;
    library.documentSaveAs().saveDocumentAs(document, [&outcome, held = std::move(held)](DocumentManager::SaveResult result) {
        outcome = std::move(result);
    });
    // A cancelled Save As gives no sign through the completion. Waiting for its destruction shows
    // that the save has ended, where a fixed pause would only suggest it.
    if (expectCompletion)
        EXPECT_TRUE(pumpUntil([&] { return outcome.has_value(); })) << "no completion";
    else
        EXPECT_TRUE(pumpUntil([&] { return running.expired(); })) << "the save did not end";
    return outcome;
}

TEST_F(LibraryFeatureTest, SavePanelOffersTheSavedFormatOnly)
{
    struct Case {
        DocumentFormat format;
        QString extension;
    };
    for (const Case& c : std::vector<Case>{{DocumentFormat::markdown, QStringLiteral("md")},
                                           {DocumentFormat::plainText, QStringLiteral("txt")},
                                           {DocumentFormat::docx, QStringLiteral("docx")},
                                           {DocumentFormat::doc, QStringLiteral("doc")}}) {
        WritingDocument document(AttributedString(QStringLiteral("x")), QStringLiteral("Harbor Lights"));
        document.originalFormat = c.format;
        // Built from the document alone, without a library or a file. A .doc document is offered
        // as .doc, although a later test shows that RTF is what gets written.
        const auto request = LibrarySaveAs::panelRequest(document, true);
        EXPECT_EQ(request.title, QStringLiteral("Save As"));
        EXPECT_EQ(request.suggestedName, QStringLiteral("Harbor Lights.") + c.extension);
        EXPECT_EQ(request.fileExtension, c.extension);
        EXPECT_TRUE(request.canCreateDirectories);
    }
}

// One document goes through a cancelled and then an accepted Save As. The accepted one must update
// the returned document, the hash and both lists, yet leave the library file and the open document
// alone.
TEST_F(LibraryFeatureTest, SaveAsWithTheToggleMovesTheDocumentToTheNewFile)
{
    auto library = make();
    PanelScript panel;
    installPanel(*library, panel);
    const WritingDocument saved = savedDocument(*library, QStringLiteral("Chapter one."), QStringLiteral("My Book"));
    // Name and bytes are taken before anything is saved elsewhere, to compare with afterwards.
    const QString libraryFile = library->storageFolders().documentFile(saved);
    const QByteArray libraryBytes = test::readFile(libraryFile);

    // Cancelled: nothing written, no completion.
    EXPECT_FALSE(runSaveAs(*library, saved, false));
    // The panel was shown even though the author cancelled; the script's answer is still empty
    // here.
    ASSERT_EQ(panel.requests.size(), 1u);
    EXPECT_TRUE(panel.requests[0].showsSwitchToggle);

    // Two dots on purpose: only the last extension is cut off, so the new title is "My Book.final"
    // and not "My Book".
    const QString chosen = outside(QStringLiteral("My Book.final.rtf"));
    panel.choice = LibrarySaveAs::PanelChoice{chosen, true};
    auto result = runSaveAs(*library, saved);
    ASSERT_TRUE(result && *result) << (result ? result->error().description().toStdString() : "no completion");
    const WritingDocument& switched = **result;
    EXPECT_EQ(switched.title, QStringLiteral("My Book.final"));
    // The bookmark here is the cleaned path as UTF-8 bytes, and the URL has to name the same file.
    EXPECT_EQ(switched.originalFileBookmark, QDir::cleanPath(chosen).toUtf8());
    EXPECT_EQ(switched.originalFileURL, QUrl::fromLocalFile(QDir::cleanPath(chosen)));
    EXPECT_EQ(RtfReader::read(test::readFile(chosen))->string().trimmed(), QStringLiteral("Chapter one."));
    // The hash must follow the switch. It now describes the new file, not the library copy the
    // document came from.
    EXPECT_EQ(library->documentEntries().loadedContentHash(saved.id), sha256(test::readFile(chosen)));
    // Recent documents and catalogue are separate lists, so a rename has to reach both.
    EXPECT_EQ(library->recentDocuments().front().title, QStringLiteral("My Book.final"));
    EXPECT_EQ(library->documentCatalog().front().title, QStringLiteral("My Book.final"));
    EXPECT_EQ(test::readFile(libraryFile), libraryBytes); // the library's copy is left as it was
    // The handler never changes the open document; the caller decides.
    EXPECT_EQ(library->currentDocument()->title, QStringLiteral("My Book"));
}

// Three reasons not to switch: the author turned the toggle off, the document was deleted on
// another device, or it was deleted here. In each case the file is still written, so the text is
// not lost.
TEST_F(LibraryFeatureTest, SaveAsWritesACopyWithoutSwitchingWhenItMustNot)
{
    // The cloud folder is on because the second case needs a path for a deletion marker.
    auto library = make(true);
    PanelScript panel;
    installPanel(*library, panel);

    // The toggle switched off by the author.
    const WritingDocument kept = savedDocument(*library, QStringLiteral("Kept."), QStringLiteral("Kept"));
    panel.choice = LibrarySaveAs::PanelChoice{outside(QStringLiteral("copy.rtf")), false};
    auto copy = runSaveAs(*library, kept);
    ASSERT_TRUE(copy && *copy);
    // The title stays "Kept" although the file is called copy.rtf; only a switch renames the
    // document.
    EXPECT_EQ((*copy)->title, QStringLiteral("Kept"));
    EXPECT_FALSE((*copy)->originalFileBookmark);
    EXPECT_TRUE(QFileInfo::exists(outside(QStringLiteral("copy.rtf"))));

    // Deleted on another device: no toggle is offered and the record is never switched.
    const WritingDocument gone = savedDocument(*library, QStringLiteral("Gone."), QStringLiteral("Gone"));
    // An empty file is enough, as the marker works by being there and not by what it contains.
    test::writeFile(*library->storageFolders().deletionMarkerFile(gone.id), "");
    // The answer asks for a switch even though no toggle was offered, which shows that the library
    // decides this itself and does not rely on the panel.
    panel.choice = LibrarySaveAs::PanelChoice{outside(QStringLiteral("gone.rtf")), true};
    auto rescued = runSaveAs(*library, gone);
    ASSERT_TRUE(rescued && *rescued);
    EXPECT_FALSE(panel.requests.back().showsSwitchToggle);
    EXPECT_FALSE((*rescued)->originalFileBookmark);
    EXPECT_EQ(RtfReader::read(test::readFile(outside(QStringLiteral("gone.rtf"))))->string().trimmed(), QStringLiteral("Gone."));

    // Deleted here since: written, and no record takes the new file.
    const WritingDocument deleted = savedDocument(*library, QStringLiteral("Deleted."), QStringLiteral("Deleted"));
    // The write is called directly with switching on, as if the document had been deleted after
    // the author had already answered the panel.
    library->discardDeletedDocument(deleted.id);
    auto late = awaitResult(library->documentSaveAs().saveDocumentToChosenFile(deleted, outside(QStringLiteral("late.rtf")), true));
    ASSERT_TRUE(late);
    EXPECT_FALSE(late->originalFileBookmark);
    EXPECT_TRUE(QFileInfo::exists(outside(QStringLiteral("late.rtf"))));
    // Bringing the deleted record back under the new file would leave a bookmark in the catalogue.
    for (const auto& d : library->documentCatalog())
        EXPECT_FALSE(d.originalFileBookmark) << d.title.toStdString();
}

TEST_F(LibraryFeatureTest, SaveAsOfADocDocumentWritesRtfUnderItsOwnNameAndNeverOverwritesLibraryFiles)
{
    auto library = make();
    const WritingDocument first = savedDocument(*library, QStringLiteral("First book."), QStringLiteral("First"));
    const QByteArray firstBytes = test::readFile(library->storageFolders().documentFile(first));

    // Changes made to this copy do not reach the library, so text and format get there only
    // through the Save As below.
    WritingDocument legacy = library->createDocument(QStringLiteral("Legacy"), false);
    legacy.content = AttributedString(QStringLiteral("Old words."));
    legacy.originalFormat = DocumentFormat::doc;
    auto written = awaitResult(library->documentSaveAs().saveDocumentToChosenFile(legacy, outside(QStringLiteral("Legacy.doc")), true));
    ASSERT_TRUE(written);
    // The .doc file holds RTF text, and the switched document stays a .doc document that reads it.
    EXPECT_TRUE(test::readFile(outside(QStringLiteral("Legacy.doc"))).startsWith("{\\rtf"));
    EXPECT_EQ(written->originalFormat, DocumentFormat::doc);
    // "Old words." gives 2. Only the chosen file holds this text, so the count also proves that
    // the catalogue now points there and that a .doc entry with RTF inside can be read.
    EXPECT_EQ(*awaitResult(library->savedManuscripts().savedManuscriptWordCount(legacy.id)), std::optional<qint64>(2));
    // The draft's text now lies in a file, so the entry must no longer wait for a first save.
    EXPECT_FALSE(library->documentEntries()[legacy.id].awaitingFirstSave);

    // A copy aimed at another document's file in the library's own folder is refused.
    auto refused = awaitResult(library->documentSaveAs().saveDocumentToChosenFile(legacy, library->storageFolders().documentFile(first), false));
    // Refused even for a plain copy without a switch: writing there would replace the text of
    // another book, whose bytes are compared next.
    ASSERT_FALSE(refused);
    EXPECT_EQ(test::readFile(library->storageFolders().documentFile(first)), firstBytes);
}

// Goes through the library's own saveAs(), which, unlike the handler tested above, also updates
// the open document. The call only starts the work, so each step waits for a visible result.
TEST_F(LibraryFeatureTest, SaveAsOfTheOpenDocumentKeepsTypingDoneWhileThePanelWasOpen)
{
    auto library = make();
    PanelScript panel;
    installPanel(*library, panel);
    savedDocument(*library, QStringLiteral("Draft."), QStringLiteral("Draft"));
    library->editCurrentDocument([](WritingDocument& d) { d.content = AttributedString(QStringLiteral("Draft two.")); });
    library->markDocumentModified();

    panel.choice = LibrarySaveAs::PanelChoice{outside(QStringLiteral("Renamed.rtf")), true};
    library->saveAs();
    // The unsaved edit went into the new file, so the document is renamed and has no changes left.
    ASSERT_TRUE(pumpUntil([&] { return library->saveStatus() == SaveStatus::saved; }));
    EXPECT_EQ(library->currentDocument()->title, QStringLiteral("Renamed"));
    EXPECT_FALSE(library->hasUnsavedChanges());
    // The fixture's clock is moved by hand, so the status timer runs out without two real seconds
    // passing.
    clock.advance(2s);
    EXPECT_EQ(library->saveStatus(), SaveStatus::idle);

    // Typing while the panel is open.
    panel.choice = LibrarySaveAs::PanelChoice{outside(QStringLiteral("Third.rtf")), true};
    // The file receives the text as it was when Save As began, and this edit comes later. The
    // document must then move to the new file and keep the newer text.
    panel.whileOpen = [&] {
        library->editCurrentDocument([](WritingDocument& d) { d.content = AttributedString(QStringLiteral("Typed meanwhile.")); });
        library->markDocumentModified();
    };
    library->saveAs();
    // Waits for the title and not for the status, because with newer typing the status does not
    // settle on saved.
    ASSERT_TRUE(pumpUntil([&] { return library->currentDocument()->title == QLatin1String("Third"); }));
    EXPECT_EQ(library->currentDocument()->content.string(), QStringLiteral("Typed meanwhile."));
    EXPECT_EQ(library->currentDocument()->originalFileBookmark, QDir::cleanPath(outside(QStringLiteral("Third.rtf"))).toUtf8());
    // New file and unsaved changes must hold together. Counting the document as saved here would
    // let the typed text be lost on closing.
    EXPECT_TRUE(library->hasUnsavedChanges());
    EXPECT_EQ(library->saveStatus(), SaveStatus::unsaved);

    // A failure is shown.
    panel.whileOpen = nullptr;
    // The document's old file in the library folder is a forbidden target, which gives a simple
    // way to make the write fail.
    panel.choice = LibrarySaveAs::PanelChoice{library->storageFolders().documentFile(*library->currentDocument()), true};
    library->saveAs();
    ASSERT_TRUE(pumpUntil([&] { return library->showError(); }));
    EXPECT_TRUE(library->errorMessage().startsWith(QStringLiteral("Failed to save document: ")));
}

// The status the footer shows around a save: a save with nothing to write still shows
// "Saving" and then idle after two seconds; after Save As the status turns idle two seconds
// later whatever it shows by then.
TEST_F(LibraryFeatureTest, TheSaveStatusSettlesTwoSecondsAfterASaveOrASaveAs)
{
    auto library = make();
    PanelScript panel;
    installPanel(*library, panel);
    savedDocument(*library, QStringLiteral("Draft."), QStringLiteral("Draft"));
    // Lets the status from the setup's save run out first, so that the next change seen comes from
    // the manual save.
    clock.advance(2s);
    ASSERT_TRUE(pumpUntil([&] { return library->saveStatus() == SaveStatus::idle; }));

    library->manualSave();
    ASSERT_TRUE(pumpUntil([&] { return library->saveStatus() == SaveStatus::saving; }));
    // Confirms that this save had nothing to write, so the status shown came from the request
    // alone.
    EXPECT_FALSE(library->hasUnsavedChanges());
    clock.advance(2s);
    EXPECT_TRUE(pumpUntil([&] { return library->saveStatus() == SaveStatus::idle; }));

    panel.choice = LibrarySaveAs::PanelChoice{outside(QStringLiteral("Moved.rtf")), true};
    library->saveAs();
    ASSERT_TRUE(pumpUntil([&] { return library->saveStatus() == SaveStatus::saved; }));
    // Typed within the two seconds after the Save As, so the status is unsaved while the timer
    // from the save is still running.
    library->editCurrentDocument([](WritingDocument& d) { d.content = AttributedString(QStringLiteral("Draft, again.")); });
    library->markDocumentModified();
    EXPECT_EQ(library->saveStatus(), SaveStatus::unsaved);
    clock.advance(2s);
    EXPECT_TRUE(pumpUntil([&] { return library->saveStatus() == SaveStatus::idle; }));
    // Idle therefore does not mean saved. Code that must know whether text could be lost has to
    // ask hasUnsavedChanges().
    EXPECT_TRUE(library->hasUnsavedChanges());
}

// ---- saved manuscript data -----------------------------------------------------------------

TEST_F(LibraryFeatureTest, SeriesFeaturesReadOnlyWhatWasSaved)
{
    // Takes one citation through the states of its book: saved, edited, saved with other text, and
    // missing from the catalogue. A citation is unavailable when there is no committed text to
    // compare with, and stale when there is one that differs.
    auto library = make();
    const WritingDocument book = savedDocument(*library, QStringLiteral("Saved words here."), QStringLiteral("Book"));
    const QString fingerprint = *library->documentEntries().loadedContentHash(book.id);
    const IndexedManuscript indexed{book.id, fingerprint, book.lastModified, book.title};

    SeriesPassageCitation citation;
    citation.documentID = Uuid::canonical(book.id);
    citation.revision = book.lastModified;
    citation.fingerprint = fingerprint;
    // Counted from zero, "Saved " fills positions 0 to 5, so "words" starts at 6 and is 5 long.
    // The digest covers exactly those five characters.
    citation.location = 6;
    citation.length = 5;
    citation.passageDigest = sha256("words");

    EXPECT_EQ(*awaitResult(library->savedManuscripts().savedManuscriptWordCount(book.id)), std::optional<qint64>(3));
    EXPECT_TRUE(awaitResult(library->savedManuscripts().matchesSeriesSource(indexed)));
    auto resolved = awaitResult(library->savedManuscripts().resolveSeriesCitation(citation));
    ASSERT_EQ(resolved.kind, SeriesCitationResolution::Kind::current);
    EXPECT_EQ(resolved.passage->paragraph.text, QStringLiteral("words"));
    EXPECT_EQ(library->committedManuscript(book.id)->content.string(), QStringLiteral("Saved words here."));

    // Unsaved edits: only the word count still reads the saved file.
    library->editCurrentDocument([](WritingDocument& d) { d.content = AttributedString(QStringLiteral("Unsaved")); });
    library->markDocumentModified();
    // With unsaved edits there is no committed manuscript at all; the older saved text is not
    // handed out in its place.
    EXPECT_FALSE(library->committedManuscript(book.id));
    EXPECT_FALSE(awaitResult(library->savedManuscripts().matchesSeriesSource(indexed)));
    EXPECT_EQ(awaitResult(library->savedManuscripts().resolveSeriesCitation(citation)).kind, SeriesCitationResolution::Kind::unavailable);
    EXPECT_EQ(*awaitResult(library->savedManuscripts().savedManuscriptWordCount(book.id)), std::optional<qint64>(3));

    // Saved with other text since: the citation is stale, and so is a changed date.
    EXPECT_TRUE(QCoro::waitFor(library->saveCurrentDocument(false)));
    // The save gave the file a new hash, so the fingerprint no longer fits. The book can be read
    // again, which is why the answer changes from unavailable to stale.
    EXPECT_EQ(awaitResult(library->savedManuscripts().resolveSeriesCitation(citation)).kind, SeriesCitationResolution::Kind::stale);
    SeriesPassageCitation redated = citation;
    // This fingerprint is the current one and only the date is 60 seconds off, so the date is
    // shown to count by itself.
    redated.fingerprint = *library->documentEntries().loadedContentHash(book.id);
    redated.revision = book.lastModified.addSecs(-60);
    EXPECT_EQ(awaitResult(library->savedManuscripts().resolveSeriesCitation(redated)).kind, SeriesCitationResolution::Kind::stale);

    // Known only among the recent documents: no citation, though freshness still finds it.
    library->closeDocument();
    // Closing finishes in the background; the open document would otherwise still be a source for
    // the checks that follow.
    ASSERT_TRUE(pumpUntil([&] { return !library->currentDocument(); }));
    const WritingDocument current = library->recentDocuments().front();
    // Takes the book out of the catalogue only. It stays among the recent documents, and its file
    // stays on disk.
    library->catalogStore().removeDocumentFromCatalog(book.id);
    SeriesPassageCitation recentOnly = citation;
    recentOnly.fingerprint = *library->documentEntries().loadedContentHash(book.id);
    recentOnly.revision = current.lastModified;
    EXPECT_EQ(awaitResult(library->savedManuscripts().resolveSeriesCitation(recentOnly)).kind, SeriesCitationResolution::Kind::unavailable);
    // The title is left empty and the source still matches, so id, fingerprint and date are what
    // has to agree.
    EXPECT_TRUE(awaitResult(library->savedManuscripts().matchesSeriesSource({book.id, recentOnly.fingerprint, current.lastModified, {}})));
}

// A book is dated when its save starts and the write ends a moment later; the next start dates
// each book by the later of its record and its file. The file carries the book's own date, so
// an unchanged book keeps its date across a restart and its citations stay current (they name
// the date exactly).
TEST_F(LibraryFeatureTest, ACitationOfAnUnchangedBookIsCurrentAfterARestart)
{
    // Lives outside the inner block, so it survives the first library and is resolved again by the
    // second.
    SeriesPassageCitation citation;
    {
        auto library = make();
        const WritingDocument book = savedDocument(*library, QStringLiteral("Saved words here."), QStringLiteral("Book"));
        citation.documentID = Uuid::canonical(book.id);
        citation.revision = book.lastModified;
        citation.fingerprint = *library->documentEntries().loadedContentHash(book.id);
        citation.location = 6;
        citation.length = 5;
        citation.passageDigest = sha256("words");
        ASSERT_EQ(awaitResult(library->savedManuscripts().resolveSeriesCitation(citation)).kind, SeriesCitationResolution::Kind::current);
        // Compared exactly, not within a tolerance: a file time even slightly later than the
        // book's date would win at the next start and make the citation stale.
        EXPECT_EQ(QFileInfo(library->storageFolders().documentFile(book)).lastModified().toUTC(), book.lastModified);
        library->closeDocument();
        // Catalogue writes can still be pending. They are forced to disk here so that the second
        // library reads the finished state.
        library->catalogStore().flushPendingStores();
    }
    auto library = make();
    // A lambda called on the spot to search the catalogue. The pointer refers into the library's
    // own list and is good only as long as that list does not change.
    const auto* listed = [&]() -> const WritingDocument* {
        for (const auto& d : library->documentCatalog())
            if (Uuid::canonical(d.id) == citation.documentID)
                return &d;
        return nullptr;
    }();
    ASSERT_TRUE(listed);
    // Checked before the citation, so that a failure shows whether the date or the resolving went
    // wrong.
    EXPECT_EQ(listed->lastModified, citation.revision);
    const auto resolved = awaitResult(library->savedManuscripts().resolveSeriesCitation(citation));
    ASSERT_EQ(resolved.kind, SeriesCitationResolution::Kind::current);
    EXPECT_EQ(resolved.passage->paragraph.text, QStringLiteral("words"));
}

// Separates three outcomes of a read: the bytes, success with nothing in it when there is no file,
// and an error when the read was cancelled.
TEST_F(LibraryFeatureTest, SavedBytesComeFromTheOutsideFileOrNowhere)
{
    auto library = make();
    // A document opened from an outside file reads that file, not a library copy.
    const QString path = outside(QStringLiteral("outside.rtf"));
    test::writeFile(path, "{\\rtf1\\ansi Outside text.}");
    // The content in memory is "x", unlike the file's, and the document was never added to the
    // library. The bytes can thus come only from the bookmarked file.
    WritingDocument linked(AttributedString(QStringLiteral("x")), QStringLiteral("Linked"));
    linked.originalFileBookmark = path.toUtf8();
    auto bytes = awaitResult(library->savedManuscripts().savedManuscriptBytes(linked));
    ASSERT_TRUE(bytes && *bytes);
    EXPECT_EQ((*bytes)->data, test::readFile(path));
    EXPECT_EQ((*bytes)->contentHash, sha256(test::readFile(path)));

    // Neither bookmark nor file (the file a new draft gets is gone).
    const WritingDocument fileless = library->createDocument(QStringLiteral("Fileless"), false);
    ASSERT_TRUE(QFile::remove(library->storageFolders().documentFile(fileless)));
    // The star opens the result, and what must be empty is the optional inside it. A missing file
    // is therefore an ordinary answer here and not an error.
    EXPECT_FALSE(*awaitResult(library->savedManuscripts().savedManuscriptBytes(fileless)));
    EXPECT_FALSE(*awaitResult(library->savedManuscripts().savedManuscriptWordCount(fileless.id)));
    EXPECT_FALSE(awaitResult(library->savedManuscripts().matchesSeriesSource({fileless.id, {}, fileless.lastModified, {}})));
    SeriesPassageCitation citation;
    citation.documentID = Uuid::canonical(fileless.id);
    EXPECT_EQ(awaitResult(library->savedManuscripts().resolveSeriesCitation(citation)).kind, SeriesCitationResolution::Kind::unavailable);

    // A .doc entry whose file holds RTF is read as RTF.
    WritingDocument legacy = library->createDocument(QStringLiteral("Legacy"), false);
    legacy.originalFormat = DocumentFormat::doc;
    legacy.originalFileBookmark = path.toUtf8();
    // The word count looks the book up by its id, so the changed copy has to be put into the
    // catalogue first.
    library->catalogStore().upsertDocumentCatalog(legacy, false);
    // "Outside text." has two words. Read as plain text, the RTF control words would have been
    // counted too.
    EXPECT_EQ(*awaitResult(library->savedManuscripts().savedManuscriptWordCount(legacy.id)), std::optional<qint64>(2));

    // A cancelled read answers with the cancellation.
    auto token = std::make_shared<CancelFlag>();
    // Set before the read starts, so the outcome does not depend on how fast the file is read.
    // Callers can tell this error from a missing file.
    token->cancelled = true;
    auto cancelled = awaitResult(library->savedManuscripts().savedManuscriptBytes(linked, token));
    ASSERT_FALSE(cancelled);
    EXPECT_TRUE(cancelled.error().isCancellation());
}

} // namespace document_manager_exports_tests

using namespace document_manager_exports_tests;


// Every PDF of the library's export is laid out on the default pages: neither the editor's
// page setup nor a setup an earlier version kept for one document reaches it.
TEST_F(LibraryFeatureTest, PdfExportUsesTheDefaultPages)
{
    // Stores a shared page setup and one for a single document, then exports three documents and
    // checks that the recorded requests show neither.
    auto library = make();
    TemporaryFolderOverride tmp(exports());
    std::optional<LibraryExporter::PdfExportRequest> seen;
    library->exporter().setPdfExporter([&](const AttributedString&, const LibraryExporter::PdfExportRequest& request,
                                const QString& path) -> Expected<QString, QString> {
        seen = request;
        return path;
    });
    // Header and narrow margins both differ from the defaults. The header names the title of the
    // first document below, so even a match by title would be noticed.
    PageConfiguration shared = PageConfiguration::submissionManuscript(
        HeaderContent::submissionManuscript(QStringLiteral("Okafor"), QStringLiteral("glass")));
    shared.margins = PageMargins::narrow();
    settings->setValue(QStringLiteral("pageConfigurationData"), *shared.encoded());
    WritingDocument glass(AttributedString(QStringLiteral("Shards.")), QStringLiteral("glass"));
    WritingDocument marsh(AttributedString(QStringLiteral("Reeds.")), QStringLiteral("Salt Marsh"));
    WritingDocument wide(AttributedString(QStringLiteral("Sky.")), QStringLiteral("Wide"));
    PageConfiguration own = PageConfiguration::defaults().withMarginPreset(MarginPreset::wide);
    // Keyed by the document's id. Only the third document has an entry, with margins different
    // from the shared ones.
    settings->setValue(QStringLiteral("documentPageConfigurationData"), QVariantMap{{Uuid::canonical(wide.id), *own.encoded()}});

    for (const WritingDocument* document : {&glass, &marsh, &wide}) {
        // Cleared each time, since otherwise an export that never reached the exporter would be
        // checked against the previous document's request.
        seen.reset();
        ASSERT_TRUE(awaitResult(library->exports().exportAsPDF(*document)));
        ASSERT_TRUE(seen);
        EXPECT_EQ(seen->configuration.headerContent.rightText, QString()) << document->title.toStdString();
        EXPECT_EQ(seen->configuration.margins, PageMargins::defaults()) << document->title.toStdString();
    }
    // Exporting stores nothing: the editor's setup stays as it was.
    EXPECT_EQ(settings->value<QByteArray>(QStringLiteral("pageConfigurationData"), QByteArray()), *shared.encoded());
}

// A switch to the new file records the state written there as a revision of the document.
TEST_F(LibraryFeatureTest, SaveAsToANewFileRecordsItsRevision)
{
    // Built by hand because make() sets no history folder, and the outside folder has to be
    // created here for the same reason.
    DocumentManager::Options options = libraryOptions();
    options.revisionSnapshotsDirectory = root.filePath(QStringLiteral("history"));
    QDir().mkpath(root.filePath(QStringLiteral("outside")));
    auto library = std::make_unique<DocumentManager>(std::move(options));
    const WritingDocument draft = savedDocument(*library, QStringLiteral("Marsh words."), QStringLiteral("Marsh"));
    // Asks again at each call, so the same lambda serves for the count before and for the polling
    // afterwards.
    const auto history = [&] { return awaitResult(library->revisions().revisionHistory(draft.id)); };
    const auto before = history();
    ASSERT_TRUE(before);
    // Gives the new file a text that differs from the last saved one, so there is a new state to
    // record.
    library->editCurrentDocument([](WritingDocument& d) { d.content = AttributedString(QStringLiteral("Marsh words, new.")); });
    const QString path = outside(QStringLiteral("Marsh.rtf"));
    auto switched = awaitResult(library->documentSaveAs().saveDocumentToChosenFile(*library->currentDocument(), path, true));
    ASSERT_TRUE(switched);
    EXPECT_TRUE(test::pumpUntil([&] { auto h = history(); return h && h->size() == before->size() + 1; }));
}

// The new file's revision carries the editor payload: when it cannot be built, the Save As ends
// with that error and writes nothing, and the open document stays on its file with its edits.
TEST_F(LibraryFeatureTest, SaveAsEndsWithThePayloadErrorAndWritesNothing)
{
    DocumentManager::Options options = libraryOptions();
    // Fails for whatever text it gets. The ordinary save in the setup must succeed all the same,
    // so a failing payload does not block it.
    options.encodePackage = [](const AttributedString&) -> Expected<std::optional<QByteArray>, FormatError> {
        return Unexpected(FormatError{QStringLiteral("Package"), 7, QStringLiteral("broken picture")});
    };
    QDir().mkpath(root.filePath(QStringLiteral("outside")));
    auto library = std::make_unique<DocumentManager>(std::move(options));
    const WritingDocument draft = savedDocument(*library, QStringLiteral("Marsh words."), QStringLiteral("Marsh"));
    library->editCurrentDocument([](WritingDocument& d) { d.content = AttributedString(QStringLiteral("Marsh words, new.")); });
    library->markDocumentModified();
    // The copy without a switch must fail in the same way. The second round can use the same path
    // because the first must not have left a file there.
    for (const bool switching : {true, false}) {
        SCOPED_TRACE(switching);
        const QString path = outside(QStringLiteral("Marsh.rtf"));
        auto result = awaitResult(library->documentSaveAs().saveDocumentToChosenFile(*library->currentDocument(), path, switching));
        ASSERT_FALSE(result);
        EXPECT_TRUE(result.error().description().contains(QStringLiteral("broken picture")))
            << result.error().description().toStdString();
        EXPECT_FALSE(QFileInfo::exists(path));
        EXPECT_FALSE(library->currentDocument()->originalFileBookmark);
        EXPECT_EQ(library->documentCatalog().front().title, QStringLiteral("Marsh"));
        // The edit counts as unsaved as before, so the author can save it elsewhere after the
        // error.
        EXPECT_TRUE(library->hasUnsavedChanges());
    }
    EXPECT_EQ(draft.title, QStringLiteral("Marsh"));
}

// A draft switched to a file of its own by Save As, then worked on there, keeps that text when
// the Cloud Folder is turned on later: the library file it left behind (older) is neither copied
// to the cloud as the draft nor read in place of the author's file; the author's file is what
// the library copies into the cloud folder and keeps from then on.
TEST_F(LibraryFeatureTest, TurningOnTheCloudFolderAfterASaveAsSwitchKeepsTheTextOfTheOwnFile)
{
    // An unreadable file gives a marker text, so a failure shows up as a difference in a
    // comparison and not as a crash on an empty result.
    const auto rtfText = [](const QString& path) {
        auto text = RtfReader::read(test::readFile(path));
        return text ? text->string().trimmed() : QStringLiteral("<unreadable>");
    };
    QString ownFile;
    QString leftBehind;
    QUuid id;
    {
        // The first run has no cloud folder. It leaves two files for one draft: the old one in the
        // library and the author's own, which has the newer text.
        auto library = make();
        const WritingDocument draft = savedDocument(*library, QStringLiteral("Before the switch."), QStringLiteral("Harbor"));
        id = draft.id;
        leftBehind = library->storageFolders().documentFile(draft);
        ownFile = outside(QStringLiteral("Harbor.rtf"));
        // Save As, the author answering the panel with the outside file, "Switch to new file" on.
        library->documentSaveAs().setPanel([path = ownFile](LibrarySaveAs::PanelRequest) -> QCoro::Task<std::optional<LibrarySaveAs::PanelChoice>> {
            co_return LibrarySaveAs::PanelChoice{path, true};
        });
        library->saveAs();
        // Both conditions are needed: the bookmark shows that the switch took place, the clean
        // state that no change is still waiting when the next edit is made.
        ASSERT_TRUE(test::pumpUntil([&] {
            return library->currentDocument() && library->currentDocument()->originalFileBookmark
                && !library->hasUnsavedChanges();
        }));
        library->editCurrentDocument([](WritingDocument& d) { d.content = AttributedString(QStringLiteral("Switched, and more.")); });
        library->markDocumentModified();
        ASSERT_TRUE(QCoro::waitFor(library->saveCurrentDocument(false)));
    }
    ASSERT_EQ(rtfText(ownFile), QStringLiteral("Switched, and more."));
    ASSERT_EQ(rtfText(leftBehind), QStringLiteral("Before the switch."));
    // The author worked on in the own file for a while after the switch.
    QFile stale(leftBehind);
    // ReadWrite keeps the contents, while WriteOnly would empty the file. The file has to be open
    // for its time to be set.
    ASSERT_TRUE(stale.open(QIODevice::ReadWrite));
    // Ten minutes older than the author's file. Both were written within moments, and a near tie
    // in dates would leave it open which one ought to win.
    ASSERT_TRUE(stale.setFileTime(QFileInfo(ownFile).lastModified().addSecs(-600), QFileDevice::FileModificationTime));
    stale.close();

    // The second start, on the same folders and settings but with the cloud folder on. The draft
    // is taken over while the library is being built, so the list can be checked at once.
    auto library = make(true);
    const auto listed = std::find_if(library->documentCatalog().begin(), library->documentCatalog().end(),
                                     [&](const WritingDocument& d) { return d.id == id; });
    ASSERT_NE(listed, library->documentCatalog().end());
    EXPECT_EQ(listed->content.string().toStdString(), "Switched, and more.");
    const auto opened = library->document(Uuid::canonical(id));
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->content.string().toStdString(), "Switched, and more.");
    // Read through its bookmark with a cloud folder in use, the draft is copied into the cloud
    // folder with the author's text and its hash, and goes on there without the bookmark.
    EXPECT_FALSE(listed->originalFileBookmark.has_value());
    EXPECT_FALSE(opened->originalFileBookmark.has_value());
    EXPECT_FALSE(opened->originalFileURL.has_value());
    // The cloud copy bears the name of the library file left behind, not the name the author
    // chose. The check of its text shows that it was not made from that older file.
    const QString cloudCopy = QDir(cloudDocuments()).filePath(QFileInfo(leftBehind).fileName());
    EXPECT_EQ(rtfText(cloudCopy), QStringLiteral("Switched, and more."));
    QFile metadata(QDir(cloudMetadata()).filePath(Uuid::canonical(id) + QStringLiteral(".json")));
    ASSERT_TRUE(metadata.open(QIODevice::ReadOnly));
    // The hash must be that of the bytes now in the cloud folder; one of the older library file
    // would not match the text beside it.
    EXPECT_TRUE(metadata.readAll().contains(sha256(test::readFile(cloudCopy)).toUtf8()));

    library->openDocument(*opened);
    ASSERT_TRUE(library->currentDocument());
    // From here on saves must go to the cloud copy, with the author's own file staying at the text
    // it had when it was taken over.
    library->editCurrentDocument([](WritingDocument& d) { d.content = AttributedString(QStringLiteral("In the cloud days.")); });
    library->markDocumentModified();
    ASSERT_TRUE(QCoro::waitFor(library->saveCurrentDocument(false)));
    EXPECT_EQ(rtfText(cloudCopy), QStringLiteral("In the cloud days."));
    EXPECT_EQ(rtfText(ownFile), QStringLiteral("Switched, and more.")); // the outside file is left alone
    // And so at the next start.
    library.reset();
    // The earlier library is destroyed before this one starts, so the text must come from disk and
    // the bookmark must not return from a stored record.
    auto again = make(true);
    const auto reopened = again->document(Uuid::canonical(id));
    ASSERT_TRUE(reopened);
    EXPECT_EQ(reopened->content.string().toStdString(), "In the cloud days.");
    EXPECT_FALSE(reopened->originalFileBookmark.has_value());
}

