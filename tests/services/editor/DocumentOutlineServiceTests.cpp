/*
 * Checks how an outline is built from the lines of a manuscript: which lines count as headings,
 * what each item carries, and how chapters divide the text. Headings are found by their wording
 * alone, so a generated title page has to be recognised and skipped first, or its lines would
 * appear as chapters. Chapter ranges and summary sections rest on the same headings but treat a
 * part line differently.
 */
#include "services/editor/DocumentOutlineService.h"
#include "services/editor/ManuscriptSubmissionFormatter.h"

#include <gtest/gtest.h>

using namespace mirefell;
using Kind = DocumentOutlineItem::Kind;

namespace {

// The text carries no attributes, so a title page in it can be recognised by its shape but not by
// its marker.
std::vector<DocumentOutlineItem> outline(const QString& text)
{
    return DocumentOutlineService::outlineItems(AttributedString(text));
}

} // namespace

TEST(DocumentOutlineService, RecognisesHeadingLinesByWording)
{
    struct Case {
        const char* line;
        std::optional<Kind> kind;
    };
    // The number may be digits, a hyphenated number word or a Roman numeral, and "mix" is one too.
    // After it may come a spaced hyphen or a colon with a title, but not a bare full stop or
    // colon, nor an en dash. "Ch." needs a space before its number.
    const Case cases[] = {
        {"Chapter 1", Kind::chapter},     {"CHAPTER ONE", Kind::chapter},      {"Ch 4", Kind::chapter},
        {"ch. 4", Kind::chapter},         {"Act II", Kind::act},               {"Part 3 - The Return", Kind::part},
        {"Prologue", Kind::prologue},     {"Epilogue: After", Kind::epilogue}, {"Interlude: Rain", Kind::interlude},
        {"Chapter Twenty-One", Kind::chapter}, {"Part mix", Kind::part},
        {"Ch.4", std::nullopt},           {"Chapter 1.", std::nullopt},        {"Chapter 1:", std::nullopt},
        {"Chapter One – Dawn", std::nullopt}, {"Chapter Twenty One", std::nullopt},
        {"The chapter 1 began", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto items = outline(QStringLiteral("Intro text.\n") + QString::fromUtf8(c.line) + QStringLiteral("\nBody."));
        if (c.kind) {
            ASSERT_EQ(items.size(), 1u) << c.line;
            EXPECT_EQ(items[0].kind, *c.kind) << c.line;
            EXPECT_EQ(items[0].title, QString::fromUtf8(c.line));
        } else {
            EXPECT_TRUE(items.empty()) << c.line;
        }
    }
}

TEST(DocumentOutlineService, ItemsCarryTrimmedRangesOrderAndWordEstimates)
{
    const QString text = QStringLiteral("\t  Chapter 1  \nOne two three.\nChapter 2\r\nChapter 3\nword");
    const auto items = outline(text);
    ASSERT_EQ(items.size(), 3u);
    // A tab and two spaces come before the heading, so it starts at 3, and the two trailing spaces
    // are left out of its 9 units. The id is built from location, length and kind, so it changes
    // when text before the heading moves it.
    EXPECT_EQ(items[0].range, (TextRange{3, 9}));
    EXPECT_EQ(text.mid(items[0].range.location, items[0].range.length), QStringLiteral("Chapter 1"));
    EXPECT_EQ(items[0].id, QStringLiteral("3-9-chapter"));
    EXPECT_EQ(items[0].wordCountEstimate, 3);
    // Chapter 3 follows directly after the CR LF, so no words lie between the two headings.
    EXPECT_EQ(items[1].wordCountEstimate, 0);
    EXPECT_EQ(items[1].subtitle(), QStringLiteral("0 words"));
    EXPECT_EQ(items[2].wordCountEstimate, 1);
    EXPECT_EQ(items[2].subtitle(), QStringLiteral("1 word"));
    EXPECT_EQ((std::vector<int>{items[0].order, items[1].order, items[2].order}), (std::vector<int>{1, 2, 3}));
    EXPECT_TRUE(outline(QString()).empty());
    EXPECT_TRUE(outline(QStringLiteral("Chapter ") + QString(120, u'1')).empty()); // over 120 units
}

TEST(DocumentOutlineService, SkipsAGeneratedTitlePageMarkedOrByShape)
{
    AttributedString marked(QStringLiteral("Chapter 1\nTitle page\n"));
    marked.addAttribute({0, marked.length()}, ManuscriptSubmissionFormatter::titlePageMarkerAttribute,
                        ManuscriptSubmissionFormatter::titlePageMarkerValue);
    marked.append(AttributedString(QStringLiteral("Chapter 2\nBody")));
    auto items = DocumentOutlineService::outlineItems(marked);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].title, QStringLiteral("Chapter 2"));

    // 27 lines shaped like the generated page, without the marker.
    QStringList lines{QStringLiteral("Name\tWord Count: 1,000"), "a", "b", "c", "Chapter 1"};
    for (int i = 5; i <= 12; ++i)
        lines << QString();
    lines << QStringLiteral("Chapter 9") << QStringLiteral("by Someone");
    for (int i = 15; i <= 26; ++i)
        lines << QString();
    const QString shaped = lines.join(u'\n') + QStringLiteral("\nChapter 2\nBody");
    items = outline(shaped);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].title, QStringLiteral("Chapter 2"));
    // Both chapter lines of the page, at indexes 4 and 13, now count as headings. Chapter 2 is not
    // in this text, so the two items are Chapter 1 and Chapter 9.
    lines.removeLast(); // 26 lines: no title page
    EXPECT_EQ(outline(lines.join(u'\n')).size(), 2u);
}

TEST(DocumentOutlineService, ChapterRangeAndSummarySections)
{
    // The lines start at 0, 8, 18, 24, 31, 36 and 46, and the text ends at 51. A caret at that end
    // still belongs to the last chapter.
    const QString text = QStringLiteral("Preface\nChapter 1\nalpha\nPart 2\nbeta\nChapter 2\ngamma");
    const AttributedString s(text);
    EXPECT_FALSE(DocumentOutlineService::chapterRange(2, s));                   // before the first heading
    EXPECT_EQ(DocumentOutlineService::chapterRange(20, s), (TextRange{8, 16})); // ends at the part line
    EXPECT_FALSE(DocumentOutlineService::chapterRange(27, s));                  // inside the part
    EXPECT_EQ(DocumentOutlineService::chapterRange(int(text.size()), s), (TextRange{36, int(text.size()) - 36}));
    EXPECT_FALSE(DocumentOutlineService::chapterRange(-1, s));

    const auto sections = DocumentOutlineService::summarySections(s, {0, int(text.size())});
    ASSERT_EQ(sections.size(), 3u);
    EXPECT_EQ(sections[0], (DocumentOutlineSection{std::nullopt, {0, 8}}));
    // Unlike chapterRange, a summary section runs on through the part line: 8 + 28 = 36, the start
    // of Chapter 2. Text before the first chapter forms a section without a title.
    EXPECT_EQ(sections[1], (DocumentOutlineSection{QStringLiteral("Chapter 1"), {8, 28}}));
    EXPECT_EQ(sections[2], (DocumentOutlineSection{QStringLiteral("Chapter 2"), {36, int(text.size()) - 36}}));
    // An empty range still gives one section, named after the chapter that holds the position.
    const auto empty = DocumentOutlineService::summarySections(s, {20, 0});
    ASSERT_EQ(empty.size(), 1u);
    EXPECT_EQ(empty[0], (DocumentOutlineSection{QStringLiteral("Chapter 1"), {20, 0}}));
}
