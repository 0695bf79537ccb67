// The find bar on its own: what it shows for a search and its matches, the one debounced search
// after a burst of typing, its keys and buttons, and the replacement row's slide.

#include "support/AppearanceShots.h"
#include "support/WidgetRendering.h"
#include "theme/AccessibilitySettings.h"
#include "theme/AppTheme.h"
#include "views/editor/FindReplaceBar.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace mirefell;

namespace {

struct Calls {
    int find = 0, next = 0, previous = 0, replace = 0, replaceAll = 0, dismiss = 0;
};

FindReplaceBar::Callbacks counting(Calls& calls)
{
    return {[&] { ++calls.find; }, [&] { ++calls.next; }, [&] { ++calls.previous; },
            [&] { ++calls.replace; }, [&] { ++calls.replaceAll; }, [&] { ++calls.dismiss; }};
}

// Long enough for a pending search to have run.
void settle()
{
    QTest::qWait(FindReplaceBar::debounceMilliseconds + 100);
}

} // namespace

TEST(FindReplaceBar, ShowsTheMatchPositionAndActsOnlyOnMatches)
{
    Calls calls;
    FindReplaceBar bar(counting(calls));
    bar.show();
    bar.present();

    // An empty search: no summary, no clear button, nothing to act on.
    EXPECT_FALSE(bar.summaryLabel()->isVisible());
    EXPECT_FALSE(bar.clearButton()->isVisible());
    for (QWidget* button : std::initializer_list<QWidget*>{bar.previousButton(), bar.nextButton(), bar.replaceButton(),
                                                           bar.replaceAllButton()})
        EXPECT_FALSE(button->isEnabled());

    bar.setFindText(QStringLiteral("lantern"));
    const struct {
        int count;
        std::optional<int> current;
        const char* summary;
        const char* label;
        const char* all;
    } cases[] = {
        {0, std::nullopt, "No results", "No results", "All"},
        {-2, std::nullopt, "No results", "No results", "All"},
        {12, std::nullopt, "1 of 12", "1 of 12 matches", "All (12)"},
        {12, 11, "12 of 12", "12 of 12 matches", "All (12)"},
        {1204, 0, "1 of 1204", "1 of 1204 matches", "All (1204)"},
    };
    for (const auto& c : cases) {
        bar.setMatchStatus(c.count, c.current);
        EXPECT_EQ(bar.summaryLabel()->text(), QString::fromLatin1(c.summary)) << c.count;
        EXPECT_EQ(bar.summaryLabel()->accessibleName(), QString::fromLatin1(c.label)) << c.count;
        EXPECT_EQ(bar.replaceAllButton()->text(), QString::fromLatin1(c.all)) << c.count;
        EXPECT_EQ(bar.nextButton()->isEnabled(), c.count > 0) << c.count;
        EXPECT_EQ(bar.replaceAllButton()->isEnabled(), c.count > 0) << c.count;
    }

    // The buttons reach the host at once; Return and Shift+Return in the field step.
    settle();
    calls = {};
    QTest::mouseClick(bar.nextButton(), Qt::LeftButton);
    QTest::mouseClick(bar.previousButton(), Qt::LeftButton);
    QTest::mouseClick(bar.replaceButton(), Qt::LeftButton);
    QTest::mouseClick(bar.replaceAllButton(), Qt::LeftButton);
    QTest::keyClick(bar.findField(), Qt::Key_Return);
    QTest::keyClick(bar.findField(), Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(calls.next, 2);
    EXPECT_EQ(calls.previous, 2);
    EXPECT_EQ(calls.replace, 1);
    EXPECT_EQ(calls.replaceAll, 1);
    EXPECT_EQ(calls.find, 0);

    // Return and Shift+Return are the arrows' keys anywhere in the bar: in the replacement field
    // and on a button too, where they neither replace nor type.
    calls = {};
    bar.setReplaceText(QStringLiteral("lamp"));
    for (QWidget* where : std::initializer_list<QWidget*>{bar.replaceField(), bar.replaceButton(), bar.matchCaseButton()}) {
        QTest::keyClick(where, Qt::Key_Return);
        QTest::keyClick(where, Qt::Key_Return, Qt::ShiftModifier);
    }
    EXPECT_EQ(calls.next, 3);
    EXPECT_EQ(calls.previous, 3);
    EXPECT_EQ(calls.replace, 0);
    EXPECT_FALSE(bar.matchCase());
    EXPECT_EQ(bar.replaceText(), QStringLiteral("lamp"));

    QTest::keyClick(bar.findField(), Qt::Key_Escape);
    QTest::mouseClick(bar.closeButton(), Qt::LeftButton);
    EXPECT_EQ(calls.dismiss, 2);
}

TEST(FindReplaceBar, SearchesOncePerPauseAndNeverOnceGone)
{
    Calls calls;
    FindReplaceBar bar(counting(calls));
    bar.show();
    bar.present();
    settle();
    EXPECT_EQ(calls.find, 1); // the search that opening the bar asks for

    // A burst of typing searches once, after the last key; the replacement text searches not at all.
    QTest::keyClicks(bar.findField(), QStringLiteral("cat"));
    QTest::keyClicks(bar.replaceField(), QStringLiteral("dog"));
    EXPECT_EQ(calls.find, 1);
    settle();
    EXPECT_EQ(calls.find, 2);

    // An option and the clear button search again.
    QTest::mouseClick(bar.matchCaseButton(), Qt::LeftButton);
    settle();
    EXPECT_EQ(calls.find, 3);
    QTest::mouseClick(bar.clearButton(), Qt::LeftButton);
    EXPECT_TRUE(bar.findText().isEmpty());
    settle();
    EXPECT_EQ(calls.find, 4);

    // Closed within the pause: the pending search never runs.
    QTest::keyClicks(bar.findField(), QStringLiteral("x"));
    bar.hide();
    settle();
    EXPECT_EQ(calls.find, 4);
}

TEST(FindReplaceBar, FindOnlyModeHidesTheReplacementRowWhateverWasShown)
{
    FindReplaceBar bar({}, FindMode::findAndReplace);
    bar.show();
    bar.present();
    ASSERT_TRUE(bar.replaceRow()->isVisible()); // at once, no slide
    EXPECT_EQ(bar.replaceToggle()->toolTip(), QStringLiteral("Hide Replace Field"));
    bar.setFindMode(FindMode::findOnly);
    EXPECT_FALSE(bar.replaceRow()->isVisible());
    EXPECT_FALSE(bar.replaceToggle()->isVisible());
    EXPECT_TRUE(bar.showReplace());
    bar.setFindMode(FindMode::findAndReplace);
    EXPECT_TRUE(bar.replaceRow()->isVisible());
}

TEST(FindReplaceBar, TheReplaceRowSlidesOrJumpsWithReduceMotion)
{
    FindReplaceBar bar({});
    bar.resize(700, 100);
    bar.show();
    AccessibilitySettings& accessibility = AccessibilitySettings::shared();
    const bool before = accessibility.reduceMotion();
    accessibility.setReduceMotion(false);
    QTest::mouseClick(bar.replaceToggle(), Qt::LeftButton);
    EXPECT_TRUE(bar.showReplace());
    EXPECT_TRUE(bar.replaceRow()->isVisible());
    EXPECT_TRUE(bar.isAnimatingReplaceRow());
    EXPECT_LT(bar.replaceRow()->maximumHeight(), bar.replaceRow()->sizeHint().height());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !bar.isAnimatingReplaceRow(); }, 5000));
    EXPECT_TRUE(bar.replaceRow()->isVisible());
    EXPECT_EQ(bar.replaceRow()->maximumHeight(), QWIDGETSIZE_MAX); // no longer held to the slide's height
    // Hiding slides it out; a toggle back midway turns round from where it stands.
    QTest::mouseClick(bar.replaceToggle(), Qt::LeftButton);
    EXPECT_TRUE(bar.replaceRow()->isVisible());
    QTest::mouseClick(bar.replaceToggle(), Qt::LeftButton);
    QTest::mouseClick(bar.replaceToggle(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !bar.isAnimatingReplaceRow(); }, 5000));
    EXPECT_FALSE(bar.replaceRow()->isVisible());

    accessibility.setReduceMotion(true);
    QTest::mouseClick(bar.replaceToggle(), Qt::LeftButton);
    EXPECT_FALSE(bar.isAnimatingReplaceRow());
    EXPECT_TRUE(bar.replaceRow()->isVisible());
    QTest::mouseClick(bar.replaceToggle(), Qt::LeftButton);
    EXPECT_FALSE(bar.replaceRow()->isVisible());
    accessibility.setReduceMotion(before);
}

