/*
 * Tests how a text with pictures is stored as a property-list package and read back beside its
 * plain text. encodePackage yields a package only for text with attachments; it holds named files,
 * among them TXT.rtf, and a list that pins each picture by location, SHA-256 digest and bounds.
 * validate checks the form and limits of a package, while decode also checks it against the
 * pictures and the plain text, which decides the line breaks. Many expected values rest on the
 * offsets in textWithPictures. The last tests cover pictures named in RTF, and the word count and
 * preview of a summary.
 */
#include "platform/text/RtfReader.h"
#include "platform/text/RtfWriter.h"
#include "services/library/CanonicalDocumentContent.h"
#include "services/library/HomeDocumentSummary.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QImage>
#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace mirefell;
using Content = CanonicalDocumentContent;
using Package = CanonicalDocumentContent::RichPackage;

namespace {

// The same size and colour must give the same bytes each time, since tests call this again to work
// out the digests they expect.
QByteArray png(int width, int height, QColor colour)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

TextAttachment picture(QColor colour, QSizeF size)
{
    TextAttachment attachment;
    attachment.data = png(4, 3, colour);
    attachment.fileType = QStringLiteral("png");
    attachment.displaySize = size;
    return attachment;
}

// "Night\r\n" + picture + "fell." + picture, the second in bold.
AttributedString textWithPictures()
{
    // Offsets that later tests use: Night and its two-unit line break fill 0 to 6, the first
    // picture is at 7, the word and full stop fill 8 to 12, and the second picture is at 13, which
    // makes 14 units in all.
    AttributedString text(QStringLiteral("Night\r\n"));
    TextAttributes first;
    first.attachment = picture(Qt::red, {12, 9});
    text.append(QString(QChar::ObjectReplacementCharacter), first);
    text.append(QStringLiteral("fell."), TextAttributes{});
    TextAttributes second;
    second.font = TextFont{QStringLiteral("Liberation Serif"), 14, true, false};
    second.attachment = picture(Qt::blue, {30.5, 20});
    text.append(QString(QChar::ObjectReplacementCharacter), second);
    return text;
}

QString hex(const QByteArray& data)
{
    return QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex());
}

// Goes through encodePackage and Package::decode, so tests begin with a package the code itself
// produced: three files and two pinned attachments.
Package validPackage()
{
    auto encoded = Content::encodePackage(textWithPictures());
    EXPECT_TRUE(encoded && *encoded);
    auto package = Package::decode(**encoded);
    EXPECT_TRUE(package);
    return *package;
}

bool isInvalidPackage(const FormatError& error)
{
    return error == Content::error(Content::Failure::invalidPackage);
}

} // namespace

TEST(CanonicalDocumentContentTest, TextWithoutAttachmentsHasNoPackage)
{
    AttributedString text(QStringLiteral("Plain words\nonly."));
    text.addAttribute({0, 5}, QStringLiteral("MirefellSceneBreak"), true);
    auto encoded = Content::encodePackage(text);
    ASSERT_TRUE(encoded);
    // There are two layers: the outer result says that encoding worked, and the inner optional is
    // empty because there is nothing to pack. A custom attribute such as the scene break does not
    // call for a package.
    EXPECT_FALSE(*encoded);
    auto fingerprint = Content::attachmentFingerprint(text);
    ASSERT_TRUE(fingerprint);
    EXPECT_TRUE(fingerprint->isEmpty());

    // Without a package the RTF is read, and its line breaks follow the plain text.
    auto decoded = Content::decode(RtfWriter::write(text), QStringLiteral("Plain words\r\nonly."), std::nullopt);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->string(), QStringLiteral("Plain words\r\nonly."));
}

