// Dates written into exported documents read like the desktop's long date: day, month and year,
// never the weekday, whatever the locale puts around them.

#include "platform/DateStyles.h"

#include <gtest/gtest.h>

#include <QLocale>

using namespace mirefell;

TEST(DateStyles, LongDateHasNoWeekdayInAnyLocale)
{
    const QDate sunday(2026, 12, 27);
    const struct {
        QLocale::Language language;
        QLocale::Territory territory;
        const char16_t* expected;
    } cases[] = {
        {QLocale::English, QLocale::UnitedStates, u"December 27, 2026"},
        {QLocale::English, QLocale::UnitedKingdom, u"27 December 2026"},
        {QLocale::German, QLocale::Germany, u"27. Dezember 2026"},
        {QLocale::French, QLocale::France, u"27 d\u00e9cembre 2026"},
        {QLocale::Japanese, QLocale::Japan, u"2026\u5e7412\u670827\u65e5"},
    };
    for (const auto& c : cases) {
        const QLocale locale(c.language, c.territory);
        const QString text = longDateString(sunday, locale);
        EXPECT_EQ(text, QString::fromUtf16(c.expected)) << qPrintable(locale.name());
        EXPECT_FALSE(text.contains(locale.dayName(7, QLocale::LongFormat))) << qPrintable(text);
    }
}

TEST(DateStyles, LongDateAndShortTimeJoinedWithAt)
{
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    const QString text = longDateShortTimeString(QDateTime(QDate(2025, 1, 5), QTime(15, 4)), us);
    EXPECT_TRUE(text.startsWith(QStringLiteral("January 5, 2025 at 3:04"))) << qPrintable(text);
    EXPECT_FALSE(text.contains(QStringLiteral("Sunday")));
}

// The C locale's formats carry the weekday and the seconds; neither reaches the text.
TEST(DateStyles, ShortTimeDropsSecondsEvenInTheCLocale)
{
    const QLocale c = QLocale::c();
    const QDateTime moment(QDate(2026, 3, 4), QTime(9, 5, 42));
    EXPECT_EQ(shortTimeString(moment.time(), c), QStringLiteral("09:05"));
    EXPECT_EQ(longDateShortTimeString(moment, c), QStringLiteral("4 March 2026 at 09:05"));
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    EXPECT_EQ(shortTimeString(moment.time(), us), us.toString(QTime(9, 5), QLocale::ShortFormat));
}
