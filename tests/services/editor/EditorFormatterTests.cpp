// The formatters the editors share: find rules, writer styles, scene and page breaks, chapter
// headings, Markdown shortcuts, templates, clean-up, paste reading and the revision comparison.

#include "platform/text/TextAttributeKeys.h"
#include "services/editor/DocumentFindNavigator.h"
#include "services/editor/FrontBackMatterTemplateFormatter.h"
#include "services/editor/ManuscriptPasteboard.h"
#include "services/editor/MarkdownTypingShortcutFormatter.h"
#include "services/editor/PageBreakFormatter.h"
#include "services/editor/RevisionParagraphChange.h"
#include "services/editor/SceneBreakFormatter.h"
#include "services/editor/WriterParagraphFormatter.h"

#include <QMimeData>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace mirefell;

namespace {

// Turns ranges into plain number pairs, so the expected matches can stand in a table as {location,
// length}.
std::vector<std::pair<int, int>> pairs(const std::vector<TextRange>& ranges)
{
    std::vector<std::pair<int, int>> out;
    for (const auto& r : ranges)
        out.emplace_back(r.location, r.length);
    return out;
}

} // namespace

TEST(DocumentFindNavigator, MatchesFollowCaseAndWholeWordRules)
{
    // In the queries below the third field turns on case matching and the fourth whole words; both
    // are off when left out.
    struct Case {
        QString text;
        DocumentFindQuery query;
        std::vector<std::pair<int, int>> expected;
    };
    // Whole-word search treats the underscore as part of a word, so "the_end" gives no match and
    // the last "the" is found at 26. Matches don't overlap: "aaaa" holds "aa" at 0 and 2, not at
    // 1. An empty query finds nothing. A match's length is that of the text found, not of the
    // query, so a four-unit query can match five units where the accent is a separate code unit.
    const std::vector<Case> cases{
        {QStringLiteral("the other theme, the_end, the."), {QStringLiteral("the"), {}, false, true}, {{0, 3}, {26, 3}}},
        {QStringLiteral("ana ANA Ana"), {QStringLiteral("Ana")}, {{0, 3}, {4, 3}, {8, 3}}},
        {QStringLiteral("ana ANA Ana"), {QStringLiteral("Ana"), {}, true}, {{8, 3}}},
        {QStringLiteral("aaaa"), {QStringLiteral("aa")}, {{0, 2}, {2, 2}}},
        {QStringLiteral("anything"), {QString()}, {}},
        // A block separator of the editor's raw text is no word character.
        {QStringLiteral("end\u2029the"), {QStringLiteral("the"), {}, false, true}, {{4, 3}}},
        // Canonically equivalent spellings match each other, never part of a composed character.
        {QStringLiteral("Caf\u00e9 cafe\u0301"), {QStringLiteral("caf\u00e9")}, {{0, 4}, {5, 5}}},
        {QStringLiteral("Caf\u00e9 cafe\u0301"), {QStringLiteral("cafe\u0301"), {}, true}, {{5, 5}}},
        {QStringLiteral("cafe\u0301"), {QStringLiteral("cafe")}, {}},
        // Whole words end on a character the reader sees, not inside one.
        {QStringLiteral("the\u200d! the"), {QStringLiteral("the"), {}, false, true}, {{6, 3}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(pairs(DocumentFindNavigator::matches(c.text, c.query)), c.expected) << c.text.toStdString();
}

TEST(DocumentFindNavigator, StepsWrapAndSuggestionsAreSingleShortLines)
{
    // Indexes count from zero and wrap at both ends: after 2 of 3 comes 0, and before 0 comes 2.
    // With no matches there is no index to step to.
    EXPECT_EQ(DocumentFindNavigator::nextIndex(2, 3, DocumentFindDirection::next), 0);
    EXPECT_EQ(DocumentFindNavigator::nextIndex(0, 3, DocumentFindDirection::previous), 2);
    EXPECT_EQ(DocumentFindNavigator::nextIndex(0, 0, DocumentFindDirection::next), std::nullopt);
    // The selection is trimmed before it is judged, so its trailing line break does no harm, while
    // one between words rules it out. A length of 120 is still accepted.
    EXPECT_EQ(DocumentFindNavigator::suggestedQuery(QStringLiteral("  Chapter One \n")), QStringLiteral("Chapter One"));
    EXPECT_EQ(DocumentFindNavigator::suggestedQuery(QStringLiteral("two\nlines")), std::nullopt);
    EXPECT_EQ(DocumentFindNavigator::suggestedQuery(QString(121, u'a')), std::nullopt);
    EXPECT_EQ(DocumentFindNavigator::suggestedQuery(QString(120, u'a')), QString(120, u'a'));
    // The limit counts characters, not UTF-16 units.
    const QString accented = QStringLiteral("e\u0301").repeated(120);
    // The accented text has 240 UTF-16 units but 120 characters, so it passes; one more letter
    // makes 121.
    EXPECT_EQ(DocumentFindNavigator::suggestedQuery(accented), accented);
    EXPECT_EQ(DocumentFindNavigator::suggestedQuery(accented + QStringLiteral("e")), std::nullopt);
    // The first field is the number of matches and the second the current index from zero, shown
    // to the reader from one. Without matches, or without a current index, there is no number.
    EXPECT_EQ((DocumentFindStatus{5, 0}.currentMatchNumber()), 1);
    EXPECT_EQ((DocumentFindStatus{0, 0}.currentMatchNumber()), std::nullopt);
    EXPECT_EQ((DocumentFindStatus{5, std::nullopt}.currentMatchNumber()), std::nullopt);
}

TEST(DocumentFindNavigator, ReplacementTakesTheAttributesOfTheMatchStart)
{
    TextAttributes boldItalic;
    boldItalic.font = TextFont{QStringLiteral("Serif"), 12, true, true};
    AttributedString text(QStringLiteral("Xy plain"), boldItalic);
    // Clears all but the first letter, so the match "Xy" begins bold italic and ends plain. Both
    // letters of the replacement then have to follow the X.
    text.setAttributes({1, 7}, TextAttributes{});
    const AttributedString r = DocumentFindNavigator::replacementString({0, 2}, text, QStringLiteral("Zz"));
    EXPECT_EQ(r.string(), QStringLiteral("Zz"));
    EXPECT_EQ(r.attributes(1).font, boldItalic.font);
}

TEST(WriterParagraphFormatter, ApplyRestylesAndMarksWholeParagraphs)
{
    AttributedString text(QStringLiteral("One\nTwo\nThree"));
    // The selection is the single letter at 5, but the style covers the whole paragraph, units 4
    // to 7 with its line break. The tail indent is negative because it is measured back from the
    // right edge.
    WriterParagraphFormatter::apply(WriterParagraphStyleKind::blockQuote, text, {5, 1});
    EXPECT_FALSE(text.attributes(0).has(WriterParagraphFormatter::blockQuoteAttributeKey));
    for (int i = 4; i < 8; ++i)
        EXPECT_TRUE(text.attributes(i).has(WriterParagraphFormatter::blockQuoteAttributeKey)) << i;
    EXPECT_EQ(text.attributes(4).paragraphStyle->headIndent, 36);
    EXPECT_EQ(text.attributes(4).paragraphStyle->tailIndent, -36);
    // An empty selection restyles the paragraph around the caret, and the body style takes the
    // quote mark away again. If the key stayed, the text would look like body but still count as a
    // quote.
    WriterParagraphFormatter::apply(WriterParagraphStyleKind::body, text, {5, 0});
    EXPECT_FALSE(text.attributes(5).has(WriterParagraphFormatter::blockQuoteAttributeKey));
    EXPECT_EQ(text.attributes(5).paragraphStyle->firstLineHeadIndent, 36);
    // The poetry style is applied to the second paragraph only, so the check has to look past the
    // first paragraph of the range.
    EXPECT_TRUE(WriterParagraphFormatter::containsPoetryParagraph(
        [] {
            AttributedString t(QStringLiteral("a\nb"));
            WriterParagraphFormatter::apply(WriterParagraphStyleKind::poetry, t, {2, 0});
            return t;
        }(),
        {0, 3}));
}

TEST(SceneBreakFormatter, ReturnAfterTypedBreakMakesTheCanonicalBreak)
{
    const AttributedString text(QStringLiteral("Before\n* * *\nAfter"));
    // The typed break occupies units 7 to 11 and the caret stands after it at 12.
    const auto edit = SceneBreakFormatter::newlineEdit(text, {12, 0}, 36);
    ASSERT_TRUE(edit);
    // The range takes in the break's own line end at 12, and the replacement brings a new one.
    // Otherwise an empty line would remain before "After". The caret lands at 7 + 4 = 11, the
    // start of the next paragraph.
    EXPECT_EQ(edit->range, (TextRange{7, 6}));
    EXPECT_EQ(edit->replacement.string(), QStringLiteral("***\n"));
    EXPECT_TRUE(edit->replacement.attributes(0).has(SceneBreakFormatter::sceneBreakAttributeKey));
    EXPECT_EQ(edit->replacement.attributes(0).paragraphStyle->alignment, TextAlignment::center);
    EXPECT_EQ(edit->cursorLocation, 11);
    EXPECT_EQ(edit->typingAttributes->paragraphStyle->firstLineHeadIndent, 36);
    // A caret in an ordinary paragraph gives no edit, which leaves Return to its normal action.
    EXPECT_FALSE(SceneBreakFormatter::newlineEdit(text, {3, 0}, 36));
    // Inserting mid-paragraph puts the break on its own line.
    const auto insert = SceneBreakFormatter::insertionEdit(AttributedString(QStringLiteral("ab")), {1, 0}, 0);
    ASSERT_TRUE(insert);
    EXPECT_EQ(insert->replacement.string(), QStringLiteral("\n***\n"));
    // Five units go in at 1, so the caret ends at 6, just before the "b".
    EXPECT_EQ(insert->cursorLocation, 6);
}

TEST(PageBreakFormatter, InsertAndRemoveEditsAndChapterBreaks)
{
    const AttributedString text(QStringLiteral("ab\fcd"));
    // No break is offered at the very start of the text, nor at 2, right against the break that
    // already stands there.
    EXPECT_FALSE(PageBreakFormatter::insertionEdit(text, {0, 0}));
    EXPECT_FALSE(PageBreakFormatter::insertionEdit(text, {2, 0}));
    const auto insert = PageBreakFormatter::insertionEdit(text, {1, 0});
    ASSERT_TRUE(insert);
    EXPECT_EQ(insert->replacement.string(), QStringLiteral("\f"));
    EXPECT_EQ(insert->replacement.attributes(0).value(PageBreakFormatter::markerAttributeKey),
              PageBreakFormatter::markerAttributeValue);
    // With the caret just after the form feed, the removal covers that one character and nothing
    // around it.
    const auto removal = PageBreakFormatter::removalEdit(text, {3, 0});
    ASSERT_TRUE(removal);
    EXPECT_EQ(removal->range, (TextRange{2, 1}));

    AttributedString book(QStringLiteral("Chapter One\nText.\nPART II\n\nChapter Two\nMore.\nepilogue\n"));
    // A part line and the chapter line below it form one group even with an empty line between
    // them. So there are two groups, and the epilogue line is in neither.
    EXPECT_EQ(ChapterBreakFormatter::headingGroups(book).size(), 2u);
    PageBreakFormatter::applyDetectedChapterBreaks(book);
    // The first group opens the text and gets no break. The second gets a single one before its
    // first heading, so the part and its chapter stay on the same page.
    EXPECT_EQ(book.string(), QStringLiteral("Chapter One\nText.\n\fPART II\n\nChapter Two\nMore.\nepilogue\n"));
    const QString once = book.string();
    // A second run has to find the break it wrote and add none; the form feed before "PART II"
    // must not hide the heading either.
    PageBreakFormatter::applyDetectedChapterBreaks(book);
    EXPECT_EQ(book.string(), once);
    EXPECT_EQ(ChapterBreakFormatter::headingGroups(book).size(), 2u);

    // A break before a centred heading keeps the heading centred: it opens the heading's
    // paragraph with the heading's own style.
    AttributedString centred(QStringLiteral("Opening.\nChapter Two\nMore.\n"));
    // "Opening." and its line break take 9 units, and the heading takes the next 11.
    centred.modifyAttributes({9, 11}, [](TextAttributes& a) {
        ParagraphStyle style;
        style.alignment = TextAlignment::center;
        a.paragraphStyle = style;
        a.font = TextFont{QStringLiteral("Liberation Serif"), 12, true, false};
    });
    PageBreakFormatter::applyDetectedChapterBreaks(centred);
    ASSERT_EQ(centred.string(), QStringLiteral("Opening.\n\fChapter Two\nMore.\n"));
    // The form feed now stands at 9 and has pushed the heading to 10, so the two are compared for
    // the same font.
    const TextAttributes mark = centred.attributes(9);
    EXPECT_EQ(mark.value(PageBreakFormatter::markerAttributeKey), PageBreakFormatter::markerAttributeValue);
    ASSERT_TRUE(mark.paragraphStyle);
    EXPECT_EQ(mark.paragraphStyle->alignment, TextAlignment::center);
    EXPECT_EQ(mark.font, centred.attributes(10).font);

    // Any white space after the word, a no-break space too, opens a heading.
    AttributedString spaced(QStringLiteral("Opening.\nChapter\u00A0Two\nMore.\n"));
    PageBreakFormatter::applyDetectedChapterBreaks(spaced);
    EXPECT_EQ(spaced.string(), QStringLiteral("Opening.\n\fChapter\u00A0Two\nMore.\n"));
}

TEST(ChapterBreakFormatter, NormalizeExistingSpacingTidiesBlankLinesAroundHeadings)
{
    // Each pair gives the text before and after. Lines holding just spaces or tabs count as blank,
    // and a zero-width space in front of a heading is dropped with the blank lines. The blank line
    // after a heading stays when prose follows it.
    const struct {
        QString before, after;
    } cases[] = {
        {QString(), QString()},
        {QStringLiteral("Prose.\n\n\n\u200BChapter One\nText.\n"), QStringLiteral("Prose.\nChapter One\nText.\n")},
        // A group gets exactly one empty line between its headings, whether it had none or many.
        {QStringLiteral("Text.\n\nPART I\nChapter 1\nMore.\n"), QStringLiteral("Text.\nPART I\n\nChapter 1\nMore.\n")},
        {QStringLiteral("PART I\n\n \n\t\nChapter 1\n"), QStringLiteral("PART I\n\nChapter 1\n")},
        // Blank lines before a first heading go, down to the start of the text.
        {QStringLiteral("\n\nChapter 1\nText"), QStringLiteral("Chapter 1\nText")},
        // Prose between headings keeps its lines; a page break on a line of its own stays.
        {QStringLiteral("Chapter 1\n\nText.\n\f\n\nChapter 2\n"), QStringLiteral("Chapter 1\n\nText.\n\f\nChapter 2\n")},
        {QStringLiteral("No headings here.\n\n\nStill none.\n"), QStringLiteral("No headings here.\n\n\nStill none.\n")},
    };
    for (const auto& c : cases) {
        AttributedString text(c.before);
        ChapterBreakFormatter::normalizeExistingSpacing(text);
        EXPECT_EQ(text.string(), c.after) << c.before.toStdString();
    }

    // The line break put between grouped headings carries the first heading's attributes.
    TextAttributes bold;
    bold.font = TextFont{QStringLiteral("Times New Roman"), 14, true, false};
    AttributedString grouped(QStringLiteral("Text.\n"));
    grouped.append(QStringLiteral("PART I\n"), bold);
    grouped.append(QStringLiteral("Chapter 1\nMore.\n"), TextAttributes{});
    ChapterBreakFormatter::normalizeExistingSpacing(grouped);
    ASSERT_EQ(grouped.string(), QStringLiteral("Text.\nPART I\n\nChapter 1\nMore.\n"));
    // "Text." and "PART I" with their line ends fill units 0 to 12, so 13 is the added line break.
    // The chapter line that stood there before had no font, so a bold one can come only from the
    // heading above.
    EXPECT_EQ(grouped.attributes(13).font, bold.font);

    // Generated spacing goes only when its key is given; text without the key stays.
    TextAttributes spacer;
    spacer.custom.insert(ChapterBreakFormatter::spacerAttributeKey, true);
    AttributedString spaced(QStringLiteral("Text.\n"));
    spaced.append(QStringLiteral("~ ~\n"), spacer);
    spaced.append(QStringLiteral("More.\n"), TextAttributes{});
    // Normalising edits in place, so the run without the key gets its own copy and the tagged text
    // stays intact for the run with it.
    AttributedString kept = spaced;
    ChapterBreakFormatter::normalizeExistingSpacing(kept);
    EXPECT_EQ(kept.string(), QStringLiteral("Text.\n~ ~\nMore.\n"));
    // The spacer holds visible characters, which shows that it is removed because of its attribute
    // and not for being blank.
    ChapterBreakFormatter::normalizeExistingSpacing(spaced, ChapterBreakFormatter::spacerAttributeKey);
    EXPECT_EQ(spaced.string(), QStringLiteral("Text.\nMore.\n"));
}

TEST(MarkdownTypingShortcutFormatter, RecognisesPrefixesOnReturn)
{
    // A result without a value means that the paragraph is no shortcut and Return does its usual
    // work.
    struct Case {
        QString paragraph;
        std::optional<QString> result;
    };
    // A prefix needs a space and some text after it. Numbers are written anew rather than copied:
    // "3)" becomes "3." and "007." becomes "7.", while a four-digit "2024." is left as prose. A
    // no-break space after the number counts as a space and comes out as an ordinary one.
    const std::vector<Case> cases{
        {QStringLiteral("# Title"), QStringLiteral("Title\n")},
        {QStringLiteral("# T"), QStringLiteral("T\n")},
        {QStringLiteral("# "), std::nullopt},
        {QStringLiteral("## Title"), std::nullopt},
        {QStringLiteral("> quoted"), QStringLiteral("quoted\n")},
        {QStringLiteral("- item"), QStringLiteral("\u2022 item\n")},
        {QStringLiteral("-item"), std::nullopt},
        {QStringLiteral("3) word"), QStringLiteral("3. word\n")},
        {QStringLiteral("007. x"), QStringLiteral("7. x\n")},
        {QStringLiteral("2024. text"), std::nullopt},
        {QStringLiteral("8.\u00A0item"), QStringLiteral("8. item\n")},
    };
    for (const Case& c : cases) {
        const AttributedString text(c.paragraph);
        const auto edit = MarkdownTypingShortcutFormatter::newlineEdit(text, {text.length(), 0}, 36);
        if (!c.result) {
            EXPECT_FALSE(edit) << c.paragraph.toStdString();
            // Leaves before the checks below, which would read an edit that does not exist.
            continue;
        }
        ASSERT_TRUE(edit) << c.paragraph.toStdString();
        EXPECT_EQ(edit->replacement.string(), *c.result);
        // The paragraph starts at 0 and is replaced whole, prefix included, so the caret's place
        // equals the length of the replacement.
        EXPECT_EQ(edit->cursorLocation, c.result->size());
    }
    const auto heading = MarkdownTypingShortcutFormatter::newlineEdit(AttributedString(QStringLiteral("# Title")), {7, 0}, 36);
    EXPECT_TRUE(heading->replacement.attributes(0).font->bold);
    EXPECT_TRUE(heading->replacement.attributes(0).has(WriterParagraphFormatter::chapterHeadingAttributeKey));
    // The heading's bold font must not run on into what is typed next, so the typing attributes
    // describe a body paragraph.
    EXPECT_FALSE(heading->typingAttributes->font->bold);
    EXPECT_EQ(heading->typingAttributes->paragraphStyle->firstLineHeadIndent, 36);
}

// The body paragraph after a scene break or a shortcut: left aligned, the given first-line
// indent, and 12 pt line spacing (after a scene break only where the text above had none).
TEST(SceneBreakFormatter, BodyAfterABreakOrShortcutIsLeftWithManuscriptLineSpacing)
{
    struct Case {
        const char* name;
        QString paragraph;
        bool sceneBreak;
        double lineSpacingAbove;
        double expected;
    };
    const Case cases[] = {
        {"scene break, none above", QStringLiteral("* * *"), true, 0, 12},
        {"scene break, 6 above", QStringLiteral("***"), true, 6, 6},
        {"heading, none above", QStringLiteral("# Title"), false, 0, 12},
        {"list item, 6 above", QStringLiteral("- milk"), false, 6, 12},
    };
    for (const Case& c : cases) {
        // An indent of 0 stands for the setting being off and has to come through as 0, not be
        // taken for a missing value.
        for (const double indent : {36.0, 0.0}) {
            SCOPED_TRACE(std::string(c.name) + (indent == 0 ? ", indent off" : ""));
            ParagraphStyle above;
            above.alignment = TextAlignment::natural;
            // The paragraph above keeps an indent of 36 and natural alignment in both rounds. When
            // the given indent is 0, a style merely copied from above would show up as 36.
            above.firstLineHeadIndent = 36;
            above.lineSpacing = c.lineSpacingAbove;
            AttributedString text(c.paragraph);
            text.setParagraphStyle({0, text.length()}, above);
            const auto edit = c.sceneBreak ? SceneBreakFormatter::newlineEdit(text, {text.length(), 0}, indent)
                                           : MarkdownTypingShortcutFormatter::newlineEdit(text, {text.length(), 0}, indent);
            // Each level is checked before the next is read, since the edit, its typing attributes
            // and their paragraph style can each be absent.
            ASSERT_TRUE(edit && edit->typingAttributes && edit->typingAttributes->paragraphStyle);
            const ParagraphStyle& body = *edit->typingAttributes->paragraphStyle;
            EXPECT_EQ(body.alignment, TextAlignment::left);
            EXPECT_EQ(body.firstLineHeadIndent, indent);
            // With 6 above, a scene break passes the 6 on, whereas a list item sets 12 regardless.
            EXPECT_EQ(body.lineSpacing, c.expected);
        }
    }
}

TEST(FrontBackMatterTemplateFormatter, TemplatesAreTaggedAndKindsDecodeStrictly)
{
    const AttributedString copyright = FrontBackMatterTemplateFormatter::templateFor(FrontBackMatterKind::copyrightPage);
    EXPECT_TRUE(copyright.string().startsWith(QStringLiteral("Copyright\n\n")));
    for (int i = 0; i < copyright.length(); ++i) {
        EXPECT_EQ(copyright.attributes(i).value(FrontBackMatterTemplateFormatter::sectionKindAttributeKey),
                  QStringLiteral("copyrightPage"));
        EXPECT_EQ(FrontBackMatterTemplateFormatter::isSectionHeading(copyright.attributes(i)), i < 11) << i;
    }
    EXPECT_EQ(FrontBackMatterTemplateFormatter::kind(QVariantMap{{QStringLiteral("kind"), QStringLiteral("dedication")}}),
              FrontBackMatterKind::dedication);
    // The stored name has to match in case too, so a capital letter gives no kind rather than a
    // near guess.
    EXPECT_EQ(FrontBackMatterTemplateFormatter::kind(QVariantMap{{QStringLiteral("kind"), QStringLiteral("Dedication")}}),
              std::nullopt);
    EXPECT_EQ(FrontBackMatterTemplateFormatter::kind(std::nullopt), std::nullopt);
}

TEST(ManuscriptPasteboard, ReadsRichestFormAndNeverFetches)
{
    QTemporaryDir dir;
    // The style sheet really exists and would turn the text red at 40 pt, so loading it would
    // leave a visible trace in the result.
    const QString css = dir.filePath(QStringLiteral("evil.css"));
    QFile f(css);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("p { color: #ff0000; font-size: 40pt; }");
    f.close();
    QMimeData data;
    // One arg() call fills all three places, because it replaces every occurrence of the lowest
    // numbered marker.
    const QString html = QStringLiteral("<html><head><link rel=\"stylesheet\" href=\"file://%1\"><style>@import url(file://%1);</style>"
                                        "</head><body><p>Hello <img src=\"file://%1\">world</p></body></html>")
                             .arg(css);
    data.setHtml(html);
    const auto content = ManuscriptPasteboard::content(data, {});
    ASSERT_TRUE(content);
    EXPECT_EQ(content->string().trimmed(), QStringLiteral("Hello world"));
    content->enumerateRuns({0, content->length()}, [](const TextAttributes& a, TextRange) {
        // A run without a colour yields an invalid QColor here, which differs from red, so only a
        // colour taken from the style sheet fails.
        EXPECT_NE(a.foregroundColor.value_or(QColor()), QColor(Qt::red));
        EXPECT_FALSE(a.attachment);
    });
    // The path itself has to be gone from the bytes, so a later HTML reader has nothing left to
    // load.
    const QByteArray safe = ManuscriptPasteboard::withoutResourceReferences(html.toUtf8());
    EXPECT_FALSE(safe.contains(css.toUtf8()));

    // RTF that cannot be read gives way to the HTML form; plain text takes the typing attributes.
    QMimeData both;
    both.setData(QStringLiteral("text/rtf"), "not rtf at all");
    both.setHtml(QStringLiteral("<p>From HTML</p>"));
    EXPECT_EQ(ManuscriptPasteboard::content(both, {})->string().trimmed(), QStringLiteral("From HTML"));
    QMimeData plain;
    plain.setText(QStringLiteral("plain"));
    TextAttributes typing;
    typing.font = TextFont{QStringLiteral("Serif"), 17, false, false};
    EXPECT_EQ(ManuscriptPasteboard::content(plain, typing)->attributes(0).font, typing.font);
    QMimeData empty;
    empty.setText(QString());
    // Empty text gives no content at all, rather than an empty string to insert.
    EXPECT_FALSE(ManuscriptPasteboard::content(empty, typing));
}

TEST(ManuscriptPasteboard, PastedWebTextKeepsItsCssSizesInPixelsAndPoints)
{
    struct Case {
        const char* html;
        double points;
    };
    // A CSS pixel is three quarters of a point: 24 px gives 18, 12 px gives 9 and 20 px gives 15.
    // Sizes written in points stay as they are, and the unit may be in capitals.
    const Case cases[] = {
        {"<p>Before <span style=\"font-size:24px\">Sized words</span> after</p>", 18},
        {"<p style=\"font-size: 12px\">Sized words in small print</p>", 9},
        {"<p><span style=\"font-size:9pt\">Sized words</span></p>", 9},
        {"<div style=\"font-size:20PX\"><p>Sized words</p><p>and more</p></div>", 15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.html);
        QMimeData data;
        data.setHtml(QString::fromUtf8(c.html));
        const auto content = ManuscriptPasteboard::content(data, {});
        ASSERT_TRUE(content);
        // The words are looked up because text may come before them; the check that follows keeps
        // a failed search, -1, from being used as a position.
        const int at = int(content->string().indexOf(QStringLiteral("Sized words")));
        ASSERT_GE(at, 0) << content->string().toStdString();
        ASSERT_TRUE(content->attributes(at).font);
        EXPECT_DOUBLE_EQ(content->attributes(at).font->pointSize, c.points);
    }
}

TEST(RichPasteFontSizeNormalizer, ScalesOnlyPlausiblyEnlargedText)
{
    // Stands for an import that read the number 12 as points, whatever unit the source gave.
    TextAttributes twelve;
    twelve.font = TextFont{QString(), 12, false, false};
    const AttributedString converted(QStringLiteral("text"), twelve);
    const AttributedString scaled =
        RichPasteFontSizeNormalizer::normalizedHTMLImport(converted, "<p style=\"font-size: 12px\">text</p>");
    EXPECT_DOUBLE_EQ(scaled.attributes(0).font->pointSize, 9);
    // The source asks for 12 pt and the import has 12, so nothing changes. RTF gives sizes in half
    // points, so \fs24 is 12 pt as well. A source of 2.4 pt would mean a fivefold enlargement, too
    // much to be a unit mix-up, so that text is left alone too.
    EXPECT_EQ(RichPasteFontSizeNormalizer::normalizedHTMLImport(converted, "<p style=\"font-size:12pt\">x</p>"), converted);
    EXPECT_EQ(RichPasteFontSizeNormalizer::normalizedRTFImport(converted, "{\\rtf1 \\fs24 x}", std::nullopt), converted);
    EXPECT_EQ(RichPasteFontSizeNormalizer::normalizedHTMLImport(converted, "<p style=\"font-size:2.4pt\">x</p>"), converted);
}

TEST(RevisionParagraphChange, ListsRemovalsThenAdditions)
{
    using Kind = RevisionParagraphChange::Kind;
    // A line break at the very end adds no paragraph, and two spellings of the same accented
    // letter count as equal.
    EXPECT_TRUE(RevisionParagraphChange::compare(QStringLiteral("a\nb"), QStringLiteral("a\nb\n")).empty());
    EXPECT_TRUE(RevisionParagraphChange::compare(QStringLiteral("caf\u00e9"), QStringLiteral("cafe\u0301")).empty());
    const auto edited = RevisionParagraphChange::compare(QStringLiteral("a\nb\nc"), QStringLiteral("a\nB\nc"));
    ASSERT_EQ(edited.size(), 2u);
    // A changed paragraph appears as a removal and an addition. The first field numbers the
    // entries of the result, not the paragraphs of the text.
    EXPECT_EQ(edited[0], (RevisionParagraphChange{0, Kind::removed, QStringLiteral("b")}));
    EXPECT_EQ(edited[1], (RevisionParagraphChange{1, Kind::added, QStringLiteral("B")}));
    const auto blank = RevisionParagraphChange::compare(QStringLiteral("a\nb"), QStringLiteral("a\n\nb"));
    ASSERT_EQ(blank.size(), 1u);
    // An added empty paragraph is still reported, with empty text.
    EXPECT_EQ(blank[0].text, QString());
    const auto removed = RevisionParagraphChange::compare(QStringLiteral("a\nb\nc\nd\ne"), QStringLiteral("a\nc\nX\ne"));
    std::vector<QString> texts;
    for (const auto& c : removed)
        texts.push_back(RevisionParagraphChange::toRaw(c.kind) + c.text);
    // Each entry joins the kind's name to the text, so "Removedd" is the removal of "d". Removals
    // run from the end of the text backwards, d before b, and the additions follow.
    EXPECT_EQ(texts, (std::vector<QString>{QStringLiteral("Removedd"), QStringLiteral("Removedb"), QStringLiteral("AddedX")}));
    // A cancelled comparison answers nothing.
    EXPECT_TRUE(RevisionParagraphChange::compare(QStringLiteral("a"), QStringLiteral("b"), [] { return true; }).empty());
}
