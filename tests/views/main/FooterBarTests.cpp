// The footer's figures and its statistics popover.

#include "views/main/FooterBar.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace mirefell {
namespace {

TEST(FooterBar, FiguresFollowTheWordCount)
{
    struct Case {
        qint64 words;
        const char* reading;
        const char* shortReading;
        const char* speaking;
        qint64 pages;
    } cases[] = {
        {0, "1 min read", "1m", "1 min", 1},
        {399, "1 min read", "1m", "2 min", 1},
        {400, "2 min read", "2m", "2 min", 1},
        {8999, "44 min read", "44m", "59 min", 35},
        {9000, "45 min read", "45m", "1h 0m", 36},
        {11999, "59 min read", "59m", "1h 19m", 47},
        {12000, "1h 0m read", "1h+", "1h 20m", 48},
        {25000, "2h 5m read", "2h+", "2h 46m", 100},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FooterBar::readingTimeText(c.words), QString::fromLatin1(c.reading)) << c.words;
        EXPECT_EQ(FooterBar::shortReadingTimeText(c.words), QString::fromLatin1(c.shortReading)) << c.words;
        EXPECT_EQ(FooterBar::speakingTimeText(c.words), QString::fromLatin1(c.speaking)) << c.words;
        EXPECT_EQ(FooterBar::estimatedPages(c.words), c.pages) << c.words;
    }
    EXPECT_EQ(FooterBar::pageText(249, std::nullopt), QStringLiteral("~1 pages"));
    EXPECT_EQ(FooterBar::pageText(0, 1), QStringLiteral("1 page"));
    EXPECT_EQ(FooterBar::pageText(0, 0), QStringLiteral("0 pages"));
    EXPECT_EQ(FooterBar::zoomPercent(0.75), 75);
    EXPECT_EQ(FooterBar::zoomPercent(std::numeric_limits<double>::quiet_NaN()), 100);
}

QString stat(QFrame* popover, const char* label)
{
    auto* value = popover->findChild<QLabel*>(QStringLiteral("stat:") + QString::fromLatin1(label));
    return value ? value->text() : QStringLiteral("<none>");
}

TEST(FooterBar, PopoverShowsCountsOfTheTextOnceTheyArrive)
{
    FooterBar bar;
    bar.resize(900, 36);
    bar.show();
    bar.setFigures({120, 700, SaveStatus::saved, std::nullopt, 1.0});
    auto* words = bar.findChild<QToolButton*>(QStringLiteral("footerWordFigure"));
    ASSERT_TRUE(words);
    EXPECT_EQ(words->text(), QStringLiteral("120 words"));
    EXPECT_FALSE(bar.isCompactLayout());
    QTest::mouseClick(words, Qt::LeftButton);
    ASSERT_TRUE(bar.statisticsPopover());
    // Not invented from the word count: shown as being counted until the counts exist.
    EXPECT_EQ(stat(bar.statisticsPopover(), "Characters (no spaces)"), QStringLiteral("…"));
    EXPECT_EQ(stat(bar.statisticsPopover(), "Page Estimate"), QStringLiteral("1"));
    bar.setTextStatistics(DocumentTextStatistics{700, 581, 9, 31});
    QApplication::processEvents();
    EXPECT_EQ(stat(bar.statisticsPopover(), "Characters (no spaces)"), QStringLiteral("581"));
    EXPECT_EQ(stat(bar.statisticsPopover(), "Paragraphs"), QStringLiteral("9"));
    EXPECT_EQ(stat(bar.statisticsPopover(), "Sentences"), QStringLiteral("31"));

    bar.resize(200, 36);
    EXPECT_TRUE(bar.isCompactLayout());
}

} // namespace
} // namespace mirefell
