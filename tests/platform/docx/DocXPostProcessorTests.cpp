// The three post-processors of a written DOCX package: paragraph spacing and page breaks from
// the source, images embedded at their placeholders, and the submission running header.

#include "platform/docx/DocXAttachmentPostProcessor.h"
#include "platform/docx/DocXParagraphSpacingPostProcessor.h"
#include "platform/docx/DocXReader.h"
#include "platform/docx/DocXSubmissionPostProcessor.h"
#include "platform/docx/DocXWriter.h"
#include "platform/docx/ZipPackage.h"
#include "platform/text/TextAttributeKeys.h"
#include "support/DocXPackages.h"

#include <QRegularExpression>

#include <QBuffer>
#include <QImage>
#include <gtest/gtest.h>

using namespace mirefell;
using Spacing = DocXParagraphSpacingPostProcessor::Spacing;

namespace {

// Unpacks a package into a map from entry path to content. A package that cannot be opened gives
// an empty map, so a missing part shows up in the tests as empty text or a failed lookup.
std::map<QString, QByteArray> entries(const QByteArray& package)
{
    std::map<QString, QByteArray> out;
    auto reader = ZipReader::open(package);
    if (!reader)
        return out;
    for (qint64 i = 0; i < reader->entryCount(); ++i) {
        const auto e = reader->entryAt(i);
        QByteArray bytes;
        // The callback appends rather than assigns, so an entry delivered in several pieces still
        // ends up whole.
        reader->extract(*e, 16384, [&](const char* c, qint64 n) { bytes.append(c, n); return true; });
        out[e->path] = bytes;
    }
    return out;
}

// Hands out the attachments in order, one to each U+FFFC character of the text. It stops when
// either side runs out: surplus placeholders stay bare, which the mismatch check below depends on,
// and surplus attachments are dropped.
AttributedString withImages(const QString& text, const std::vector<TextAttachment>& attachments)
{
    AttributedString s(text);
    size_t next = 0;
    for (int i = 0; i < s.length() && next < attachments.size(); ++i) {
        if (text.at(i) == QChar::ObjectReplacementCharacter) {
            TextAttributes a;
            a.attachment = attachments[next++];
            s.setAttributes({i, 1}, a);
        }
    }
    return s;
}

// Builds an attachment around a generated PNG. Left at their defaults, the display size is an
// invalid QSizeF and the name is null, so the code under test has to derive both itself.
TextAttachment png(int w, int h, QSizeF size = {}, QString name = {})
{
    return TextAttachment{test::pngImage(w, h), "png", size, name};
}

} // namespace

