// The one-time feature tip, the what's-new sheet and the testimonial sheet.

#include "platform/Settings.h"
#include "theme/AppTheme.h"
#include "theme/StyledButton.h"
#include "viewmodels/OnboardingManager.h"
#include "viewmodels/TestimonialPromptManager.h"
#include "views/onboarding/FeatureTooltip.h"
#include "views/onboarding/TestimonialPromptView.h"
#include "theme/Appearance.h"
#include "views/onboarding/WhatsNewView.h"
#include "platform/preferences/OnboardingPreferences.h"

#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QPixmap>
#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

using namespace mirefell;

TEST(FeatureTooltip, ShowsUntilClosedThenNeverForThatKey)
{
    auto settings = Settings::inMemory();
    OnboardingManager onboarding(*settings);
    QWidget window;
    window.resize(600, 400);
    auto* first = new QWidget(&window);
    first->setGeometry(0, 0, 600, 200);
    auto* second = new QWidget(&window);
    second->setGeometry(0, 200, 600, 200);
    auto* tipA = featureTooltip(first, QStringLiteral("insights"), QStringLiteral("Insights"),
                                QStringLiteral("See your momentum."), QStringLiteral("sparkles"), Qt::AlignBottom | Qt::AlignHCenter,
                                &onboarding);
    auto* tipB = featureTooltip(second, QStringLiteral("insights"), QStringLiteral("Insights"),
                                QStringLiteral("See your momentum."), QStringLiteral("sparkles"), Qt::AlignTop, &onboarding);
    window.show();
    EXPECT_FALSE(tipA->isShowingTooltip()) << "0.5 s after coming on screen, not at once";
    EXPECT_TRUE(tipA->isWaitingToShow());
    ASSERT_TRUE(QTest::qWaitFor([&] { return tipA->isShowingTooltip() && tipB->isShowingTooltip(); }, 10000))
        << "two views with the same unseen key both show";
    EXPECT_FALSE(tipA->isWaitingToShow());
    const QRect card(tipA->card()->restingPosition(), tipA->card()->size());
    EXPECT_EQ(card.bottom(), first->geometry().bottom());
    EXPECT_NEAR(card.center().x(), first->geometry().center().x(), 1);

    tipA->card()->gotItButton()->setFocus();
    QTest::keyClick(tipA->card()->gotItButton(), Qt::Key_Space);
    EXPECT_FALSE(tipA->isShowingTooltip());
    EXPECT_TRUE(onboarding.hasSeenFeature(QStringLiteral("insights")));
    EXPECT_TRUE(tipB->isShowingTooltip()) << "the other card stays until it is closed";
    // The cross is an ordinary bordered push button, not a flat tool button.
    auto* close = qobject_cast<QPushButton*>(tipB->card()->closeButton());
    ASSERT_TRUE(close);
    EXPECT_FALSE(close->isFlat());
    QTest::mouseClick(close, Qt::LeftButton);
    EXPECT_FALSE(tipB->isShowingTooltip());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !tipA->card()->isVisible() && !tipB->card()->isVisible(); }, 10000))
        << "both cards leave the window";

    first->hide();
    first->show();
    EXPECT_FALSE(tipA->isWaitingToShow()) << "a seen key never shows again";
    EXPECT_FALSE(tipA->isShowingTooltip());
}