// An option that is on shows the accent colour on the accent's tint in a rounded box, in light
// and dark alike; off, it is a bare label on the bar.
TEST(FindReplaceBar, OptionsThatAreOnTakeTheAccentOnItsTint)
{
    test::useStandardLook();
    const QPalette previous = QApplication::palette();
    const auto over = [](const QColor& top, const QColor& under) {
        const double a = top.alphaF();
        return QColor::fromRgbF(top.redF() * a + under.redF() * (1 - a), top.greenF() * a + under.greenF() * (1 - a),
                                top.blueF() * a + under.blueF() * (1 - a));
    };
    const auto distance = [](const QColor& a, const QColor& b) {
        return std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()), std::abs(a.blue() - b.blue())});
    };
    for (ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        SCOPED_TRACE(scheme == ColorScheme::light ? "light" : "dark");
        QApplication::setPalette(Appearance::palette(scheme));
        Calls calls;
        FindReplaceBar bar(counting(calls), FindMode::findAndReplace);
        bar.setMatchCase(true);
        const QImage image = test::render(bar, QSize(640, 100));
        const QColor surface = AppTheme::Colors::backgroundSecondary.resolve(&bar);
        const QColor accent = AppTheme::Colors::accent.resolve(&bar);
        const QColor tint = over(AppTheme::Colors::accentBackground.resolve(&bar), surface);
        for (QToolButton* button : {bar.matchCaseButton(), bar.wholeWordButton()}) {
            const bool on = button == bar.matchCaseButton();
            SCOPED_TRACE(on ? "on" : "off");
            const QRect box = button->geometry();
            // The box's edge, halfway down: the tint when on, the bar itself when off.
            EXPECT_TRUE(test::near(image.pixelColor(box.left() + 2, box.center().y()), on ? tint : surface))
                << image.pixelColor(box.left() + 2, box.center().y()).name().toStdString();
            int closest = 255;
            for (int y = box.top(); y <= box.bottom(); ++y)
                for (int x = box.left(); x <= box.right(); ++x)
                    closest = std::min(closest, distance(image.pixelColor(x, y), accent));
            if (on)
                EXPECT_LE(closest, 24) << "no accent-coloured label";
            else
                EXPECT_GT(closest, 60) << "an option that is off is not in the accent";
        }
        // The corners are rounded: the box's very corner is the bar, not the tint.
        const QRect caseBox = bar.matchCaseButton()->geometry();
        EXPECT_TRUE(test::near(image.pixelColor(caseBox.topLeft()), surface));
    }
    QApplication::setPalette(previous);
}

