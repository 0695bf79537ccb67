/*
 * Checks the import service from raw bytes plus a path: which kind it detects, what document or
 * error comes back, and which bytes are kept for storage. The table tests use paths as plain
 * strings that need not exist, so contents and name can be varied independently and made to
 * contradict each other. The last two tests lean on the system instead: LibreOffice makes a
 * genuine .doc, and inotify reports whether importing a page opened files in another folder.
 * Errors raised by a reader are expected to come back unchanged.
 */
#include "services/import/DocumentImportService.h"
#include "models/writing/DocumentCodec.h"
#include "platform/text/LegacyWordReader.h"
#include "platform/text/RtfWriter.h"
#include "services/editor/PageBreakFormatter.h"

#include "support/CompoundFiles.h"
#include "support/OutsideReaders.h"
#include "support/TestFolders.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QUrl>

#include <sys/inotify.h>
#include <unistd.h>

#include <gtest/gtest.h>

using namespace mirefell;
using Detected = DocumentImportService::DetectedFileFormat;

// Pins the order of detection: leading bytes win over the name, and the extension decides when the
// bytes say nothing. So a .epub that starts with the ZIP signature is docx, while "PK" plus one
// byte falls back to its .txt name.
TEST(DocumentImportService, DetectsTheKindOfFile)
{
    // The tag starts at offset 600, beyond the 512 bytes that are sniffed, so the .txt name
    // decides and the result is plainText.
    const QByteArray htmlLate = QByteArray(600, 'x') + "<html>";
    // A multi-byte character cut at byte 512 skips the HTML sniffing.
    const QByteArray cutUtf8 = QByteArray(511, 'a') + "\xC3\xA9<html>";
    struct Case {
        const char* name;
        QByteArray data;
        const char* path;
        Detected expected;
    };
    // Both matches ignore case, as the <HTML> and a.TXT rows show. An .rtf name without RTF bytes
    // counts as plain text, so the extension alone never selects the RTF reader here.
    const std::vector<Case> cases = {
        {"zip", "PK\x03\x04rest", "/x/book.epub", Detected::docx},
        {"three bytes of PK", "PK\x03", "/x/a.txt", Detected::plainText},
        {"compound file", "\xD0\xCF\x11\xE0more", "/x/sheet.xls", Detected::doc},
        {"rtf", "{\\rtf1 x}", "/x/a.txt", Detected::rtf},
        {"html mention", "Notes about <HTML> tags", "/x/notes.md", Detected::html},
        {"doctype", "<!DOCTYPE html><p>x", "/x/file", Detected::html},
        {"html after 512 bytes", htmlLate, "/x/notes.txt", Detected::plainText},
        {"cut multi-byte prefix", cutUtf8, "/x/notes.md", Detected::markdown},
        {"markdown extension", "# x", "/x/a.markdown", Detected::markdown},
        {"mkd extension", "# x", "/x/a.mkd", Detected::markdown},
        {"text extension", "x", "/x/a.TXT", Detected::plainText},
        {"source code is text", "int x;", "/x/a.cpp", Detected::plainText},
        {"rtf name, not rtf bytes", "hello", "/x/a.rtf", Detected::plainText},
        {"unknown", "x", "/x/a.rst_unknown_kind", Detected::unrecognized},
        {"empty file", QByteArray(), "/x/empty.txt", Detected::plainText},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DocumentImportService::detectFileFormat(c.data, c.path), c.expected) << c.name;
}