// The card comes in faded, scaled to 0.9 and 10 px low, settles at full size on its resting
// place with every animation stopped, and leaves fading and shrinking before it is hidden.
TEST(FeatureTooltip, EntersRisingAndLeavesScaledDownThenRests)
{
    QWidget window;
    window.resize(400, 300);
    int dismissed = 0;
    auto* card = new FeatureTooltip(QStringLiteral("Insights"), QStringLiteral("See your momentum."),
                                    QStringLiteral("sparkles"), [&dismissed] { ++dismissed; }, &window);
    card->hide();
    window.show();
    card->setRestingPosition(QPoint(40, 60));
    card->present();
    EXPECT_TRUE(card->isVisible());
    EXPECT_EQ(card->presentationOpacity(), 0.0);
    EXPECT_DOUBLE_EQ(card->presentationScale(), 0.9);
    EXPECT_EQ(card->riseOffset(), 10);
    EXPECT_EQ(card->pos(), QPoint(40, 70)) << "it starts 10 px below where it rests";
    EXPECT_TRUE(card->isAnimating());

    ASSERT_TRUE(QTest::qWaitFor([&] { return !card->isAnimating(); }, 10000)) << "animations stop once settled";
    EXPECT_EQ(card->presentationOpacity(), 1.0);
    EXPECT_EQ(card->presentationScale(), 1.0);
    EXPECT_EQ(card->riseOffset(), 0);
    EXPECT_EQ(card->pos(), QPoint(40, 60));
    // At rest the card is drawn in full: its surface shows at the inner edge of its padding.
    const QImage shot = window.grab().toImage();
    if (qEnvironmentVariableIsSet("TOOLTIP_SHOT"))
        shot.save(qEnvironmentVariable("TOOLTIP_SHOT"));
    const QColor surface = AppTheme::Colors::backgroundPrimary.resolve(card);
    EXPECT_EQ(shot.pixelColor(card->geometry().topLeft() + QPoint(8, card->height() / 2)).rgb(), surface.rgb());

    card->remove();
    EXPECT_TRUE(card->isRemoving());
    EXPECT_TRUE(card->isVisible()) << "it leaves with a transition, not at once";
    ASSERT_TRUE(QTest::qWaitFor([&] { return !card->isVisible(); }, 10000));
    EXPECT_FALSE(card->isAnimating());
    EXPECT_LT(card->presentationScale(), 0.91);
    EXPECT_EQ(dismissed, 0) << "taking the card off is not the writer closing it";
}

TEST(WhatsNewView, HeaderFeaturesAndDone)
{
    int done = 0;
    std::vector<NewFeature> features{{"sparkles", Qt::blue, "Insights", "Momentum at a glance."},
                                     {"sparkles", Qt::blue, "Insights", "Momentum at a glance."}};
    WhatsNewView sheet(QStringLiteral("2.1 (40)"), features, [&done] { ++done; });
    EXPECT_EQ(sheet.versionText(), QStringLiteral("Version 2.1 (40)"));
    EXPECT_EQ(sheet.rows().size(), 2) << "equal texts are still two cards";
    EXPECT_NE(sheet.rows()[0]->featureId(), sheet.rows()[1]->featureId());
    QTest::mouseClick(sheet.doneButton(), Qt::LeftButton);
    EXPECT_EQ(done, 1);
    WhatsNewView empty(QStringLiteral("2.0"), {}, {});
    EXPECT_TRUE(empty.rows().isEmpty());
}

// The sheet's symbol is the heart on a page of text, not a bare heart, filled with the AI
// gradient in either appearance: the page's corner is filled, the heart and the text lines are
// cut out of it.
TEST(TestimonialPromptView, ShowsTheHeartOnAPageInTheAIGradient)
{
    auto settings = Settings::inMemory();
    TestimonialPromptManager manager(*settings);
    const QPalette previous = QApplication::palette();
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        SCOPED_TRACE(scheme == ColorScheme::dark ? "dark" : "light");
        QApplication::setPalette(Appearance::palette(scheme));
        TestimonialPromptView sheet(manager, nullptr, [](const QUrl&) { return true; });
        sheet.show();
        QApplication::processEvents();
        QWidget* symbol = sheet.symbolView();
        ASSERT_EQ(symbol->size(), QSize(48, 48));
        const QImage shot = symbol->grab().toImage();
        const QColor start = AppTheme::Colors::aiGradientStart.resolve(symbol);
        const QColor end = AppTheme::Colors::aiGradientEnd.resolve(symbol);
        const auto inGradient = [&](QPoint at) {
            const QColor c = shot.pixelColor(at);
            const auto between = [](int v, int a, int b) { return v >= std::min(a, b) - 12 && v <= std::max(a, b) + 12; };
            return between(c.red(), start.red(), end.red()) && between(c.green(), start.green(), end.green())
                && between(c.blue(), start.blue(), end.blue());
        };
        EXPECT_TRUE(inGradient(QPoint(8, 38)));  // the page's lower corner, outside any heart
        EXPECT_TRUE(inGradient(QPoint(40, 10))); // its upper trailing corner
        EXPECT_FALSE(inGradient(QPoint(24, 18))); // the heart, cut out
        EXPECT_FALSE(inGradient(QPoint(20, 31))); // a line of text, cut out
    }
    QApplication::setPalette(previous);
}

