/*
 * Checks that an attributed string keeps its runs minimal through edits and answers queries by
 * position, range and paragraph. The edit test carries one string through a chain of changes, so
 * its ranges count on the text left by the steps before; the query test leaves its string
 * unchanged once the attribute is set.
 */
#include "platform/text/AttributedString.h"

#include <gtest/gtest.h>

using namespace mirefell;

namespace {

// Separate calls give equal values, which lets ranges set at different times merge into one run.
TextAttributes bold()
{
    TextAttributes a;
    a.font = TextFont{"Serif", 12, true, false};
    return a;
}

// Marks a run "b:" when it has a font at all, without looking at its weight.
QString runsOf(const AttributedString& s)
{
    QString out;
    s.enumerateRuns({0, s.length()}, [&](const TextAttributes& a, TextRange r) {
        // The text is filled in last, so a "%1" within it would stay as it is.
        out += QString("[%1%2]").arg(a.font ? "b:" : "").arg(s.string().mid(r.location, r.length));
    });
    return out;
}

} // namespace

TEST(AttributedString, EditsKeepRunsMergedAndFollowInsertionRules)
{
    AttributedString s("Hello world");
    s.setAttributes({6, 5}, bold());
    EXPECT_EQ(runsOf(s), "[Hello ][b:world]");

    // Inserted text takes the attributes of the first replaced character...
    s.replaceCharacters({6, 1}, QStringLiteral("W"));
    EXPECT_EQ(runsOf(s), "[Hello ][b:World]");
    // ...or of the character before an insertion point, or after it at 0.
    s.replaceCharacters({11, 0}, QStringLiteral("!"));
    s.replaceCharacters({0, 0}, QStringLiteral(">"));
    EXPECT_EQ(runsOf(s), "[>Hello ][b:World!]");

    // Equal neighbouring runs merge back into one.
    s.setAttributes({0, 7}, bold());
    EXPECT_EQ(s.runs().size(), 1u);
    // Splits the 13 characters into 0-2, 3-4 and 5-12, since only the middle part has the key.
    s.modifyAttributes({3, 2}, [](TextAttributes& a) { a.custom["K"] = true; });
    EXPECT_EQ(s.runs().size(), 3u);
    s.removeAttribute({0, s.length()}, "K");
    EXPECT_EQ(s.runs().size(), 1u);

    // Deleting everything leaves no runs; copies are independent values.
    AttributedString copy = s;
    s.deleteCharacters({0, s.length()});
    EXPECT_TRUE(s.isEmpty());
    EXPECT_TRUE(s.runs().empty());
    EXPECT_EQ(copy.string(), ">Hello World!");
}

TEST(AttributedString, ReadsRangesSubstringsAndParagraphs)
{
    // "two" covers 5 to 7, after "one" and the two characters of "\r\n"; the length is 19.
    AttributedString s("one\r\ntwo\nthree\u2029four");
    s.addAttribute({5, 3}, "MirefellSceneBreak", true);
    TextRange effective;
    EXPECT_TRUE(s.attributes(6, &effective).has("MirefellSceneBreak"));
    EXPECT_EQ(effective, (TextRange{5, 3}));
    // A position past the end gives empty attributes.
    EXPECT_TRUE(s.attributes(99, &effective).isEmpty());

    std::vector<std::pair<QVariant, TextRange>> values;
    s.enumerateAttribute("MirefellSceneBreak", {0, s.length()},
                         [&](const QVariant& v, TextRange r) { values.push_back({v, r}); });
    // Stretches without the attribute are reported too, with an invalid value: 0-4, 5-7 and 8-18.
    ASSERT_EQ(values.size(), 3u);
    EXPECT_EQ(values[1].second, (TextRange{5, 3}));
    EXPECT_FALSE(values[0].first.isValid());

    const AttributedString sub = s.substring({4, 6});
    EXPECT_EQ(sub.string(), "\ntwo\nt");
    // Attributes move with the text: position 5 becomes 1.
    EXPECT_TRUE(sub.attributes(1).has("MirefellSceneBreak"));
    EXPECT_FALSE(sub.attributes(0).has("MirefellSceneBreak"));

    // Paragraphs keep their terminators; "\r\n" is one terminator.
    const auto paragraphs = s.paragraphRanges();
    ASSERT_EQ(paragraphs.size(), 4u);
    EXPECT_EQ(paragraphs[0], (TextRange{0, 5}));
    EXPECT_EQ(paragraphs[3], (TextRange{15, 4}));
    // Both halves of "\r\n", at 3 and 4, belong to the paragraph they end.
    EXPECT_EQ(s.paragraphRange(4), (TextRange{0, 5}));
    EXPECT_EQ(s.paragraphRange(3), (TextRange{0, 5}));
    EXPECT_EQ(s.paragraphRange(s.length()), (TextRange{15, 4}));
    EXPECT_EQ(AttributedString("a\n").paragraphRanges().size(), 1u);
    // A closing terminator opens no empty paragraph, so the end position falls in the last one.
    EXPECT_EQ(AttributedString("a\n").paragraphRange(2), (TextRange{0, 2}));
}
