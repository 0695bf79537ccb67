// The export operation, the Markdown, RTF and DOCX writers, the status center and the installer.

#include "platform/FileManagerReveal.h"
#include "models/writing/WritingDocument.h"
#include "platform/PrivateFolder.h"
#include "platform/text/RtfReader.h"
#include "services/export/DocumentExportService.h"
#include "services/export/EPUBPackageWriter.h"
#include "services/export/ExportFileInstaller.h"
#include "services/export/ExportStatusCenter.h"
#include "services/import/DocumentImportService.h"
#include "support/LibraryTestSupport.h"
#include "support/ManualClock.h"
#include "support/OutsideReaders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPalette>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <qcoro/qcorotask.h>

#include <gtest/gtest.h>

using namespace mirefell;
using namespace std::chrono_literals;

namespace {

// A file that cannot be opened reads as empty bytes, so a missing file shows up as a mismatch
// where content is expected.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Opening for writing empties an existing file first, so a path can be used again with new
// content. A short write counts as failure.
bool writeText(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// The date and id are fixed so that front matter can be compared as literal text. The date is in
// UTC, which is why the Markdown shows it with a Z; the id is given in lower case with braces and
// comes out in upper case without them.
WritingDocument sample(const QString& title, const QString& text)
{
    TextAttributes a;
    a.font = TextFont{QString(), 12, false, false};
    WritingDocument document(AttributedString(text, a), title);
    document.lastModified = QDateTime(QDate(2025, 3, 4), QTime(10, 15, 30), Qt::UTC);
    document.id = QUuid(QStringLiteral("{e621e1f8-c36c-495a-93fc-0c247a3e6e5f}"));
    return document;
}

// Waits for the export to end before returning, so the service's state can be checked straight
// afterwards. Tests that need to act during an export call exportDocument themselves and keep the
// task.
DocumentExportService::Result runExport(DocumentExportService& service, const WritingDocument& document,
                                        DocumentExportFormat format)
{
    return test::awaitResult(service.exportDocument(document, format));
}

} // namespace

TEST(MarkdownExport, FrontMatterTitleAndBodyAreEscaped)
{
    // The same title needs two kinds of escaping. In the quoted YAML value the quotes and the
    // backslash are escaped and the asterisks stay bare; in the heading the backslash and the
    // asterisks are escaped and the quotes stay bare.
    const WritingDocument empty = sample(QStringLiteral("Say \"hi\"\\ *now*"), QString());
    EXPECT_EQ(DocumentExportService::markdownText(empty),
              QStringLiteral("---\ntitle: \"Say \\\"hi\\\"\\\\ *now*\"\ncreated: 2025-03-04T10:15:30Z\n"
                             "id: E621E1F8-C36C-495A-93FC-0C247A3E6E5F\ntype: document\n---\n\n"
                             "# Say \"hi\"\\\\ \\*now\\*\n\n"));

    // Links keep one target each and only schemes a reader may follow.
    WritingDocument linked = sample(QStringLiteral("T"), QStringLiteral("web evil"));
    // The ranges are start and length: {0, 3} is "web" and {4, 4} is "evil". A raw space or
    // closing bracket would end a Markdown link target early, so they must come out as %20 and
    // %29, and the angle brackets as %3C and %3E.
    linked.content.modifyAttributes({0, 3}, [](TextAttributes& a) { a.link = QStringLiteral("https://x.org/a b)<c>"); });
    linked.content.modifyAttributes({4, 4}, [](TextAttributes& a) { a.link = QStringLiteral("javascript:alert(1)"); });
    const QString md = DocumentExportService::markdownText(linked);
    EXPECT_TRUE(md.contains(QStringLiteral("[web](https://x.org/a%20b%29%3Cc%3E)"))) << md.toStdString();
    EXPECT_FALSE(md.contains(QStringLiteral("javascript")));

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.md"));
    // A colon followed by a space would read as a key in unquoted YAML, and bare asterisks would
    // read as emphasis in Markdown. Both must reach pandoc as plain characters.
    const WritingDocument document = sample(QStringLiteral("Title: with \"quotes\""), QStringLiteral("One *star*.\n\nTwo."));
    ASSERT_TRUE(DocumentExportService::writeFormat(document, DocumentExportFormat::markdown, path));
    // pandoc reads the front matter as YAML and the body as the same text.
    const auto body = test::runForOutput(QStringLiteral("pandoc"), {QStringLiteral("-f"), QStringLiteral("markdown"),
                                                                    QStringLiteral("-t"), QStringLiteral("plain"),
                                                                    QStringLiteral("-s"), path});
    ASSERT_TRUE(body);
    EXPECT_TRUE(body->contains(QStringLiteral("One *star*.")));
    EXPECT_TRUE(body->contains(QStringLiteral("Two.")));
    // The front matter's title reaches pandoc's metadata unchanged.
    QTemporaryDir templates;
    // The template holds nothing but the title variable, so pandoc's whole output is the title it
    // read from the front matter, with no body text to search through.
    ASSERT_TRUE(writeText(templates.filePath(QStringLiteral("t.plain")), "$title$\n"));
    const auto title = test::runForOutput(QStringLiteral("pandoc"),
                                          {QStringLiteral("-f"), QStringLiteral("markdown"), QStringLiteral("-t"),
                                           QStringLiteral("plain"), QStringLiteral("--template"),
                                           templates.filePath(QStringLiteral("t.plain")), path});
    ASSERT_TRUE(title);
    // The template's line end is trimmed, and the curly quotes that pandoc makes of straight ones
    // are turned back before comparing.
    QString shown = title->trimmed();
    shown.replace(QStringLiteral("“"), QStringLiteral("\"")).replace(QStringLiteral("”"), QStringLiteral("\""));
    EXPECT_EQ(shown, QStringLiteral("Title: with \"quotes\""));
}

TEST(MarkdownExport, AnExportedFileReadsBackWithItsTitleHeadingInTheText)
{
    // The export puts the title in the front matter and again as a heading above the text; the
    // import takes the title from the front matter and keeps the heading as the text's first
    // paragraph, and the paragraphs stay paragraphs.
    QTemporaryDir dir;
    const WritingDocument document = sample(QStringLiteral("The Long Road"), QStringLiteral("First paragraph.\nSecond *one*."));
    const QString path = dir.filePath(QStringLiteral("round.md"));
    ASSERT_TRUE(DocumentExportService::writeFormat(document, DocumentExportFormat::markdown, path));
    const auto imported = DocumentImportService::importDocument(readAll(path), path);
    ASSERT_TRUE(imported.hasValue());
    EXPECT_EQ(imported->title, QStringLiteral("The Long Road"));
    EXPECT_EQ(imported->content.string(), QStringLiteral("The Long Road\nFirst paragraph.\nSecond *one*."));

    // A first heading that repeats the title is text and stays.
    const auto same = DocumentImportService::readMarkdown("---\ntitle: Chapter One\n---\n\n# Chapter One\n\nText");
    ASSERT_TRUE(same.hasValue());
    EXPECT_EQ(same->title, QStringLiteral("Chapter One"));
    EXPECT_EQ(same->content.string(), QStringLiteral("Chapter One\nText"));

    // A heading that is not the title, or a title heading without front matter, stays text.
    const auto other = DocumentImportService::readMarkdown("---\ntitle: Book\n---\n\n# Chapter One\n\nText");
    ASSERT_TRUE(other.hasValue());
    EXPECT_EQ(other->content.string(), QStringLiteral("Chapter One\nText"));
    const auto bare = DocumentImportService::readMarkdown("# Book\n\nText");
    ASSERT_TRUE(bare.hasValue());
    // Without front matter the heading supplies the title, and it still remains as the first
    // paragraph of the text.
    EXPECT_EQ(bare->title, QStringLiteral("Book"));
    EXPECT_EQ(bare->content.string(), QStringLiteral("Book\nText"));
}

TEST(DocumentExport, EveryWrittenFormatLandsInItsOwnTemporaryFolder)
{
    // One service runs the formats one after another, so each export also shows that the one
    // before it left the service ready for use.
    DocumentExportService service;
    const WritingDocument document = sample(QStringLiteral("Harbor Lights"), QStringLiteral("Chapter 1\nThe sea & the sky."));
    for (DocumentExportFormat format : {DocumentExportFormat::epub, DocumentExportFormat::html, DocumentExportFormat::markdown,
                                        DocumentExportFormat::plainText, DocumentExportFormat::rtf,
                                        DocumentExportFormat::docx, DocumentExportFormat::finalDraft}) {
        QSignalSpy progress(&service, &DocumentExportService::exportProgressChanged);
        const auto result = runExport(service, document, format);
        ASSERT_TRUE(result) << result.error().description().toStdString();
        const QFileInfo file(*result);
        EXPECT_EQ(file.fileName(), QStringLiteral("Harbor Lights.") + exportformat::fileExtension(format));
        EXPECT_TRUE(file.dir().dirName().startsWith(QStringLiteral("Mirefell_DocumentExport_")));
        // Only the author can read the manuscript while it waits in the temporary folder.
        EXPECT_EQ(QFileInfo(file.absolutePath()).permissions() & 0x0777, QFileDevice::Permissions(0x0700));
        EXPECT_GT(file.size(), 0);
        EXPECT_FALSE(service.isExporting());
        // Progress stays at 1.0 after the end instead of falling back to zero; a refused format
        // ends at the same value.
        EXPECT_EQ(service.exportProgress(), 1.0);
        // These three bytes are the UTF-8 byte order mark, which must not come before the content
        // in any of the formats.
        EXPECT_FALSE(readAll(*result).startsWith("\xEF\xBB\xBF"));
        // The folder outlives the export because the finished file is handed over inside it, so
        // the test has to remove it.
        QDir(file.absolutePath()).removeRecursively();
    }
}

// The ePUB is staged in a folder of its own under the program's temporary folder: private while
// it is written, gone once the book is packed.
TEST(DocumentExport, TheEpubIsStagedWhereOnlyItsAuthorCanRead)
{
    QTemporaryDir temporary;
    const QByteArray saved = qgetenv("TMPDIR");
    // Qt takes the temporary folder from TMPDIR on Unix, so the staging root moves into this
    // test's own folder and the listing below sees no folders from other runs.
    qputenv("TMPDIR", QFile::encodeName(temporary.path()));
    // A null value means the variable was not set, and it is then unset again rather than set to
    // an empty string. The guard also runs when an ASSERT leaves the test early, and it runs
    // before the temporary folder is deleted because it was declared later.
    const auto restore = qScopeGuard([&] { saved.isNull() ? qunsetenv("TMPDIR") : qputenv("TMPDIR", saved); });
    QStringList staged;
    ExportControl control;
    // The progress callback runs while the book is being written, which gives the test its chance
    // to look at the staging folder before it is gone.
    control.progress = [&](double) {
        for (const QFileInfo& folder : QDir(privateTemporaryRootPath()).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            staged << folder.fileName();
            // The mask leaves out Qt's separate owner bits and keeps user, group and other. The
            // result 0x0700 means full access for the user and none for the other two.
            EXPECT_EQ(folder.permissions() & 0x0777, QFileDevice::Permissions(0x0700)) << folder.fileName().toStdString();
        }
    };
    const QString book = QDir(temporary.path()).filePath(QStringLiteral("book.epub"));
    EPUBMetadata metadata;
    metadata.title = QStringLiteral("Harbor Lights");
    ASSERT_TRUE(EPUBPackageWriter::exportToEPUB(AttributedString(QStringLiteral("Chapter 1\nThe sea.")), metadata, book, control));
    // At least one folder must have been seen; with an empty list the permission check in the
    // callback would have passed without ever running.
    EXPECT_FALSE(staged.isEmpty());
    EXPECT_EQ(QDir(privateTemporaryRootPath()).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList());
}

TEST(DocumentExport, RefusalsAndEmptyText)
{
    DocumentExportService service;
    const WritingDocument document = sample(QString(), QString());
    // A refusal comes back as an error result and must leave the service idle, so that the plain
    // text export that follows on the same service can succeed.
    for (DocumentExportFormat format : {DocumentExportFormat::pdf, DocumentExportFormat::submissionManuscript}) {
        const auto refused = runExport(service, document, format);
        ASSERT_FALSE(refused);
        EXPECT_EQ(refused.error().description(), QStringLiteral("This export format is not supported"));
        EXPECT_FALSE(service.isExporting());
        EXPECT_EQ(service.exportProgress(), 1.0);
    }
    const auto text = runExport(service, document, DocumentExportFormat::plainText);
    ASSERT_TRUE(text);
    EXPECT_EQ(QFileInfo(*text).fileName(), QStringLiteral("Untitled.txt")); // never a hidden ".txt"
    // Empty text gives a file of zero bytes, with no newline added. The export still counts as a
    // success.
    EXPECT_EQ(QFileInfo(*text).size(), 0);
}

TEST(DocumentExport, RunsOffTheGuiThreadBeginsASecondExportAndCancels)
{
    DocumentExportService service;
    QString big;
    // The 4000 chapters give the ePUB export a good deal of work, so the second export and the
    // cancel are asked for while it is still under way.
    for (int i = 0; i < 4000; ++i)
        big += QStringLiteral("Chapter %1\nWords and more words in a paragraph of the story.\n").arg(i);
    const WritingDocument document = sample(QStringLiteral("Big"), big);

    // A second export asked for while one runs begins too; both write their files.
    auto running = service.exportDocument(document, DocumentExportFormat::epub);
    // The task has not been awaited yet. The export counts as running from the call itself, not
    // from the moment someone waits for its result.
    EXPECT_TRUE(service.isExporting());
    const auto second = test::awaitResult(service.exportDocument(document, DocumentExportFormat::html));
    ASSERT_TRUE(second) << qPrintable(second.error().description());
    EXPECT_TRUE(QFileInfo(*second).size() > 0);
    // The task is moved into the wait because it can be awaited only by its one holder. The first
    // export must still succeed after the second has finished.
    const auto earlier = test::awaitResult(std::move(running));
    ASSERT_TRUE(earlier);
    EXPECT_TRUE(QFileInfo(*earlier).size() > 0);

    auto first = service.exportDocument(document, DocumentExportFormat::epub);
    service.cancel();
    // Cancelling does not drop the task: it still has to be awaited, and it ends with an error
    // marked as a cancellation, which callers can tell from a real failure.
    const auto result = test::awaitResult(std::move(first));
    ASSERT_FALSE(result);
    EXPECT_TRUE(result.error().isCancellation());
    EXPECT_FALSE(service.isExporting());

    // Edits made after the export started do not reach the file.
    WritingDocument edited = sample(QStringLiteral("Snap"), QStringLiteral("before"));
    auto task = service.exportDocument(edited, DocumentExportFormat::rtf);
    // The content is replaced between the start and the wait. The export must work from the
    // document as it was at the call, so the file has to say "before".
    edited.content = AttributedString(QStringLiteral("after"));
    const auto written = test::awaitResult(std::move(task));
    ASSERT_TRUE(written);
    const auto back = RtfReader::read(readAll(*written));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->string(), QStringLiteral("before"));
}