// Previous and next wear the accent only while a match can be acted on, the tertiary text colour
// otherwise; close is a plain cross in the secondary text colour, not a circled one.
TEST(FindReplaceBar, ArrowsFollowTheMatchesAndCloseIsAPlainCross)
{
    test::useStandardLook();
    const QPalette previous = QApplication::palette();
    const auto distance = [](const QColor& a, const QColor& b) {
        return std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()), std::abs(a.blue() - b.blue())});
    };
    // The pixel of `box` nearest to `colour`, as a distance.
    const auto closest = [&](const QImage& image, const QRect& box, const QColor& colour) {
        int best = 255;
        for (int y = box.top(); y <= box.bottom(); ++y)
            for (int x = box.left(); x <= box.right(); ++x)
                best = std::min(best, distance(image.pixelColor(x, y), colour));
        return best;
    };
    for (ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        SCOPED_TRACE(scheme == ColorScheme::light ? "light" : "dark");
        QApplication::setPalette(Appearance::palette(scheme));
        Calls calls;
        FindReplaceBar bar(counting(calls), FindMode::findAndReplace);
        bar.setFindText(QStringLiteral("lantern"));
        const QColor surface = AppTheme::Colors::backgroundSecondary.resolve(&bar);
        const QColor accent = AppTheme::Colors::accent.resolve(&bar);
        // The text colours are translucent: as they stand over the bar.
        const auto over = [&](const QColor& top) {
            const double a = top.alphaF();
            return QColor::fromRgbF(top.redF() * a + surface.redF() * (1 - a), top.greenF() * a + surface.greenF() * (1 - a),
                                    top.blueF() * a + surface.blueF() * (1 - a));
        };
        const QColor tertiary = over(AppTheme::Colors::textTertiary.resolve(&bar));
        for (const int count : {3, 0}) {
            SCOPED_TRACE(count);
            bar.setMatchStatus(count, std::nullopt);
            const QImage image = test::render(bar, QSize(640, 100));
            for (QToolButton* arrow : {bar.previousButton(), bar.nextButton()}) {
                EXPECT_EQ(arrow->iconSize(), QSize(20, 20));
                if (count > 0) {
                    EXPECT_LE(closest(image, arrow->geometry(), accent), 12) << "no accent-coloured arrow";
                } else {
                    EXPECT_GT(closest(image, arrow->geometry(), accent), 60) << "an arrow with nothing to act on";
                    EXPECT_LE(closest(image, arrow->geometry(), tertiary), 24) << "not in the tertiary colour";
                }
            }
        }
        const QImage image = test::render(bar, QSize(640, 100));
        const QRect close = bar.closeButton()->geometry();
        // The bar's small symbols share one size; only the arrows are larger.
        for (QToolButton* small : {bar.closeButton(), bar.wholeWordButton(), bar.replaceToggle()})
            EXPECT_EQ(small->iconSize(), QSize(14, 14)) << small->accessibleName().toStdString();
        EXPECT_LE(closest(image, close, over(AppTheme::Colors::textSecondary.resolve(&bar))), 24);
        // Above the crossing point a plain cross leaves the bar showing; a circled one is filled there.
        const QPoint aboveCentre = close.center() - QPoint(0, 4);
        EXPECT_TRUE(test::near(image.pixelColor(aboveCentre), surface, 12)) << image.pixelColor(aboveCentre).name().toStdString();
    }
    QApplication::setPalette(previous);
}
