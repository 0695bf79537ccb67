// The first-run state reads its keys once and writes each change at once; the welcome pages
// complete it by any way out, and "Don't show this again" is recorded as they close.

#include "platform/Settings.h"
#include "theme/StyledButton.h"
#include "viewmodels/OnboardingManager.h"
#include "views/onboarding/WelcomeOnboardingView.h"
#include "platform/preferences/OnboardingPreferences.h"

#include "support/AppearanceShots.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include "theme/AppTheme.h"
#include "theme/NativeSurface.h"
#include "theme/ThemeLabel.h"

#include <QAccessible>

#include <gtest/gtest.h>

using namespace mirefell;

TEST(OnboardingManager, ReadsOnceAndWritesEachChange)
{
    auto settings = Settings::inMemory();
    settings->setValue(OnboardingPreferences::showOnStartup.key(), QStringLiteral("no")); // not a boolean: true
    settings->setValue(OnboardingPreferences::seenFeatures.key(), QVariantList{QStringLiteral("a"), 3}); // not all text
    OnboardingManager state(*settings);
    EXPECT_FALSE(state.hasCompletedOnboarding());
    EXPECT_TRUE(state.showOnStartup());
    EXPECT_TRUE(state.seenFeatures().isEmpty());
    EXPECT_FALSE(state.shouldPromptForAISetup());

    state.markFeatureSeen(QStringLiteral("tip"));
    state.markFeatureSeen(QStringLiteral("tip"));
    EXPECT_EQ(settings->object(OnboardingPreferences::seenFeatures.key()).toList().size(), 1);
    EXPECT_FALSE(state.hasSeenFeature(QStringLiteral("TIP")));

    state.completeOnboarding();
    EXPECT_TRUE(state.shouldPromptForAISetup());
    state.dismissAISetupWizard();
    EXPECT_FALSE(state.shouldPromptForAISetup());
    state.reopenAISetupWizard();
    EXPECT_TRUE(state.shouldPromptForAISetup());
    state.completeAISetup();
    state.reopenAISetupWizard();
    EXPECT_FALSE(state.shouldPromptForAISetup());

    state.setShowOnStartup(false);
    state.resetOnboarding();
    EXPECT_FALSE(state.showOnStartup());
    EXPECT_FALSE(settings->value<bool>(OnboardingPreferences::showOnStartup.key(), true));
    EXPECT_FALSE(state.hasCompletedOnboarding());
    EXPECT_TRUE(state.seenFeatures().isEmpty());
    // Turned off with "Don't show this again" but reset: the next start reads not completed, so
    // the pages come back.
    const OnboardingManager next(*settings);
    EXPECT_FALSE(next.hasCompletedOnboarding());
    EXPECT_FALSE(next.showOnStartup());
}

// A flag written by hand as a number or as text reads as the platform's store reads it: 1 and
// "YES" are true, 0 and "NO" false; only the start-up switch insists on a stored flag (a number
// or text there leaves it on).
TEST(OnboardingManager, StoredNumbersAndTextsReadAsFlags)
{
    {
        auto settings = Settings::inMemory();
        settings->setValue(OnboardingPreferences::completed.key(), 1);
        settings->setValue(OnboardingPreferences::completedAISetup.key(), 0);
        settings->setValue(OnboardingPreferences::showOnStartup.key(), 0);
        const OnboardingManager state(*settings);
        EXPECT_TRUE(state.hasCompletedOnboarding());
        EXPECT_TRUE(state.shouldPromptForAISetup());
        EXPECT_TRUE(state.showOnStartup());
    }
    {
        auto settings = Settings::inMemory();
        settings->setValue(OnboardingPreferences::completed.key(), QStringLiteral("YES"));
        settings->setValue(OnboardingPreferences::completedAISetup.key(), QStringLiteral("NO"));
        settings->setValue(OnboardingPreferences::dismissedAISetupWizard.key(), QStringLiteral("true"));
        settings->setValue(OnboardingPreferences::showOnStartup.key(), QStringLiteral("false"));
        const OnboardingManager state(*settings);
        EXPECT_TRUE(state.hasCompletedOnboarding());
        EXPECT_FALSE(state.hasCompletedAISetup());
        EXPECT_TRUE(state.hasDismissedAISetupWizard());
        EXPECT_TRUE(state.showOnStartup());
    }
}

