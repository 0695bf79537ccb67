/*
 * Runs correction batches against short texts, then follows proofreading issues through an edit.
 * ProofingCorrectionApplier::apply takes a batch and an attributed string and gives back either a
 * new string in applied or a stale result; a batch is stale as a whole, so one bad correction
 * stops the others too. ProofingSessionRangeUpdater compares old and new text by the length of
 * their common prefix and suffix, and from what lies between them decides which issues stay, move
 * or go. Positions and lengths count UTF-16 units throughout, as QString does.
 */
#include "platform/text/TextAttributes.h"
#include "services/proofreading/ProofingCorrection.h"

#include <gtest/gtest.h>

using namespace mirefell;

namespace {

AttributedString styled()
{
    // "Teh cat sat on teh mat." with "Teh" in bold red.
    TextAttributes plain;
    plain.font = TextFont{QStringLiteral("Times New Roman"), 12, false, false};
    TextAttributes bold = plain;
    bold.font->bold = true;
    bold.foregroundColor = QColor(Qt::red);
    AttributedString text(QStringLiteral("Teh"), bold);
    text.append(QStringLiteral(" cat sat on teh mat."), plain);
    return text;
}

} // namespace

TEST(ProofingCorrectionApplier, AppliesTheWholeBatchInAnyOrderKeepingAttributes)
{
    // The text is 23 units long: "Teh" fills 0 to 2, "teh" starts at 15, and 23 is the position
    // just past the full stop, where an insertion is still allowed.
    const AttributedString text = styled();
    const std::vector<ProofingCorrection> batch = {
        {TextRange{15, 3}, QStringLiteral("teh"), QStringLiteral("the")},
        {TextRange{0, 3}, QStringLiteral("teh"), QStringLiteral("The")}, // case of the expected text ignored
        {TextRange{23, 0}, QString(), QStringLiteral("!")},              // an insertion at the end
    };
    const auto result = ProofingCorrectionApplier::apply(batch, text);
    // A fatal check, because the lines below dereference applied, which holds a string when the
    // batch is not stale.
    ASSERT_FALSE(result.isStale());
    EXPECT_EQ(result.applied->string(), QStringLiteral("The cat sat on the mat.!"));
    // Units 0 and 2 are the first and last of the replacement "The", so both ends must carry the
    // bold red of the text they replaced. Unit 23 is the inserted "!", which replaced nothing and
    // so has no attributes, not even those of the full stop before it.
    EXPECT_TRUE(result.applied->attributes(0).font->bold);
    EXPECT_EQ(result.applied->attributes(2).foregroundColor, QColor(Qt::red));
    EXPECT_TRUE(result.applied->attributes(23).isEmpty());
    EXPECT_EQ(text.string(), QStringLiteral("Teh cat sat on teh mat.")); // the input stays as it was

    // The three locations differ, so the order given must not matter. An empty batch is not stale
    // either: it gives the text back unchanged.
    const auto reversed = ProofingCorrectionApplier::apply({batch[2], batch[1], batch[0]}, text);
    EXPECT_EQ(reversed.applied->string(), result.applied->string());
    EXPECT_EQ(ProofingCorrectionApplier::apply({}, text).applied->string(), text.string());
}

// At one location the corrections go in their given order, each insertion before the ones
// already made; a replacement there replaces the text it names, never an insertion just made.
TEST(ProofingCorrectionApplier, CorrectionsAtOneLocationFollowTheirGivenOrder)
{
    const AttributedString text(QStringLiteral("abc def"));
    struct Case {
        const char* name;
        std::vector<ProofingCorrection> batch;
        const char* expected;
    };
    // Read each row as steps at one location. For two insertions at 4, X gives "abc Xdef", then Y
    // goes in before X: "abc YXdef". In the replacement rows "def" has already been pushed along
    // by X, yet Z must still land on "def" and leave X standing.
    const std::vector<Case> cases = {
        {"two insertions", {{TextRange{4, 0}, "", "X"}, {TextRange{4, 0}, "", "Y"}}, "abc YXdef"},
        {"three insertions", {{TextRange{0, 0}, "", "1"}, {TextRange{0, 0}, "", "2"}, {TextRange{0, 0}, "", "3"}},
         "321abc def"},
        {"insertion then replacement", {{TextRange{4, 0}, "", "X"}, {TextRange{4, 3}, "def", "Z"}}, "abc XZ"},
        {"insertions then replacement",
         {{TextRange{0, 0}, "", "X"}, {TextRange{0, 0}, "", "Y"}, {TextRange{0, 3}, "abc", "Z"}},
         "YXZ def"},
        {"given out of location order", {{TextRange{7, 0}, "", "!"}, {TextRange{4, 0}, "", "X"}, {TextRange{4, 3}, "def", "Z"}},
         "abc XZ!"},
    };
    for (const Case& c : cases) {
        const auto result = ProofingCorrectionApplier::apply(c.batch, text);
        ASSERT_FALSE(result.isStale()) << c.name;
        EXPECT_EQ(result.applied->string(), QString::fromUtf8(c.expected)) << c.name;
    }
}

