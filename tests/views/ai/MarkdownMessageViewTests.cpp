// Chat message Markdown: the block rules of the line-based dialect, the inline runs, the copy
// text, and the widget: one laid-out text for every block, the reuse of unchanged blocks
// while a reply streams in, its height for a width, and its colours under a switch of appearance.

#include "views/ai/MarkdownMessageView.h"

#include "theme/Appearance.h"
#include "theme/AppTheme.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <gtest/gtest.h>

using namespace mirefell;
using Kind = MarkdownBlock::Kind;
using RunKind = MarkdownInlineRun::Kind;

namespace markdown_message_view_tests {

// Flattens parsed blocks into one string, so a whole parse can be compared with a short literal in
// the case tables. Blocks are joined by a space, and an empty list gives an empty string, which is
// how the cases "empty" and "blankLines" say that nothing was parsed.
QString describe(const std::vector<MarkdownBlock>& blocks)
{
    QStringList parts;
    for (const MarkdownBlock& block : blocks) {
        switch (block.kind) {
        case Kind::heading:
            // The block's text goes in with the last arg call. Put in first, a "%2" inside the
            // text would be taken for a placeholder by the next call.
            parts << QStringLiteral("h%1[%2]").arg(block.level).arg(block.text);
            break;
        case Kind::paragraph:
            parts << QStringLiteral("p[%1]").arg(block.text);
            break;
        case Kind::bulletItem:
            parts << QStringLiteral("ul[%1]").arg(block.text);
            break;
        case Kind::numberedItem:
            parts << QStringLiteral("ol%1[%2]").arg(block.number).arg(block.text);
            break;
        case Kind::blockquote:
            parts << QStringLiteral("bq[%1]").arg(block.text);
            break;
        case Kind::table: {
            QStringList rows;
            for (const QStringList& row : block.rows)
                rows << row.join(QLatin1Char(','));
            // Cells are joined by commas and rows by semicolons, so an empty cell still shows: the
            // row "|3||" prints as "3,". Both strings go in with one arg call, so a percent sign
            // in a cell is not taken for a placeholder.
            parts << QStringLiteral("tbl[%1|%2]").arg(block.headers.join(QLatin1Char(',')), rows.join(QLatin1Char(';')));
            break;
        }
        case Kind::codeBlock:
            // A fence without a language prints "-", which keeps a missing language apart from one
            // that is present but empty.
            parts << QStringLiteral("code(%1)[%2]").arg(block.language.value_or(QStringLiteral("-")), block.text);
            break;
        case Kind::horizontalRule:
            parts << QStringLiteral("hr");
            break;
        }
    }
    return parts.join(QStringLiteral(" "));
}

// The suite is instantiated without a name generator, so gtest numbers the cases. The name shows
// up in the failure message, which is how a failing case is found in the table.
struct BlockCase {
    const char* name;
    QString text;
    QString blocks;
};

class MarkdownBlocks : public testing::TestWithParam<BlockCase> {};

TEST_P(MarkdownBlocks, ParsesAsTheDialectSays)
{
    EXPECT_EQ(describe(MarkdownMessageView::parse(GetParam().text)), GetParam().blocks) << GetParam().name;
}

// Lines that just miss a rule are the telling cases. Five hashes, or a hash with no space after
// it, fall back to paragraph text, and neighbouring lines of that kind join into one paragraph. "-
// - -" is a bullet holding "- -", because a rule allows no spaces, while "_ _ _" is plain text,
// because an underscore is no bullet marker. A fence without an end takes the rest of the text as
// code.
INSTANTIATE_TEST_SUITE_P(
    Cases, MarkdownBlocks,
    testing::Values(
        BlockCase{"empty", "", ""},
        BlockCase{"blankLines", "\n  \n\t\n", ""},
        BlockCase{"headingLevels", "# One\n#### Four\n##### Five\n#Word", "h1[One] h4[Four] p[##### Five\n#Word]"},
        BlockCase{"closingHashesStay", "## Plot ##", "h2[Plot ##]"},
        BlockCase{"rules", "---\n*_*\n___", "hr hr hr"},
        BlockCase{"spacedMarkersAreBullets", "- - -\n* * *\n_ _ _", "ul[- -] ul[* *] p[_ _ _]"},
        BlockCase{"bulletKeepsBold", "- **Mara** leads", "ul[**Mara** leads]"},
        BlockCase{"bulletMarkers", "* one\n+ two\n*alone*", "ul[one] ul[two] p[*alone*]"},
        BlockCase{"numberedKeepsNumber", "3. third\n1) no\n2.\n4. four", "ol3[third] p[1) no\n2.] ol4[four]"},
        BlockCase{"hugeNumberIsOne", "99999999999999999999. big", "ol1[big]"},
        BlockCase{"fenceKeepsIndent", "```swift\n    let x = 1\n```trailing\nafter", "code(swift)[    let x = 1] p[after]"},
        BlockCase{"unclosedFence", "```\n\n# not a heading\n- nor a list", "code(-)[\n# not a heading\n- nor a list]"},
        BlockCase{"emptyFence", "```\n```", "code(-)[]"},
        BlockCase{"table", "| A | B |\n|---|:-:|\n| 1 | 2 |\n|3||\nafter", "tbl[A,B|1,2;3,] p[after]"},
        BlockCase{"tableWithoutRows", "| A | B |\n| --- |", "tbl[A,B|]"},
        BlockCase{"pipeWithoutSeparator", "| A | B |\nplain\n| C |", "p[| A | B |\nplain\n| C |]"},
        BlockCase{"quotes", "> one\n>> two\n>\n\n> three", "bq[one\n> two\n] bq[three]"},
        BlockCase{"paragraphLines", "first\n    second\n\nthird", "p[first\nsecond] p[third]"},
        BlockCase{"listContinuation", "- item\n  more", "ul[item] p[more]"}));

// The expected runs are compared one by one, so a case fixes where the text is split as well as
// how it looks. Two plain runs side by side are not equal to one run of the same text.
struct InlineCase {
    const char* name;
    QString text;
    std::vector<MarkdownInlineRun> runs;
};

class MarkdownInline : public testing::TestWithParam<InlineCase> {};

TEST_P(MarkdownInline, SplitsIntoRuns)
{
    EXPECT_EQ(MarkdownMessageView::parseInlineMarkdown(GetParam().text), GetParam().runs) << GetParam().name;
}

// A marker without a partner becomes a plain run of its own and is not merged with its neighbours:
// "2 * 3" gives "2 ", "*" and " 3". A pair with nothing between its markers gives no run at all,
// so "a``b" leaves just "a" and "b".
INSTANTIATE_TEST_SUITE_P(
    Cases, MarkdownInline,
    testing::Values(
        InlineCase{"mixed", "**bold** plain *it*",
                   {{RunKind::bold, "bold"}, {RunKind::plain, " plain "}, {RunKind::italic, "it"}}},
        InlineCase{"loneStar", "2 * 3", {{RunKind::plain, "2 "}, {RunKind::plain, "*"}, {RunKind::plain, " 3"}}},
        InlineCase{"spacedItalic", "a * b * c", {{RunKind::plain, "a "}, {RunKind::italic, " b "}, {RunKind::plain, " c"}}},
        InlineCase{"boldItalic", "***both***", {{RunKind::boldItalic, "both"}}},
        InlineCase{"markersInCode", "`**x**`", {{RunKind::code, "**x**"}}},
        InlineCase{"unclosedBold", "**a*", {{RunKind::plain, "**"}, {RunKind::plain, "a"}, {RunKind::plain, "*"}}},
        InlineCase{"emptyCode", "a``b", {{RunKind::plain, "a"}, {RunKind::plain, "b"}}},
        InlineCase{"acrossLines", "*one\ntwo*", {{RunKind::italic, "one\ntwo"}}}));

struct CopyCase {
    const char* name;
    QString text;
    QString copy;
};

class MarkdownCopyText : public testing::TestWithParam<CopyCase> {};

TEST_P(MarkdownCopyText, IsThePlainText)
{
    EXPECT_EQ(MarkdownMessageView::plainText(GetParam().text), GetParam().copy) << GetParam().name;
}

// List items, quote lines and later table fields are indented by two spaces, yet the result is
// trimmed as a whole, so the first line loses its indent: "- **a** b" starts at the bullet sign
// while "1. c" below it keeps its spaces. Table rows are numbered "[1]", "[2]" when there are two
// or more. A cell beyond the headers is dropped, and a short row lists just the cells it has.
INSTANTIATE_TEST_SUITE_P(
    Cases, MarkdownCopyText,
    testing::Values(
        CopyCase{"blank", "\n \n", ""},
        CopyCase{"headingThenParagraph", "# Title\nBody **bold**", "Title\n\nBody bold"},
        CopyCase{"ruleBetweenParagraphs", "one\n\n---\n\ntwo", "one\n\ntwo"},
        CopyCase{"listThenParagraph", "- **a** b\n1. c\nafter", "\u2022 a b\n  1. c\nafter"},
        CopyCase{"tableTwoRows", "intro\n| Name | Role |\n|---|---|\n| Mara | Pilot |\n| Ivo | Cook |",
                 "intro\n\n[1]\n  Name: Mara\n  Role: Pilot\n\n[2]\n  Name: Ivo\n  Role: Cook"},
        CopyCase{"tableOneRowFirst", "| Name | Role |\n|---|---|\n| Mara | `Pilot` | extra |", "Name: Mara\n  Role: Pilot"},
        CopyCase{"tableShortRow", "| A | B |\n|---|---|\n| only |", "A: only"},
        CopyCase{"tableWithoutRows", "| A | B |\n|---|---|", ""},
        CopyCase{"quote", "> *one*\n> two", "one\n  two"},
        CopyCase{"codeVerbatim", "```md\n  **kept**\n```", "**kept**"},
        CopyCase{"italicAcrossLinesKeepsStars", "*one\ntwo*", "*one\ntwo*"}));

TEST(MarkdownBlockIdentity, NamesTheKindAndTheStartOfTheText)
{
    // The "---" line ends the table and becomes a rule, since it does not start with a pipe. That
    // makes five blocks: heading, numbered item, table, rule and paragraph.
    const auto blocks = MarkdownMessageView::parse(
        QStringLiteral("## Plot\n3. x\n| A | B |\n|-|-|\n---\n") + QString(40, QLatin1Char('w')));
    ASSERT_EQ(blocks.size(), 5u);
    EXPECT_EQ(blocks[0].identity(), "h2-Plot");
    EXPECT_EQ(blocks[1].identity(), "ol3-x");
    EXPECT_EQ(blocks[2].identity(), "tbl-AB");
    // A rule has no text to be named by. Its identity is "hr-" and eight more characters, 11 in
    // all, and two calls on the same block give different ones, so it cannot serve to find a rule
    // again.
    EXPECT_TRUE(blocks[3].identity().startsWith("hr-"));
    EXPECT_EQ(blocks[3].identity().size(), 11);
    EXPECT_NE(blocks[3].identity(), blocks[3].identity());
    // 30 of the 40 letters are kept.
    EXPECT_EQ(blocks[4].identity(), "p-" + QString(30, QLatin1Char('w')));
}

// The start of a text counts whole characters: a character outside the basic plane, or a letter
// with a combining accent, is kept whole or left out, never cut.
TEST(MarkdownBlockIdentity, TakesWholeCharactersOfTheText)
{
    // This character takes two QChars, a surrogate pair, and the accented letter below takes two
    // as well, a base letter and a combining mark. A cut counted in QChars could therefore fall
    // inside either of them.
    const QString moon = QString::fromUtf8("\U0001F319");
    const QString accented = QString::fromUtf8("e\u0301");
    // In the first case the moon is the 30th character but fills QChars 30 and 31, so cutting
    // after 30 QChars would leave half a pair. In the second and third, 30 characters are 60
    // QChars. The last is shorter than the limit and is kept whole.
    const struct {
        QString text;
        QString head;
    } cases[] = {
        {QString(29, QLatin1Char('a')) + moon + QStringLiteral("bc"), QString(29, QLatin1Char('a')) + moon},
        {moon.repeated(31), moon.repeated(30)},
        {accented.repeated(31), accented.repeated(30)},
        {QStringLiteral("short ") + moon, QStringLiteral("short ") + moon},
    };
    for (const auto& c : cases) {
        const auto blocks = MarkdownMessageView::parse(c.text);
        ASSERT_EQ(blocks.size(), 1u);
        EXPECT_EQ(blocks[0].identity(), "p-" + c.head) << c.text.toStdString();
    }
}

// Returns the first block in document order that holds the text, or an invalid block when none
// does. The text searched for has to be distinctive enough that an earlier block does not match
// first.
QTextBlock textBlockContaining(const QTextDocument* document, const QString& text)
{
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
        if (block.text().contains(text))
            return block;
    return {};
}

// The text must lie inside a single fragment, that is, one run of equal format. Words that span
// bold and plain text are not found and give an empty format.
QTextCharFormat formatOf(const QTextDocument* document, const QString& text)
{
    const QTextBlock block = textBlockContaining(document, text);
    for (auto it = block.begin(); !it.atEnd(); ++it)
        if (it.fragment().text().contains(text))
            return it.fragment().charFormat();
    return {};
}

TEST(MarkdownMessageViewWidget, LaysOutEveryBlockAsTextAndRelaysOnlyTheChangedTail)
{
    MarkdownMessageView view(QStringLiteral("# Title\n\nSome <b>raw</b> **text"), false);
    ASSERT_EQ(view.blockCount(), 2);
    const QTextDocument* document = view.document();
    // Typed tags and unbalanced markers are shown as typed, never interpreted.
    EXPECT_EQ(document->toPlainText(), "Title\nSome <b>raw</b> **text");
    // The address of the layout stands for the identity of the text block. If the next setContent
    // rebuilt the heading, the pointer compared below would differ.
    const QTextLayout* heading = document->findBlockByNumber(0).layout();

    // The paragraph's closing marker arrives and a list item follows, as in a streamed reply:
    // "**text" was shown as typed and now turns bold without its stars.
    view.setContent(QStringLiteral("# Title\n\nSome <b>raw</b> **text**\n\n- item"));
    EXPECT_EQ(view.blockCount(), 3);
    EXPECT_EQ(document->findBlockByNumber(0).layout(), heading); // the unchanged heading was kept
    EXPECT_EQ(document->toPlainText(), "Title\nSome <b>raw</b> text\nitem");
    EXPECT_EQ(view.accessibleName(), "Title\nSome <b>raw</b> text\nitem");
    EXPECT_EQ(formatOf(document, "text").fontWeight(), QFont::Bold);
    EXPECT_NE(formatOf(document, "Some").fontWeight(), QFont::Bold);

    // Every kind: list markers and card shapes are painted, so the text is the author's words
    // only; code keeps its indentation and its markers; a rule is an empty line.
    view.setContent(QStringLiteral("## Notes\nOne *two*\nthree\n- bullet\n7. seventh\n> quoted\n> still\n"
                                   "| Name | Role |\n|---|---|\n| Mara | Pilot |\n| Ivo |\n"
                                   "```py\n  **kept** `x`\n```\n---\nEnd"));
    // A table is laid out as one card per row, each header followed by its cell on a line of its
    // own. Ivo's row has no second cell, so its card stops after the name and lists no Role. The
    // empty line before "End" is the rule.
    EXPECT_EQ(document->toPlainText(), "Notes\nOne two\nthree\nbullet\nseventh\nquoted\nstill\n"
                                       "Name\nMara\nRole\nPilot\nName\nIvo\n  **kept** `x`\n\nEnd");
    EXPECT_TRUE(formatOf(document, "two").fontItalic());
    const QTextBlock paragraph = textBlockContaining(document, "One");
    // The marker of a bullet and the bar of a quote are not part of the text, so both kinds are
    // set further in than a paragraph.
    EXPECT_GT(textBlockContaining(document, "bullet").blockFormat().leftMargin(), paragraph.blockFormat().leftMargin());
    EXPECT_GT(textBlockContaining(document, "quoted").blockFormat().leftMargin(), paragraph.blockFormat().leftMargin());
    // The pair holds the first and the last text block, both included. The heading, the two-line
    // paragraph, the bullet, the numbered item and the two-line quote take one text block each, 0
    // to 4. The table then has four lines for Mara and two for Ivo, which are 5 to 10.
    EXPECT_EQ(view.textBlocksOf(5), std::make_pair(5, 10)); // the table's two cards
    EXPECT_EQ(formatOf(document, "**kept**").font().family(), AIChatFonts::forSize(AIChatTextSize::standard).monoBody.family());

    // Emptying the message must also bring its size back to zero, so that nothing of the earlier
    // text's height remains.
    view.setContent(QString());
    EXPECT_EQ(view.blockCount(), 0);
    EXPECT_EQ(view.heightForWidth(300), 0);
    EXPECT_EQ(view.sizeHint(), QSize(0, 0));
}

TEST(MarkdownMessageViewWidget, HeightFollowsTheWidthAndShortTextKeepsItsNaturalWidth)
{
    // Long enough to wrap at both widths tried below, so the narrower one needs more lines and a
    // greater height.
    const QString words = QStringLiteral("The keeper rows out past the breakwater every night. ").repeated(12);
    MarkdownMessageView view(QStringLiteral("# Log\n\n") + words + QStringLiteral("\n\n```\ncode\n```\n\n---"), false);
    const int narrow = view.heightForWidth(200);
    const int wide = view.heightForWidth(600);
    EXPECT_GT(narrow, wide);
    // The code card's padding and the rule's margin below them belong to the height.
    const QTextDocument* document = view.document();
    EXPECT_GE(wide, int(document->size().height()) + 6);

    MarkdownMessageView shortText(QStringLiteral("Hi"), true);
    const QSize hint = shortText.sizeHint();
    EXPECT_GT(hint.width(), 0);
    EXPECT_LT(hint.width(), 60);
    // The hint's height must be the one for the hint's own width, or a layout that uses both would
    // cut the text or leave a gap.
    EXPECT_EQ(hint.height(), shortText.heightForWidth(hint.width()));
}

TEST(MarkdownMessageViewWidget, FollowsALiveSwitchOfAppearance)
{
    // The palette belongs to the whole application, so it is put back at the end for the tests
    // that run after this one.
    const QPalette before = QApplication::palette();
    QApplication::setPalette(Appearance::palette(ColorScheme::light));
    MarkdownMessageView view(QStringLiteral("Plain words\n\n```\ncode\n```"), false);
    view.resize(300, view.heightForWidth(300));
    view.show();
    QApplication::processEvents();
    const QTextBlock code = textBlockContaining(view.document(), "code");
    // A point in the padding of the code card: 4 pixels from the left edge and 3 above the top of
    // the first code line. No letter is drawn there, so the pixel shows the card's own colour.
    const QPoint inCard(4, int(code.layout()->position().y() + code.layout()->lineAt(0).y()) - 3);
    // Light is already set when the view is made, so the first round checks the starting colours
    // and the second checks the switch itself. Text colour is read from the document's formats and
    // card colour from a grabbed image, because the card is painted and is not part of the text.
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        QApplication::setPalette(Appearance::palette(scheme));
        QApplication::processEvents();
        const QPalette palette = Appearance::palette(scheme);
        EXPECT_EQ(formatOf(view.document(), "Plain").foreground().color(), AppTheme::Colors::textPrimary.resolve(palette));
        EXPECT_EQ(view.grab().toImage().pixelColor(inCard), AppTheme::Colors::backgroundTertiary.resolve(palette));
    }
    QApplication::setPalette(before);
}

} // namespace markdown_message_view_tests