TEST(WelcomeOnboardingView, EveryWayOutCompletesAndTheBoxTurnsThePagesOff)
{
    {
        auto settings = Settings::inMemory();
        OnboardingManager state(*settings);
        WelcomeOnboardingView view(state);
        view.show();
        EXPECT_TRUE(view.skipButton()->isVisible());
        EXPECT_TRUE(view.nextButton()->isVisible());
        EXPECT_TRUE(view.nextButton()->isSymbolTrailing()) << "\"Next\" is followed by its arrow";
        EXPECT_FALSE(view.dontShowAgainBox()->isVisible());
        QTest::mouseClick(view.skipButton(), Qt::LeftButton);
        EXPECT_TRUE(settings->value<bool>(OnboardingPreferences::completed.key(), false));
        EXPECT_FALSE(settings->contains(OnboardingPreferences::showOnStartup.key()));
        EXPECT_FALSE(view.isVisible());
        EXPECT_TRUE(OnboardingManager(*settings).hasCompletedOnboarding());
    }
    {
        // Only the sheet's own buttons close it: Escape neither skips nor closes.
        auto settings = Settings::inMemory();
        OnboardingManager state(*settings);
        WelcomeOnboardingView view(state);
        view.show();
        QTest::keyClick(&view, Qt::Key_Escape);
        EXPECT_TRUE(view.isVisible());
        EXPECT_FALSE(state.hasCompletedOnboarding());
    }
    auto settings = Settings::inMemory();
    OnboardingManager state(*settings);
    WelcomeOnboardingView view(state);
    view.show();
    QTest::mouseClick(view.nextButton(), Qt::LeftButton);
    QTest::mouseClick(view.nextButton(), Qt::LeftButton);
    EXPECT_EQ(view.currentPage(), 2);
    QTest::keyClick(&view, Qt::Key_Escape); // the last page closes only through its buttons
    EXPECT_TRUE(view.isVisible());
    EXPECT_FALSE(state.hasCompletedOnboarding());
    EXPECT_TRUE(view.startWritingButton()->isVisible());
    EXPECT_TRUE(view.startWritingButton()->isSymbolTrailing()) << "\"Start Writing\" is followed by its arrow";
    EXPECT_TRUE(view.setUpAIButton()->isSymbolTrailing());
    EXPECT_FALSE(view.setUpAIButton()->isVisible()); // no AI setup to open yet
    EXPECT_FALSE(view.skipButton()->isVisible());
    view.dontShowAgainBox()->click();
    view.setCurrentPage(0); // the box keeps its state while the sheet is open
    QTest::mouseClick(view.skipButton(), Qt::LeftButton);
    EXPECT_TRUE(state.hasCompletedOnboarding());
    EXPECT_FALSE(settings->value<bool>(OnboardingPreferences::showOnStartup.key(), true));
}

// No key presses a button by itself: Return on the focused "Next" or "Start Writing" does
// nothing. The author moves back by the page dots (a click, or the arrow keys on them), and the
// ticked box still counts when "Skip" is pressed on an earlier page.
TEST(WelcomeOnboardingView, ReturnPressesNothingAndTheDotsSelectAPage)
{
    auto settings = Settings::inMemory();
    OnboardingManager state(*settings);
    WelcomeOnboardingView view(state, [] {});
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
    ASSERT_TRUE(view.nextButton()->hasFocus());
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
        QTest::keyClick(QApplication::focusWidget(), key);
        EXPECT_EQ(view.currentPage(), 0);
    }
    for (StyledButton* button : {view.skipButton(), view.nextButton(), view.startWritingButton(), view.setUpAIButton()}) {
        EXPECT_FALSE(button->autoDefault());
        EXPECT_FALSE(button->isDefault());
        EXPECT_TRUE(button->shortcut().isEmpty());
    }

    OnboardingPageDots* dots = view.pageDots();
    const auto dotCentre = [dots](int index) {
        return QPoint(index * (OnboardingPageDots::dotSide + OnboardingPageDots::dotSpacing) + OnboardingPageDots::dotSide / 2,
                      dots->height() / 2);
    };
    QTest::mouseClick(dots, Qt::LeftButton, {}, dotCentre(2));
    ASSERT_EQ(view.currentPage(), 2);
    EXPECT_TRUE(view.startWritingButton()->isVisible());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_TRUE(view.isVisible());
    EXPECT_FALSE(state.hasCompletedOnboarding()) << "Return must not start writing";

    QTest::mouseClick(view.dontShowAgainBox(), Qt::LeftButton);
    ASSERT_TRUE(view.dontShowAgainBox()->isChecked());
    dots->setFocus();
    QTest::keyClick(dots, Qt::Key_Left);
    EXPECT_EQ(view.currentPage(), 1);
    QTest::mouseClick(dots, Qt::LeftButton, {}, dotCentre(0));
    EXPECT_EQ(view.currentPage(), 0);
    QTest::keyClick(dots, Qt::Key_Left); // nothing before the first page
    EXPECT_EQ(view.currentPage(), 0);
    QTest::mouseClick(view.skipButton(), Qt::LeftButton);
    EXPECT_TRUE(state.hasCompletedOnboarding());
    EXPECT_FALSE(settings->value<bool>(OnboardingPreferences::showOnStartup.key(), true));
}

