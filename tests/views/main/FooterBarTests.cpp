// The footer's figures and its statistics popover.

#include "views/main/FooterBar.h"

#include "theme/AppTheme.h"
#include "theme/ThemeLabel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFrame>
#include <QLabel>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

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
    EXPECT_EQ(FooterBar::zoomPercent(0.999), 99); // truncated, not rounded
    EXPECT_EQ(FooterBar::zoomPercent(1.257), 125);
    EXPECT_EQ(FooterBar::zoomPercent(0.5 + 0.1 + 0.1 + 0.1), 80); // three zoom steps up from 50 %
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
    auto* wordText = bar.findChild<ThemeLabel*>(QStringLiteral("footerWords"));
    ASSERT_TRUE(wordText);
    EXPECT_EQ(wordText->text(), QStringLiteral("120 words"));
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

// The word figure reads as the other figures do (secondary text, no tooltip); the compact layout
// holds the bare count, the short reading time and the "Stats" opener, and a compact window
// shows it however wide the bar is.
TEST(FooterBar, WordFigureAndCompactLayout)
{
    FooterBar bar;
    bar.resize(1400, 40);
    bar.show();
    bar.setFigures({120, 700, SaveStatus::saved, std::nullopt, 1.0});
    QApplication::processEvents();
    auto* words = bar.findChild<ThemeLabel*>(QStringLiteral("footerWords"));
    ASSERT_TRUE(words);
    EXPECT_EQ(words->color().resolve(words), AppTheme::Colors::textSecondary.resolve(words));
    EXPECT_TRUE(bar.findChild<QToolButton*>(QStringLiteral("footerWordFigure"))->toolTip().isEmpty());
    ASSERT_FALSE(bar.isCompactLayout());
    EXPECT_EQ(bar.layout()->contentsMargins(), QMargins(12, 8, 12, 8));

    bar.setCompactSizeClass(true);
    EXPECT_TRUE(bar.isCompactLayout()) << "a compact window shows the compact layout at any width";
    const auto text = [&](const char* name) {
        auto* label = bar.findChild<QLabel*>(QString::fromLatin1(name));
        return label ? label->text() : QStringLiteral("<none>");
    };
    EXPECT_EQ(text("footerCompactWords"), QStringLiteral("120"));
    EXPECT_EQ(text("footerCompactReadingTime"), QStringLiteral("1m"));
    EXPECT_EQ(text("footerCompactOpener"), QStringLiteral("Stats"));
    bar.setCompactSizeClass(false);
    EXPECT_FALSE(bar.isCompactLayout());
}

// The bar asks its window for no more width than its compact button: in a narrow column it
// switches to that button instead of pushing its right-hand figures past the window's edge, and
// in a wide one every figure lies inside the bar.
TEST(FooterBar, FitsItsColumnAtEveryWidth)
{
    for (const int width : {260, 480, 900, 1400}) {
        QWidget column;
        auto* layout = new QVBoxLayout(&column);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* bar = new FooterBar(&column);
        layout->addWidget(bar);
        bar->setFigures({123456, 765432, SaveStatus::saved, 1, 1.0});
        column.resize(width, 40);
        column.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&column));
        EXPECT_LE(bar->geometry().right(), column.width() - 1) << width;
        EXPECT_LT(bar->minimumSizeHint().width(), 200) << width;
        if (bar->isCompactLayout())
            continue;
        auto* pages = bar->findChild<QLabel*>(QStringLiteral("footerPages"));
        ASSERT_TRUE(pages);
        EXPECT_EQ(pages->text(), QStringLiteral("1 page"));
        const QRect shown(pages->mapTo(bar, QPoint(0, 0)), pages->size());
        EXPECT_LE(shown.right(), bar->width() - 12) << width; // with the bar's margin
        EXPECT_GE(pages->width(), pages->sizeHint().width()) << width;
    }
}

// The counts of a text come from a worker once typing pauses; a newer text replaces an older
// one, whose count never shows.
TEST(FooterBar, CountsTheLatestTextOffTheGuiThread)
{
    FooterBar bar;
    bar.setCountDelay(0);
    bar.countText(QStringLiteral("One. Two. Three. ").repeated(200000)); // long enough to be under way
    QTest::qWait(5); // nothing to wait for: the long count gets under way off the GUI thread
    bar.countText(QStringLiteral("Only one sentence here."));
    EXPECT_FALSE(bar.textStatistics().has_value()); // being counted
    QElapsedTimer timer;
    timer.start();
    while (!bar.textStatistics() && timer.elapsed() < 5000)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    ASSERT_TRUE(bar.textStatistics());
    EXPECT_EQ(bar.textStatistics()->sentences, 1);
    QTest::qWait(300); // the older count, done by now, never shows
    EXPECT_EQ(bar.textStatistics()->sentences, 1);
}

} // namespace
} // namespace mirefell
