/*
 * Feeds small samples to WritingDocument::read and checks the format, text, title and import flags
 * that come back, then goes the other way through serializeContent and fileContents. Page breaks
 * link the two directions: a form feed in memory stands for a marker line in a plain text file.
 * The remaining tests cover the normalised text behind the context fingerprint, the preview, and
 * the mapping between formats, raw names and file extensions. Each test builds its own documents,
 * so they can run in any order.
 */
#include "models/writing/WritingDocument.h"
#include "platform/text/ContentType.h"
#include "platform/text/RtfWriter.h"

#include <gtest/gtest.h>

using namespace mirefell;

TEST(WritingDocument, ReadsEachFormatWithItsOwnReader)
{
    AttributedString rich("Bold start");
    // The range starts at 0 and is 4 long, so only "Bold" is bold. After the table, a separate
    // check on the first character shows that attributes survive the read, not just the
    // characters.
    rich.modifyAttributes({0, 4}, [](TextAttributes& a) { a.font = TextFont{"Serif", 12, true, false}; });
    const QByteArray rtf = RtfWriter::write(rich);
    struct Case {
        const char* name;
        QByteArray data;
        QString type;
        DocumentFormat format;
        QString text;
        QString title;
        // Expected for two flags at once, wasImportedFromDocX and needsInitialSave. In this table
        // only the row with the doc type sets them, although its bytes are RTF.
        bool fromWord;
    };
    // The title comes from the Markdown heading or the HTML title element, and is "Untitled" where
    // there is none or where the front matter leaves it blank. A text type without a reader of its
    // own falls back to plain text, and the general data type to RTF.
    const std::vector<Case> cases = {
        // RTF is text too, but reads as RTF, not as the characters of its source.
        {"rtf", rtf, contentTypes::rtf, DocumentFormat::rtf, "Bold start", "Untitled", false},
        {"rtf saved as .doc", rtf, contentTypes::doc, DocumentFormat::doc, "Bold start", "Untitled", true},
        {"markdown", "# Heading\n\nBody", contentTypes::markdown, DocumentFormat::markdown, "Heading\nBody", "Heading", false},
        {"markdown blank title", "---\ntitle:   \n---\nBody", contentTypes::markdown, DocumentFormat::markdown, "Body", "Untitled", false},
        {"html", "<html><head><title>Web</title></head><body><p>Hi</p></body></html>", contentTypes::html,
         DocumentFormat::html, "Hi", "Web", false},
        {"plain text", "line\r\nnext", contentTypes::plainText, DocumentFormat::plainText, "line\nnext", "Untitled", false},
        {"generic text", "csv,data", QStringLiteral("public.comma-separated-values-text"), DocumentFormat::plainText,
         "csv,data", "Untitled", false},
        {"anything else as rtf", rtf, contentTypes::data, DocumentFormat::rtf, "Bold start", "Untitled", false},
    };
    for (const Case& c : cases) {
        const auto document = WritingDocument::read({c.data, c.type});
        // The message after the assertion is evaluated only when it fails, so error() is not
        // called on a successful result. The name tells which row failed.
        ASSERT_TRUE(document.hasValue()) << c.name << ": " << document.error().message.toStdString();
        EXPECT_EQ(document->originalFormat, c.format) << c.name;
        EXPECT_EQ(document->content.string(), c.text) << c.name;
        EXPECT_EQ(document->title, c.title) << c.name;
        EXPECT_EQ(document->wasImportedFromDocX, c.fromWord) << c.name;
        EXPECT_EQ(document->needsInitialSave, c.fromWord) << c.name;
    }
    EXPECT_TRUE(WritingDocument::read({rtf, contentTypes::rtf})->content.attributes(0).font->bold);

    // Absent contents are an error of their own and not an empty document.
    const auto noContents = WritingDocument::read({std::nullopt, contentTypes::rtf});
    ASSERT_FALSE(noContents.hasValue());
    EXPECT_EQ(noContents.error().code, FormatError::fileReadCorruptFileCode);
    // The group is never closed. The error keeps the RTF reader's domain, so damaged RTF is
    // reported and not taken in as plain text.
    const auto badRtf = WritingDocument::read({"{\\rtf1 cut", contentTypes::rtf});
    ASSERT_FALSE(badRtf.hasValue());
    EXPECT_EQ(badRtf.error().domain, "RTF");
}