TEST(DocumentExport, RtfAndDocxReadBackInLibreOfficeAndPandoc)
{
    DocumentExportService service;
    const QString text = QStringLiteral("First line with accents: café, naïve.\nSecond & last \"line\".");
    WritingDocument document = sample(QStringLiteral("Read Back"), text);
    // A colour that only follows the dark appearance is not written as text colour.
    const QColor themeText = QGuiApplication::palette().color(QPalette::Text);
    QPalette dark = QGuiApplication::palette();
    dark.setColor(QPalette::Text, Qt::white);
    dark.setColor(QPalette::WindowText, Qt::white);
    QGuiApplication::setPalette(dark);
    // The first five characters get an explicit white, the same colour the palette now uses for
    // text. Both exports have to run while this palette is set, since it is the match between the
    // two that makes the colour a theme colour.
    document.content.modifyAttributes({0, 5}, [](TextAttributes& a) { a.foregroundColor = QColor(Qt::white); });
    const auto rtf = runExport(service, document, DocumentExportFormat::rtf);
    const auto docx = runExport(service, document, DocumentExportFormat::docx);
    QPalette restored = dark;
    restored.setColor(QPalette::Text, themeText);
    QGuiApplication::setPalette(restored);
    ASSERT_TRUE(rtf);
    ASSERT_TRUE(docx);
    // This is how white would stand in an RTF colour table. On a white page the word "First" would
    // be invisible.
    EXPECT_FALSE(readAll(*rtf).contains("\\red255\\green255\\blue255"));

    const auto office = test::libreOfficeText(*rtf);
    ASSERT_TRUE(office);
    // Readers differ in how they break lines and space paragraphs, so only the words and their
    // order are compared.
    EXPECT_EQ(test::collapsedWhitespace(*office), test::collapsedWhitespace(text));
    const auto pandoc = test::pandocPlainText(*docx, QStringLiteral("docx"));
    ASSERT_TRUE(pandoc);
    EXPECT_EQ(test::collapsedWhitespace(*pandoc).replace(QStringLiteral("“"), QStringLiteral("\"")).replace(QStringLiteral("”"), QStringLiteral("\"")),
              test::collapsedWhitespace(text));
}

