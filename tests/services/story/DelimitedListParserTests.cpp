/*
 * Checks that typed text splits into trimmed, non-blank items, with order, duplicates and inner
 * line breaks kept, and that formatting joins such a list again.
 */
#include "services/story/DelimitedListParser.h"

#include <gtest/gtest.h>

using mirefell::story::DelimitedListParser;

TEST(DelimitedListParser, ParsesTypedListsAndFormatsThemBack)
{
    const struct {
        QString text;
        QStringList items;
    } cases[] = {
        {"", {}},
        {" , ,\n, ", {}},
        {"a, b ,c", {"a", "b", "c"}},
        {"a,,b", {"a", "b"}},
        {"\nline one\nline two ,x", {"line one\nline two", "x"}},
        {"same, same", {"same", "same"}},
        {QString::fromUtf8(",\u0301a,b"), {QString::fromUtf8(",\u0301a"), "b"}}, // a comma with a mark is no separator
    };
    for (const auto& c : cases)
        EXPECT_EQ(DelimitedListParser::parse(c.text), c.items) << c.text.toStdString();

    // Formatting trims and drops blanks as well, so neither padding nor an empty slot reaches the
    // text.
    EXPECT_EQ(DelimitedListParser::format({" a ", "", "b"}), "a, b");
    EXPECT_EQ(DelimitedListParser::format({}), "");
    EXPECT_EQ(DelimitedListParser::parse("x|y", "|"), QStringList({"x", "y"}));
    // The round trip returns the cleaned list, not the original: four entries go in and three come
    // back.
    const QStringList list{" brave", "kind ", "  ", "loyal"};
    EXPECT_EQ(DelimitedListParser::parse(DelimitedListParser::format(list)), QStringList({"brave", "kind", "loyal"}));
}