TEST(DocXParagraphSpacing, TurnsParagraphStylesIntoSpacingElements)
{
    // Starts from a default style, lets the setter change it and returns the resulting element.
    // The word "none" stands for a style that yields no element at all. The font size matters only
    // where line spacing is given in points.
    const auto spacing = [](auto set, double font = 12) {
        ParagraphStyle s;
        set(s);
        return DocXParagraphSpacingPostProcessor::spacing(s, font).elementXML().value_or("none");
    };
    // Distances are in twentieths of a point, so 6 pt gives 120 and 12 pt gives 240. A line height
    // multiple counts in 240ths of a line, so 2 gives 480 with the "auto" rule.
    EXPECT_EQ(spacing([](auto& s) { s.paragraphSpacingBefore = 6; s.paragraphSpacing = 12; s.lineHeightMultiple = 2; }),
              "<w:spacing w:before=\"120\" w:after=\"240\" w:line=\"480\" w:lineRule=\"auto\"/>");
    // A minimum and maximum only 0.005 pt apart count as equal, which makes the height exact: 14 *
    // 20 = 280. Further down, 14 and 15 are truly different, so only the minimum survives, as
    // "atLeast".
    EXPECT_EQ(spacing([](auto& s) { s.minimumLineHeight = 14; s.maximumLineHeight = 14.005; }),
              "<w:spacing w:line=\"280\" w:lineRule=\"exact\"/>");
    EXPECT_EQ(spacing([](auto& s) { s.minimumLineHeight = 14; }), "<w:spacing w:line=\"280\" w:lineRule=\"atLeast\"/>");
    EXPECT_EQ(spacing([](auto& s) { s.maximumLineHeight = 14; }), "<w:spacing w:line=\"280\" w:lineRule=\"exact\"/>");
    EXPECT_EQ(spacing([](auto& s) { s.minimumLineHeight = 14; s.maximumLineHeight = 15; }),
              "<w:spacing w:line=\"280\" w:lineRule=\"atLeast\"/>");
    // Extra spacing in points is turned into a share of the font size: (12 + 6) / 12 = 1.5 lines,
    // and 1.5 * 240 = 360.
    EXPECT_EQ(spacing([](auto& s) { s.lineSpacing = 6; }), "<w:spacing w:line=\"360\" w:lineRule=\"auto\"/>");
    // The font size is raised to at least 1 before dividing: (1 + 6) / 1 * 240 = 1680. Dividing by
    // 0.5 itself would give 3120.
    EXPECT_EQ(spacing([](auto& s) { s.lineSpacing = 6; }, 0.5), "<w:spacing w:line=\"1680\" w:lineRule=\"auto\"/>");
    // 0.025 pt is half a twentieth of a point, and the half rounds up to 1 instead of vanishing.
    EXPECT_EQ(spacing([](auto& s) { s.paragraphSpacingBefore = 0.025; }), "<w:spacing w:before=\"1\"/>");
    EXPECT_EQ(spacing([](auto&) {}), "none");
}

