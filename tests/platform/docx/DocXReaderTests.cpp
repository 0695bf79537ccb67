// The DOCX reader on packages built in the test: what comes in from outside is refused with the
// reader's own errors (sizes, zip bombs, image targets, relationships, entities), and what it
// accepts becomes the paragraphs, runs, lists, links and pictures the builder makes of it.

#include "platform/docx/DocXMLParser.h"
#include "platform/docx/DocXReader.h"
#include "platform/docx/NumberingDefinitionParser.h"
#include "platform/docx/RelationshipParser.h"
#include "platform/text/TextAttributeKeys.h"
#include "support/DocXPackages.h"

#include <gtest/gtest.h>

using namespace mirefell;
using namespace mirefell::test;
using Code = DocXError::Code;

namespace {

// Part names inside the zip. Targets in the relationships file are relative to word/, so
// "media/image1.png" there means the entry word/media/image1.png.
const QString documentPath = QStringLiteral("word/document.xml");
const QString relsPath = QStringLiteral("word/_rels/document.xml.rels");

// An accepted package gives nullopt, which compares unequal to every Code, so an EXPECT_EQ on this
// result also fails when the reader wrongly accepts the bytes. The domain is checked here, once
// for all the refusals, because a code only has meaning within its own domain.
std::optional<Code> failure(const QByteArray& bytes)
{
    auto result = DocXReader::read(bytes);
    if (result)
        return std::nullopt;
    EXPECT_EQ(result.error().domain, DocXError::domain);
    return Code(result.error().code);
}

// For bodies that should be accepted. A refusal is recorded with its message and an empty string
// is returned, so the calling test goes on; callers that index into the text check it first where
// that matters.
AttributedString readBody(const QString& body, std::map<QString, QByteArray> parts = {})
{
    auto result = DocXReader::read(bodyPackage(body, std::move(parts)));
    // The error is only looked at when there is one; the ternary keeps error() from being called
    // on a good result.
    EXPECT_TRUE(result) << (result ? "" : qPrintable(result.error().message));
    return result ? *result : AttributedString();
}

// Wraps the markup in one inline drawing. The default extent is in EMU, 12700 to the point: 914400
// by 457200 gives 72 by 36 points. Tests pass another extent, or put further elements in front of
// the picture, to break one rule at a time.
QString drawing(const QString& inner, const QString& extent = QStringLiteral("<wp:extent cx=\"914400\" cy=\"457200\"/>"))
{
    // The two-argument arg() fills both places in one pass, so a percent sign inside the extent
    // cannot be taken for a placeholder.
    return QStringLiteral("<w:drawing><wp:inline>%1<wp:docPr id=\"1\" name=\"Picture\"/>%2</wp:inline></w:drawing>")
        .arg(extent, inner);
}

// The id must stay the one imageParts() declares; with any other id the drawing points at no
// relationship and is refused.
const QString blip = QStringLiteral("<a:graphic><a:graphicData><a:blip r:embed=\"rIdImg\"/></a:graphicData></a:graphic>");

// The target changes only what the relationship says. The picture itself is stored under the same
// entry name whatever is passed.
std::map<QString, QByteArray> imageParts(const QString& target = QStringLiteral("media/image1.png"))
{
    return {{relsPath, relationshipsXml(imageRelationship(QStringLiteral("rIdImg"), target))},
            {QStringLiteral("word/media/image1.png"), pngImage(20, 10)}};
}

} // namespace

