// How a comma-separated field of a worldbuilding form becomes the list that is stored.
#include "models/worldbuilding/CommaList.h"

#include <gtest/gtest.h>

using mirefell::worldbuilding::commaListItems;

TEST(CommaList, SplitsTrimsInlineSpaceAndDropsEmptyPieces)
{
    const struct {
        const char16_t* text;
        QStringList items;
    } cases[] = {
        {u"", {}},
        {u" \t, ,,\u00a0", {}},
        {u"fire, water ,earth", {QStringLiteral("fire"), QStringLiteral("water"), QStringLiteral("earth")}},
        {u",a,,a,", {QStringLiteral("a"), QStringLiteral("a")}}, // duplicates stay
        {u"\u3000Salt Road\u2003,\tHigh  Pass", {QStringLiteral("Salt Road"), QStringLiteral("High  Pass")}},
        {u"north\n, south", {QStringLiteral("north\n"), QStringLiteral("south")}}, // line breaks are not trimmed
        {u"Ash, ash", {QStringLiteral("Ash"), QStringLiteral("ash")}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(commaListItems(QString::fromUtf16(c.text)), c.items) << QString::fromUtf16(c.text).toStdString();
}