TEST(WritingDocument, SerialisesInItsFormatAndDocAsRtfUnderAnRtfName)
{
    // Each form feed is written as a line feed, the marker and another line feed, so the marker
    // gets a line to itself even when the break stood in the middle of a line.
    WritingDocument document(AttributedString("one\ftwo\fthree"), "T");
    document.originalFormat = DocumentFormat::plainText;
    EXPECT_EQ(*document.serializeContent(),
              "one\n<!-- mirefell: page-break -->\ntwo\n<!-- mirefell: page-break -->\nthree");

    document.originalFormat = DocumentFormat::doc;
    const auto bytes = document.fileContents();
    ASSERT_TRUE(bytes.hasValue());
    EXPECT_TRUE(bytes->startsWith("{\\rtf1"));
    // The format the document came from and the format it is saved in differ here: doc is written
    // as RTF, so the file name must take its extension from savedFormat().
    EXPECT_EQ(document.savedFormat(), DocumentFormat::rtf);
    EXPECT_EQ(fileExtension(document.savedFormat()), "rtf");

    // A given text replaces the content for this write only.
    document.originalFormat = DocumentFormat::markdown;
    // The asterisks are plain characters of the text, so they are escaped; otherwise the next read
    // would take them for emphasis.
    EXPECT_EQ(*document.serializeContent(AttributedString("*x*")), "\\*x\\*");

    const WritingDocument fresh;
    EXPECT_EQ(fresh.title, "Untitled");
    EXPECT_EQ(fresh.originalFormat, DocumentFormat::rtf);
    EXPECT_TRUE(fresh.content.isEmpty());
    WritingDocument same = fresh;
    // Equality follows the document's identity and not its text: a copy stays equal after its
    // content changes, while two new documents with the same default values are different.
    same.content = AttributedString("different");
    EXPECT_TRUE(same == fresh);
    EXPECT_FALSE(WritingDocument() == fresh);
    const WritingDocument titled(QStringLiteral("Harbor"));
    EXPECT_EQ(titled.title, "Harbor");
    EXPECT_TRUE(titled.content.isEmpty());
}

TEST(WritingDocument, PlainTextPageBreaksComeBackAsBreaksWhenTheFileIsReadAgain)
{
    // What a save writes, read back: every marker line is a break again, never words of the text.
    for (const char* text : {"one\ftwo", "\fstarts and ends with breaks\f", "two\f\fin a row", "no break"}) {
        WritingDocument saved(AttributedString(QString::fromUtf8(text)), "T");
        saved.originalFormat = DocumentFormat::plainText;
        const auto bytes = saved.fileContents();
        ASSERT_TRUE(bytes.hasValue());
        // Reading must take away the line ends that saving put around the marker, or the text
        // would gain line feeds with every save. Breaks at the very start, at the very end and
        // side by side are the cases where this is easiest to get wrong.
        const auto reread = WritingDocument::read({*bytes, contentTypes::plainText});
        ASSERT_TRUE(reread.hasValue()) << text;
        EXPECT_EQ(reread->content.string(), QString::fromUtf8(text)) << text;
    }
    // The marker as a line of its own is a break wherever it stands, with Windows line ends
    // too; inside a line, or spelt otherwise, it is the author's text.
    const struct {
        const char* file;
        const char* text;
    } cases[] = {
        {"<!-- mirefell: page-break -->\r\nafter", "\fafter"},
        {"before\r\n<!-- mirefell: page-break -->", "before\f"},
        {"a <!-- mirefell: page-break --> b", "a <!-- mirefell: page-break --> b"},
        {"a\n<!-- Mirefell: page-break -->\nb", "a\n<!-- Mirefell: page-break -->\nb"},
    };
    for (const auto& c : cases) {
        const auto read = WritingDocument::read({QByteArray(c.file), contentTypes::plainText});
        ASSERT_TRUE(read.hasValue()) << c.file;
        EXPECT_EQ(read->content.string(), QString::fromUtf8(c.text)) << c.file;
    }
}