using namespace markdown_message_view_tests;

TEST(MarkdownMessageViewWidget, AStreamedReplyParsesAsTheWholeTextAtEveryStep)
{
    // Blank lines inside code, tables and quotes ended by blank lines, blank lines with spaces,
    // and text that only becomes a block kind as it grows (a rule, a fence, a table).
    const QString reply = QStringLiteral(
        "# Plan\n\nMara **walks**\nthe harbor.\n\n  \n- one\n- two\n\n```text\nfirst\n\n\nsecond\n```\n\n"
        "| Name | Role |\n|---|---|\n| Mara | Pilot |\n\n> quoted\n> more\n\n---\n\n1. last\n\nEnd\n\n");
    MarkdownMessageView view;
    // The same view grows by 1, 3 or 7 characters at a time, so a fence or a table separator
    // sometimes arrives in pieces and sometimes whole. Clearing the content first makes each round
    // start from an empty message.
    for (const int step : {1, 3, 7}) {
        view.setContent(QString());
        for (qsizetype length = 0; length <= reply.size(); length += step) {
            const QString shown = reply.left(length);
            view.setContent(shown);
            // Compares what the view built up step by step with a fresh parse of the same prefix.
            // It stops at the first difference, since later steps build on that state.
            ASSERT_TRUE(view.blocks() == MarkdownMessageView::parse(shown)) << "step " << step << " at " << length;
        }
    }
    // A change before the last blank line (an edit, not growth) is parsed whole.
    const QString edited = QString(reply).replace(QStringLiteral("```text\nfirst\n\n"), QStringLiteral("first\n\n"));
    view.setContent(edited);
    EXPECT_TRUE(view.blocks() == MarkdownMessageView::parse(edited));
    EXPECT_EQ(view.document()->toPlainText(), MarkdownMessageView(edited).document()->toPlainText());
}