TEST(TestimonialPromptView, SharedOnlyWhenThePageOpened)
{
    auto settings = Settings::inMemory();
    TestimonialPromptManager manager(*settings);
    bool opens = false;
    QList<QUrl> asked;
    TestimonialPromptView sheet(manager, nullptr, [&](const QUrl& url) {
        asked << url;
        return opens;
    });
    sheet.show();
    sheet.shareButton()->setFocus();
    QTest::keyClick(sheet.shareButton(), Qt::Key_Space);
    ASSERT_EQ(asked.size(), 1);
    EXPECT_FALSE(settings->value<bool>(OnboardingPreferences::testimonialSubmitted.key(), false)) << "no browser: not shared";
    EXPECT_TRUE(sheet.isVisible());
    QLabel* error = sheet.errorLabel();
    EXPECT_TRUE(error->isVisible());
    // The message gives the whole address to type by hand, and all of it is on the sheet.
    EXPECT_TRUE(error->text().contains(asked.front().toString())) << error->text().toStdString();
    EXPECT_TRUE(error->text().endsWith(QStringLiteral("in your browser.")));
    QApplication::processEvents();
    EXPECT_TRUE(sheet.rect().contains(QRect(error->mapTo(&sheet, QPoint(0, 0)), error->size())));
    EXPECT_LE(error->width(), sheet.width());
    EXPECT_GE(error->height(), error->heightForWidth(error->width()));
    opens = true;
    QTest::keyClick(sheet.shareButton(), Qt::Key_Space);
    EXPECT_TRUE(settings->value<bool>(OnboardingPreferences::testimonialSubmitted.key(), false));
    EXPECT_FALSE(sheet.isVisible());

    TestimonialPromptView later(manager, nullptr, [](const QUrl&) { return true; });
    later.show();
    // "Not Now" is a plain button in the small body type.
    QAbstractButton* notNow = later.notNowButton();
    EXPECT_EQ(qobject_cast<QPushButton*>(notNow), nullptr) << "no bezel of a push button";
    EXPECT_EQ(notNow->font().pointSizeF(), AppTheme::Typography::bodySmall().pointSizeF());
    QTest::mouseClick(notNow, Qt::LeftButton);
    EXPECT_TRUE(settings->contains(OnboardingPreferences::testimonialPromptDismissedDate.key()));
    EXPECT_FALSE(later.isVisible());
}

// The prompt comes up on its own, often while the author types: neither Return nor a space
// meant for the draft presses "Share a Testimonial".
TEST(TestimonialPromptView, NoKeyPressesShareAsItOpens)
{
    auto settings = Settings::inMemory();
    TestimonialPromptManager manager(*settings);
    int opened = 0;
    TestimonialPromptView sheet(manager, nullptr, [&](const QUrl&) {
        ++opened;
        return true;
    });
    sheet.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));
    EXPECT_FALSE(sheet.shareButton()->isDefault());
    EXPECT_FALSE(sheet.shareButton()->hasFocus());
    QWidget* focused = QApplication::focusWidget() ? QApplication::focusWidget() : &sheet;
    QTest::keyClick(focused, Qt::Key_Space);
    QTest::keyClick(focused, Qt::Key_Return);
    EXPECT_EQ(opened, 0);
    EXPECT_TRUE(sheet.isVisible());
}