TEST(CanonicalDocumentContentTest, PicturesRoundTripWithTheirPlacesDigestsAndBounds)
{
    const AttributedString text = textWithPictures();
    auto encoded = Content::encodePackage(text);
    ASSERT_TRUE(encoded && *encoded) << (encoded ? "" : encoded.error().message.toStdString());
    EXPECT_TRUE((*encoded)->startsWith("bplist00"));

    auto package = Package::decode(**encoded);
    ASSERT_TRUE(package);
    EXPECT_EQ(package->version, 1);
    ASSERT_EQ(package->files.size(), 3u);
    // A space sorts before a full stop, so the second picture's file comes first. The files are
    // thus not in the order of the attachments list, which follows the text.
    EXPECT_EQ(package->files[0].name, QStringLiteral("Attachment 2.png")); // sorted by name
    EXPECT_EQ(package->files[1].name, QStringLiteral("Attachment.png"));
    EXPECT_EQ(package->files[2].name, QStringLiteral("TXT.rtf"));
    EXPECT_TRUE(package->files[2].data.contains("\\NeXTGraphic Attachment.png"));
    ASSERT_TRUE(package->attachments);
    ASSERT_EQ(package->attachments->size(), 2u);
    EXPECT_EQ((*package->attachments)[0].location, 7);
    EXPECT_EQ((*package->attachments)[0].sha256, hex(png(4, 3, Qt::red)));
    EXPECT_EQ((*package->attachments)[1].location, 13);

    // The first argument is not RTF at all; decoding works because with a package present the text
    // comes from its TXT.rtf.
    auto decoded = Content::decode("not read", text.string(), *encoded);
    ASSERT_TRUE(decoded) << decoded.error().message.toStdString();
    EXPECT_EQ(decoded->string(), text.string());
    for (int at : {7, 13}) {
        ASSERT_TRUE(decoded->attributes(at).attachment) << at;
        EXPECT_EQ(decoded->attributes(at).attachment->data, text.attributes(at).attachment->data);
        EXPECT_EQ(decoded->attributes(at).attachment->displaySize, text.attributes(at).attachment->displaySize);
    }
    EXPECT_EQ(decoded->attributes(13).font, text.attributes(13).font);

    auto fingerprint = Content::attachmentFingerprint(text);
    ASSERT_TRUE(fingerprint);
    // One entry per picture, joined by semicolons: location, digest, x, y, width and height, with
    // whole numbers written as 12.0. Here x and y are 0, as textWithPictures sets only a size.
    EXPECT_EQ(*fingerprint, QStringLiteral("7:%1:0.0:0.0:12.0:9.0;13:%2:0.0:0.0:30.5:20.0")
                                .arg(hex(png(4, 3, Qt::red)), hex(png(4, 3, Qt::blue))));
}

// Both texts must give an error and not the empty success that means no attachments; otherwise a
// picture would be lost without notice.
TEST(CanonicalDocumentContentTest, AttachmentsThatCannotBePinnedAreRefused)
{
    // The same picture twice side by side is one run two characters long.
    AttributedString twins(QStringLiteral("a"));
    TextAttributes a;
    a.attachment = picture(Qt::green, {5, 5});
    twins.append(QString(2, QChar::ObjectReplacementCharacter), a);
    auto encoded = Content::encodePackage(twins);
    ASSERT_FALSE(encoded);
    EXPECT_TRUE(isInvalidPackage(encoded.error()));

    // A picture without bytes has no file to pin.
    AttributedString empty(QStringLiteral("a"));
    TextAttributes b;
    b.attachment = TextAttachment{};
    empty.append(QString(QChar::ObjectReplacementCharacter), b);
    encoded = Content::encodePackage(empty);
    ASSERT_FALSE(encoded);
    EXPECT_TRUE(isInvalidPackage(encoded.error()));
}