TEST(DocXParagraphSpacing, EditsParagraphElementsAsText)
{
    Spacing both;
    both.afterTwips = 240;
    both.pageBreakBefore = true;
    // The inputs cover the shapes a paragraph can arrive in: with properties, with self-closed
    // properties, self-closed itself, and with attributes but no properties. New elements go in
    // front of the existing properties such as w:jc. An empty Spacing still has an effect, as it
    // strips the spacing and page break already there.
    const struct {
        QString in;
        Spacing spacing;
        QString out;
    } cases[] = {
        {"<w:p><w:pPr><w:spacing w:after=\"1\"/><w:pageBreakBefore/><w:jc w:val=\"left\"/></w:pPr><w:r><w:rPr><w:spacing w:val=\"2\"/></w:rPr></w:r></w:p>",
         Spacing{}, "<w:p><w:pPr><w:jc w:val=\"left\"/></w:pPr><w:r><w:rPr></w:rPr></w:r></w:p>"},
        {"<w:p><w:pPr/><w:r/></w:p>", both,
         "<w:p><w:pPr><w:spacing w:after=\"240\"/><w:pageBreakBefore/></w:pPr><w:r/></w:p>"},
        {"<w:p/>", both, "<w:p><w:pPr><w:spacing w:after=\"240\"/><w:pageBreakBefore/></w:pPr></w:p>"},
        {"<w:p w:rsidR=\"1\"><w:r/></w:p>", both,
         "<w:p w:rsidR=\"1\"><w:pPr><w:spacing w:after=\"240\"/><w:pageBreakBefore/></w:pPr><w:r/></w:p>"},
        {"<w:p><w:pPr><w:jc w:val=\"left\"/></w:pPr></w:p>", both,
         "<w:p><w:pPr><w:spacing w:after=\"240\"/><w:pageBreakBefore/><w:jc w:val=\"left\"/></w:pPr></w:p>"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DocXParagraphSpacingPostProcessor::apply(c.spacing, c.in), c.out) << qPrintable(c.in);

    const QString document = "<w:body><w:p><w:pPr/></w:p><w:p/><w:sectPr/></w:body>";
    // Three spacings meet two paragraphs, the self-closed one included. The call fails and reports
    // both counts rather than applying the spacings it could place.
    const auto mismatch = DocXParagraphSpacingPostProcessor::applying({Spacing{}, Spacing{}, Spacing{}}, document, false);
    ASSERT_FALSE(mismatch);
    EXPECT_EQ(mismatch.error().expected, 3);
    EXPECT_EQ(mismatch.error().actual, 2);
    // The paragraph after a final line break takes the last spacing, but no second page break.
    const auto appended = DocXParagraphSpacingPostProcessor::applying({Spacing{}, both}, document, true);
    // The extra paragraph goes in before w:sectPr, which has to stay the last child of the body.
    // The first paragraph gets an empty Spacing and keeps its text unchanged.
    EXPECT_EQ(*appended, "<w:body><w:p><w:pPr/></w:p><w:p><w:pPr><w:spacing w:after=\"240\"/><w:pageBreakBefore/></w:pPr></w:p>"
                         "<w:p><w:pPr><w:spacing w:after=\"240\"/></w:pPr></w:p><w:sectPr/></w:body>");
}

TEST(DocXParagraphSpacing, RewritesAPackageFromItsSource)
{
    ParagraphStyle spaced;
    spaced.paragraphSpacing = 12;
    TextAttributes a;
    a.paragraphStyle = spaced;
    AttributedString source(QStringLiteral("one\n\ftwo\n"), a);
    AttributedString writerInput = source;
    // Index 4 is the form feed after "one\n". The writer therefore never sees a page break, and
    // the one counted below can only come from the source passed to the post-processor.
    writerInput.deleteCharacters({4, 1});
    const QByteArray written = *DocXWriter::write(writerInput);

    const auto result = DocXParagraphSpacingPostProcessor::apply(written, source);
    ASSERT_TRUE(result);
    const QString document = QString::fromUtf8(entries(*result)["word/document.xml"]);
    EXPECT_EQ(document.count("<w:spacing w:after=\"240\"/>"), 3);   // two paragraphs and the final one
    EXPECT_EQ(document.count("<w:pageBreakBefore/>"), 1);
    const auto back = DocXReader::read(*result);
    // The reader turns the page break property back into a form feed, so the round trip restores
    // the source text and not the shortened writer input.
    EXPECT_EQ(back->string(), "one\n\ftwo\n");

    // Sorted entries, and the errors of the part.
    EXPECT_EQ(entries(*result).begin()->first, "[Content_Types].xml");
    // An empty source has no spacing to give, so the package comes back byte for byte instead of
    // failing on the paragraph count.
    EXPECT_EQ(*DocXParagraphSpacingPostProcessor::apply(written, AttributedString()), written);
    const auto mismatch = DocXParagraphSpacingPostProcessor::apply(written, AttributedString("a\nb\nc\nd"));
    EXPECT_EQ(mismatch.error().message, "The generated DOCX could not preserve paragraph spacing.");
    // The two failures are told apart: bytes that do not open as an archive, and a valid archive
    // without word/document.xml.
    EXPECT_EQ(DocXParagraphSpacingPostProcessor::apply("not a zip", source).error().message,
              "The generated DOCX archive is invalid.");
    EXPECT_EQ(DocXParagraphSpacingPostProcessor::apply(test::package({{"word/other.xml", "x"}}), source).error().message,
              "The generated DOCX is missing document content.");
}

TEST(DocXAttachments, ChecksImagesBeforeAnythingIsWritten)
{
    using F = DocXAttachmentPostProcessor::Failure;
    // Gives the error code, or nothing when the images are accepted, so EXPECT_FALSE on it means
    // success.
    const auto failure = [](const AttributedString& text) -> std::optional<int> {
        auto r = DocXAttachmentPostProcessor::images(text);
        return r ? std::nullopt : std::optional<int>(r.error().code);
    };
    const QString two = QStringLiteral("a\uFFFCb\uFFFC");
    // Three placeholders share two attachments, so the last one stays bare. A partly matched text
    // is an error, while a text with no attachments at all is accepted at the end of this test.
    EXPECT_EQ(failure(withImages(two + QChar(0xFFFC), {png(2, 2), png(2, 2)})), int(F::placeholderMismatch));
    EXPECT_EQ(failure(withImages(two, {png(2, 2), TextAttachment{"not an image", "png", {}, {}}})), int(F::unsupported));
    // The picture has 16385 pixels in all, fewer than the 200 by 100 one accepted below, so it is
    // refused for its width and not for its area.
    EXPECT_EQ(failure(withImages(two, {png(2, 2), png(16385, 1)})), int(F::unsupported));
    // A name holding a path separator or a control character is refused, not cleaned up.
    EXPECT_EQ(failure(withImages(two, {png(2, 2), png(2, 2, {}, "a/b.png")})), int(F::unsupported));
    EXPECT_EQ(failure(withImages(two, {png(2, 2), png(2, 2, {}, "tab\t.png")})), int(F::unsupported));
    // The picture itself is fine here; the requested display width alone causes the refusal.
    EXPECT_EQ(failure(withImages(two, {png(2, 2), png(2, 2, QSizeF(2e6, 1))})), int(F::unsupported));
    // These two checks enclose the limit on the number of images: 128 are refused, and after one
    // placeholder is chopped off, 127 pass.
    QString many(128, QChar::ObjectReplacementCharacter);
    EXPECT_EQ(failure(withImages(many, std::vector<TextAttachment>(128, png(1, 1)))), int(F::unsupported));
    many.chop(1);
    EXPECT_FALSE(failure(withImages(many, std::vector<TextAttachment>(127, png(1, 1)))));

    // Without a display size each pixel counts as one point, which is 12700 EMU: 200 * 12700 =
    // 2540000 and 100 * 12700 = 1270000. A given size wins over the pixels, so the 3 pixel picture
    // becomes 72 pt wide, or 914400. An unnamed image gets a numbered name.
    const auto images = DocXAttachmentPostProcessor::images(withImages(two, {png(200, 100), png(3, 3, QSizeF(72, 36), "pic.png")}));
    ASSERT_TRUE(images);
    EXPECT_EQ((*images)[0].name, "Image-1.png");
    EXPECT_EQ((*images)[0].width, 2540000);
    EXPECT_EQ((*images)[0].height, 1270000);
    EXPECT_EQ((*images)[1].name, "pic.png");
    EXPECT_EQ((*images)[1].width, 914400);
    // A TIFF picture is one of the kinds a DOCX carries.
    QByteArray tiff;
    {
        QBuffer buffer(&tiff);
        buffer.open(QIODevice::WriteOnly);
        // Qt writes TIFF through an image format plugin. If that plugin is not installed the save
        // fails, and the assertion ends the test here rather than at a misleading later check.
        ASSERT_TRUE(QImage(4, 2, QImage::Format_RGB32).save(&buffer, "TIFF"));
    }
    EXPECT_FALSE(failure(withImages(two, {png(2, 2), TextAttachment{tiff, "tiff", {}, {}}})));
    // Placeholders without attachments are no images.
    EXPECT_TRUE(DocXAttachmentPostProcessor::images(AttributedString(two))->empty());
}

TEST(DocXAttachments, EmbedsPicturesAtTheirPlaceholders)
{
    // The first placeholder sits at index 7, right after "before ", which is where its attributes
    // are read back below. The name contains characters that XML must escape.
    const AttributedString source = withImages(QStringLiteral("before \uFFFC after\nsecond \uFFFC"),
                                               {png(20, 10, QSizeF(72, 36), "cover & <art>.png"), png(4, 4)});
    // The writer gets the text prepared by writerInput, but the post-processor gets the original
    // source, where the pictures and their positions are found.
    const QByteArray written = *DocXWriter::write(*DocXAttachmentPostProcessor::writerInput(source));
    const auto result = DocXAttachmentPostProcessor::apply(written, source);
    ASSERT_TRUE(result) << qPrintable(result.error().message);

    const auto parts = entries(*result);
    int media = 0;
    for (const auto& [path, bytes] : parts)
        media += path.startsWith("word/media/mf-") ? 1 : 0;
    EXPECT_EQ(media, 2);
    const QString rels = QString::fromUtf8(parts.at("word/_rels/document.xml.rels"));
    // The 32 hex digits are not known in advance, so the relationship is matched by pattern. The
    // trailing 0 is the index of the first picture, in both the id and the file name.
    EXPECT_TRUE(rels.contains(QRegularExpression("Id=\"rIdMF[0-9A-F]{32}_0\" Type=\"[^\"]+/image\" Target=\"media/mf-[0-9A-F]{32}-0.png\"/>")));
    EXPECT_TRUE(QString::fromUtf8(parts.at("[Content_Types].xml")).contains("ContentType=\"image/png\""));
    const QString document = QString::fromUtf8(parts.at("word/document.xml"));
    EXPECT_TRUE(document.contains("name=\"cover &amp; &lt;art&gt;.png\""));
    EXPECT_FALSE(document.contains(QChar::ObjectReplacementCharacter));

    const auto back = DocXReader::read(*result);
    ASSERT_TRUE(back) << qPrintable(back.error().message);
    EXPECT_EQ(back->string(), source.string());
    const auto first = back->attributes(7).attachment;
    ASSERT_TRUE(first);
    // The size read back is the display size in points, not the 20 by 10 pixels. The data must
    // equal the original PNG bytes, so a picture that was encoded again on the way would fail
    // here.
    EXPECT_EQ(first->displaySize, QSizeF(72, 36));
    EXPECT_EQ(first->fileName, "cover & <art>.png");
    EXPECT_EQ(first->data, test::pngImage(20, 10));

    // Without attachments the package comes back as it was.
    EXPECT_EQ(*DocXAttachmentPostProcessor::apply(written, AttributedString(source.string())), written);
}

TEST(DocXAttachments, RewriterSplitsTextElementsAndRefusesWhatItCannotPair)
{
    // The three escaped bytes are U+FFFC in UTF-8. The comment, the unsorted attributes and the
    // short XML declaration are there to show what the rewriter normalizes.
    const QByteArray part = "<?xml version=\"1.0\"?><w:document xmlns:w=\"w\"><!-- note --><w:p w:rsidRDefault=\"2\" w:rsidR=\"1\">"
                            "<w:r><w:rPr><w:b/></w:rPr><w:t>one \xEF\xBF\xBC two &amp; more</w:t></w:r></w:p></w:document>";
    const auto rewritten = DocXAttachmentPostProcessor::rewrite(part, {"<w:drawing/>"});
    ASSERT_TRUE(rewritten);
    // One run becomes three: text, drawing, text. Each repeats the run properties, so the text
    // after the picture stays bold. The xml:space attribute keeps the blanks next to the picture
    // from being lost. The drawing is inserted exactly as given, while parsed elements such as w:b
    // are written with separate start and end tags.
    EXPECT_EQ(QString::fromUtf8(*rewritten),
              "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><w:document xmlns:w=\"w\">"
              "<w:p w:rsidR=\"1\" w:rsidRDefault=\"2\"><w:r><w:rPr><w:b></w:b></w:rPr><w:t xml:space=\"preserve\">one </w:t></w:r>"
              "<w:r><w:rPr><w:b></w:b></w:rPr><w:drawing/></w:r><w:r><w:rPr><w:b></w:b></w:rPr>"
              "<w:t xml:space=\"preserve\"> two &amp; more</w:t></w:r></w:p></w:document>");
    using F = DocXAttachmentPostProcessor::Failure;
    // The part has one placeholder, so no drawing and two drawings are both refused; nothing is
    // left over silently on either side.
    EXPECT_EQ(DocXAttachmentPostProcessor::rewrite(part, {}).error().code, int(F::placeholderMismatch));
    EXPECT_EQ(DocXAttachmentPostProcessor::rewrite(part, {"a", "b"}).error().code, int(F::placeholderMismatch));
    EXPECT_EQ(DocXAttachmentPostProcessor::rewrite("<!doctype x><x/>", {}).error().code, int(F::invalidArchive));
    // An element inside a text element is reported as a mismatch too, although there is neither a
    // placeholder nor a drawing.
    EXPECT_EQ(DocXAttachmentPostProcessor::rewrite("<w:t>a<w:b/></w:t>", {}).error().code, int(F::placeholderMismatch));
}

TEST(DocXSubmissionHeader, AddsTheRunningHeaderOnce)
{
    using P = DocXSubmissionPostProcessor;
    // The next id is one above the highest number in use, 12 + 1 = 13, compared as a number and
    // not as text. Ids of another form are ignored, and without any the count starts at 1.
    EXPECT_EQ(P::nextRelationshipId("<Relationship Id=\"rId3\"/><Relationship Id=\"rId12\"/><Relationship Id=\"other\"/>"), "rId13");
    EXPECT_EQ(P::nextRelationshipId("<Relationships/>"), "rId1");

    const QString reference = "<w:headerReference w:type=\"default\" r:id=\"rId9\"/>";
    // The reference goes at the end of the section properties, which are created at the end of the
    // body if absent. An existing reference, even one of type "first", prevents a new one but not
    // the w:titlePg that skipping the first page needs. An existing w:titlePg stays when skipping
    // is off. A section that is never closed comes back unchanged.
    const struct {
        QString document;
        bool skipFirst;
        QString expected;
    } cases[] = {
        {"<w:body><w:p/><w:sectPr><w:pgSz/></w:sectPr></w:body>", true,
         "<w:body><w:p/><w:sectPr><w:pgSz/>" + reference + "<w:titlePg/></w:sectPr></w:body>"},
        {"<w:body><w:p/></w:body>", false, "<w:body><w:p/><w:sectPr>" + reference + "</w:sectPr></w:body>"},
        {"<w:body><w:sectPr><w:headerReference w:type=\"first\" r:id=\"x\"/></w:sectPr></w:body>", true,
         "<w:body><w:sectPr><w:headerReference w:type=\"first\" r:id=\"x\"/><w:titlePg/></w:sectPr></w:body>"},
        {"<w:body><w:sectPr><w:titlePg/></w:sectPr></w:body>", false,
         "<w:body><w:sectPr><w:titlePg/>" + reference + "</w:sectPr></w:body>"},
        {"<w:body><w:sectPr>", true, "<w:body><w:sectPr>"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(P::injectHeaderReferenceIfNeeded(c.document, "rId9", c.skipFirst), c.expected) << qPrintable(c.document);

    const QByteArray written = *DocXWriter::write(AttributedString("Title page\nBody"));
    // The empty title is replaced by "Manuscript" in the header text, and the author's apostrophe
    // and ampersand must be escaped.
    const auto once = P::applySubmissionHeader(written, "O'Brien & Co", "", true);
    ASSERT_TRUE(once);
    // The second pass runs on the output of the first with other names. The header text must
    // change, while the relationship, content type, reference and w:titlePg must each still occur
    // once.
    const auto twice = P::applySubmissionHeader(*once, "Smith", "Tides", true);
    ASSERT_TRUE(twice);
    auto parts = entries(*once);
    const QString header = QString::fromUtf8(parts["word/header1.xml"]);
    EXPECT_TRUE(header.contains("<w:t xml:space=\"preserve\">O&apos;Brien &amp; Co / Manuscript </w:t>\n    </w:r>\n"
                                "    <w:fldSimple w:instr=\"PAGE\"/>"));
    parts = entries(*twice);
    EXPECT_TRUE(QString::fromUtf8(parts["word/header1.xml"]).contains("Smith / Tides "));
    EXPECT_EQ(QString::fromUtf8(parts["word/_rels/document.xml.rels"]).count("Target=\"header1.xml\""), 1);
    EXPECT_EQ(QString::fromUtf8(parts["[Content_Types].xml"]).count("/word/header1.xml"), 1);
    EXPECT_EQ(QString::fromUtf8(parts["word/document.xml"]).count("w:headerReference"), 1);
    EXPECT_EQ(QString::fromUtf8(parts["word/document.xml"]).count("<w:titlePg/>"), 1);

    // The package has the document and its relationships but no content types, and the error names
    // the part that is absent.
    EXPECT_EQ(P::applySubmissionHeader(test::package({{"word/document.xml", "<w:body/>"},
                                                      {"word/_rels/document.xml.rels", "<Relationships/>"}}),
                                       "a", "b", true)
                  .error()
                  .message,
              "DOCX is missing [Content_Types].xml.");
    EXPECT_EQ(P::applySubmissionHeader("garbage", "a", "b", true).error().message, "Invalid DOCX archive.");
}

// The writer given the spacing of each paragraph writes the document the spacing pass would
// have left, byte for byte, so the export needs no second pass over the package.
TEST(DocXParagraphSpacing, TheWriterPlacesGivenSpacingAsThePassWould)
{
    // Wraps a paragraph style in text attributes with one fixed font, so the cases differ in
    // paragraph style and not in the font that line spacing is measured against.
    const auto styled = [](auto set) {
        ParagraphStyle style;
        set(style);
        TextAttributes a;
        a.font = TextFont{QStringLiteral("Times New Roman"), 12, false, false};
        a.paragraphStyle = style;
        return a;
    };
    const TextAttributes plain;
    const TextAttributes doubled = styled([](ParagraphStyle& s) { s.lineHeightMultiple = 2; s.firstLineHeadIndent = 36; });
    const TextAttributes spaced = styled([](ParagraphStyle& s) { s.paragraphSpacingBefore = 6; s.paragraphSpacing = 12; });
    const TextAttributes keep = styled([](ParagraphStyle& s) { s.keepWithNext = true; s.alignment = TextAlignment::center; });
    const TextAttributes breakBefore = styled([](ParagraphStyle& s) { s.pageBreakBefore = true; });
    const TextAttributes breakAndSpace = styled([](ParagraphStyle& s) { s.pageBreakBefore = true; s.minimumLineHeight = 14; });
    // A heading is marked by a custom attribute on top of an ordinary spaced style, so the writer
    // has to combine its heading handling with the given spacing.
    TextAttributes heading = spaced;
    heading.custom[attributeKeys::chapterHeadingParagraph] = true;

    const auto text = [](std::initializer_list<std::pair<QString, TextAttributes>> pieces) {
        AttributedString s;
        for (const auto& [piece, attributes] : pieces)
            s.append(piece, attributes);
        return s;
    };
    // The texts concentrate on paragraph boundaries: a break at the end, empty paragraphs, form
    // feeds after a line break, inside a line and at the very end, and a carriage return with line
    // feed.
    const struct {
        const char* name;
        AttributedString text;
    } cases[] = {
        {"plain", text({{"one\ntwo", plain}})},
        {"line break at the end", text({{"one\ntwo\n", doubled}})},
        {"empty paragraphs", text({{"one\n\n\ntwo\n", spaced}})},
        {"page breaks", text({{"one\n\ftwo\nthree\ffour\n\f", doubled}})},
        {"break before by style only", text({{"one\n", plain}, {"two\n", breakBefore}, {"three", breakAndSpace}})},
        {"heading, keep with next", text({{"Chapter 1\n", heading}, {"kept\n", keep}, {"body\r\nmore", spaced}})},
        {"empty paragraph with a font", text({{"\n", doubled}, {"x\n\n", breakBefore}})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // This is the reference result: write without spacing first, then run the spacing pass
        // over the finished package.
        const auto passed = DocXParagraphSpacingPostProcessor::apply(*DocXWriter::write(c.text), c.text);
        ASSERT_TRUE(passed);
        const auto spacings = DocXParagraphSpacingPostProcessor::paragraphSpacings(c.text);
        const QString& s = c.text.string();
        // True for "one\ntwo\n", whose last break opens one more paragraph. The page break case
        // ends in a form feed, so there it is false.
        const bool appendFinal = s.endsWith(u'\n') || s.endsWith(u'\r');
        auto parts = DocXWriter::parts(c.text, std::nullopt, DocXWriter::Spacing{spacings, appendFinal});
        // Only the main document part is compared; differences in other parts of the package would
        // not show here.
        EXPECT_EQ(parts[QStringLiteral("word/document.xml")].toStdString(),
                  entries(*passed)[QStringLiteral("word/document.xml")].toStdString());
    }
}