// Each row is told apart by its content alone. Three bytes of the legacy signature are not enough
// for oldDocFormat, the full eight are; a zip signature with rubbish behind it is still
// invalidArchive; a real zip without the main part is documentNotFound. The last row is one byte
// over 100 MiB and is refused for size, although its bytes are no archive either.
TEST(DocXReader, RefusesWhatIsNoPackageWithTheMatchingError)
{
    const struct {
        QByteArray bytes;
        Code code;
    } cases[] = {
        {QByteArray(), Code::invalidArchive},
        {QByteArray("PK\x03"), Code::invalidArchive},
        {QByteArray("\xD0\xCF\x11"), Code::invalidArchive},
        {QByteArray("PK\x03\x04 but not a zip archive at all"), Code::invalidArchive},
        {QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1 legacy word"), Code::oldDocFormat},
        {QByteArray("{\\rtf1 hello}"), Code::invalidArchive},
        {package({{QStringLiteral("word/other.xml"), documentXml(QString())}}), Code::documentNotFound},
        {QByteArray(104857601, 'x'), Code::documentTooLarge},
    };
    // Only the first 20 bytes go into the message, as one of the rows is 100 MiB long.
    for (const auto& c : cases)
        EXPECT_EQ(failure(c.bytes), c.code) << c.bytes.left(20).toStdString();

    // Exactly 100 MiB (104857600) still passes. The size check is called directly, which spares
    // building a valid archive that large.
    EXPECT_TRUE(DocXReader::validateArchiveSize(104857600, DocXReader::ImportLimits::safe));
    EXPECT_EQ(DocXReader::read(QByteArray()).error().message, "The file is not a valid DOCX document.");
}

// The metadata fields are name, compressed size, declared size and the limit for that kind of
// entry. Declared sizes are checked before extraction and the bytes that arrive are checked again
// during it, since a header can claim anything.
TEST(DocXReader, BudgetHoldsDeclaredAndExtractedSizes)
{
    DocXReader::ExtractionBudget budget;
    using Meta = DocXReader::SelectedEntryMetadata;
    EXPECT_TRUE(budget.validateDeclared(Meta{"a", 1000, 200000, 67108864}));   // exactly 200 times
    EXPECT_FALSE(budget.validateDeclared(Meta{"b", 1000, 200001, 67108864}));  // more than 200 times
    EXPECT_FALSE(budget.validateDeclared(Meta{"c", 0, 10, 67108864}));         // bytes from nothing
    // The ratio here is only about 8 to 1 and the total is far off, so the one byte over 8 MiB is
    // the sole reason for refusal.
    EXPECT_FALSE(budget.validateDeclared(Meta{"d", 1000000, 8388609, 8388608})); // over its kind's limit
    // An empty entry is fine: nothing from nothing breaks no ratio.
    EXPECT_TRUE(budget.validateDeclared(Meta{"e", 0, 0, 8388608}));
    // Only accepted entries are added up: 200000 from "a" and 0 from "e". The three refused ones
    // leave the sum as it was.
    EXPECT_EQ(budget.declaredSelectedBytes, 200000);

    // The 80 MiB total over all selected entries.
    DocXReader::ExtractionBudget total;
    // 60 MiB for the document plus 16 MiB for the first image makes 76 MiB, which fits; the second
    // image would make 92 MiB. Each entry is within its own limit and ratio, so only the total can
    // refuse it.
    EXPECT_TRUE(total.validateDeclared(Meta{"doc", 1000000, 62914560, 67108864}));
    EXPECT_FALSE(total.validateDeclared(Meta{"img", 1000000, 16777216, 16777216})
                 && total.validateDeclared(Meta{"img2", 1000000, 16777216, 16777216}));

    // Extraction counts what arrives, whatever was declared.
    DocXReader::ExtractionBudget running;
    QByteArray out;
    // Running count for a single entry, kept by the caller and raised by append(). It can serve
    // two entries here because the refused first append leaves it at 0.
    qint64 entryBytes = 0;
    const Meta empty{"zero", 0, 0, 8388608};
    // With a compressed size of 0, even one byte is too many.
    EXPECT_FALSE(running.append("x", 1, out, empty, entryBytes));
    EXPECT_TRUE(out.isEmpty());
    // One compressed byte allows 200 bytes out. The declared size of 0 does not lower that, so the
    // 200-byte chunk is taken and the 201st byte is refused.
    const Meta small{"small", 1, 0, 8388608};
    const QByteArray chunk(200, 'z');
    EXPECT_TRUE(running.append(chunk.constData(), 200, out, small, entryBytes));
    EXPECT_FALSE(running.append("z", 1, out, small, entryBytes));
    // A refused append must write nothing: buffer and counter both stay at 200.
    EXPECT_EQ(out.size(), 200);
    EXPECT_EQ(entryBytes, 200);
}

// Both halves expect the same error code, but it comes from different places: from the declared
// sizes in the first, from the bytes counted by the budget in the second.
TEST(DocXReader, StopsAZipBombWhileDecompressing)
{
    // Honest sizes: refused from the declared sizes alone.
    const QByteArray zeros(20 * 1024 * 1024, '\0');
    const QString body = QStringLiteral("<w:p><w:r><w:t>x</w:t></w:r></w:p>");
    // The zeros come to 20 MiB, well below the 80 MiB total, so it is not the total that stops
    // this entry.
    EXPECT_EQ(failure(package({{documentPath, documentXml(body) + zeros}})), Code::documentTooLarge);

    // The same entry whose headers claim 100 bytes: stopped during extraction, in chunks.
    QByteArray lying = package({{documentPath, documentXml(body) + zeros}});
    qint64 size = documentXml(body).size() + zeros.size();
    // Zip headers hold sizes as four little-endian bytes. Taking the first four bytes of the
    // qint64 gives that form on a little-endian host, and the value fits in 32 bits.
    const QByteArray sizeLE(reinterpret_cast<const char*>(&size), 4);
    // A zip repeats the size in more than one header, so every occurrence is changed and the
    // headers keep agreeing with each other. Four bytes replace four, which leaves all offsets in
    // the archive valid, and the search goes on behind the patched bytes.
    for (qsizetype at = lying.indexOf(sizeLE); at >= 0; at = lying.indexOf(sizeLE, at + 4)) {
        const quint32 claimed = 100;
        lying.replace(at, 4, QByteArray(reinterpret_cast<const char*>(&claimed), 4));
    }
    EXPECT_EQ(failure(lying), Code::documentTooLarge);
}

// The body holds plain text and no drawing. Each image refusal here therefore comes from the
// relationships and the files they name, whether or not the document uses them.
TEST(DocXReader, RefusesUnsafeRelationshipsAndImageTargets)
{
    const QString body = QStringLiteral("<w:p><w:r><w:t>x</w:t></w:r></w:p>");
    const QByteArray png = pngImage(4, 4);
    // Puts a good picture at word/media/a.png beside the given relationships, so that a refused
    // target is at fault itself and not the file behind it.
    const auto withRels = [&](const QString& rels) {
        return bodyPackage(body, {{relsPath, relationshipsXml(rels)}, {QStringLiteral("word/media/a.png"), png}});
    };
    // The relationships part itself.
    EXPECT_EQ(failure(withRels(QStringLiteral("<Relationship Id=\"r1\" Target=\"a\"/><Relationship Id=\"r1\" Target=\"b\"/>"))),
              Code::invalidXML);
    // An empty id is refused like a repeated one: neither could be looked up without doubt.
    EXPECT_EQ(failure(withRels(QStringLiteral("<Relationship Id=\"\" Target=\"a\"/>"))), Code::invalidXML);
    EXPECT_EQ(failure(withRels(QStringLiteral("<Relationship"))), Code::invalidXML);

    // Image targets that leave media/ or name nothing.
    for (const char* target : {"../media/a.png", "/media/a.png", "media//a.png", "media/./a.png", "media/a%2E.png",
                               "media/a:b.png", "images/a.png", "media/missing.png", "media", "media/a.png?x"}) {
        // "media/missing.png" is well formed and fails only because the package has no such entry.
        // The others fail for their spelling: parent, absolute, empty or dot segments, a percent
        // escape, a colon, a query, another folder, or the folder alone.
        EXPECT_EQ(failure(withRels(imageRelationship(QStringLiteral("r1"), QString::fromLatin1(target)))),
                  Code::unsupportedImage)
            << target;
    }
    // Pictures that are no single, sane image.
    QImage huge(8001, 8000, QImage::Format_Mono);
    // A new QImage has undefined contents; filling it makes the PNG the same on each run.
    huge.fill(0);
    QByteArray hugePng;
    QBuffer buffer(&hugePng);
    // The buffer must be open for writing before save(), which then writes into hugePng.
    buffer.open(QIODevice::WriteOnly);
    huge.save(&buffer, "PNG");
    for (const QByteArray& bytes : {QByteArray("not an image"), hugePng}) {
        EXPECT_EQ(failure(bodyPackage(body, {{relsPath, relationshipsXml(imageRelationship("r1", "media/a.png"))},
                                             {QStringLiteral("word/media/a.png"), bytes}})),
                  Code::unsupportedImage);
    }

    // 127 image relationships are accepted, 128 are too many.
    QString rels;
    // All 128 relationships name the same file, so it is relationships that are counted and not
    // distinct pictures. Too many of them is a matter of size, hence documentTooLarge and not
    // unsupportedImage.
    for (int i = 0; i < 128; ++i)
        rels += imageRelationship(QStringLiteral("r%1").arg(i), QStringLiteral("media/a.png"));
    EXPECT_EQ(failure(withRels(rels)), Code::documentTooLarge);
    // Cuts off the last element, leaving 127.
    rels = rels.left(rels.lastIndexOf(QLatin1String("<Relationship")));
    EXPECT_TRUE(DocXReader::read(withRels(rels)));

    // Hyperlinks need an external target; an empty relationships part is no error.
    const QString link = QStringLiteral("<w:p><w:hyperlink r:id=\"rL\"><w:r><w:t>site</w:t></w:r></w:hyperlink></w:p>");
    // Returns what the link attribute of the first character holds, by value, so it outlives the
    // temporary text it is read from. An empty result means the text came in without a link.
    const auto linked = [&](const QString& relationship) {
        return readBody(link, {{relsPath, relationshipsXml(relationship)}}).attributes(0).link;
    };
    EXPECT_EQ(linked(QStringLiteral("<Relationship Id=\"rL\" Target=\"https://example.org/a\" TargetMode=\"External\"/>")),
              QStringLiteral("https://example.org/a"));
    // Without TargetMode the target counts as internal. The document is still accepted and just
    // loses the link, as it does when the id is not declared at all.
    EXPECT_FALSE(linked(QStringLiteral("<Relationship Id=\"rL\" Target=\"https://example.org/a\"/>")));
    EXPECT_FALSE(linked(QString()));
    EXPECT_EQ(readBody(link, {{relsPath, QByteArray()}}).string(), "site");
}

// Both entity kinds are covered: one defined inside the document, one that names a local file. The
// main part reports parsingFailed and the relationships part invalidXML, so the code shows which
// part was at fault.
TEST(DocXReader, NeverExpandsEntities)
{
    // Expanded, &b; would be 6 times 10, so 60 characters. No size limit comes near that; the
    // refusal is for the entity itself.
    const QByteArray laughs =
        "<?xml version=\"1.0\"?><!DOCTYPE w:document [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;\">]>"
        "<w:document xmlns:w=\"w\"><w:body><w:p><w:r><w:t>&b;</w:t></w:r></w:p></w:body></w:document>";
    EXPECT_EQ(failure(package({{documentPath, laughs}})), Code::parsingFailed);
    const QByteArray external =
        "<?xml version=\"1.0\"?><!DOCTYPE r [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><Relationships>&x;</Relationships>";
    EXPECT_EQ(failure(bodyPackage(QString(), {{relsPath, external}})), Code::invalidXML);
    // Malformed XML names the parser's complaint.
    const auto broken = DocXReader::read(package({{documentPath, "<w:document><w:body><w:p></w:body>"}}));
    // Has to be an ASSERT: the lines below read the error, which a successful result does not
    // have.
    ASSERT_FALSE(broken);
    EXPECT_TRUE(broken.error().message.startsWith("Failed to parse document: "));
    // Something must follow the prefix, so the parser's own message cannot get lost.
    EXPECT_GT(broken.error().message.size(), QStringLiteral("Failed to parse document: ").size());
}

// One word per row, with the given paragraph and run properties; the check looks at the attributes
// of its first character. Rows that expect an attribute to be absent matter as much as those that
// expect a value.
TEST(DocXReader, ParsesParagraphAndRunProperties)
{
    // Font sizes are in half points: 22 gives 11. w:szCs counts when w:sz is missing, and also
    // when w:sz is 24, so 24 with 28 gives 14, while 22 with 28 stays 11. Line spacing without a
    // rule is in 240ths of a line: 360 gives 1.5.
    const struct {
        QString properties;
        QString runProperties;
        std::function<void(const TextAttributes&)> check;
    } cases[] = {
        {"<w:ind w:left=\"720\" w:hanging=\"360\"/>", "",
         [](const TextAttributes& a) {
             // Indents are in twentieths of a point. 720 gives 36, and the hanging 360 takes 18
             // off the first line, which leaves 18.
             EXPECT_EQ(a.paragraphStyle->headIndent, 36);
             EXPECT_EQ(a.paragraphStyle->firstLineHeadIndent, 18);
         }},
        {"<w:spacing w:line=\"360\"/>", "", [](const TextAttributes& a) { EXPECT_EQ(a.paragraphStyle->lineHeightMultiple, 1.5); }},
        {"<w:spacing w:before=\"120\" w:after=\"240\" w:line=\"360\" w:lineRule=\"exact\"/>", "",
         [](const TextAttributes& a) {
             // With the exact rule the same 360 is a height, 18 points, set as both minimum and
             // maximum. The spacing before and after is in twentieths too: 120 gives 6, 240 gives
             // 12.
             EXPECT_EQ(a.paragraphStyle->minimumLineHeight, 18);
             EXPECT_EQ(a.paragraphStyle->maximumLineHeight, 18);
             EXPECT_EQ(a.paragraphStyle->paragraphSpacingBefore, 6);
             EXPECT_EQ(a.paragraphStyle->paragraphSpacing, 12);
         }},
        {"<w:jc w:val=\"both\"/>", "", [](const TextAttributes& a) { EXPECT_EQ(a.paragraphStyle->alignment, TextAlignment::justified); }},
        {"", "<w:sz w:val=\"22\"/>", [](const TextAttributes& a) { EXPECT_EQ(a.font->pointSize, 11); }},
        {"", "<w:szCs w:val=\"28\"/>", [](const TextAttributes& a) { EXPECT_EQ(a.font->pointSize, 14); }},
        {"", "<w:sz w:val=\"22\"/><w:szCs w:val=\"28\"/>", [](const TextAttributes& a) { EXPECT_EQ(a.font->pointSize, 11); }},
        {"", "<w:sz w:val=\"24\"/><w:szCs w:val=\"28\"/>", [](const TextAttributes& a) { EXPECT_EQ(a.font->pointSize, 14); }},
        {"", "<w:u w:val=\"none\"/>", [](const TextAttributes& a) { EXPECT_FALSE(a.underlineStyle); }},
        {"", "<w:u w:val=\"wave\"/><w:dstrike/>",
         [](const TextAttributes& a) {
             // The kind of line is not kept: a wave becomes the plain underline and a double
             // strike the plain strikethrough.
             EXPECT_EQ(a.underlineStyle, 1);
             EXPECT_EQ(a.strikethroughStyle, 1);
         }},
        {"", "<w:rFonts w:hAnsi=\"Georgia\" w:cs=\"Arial\"/><w:color w:val=\"#FF8000\"/>",
         [](const TextAttributes& a) {
             // The w:hAnsi face comes before the w:cs one, and a leading # in a colour is
             // accepted.
             EXPECT_EQ(a.font->family, "Georgia");
             EXPECT_EQ(a.foregroundColor, QColor(255, 128, 0));
         }},
        // The first face named is taken as written, even blank; a theme is not read.
        {"", "<w:rFonts w:asciiTheme=\"minorHAnsi\" w:ascii=\"\" w:hAnsi=\"Georgia\"/>",
         [](const TextAttributes& a) { EXPECT_NE(a.font ? a.font->family : QString(), "Georgia"); }},
        // Only w:left indents: the strict name w:start is not read.
        {"<w:ind w:start=\"720\"/>", "",
         [](const TextAttributes& a) { EXPECT_EQ(a.paragraphStyle ? a.paragraphStyle->headIndent : 0.0, 0); }},
        {"", "<w:color w:val=\"auto\"/><w:shd w:fill=\"FFFFFF\"/>",
         [](const TextAttributes& a) {
             // "auto" sets no text colour, and white shading sets no background. In the next row
             // the highlight wins over the shading.
             EXPECT_FALSE(a.foregroundColor);
             EXPECT_FALSE(a.backgroundColor);
         }},
        {"", "<w:highlight w:val=\"yellow\"/><w:shd w:fill=\"FF0000\"/>",
         [](const TextAttributes& a) { EXPECT_EQ(a.backgroundColor, QColor::fromRgbF(1, 1, 0)); }},
        {"", "<w:sz w:val=\"24\"/><w:vertAlign w:val=\"superscript\"/>",
         [](const TextAttributes& a) {
             // A superscript is set at 0.65 of the size and raised by 0.35 of it: 12 gives 7.8 and
             // 4.2. Both are floating-point products, hence the tolerance.
             EXPECT_NEAR(a.font->pointSize, 7.8, 1e-9);
             EXPECT_NEAR(a.value(attributeKeys::baselineOffset).toDouble(), 4.2, 1e-9);
         }},
        {"<w:pStyle w:val=\"Heading2\"/>", "<w:sz w:val=\"20\"/><w:rFonts w:ascii=\"Georgia\"/><w:i/>",
         [](const TextAttributes& a) {
             // In a heading the style decides size and face, so the run's 10 points and Georgia
             // are dropped, while its italic is kept and bold comes from the level.
             EXPECT_EQ(a.font->pointSize, 22);
             EXPECT_TRUE(a.font->bold);
             EXPECT_TRUE(a.font->italic);
             EXPECT_TRUE(a.font->family.isEmpty());
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(qPrintable(c.properties + c.runProperties));
        const AttributedString text = readBody(paragraph(QStringLiteral("word"), c.properties, c.runProperties));
        // Stops the test on a wrong text, since the checks read the attributes at index 0.
        ASSERT_EQ(text.string(), "word");
        c.check(text.attributes(0));
    }

    // Heading levels from style ids alone.
    for (const auto& [style, size] : std::vector<std::pair<QString, double>>{
             {"Heading3", 18}, {"Title", 28}, {"TOCHeading", 28}, {"heading 4", 16}, {"Heading9", 14}, {"Subtitle", 12}}) {
        // The ids are matched regardless of case and inner space, as "heading 4" shows. Deep
        // levels end at 14, Title and TOCHeading share 28, and Subtitle is no heading and keeps
        // the 12 points of body text.
        EXPECT_EQ(readBody(paragraph("h", "<w:pStyle w:val=\"" + style + "\"/>")).attributes(0).font->pointSize, size)
            << qPrintable(style);
    }
    // Surrounding white space, a # and lower case are all accepted, but it must be six digits: the
    // short three-digit form and eight digits give no colour.
    EXPECT_EQ(DocXMLParser::color(u" #a0b1c2 \n"), QColor(0xa0, 0xb1, 0xc2));
    EXPECT_FALSE(DocXMLParser::color(u"abc"));
    EXPECT_FALSE(DocXMLParser::color(u"AABBCCDD"));
}

// Positions in the text matter here: markers, tabs and breaks are real characters, so the
// attribute checks count them too.
TEST(DocXReader, BuildsTextBreaksAndListsInDocumentOrder)
{
    EXPECT_TRUE(readBody(QString()).isEmpty());
    // Newlines stand between paragraphs and not after the last, so three empty paragraphs give
    // two.
    EXPECT_EQ(readBody("<w:p/><w:p></w:p><w:p><w:r><w:t></w:t></w:r></w:p>").string(), "\n\n");
    // Tabs, line breaks, page breaks in runs, deleted text and field instructions dropped.
    EXPECT_EQ(readBody("<w:p><w:r><w:t>a</w:t><w:tab/><w:t>b</w:t><w:br/><w:t>c</w:t><w:br w:type=\"page\"/></w:r>"
                       "<w:del><w:r><w:delText>gone</w:delText></w:r></w:del>"
                       "<w:r><w:instrText>PAGE</w:instrText></w:r><w:r><w:t>3</w:t></w:r></w:p>")
                  .string(),
              "a\tb\nc\f3");
    // Page break before a paragraph: a marked form feed, except before the very first one.
    const AttributedString breaks = readBody(paragraph("one", "<w:pageBreakBefore/>") + paragraph("two", "<w:pageBreakBefore/>"));
    EXPECT_EQ(breaks.string(), "one\n\ftwo");
    // Index 4 is the form feed: "one" takes 0 to 2 and the newline 3. The mark tells it from a
    // page break typed inside a run.
    EXPECT_EQ(breaks.attributes(4).value(attributeKeys::manualPageBreak), "page-break-before");

    // Lists 5 and 7 share one definition, which shows that counting goes by numId. List 9 defines
    // only level 0, and list 11 points to a definition that does not exist.
    const QByteArray numbering =
        "<w:numbering xmlns:w=\"w\">"
        "<w:abstractNum w:abstractNumId=\"0\"><w:lvl w:ilvl=\"0\"><w:numFmt w:val=\"decimal\"/></w:lvl>"
        "<w:lvl w:ilvl=\"1\"><w:numFmt w:val=\"lowerLetter\"/></w:lvl></w:abstractNum>"
        "<w:abstractNum w:abstractNumId=\"1\"><w:lvl w:ilvl=\"0\"><w:numFmt w:val=\"bullet\"/></w:lvl></w:abstractNum>"
        "<w:num w:numId=\"5\"><w:abstractNumId w:val=\"0\"/></w:num>"
        "<w:num w:numId=\"7\"><w:abstractNumId w:val=\"0\"/></w:num>"
        "<w:num w:numId=\"9\"><w:abstractNumId w:val=\"1\"/></w:num>"
        "<w:num w:numId=\"11\"><w:abstractNumId w:val=\"42\"/></w:num></w:numbering>";
    // The list properties as a paragraph carries them. The level is passed on unchecked, so that a
    // negative one can be tried.
    const auto item = [](int numId, int level, const QString& text) {
        return paragraph(text, QStringLiteral("<w:numPr><w:ilvl w:val=\"%1\"/><w:numId w:val=\"%2\"/></w:numPr>").arg(level).arg(numId));
    };
    const AttributedString lists = readBody(
        item(5, 0, "a") + item(5, 0, "b") + item(5, 1, "b1") + item(5, 0, "c") + paragraph("plain") + item(5, 0, "again")
            + item(7, 0, "other") + item(5, 0, "restart") + item(9, 0, "dot") + item(9, 3, "deep") + item(9, 4, "deeper")
            + item(11, 0, "unknown") + item(9, -2, "negative"),
        {{QStringLiteral("word/numbering.xml"), numbering}});
    // "c" is 3 because the nested item did not reset the outer count. A plain paragraph or an item
    // of another list does, so "again" and "restart" begin at 1. Level 1 is numbered in digits
    // despite its lowerLetter format. Bullets deeper than the defined level still get a marker,
    // the same at levels 3 and 4; an unknown list falls back to the round bullet, and level -2 is
    // treated as 0.
    EXPECT_EQ(lists.string(),
              QStringLiteral("1.\ta\n2.\tb\n1.\tb1\n3.\tc\nplain\n1.\tagain\n1.\tother\n1.\trestart\n\u2022\tdot\n"
                             "\u25B9\tdeep\n\u25B9\tdeeper\n\u2022\tunknown\n\u2022\tnegative"));
    const ParagraphStyle itemStyle = *lists.attributes(lists.string().indexOf("b1")).paragraphStyle;
    // The indent grows by 24 points a level, so level 1 has 48, and the marker hangs 18 points to
    // the left, at 30.
    EXPECT_EQ(itemStyle.headIndent, 48);
    EXPECT_EQ(itemStyle.firstLineHeadIndent, 30);
    // The marker's tab ends where the item's text begins, at every level, whatever stops the
    // item's own properties give; a paragraph outside a list gets no stop of its own.
    const QString ownStops = QStringLiteral("<w:tabs><w:tab w:val=\"left\" w:pos=\"2880\"/></w:tabs>");
    // The third item gets a tab stop of its own at 2880 twentieths, 144 points, written in before
    // its list properties. The expected 72 is the indent of level 2, so that stop must be gone.
    const AttributedString stops = readBody(item(9, 0, "top") + item(5, 1, "nested") + item(9, 2, QStringLiteral("own")).replace(
                                                QStringLiteral("<w:numPr>"), ownStops + QStringLiteral("<w:numPr>"))
                                                + paragraph("plain"),
                                            {{QStringLiteral("word/numbering.xml"), numbering}});
    const struct {
        const char* word;
        std::vector<TextTabStop> tabStops;
    } cases[] = {{"top", {{TextAlignment::left, 24}}},
                 {"nested", {{TextAlignment::left, 48}}},
                 {"own", {{TextAlignment::left, 72}}},
                 {"plain", {}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.word);
        // Each word occurs once in the text, and the search finds it behind the marker and its
        // tab.
        const ParagraphStyle style = *stops.attributes(stops.string().indexOf(QLatin1String(c.word))).paragraphStyle;
        EXPECT_EQ(style.tabStops, c.tabStops);
    }
}

// A picture becomes one object replacement character that carries the attachment. A drawing the
// reader cannot place faithfully refuses the whole document; it is not skipped.
TEST(DocXReader, PlacesInlinePicturesAndRefusesAllOthers)
{
    const AttributedString text = readBody("<w:p><w:r><w:t>see </w:t>" + drawing(blip) + "<w:t> here</w:t></w:r></w:p>",
                                           imageParts());
    ASSERT_EQ(text.string(), QStringLiteral("see \uFFFC here"));
    const auto& attachment = text.attributes(4).attachment;
    ASSERT_TRUE(attachment);
    // The size comes from the extent, 914400 / 12700 = 72 and 457200 / 12700 = 36, and not from
    // the 20 by 10 pixels of the file.
    EXPECT_EQ(attachment->displaySize, QSizeF(72, 36));
    EXPECT_EQ(attachment->fileName, "Picture");
    EXPECT_EQ(attachment->fileType, "png");
    // The picture's bytes are passed on as stored, without being encoded anew.
    EXPECT_EQ(attachment->data, pngImage(20, 10));

    // A name that cannot be a file name gives way to the media file's.
    const QString slashName = QStringLiteral("<w:p><w:r><w:drawing><wp:inline><wp:extent cx=\"12700\" cy=\"12700\"/>"
                                             "<wp:docPr id=\"1\" name=\"a/b\"/>%1</wp:inline></w:drawing></w:r></w:p>").arg(blip);
    EXPECT_EQ(readBody(slashName, imageParts()).attributes(0).attachment->fileName, "image1.png");

    // One relationship placed 128 times: placements have a limit of their own, and going over it
    // is unsupportedImage, unlike too many relationships.
    QString many;
    for (int i = 0; i < 128; ++i)
        many += "<w:p><w:r>" + drawing(blip) + "</w:r></w:p>";
    // After the count come a drawing outside a run, two pictures in one drawing, none at all, a
    // floating anchor, a rotation by 90 degrees (5400000 in 60000ths), a mirror image, a crop, a
    // zero width, an undeclared id and a legacy picture.
    const QString refused[] = {
        many,
        "<w:p>" + drawing(blip) + "</w:p>",
        "<w:p><w:r>" + drawing(blip + blip) + "</w:r></w:p>",
        "<w:p><w:r>" + drawing(QString()) + "</w:r></w:p>",
        "<w:p><w:r><w:drawing><wp:anchor><wp:extent cx=\"1\" cy=\"1\"/>" + blip + "</wp:anchor></w:drawing></w:r></w:p>",
        "<w:p><w:r>" + drawing("<a:xfrm rot=\"5400000\"/>" + blip) + "</w:r></w:p>",
        "<w:p><w:r>" + drawing("<a:xfrm flipH=\"1\"/>" + blip) + "</w:r></w:p>",
        "<w:p><w:r>" + drawing("<a:srcRect l=\"1000\"/>" + blip) + "</w:r></w:p>",
        "<w:p><w:r>" + drawing(blip, "<wp:extent cx=\"0\" cy=\"10\"/>") + "</w:r></w:p>",
        "<w:p><w:r>" + drawing("<a:blip r:embed=\"rIdNone\"/>") + "</w:r></w:p>",
        "<w:p><w:r><w:pict/></w:r></w:p>",
    };
    // The parts are the same good ones each time, so the reason for a refusal lies in the body.
    for (const QString& body : refused) {
        EXPECT_EQ(failure(bodyPackage(body, imageParts())), Code::unsupportedImage) << qPrintable(body.left(120));
    }
    QString allowed;
    for (int i = 0; i < 127; ++i)
        allowed += "<w:p><w:r>" + drawing(blip) + "</w:r></w:p>";
    // 127 placements are the most that pass.
    EXPECT_TRUE(DocXReader::read(bodyPackage(allowed, imageParts())));
}

// Nothing outside the package is ever followed: a linked picture refuses the document (an
// external image relationship makes the relationships part invalid; a blip that links refuses
// the picture), so does any legacy VML picture, a horizontal rule too. Other external targets
// (a template, an object) are simply not followed and the text is read.
TEST(DocXReader, LinkedAndLegacyPicturesAreRefusedAndOtherExternalTargetsIgnored)
{
    const QString imageType = QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships/image");
    const QString externalImage = "<Relationship Id=\"rWeb\" Type=\"" + imageType
                                + "\" Target=\"https://tracker.example/pixel.png\" TargetMode=\"External\"/>";
    // These external targets are not images. They stand beside the embedded picture's relationship
    // in every later case of this test, so they cannot be what refuses it.
    const QString others = QStringLiteral(
        "<Relationship Id=\"rTpl\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/attachedTemplate\" "
        "Target=\"\\\\server\\share\\normal.dotm\" TargetMode=\"External\"/>"
        "<Relationship Id=\"rObj\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/oleObject\" "
        "Target=\"file:///tmp/x.xls\" TargetMode=\"External\"/>");
    const QString text = QStringLiteral("<w:p><w:r><w:t>Words</w:t></w:r></w:p>");
    const QByteArray embedded = relationshipsXml(imageRelationship(QStringLiteral("rIdImg"), QStringLiteral("media/image1.png")) + others);
    const std::map<QString, QByteArray> parts{{relsPath, embedded}, {QStringLiteral("word/media/image1.png"), pngImage(20, 10)}};

    // The body has no drawing; declaring the external image is enough.
    EXPECT_EQ(failure(bodyPackage(text, {{relsPath, relationshipsXml(externalImage)}})), Code::invalidXML);
    EXPECT_EQ(readBody(text, parts).string(), "Words");

    // rTpl is declared in the parts, so the blip is refused for linking and not for an unknown id.
    const QString linkedOnly = QStringLiteral("<a:graphic><a:graphicData><a:blip r:link=\"rTpl\"/></a:graphicData></a:graphic>");
    // A valid embedded picture does not make up for the link beside it.
    const QString both = QStringLiteral("<a:graphic><a:graphicData><a:blip r:embed=\"rIdImg\" r:link=\"rTpl\"/></a:graphicData></a:graphic>");
    const QString rule = QStringLiteral("<w:pict><v:rect o:hr=\"t\" o:hrstd=\"t\"/></w:pict>");
    const QString imageData = QStringLiteral("<w:pict><v:shape><v:imagedata r:id=\"rIdImg\"/></v:shape></w:pict>");
    for (const QString& picture : {drawing(linkedOnly), drawing(both), rule, imageData}) {
        SCOPED_TRACE(picture.toStdString());
        EXPECT_EQ(failure(bodyPackage("<w:p><w:r><w:t>Before</w:t>" + picture + "</w:r></w:p>", parts)), Code::unsupportedImage);
    }
}

// Runs the two parsers without a package around them. They treat damage differently: numbering
// keeps what it read before the break, while a broken relationships part is refused, as the
// earlier test shows.
TEST(DocXReader, NumberingAndRelationshipParsersKeepToTheirRules)
{
    NumberingDefinitionParser numbering;
    // The first w:numFmt belongs to no level and is ignored. Of two definitions with id 0 the
    // later one decides level 0, so it is a bullet. List 2 names a definition that does not exist
    // and gets no entry, and the unfinished tag at the end loses nothing before it.
    numbering.parse("<w:numbering><w:numFmt w:val=\"decimal\"/>"
                    "<w:abstractNum w:abstractNumId=\"0\"><w:lvl w:ilvl=\"0\"><w:numFmt w:val=\"decimal\"/></w:lvl></w:abstractNum>"
                    "<w:abstractNum w:abstractNumId=\"0\"><w:lvl w:ilvl=\"0\"><w:numFmt w:val=\"bullet\"/></w:lvl>"
                    "<w:lvl w:ilvl=\"1\"><w:numFmt w:val=\"decimal\"/></w:lvl></w:abstractNum>"
                    "<w:num w:numId=\"1\"><w:abstractNumId w:val=\"0\"/></w:num>"
                    "<w:num w:numId=\"2\"><w:abstractNumId w:val=\"3\"/></w:num><broken");
    ASSERT_EQ(numbering.numberingFormats.size(), 1u);
    EXPECT_EQ(numbering.numberingFormats[1], (std::map<int, QString>{{0, "bullet"}, {1, "decimal"}}));

    RelationshipParser rels;
    EXPECT_TRUE(rels.parse(relationshipsXml("<Relationship Id=\"a\" Target=\"styles.xml\"/>"
                                            "<Relationship Id=\"b\" Target=\"https://x.org\" TargetMode=\"External\"/>"
                                            + imageRelationship("c", "media/p.png"))));
    // Only the external target is kept for links. The image goes into its own collection, and the
    // internal styles.xml into neither.
    EXPECT_EQ(rels.relationships.keys(), QStringList{"b"});
    EXPECT_EQ(rels.images.size(), 1u);
}

// Fixtures from a hand-made document whose import came out wrong.
TEST(DocXReader, ParagraphMarkFormattingStaysOnTheMark)
{
    // The mark is bold, italic, 36 pt Georgia; its runs are plain 12 pt text, one of them bold.
    const QString body = QStringLiteral(
        "<w:p><w:pPr><w:rPr><w:b/><w:i/><w:sz w:val=\"72\"/><w:rFonts w:ascii=\"Georgia\"/></w:rPr></w:pPr>"
        "<w:r><w:t xml:space=\"preserve\">plain </w:t></w:r><w:r><w:rPr><w:b/></w:rPr><w:t>bold</w:t></w:r></w:p>"
        "<w:p><w:r><w:t>next</w:t></w:r></w:p>");
    const AttributedString text = readBody(body);
    // Gives the positions used below: "plain " is 0 to 5, "bold" 6 to 9, and the line end 10.
    ASSERT_EQ(text.string(), "plain bold\nnext");
    const TextFont plain = *text.attributes(0).font;
    EXPECT_FALSE(plain.bold);
    EXPECT_FALSE(plain.italic);
    // 12 points with no family is what a run gets when it names nothing itself.
    EXPECT_EQ(plain.pointSize, 12);
    EXPECT_TRUE(plain.family.isEmpty());
    EXPECT_TRUE(text.attributes(6).font->bold);
    EXPECT_EQ(text.attributes(6).font->pointSize, 12);
    // The mark's size still sizes the mark: the paragraph's line end.
    EXPECT_EQ(text.attributes(10).font->pointSize, 36);
}

// An element without a value means on. "off", "false" and "0" switch it off; "on", "true" and "1"
// say the same as no value.
TEST(DocXReader, ReadsOnOffValuesAsWordDoes)
{
    const struct {
        const char* properties;
        bool bold, italic, strike;
    } cases[] = {
        {"<w:b/><w:i/><w:strike/>", true, true, true},
        {"<w:b w:val=\"off\"/><w:i w:val=\"false\"/><w:strike w:val=\"0\"/>", false, false, false},
        {"<w:b w:val=\"on\"/><w:i w:val=\"true\"/><w:strike w:val=\"1\"/>", true, true, true},
        {"<w:bCs w:val=\"off\"/><w:iCs w:val=\"off\"/><w:dstrike w:val=\"off\"/>", false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.properties);
        const TextAttributes a = readBody(paragraph(QStringLiteral("w"), {}, QString::fromLatin1(c.properties))).attributes(0);
        EXPECT_EQ(a.font->bold, c.bold);
        EXPECT_EQ(a.font->italic, c.italic);
        // Off must leave the attribute out altogether, so its presence is tested and not its
        // number.
        EXPECT_EQ(a.strikethroughStyle.has_value(), c.strike);
    }
}

// A link is kept by its scheme, in any letter case: http, https and mailto, or a fragment within
// the document. A target without a scheme, such as "page.html", is dropped like the others.
TEST(DocXReader, KeepsOnlySafeHyperlinkTargets)
{
    const QString body = QStringLiteral("<w:p><w:hyperlink r:id=\"rL\"><w:r><w:t>Reach</w:t></w:r></w:hyperlink></w:p>");
    const struct {
        const char* target;
        bool kept;
    } cases[] = {
        {"https://example.org/a", true}, {"http://example.org", true}, {"HTTPS://EXAMPLE.ORG", true},
        {"mailto:ed@example.org", true}, {"#chapter-2", true},
        {"javascript:alert(1)", false}, {"JavaScript:alert(1)", false}, {" javascript:alert(1)", false},
        {"java\tscript:alert(1)", false}, {"vbscript:msgbox", false}, {"data:text/html,x", false},
        {"file:///etc/passwd", false}, {"page.html", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        // The tab has to go in as a character reference. XML turns a literal tab in an attribute
        // into a space, and the reader would never see the target that the row describes.
        const QString relationship = QStringLiteral("<Relationship Id=\"rL\" Target=\"%1\" TargetMode=\"External\"/>")
                                         .arg(QString::fromLatin1(c.target).replace(u'\t', QStringLiteral("&#9;")));
        const AttributedString text = readBody(body, {{relsPath, relationshipsXml(relationship)}});
        // Dropping the link must not cost the words: the text is the same in every row.
        ASSERT_EQ(text.string(), "Reach");
        const TextAttributes& a = text.attributes(0);
        EXPECT_EQ(a.link.has_value(), c.kept);
        EXPECT_EQ(a.underlineStyle.has_value(), c.kept);   // a plain-text link is not drawn as one
    }
}