TEST(CanonicalDocumentContentTest, ValidationEnforcesEveryLimit)
{
    const Package base = validPackage();
    const auto file = [](QString name, qsizetype size = 1) { return Package::Component{name, QByteArray(size, 'x')}; };
    struct Case {
        const char* what;
        std::function<void(Package&)> change;
        bool valid;
    };
    // Limits are tried on both sides. The package starts with 3 files, so the loops add numbers 3
    // to 127 or 3 to 128. Names are measured in UTF-8 bytes: 85 euro signs of 3 bytes make 255,
    // and one more letter makes 256, though that is only 86 characters. The attachment list starts
    // with 2 and may reach 127, one less than the files, which leaves a place for TXT.rtf.
    const std::vector<Case> cases = {
        {"unchanged", [](Package&) {}, true},
        {"version 2", [](Package& p) { p.version = 2; }, false},
        {"no files", [](Package& p) { p.files.clear(); }, false},
        {"128 files", [&](Package& p) { for (int i = int(p.files.size()); i < 128; ++i) p.files.push_back(file(QString::number(i))); }, true},
        {"129 files", [&](Package& p) { for (int i = int(p.files.size()); i < 129; ++i) p.files.push_back(file(QString::number(i))); }, false},
        {"name of 255 bytes", [&](Package& p) { p.files.push_back(file(QString(85, QChar(0x20AC)))); }, true},
        {"name of 256 bytes", [&](Package& p) { p.files.push_back(file(QString(85, QChar(0x20AC)) + u'a')); }, false},
        {"empty name", [&](Package& p) { p.files.push_back(file(QString())); }, false},
        {"dot", [&](Package& p) { p.files.push_back(file(QStringLiteral("."))); }, false},
        {"two dots", [&](Package& p) { p.files.push_back(file(QStringLiteral(".."))); }, false},
        {"slash", [&](Package& p) { p.files.push_back(file(QStringLiteral("a/b"))); }, false},
        {"backslash", [&](Package& p) { p.files.push_back(file(QStringLiteral("a\\b"))); }, false},
        {"colon", [&](Package& p) { p.files.push_back(file(QStringLiteral("a:b"))); }, false},
        {"tab", [&](Package& p) { p.files.push_back(file(QStringLiteral("a\tb"))); }, false},
        {"zero-width joiner", [&](Package& p) { p.files.push_back(file(QStringLiteral("a\u200Db"))); }, false},
        {"repeated name", [&](Package& p) { p.files.push_back(file(QStringLiteral("Attachment.png"))); }, false},
        {"canonically equal name", [&](Package& p) {
             // The two names differ as code points but are canonically equal, so the second is
             // refused as a repeat.
             p.files.push_back(file(QStringLiteral("cafe\u0301")));
             p.files.push_back(file(QStringLiteral("caf\u00E9")));
         }, false},
        {"no TXT.rtf", [](Package& p) { std::erase_if(p.files, [](auto& f) { return f.name == QLatin1String("TXT.rtf"); }); }, false},
        {"txt.rtf in other case only", [](Package& p) {
             for (auto& f : p.files) if (f.name == QLatin1String("TXT.rtf")) f.name = QStringLiteral("txt.rtf");
         }, false},
        {"empty TXT.rtf", [](Package& p) { for (auto& f : p.files) if (f.name == QLatin1String("TXT.rtf")) f.data.clear(); }, false},
        {"includetext in the words", [](Package& p) {
             // The word is refused even without a backslash, as plain text and not as an RTF
             // control word.
             for (auto& f : p.files) if (f.name == QLatin1String("TXT.rtf")) f.data.replace("fell.", "includetext");
         }, false},
        {"object", [](Package& p) {
             for (auto& f : p.files) if (f.name == QLatin1String("TXT.rtf")) f.data.replace("fell.", "{\\object x}");
         }, false},
        {"reference to a missing file", [](Package& p) {
             for (auto& f : p.files) if (f.name == QLatin1String("TXT.rtf")) f.data.replace("NeXTGraphic Attachment.png", "NeXTGraphic Missing.png");
         }, false},
        {"127 attachments", [](Package& p) { for (int i = 2; i < 127; ++i) p.attachments->push_back({100 + i, QString(64, u'a'), 0, 0, 1, 1}); }, true},
        {"128 attachments", [](Package& p) { for (int i = 2; i < 128; ++i) p.attachments->push_back({100 + i, QString(64, u'a'), 0, 0, 1, 1}); }, false},
        {"repeated location", [](Package& p) { (*p.attachments)[1].location = (*p.attachments)[0].location; }, false},
        {"negative location", [](Package& p) { (*p.attachments)[0].location = -1; }, false},
        {"short digest", [](Package& p) { (*p.attachments)[0].sha256.chop(1); }, false},
        {"digest with a g", [](Package& p) { (*p.attachments)[0].sha256[0] = u'g'; }, false},
        {"upper-case digest", [](Package& p) { (*p.attachments)[0].sha256 = (*p.attachments)[0].sha256.toUpper(); }, true},
        {"width -0.5", [](Package& p) { (*p.attachments)[0].width = -0.5; }, false},
        {"NaN y", [](Package& p) { (*p.attachments)[0].y = std::nan(""); }, false},
        {"infinite height", [](Package& p) { (*p.attachments)[0].height = std::numeric_limits<double>::infinity(); }, false},
        {"x 1000000.5", [](Package& p) { (*p.attachments)[0].x = 1000000.5; }, false},
        {"x -1000000", [](Package& p) { (*p.attachments)[0].x = -1000000; }, true},
        {"no attachment list", [](Package& p) { p.attachments.reset(); }, true},
    };
    // validate looks at the package alone. The case with 127 attachments passes although the added
    // locations, 102 to 226, lie beyond the 14 units of the text, and an upper-case digest passes
    // too. It is decode that refuses a location outside the text or a digest in the wrong letter
    // case.
    for (const Case& c : cases) {
        Package package = base;
        c.change(package);
        const auto result = Content::validate(package);
        EXPECT_EQ(bool(result), c.valid) << c.what;
        if (!result) {
            EXPECT_TRUE(isInvalidPackage(result.error())) << c.what;
        }
    }
}