namespace markdown_message_view_tests {

// Short texts of the characters the rules turn on, with the whitespace the rules tell apart
// (ASCII, no-break and line separators), a digit that is not ASCII, a pair of surrogates and
// a lone one.
QString markdownSample(QRandomGenerator& random, int longest)
{
    static const QString alphabet = QStringLiteral("*`#-_+|:>.19a \t\n\r\v\f\u00A0\u2028\u0663");
    QString text;
    // The length counts picks, from 0 up to and including the longest. A surrogate pair is one
    // pick but two QChars, so a sample can be longer than that number.
    const int length = int(random.bounded(longest + 1));
    for (int index = 0; index < length; ++index) {
        // The two picks beyond the alphabet stand for the surrogate pair and the lone surrogate,
        // which cannot be single entries of the string.
        const int pick = int(random.bounded(alphabet.size() + 2));
        if (pick < alphabet.size())
            text += alphabet[pick];
        else if (pick == alphabet.size())
            text += QStringLiteral("\U0001F600");
        else
            text += QChar(0xD800);
    }
    return text;
}

} // namespace markdown_message_view_tests

using namespace markdown_message_view_tests;

TEST(MarkdownMessageViewRules, MatchTheDialectsExpressionsOnEveryLine)
{
    // The scanner against the expressions themselves, on many short lines.
    const QRegularExpression heading(QStringLiteral("^(#{1,4})\\s+(.+)$"));
    const QRegularExpression rule(QStringLiteral("^[-*_]{3,}$"));
    // Anchored at the start alone: a pipe, optional spaces or colons, then at least one dash.
    // Whatever follows is not looked at, so "|---|:-:|" and "| --- |" both count.
    const QRegularExpression separator(QStringLiteral("^\\|[\\s:]*-+"));
    const QRegularExpression bullet(QStringLiteral("^[-*+]\\s+(.+)$"));
    // Without the Unicode option, \d and \s match ASCII digits and spaces alone. A line that
    // starts with the Arabic digit of the sample alphabet is therefore no numbered item, and a
    // no-break space does not separate a marker from its text.
    const QRegularExpression numbered(QStringLiteral("^(\\d+)\\.\\s+(.+)$"));
    // Strips tabs and Unicode space separators but leaves carriage returns, form feeds and line
    // separators, unlike QString::trimmed. The paragraph branch below applies trimmed on top, so a
    // line of one carriage return passes this trim, is empty after the second and gives no block.
    const auto trim = [](QString line) {
        const auto blank = [](QChar c) { return c == u'\t' || c.category() == QChar::Separator_Space; };
        while (!line.isEmpty() && blank(line.front()))
            line.remove(0, 1);
        while (!line.isEmpty() && blank(line.back()))
            line.chop(1);
        return line;
    };
    // A fixed seed gives the same samples on each run, so a failure can be repeated.
    QRandomGenerator random(41);
    for (int sample = 0; sample < 20000; ++sample) {
        const QString line = markdownSample(random, 10).remove(QLatin1Char('\n'));
        const QString trimmed = trim(line);
        QString expected;
        if (trimmed.isEmpty())
            expected = QString();
        else if (const auto match = heading.match(trimmed); match.hasMatch())
            expected = QStringLiteral("h%1[%2]").arg(match.capturedLength(1)).arg(match.captured(2));
        else if (rule.match(trimmed).hasMatch())
            expected = QStringLiteral("hr");
        else if (trimmed.startsWith(QStringLiteral("```")))
            expected = QStringLiteral("code(%1)[]").arg(trim(trimmed.mid(3)).isEmpty() ? QStringLiteral("-") : trim(trimmed.mid(3)));
        else if (const auto match = bullet.match(trimmed); match.hasMatch())
            expected = QStringLiteral("ul[%1]").arg(match.captured(1));
        else if (const auto match = numbered.match(trimmed); match.hasMatch()) {
            bool ok = false;
            const qint64 number = match.captured(1).toLongLong(&ok);
            // A number too large for qint64 is shown as 1, the same rule as the case
            // "hugeNumberIsOne".
            expected = QStringLiteral("ol%1[%2]").arg(ok ? number : 1).arg(match.captured(2));
        } else if (trimmed.startsWith(QLatin1Char('>')))
            expected = QStringLiteral("bq[%1]").arg(trim(trimmed.mid(1)));
        else if (!trimmed.trimmed().isEmpty())
            expected = QStringLiteral("p[%1]").arg(trimmed.trimmed());
        // The line is printed as hex because it may hold control characters that would not show in
        // the log.
        ASSERT_EQ(describe(MarkdownMessageView::parse(line)), expected) << line.toUtf8().toHex().constData();

        // A line below a pipe makes a table exactly when it is a separator line.
        const bool table = separator.match(trimmed).hasMatch();
        const auto blocks = MarkdownMessageView::parse(QStringLiteral("| A |\n") + line);
        ASSERT_EQ(!blocks.empty() && blocks.front().kind == Kind::table, table) << line.toUtf8().toHex().constData();
    }
}