TEST(ExportStatusCenterTest, LifecycleCancellationAndTimedDismissal)
{
    // Time moves only when the test advances this clock, so the dismissal checks fall at exact
    // moments and need no waiting.
    test::ManualClock clock;
    ExportStatusCenter center(nullptr, clock);
    const auto dismissDelay = 1000ms;
    center.setDismissDelay(int(dismissDelay.count()));
    int cancels = 0;
    // This export is begun as one that cannot be cancelled. The cancel request must neither change
    // the phase nor reach the callback, even though a callback was given.
    center.beginExport(QStringLiteral("PDF"), ExportStatusCenter::ExportKind::generic, false, [&] { ++cancels; });
    center.cancelCurrentExport();
    EXPECT_EQ(center.status()->phase, ExportStatusCenter::Status::Phase::exporting);
    EXPECT_EQ(cancels, 0);

    int dropped = 0;
    center.beginExport(QStringLiteral("Audio"), ExportStatusCenter::ExportKind::audioNarration, true, [&] { ++dropped; });
    // A second begin replaces the first along with its callback, so the later cancel reaches the
    // new callback and dropped stays at 0.
    center.beginExport(QStringLiteral("Audio"), ExportStatusCenter::ExportKind::audioNarration, true, [&] { ++cancels; });
    center.cancelCurrentExport();
    // The status is already canceling, so a repeated request does nothing: cancels ends at 1, not
    // 2.
    center.cancelCurrentExport();
    EXPECT_EQ(dropped, 0);
    EXPECT_EQ(cancels, 1);
    EXPECT_EQ(center.status(), ExportStatusCenter::Status::canceling(QStringLiteral("Audio")));

    // Revealing goes through the file manager's select-this-file call, with the file itself.
    QString revealed;
    // The handler takes the place of the real file manager and records the path it is asked to
    // show.
    FileManagerReveal::setHandlerForTesting([&](const QString& path) { revealed = path; });
    // Nothing has been completed yet and the status is still canceling, so there is no file to
    // reveal and the handler must not be called.
    center.revealCompletedExportInFileManager();
    EXPECT_TRUE(revealed.isEmpty());
    center.completeExport(QStringLiteral("ePUB"), QStringLiteral("/tmp/a.epub"));
    center.revealCompletedExportInFileManager();
    // The handler captures a local variable by reference, so it has to be removed before this test
    // ends.
    FileManagerReveal::setHandlerForTesting({});
    EXPECT_EQ(revealed, QStringLiteral("/tmp/a.epub"));
    // A completion with no third value and one with an empty string are different statuses and
    // must not compare equal.
    EXPECT_NE(ExportStatusCenter::Status::completed(QStringLiteral("a"), QStringLiteral("/x"), std::nullopt),
              ExportStatusCenter::Status::completed(QStringLiteral("a"), QStringLiteral("/x"), QString()));

    // A later completion restarts the period; a later begin is never cleared by an old period.
    // The first check falls between the first completion's end of period and the second's.
    clock.advance(dismissDelay * 6 / 10);
    center.completeExport(QStringLiteral("ePUB"), QStringLiteral("/tmp/b.epub"));
    // The clock now stands at 1200 ms after the first completion and 600 ms after the second. The
    // first period ended at 1000 ms, so a status that is still there proves the second completion
    // replaced that deadline.
    clock.advance(dismissDelay * 6 / 10);
    EXPECT_TRUE(center.status().has_value());
    // Another 400 ms makes exactly 1000 ms since the second completion, and the status must be
    // gone at that moment, not later.
    clock.advance(dismissDelay * 4 / 10);
    EXPECT_FALSE(center.status().has_value());
    center.completeExport(QStringLiteral("ePUB"), QStringLiteral("/tmp/b.epub"));
    clock.advance(80ms);
    // The new export begins 80 ms into the completion's 1000 ms. The clock then moves on 1200 ms,
    // to 1280 ms after that completion, and the exporting status must still be there.
    center.beginExport(QStringLiteral("HTML"), ExportStatusCenter::ExportKind::generic, false);
    // Past the end of the completion's period, which must clear nothing.
    clock.advance(dismissDelay * 12 / 10);
    ASSERT_TRUE(center.status().has_value());
    EXPECT_EQ(center.status()->phase, ExportStatusCenter::Status::Phase::exporting);
    // Clearing works at once and in any phase, here while an export is still shown as running.
    center.clear();
    EXPECT_FALSE(center.status().has_value());
}