// "Don't show this again" shows a square, ticked and filled in the accent colour when on and an
// outline in the tertiary colour when off, its label and the AI note in the secondary colour;
// assistive technologies read "Unchecked" until it is ticked, then "Checked".
TEST(WelcomeOnboardingView, TheBoxAndTheNoteAreDrawnInTheirColours)
{
    auto settings = Settings::inMemory();
    OnboardingManager state(*settings);
    WelcomeOnboardingView view(state, [] {});
    view.show();
    view.setCurrentPage(2);
    auto* box = qobject_cast<OnboardingCheckBox*>(view.dontShowAgainBox());
    ASSERT_TRUE(box);
    QAccessibleInterface* spoken = QAccessible::queryAccessibleInterface(box);
    ASSERT_TRUE(spoken);
    EXPECT_EQ(spoken->text(QAccessible::Value), QStringLiteral("Unchecked"));
    EXPECT_EQ(spoken->text(QAccessible::Name), QStringLiteral("Don't show this again"));
    EXPECT_EQ(box->symbol(), QStringLiteral("square"));
    EXPECT_EQ(box->symbolColor(), AppTheme::Colors::textTertiary.resolve(box));
    // The whole row is the target, its side padding included.
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(box->width() - 2, box->height() / 2));
    EXPECT_TRUE(box->isChecked());
    EXPECT_EQ(spoken->text(QAccessible::Value), QStringLiteral("Checked"));
    EXPECT_TRUE(spoken->state().checked);
    EXPECT_EQ(box->symbol(), QStringLiteral("checkmark.square.fill"));
    EXPECT_EQ(box->symbolColor(), AppTheme::Colors::accent.resolve(box));
    EXPECT_GE(box->height(), 24);

    // The label is drawn in the secondary colour: its pixels are that colour, not the body text's.
    const QImage shot = box->grab().toImage();
    const QColor primary = box->palette().color(QPalette::WindowText);
    bool primaryInk = false;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = box->width() / 2; x < shot.width(); ++x)
            primaryInk |= shot.pixelColor(x, y).rgb() == primary.rgb();
    EXPECT_FALSE(primaryInk);

    auto* note = view.findChild<ThemeLabel*>(QStringLiteral("aiSetupNote"));
    ASSERT_TRUE(note);
    EXPECT_TRUE(note->isVisible());
    EXPECT_EQ(note->color(), AppTheme::Colors::textSecondary);
}

// Each feature line is the theme's card: secondary background, radius 12 and padding 12 with
// the hairline divider border every card has.
TEST(WelcomeOnboardingView, FeatureLinesAreTheThemesCards)
{
    auto settings = Settings::inMemory();
    OnboardingManager state(*settings);
    WelcomeOnboardingView view(state, [] {});
    view.show();
    const auto cards = view.findChildren<NativeSurface*>(QStringLiteral("OnboardingFeature"));
    ASSERT_GE(cards.size(), 9) << "every page lists its feature lines";
    for (const NativeSurface* card : cards) {
        EXPECT_EQ(card->padding(), 12);
        EXPECT_EQ(card->radius(), 12);
        EXPECT_EQ(card->background(), AppTheme::Colors::backgroundSecondary);
        EXPECT_EQ(card->borderWidth(), 0.5);
        EXPECT_EQ(card->borderColor(), AppTheme::Colors::divider);
    }
}