TEST(DocumentImportService, ImportsWithTitlesFormatsAndPageBreaks)
{
    struct Case {
        const char* name;
        QByteArray data;
        const char* path;
        const char* title;
        DocumentFormat format;
    };
    // A title comes from the document when it has a usable one, otherwise from the file name
    // without its extension: the whitespace-only <title> gives "Page". Empty input is a valid,
    // empty document rather than an error. Text of an unrecognized kind is accepted too, and its
    // draft takes the rtf format.
    const std::vector<Case> cases = {
        {"markdown title", "# The Title\n\nText\n<!-- mirefell: page-break -->\nMore", "/a/notes.final.md",
         "The Title", DocumentFormat::markdown},
        {"blank html title", "<html><head><title>  </title></head><body>x\fy</body></html>", "/a/Page.html", "Page",
         DocumentFormat::html},
        {"rtf", RtfWriter::write(AttributedString("one\ftwo")), "/a/Chapter 3.rtf", "Chapter 3", DocumentFormat::rtf},
        {"plain", "one\ftwo", "/a/README", "README", DocumentFormat::plainText},
        {"empty", QByteArray(), "/a/empty.txt", "empty", DocumentFormat::plainText},
        {"unrecognized text", "plain words", "/a/x.unknownkind", "x", DocumentFormat::rtf},
    };
    for (const Case& c : cases) {
        const auto document = DocumentImportService::importDocument(c.data, c.path);
        // The streamed message is evaluated only when the assertion fails, so error() is not
        // called on a result that holds a document.
        ASSERT_TRUE(document.hasValue()) << c.name << ": " << document.error().message.toStdString();
        EXPECT_EQ(document->title, c.title) << c.name;
        EXPECT_EQ(document->originalFormat, c.format) << c.name;
        EXPECT_FALSE(document->wasImportedFromDocX) << c.name;
        EXPECT_FALSE(document->needsInitialSave) << c.name;
        EXPECT_FALSE(document->originalFileBookmark || document->originalFileURL) << c.name;
        // Every form feed arrives as a tagged manual page break.
        for (const TextRange& r : PageBreakFormatter::markerRanges(document->content))
            EXPECT_EQ(document->content.attributes(r.location).value(PageBreakFormatter::markerAttributeKey),
                      QVariant(PageBreakFormatter::markerAttributeValue)) << c.name;
    }
    // The marker loop above also passes when a text has no markers, so this separate import
    // requires exactly one for the one page-break comment.
    const auto markdown = DocumentImportService::importDocument("# T\n\na\n<!-- mirefell: page-break -->\nb", "/a/x.md");
    EXPECT_EQ(PageBreakFormatter::markerRanges(markdown->content).size(), 1u);

    // A DOCX package through the DOCX reader; its errors reach the author as the reader words them.
    const auto docx = DocumentImportService::importDocument(
        test::readFile(QStringLiteral(MIREFELL_FIXTURES_DIR "/docx/lists-links.docx")), "/a/Harbour Notes.docx");
    ASSERT_TRUE(docx.hasValue()) << docx.error().message.toStdString();
    EXPECT_EQ(docx->title, "Harbour Notes");
    EXPECT_EQ(docx->originalFormat, DocumentFormat::docx);
    EXPECT_TRUE(docx->wasImportedFromDocX);
    EXPECT_FALSE(docx->needsInitialSave);
    EXPECT_TRUE(docx->content.string().startsWith("Chapter One\n"));
    // Four signature bytes are enough to choose the DOCX reader, and its failure is final: there
    // is no second attempt as plain text. The space after \x04 matters, because a hex escape would
    // otherwise swallow the "da" of "damaged".
    EXPECT_EQ(DocumentImportService::importDocument("PK\x03\x04 damaged", "/a/x.docx").error().message,
              "The file is not a valid DOCX document.");

    // Reader errors pass through unchanged.
    const auto broken = DocumentImportService::importDocument("{\\rtf1 {never closed", "/a/x.rtf");
    ASSERT_FALSE(broken.hasValue());
    EXPECT_EQ(broken.error().domain, "RTF");
    // The .md name selects a text format, so the failure comes from decoding: 0xFF never occurs in
    // UTF-8, and 0x81 has no character assigned in Windows-1252.
    const auto undecodable = DocumentImportService::importDocument("\x81\xFF\x81", "/a/x.md");
    ASSERT_FALSE(undecodable.hasValue());
    EXPECT_EQ(undecodable.error().message, "Could not decode the text file using a supported text encoding.");
}