TEST(MarkdownMessageViewRules, InlineRunsAndCopyTextMatchTheDialect)
{
    // The copy text's four replacements, and the inline runs' plain substring search, as the
    // dialect states them, against the scanner on many short texts.
    const std::array<QRegularExpression, 4> strip{
        QRegularExpression(QStringLiteral("\\*{3}(.+?)\\*{3}")), QRegularExpression(QStringLiteral("\\*{2}(.+?)\\*{2}")),
        QRegularExpression(QStringLiteral("\\*(.+?)\\*")), QRegularExpression(QStringLiteral("`(.+?)`"))};
    const auto runs = [](const QString& text) {
        // When several markers start at the same place, the earlier entry wins, because a later
        // one must be found strictly nearer to replace it. At "***both***" all three star markers
        // match at 0, and "***" is taken.
        const std::array<std::pair<QString, RunKind>, 4> markers{
            {{"`", RunKind::code}, {"***", RunKind::boldItalic}, {"**", RunKind::bold}, {"*", RunKind::italic}}};
        std::vector<MarkdownInlineRun> result;
        qsizetype position = 0;
        while (position < text.size()) {
            qsizetype best = -1;
            const std::pair<QString, RunKind>* chosen = nullptr;
            for (const auto& marker : markers)
                if (const qsizetype found = text.indexOf(marker.first, position); found >= 0 && (best < 0 || found < best)) {
                    best = found;
                    chosen = &marker;
                }
            if (!chosen) {
                result.push_back({RunKind::plain, text.mid(position)});
                break;
            }
            if (best > position)
                result.push_back({RunKind::plain, text.mid(position, best - position)});
            const qsizetype start = best + chosen->first.size();
            const qsizetype closing = text.indexOf(chosen->first, start);
            // For "**a*" no second "**" follows, so the marker itself becomes a plain run and the
            // search goes on behind it. The single star at 3 then gives the run "a" and, also
            // without a partner, the run "*". The position moves forward on each pass, so the loop
            // ends.
            if (closing < 0) {
                result.push_back({RunKind::plain, chosen->first});
                position = start;
                continue;
            }
            // An empty pair is skipped without a run. In "a``b" the opening marker is at 1 and the
            // closing one at 2, and reading goes on at 3 with "b".
            if (closing > start)
                result.push_back({chosen->second, text.mid(start, closing - start)});
            position = closing + chosen->first.size();
        }
        return result;
    };
    QRandomGenerator random(26);
    for (int sample = 0; sample < 20000; ++sample) {
        const QString text = markdownSample(random, 14);
        QString expected = text;
        // Each pattern works on the result of the one before, so the text left by the star
        // patterns is what the backtick pattern sees.
        for (const QRegularExpression& pattern : strip)
            expected.replace(pattern, QStringLiteral("\\1"));
        ASSERT_EQ(MarkdownMessageView::stripInlineMarkdown(text), expected) << text.toUtf8().toHex().constData();
        ASSERT_TRUE(MarkdownMessageView::parseInlineMarkdown(text) == runs(text)) << text.toUtf8().toHex().constData();
    }
}

