// The outcome slot both chat surfaces share: one banner at a time, a new outcome taking the place
// of the old one at once, the banner's close button clearing the outcome, and a title announced
// only when it is new.

#include "theme/AppAccessibility.h"
#include "views/ai/AIActionOutcomeBanner.h"
#include "views/ai/AIChatSurfaceControls.h"

#include <QApplication>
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

} // namespace ai_chat_surface_controls_tests