TEST(CanonicalDocumentContentTest, FileBytesAreLimitedToSixteenMebibytesTogether)
{
    Package package = validPackage();
    // Sums the data of the three existing files, so the filler brings the total to exactly the
    // limit, which is still allowed; one byte more is not. Nothing in the RTF refers to the
    // filler, and validate accepts that.
    qint64 used = 0;
    for (const auto& f : package.files)
        used += f.data.size();
    package.files.push_back({QStringLiteral("filler"), QByteArray(Content::maximumTotalFileBytes - used, 'f')});
    EXPECT_TRUE(Content::validate(package));
    package.files.back().data.append('f');
    EXPECT_FALSE(Content::validate(package));
}

TEST(CanonicalDocumentContentTest, DecodingRefusesPackagesThatDoNotMatchTheirText)
{
    const AttributedString text = textWithPictures();
    const Package base = validPackage();
    // encode does not refuse these packages, which is what lets the test put them before decode.
    const auto decodeWith = [&](const Package& package) {
        auto bytes = package.encode();
        EXPECT_TRUE(bytes);
        return Content::decode({}, text.string(), *bytes);
    };
    ASSERT_TRUE(decodeWith(base));

    // Four ways to disagree with the text: a digest in upper case, a list without pins for the two
    // pictures, a pin at 6, which is the line feed just before the picture at 7, and a pin at 500,
    // far past the end at 14.
    Package upper = base;
    (*upper.attachments)[0].sha256 = (*upper.attachments)[0].sha256.toUpper();
    Package emptyList = base;
    emptyList.attachments->clear();
    Package moved = base;
    (*moved.attachments)[0].location = 6;
    Package outside = base;
    (*outside.attachments)[1].location = 500;
    for (const Package* bad : {&upper, &emptyList, &moved, &outside}) {
        auto decoded = decodeWith(*bad);
        ASSERT_FALSE(decoded);
        EXPECT_TRUE(isInvalidPackage(decoded.error()));
    }

    // Text that differs beyond its line breaks.
    auto bytes = base.encode();
    // The single line feed in place of the two-unit break is not what fails here; the x in each
    // picture's place is. The package matches its own pictures, so the error is textMismatch and
    // not invalidPackage.
    auto mismatched = Content::decode({}, QStringLiteral("Night\nxfell.x"), *bytes);
    ASSERT_FALSE(mismatched);
    EXPECT_EQ(mismatched.error(), Content::error(Content::Failure::textMismatch));
}

