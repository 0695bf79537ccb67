// The submission manuscript layout: title page and word count, paragraph styles by kind, tabs,
// the closing marker, and the options as a notification's user info.

#include "services/editor/ManuscriptSubmissionFormatter.h"
#include "services/editor/PageBreakFormatter.h"
#include "platform/text/TextAttributeKeys.h"

#include <gtest/gtest.h>

using namespace mirefell;
using Formatter = ManuscriptSubmissionFormatter;
using Mode = ManuscriptSubmissionWordCountMode;

// Approximate counts below 1000 are written as they are, and from there on they go to the nearest
// thousand, with halves rounded up: 1499 gives 1000 and 1500 gives 2000.
TEST(ManuscriptSubmissionFormatter, CountsWordsForTheTitlePage)
{
    const struct {
        qint64 count;
        Mode mode;
        const char* text;
    } cases[] = {
        {999, Mode::approximate, "999"},           {999, Mode::exact, "999"},
        {1000, Mode::approximate, "Approximately 1000"}, {1499, Mode::approximate, "Approximately 1000"},
        {1500, Mode::approximate, "Approximately 2000"}, {84321, Mode::approximate, "Approximately 84000"},
        {84321, Mode::exact, "84321"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Formatter::formattedWordCount(c.count, c.mode), c.text) << c.count;
    // A field is trimmed at both ends, line feeds included, and the placeholder steps in when
    // nothing is left.
    EXPECT_EQ(Formatter::sanitizedTitlePageField("   ", "[Your Name]"), "[Your Name]");
    EXPECT_EQ(Formatter::sanitizedTitlePageField("  Ada Lane \n", "[Your Name]"), "Ada Lane");
}

TEST(ManuscriptSubmissionFormatter, PutsOneTitlePageInFrontEvenWhenFormattedAgain)
{
    ManuscriptSubmissionOptions options;
    options.authorName = "Ada Lane";
    options.manuscriptTitle = "Tides";
    const AttributedString empty = Formatter::makeSubmissionAttributedString(AttributedString(), options);
    const QStringList lines = empty.string().split('\n');
    EXPECT_EQ(lines.size(), 28);   // 27 lines, each ended by a line feed
    EXPECT_EQ(lines[0], "Ada Lane\tWord Count: 0");
    EXPECT_EQ(lines[13], "Tides");
    EXPECT_EQ(lines[14], "Ada Lane");
    EXPECT_EQ(lines[3], "[Phone Number]");
    EXPECT_EQ(empty.attributes(5).value(Formatter::titlePageMarkerAttribute), "generated-submission-title-page");

    const AttributedString source(QStringLiteral("It was\tdark and stormy.\n* * *\nMorning came."));
    const AttributedString once = Formatter::makeSubmissionAttributedString(source, options);
    // The scene break counts as three words, one for each asterisk: 5 + 3 + 2 = 10. The tab
    // becomes four spaces in the body, while the one in the title page's first line stays.
    EXPECT_TRUE(once.string().startsWith("Ada Lane\tWord Count: 10\n"));
    EXPECT_TRUE(once.string().endsWith("It was    dark and stormy.\n* * *\nMorning came."));
    // Formatting again must take out the old title page before counting. If its words were counted
    // too, the total would no longer be 10 and the strings would differ.
    EXPECT_EQ(Formatter::makeSubmissionAttributedString(once, options).string(), once.string());
    // Without its marker the title page is still found by its layout; a sixth line holding a
    // space is no generated layout.
    EXPECT_EQ(Formatter::makeSubmissionAttributedString(AttributedString(once.string()), options).string(), once.string());
    QString altered = once.string();
    // The space goes between the first two adjacent line feeds, so the line that was empty now
    // holds one character.
    altered.insert(altered.indexOf("\n\n") + 1, ' ');
    EXPECT_TRUE(Formatter::removingGeneratedTitlePage(AttributedString(altered)).string().startsWith("Ada Lane"));

    options.includeTitlePage = false;
    options.appendTheEnd = true;
    // Turning the title page off also removes the one made earlier, so the result starts with the
    // author's text.
    const AttributedString noTitle = Formatter::makeSubmissionAttributedString(once, options);
    EXPECT_EQ(noTitle.string(), QStringLiteral("It was    dark and stormy.\n* * *\nMorning came.\n\nTHE END\n"));
    // The text ends in "END" and a line feed, so three from the end is the N, well inside the
    // closing marker.
    EXPECT_EQ(noTitle.attributes(noTitle.length() - 3).paragraphStyle->alignment, TextAlignment::center);
    EXPECT_EQ(noTitle.attributes(0).font, (TextFont{"Times New Roman", 12, false, false}));
}

// A title that reads like a chapter heading: the chapter breaks that follow the layout leave
// the title page whole, and formatting again still finds and replaces it, also a title page
// that an earlier pass broke before its title.
TEST(ManuscriptSubmissionFormatter, ATitleLikeAChapterKeepsItsTitlePageWhole)
{
    ManuscriptSubmissionOptions options;
    options.authorName = "Ada Lane";
    options.manuscriptTitle = "Chapter One";
    const AttributedString source(QStringLiteral("Chapter One\nThe office flooded.\nChapter Two\nMore rain."));
    AttributedString once = Formatter::makeSubmissionAttributedString(source, options);
    const auto page = Formatter::generatedTitlePage(once);
    ASSERT_TRUE(page);
    // The page is copied before the next call, which inserts form feeds into the same string.
    // Comparing with this copy shows that none of them landed inside the title page.
    const QString titlePage = once.string().left(page->end());
    PageBreakFormatter::applyDetectedChapterBreaks(once);
    // The title and the first heading of the body have the same words, yet only the heading gets a
    // form feed. It stands directly after the page, so the break also parts the title page from
    // the text.
    EXPECT_EQ(once.string(), titlePage + QStringLiteral("\fChapter One\nThe office flooded.\n\fChapter Two\nMore rain."));

    AttributedString twice = Formatter::makeSubmissionAttributedString(once, options);
    PageBreakFormatter::applyDetectedChapterBreaks(twice);
    // The input already has its chapter breaks this time, so an equal result means that neither
    // the page nor the form feeds pile up over repeated passes.
    EXPECT_EQ(twice.string(), once.string());
    EXPECT_EQ(twice.string().count(QStringLiteral("Word Count:")), 1);


    // The marked walk ends at the first run without the marker: what follows it is the author's.
    TextAttributes marked;
    marked.custom[Formatter::titlePageMarkerAttribute] = Formatter::titlePageMarkerValue;
    // The marker alone identifies this page, since a single short line has nothing of the
    // generated layout. The marked run takes offsets 0 to 3, so the range ends at 4, and "Kept"
    // stays in the text despite carrying the marker.
    AttributedString split(QStringLiteral("Ada\n"), marked);
    split.append(AttributedString(QStringLiteral("\f")));
    split.append(AttributedString(QStringLiteral("Kept\n"), marked));
    split.append(AttributedString(QStringLiteral("Body")));
    const auto walked = Formatter::generatedTitlePage(split);
    ASSERT_TRUE(walked);
    EXPECT_EQ(walked->end(), 4);
    EXPECT_EQ(Formatter::removingGeneratedTitlePage(split).string(), QStringLiteral("\fKept\nBody"));
}

// The title page names the author by the author name alone; a last name given for the running
// header never stands in for it.
TEST(ManuscriptSubmissionFormatter, TitlePageNamesTheAuthorOrItsPlaceholder)
{
    ManuscriptSubmissionOptions options;
    options.authorName = "  ";
    options.authorLastName = "Lee";
    options.manuscriptTitle = "Tides";
    const QStringList lines = Formatter::makeSubmissionAttributedString(AttributedString(), options).string().split('\n');
    // A name of spaces counts as missing. The first line and the byline must agree with the first
    // contact line, so all three places are checked.
    EXPECT_EQ(lines[0], "[Your Name]\tWord Count: 0");
    EXPECT_EQ(lines[14], "[Your Name]");
    EXPECT_EQ(Formatter::titlePageContactLines(options).first(), "[Your Name]");
}

TEST(ManuscriptSubmissionFormatter, StylesParagraphsByKind)
{
    // Formats a one-paragraph text and returns the style at its first character. It reads that
    // style without a check, so it relies on the body pass giving every such text a paragraph
    // style. The callback may be empty and is tested first, because calling an empty std::function
    // throws.
    const auto styleOf = [](const QString& text, const std::function<void(TextAttributes&)>& set = {}) {
        TextAttributes a;
        if (set)
            set(a);
        const AttributedString body = Formatter::applyBodyStyle(AttributedString(text, a));
        return *body.attributes(0).paragraphStyle;
    };
    // Headings are recognised by their words alone here, without any attribute, and are centred
    // with no first-line indent.
    for (const char* heading : {"Chapter 1", "CHAPTER ONE", "Prologue", "Part Two", "Act I"}) {
        const ParagraphStyle s = styleOf(QString::fromLatin1(heading));
        EXPECT_EQ(s.firstLineHeadIndent, 0) << heading;
        EXPECT_EQ(s.alignment, TextAlignment::center) << heading;
    }
    // These come close to a heading but get the body indent of 36: one starts in lower case, one
    // goes on after a colon, and one is 8 + 51 = 59 characters long.
    for (const QString& body : {QStringLiteral("chapter one"), QStringLiteral("Prologue: The Fire"),
                                QStringLiteral("Chapter ") + QString(51, 'x')}) {
        EXPECT_EQ(styleOf(body).firstLineHeadIndent, 36) << qPrintable(body);
    }
    ParagraphStyle indented;
    indented.firstLineHeadIndent = 36;
    // An indent that is already there outweighs the heading words: bare "Act I" would get 0.
    EXPECT_EQ(styleOf("Act I", [&](auto& a) { a.paragraphStyle = indented; }).firstLineHeadIndent, 36);
    ParagraphStyle dropped;
    dropped.paragraphSpacingBefore = 72;
    dropped.alignment = TextAlignment::right;
    // The text gives no hint of a heading, so it is the incoming style that counts: the large
    // space before the paragraph and the alignment both survive the body pass.
    const ParagraphStyle kept = styleOf("Anything at all", [&](auto& a) { a.paragraphStyle = dropped; });
    EXPECT_EQ(kept.paragraphSpacingBefore, 72);
    EXPECT_EQ(kept.alignment, TextAlignment::right);
    EXPECT_EQ(styleOf("* * *").alignment, TextAlignment::center);
    EXPECT_EQ(styleOf("* * *").firstLineHeadIndent, 0);
    // The paragraph attributes choose the layout regardless of the words: a block quote moves in
    // by 36, verse by half of that, and a paragraph marked as unindented loses the 36 that prose
    // would get.
    EXPECT_EQ(styleOf("quoted", [](auto& a) { a.custom[attributeKeys::blockQuoteParagraph] = true; }).headIndent, 36);
    EXPECT_EQ(styleOf("verse", [](auto& a) { a.custom[attributeKeys::poetryParagraph] = true; }).headIndent, 18);
    EXPECT_EQ(styleOf("flush", [](auto& a) { a.custom[attributeKeys::noIndentParagraph] = true; }).firstLineHeadIndent, 0);
    EXPECT_EQ(styleOf("Dedication", [](auto& a) { a.custom[attributeKeys::frontBackMatterHeading] = true; }).alignment,
              TextAlignment::center);
    // The whole font is replaced, its face included.
    TextAttributes boldItalic;
    boldItalic.font = TextFont{"Georgia", 15, true, true};
    EXPECT_EQ(Formatter::applyBodyStyle(AttributedString(QStringLiteral("Loud."), boldItalic)).attributes(0).font,
              (TextFont{"Times New Roman", 12, false, false}));
    const ParagraphStyle body = styleOf("Plain prose.");
    EXPECT_EQ(body.firstLineHeadIndent, 36);
    EXPECT_EQ(body.lineSpacing, 12);
}

TEST(ManuscriptSubmissionFormatter, OptionsTravelAsUserInfo)
{
    ManuscriptSubmissionOptions options;
    options.authorLastName = "Lane";
    options.includeTitlePage = false;
    options.wordCountMode = Mode::exact;
    const QVariantMap info = options.notificationUserInfo();
    // All ten entries are written even though only three options were set, so fields left at their
    // defaults travel too.
    EXPECT_EQ(info.size(), 10);
    EXPECT_EQ(info.value("submissionWordCountMode"), "exact");
    EXPECT_EQ(ManuscriptSubmissionOptions::fromNotificationUserInfo(info), options);
    QVariantMap wrong = info;
    wrong["submissionIncludeTitlePage"] = "no";
    // A wrong type rejects the whole map instead of falling back to a default. The type has to be
    // looked at itself, because QVariant would convert the string "no" to true.
    EXPECT_FALSE(ManuscriptSubmissionOptions::fromNotificationUserInfo(wrong));
    // Starting again from the good map leaves the unknown mode as the only error, so the failure
    // can't come from the earlier change.
    wrong = info;
    wrong["submissionWordCountMode"] = "rough";
    EXPECT_FALSE(ManuscriptSubmissionOptions::fromNotificationUserInfo(wrong));
    wrong.remove("submissionAuthorName");
    EXPECT_FALSE(ManuscriptSubmissionOptions::fromNotificationUserInfo(wrong));
}