TEST(ProofingCorrectionApplier, StaleBatchesChangeNothing)
{
    // The first 25 units are plain text, the emoji is a surrogate pair at 25 and 26, and " end"
    // brings the length to 31.
    const AttributedString text(QString::fromUtf16(u"Hello world and more text\U0001F600 end"));
    struct Case {
        const char* name;
        std::vector<ProofingCorrection> batch;
        bool stale;
    };
    // Ranges are half open: 5 to 8 and 7 to 9 share unit 7 and are stale, while 5 to 8 and 8 to 10
    // merely meet. "Too long" starts inside the text at 30 but would end at 40, past 31. The emoji
    // rows take their expected text from the string itself, so the wording matches and the cut
    // through the surrogate pair at 24 is what makes the first of them stale.
    const std::vector<Case> cases = {
        {"overlapping", {{TextRange{5, 3}, " wo", "x"}, {TextRange{7, 2}, "or", "y"}}, true},
        {"touching", {{TextRange{5, 3}, " wo", "x"}, {TextRange{8, 2}, "rl", "y"}}, false},
        {"text changed", {{TextRange{0, 5}, "Jello", "x"}}, true},
        {"negative location", {{TextRange{-1, 1}, "", "x"}}, true},
        {"negative length", {{TextRange{1, -1}, "", "x"}}, true},
        {"past the end", {{TextRange{int(text.length()) + 1, 0}, "", "x"}}, true},
        {"insert at the end", {{TextRange{int(text.length()), 0}, "", "x"}}, false},
        {"too long", {{TextRange{30, 10}, "", "x"}}, true},
        {"half an emoji", {{TextRange{24, 2}, text.string().mid(24, 2), "x"}}, true},
        {"whole emoji", {{TextRange{25, 2}, text.string().mid(25, 2), "x"}}, false},
    };
    for (const Case& c : cases) {
        const auto result = ProofingCorrectionApplier::apply(c.batch, text);
        EXPECT_EQ(result.isStale(), c.stale) << c.name;
    }
}

TEST(ProofingSessionRangeUpdater, MovesKeepsOrDropsIssuesAroundAnEdit)
{
    const QString oldText = QStringLiteral("abcdefghijklmnopqrstuvwxyz0123456789ABCDEF");
    QString newText = oldText;
    newText.insert(10, u'#');
    const WritingIssue before(WritingIssue::IssueType::spelling, {2, 5}, QStringLiteral("cdefg"));
    const WritingIssue touching(WritingIssue::IssueType::spelling, {8, 4}, QStringLiteral("ijkl"));
    const WritingIssue after(WritingIssue::IssueType::grammar, {30, 4}, QStringLiteral("4567"), {"x"},
                             QStringLiteral("why"), QStringLiteral("ctx"));
    const WritingIssue endsAtChange(WritingIssue::IssueType::spelling, {6, 4}, QStringLiteral("ghij"));
    const WritingIssue startsAfterChange(WritingIssue::IssueType::spelling, {10, 2}, QStringLiteral("kl"));
    // The "#" goes in at 10. "cdefg" (2 to 7) and "ghij" (6 to 10) end at or before it and stay;
    // "4567" and "kl" start at or after it and move by one, to 31 and 11. "ijkl" (8 to 12) has the
    // new unit in its middle and is dropped. The order of the survivors is kept, which the indexes
    // below rely on.
    const auto kept = ProofingSessionRangeUpdater::updating({before, touching, after, endsAtChange, startsAfterChange},
                                                            oldText, newText);
    ASSERT_EQ(kept.size(), 4u);
    EXPECT_EQ(kept[0].id, before.id);
    EXPECT_EQ(kept[1].range, (WritingIssue::Range{31, 4}));
    // An issue that moves comes back under a new id with its description, context and suggestions
    // carried over. One that stays where it was keeps its id, so an id held from before the edit
    // may no longer be found.
    EXPECT_NE(kept[1].id, after.id);
    EXPECT_EQ(kept[1].description, after.description);
    EXPECT_EQ(kept[1].context, after.context);
    EXPECT_EQ(kept[1].suggestions, after.suggestions);
    EXPECT_EQ(kept[2].id, endsAtChange.id);
    EXPECT_EQ(kept[3].range, (WritingIssue::Range{11, 2}));

    // The same word typed over itself changes nothing.
    const auto same = ProofingSessionRangeUpdater::updating({before, after}, oldText, oldText);
    EXPECT_EQ(same[1].id, after.id);
    // The prefix of 3 has used up all of "aaa", so no unit is left for the suffix, although the
    // last three units match as well.
    EXPECT_EQ(ProofingSessionRangeUpdater::commonSuffixLength(QStringLiteral("aaa"), QStringLiteral("aaaa"), 3), 0);
}

