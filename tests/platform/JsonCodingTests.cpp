/*
 * Checks the JSON helpers mainly through one small record that is encoded, decoded and fed
 * malformed input. Its fromJson and toJson name the same six keys and must stay in step, or the
 * round trip fails. Separate tests pin down the date conversion, which counts seconds from the
 * start of 2001 in UTC, and the coding of text maps, where order and clashing names matter.
 */
#include "platform/JsonCoding.h"

#include <QTimeZone>

#include <gtest/gtest.h>

namespace json = mirefell::json;

namespace {

// Mixes the three ways a field can be read: name, count and createdAt must be present, note may be
// absent, and payload and tags fall back to empty.
struct Sample {
    QString name;
    int count = 0;
    std::optional<QString> note;
    QDateTime createdAt;
    QByteArray payload;
    std::vector<QString> tags;

    // No step here tests for failure. A value that cannot be read makes json::decode return an
    // error, so a half-filled Sample never reaches the caller.
    static Sample fromJson(const json::Json& j)
    {
        Sample s;
        s.name = json::require<QString>(j, "name");
        s.count = json::require<int>(j, "count");
        s.note = json::optional<QString>(j, "note");
        s.createdAt = json::require<QDateTime>(j, "createdAt");
        // The fallback covers a missing key only. A key that is present with a bad value still
        // fails the decoding, as the "@@@" payload and the mixed tags array in the strict cases
        // show.
        s.payload = json::optionalOr<QByteArray>(j, "payload", {});
        s.tags = json::optionalOr<std::vector<QString>>(j, "tags", {});
        return s;
    }
    json::Json toJson() const
    {
        json::Json j = json::Json::object();
        json::put(j, "name", name);
        json::put(j, "count", count);
        // An empty optional leaves its key out instead of writing null, while reading accepts both
        // forms as absent.
        json::put(j, "note", note);
        json::put(j, "createdAt", createdAt);
        json::put(j, "payload", payload);
        json::put(j, "tags", tags);
        return j;
    }
};

} // namespace

TEST(JsonCoding, RoundTripOmitsAbsentOptionalsAndUsesReferenceDates)
{
    Sample s;
    s.name = QStringLiteral("Ädelheid");
    s.count = 3;
    // One minute past the reference date, so the encoded number is 60.0. The explicit UTC keeps
    // that number the same whatever time zone the machine uses.
    s.createdAt = QDateTime(QDate(2001, 1, 1), QTime(0, 1, 0), QTimeZone::utc());
    s.payload = QByteArray("\x01\x02", 2);
    s.tags = {QStringLiteral("a"), QStringLiteral("b")};

    const json::Json encoded = s.toJson();
    EXPECT_FALSE(encoded.contains("note"));
    EXPECT_DOUBLE_EQ(encoded.at("createdAt").get<double>(), 60.0);
    // The two bytes 01 02 make 16 bits, which base64 writes as three characters and one padding
    // sign.
    EXPECT_EQ(encoded.at("payload").get<std::string>(), "AQI=");

    auto decoded = json::decode<Sample>(json::encode(s));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->name, s.name);
    EXPECT_EQ(decoded->createdAt, s.createdAt);
    EXPECT_EQ(decoded->payload, s.payload);
    EXPECT_EQ(decoded->tags, s.tags);
    EXPECT_FALSE(decoded->note.has_value());
}