TEST(CanonicalDocumentContentTest, PackageBytesAreLimitedBeforeTheyAreParsed)
{
    // Base64 writes 4 characters for 3 bytes, so the 12 MiB filler takes 16 MiB in the XML form.
    // The raw file data stays below its own limit of 16 MiB, so only the length of the package
    // decides the outcome.
    Package package = validPackage();
    package.files.push_back({QStringLiteral("filler"), QByteArray(12 * 1024 * 1024, 'f')});
    // The XML form, padded with white space to exactly the limit.
    QByteArray xmlForm;
    {
        xmlForm = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                  "<key>version</key><integer>1</integer><key>files</key><array>";
        for (const auto& f : package.files) {
            xmlForm += "<dict><key>name</key><string>" + f.name.toUtf8() + "</string><key>data</key><data>"
                       + f.data.toBase64() + "</data></dict>";
        }
        xmlForm += "</array><key>attachments</key><array>";
        for (const auto& a : *package.attachments) {
            xmlForm += "<dict><key>location</key><integer>" + QByteArray::number(a.location)
                       + "</integer><key>sha256</key><string>" + a.sha256.toUtf8()
                       + "</string><key>x</key><real>0</real><key>y</key><real>0</real><key>width</key><real>"
                       + QByteArray::number(a.width) + "</real><key>height</key><real>" + QByteArray::number(a.height)
                       + "</real></dict>";
        }
        xmlForm += "</array></dict>";
    }
    const QByteArray tail = "</plist>\n";
    // White space before the closing plist tag means nothing to the parser, so it can bring the
    // length to the limit without changing the package.
    const qsizetype padding = Content::maximumPackageBytes - xmlForm.size() - tail.size();
    ASSERT_GT(padding, 0);
    const QByteArray exact = xmlForm + QByteArray(padding, ' ') + tail;
    ASSERT_EQ(exact.size(), Content::maximumPackageBytes);
    const QString plain = textWithPictures().string();
    EXPECT_TRUE(Content::decode({}, plain, exact));
    auto over = Content::decode({}, plain, xmlForm + QByteArray(padding + 1, ' ') + tail);
    ASSERT_FALSE(over);
    EXPECT_TRUE(isInvalidPackage(over.error()));
    // A present but empty package is an error. It does not fall back to the RTF as std::nullopt
    // does.
    auto empty = Content::decode({}, plain, QByteArray());
    ASSERT_FALSE(empty);
    EXPECT_TRUE(isInvalidPackage(empty.error()));
}