TEST(ExportFileInstallerTest, CopiesReplacesAndRefuses)
{
    using Kind = ExportFileInstaller::InstallError::Kind;
    QTemporaryDir dir;
    const auto path = [&](const char* name) { return dir.filePath(QString::fromUtf8(name)); };
    ExportFileInstaller installer;

    ASSERT_TRUE(writeText(path("same.txt"), "keep"));
    // The destination is the source spelt differently, and the folder x does not exist, so the
    // path has to be tidied as text before the two are compared. Installing a file onto itself
    // must succeed and leave it as it is, not remove it as a moved source.
    ASSERT_TRUE(installer.install(path("same.txt"), dir.path() + QStringLiteral("/./x/../same.txt")));
    EXPECT_EQ(readAll(path("same.txt")), "keep");

    QDir(dir.path()).mkdir(QStringLiteral("folder"));
    auto refused = installer.install(path("folder"), path("out.txt"));
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().description(), QStringLiteral("The completed export could not be read as a file."));
    // A source that does not exist is refused too, just like a source that is a folder.
    EXPECT_FALSE(installer.install(path("missing.txt"), path("out.txt")));

    ASSERT_TRUE(writeText(path("new.txt"), "fresh"));
    refused = installer.install(path("new.txt"), path("folder"));
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().kind, Kind::destinationIsDirectory);
    EXPECT_EQ(refused.error().description(), QStringLiteral("The selected export destination is a folder."));
    // A refused install leaves the source where it was, so the author can choose another
    // destination and try again. The next install does just that with the same file.
    EXPECT_TRUE(QFileInfo::exists(path("new.txt")));

    ASSERT_TRUE(installer.install(path("new.txt"), path("copied.txt")));
    EXPECT_EQ(readAll(path("copied.txt")), "fresh");
    EXPECT_FALSE(QFileInfo::exists(path("new.txt")));

    ASSERT_TRUE(writeText(path("new.txt"), "newer"));
    // The destination exists this time and is replaced without a further question. As with a new
    // destination, the source is gone afterwards.
    ASSERT_TRUE(installer.install(path("new.txt"), path("copied.txt")));
    EXPECT_EQ(readAll(path("copied.txt")), "newer");
    EXPECT_FALSE(QFileInfo::exists(path("new.txt")));

    std::vector<ExportFileInstaller::Operation> asked;
    // This hook is asked before a file operation goes ahead, and an error from it stops the
    // install. It records what it was asked, so the test can see how far the install got.
    ExportFileInstaller failing([&](ExportFileInstaller::Operation op) -> Expected<void, ExportFileInstaller::InstallError> {
        asked.push_back(op);
        return Unexpected(ExportFileInstaller::InstallError{Kind::fileSystem, QStringLiteral("injected")});
    });
    ASSERT_TRUE(writeText(path("src.txt"), "x"));
    refused = failing.install(path("src.txt"), path("dest.txt"));
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().description(), QStringLiteral("injected"));
    // The copy is the first operation asked about, and its failure must end the install: no
    // further operation follows, no destination appears and the source is kept.
    EXPECT_EQ(asked, std::vector{ExportFileInstaller::Operation::copyToDestination});
    EXPECT_FALSE(QFileInfo::exists(path("dest.txt")));
    EXPECT_TRUE(QFileInfo::exists(path("src.txt")));

    // A missing destination folder fails without touching the source.
    EXPECT_FALSE(installer.install(path("src.txt"), path("nowhere/dest.txt")));
    EXPECT_TRUE(QFileInfo::exists(path("src.txt")));
}

// Installing moves the file only: the folder it waited in is left to whoever made it.
TEST(ExportFileInstallerTest, LeavesTheSourceFolderInPlace)
{
    // The process id in the name keeps test programs running at the same time out of each other's
    // folder.
    const QString folder = privateTemporaryRootPath() + QStringLiteral("/Mirefell_InstallerTest_")
                           + QString::number(QCoreApplication::applicationPid());
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(writeText(folder + QStringLiteral("/book.txt"), "words"));
    QTemporaryDir out;
    ASSERT_TRUE(ExportFileInstaller().install(folder + QStringLiteral("/book.txt"), out.filePath(QStringLiteral("book.txt"))));
    EXPECT_EQ(readAll(out.filePath(QStringLiteral("book.txt"))), "words");
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/book.txt")));
    // After the move the folder is empty, but it must still exist; removing it is left to the
    // test, which made it.
    EXPECT_TRUE(QFileInfo(folder).isDir());
    QDir(folder).removeRecursively();
}