TEST(WritingDocument, AIContextFingerprintPreviewAndTransferText)
{
    const auto fp = [](const char* s) { return WritingDocument::aiContextFingerprint(QString::fromUtf8(s)); };
    // Text without any content has an empty fingerprint, not the hash of an empty string, so
    // "nothing there" can be told by isEmpty().
    EXPECT_EQ(fp(""), "");
    EXPECT_EQ(fp(" \n\t\r\n "), "");
    EXPECT_EQ(fp("a\r\nb").size(), 64);
    EXPECT_EQ(fp("a\r\nb"), fp("a\nb"));
    EXPECT_EQ(fp("a\rb"), fp("a\nb"));
    EXPECT_EQ(fp("a  \t b"), fp("a b"));
    // The literal is split because a hex escape takes in every hex digit that follows: written as
    // one piece, the "b" would become part of the escape.
    EXPECT_EQ(fp("a\xC2\xA0" "b"), fp("a b"));
    EXPECT_EQ(fp("a\n\n\n\nb"), fp("a\n\nb"));
    // A single line feed and a blank line remain different; only runs of three or more line feeds
    // are cut down to two.
    EXPECT_NE(fp("a\nb"), fp("a\n\nb"));
    EXPECT_EQ(fp("  x  "), fp("x"));
    // A fixed digest, because the comparisons above would still hold if the hash itself were
    // replaced by another of the same length.
    EXPECT_EQ(fp("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");

    // The steps apply in order: line breaks first, then blanks, then runs of line feeds, so a
    // blank between line feeds keeps them apart; only U+0020, tab and U+00A0 are collapsed.
    const struct {
        // In "a\r\r\nb" the pair becomes one line feed and the lone return another, which gives
        // two. Trimming the ends removes more kinds of blank than collapsing does: the em space
        // goes at the start of the text but stays doubled inside it. Two blanks become one even
        // when a combining accent follows them.
        const char* in;
        const char* out;
    } cases[] = {
        {"a\r\r\nb", "a\n\nb"},
        {"a\n\r\r\rb", "a\n\nb"},
        {"a\n \n\n\nb", "a\n \n\nb"},
        {"a \t\xC2\xA0 \n\n\n\n\t b", "a \n\n b"},
        {"a\xE2\x80\x83\xE2\x80\x83" "b", "a\xE2\x80\x83\xE2\x80\x83" "b"},
        {"\xE2\x80\x83 a\vb \r\n", "a\vb"},
        {"e\xCC\x81  \xCC\x81", "e\xCC\x81 \xCC\x81"},
        {"\r", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WritingDocument::normalizedAIContextText(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;

    const WritingDocument document(AttributedString("Hello world"), "T");
    // The limit counts characters from the start. Zero and negative limits give an empty preview,
    // and a limit beyond the end gives the whole text.
    EXPECT_EQ(document.aiContextPreview(5), "Hello");
    EXPECT_EQ(document.aiContextPreview(0), "");
    EXPECT_EQ(document.aiContextPreview(-3), "");
    EXPECT_EQ(document.aiContextPreview(500), "Hello world");
    EXPECT_EQ(document.aiChatContextTransferText(), "Hello world");
    EXPECT_EQ(WritingDocument().aiContextPreview(), "");
}

TEST(DocumentFormat, RawValuesExtensionsAndStoredFileNames)
{
    struct Case {
        DocumentFormat format;
        const char* raw;
        const char* extension;
    };
    for (const Case& c : std::vector<Case>{{DocumentFormat::docx, "docx", "docx"},
                                          {DocumentFormat::doc, "doc", "doc"},
                                          {DocumentFormat::rtf, "rtf", "rtf"},
                                          {DocumentFormat::html, "html", "html"},
                                          {DocumentFormat::markdown, "markdown", "md"},
                                          {DocumentFormat::plainText, "plainText", "txt"}}) {
        EXPECT_EQ(toRaw(c.format), c.raw);
        EXPECT_EQ(fromRaw(c.raw), c.format);
        EXPECT_EQ(fileExtension(c.format), c.extension);
    }
    // Raw names must match exactly, and an unknown one gives no value. The lookup by extension
    // below is more lenient: it ignores case, knows other spellings and falls back to RTF.
    EXPECT_FALSE(fromRaw("Markdown"));
    EXPECT_EQ(documentFormatForFileExtension("HTM"), DocumentFormat::html);
    EXPECT_EQ(documentFormatForFileExtension("PlainTextDocument"), DocumentFormat::plainText);
    EXPECT_EQ(documentFormatForFileExtension("odt"), DocumentFormat::rtf);
}