TEST(ProofingSessionRangeUpdater, CommonEndsHoldWhereverTheTextsDiffer)
{
    // Long texts are compared block by block: a difference just inside, on and just past a
    // block's edge, near either end and in the middle, is found at its unit.
    const QString base = QStringLiteral("The lanterns swayed above the water. ").repeated(20).left(700);
    // The positions bracket 64 and 128 from the start and 636 and 572, the same distances from the
    // end of the 700 units. Since "#" does not occur in the base text, the changed unit is a real
    // difference at every position.
    for (int at : {0, 1, 62, 63, 64, 65, 127, 128, 129, 350, 571, 572, 635, 636, 637, 698, 699}) {
        QString changed = base;
        changed[at] = u'#';
        EXPECT_EQ(ProofingSessionRangeUpdater::commonPrefixLength(base, changed), at) << at;
        const int prefix = ProofingSessionRangeUpdater::commonPrefixLength(base, changed);
        // A changed unit at 64, say, leaves 64 units before it and 635 after it, together 699.
        EXPECT_EQ(ProofingSessionRangeUpdater::commonSuffixLength(base, changed, prefix), 699 - at) << at;

        QString inserted = base;
        inserted.insert(at, u'#');
        const int p = ProofingSessionRangeUpdater::commonPrefixLength(base, inserted);
        const int s = ProofingSessionRangeUpdater::commonSuffixLength(base, inserted, p);
        EXPECT_EQ(int(base.size()) - p - s, 0) << at; // nothing of the old text is lost
        EXPECT_EQ(int(inserted.size()) - p - s, 1) << at;
        EXPECT_LE(p, at) << at;
    }
    // One text the start of the other: the suffix never reaches into the common prefix.
    const QString longer = base + base;
    const int p = ProofingSessionRangeUpdater::commonPrefixLength(base, longer);
    EXPECT_EQ(p, 700);
    // The prefix covers the whole shorter text. Without that limit the suffix would also match 700
    // units and the old text would be counted twice.
    EXPECT_EQ(ProofingSessionRangeUpdater::commonSuffixLength(base, longer, p), 0);
    EXPECT_EQ(ProofingSessionRangeUpdater::commonPrefixLength(base, base), 700);
    EXPECT_EQ(ProofingSessionRangeUpdater::commonSuffixLength(base, base, 0), 700);
}

TEST(ProofingSessionRangeUpdater, FindsAWordNearItsOldPlace)
{
    const QString text = QStringLiteral("0123456789word 01234567890123 Word");
    // "word" at 10: found from 20 (10 before) but not from 21.
    EXPECT_EQ(ProofingSessionRangeUpdater::nearbyRange(QStringLiteral("word"), 20, text), (TextRange{10, 4}));
    // From 21 the lowercase word is 11 units back and out of reach, so "Word", nine units ahead,
    // is taken in spite of its capital.
    const auto far = ProofingSessionRangeUpdater::nearbyRange(QStringLiteral("word"), 21, text);
    ASSERT_TRUE(far.has_value()); // the capitalised one at 30 is within reach
    EXPECT_EQ(*far, (TextRange{30, 4}));
    // A starting point beyond the 34 units of the text finds nothing and must not fail.
    EXPECT_FALSE(ProofingSessionRangeUpdater::nearbyRange(QStringLiteral("word"), 60, text).has_value());
    // An exact-case match anywhere in the window wins over an earlier case-different one.
    EXPECT_EQ(ProofingSessionRangeUpdater::nearbyRange(QStringLiteral("Word"), 25, text), (TextRange{30, 4}));
}