TEST(CanonicalDocumentContentTest, HostileBytesGetAnErrorNeverACrash)
{
    const QString plain = textWithPictures().string();
    // Opens 100000 arrays and closes none: a parser that recurses once per level could run out of
    // stack.
    QByteArray deep = "<?xml version=\"1.0\"?><plist version=\"1.0\">";
    for (int i = 0; i < 100000; ++i)
        deep += "<array>";
    // These run from bytes that are no property list to well-formed lists of the wrong shape: a
    // root that is an array, a version given as a string, and a file entry without data.
    const std::vector<QByteArray> hostile = {
        "garbage",
        "bplist00",
        QByteArray(64, '\0'),
        deep,
        "<plist version=\"1.0\"><array><string>x</string></array></plist>",
        "<plist version=\"1.0\"><dict><key>version</key><string>1</string><key>files</key><array/></dict></plist>",
        "<plist version=\"1.0\"><dict><key>version</key><integer>1</integer><key>files</key>"
        "<array><dict><key>name</key><string>TXT.rtf</string></dict></array></dict></plist>",
    };
    for (const QByteArray& bytes : hostile)
        EXPECT_FALSE(Content::decode({}, plain, bytes)) << bytes.left(60).constData();

    // Damaged copies of a valid package: each is refused or decodes to the plain text.
    auto encoded = Content::encodePackage(textWithPictures());
    ASSERT_TRUE(encoded && *encoded);
    QRandomGenerator random(8115);
    for (int round = 0; round < 300; ++round) {
        QByteArray damaged = **encoded;
        // One to eight bytes are overwritten. A new byte may equal the old one, so a copy can come
        // out unharmed and decode properly, which is why success is allowed below.
        const int flips = 1 + random.bounded(8);
        for (int i = 0; i < flips; ++i)
            damaged[random.bounded(int(damaged.size()))] = char(random.bounded(256));
        if (round % 10 == 0)
            damaged.truncate(random.bounded(int(damaged.size())));
        auto decoded = Content::decode({}, plain, damaged);
        if (decoded) {
            EXPECT_EQ(decoded->string(), plain);
        }
    }
}

TEST(CanonicalDocumentContentTest, LineBreaksComeFromThePlainText)
{
    AttributedString rich(QStringLiteral("ab\ncd"));
    // Marks the line feed only. When it becomes two units, both take its attributes, so the mark
    // covers offsets 2 and 3 and stops before the c at 4.
    rich.addAttribute({2, 1}, QStringLiteral("MirefellSceneBreak"), true);
    auto restored = Content::restoringLineEndings(rich, QStringLiteral("ab\r\ncd"));
    ASSERT_TRUE(restored);
    EXPECT_EQ(restored->string(), QStringLiteral("ab\r\ncd"));
    EXPECT_TRUE(restored->attributes(2).has(QStringLiteral("MirefellSceneBreak")));
    EXPECT_TRUE(restored->attributes(3).has(QStringLiteral("MirefellSceneBreak")));
    EXPECT_FALSE(restored->attributes(4).has(QStringLiteral("MirefellSceneBreak")));

    // CR, LF and CR LF count as the same break, but a break may not appear or vanish, and the
    // other characters must agree to the end of both texts: ab against abc fails.
    struct Case {
        QString rich, plain;
        bool ok;
    };
    for (const Case& c : std::vector<Case>{{"a\rb", "a\nb", true},
                                           {"a\r\nb", "a\rb", true},
                                           {"ab", "a\nb", false},
                                           {"a\nb", "ab", false},
                                           {"a\nb", "a\nc", false},
                                           {"ab", "abc", false}}) {
        auto result = Content::restoringLineEndings(AttributedString(c.rich), c.plain);
        EXPECT_EQ(bool(result), c.ok) << c.rich.toStdString() << " / " << c.plain.toStdString();
        if (result) {
            EXPECT_EQ(result->string(), c.plain);
        } else {
            EXPECT_EQ(result.error(), Content::error(Content::Failure::textMismatch));
        }
    }
}

TEST(CanonicalDocumentContentTest, RtfReferencesToMissingFilesDropTheirStandIn)
{
    // A plain RTF read of a rich-text directory's text shows neither the file name nor the
    // stand-in character.
    const QByteArray rtf = "{\\rtf1\\ansi Before {{\\NeXTGraphic Pasted Graphic.png \\width2880 \\height1440\n}\\'ac}after}";
    // With no function to fetch files, the picture group and the escaped character after it both
    // vanish, while the space before them stays.
    auto plain = RtfReader::read(rtf);
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->string(), QStringLiteral("Before after"));
    auto resolved = RtfReader::read(rtf, [](const QString& name) -> std::optional<QByteArray> {
        if (name == QLatin1String("Pasted Graphic.png"))
            return png(2, 2, Qt::black);
        return std::nullopt;
    });
    ASSERT_TRUE(resolved);
    EXPECT_EQ(resolved->string(), QStringLiteral("Before \uFFFCafter"));
    ASSERT_TRUE(resolved->attributes(7).attachment);
    // The RTF sizes are in twips, 20 to a point: 2880 / 20 = 144 and 1440 / 20 = 72. The image's 2
    // by 2 pixels play no part.
    EXPECT_EQ(resolved->attributes(7).attachment->displaySize, QSizeF(144, 72));
    EXPECT_EQ(resolved->attributes(7).attachment->fileName, QStringLiteral("Pasted Graphic.png"));
}

