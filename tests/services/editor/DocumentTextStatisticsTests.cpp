// The footer's counts of a text: characters without white space, paragraphs and sentences.

#include "services/editor/DocumentTextStatistics.h"

#include <gtest/gtest.h>

namespace mirefell {
namespace {

TEST(DocumentTextStatistics, CountsFromTheTextItself)
{
    struct Case {
        const char16_t* text;
        qint64 withoutSpaces;
        qint64 paragraphs;
        qint64 sentences;
    } cases[] = {
        {u"", 0, 0, 0},
        {u"   \n\n ", 0, 0, 0},
        {u"One two.", 7, 1, 1},
        {u"Wait... What?! Yes.", 17, 1, 3},
        {u"\u201CGo.\u201D She went.\n\nThen nothing", 24, 2, 3},
        {u"Version 2.5 is out", 15, 1, 1},              // a point inside a number ends nothing
        {u"Title\n\fChapter two starts", 21, 2, 2},     // a page break separates paragraphs
        {u"A\u00A0b \U0001F600.", 4, 1, 1},              // an emoji is one character
    };
    for (const Case& c : cases) {
        const QString text = QString::fromUtf16(c.text);
        const DocumentTextStatistics counted = DocumentTextStatistics::count(text);
        EXPECT_EQ(counted.charactersWithoutSpaces, c.withoutSpaces) << text.toStdString();
        EXPECT_EQ(counted.paragraphs, c.paragraphs) << text.toStdString();
        EXPECT_EQ(counted.sentences, c.sentences) << text.toStdString();
    }
}

} // namespace
} // namespace mirefell
