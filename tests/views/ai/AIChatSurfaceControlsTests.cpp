// The outcome slot both chat surfaces share: one banner at a time, a new outcome taking the place
// of the old one at once, the banner's close button clearing the outcome, and a title announced
// only when it is new.

#include "theme/AppAccessibility.h"
#include "views/ai/AIActionOutcomeBanner.h"
#include "views/ai/AIChatSurfaceControls.h"
#include "support/Waiting.h"

#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace mirefell;

namespace ai_chat_surface_controls_tests {

// The banners the slot shows once the layout has shown a new one; one leaving is hidden at once
// and goes later.
std::vector<AIActionOutcomeBanner*> shownBanners(const QWidget& host)
{
    QApplication::processEvents();
    std::vector<AIActionOutcomeBanner*> shown;
    for (auto* banner : host.findChildren<AIActionOutcomeBanner*>())
        if (banner->isVisible())
            shown.push_back(banner);
    return shown;
}

QStringList announced()
{
    QApplication::processEvents(); // announcements are posted to the event loop
    QStringList texts;
    for (const auto& announcement : AppAccessibility::announcementLog())
        texts << announcement.message;
    return texts;
}

TEST(AIChatOutcomeSlotTest, ShowsOneBannerAnnouncesNewTitlesAndItsCloseButtonClearsTheOutcome)
{
    QWidget host;
    auto* layout = new QVBoxLayout(&host);
    auto* slotLayout = new QVBoxLayout;
    layout->addLayout(slotLayout);
    AIChatOutcomeSlot slot(slotLayout);
    host.resize(400, 200);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    AppAccessibility::clearAnnouncementLog();

    const AIActionOutcome added{QStringLiteral("Suggestion added"), QStringLiteral("Mara was added."),
                                QStringLiteral("checkmark.circle.fill"), AIActionOutcomeTone::success};
    const AIActionOutcome again{QStringLiteral("Suggestion added"), QStringLiteral("Ilse was added."),
                                QStringLiteral("checkmark.circle.fill"), AIActionOutcomeTone::success};
    const AIActionOutcome compressed{QStringLiteral("Chat compressed"), QStringLiteral("A fresh thread."),
                                     QStringLiteral("arrow.triangle.branch"), AIActionOutcomeTone::info};

    slot.show(added, true);
    slot.show(again, false); // the same title: shown, not announced again
    ASSERT_EQ(shownBanners(host).size(), 1u);
    EXPECT_EQ(shownBanners(host)[0]->outcome(), again);
    slot.show(compressed, false);
    ASSERT_EQ(shownBanners(host).size(), 1u);
    EXPECT_EQ(shownBanners(host)[0]->outcome(), compressed);
    EXPECT_EQ(announced(), (QStringList{"Suggestion added", "Chat compressed"}));

    QTest::mouseClick(shownBanners(host)[0]->dismissButton(), Qt::LeftButton);
    EXPECT_FALSE(slot.outcome());
    EXPECT_TRUE(shownBanners(host).empty());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(host.findChildren<AIActionOutcomeBanner*>().isEmpty());

    // After a clear the same title is news again.
    slot.show(added, false);
    EXPECT_EQ(announced().count("Suggestion added"), 2);
}

// The banner keeps one row while both texts fit beside the close button; narrower, the close
// button goes under the wrapping message, at the trailing edge, and back when there is room.
TEST(AIActionOutcomeBannerView, StacksTheCloseButtonUnderTheTextWhenTheRowDoesNotFit)
{
    int dismissed = 0;
    AIActionOutcomeBanner banner({QStringLiteral("Chat compressed"),
                                  QStringLiteral("The summary starts a fresh thread; the old one stays in the history."),
                                  QStringLiteral("arrow.triangle.branch"), AIActionOutcomeTone::info},
                                 [&] { ++dismissed; });
    banner.resize(900, 80);
    banner.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&banner));
    QToolButton* close = banner.dismissButton();
    QLabel* message = banner.messageLabel();
    const int lineHeight = message->fontMetrics().height();
    EXPECT_FALSE(banner.isStacked());
    EXPECT_LT(close->y(), message->geometry().bottom()); // beside the text
    EXPECT_LE(message->heightForWidth(message->width()), lineHeight + 1); // on one line
    EXPECT_EQ(close->size(), QSize(20, 20));

    banner.resize(240, 160);
    ASSERT_TRUE(test::pumpUntil([&] { return banner.isStacked() && close->y() > message->geometry().bottom(); }));
    EXPECT_GT(close->y(), message->geometry().bottom()); // under the text
    EXPECT_EQ(close->geometry().right(), banner.width() - 1 - 12); // at the trailing edge, inside the padding
    EXPECT_GT(message->heightForWidth(message->width()), lineHeight + 1); // the message wraps
    QTest::mouseClick(close, Qt::LeftButton);
    EXPECT_EQ(dismissed, 1);

    banner.resize(900, 80);
    ASSERT_TRUE(test::pumpUntil([&] { return !banner.isStacked() && close->y() < message->geometry().bottom(); }));
    EXPECT_EQ(close->geometry().right(), banner.width() - 1 - 12);
}

} // namespace ai_chat_surface_controls_tests