TEST(HomeDocumentSummaryTest, CountsWordsAndCutsThePreview)
{
    const QString empty = HomeDocumentSummary::emptyPreview;
    const QString letters200(200, u'x');
    // Outer white space goes before the cut is made, so all 140 letters stay; cutting first would
    // lose two of them to the leading spaces.
    const QString exactly140 = QStringLiteral("  ") + QString(140, u'y') + QStringLiteral("\n");
    struct Case {
        QString text;
        qint64 words;
        QString preview;
    };
    // Words are split at white space, the no-break space included, but not at the dash. A run of
    // page breaks becomes one space, or nothing next to other white space. In the last case 70 x,
    // the two spaces kept and 68 y make 140; were the dropped breaks counted, only 66 y would fit.
    const std::vector<Case> cases = {
        {QString(), 0, empty},
        {QStringLiteral(" \t\n\r\n  "), 0, empty},
        {QStringLiteral("one   two\nthree"), 3, QStringLiteral("one   two\nthree")},
        {QStringLiteral("\n\nblank lines around\n\n"), 3, QStringLiteral("blank lines around")},
        {letters200, 1, QString(140, u'x')},
        {exactly140, 1, QString(140, u'y')},
        {QStringLiteral("word\u2014joined"), 1, QStringLiteral("word\u2014joined")},
        {QStringLiteral("no\u00A0break"), 2, QStringLiteral("no\u00A0break")},
        // Page breaks read as the space between words they stand for, never as a second one.
        {QStringLiteral("page.\fThe first"), 3, QStringLiteral("page. The first")},
        {QStringLiteral("one\f\f\ftwo"), 2, QStringLiteral("one two")},
        {QStringLiteral("one.\f Two.\n\fThree \f"), 3, QStringLiteral("one. Two.\nThree")},
        {QStringLiteral("\fOpens on a break"), 4, QStringLiteral("Opens on a break")},
        // Dropped breaks leave room for as many more characters.
        {QString(70, u'x') + QStringLiteral(" \f\f ") + QString(100, u'y'), 2,
         QString(70, u'x') + QStringLiteral("  ") + QString(68, u'y')},
    };
    for (const Case& c : cases) {
        const HomeDocumentSummary summary(c.text);
        EXPECT_EQ(summary.wordCount, c.words) << c.text.toStdString();
        EXPECT_EQ(summary.preview, c.preview) << c.text.toStdString();
    }
    // Characters are counted as the reader sees them: an accented letter or an emoji sequence
    // is one.
    const QString accented = QString(139, u'a') + QStringLiteral("e\u0301z");
    EXPECT_EQ(HomeDocumentSummary(accented).preview, QString(139, u'a') + QStringLiteral("e\u0301"));
    // Three emoji and two joiners take 8 code units but count as one character, so 140 of the 141
    // sequences are kept, 1120 units in all.
    const QString family = QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467");
    QString emoji;
    for (int i = 0; i < 141; ++i)
        emoji += family;
    EXPECT_EQ(HomeDocumentSummary(emoji).preview.size(), 140 * family.size());
    EXPECT_EQ(HomeDocumentSummary(QStringLiteral("a b")), HomeDocumentSummary(QStringLiteral("a b")));
}
