// The AI panel's message bubble on its own: fonts at every chat text size with fixed avatars,
// the usage folded under "Usage details", the cancelled and early-end marks, and the actions by
// role and by the callbacks the panel hands over.

#include "models/ai/ChatMessage.h"
#include "theme/AIChatTextSize.h"
#include "theme/ThemeLabel.h"
#include "views/ai/AIChatAvatar.h"
#include "views/ai/AIChatFormatting.h"
#include "views/ai/MarkdownMessageView.h"
#include "views/components/RoundedCornerMac.h"
#include "views/ai/SidePanelMessageBubble.h"

#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QTextBlock>
#include <QTextDocument>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace mirefell;

namespace side_panel_message_bubble_tests {

// A font's size in logical pixels, the unit of every length of the chat views.
double sidePanelPixels(const QFont& font)
{
    return font.pointSizeF() * QGuiApplication::primaryScreen()->logicalDotsPerInchY() / 72.0;
}

QFont sidePanelFirstTextFont(const MarkdownMessageView* view)
{
    return view->document()->firstBlock().begin().fragment().charFormat().font();
}

class SidePanelMessageBubbleTest : public testing::Test {
protected:
    SidePanelMessageBubbleTest() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    // The tests after these sort and format in the locale they started with.
    ~SidePanelMessageBubbleTest() override { QLocale::setDefault(m_locale); }
    QLocale m_locale;
    // A bubble in a host at the given chat text size, shown at a panel's width.
    SidePanelMessageBubble* shownBubble(ChatMessage* message, AIChatTextSize size = AIChatTextSize::standard,
                                                        bool hasSelection = false,
                                                        SidePanelMessageBubble::TextAction insert = {},
                                                        SidePanelMessageBubble::TextAction replace = {})
    {
        host = std::make_unique<QWidget>();
        applyAIChatTextSize(host.get(), size);
        auto* bubble = new SidePanelMessageBubble(message, hasSelection, insert, replace, host.get());
        auto* layout = new QVBoxLayout(host.get());
        layout->addWidget(bubble);
        layout->addStretch(1);
        host->resize(360, 400);
        host->show();
        QApplication::processEvents();
        return bubble;
    }
    std::unique_ptr<QWidget> host;
    std::unique_ptr<ChatMessage> reply = ChatMessage::assistantMessage(QStringLiteral("**Mara** leads the `crew`."));
};

TEST_F(SidePanelMessageBubbleTest, ChatFontsFollowTheTextSizeWhileTheAvatarsKeepTheirs)
{
    reply->setUsage(1000, 234, 0);
    const std::vector<std::pair<AIChatTextSize, double>> scales{{AIChatTextSize::small, 0.9},
                                                                {AIChatTextSize::standard, 1.0},
                                                                {AIChatTextSize::large, 1.16},
                                                                {AIChatTextSize::extraLarge, 1.32}};
    for (const auto& [size, scale] : scales) {
        SCOPED_TRACE(toRaw(size).toStdString());
        auto bubble = shownBubble(reply.get(), size);
        EXPECT_NEAR(sidePanelPixels(sidePanelFirstTextFont(bubble->markdownView())), 15 * scale, 0.01);
        EXPECT_NEAR(sidePanelPixels(bubble->authorLabel()->font()), 12 * scale, 0.01);
        EXPECT_EQ(bubble->authorLabel()->font().weight(), QFont::DemiBold);
        EXPECT_NEAR(sidePanelPixels(bubble->timeLabel()->font()), 11 * scale, 0.01);
        EXPECT_NEAR(sidePanelPixels(bubble->tokensLabel()->font()), 11 * scale, 0.01);
        EXPECT_NEAR(sidePanelPixels(bubble->copyButton()->font()), 11 * scale, 0.01);
        EXPECT_EQ(bubble->avatar()->size(), QSize(28, 28));
    }
}

// A live switch of the chat text size leaves a short message of the author as it shows in a new
// bubble: at the trailing side and as wide as its text, not stretched across the column.
TEST_F(SidePanelMessageBubbleTest, AUserBubbleKeepsItsTextsWidthWhenTheTextSizeChanges)
{
    auto question = ChatMessage::userMessage(QStringLiteral("hi there"));
    SidePanelMessageBubble* bubble = shownBubble(question.get());
    const auto settle = [] {
        for (int round = 0; round < 3; ++round) {
            QCoreApplication::sendPostedEvents();
            QApplication::processEvents();
        }
    };
    settle();
    const QWidget* text = bubble->bubble();
    const int trailing = bubble->mapTo(host.get(), QPoint(bubble->width(), 0)).x();
    ASSERT_LT(text->width(), 150);
    for (const AIChatTextSize size : {AIChatTextSize::extraLarge, AIChatTextSize::large, AIChatTextSize::small}) {
        SCOPED_TRACE(toRaw(size).toStdString());
        applyAIChatTextSize(host.get(), size);
        settle();
        EXPECT_LT(text->width(), 150);
        // At the trailing edge of the column, its avatar beside it.
        EXPECT_GT(text->mapTo(host.get(), QPoint(text->width(), 0)).x(), trailing - 28 - 8 - 4);
    }
}

// Tokens and cost stay folded under "Usage details" until a click opens them; each part shows
// only when it has something to say, and the count is written without grouping.
TEST_F(SidePanelMessageBubbleTest, UsageFoldsUnderUsageDetailsAndOpensOnClick)
{
    struct Case {
        qint64 prompt;
        qint64 completion;
        double cost;
        bool hasUsage;
        QString tokens; // empty: no token text
        QString cost_;  // empty: no cost text
    };
    const std::vector<Case> cases{{0, 0, 0, false, {}, {}},
                                  {1000, 234, 0, true, QStringLiteral("1234 tokens"), {}},
                                  {0, 0, 0.0123, true, {}, QStringLiteral("$0.0123")},
                                  {1, 0, 1.5, true, QStringLiteral("1 tokens"), QStringLiteral("$1.50")}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tokens.toStdString() + " " + c.cost_.toStdString());
        reply->setUsage(c.prompt, c.completion, c.cost);
        auto bubble = shownBubble(reply.get());
        EXPECT_EQ(bubble->usageToggle()->isVisible(), c.hasUsage);
        if (!c.hasUsage)
            continue;
        EXPECT_EQ(bubble->usageToggle()->text(), "Usage details");
        EXPECT_FALSE(bubble->usageRow()->isVisible());
        QTest::mouseClick(bubble->usageToggle(), Qt::LeftButton);
        EXPECT_TRUE(bubble->usageRow()->isVisible());
        EXPECT_EQ(bubble->tokensLabel()->isVisible(), !c.tokens.isEmpty());
        if (!c.tokens.isEmpty()) {
            EXPECT_EQ(bubble->tokensLabel()->text(), c.tokens);
        }
        EXPECT_EQ(bubble->costLabel()->isVisible(), !c.cost_.isEmpty());
        if (!c.cost_.isEmpty()) {
            EXPECT_EQ(bubble->costLabel()->text(), c.cost_);
        }
        // Opened usage stays open when the message is read again.
        bubble->refresh();
        EXPECT_TRUE(bubble->usageRow()->isVisible());
        QTest::mouseClick(bubble->usageToggle(), Qt::LeftButton);
        EXPECT_FALSE(bubble->usageRow()->isVisible());
    }
}