TEST(MarkdownMessageViewRules, CopyTextOfALongReplyKeepsEveryBlock)
{
    // Line feeds inside code count towards the runs of three or more that become two.
    const QString reply = QStringLiteral("# Log\n\n```\na\n\n\n\nb\n```\n\n- one\n\n\n- two\n> q\n>\n> r\n\n| H | I |\n|-|-|\n| x | **y** |\n");
    // The four line feeds between "a" and "b" shrink to two, while the blank lines between the
    // list items vanish because items are joined by a single line feed. The quote's empty line
    // still gets its two-space indent, and the table's one row has no "[1]" above it.
    EXPECT_EQ(MarkdownMessageView::plainText(reply).toStdString(), "Log\n\na\n\nb\n\n  \u2022 one\n  \u2022 two\n  q\n  \n  r\n\n  H: x\n  I: y");
}

TEST(MarkdownMessageViewWidget, APaintDeepInALongReplyPlacesItsShapesOnItsText)
{
    // Nothing has asked for the height, so the paint itself lays the text out down to the
    // painted part: the cards there sit behind their code, the lines between stay unfilled.
    QString reply;
    for (int index = 0; index < 400; ++index)
        reply += QStringLiteral("Notes on the harbor, part %1.\n\n```\ncode %1\n```\n\n").arg(index);
    MarkdownMessageView view(reply, false);
    // The height is set by hand to reach past the painted strip. Calling heightForWidth here would
    // lay the text out beforehand and defeat the test.
    view.resize(300, 30000);
    const QRect painted(0, 20000, 300, 200);
    const QImage image = view.grab(painted).toImage();
    const QAbstractTextDocumentLayout* layout = view.document()->documentLayout();
    int cards = 0;
    for (QTextBlock block = view.document()->begin(); block.isValid(); block = block.next()) {
        const QRectF box = layout->blockBoundingRect(block);
        if (box.bottom() < painted.top() || box.top() > painted.bottom() || !block.text().startsWith("code"))
            continue;
        const QTextLine line = block.layout()->lineAt(0);
        // The middle of the code line, moved from document to image coordinates: the grabbed image
        // starts at the strip's top, so document y 20100 is image y 100.
        const int y = int(block.layout()->position().y() + line.y() + line.height() / 2) - painted.top();
        if (y - int(line.height()) - 12 < 0 || y >= painted.height())
            continue; // wholly in the painted part, with the line above it
        // Sampled 20 pixels to the right of the end of the code, where the card's background shows
        // and no letter can be hit. The second sample, a line height and 12 pixels higher, must
        // fall outside the card and so differ in colour.
        const QRgb card = image.pixel(int(box.left() + line.naturalTextWidth()) + 20, y);
        EXPECT_EQ(card, AppTheme::Colors::backgroundTertiary.resolve(view.palette()).rgb()) << block.text().toStdString();
        EXPECT_NE(image.pixel(int(box.left() + line.naturalTextWidth()) + 20, y - int(line.height()) - 12), card);
        ++cards;
    }
    // Without this the test would also pass if no code line fell inside the strip and nothing had
    // been compared.
    EXPECT_GE(cards, 1);
}
