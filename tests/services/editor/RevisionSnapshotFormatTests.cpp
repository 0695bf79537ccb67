#include "services/editor/RevisionSnapshotStore.h"

#include "platform/Uuid.h"
#include "platform/text/AttributedString.h"
#include "platform/text/RtfReader.h"

#include <QRandomGenerator>

#include <plist/plist.h>

#include <gtest/gtest.h>

using namespace mirefell;
using Store = RevisionSnapshotStore;

namespace {

Store::Snapshot fullSnapshot()
{
    Store::Snapshot s;
    s.id = Uuid::make();
    s.previousID = Uuid::make();
    s.documentID = Uuid::make();
    s.modifiedAt = QDateTime::fromMSecsSinceEpoch(1700000000123LL, Qt::UTC);
    s.format = QStringLiteral("markdown");
    s.content = QByteArray("# Title\n\0binary\xff", 17);
    s.text = QString::fromUtf8("Title — café 😀\nsecond line");
    s.change = Store::TextChange{3, 4, 5};
    s.editorPayload = Store::EditorPayload{QByteArray("{\\rtf1 x}"), QByteArray("pkg\0", 4)};
    return s;
}

void expectSame(const Store::Snapshot& a, const Store::Snapshot& b)
{
    EXPECT_EQ(a.id, b.id);
    EXPECT_EQ(a.previousID, b.previousID);
    EXPECT_EQ(a.documentID, b.documentID);
    EXPECT_EQ(a.modifiedAt, b.modifiedAt);
    EXPECT_EQ(a.format, b.format);
    EXPECT_EQ(a.content, b.content);
    EXPECT_EQ(a.text, b.text);
    EXPECT_EQ(a.change, b.change);
    EXPECT_EQ(a.editorPayload, b.editorPayload);
}

QByteArray xmlPlist(const QString& body)
{
    return (QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                           "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                           "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
                           "<plist version=\"1.0\"><dict>")
            + body + QStringLiteral("</dict></plist>\n"))
        .toUtf8();
}

const QString kID = QStringLiteral("E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
const QString kDocument = QStringLiteral("0A1B2C3D-4E5F-4071-8293-A4B5C6D7E8F9");

QString requiredKeys(const QString& without = {})
{
    const std::vector<std::pair<QString, QString>> keys{
        {"id", "<string>" + kID.toLower() + "</string>"},
        {"documentID", "<string>" + kDocument + "</string>"},
        {"modifiedAt", "<date>2024-03-01T10:00:00Z</date>"},
        {"format", "<string>rtf</string>"},
        {"content", "<data>e1xydGYxIH0=</data>"},
        {"text", "<string>Hello</string>"},
    };
    QString body;
    for (const auto& [key, value] : keys) {
        if (key != without)
            body += "<key>" + key + "</key>" + value;
    }
    return body;
}

// A binary property list of `count` arrays, each holding the next (the last one empty), or,
// with `cycle`, the last holding the first.
QByteArray binaryChain(int count, bool cycle)
{
    auto be32 = [](quint32 v) {
        QByteArray b(4, 0);
        for (int i = 3; i >= 0; --i, v >>= 8)
            b[i] = char(v & 0xFF);
        return b;
    };
    QByteArray data = "bplist00";
    std::vector<quint32> offsets;
    for (int i = 0; i < count; ++i) {
        offsets.push_back(quint32(data.size()));
        const bool last = i == count - 1;
        if (last && !cycle) {
            data += char(0xA0);
        } else {
            data += char(0xA1);
            data += be32(last ? 0 : quint32(i + 1));
        }
    }
    const quint32 table = quint32(data.size());
    for (quint32 offset : offsets)
        data += be32(offset);
    data += QByteArray(6, 0);
    data += char(4);   // offset size
    data += char(4);   // reference size
    data += QByteArray(4, 0) + be32(quint32(count));
    data += QByteArray(8, 0);   // top object 0
    data += QByteArray(4, 0) + be32(table);
    return data;
}

} // namespace