// What the library stores of an import reads back, in the draft's format, as the text the
// import showed.
TEST(DocumentImportService, WhatIsStoredReadsBackAsItWasShown)
{
    struct Case {
        const char* name;
        QByteArray data;
        const char* path;
    };
    // Several names contradict their contents on purpose. The stored bytes and the draft's format
    // must agree with each other, whatever the extension claimed.
    const std::vector<Case> cases = {
        {"text named .doc", "The heron waited.\nThe tide came in.\n", "/a/note.doc"},
        {"text named .docx, with a page break", "One\n<!-- mirefell: page-break -->\nTwo", "/a/broken.docx"},
        {"windows-1252 text of no known kind", "Caf\xE9 by the d\xFCke", "/a/x.unknownkind"},
        {"rtf behind another name", RtfWriter::write(AttributedString("Rich words")), "/a/x.unknownkind"},
        {"plain text", "Plain words\n", "/a/x.txt"},
        {"markdown", "Some *marked* words", "/a/x.md"},
        {"html", "<html><body><p>Web words</p></body></html>", "/a/x.html"},
        {"rtf", RtfWriter::write(AttributedString("Rtf words")), "/a/x.rtf"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto imported = DocumentImportService::importFile(c.data, c.path);
        ASSERT_TRUE(imported.hasValue()) << imported.error().message.toStdString();
        // Decodes with the format recorded in the draft, not the one the path suggests, since that
        // is all a later reader has to go by.
        const auto back = documentcodec::readText(imported->storedData, imported->document.originalFormat);
        ASSERT_TRUE(back.hasValue()) << back.error().message.toStdString();
        EXPECT_EQ(back->string(), imported->document.content.string());
        // Without this, an import that lost all its text would pass, because two empty strings
        // compare equal.
        EXPECT_FALSE(imported->document.content.string().isEmpty());
    }
    // Bytes that are neither RTF nor text are refused in plain words.
    const auto binary = DocumentImportService::importFile("\x81\xFF\x90\x9D\x8D", "/a/x.doc");
    ASSERT_FALSE(binary.hasValue());
    EXPECT_EQ(binary.error(), DocumentImportService::unrecognizedKindError());
}

// The first four bytes settle the kind as doc, so these rows must fail in the Word reader and not
// surface as pages of noise recovered as text.
TEST(DocumentImportService, AFileThatOnlyBeginsLikeAWordDocumentFailsToImport)
{
    // The fixed seed yields the same noise on each run, so a failing row can be reproduced.
    QRandomGenerator noiseSource(73);
    QByteArray noise(1497, '\0');
    for (char& byte : noise)
        byte = char(noiseSource.bounded(256));
    const QByteArray signature("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    QByteArray leavesTheFile = test::compoundFile(QStringLiteral("WordDocument"), test::wordStream(noise));
    leavesTheFile.chop(2048); // the stream's chain runs past the end
    struct Case {
        const char* name;
        QByteArray data;
    };
    // The rows get further into the format one by one: signature, full header, container, stream
    // name, and finally a marked stream whose data is cut short. left(512) keeps just the compound
    // file's header.
    const Case cases[] = {
        {"the signature, then noise", signature + noise},
        {"the first four bytes, then noise", signature.left(4) + noise},
        {"a header that is right, then noise", test::compoundFile(QStringLiteral("WordDocument"), {}).left(512) + noise},
        {"a compound file of another kind", test::compoundFile(QStringLiteral("Workbook"), noise)},
        {"a stream without Word's mark", test::compoundFile(QStringLiteral("WordDocument"), noise)},
        {"a stream that leaves the file", leavesTheFile},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DocumentImportService::detectFileFormat(c.data, "/a/Manuscript.doc"), Detected::doc);
        const auto imported = DocumentImportService::importDocument(c.data, "/a/Manuscript.doc");
        // The excerpt is cut to 80 characters so that a failure does not flood the log with noise.
        ASSERT_FALSE(imported.hasValue()) << imported->content.length() << " characters: "
                                          << imported->content.string().left(80).toStdString();
        EXPECT_EQ(imported.error(), LegacyWordReader::notAWordDocumentError());
        // The comparison above would still pass if the reader's wording changed; the literal text
        // fixes what the author gets to read.
        EXPECT_EQ(imported.error().message.toStdString(),
                  "This file is not a Word 97-2003 (.doc) document, or it is damaged: it holds no Word text to import.");
    }

    // A Word file as LibreOffice writes one still imports, with its words.
    QTemporaryDir dir;
    const QString rtf = dir.filePath("source.rtf");
    // Long enough that the text recovery finds it too, should LibreOffice not answer in time.
    test::writeFile(rtf, RtfWriter::write(AttributedString(
                             "The lighthouse keeper counted the ships.\nThe fog came down over the harbour before dawn.")));
    // LibreOffice names its output after the input, so source.rtf becomes source.doc in the same
    // folder.
    ASSERT_TRUE(test::runLibreOffice({"--convert-to", "doc:MS Word 97", "--outdir", dir.path(), rtf},
                                     dir.filePath("source.doc")));
    const QByteArray doc = test::readFile(dir.filePath("source.doc"));
    EXPECT_TRUE(LegacyWordReader::holdsWordDocument(doc));
    const auto real = DocumentImportService::importDocument(doc, "/a/Lighthouse.doc");
    ASSERT_TRUE(real.hasValue()) << real.error().message.toStdString();
    EXPECT_TRUE(real->content.string().contains("The lighthouse keeper counted the ships."));
    EXPECT_EQ(real->originalFormat, DocumentFormat::doc);
}

namespace {

// Opens of files in `folder` seen by inotify while it lives.
class FolderOpenWatch {
public:
    // IN_NONBLOCK lets touched() end once the queue is empty, where a blocking read would hang the
    // test.
    explicit FolderOpenWatch(const QString& folder)
        : m_fd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        if (m_fd >= 0)
            inotify_add_watch(m_fd, QFile::encodeName(folder).constData(), IN_OPEN | IN_ACCESS);
    }
    // Closing the descriptor also drops the watch that belongs to it.
    ~FolderOpenWatch()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    bool watching() const { return m_fd >= 0; }
    // The names of the files opened or read since the last call.
    QStringList touched()
    {
        QStringList names;
        // Events are read in place through a cast pointer, so the buffer needs the alignment of
        // inotify_event.
        alignas(inotify_event) char buffer[8192];
        for (;;) {
            // One read may return several events. The loop goes on until nothing is queued, when
            // the non-blocking read returns -1.
            const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
            if (n <= 0)
                break;
            for (char* p = buffer; p < buffer + n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(p);
                // An event on the folder itself carries no name and adds an empty string, so even
                // listing the folder makes the result non-empty. A file that is opened and then
                // read can appear more than once.
                names << QString::fromUtf8(event->len ? event->name : "");
                // Records vary in size, because len counts the name with its padding. For
                // "secret.css", 10 characters and a terminator are padded to 16, so the step is 16
                // + 16 = 32 bytes.
                p += sizeof(inotify_event) + event->len;
            }
        }
        return names;
    }

private:
    // Negative when inotify could not be started; the constructor and destructor then leave it
    // alone.
    int m_fd;
};

} // namespace