TEST_F(SidePanelMessageBubbleTest, MarksAReplyThatEndedEarlyOrWasCancelled)
{
    reply->finishStreaming(QStringLiteral("length"));
    auto bubble = shownBubble(reply.get());
    ASSERT_TRUE(reply->incompleteResponseMessage());
    EXPECT_TRUE(bubble->noticeLabel()->isVisible());
    EXPECT_EQ(bubble->noticeLabel()->text(), *reply->incompleteResponseMessage());
    EXPECT_FALSE(bubble->cancelledMarker()->isVisible());

    // A cancelled reply has no early-end notice, only the marker.
    reply->markCancelled();
    bubble->refresh();
    EXPECT_FALSE(bubble->noticeLabel()->isVisible());
    EXPECT_TRUE(bubble->cancelledMarker()->isVisible());
    EXPECT_FALSE(bubble->usageToggle()->isVisible());
}

TEST_F(SidePanelMessageBubbleTest, ActionsFollowTheRoleAndTheCallbacksAndHandOnPlainText)
{
    // The author's message: avatar on the right, the column to the trailing edge, no actions.
    auto question = ChatMessage::userMessage(QStringLiteral("Who leads?"));
    auto asked = shownBubble(question.get(), AIChatTextSize::standard, true, [](const QString&) {}, [](const QString&) {});
    EXPECT_EQ(asked->authorLabel()->text(), "You");
    EXPECT_GT(asked->avatar()->x(), asked->bubble()->geometry().right());
    EXPECT_FALSE(asked->actionRow()->isVisible());
    EXPECT_EQ(asked->timeLabel()->text(), shortMessageTime(question->timestamp()));

    // A reply without text: header and bubble, no actions.
    auto empty = ChatMessage::assistantMessage(QString());
    auto blank = shownBubble(empty.get(), AIChatTextSize::standard, false, [](const QString&) {});
    EXPECT_TRUE(blank->bubble()->isVisible());
    EXPECT_FALSE(blank->actionRow()->isVisible());

    // Without editor callbacks: Copy alone, which puts the plain text on the clipboard.
    auto alone = shownBubble(reply.get());
    EXPECT_EQ(alone->authorLabel()->text(), "Writing AI");
    EXPECT_LT(alone->avatar()->x(), alone->bubble()->x());
    EXPECT_TRUE(alone->copyButton()->isVisible());
    EXPECT_FALSE(alone->insertButton()->isVisible());
    QApplication::clipboard()->setText(QStringLiteral("before"));
    QTest::mouseClick(alone->copyButton(), Qt::LeftButton);
    EXPECT_EQ(QApplication::clipboard()->text(), "Mara leads the crew.");
    EXPECT_EQ(alone->copyButton()->text(), "Copied!");

    // Only a replace callback: the menu still lists Insert at Cursor, which does nothing;
    // Replace Selection is listed only while text is selected, and hands on the plain text.
    std::vector<QString> replaced;
    auto replacing = shownBubble(reply.get(), AIChatTextSize::standard, false, {},
                                 [&](const QString& text) { replaced.push_back(text); });
    ASSERT_TRUE(replacing->insertButton()->isVisible());
    QMenu* menu = replacing->insertButton()->menu();
    emit menu->aboutToShow();
    ASSERT_EQ(menu->actions().size(), 1);
    EXPECT_EQ(menu->actions()[0]->text(), "Insert at Cursor");
    menu->actions()[0]->trigger();
    EXPECT_TRUE(replaced.empty());
    std::vector<QString> inserted;
    replacing->setActions(true, [&](const QString& text) { inserted.push_back(text); },
                          [&](const QString& text) { replaced.push_back(text); });
    emit menu->aboutToShow();
    ASSERT_EQ(menu->actions().size(), 2);
    EXPECT_EQ(menu->actions()[1]->text(), "Replace Selection");
    menu->actions()[0]->trigger();
    menu->actions()[1]->trigger();
    EXPECT_EQ(inserted, std::vector<QString>{"Mara leads the crew."});
    EXPECT_EQ(replaced, std::vector<QString>{"Mara leads the crew."});
}

} // namespace side_panel_message_bubble_tests

using namespace side_panel_message_bubble_tests;