TEST(RevisionTextChange, ChangedSpanInUtf16Units)
{
    struct Case {
        QString oldText, newText;
        std::optional<Store::TextChange> expected;
    };
    const QString emoji = QString::fromUtf8("😀");
    const std::vector<Case> cases{
        {"same", "same", std::nullopt},
        {"", "", std::nullopt},
        {"abc", "abXc", Store::TextChange{2, 0, 1}},
        {"abc", "ab", Store::TextChange{2, 1, 0}},
        {"", "abc", Store::TextChange{0, 0, 3}},
        {"abc", "", Store::TextChange{0, 3, 0}},
        {"aa", "aaa", Store::TextChange{2, 0, 1}},   // the suffix never re-counts the prefix
        {"a", "a" + emoji, Store::TextChange{1, 0, 2}},
        {"xabcx", "xbcx", Store::TextChange{1, 1, 0}},
        {"one two", "one three", Store::TextChange{5, 2, 4}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Store::TextChange::from(c.oldText, c.newText), c.expected) << c.oldText.toStdString()
                                                                            << " -> " << c.newText.toStdString();
}

TEST(RevisionSnapshotFiles, NamesAndWhichFilesAreSnapshots)
{
    EXPECT_EQ(Store::fileName(1), "00000000000000000001.plist");
    EXPECT_EQ(Store::fileName(10), "00000000000000000010.plist");
    EXPECT_LT(Store::fileName(9), Store::fileName(10));
    EXPECT_EQ(Store::fileName(UINT64_MAX), "18446744073709551615.plist");

    const std::vector<std::pair<QString, std::optional<std::uint64_t>>> names{
        {"00000000000000000001.plist", 1},
        {"12.plist", 12},
        {"+7.plist", 7},
        {"-0.plist", 0},
        {"-000.plist", 0},
        {"18446744073709551615.plist", UINT64_MAX},
        {"18446744073709551616.plist", std::nullopt},
        {"-5.plist", std::nullopt},
        {"00000000000000000001.PLIST", std::nullopt},
        {"abc.plist", std::nullopt},
        {"1a.plist", std::nullopt},
        {".plist", std::nullopt},
        {"+.plist", std::nullopt},
        {"++1.plist", std::nullopt},
        {" 1.plist", std::nullopt},
        {"1.plist.tmp", std::nullopt},
        {"1", std::nullopt},
        {QString::fromUtf8("١.plist"), std::nullopt},   // non-ASCII digits
    };
    for (const auto& [name, expected] : names)
        EXPECT_EQ(Store::sequenceNumber(name), expected) << name.toStdString();
    // Exactly the names with a sequence number are snapshot files: a number above the unsigned
    // 64-bit range is none, however many digits it has.
    for (const auto& [name, expected] : names)
        EXPECT_EQ(Store::isSnapshotFileName(name), expected.has_value()) << name.toStdString();
    EXPECT_FALSE(Store::isSnapshotFileName("99999999999999999999.plist"));
    EXPECT_FALSE(Store::isSnapshotFileName("99999999999999999999999999.plist"));
    EXPECT_FALSE(Store::isSnapshotFileName("-99999999999999999999.plist"));
}

TEST(RevisionSnapshotCoding, BinaryRoundTripKeepsEveryField)
{
    Store::Snapshot full = fullSnapshot();
    auto encoded = full.encode();
    ASSERT_TRUE(encoded);
    EXPECT_TRUE(encoded->startsWith("bplist00"));
    auto decoded = Store::Snapshot::decode(*encoded);
    ASSERT_TRUE(decoded) << decoded.error().message.toStdString();
    expectSame(*decoded, full);

    // Optional fields absent stay absent; an empty payload stays a present, empty payload;
    // dates before 2001 keep their milliseconds.
    Store::Snapshot bare = full;
    bare.previousID.reset();
    bare.change.reset();
    bare.editorPayload = Store::EditorPayload{};
    bare.modifiedAt = QDateTime::fromMSecsSinceEpoch(946684800500LL - 1, Qt::UTC);
    bare.text.clear();
    bare.content.clear();
    auto again = Store::Snapshot::decode(*bare.encode());
    ASSERT_TRUE(again);
    expectSame(*again, bare);
    ASSERT_TRUE(again->editorPayload.has_value());
    EXPECT_FALSE(again->editorPayload->rtf || again->editorPayload->package);

    bare.editorPayload.reset();
    EXPECT_FALSE(Store::Snapshot::decode(*bare.encode())->editorPayload.has_value());

    // A text holding NUL cannot be stored faithfully: refused, not truncated.
    Store::Snapshot nul = full;
    nul.text = QString("a") + QChar(0) + "b";
    EXPECT_FALSE(nul.encode());
}

TEST(RevisionSnapshotCoding, ReadsXmlAndRejectsMissingOrMistypedKeys)
{
    auto xml = Store::Snapshot::decode(xmlPlist(requiredKeys() +
                                                "<key>change</key><dict><key>location</key><integer>1</integer>"
                                                "<key>oldLength</key><integer>0</integer>"
                                                "<key>newLength</key><integer>2</integer></dict>"));
    ASSERT_TRUE(xml) << xml.error().message.toStdString();
    EXPECT_EQ(xml->id, kID);   // lower-case UUID text is read and kept canonical
    EXPECT_EQ(xml->documentID, kDocument);
    EXPECT_EQ(xml->content, QByteArray("{\\rtf1 }"));
    EXPECT_EQ(xml->modifiedAt, QDateTime(QDate(2024, 3, 1), QTime(10, 0), Qt::UTC));
    EXPECT_EQ(xml->change, (Store::TextChange{1, 0, 2}));
    EXPECT_FALSE(xml->editorPayload);
    EXPECT_FALSE(xml->damaged);   // written before digests: nothing to check it against
    EXPECT_TRUE(xml->predatesDigests);

    for (const char* key : {"id", "documentID", "modifiedAt", "format", "content", "text"})
        EXPECT_FALSE(Store::Snapshot::decode(xmlPlist(requiredKeys(key)))) << "without " << key;

    const std::vector<QString> bad{
        requiredKeys("text") + "<key>text</key><integer>4</integer>",
        requiredKeys("content") + "<key>content</key><string>abc</string>",
        requiredKeys("modifiedAt") + "<key>modifiedAt</key><real>3.5</real>",
        requiredKeys("id") + "<key>id</key><string>not-a-uuid</string>",
        requiredKeys() + "<key>previousID</key><string>../../etc</string>",
        requiredKeys() + "<key>change</key><dict><key>location</key><integer>1</integer></dict>",
        requiredKeys() + "<key>change</key><string>x</string>",
        requiredKeys() + "<key>editorPayload</key><dict><key>rtf</key><string>x</string></dict>",
    };
    for (const QString& body : bad)
        EXPECT_FALSE(Store::Snapshot::decode(xmlPlist(body))) << body.toStdString();

    // Not a dictionary at the root, not a property list at all.
    EXPECT_FALSE(Store::Snapshot::decode("<?xml version=\"1.0\"?><plist><array/></plist>"));
    EXPECT_FALSE(Store::Snapshot::decode("hello"));
    EXPECT_FALSE(Store::Snapshot::decode(QByteArray()));
}

// Every value a restore or a comparison uses is covered by the file's digest: one changed byte
// anywhere either makes the file unreadable, marks it damaged, or leaves every value as it was
// (a byte of the version key's name). A byte of the digest's own key leaves a file without a
// digest that still carries the version key: damaged, never a revision from before digests.
TEST(RevisionSnapshotCoding, AChangedByteNeverReadsAsAGoodRevisionWithOtherValues)
{
    const Store::Snapshot full = fullSnapshot();
    const QByteArray valid = *full.encode();
    ASSERT_FALSE(Store::Snapshot::decode(valid)->damaged);
    int damaged = 0;
    for (qsizetype at = 0; at < valid.size(); ++at) {
        for (char mask : {char(0x01), char(0x80)}) {
            QByteArray bytes = valid;
            bytes[at] = char(bytes[at] ^ mask);
            auto decoded = Store::Snapshot::decode(bytes);
            if (!decoded)
                continue;
            EXPECT_FALSE(decoded->predatesDigests) << "byte " << at;
            if (decoded->damaged) {
                ++damaged;
                continue;
            }
            SCOPED_TRACE(testing::Message() << "byte " << at << " mask " << int(uchar(mask)));
            expectSame(*decoded, full);
        }
    }
    EXPECT_GT(damaged, 0);

    // A digest of another type than data is damage too, not a file from before digests; so is
    // a file without a digest whose version key says it was written with one. Without either key
    // a file reads as it is, and keys of no meaning here are ignored.
    struct Extra {
        const char* keys;
        bool damaged;
    };
    for (const Extra& extra : std::vector<Extra>{
             {"<key>digest</key><string>x</string>", true},
             {"<key>digest</key><data>AAAA</data>", true},
             {"<key>formatVersion</key><integer>2</integer>", true},
             {"<key>formatVersion</key><integer>1</integer>", false},
             {"<key>digesu</key><data>AAAA</data>", false},
             {"<key>author</key><string>Another program</string><key>tags</key><array/>", false},
         }) {
        auto decoded = Store::Snapshot::decode(xmlPlist(requiredKeys() + extra.keys));
        ASSERT_TRUE(decoded) << extra.keys;
        EXPECT_EQ(decoded->damaged, extra.damaged) << extra.keys;
        EXPECT_EQ(decoded->predatesDigests, !extra.damaged) << extra.keys;
        if (!extra.damaged)
            EXPECT_EQ(decoded->text, Store::Snapshot::decode(xmlPlist(requiredKeys()))->text) << extra.keys;
    }

    // The digest's key removed, or renamed, from a file written now, with a letter of its text
    // changed: never a good revision.
    for (const bool rename : {false, true}) {
        SCOPED_TRACE(rename ? "renamed" : "removed");
        plist_t root = nullptr;
        plist_from_memory(valid.constData(), uint32_t(valid.size()), &root);
        ASSERT_TRUE(root);
        plist_t digest = plist_copy(plist_dict_get_item(root, "digest"));
        plist_dict_remove_item(root, "digest");
        if (rename)
            plist_dict_set_item(root, "digesu", digest);
        else
            plist_free(digest);
        const std::string text = QString(full.text).replace(0, 1, QStringLiteral("X")).toStdString();
        plist_dict_set_item(root, "text", plist_new_string(text.c_str()));
        char* bytes = nullptr;
        uint32_t length = 0;
        plist_to_bin(root, &bytes, &length);
        plist_free(root);
        const QByteArray edited(bytes, qsizetype(length));
        plist_to_bin_free(bytes);
        auto decoded = Store::Snapshot::decode(edited);
        ASSERT_TRUE(decoded);
        EXPECT_TRUE(decoded->damaged);
    }
}

TEST(RevisionSnapshotCoding, HostileBytesFailCleanly)
{
    const QByteArray valid = *fullSnapshot().encode();
    // Every truncation of a valid file.
    for (qsizetype length = 0; length < valid.size(); ++length)
        EXPECT_FALSE(Store::Snapshot::decode(valid.left(length))) << "length " << length;

    // Random corruption of a valid file: must never crash; whatever decodes is a whole value.
    QRandomGenerator random(20240301);
    for (int round = 0; round < 3000; ++round) {
        QByteArray bytes = valid;
        const int flips = 1 + int(random.bounded(4));
        for (int i = 0; i < flips; ++i)
            bytes[int(random.bounded(int(bytes.size())))] = char(random.bounded(256));
        auto decoded = Store::Snapshot::decode(bytes);
        if (decoded) {
            EXPECT_TRUE(Uuid::isCanonical(decoded->id));
        }
    }

    // A NUL inside a string (libplist's copying getters abort on one).
    QByteArray withNul = xmlPlist(requiredKeys("text") + "<key>text</key><string>aZb</string>");
    withNul.replace("aZb", QByteArray("a\0b", 3));
    auto nul = Store::Snapshot::decode(withNul);
    ASSERT_TRUE(nul);   // read, not aborted (what libplist makes of the NUL is its own affair)
    EXPECT_TRUE(nul->text.startsWith("a"));
    withNul.replace(kDocument.toUtf8(), QByteArray("0A1B2C3D\0", 9));
    EXPECT_FALSE(Store::Snapshot::decode(withNul));

    // Nesting deep enough to exhaust the parser's stack, in both forms, and a binary list whose
    // objects refer to each other in a cycle.
    const int depth = 200000;
    QByteArray nested = "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>a</key>";
    nested += QByteArray("<!-- </array> --><array>").repeated(depth) + QByteArray("</array>").repeated(depth);
    nested += "</dict></plist>";
    EXPECT_FALSE(Store::Snapshot::decode(nested));
    EXPECT_FALSE(Store::Snapshot::decode(binaryChain(depth, false)));
    EXPECT_FALSE(Store::Snapshot::decode(binaryChain(3, true)));
    EXPECT_FALSE(Store::Snapshot::decode(QByteArray("bplist00") + QByteArray(64, '\xff')));
}

TEST(RevisionEditorPayload, CaptureByFormat)
{
    AttributedString text("Chapter One\nIt was dark.");
    text.modifyAttributes({0, 11}, [](TextAttributes& a) { a.font = TextFont{"Serif", 18, true, false}; });

    const Store::EditorPayload::PackageEncoder noAttachments = [](const AttributedString&) {
        return Expected<std::optional<QByteArray>, FormatError>(std::optional<QByteArray>());
    };
    const Store::EditorPayload::PackageEncoder withPackage = [](const AttributedString&) {
        return Expected<std::optional<QByteArray>, FormatError>(std::optional<QByteArray>(QByteArray("PKG")));
    };

    // rtf and doc files are RTF already: no payload unless there is a package.
    for (DocumentFormat format : {DocumentFormat::rtf, DocumentFormat::doc}) {
        auto none = Store::EditorPayload::capture(text, format, noAttachments);
        ASSERT_TRUE(none);
        EXPECT_FALSE(none->has_value());
        auto packaged = Store::EditorPayload::capture(text, format, withPackage);
        ASSERT_TRUE(packaged && packaged->has_value());
        EXPECT_FALSE((*packaged)->rtf);
        EXPECT_EQ((*packaged)->package, QByteArray("PKG"));
    }
    // Every other format carries the whole text as RTF, plus the package when there is one.
    for (DocumentFormat format : {DocumentFormat::plainText, DocumentFormat::markdown, DocumentFormat::html,
                                  DocumentFormat::docx}) {
        auto plain = Store::EditorPayload::capture(text, format, noAttachments);
        ASSERT_TRUE(plain && plain->has_value());
        ASSERT_TRUE((*plain)->rtf);
        EXPECT_FALSE((*plain)->package);
        auto back = RtfReader::read(*(*plain)->rtf);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->string(), "Chapter One\nIt was dark.");
        EXPECT_TRUE(back->attributes(0).font->bold);
        auto both = Store::EditorPayload::capture(text, format, withPackage);
        EXPECT_TRUE((*both)->rtf && (*both)->package);
    }

    // The package encoder's failure is passed on unchanged.
    const FormatError packageFailure{"CanonicalDocumentContent.Failure", 1,
                                     "An attached rich-text payload is malformed, unsupported, or exceeds its "
                                     "safety limits."};
    auto failed = Store::EditorPayload::capture(
        text, DocumentFormat::markdown, [&](const AttributedString&) {
            return Expected<std::optional<QByteArray>, FormatError>(Unexpected(packageFailure));
        });
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error(), packageFailure);
}