// A new page comes in as the old one fades out over it; the page dots move their highlight on a
// spring and come to rest: the current dot in the accent colour at 1.2 times the size.
TEST(WelcomeOnboardingView, PagesCrossFadeAndTheDotsSpringToTheCurrentPageThenRest)
{
    auto settings = Settings::inMemory();
    OnboardingManager state(*settings);
    WelcomeOnboardingView view(state);
    view.show();
    OnboardingPageDots* dots = view.pageDots();
    ASSERT_TRUE(dots);
    EXPECT_DOUBLE_EQ(dots->scale(0), 1.2);
    EXPECT_DOUBLE_EQ(dots->scale(1), 1.0);
    QTest::mouseClick(view.nextButton(), Qt::LeftButton);
    EXPECT_EQ(dots->current(), 1);
    EXPECT_TRUE(dots->isAnimating());
    EXPECT_TRUE(view.pageFade()) << "the first page fades out over the second";
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view.pageFade(); }, 10000)) << "and is gone once faded";
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dots->isAnimating(); }, 10000)) << "the spring settles and stops";
    EXPECT_DOUBLE_EQ(dots->scale(1), 1.2);
    EXPECT_DOUBLE_EQ(dots->scale(0), 1.0);
    EXPECT_EQ(dots->color(1).rgba(), AppTheme::Colors::accent.resolve(dots).rgba());
    EXPECT_EQ(dots->color(0).rgba(), AppTheme::Colors::textTertiary.resolve(dots).rgba());
}

// At the size the window opens at (640 × 640) every page, the last with its taller buttons
// too, shows all of its texts and cards without scrolling; at the smallest size (560 × 520) a
// page may scroll to them instead. The page's buttons stay in sight; in both appearances.
TEST(WelcomeOnboardingView, EveryPageFitsOrScrollsWithItsButtonsInSight)
{
    test::useStandardLook();
    const QPalette previous = QApplication::palette();
    const int pageCount = int(WelcomeOnboardingView::pages().size());
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark})
        for (const QSize size : {QSize(640, 640), QSize(560, 520)}) {
            const bool opening = size == QSize(640, 640);
            SCOPED_TRACE(QStringLiteral("%1x%2 %3").arg(size.width()).arg(size.height())
                             .arg(scheme == ColorScheme::dark ? QStringLiteral("dark") : QStringLiteral("light"))
                             .toStdString());
            QApplication::setPalette(Appearance::palette(scheme));
            auto settings = Settings::inMemory();
            OnboardingManager state(*settings);
            WelcomeOnboardingView view(state, [] {});
            view.resize(size);
            view.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
            for (int page = 0; page < pageCount; ++page) {
                SCOPED_TRACE(page + 1);
                if (page > 0)
                    QTest::mouseClick(view.nextButton(), Qt::LeftButton);
                QApplication::processEvents();
                ASSERT_EQ(view.currentPage(), page);
                const bool last = page == pageCount - 1;
                const QList<QWidget*> buttons = last ? QList<QWidget*>{view.startWritingButton(), view.setUpAIButton(),
                                                                       view.dontShowAgainBox()}
                                                     : QList<QWidget*>{view.skipButton(), view.nextButton()};
                for (QWidget* button : buttons) {
                    ASSERT_TRUE(button->isVisible());
                    EXPECT_TRUE(view.rect().contains(QRect(button->mapTo(&view, QPoint(0, 0)), button->size())))
                        << "a button outside the window";
                    EXPECT_GE(button->height(), button->minimumSizeHint().height()) << "a squeezed button";
                }
                QScrollArea* scroll = nullptr;
                for (QScrollArea* s : view.findChildren<QScrollArea*>())
                    if (s->isVisible())
                        scroll = s;
                ASSERT_TRUE(scroll);
                QWidget* content = scroll->widget();
                // Every text has the height its wrapped lines need, inside the page's content.
                for (QLabel* label : content->findChildren<QLabel*>()) {
                    if (!label->isVisible() || label->text().isEmpty())
                        continue;
                    const int needed = label->wordWrap() ? label->heightForWidth(label->width()) : label->sizeHint().height();
                    EXPECT_GE(label->height(), needed) << "cut: " << label->text().toStdString();
                    EXPECT_LE(label->mapTo(content, QPoint(0, label->height())).y(), content->height())
                        << "outside: " << label->text().toStdString();
                }
                const int visible = scroll->viewport()->height();
                if (opening) {
                    EXPECT_LE(content->height(), visible) << "the page needs scrolling at the opening size";
                } else if (content->height() > visible) {
                    EXPECT_GE(scroll->verticalScrollBar()->maximum(), content->height() - visible);
                }
                if (const QString folder = qEnvironmentVariable("MIREFELL_SHOTS"); !folder.isEmpty())
                    view.grab().save(QStringLiteral("%1/onboarding-%2-%3x%4-%5.png")
                                         .arg(folder, scheme == ColorScheme::dark ? QStringLiteral("dark") : QStringLiteral("light"))
                                         .arg(size.width())
                                         .arg(size.height())
                                         .arg(page + 1));
            }
        }
    QApplication::setPalette(previous);
}