TEST(JsonCoding, StrictDecodingFailsTheWholeValue)
{
    struct Case {
        const char* input;
        bool ok;
    };
    const Case cases[] = {
        {R"({"name":"a","count":1,"createdAt":0})", true},
        {R"({"name":"a","count":1,"createdAt":0,"extra":[1,2]})", true}, // unknown keys ignored
        {R"({"name":"a","count":1.0,"createdAt":0})", true},             // integral float is an integer
        {R"({"name":"a","count":1,"createdAt":0,"note":null})", true},   // null optional is absent
        {R"({"count":1,"createdAt":0})", false},                          // missing required key
        {R"({"name":5,"count":1,"createdAt":0})", false},                 // wrong type
        {R"({"name":"a","count":1.5,"createdAt":0})", false},             // not an integer
        {R"({"name":"a","count":true,"createdAt":0})", false},            // bool is not a number
        {R"({"name":"a","count":1,"createdAt":"2020"})", false},          // date must be a number
        {R"({"name":"a","count":1,"createdAt":0,"note":7})", false},      // present optional, wrong type
        {R"({"name":"a","count":1,"createdAt":0,"tags":["x",1]})", false},// bad array element
        {R"({"name":"a","count":1,"createdAt":0,"payload":"@@@"})", false},// not base64
        {R"({"name":"a","count":99999999999,"createdAt":0})", false},     // out of range
        {R"([1,2])", false},
        {R"({"name":"a",)", false},
        {"", false},
    };
    for (const auto& c : cases) {
        auto result = json::decode<Sample>(QByteArray(c.input));
        // EXPECT rather than ASSERT, so one wrong row does not hide the results of the rows after
        // it.
        EXPECT_EQ(bool(result), c.ok) << c.input;
    }
    // The bad value sits inside the array, yet the message has to name the key that holds it, so
    // that a failure can be traced to its field.
    auto failure = json::decode<Sample>(R"({"name":"a","count":1,"createdAt":0,"tags":["x",1]})");
    ASSERT_FALSE(failure);
    EXPECT_NE(failure.error().message().indexOf(QStringLiteral("tags")), -1);
}

TEST(JsonCoding, ReferenceDateConversion)
{
    const QDateTime epoch2001(QDate(2001, 1, 1), QTime(0, 0), QTimeZone::utc());
    EXPECT_DOUBLE_EQ(json::toReferenceSeconds(epoch2001), 0.0);
    // From 1970 to 2001 there are 31 years with 8 leap days: 11323 days of 86400 seconds give
    // 978307200, negative because 1970 comes first.
    EXPECT_EQ(json::fromReferenceSeconds(-978307200.0),
              QDateTime(QDate(1970, 1, 1), QTime(0, 0), QTimeZone::utc()));
    // Fractions of a second survive: 0.25 becomes 250 milliseconds.
    EXPECT_EQ(json::fromReferenceSeconds(0.25), epoch2001.addMSecs(250));
}

// A text map written for keeping lists its names in the map's order, one entry each; two names
// that only differ in a lone surrogate share one UTF-8 text, and the later one's value stands.
TEST(JsonCoding, TextMapsEncodeInOrderAndReadBack)
{
    const std::map<QString, QString> words{
        {QStringLiteral("water"), QStringLiteral("vel")},
        {QStringLiteral("äsk"), QStringLiteral("orr")},
        {QStringLiteral("fire"), QString()},
    };
    const auto encoded = json::encodeValue<std::map<QString, QString>, json::OrderedJson>(words);
    ASSERT_TRUE(encoded.is_object());
    // The null text of fire is written as "", and äsk comes last because QString orders by code
    // unit, which puts ä after w. The comparison below still holds, since a null QString equals an
    // empty one.
    EXPECT_EQ(encoded.dump(), R"({"fire":"","water":"vel","äsk":"orr"})");
    const auto decoded = json::decodeValue<std::map<QString, QString>>(json::Json::parse(encoded.dump()));
    EXPECT_EQ(decoded, words);

    // As QStrings the two names differ, so the map holds two entries. 0xD800 sorts before 0xDC00,
    // so "first" is encoded before "second", which then replaces it under the shared name.
    std::map<QString, QString> clashing{
        {QStringLiteral("a") + QChar(0xD800), QStringLiteral("first")},
        {QStringLiteral("a") + QChar(0xDC00), QStringLiteral("second")},
    };
    const auto merged = json::encodeValue<std::map<QString, QString>, json::OrderedJson>(clashing);
    ASSERT_EQ(merged.size(), 1u);
    EXPECT_EQ(merged.begin().value().get<std::string>(), "second");
}
