#include "platform/ColorNames.h"

#include <gtest/gtest.h>

using mirefell::ColorNames;

// Every colour name that an enumerated kind or record of the application declares has its own
// entry, whatever its letter case; names outside the table are reported as unknown.
TEST(ColorNames, KnowsEveryNameTheKindsUse)
{
    const char* used[] = {"blue", "green", "orange", "purple", "red", "brown", "cyan", "pink", "yellow",
                          "gray", "grey", "indigo", "teal", "mint", "gold", "white", "black", "secondary"};
    for (const char* name : used) {
        SCOPED_TRACE(name);
        const QString lower = QString::fromLatin1(name);
        ASSERT_TRUE(ColorNames::isKnown(lower));
        EXPECT_EQ(ColorNames::lookup(lower.toUpper()), ColorNames::lookup(lower));
    }
    for (const char* unknown : {"", " blue", "blue ", "chartreuse", "systemBlue"})
        EXPECT_FALSE(ColorNames::lookup(QString::fromLatin1(unknown)).has_value()) << unknown;
}

// The kinds that used to collapse into gray keep colours of their own, distinct from gray and
// from each other; an unknown name resolves to the neutral gray explicitly.
TEST(ColorNames, FormerlyGrayNamesAreDistinctAndUnknownIsNeutral)
{
    const QColor gray = ColorNames::resolve(u"gray", false);
    QList<QColor> seen{gray};
    for (const char16_t* name : {u"indigo", u"teal", u"mint", u"gold", u"blue", u"cyan"}) {
        const QColor color = ColorNames::resolve(name, false);
        EXPECT_FALSE(seen.contains(color)) << QString::fromUtf16(name).toStdString();
        seen << color;
    }
    EXPECT_EQ(ColorNames::resolve(u"no such colour", false), gray);
    EXPECT_EQ(ColorNames::resolve(u"no such colour", true), ColorNames::neutral().dark);
    EXPECT_EQ(ColorNames::lookup(u"grey"), ColorNames::lookup(u"gray"));
    // Adaptive: the dark value of a system colour differs from its light one.
    EXPECT_NE(ColorNames::resolve(u"blue", false), ColorNames::resolve(u"blue", true));
}