TEST(DocumentImportService, HtmlImportReadsNoOtherLocalFile)
{
    // Files the page names by absolute path, file URL and a path relative to the working folder
    // (where Qt's own loader looks), as pictures and as style sheets.
    QTemporaryDir root;
    // The page lives in "book" and the files it names in "private", so reading the page itself
    // causes no event in the watched folder.
    ASSERT_TRUE(QDir(root.path()).mkpath(QStringLiteral("private")));
    ASSERT_TRUE(QDir(root.path()).mkpath(QStringLiteral("book")));
    const QString secrets = root.filePath(QStringLiteral("private"));
    // A real, loadable picture, so that a loader following the reference would find and open it.
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(secrets + QStringLiteral("/secret.png")));
    ASSERT_TRUE(test::writeFile(secrets + QStringLiteral("/secret.css"), "p { color: red; }"));
    const QByteArray absolute = QFile::encodeName(secrets);
    const QByteArray url = QUrl::fromLocalFile(secrets).toEncoded();
    const QByteArray html = "<html><head><link rel=\"stylesheet\" type=\"text/css\" href=\"" + absolute
        + "/secret.css\"><style>@import url(\"" + url + "/secret.css\");</style></head><body>"
        + "<p>Before <img src=\"" + absolute + "/secret.png\"> <img src=\"" + url + "/secret.png\">"
        + " <img src=\"secret.png\"> <img width=\"4\" height=\"4\" src=\"../private/secret.png\"> after</p></body></html>";
    const QString page = root.filePath(QStringLiteral("book/page.html"));
    ASSERT_TRUE(test::writeFile(page, html));

    // The working folder belongs to the whole process, so it is remembered here and put back
    // before the results are checked.
    const QString working = QDir::currentPath();
    QDir::setCurrent(secrets);
    // Created after the picture and style sheet are written, otherwise their own creation would be
    // reported as touches.
    FolderOpenWatch watch(secrets);
    ASSERT_TRUE(watch.watching());
    const auto document = DocumentImportService::importDocument(test::readFile(page), page);
    const QStringList touched = watch.touched();
    QDir::setCurrent(working);

    ASSERT_TRUE(document.hasValue());
    // The words on both sides of the pictures show that the page was really parsed, which gives
    // the empty list below its meaning.
    EXPECT_TRUE(document->content.string().contains(QStringLiteral("Before")));
    EXPECT_TRUE(document->content.string().contains(QStringLiteral("after")));
    EXPECT_TRUE(touched.isEmpty()) << touched.join(u' ').toStdString();
}
