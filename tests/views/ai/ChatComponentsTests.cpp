// The stand-alone chat components: the panel header, the author's and the assistant's bubbles
// with their actions on the plain text, the streaming bubble's two forms, the quick-actions
// strip with its preview, the compact input bar and the readiness banner.

#include "views/ai/AIChatAvatar.h"
#include "support/Waiting.h"
#include "views/ai/AIMessageBubble.h"
#include "views/ai/AICapsuleButton.h"
#include "views/ai/AIReadinessBanner.h"
#include "views/ai/AISidePanelHeader.h"
#include "views/ai/AIStreamingBubble.h"
#include "views/ai/BlinkingCursor.h"
#include "views/ai/ImprovedAIInputBar.h"
#include "views/ai/ImprovedQuickActionsBar.h"
#include "views/components/RoundedCornerMac.h"
#include "views/ai/UserMessageBubble.h"
#include "views/ai/MarkdownMessageView.h"
#include "views/ai/MirefellActionButton.h"
#include "theme/AIChatTextSize.h"
#include "theme/NativeChrome.h"
#include "views/ai/QuickActionChip.h"
#include "support/AppearanceShots.h"
#include "theme/AppTheme.h"
#include "theme/SymbolView.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QGridLayout>
#include <QTextDocument>
#include <QVariantAnimation>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace mirefell;

namespace {

TEST(AISidePanelHeaderView, ShowsTheStatusAndTheSessionRowOnlyWithATitle)
{
    int closed = 0;
    AISidePanelHeader none(std::nullopt, false, [&] { ++closed; }, {}, {});
    EXPECT_EQ(none.statusLabel()->text(), "Offline");
    EXPECT_EQ(none.statusDot()->color(), AppTheme::Colors::warning);
    EXPECT_EQ(none.sessionRow(), nullptr);
    QTest::mouseClick(none.closeButton(), Qt::LeftButton);
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(none.closeButton()->accessibleName(), "Close AI Assistant");

    AISidePanelHeader empty(QString(), true, {}, {}, {});
    EXPECT_EQ(empty.statusLabel()->text(), "Connected");
    EXPECT_EQ(empty.statusDot()->color(), AppTheme::Colors::success);
    ASSERT_TRUE(empty.sessionRow());
    EXPECT_EQ(empty.sessionTitleLabel()->text(), "");
    // Buttons without an action do nothing when pressed.
    QTest::mouseClick(empty.newChatButton(), Qt::LeftButton);
}

// The header lies on the window chrome: the same surface a NativeChrome of its size paints.
TEST(AISidePanelHeaderView, LiesOnTheWindowChrome)
{
    test::useStandardLook();
    QWidget host;
    auto* layout = new QVBoxLayout(&host);
    auto* header = new AISidePanelHeader(QStringLiteral("Harbor"), true, {}, {}, {});
    auto* chrome = new NativeChrome;
    layout->addWidget(header);
    layout->addWidget(chrome);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    chrome->setFixedSize(header->size());
    QApplication::processEvents();
    EXPECT_EQ(header->grab().toImage().pixelColor(1, 1), chrome->grab().toImage().pixelColor(1, 1));
}

// The assistant's bubbles are as wide as their text, and never take the trailing 40 points
// of their row, however long the reply.
TEST(AIMessageBubbleView, BubblesTakeTheirTextsWidthAndLeaveTheTrailingFortyFree)
{
    test::useStandardLook();
    QWidget host;
    host.resize(600, 600);
    auto* layout = new QVBoxLayout(&host);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* shortReply = new AIMessageBubble(QStringLiteral("Yes."), std::nullopt, false, {}, {});
    auto* longReply = new AIMessageBubble(QStringLiteral("The fog rolls over the quay and the chase slows. ").repeated(12),
                                          std::nullopt, false, {}, {});
    auto* shortStream = new AIStreamingBubble(QStringLiteral("Yes"));
    auto* longStream = new AIStreamingBubble(QStringLiteral("The tide comes in fast and the lamps go out. ").repeated(12));
    for (QWidget* bubble : std::initializer_list<QWidget*>{shortReply, longReply, shortStream, longStream})
        layout->addWidget(bubble);
    layout->addStretch(1);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    for (int round = 0; round < 3; ++round)
        QApplication::processEvents();
    const auto trailingEdge = [&](const QWidget* bubble) { return bubble->mapTo(&host, QPoint(bubble->width(), 0)).x(); };
    EXPECT_LT(shortReply->bubble()->width(), 150);
    EXPECT_LT(shortStream->bubble()->width(), 150);
    EXPECT_LE(trailingEdge(longReply->bubble()), 600 - 40);
    EXPECT_LE(trailingEdge(longStream->bubble()), 600 - 40);
    EXPECT_GT(trailingEdge(longReply->bubble()), 600 - 60) << "a long reply fills the rest of its row";
}

TEST(AIMessageBubbleView, OffersReplaceOnlyWithASelectionAndAnActionAndHandsOnPlainText)
{
    struct Case {
        bool hasSelection;
        bool insert;
        bool replace;
        bool expectInsert;
        bool expectReplace;
    };
    const std::vector<Case> cases{{true, false, false, false, false},
                                  {true, true, true, true, true},
                                  {false, true, true, true, false},
                                  {true, false, true, false, true}};
    for (const Case& c : cases) {
        QString inserted;
        QString replaced;
        AIMessageBubble bubble(QStringLiteral("Make it **bold** and `plain`."), std::nullopt, c.hasSelection,
                               c.insert ? std::function<void(const QString&)>([&](const QString& t) { inserted = t; }) : nullptr,
                               c.replace ? std::function<void(const QString&)>([&](const QString& t) { replaced = t; }) : nullptr);
        EXPECT_EQ(bubble.insertButton() != nullptr, c.expectInsert) << c.hasSelection << c.insert << c.replace;
        EXPECT_EQ(bubble.replaceButton() != nullptr, c.expectReplace) << c.hasSelection << c.insert << c.replace;
        if (bubble.insertButton()) {
            bubble.insertButton()->click();
            EXPECT_EQ(inserted, "Make it bold and plain.");
        }
        if (bubble.replaceButton()) {
            bubble.replaceButton()->click();
            EXPECT_EQ(replaced, "Make it bold and plain.");
        }
    }
}

TEST(AIMessageBubbleView, AClickShowsTheActionsAndCopyReplacesTheClipboardWithPlainText)
{
    const QDateTime at(QDate(2026, 3, 4), QTime(15, 7, 42));
    AIMessageBubble bubble(QStringLiteral("# Tide\n*Low* at **dawn**"), at, false, nullptr, nullptr);
    bubble.resize(400, 200);
    bubble.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&bubble));
    EXPECT_FALSE(bubble.actionsRow()->isVisible());
    QTest::mouseClick(bubble.bubble(), Qt::LeftButton, {}, QPoint(4, bubble.bubble()->height() / 2));
    EXPECT_TRUE(bubble.actionsRow()->isVisible());
    ASSERT_TRUE(bubble.timeLabel());
    EXPECT_TRUE(bubble.timeLabel()->isVisible()); // the time only inside the actions row
    EXPECT_EQ(bubble.timeLabel()->text(), UserMessageBubble::timeText(at));
    EXPECT_FALSE(bubble.timeLabel()->text().contains("42")); // no seconds

    QApplication::clipboard()->setText(QStringLiteral("old"));
    QTest::mouseClick(bubble.copyButton(), Qt::LeftButton);
    EXPECT_EQ(QApplication::clipboard()->text(), bubble.plainText());
    EXPECT_FALSE(QApplication::clipboard()->text().contains(u'*'));
    EXPECT_TRUE(QApplication::clipboard()->text().contains("Low at dawn"));

    QTest::mouseClick(bubble.bubble(), Qt::LeftButton, {}, QPoint(4, bubble.bubble()->height() / 2));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !bubble.actionsRow()->isVisible(); }, 1000)); // after its fade
}

// A list reply beside its faint avatar, in a column that takes its size from its contents, as a
// window sized to fit does: every line of its Markdown lies inside the bubble, with the actions
// shown or hidden, and no host can squeeze the text below its lines.
TEST(AIMessageBubbleView, ShowsEveryLineOfItsMarkdownInsideTheBubble)
{
    test::useStandardLook(); // the application's style, as the running window has it
    for (const bool actions : {true, false}) {
        // A page of columns as a gallery lays it out: the chat column spans two rows of a grid.
        QWidget column;
        auto* grid = new QGridLayout(&column);
        auto* tall = new QWidget;
        tall->setFixedSize(300, 500);
        grid->addWidget(tall, 0, 0);
        auto* low = new QWidget;
        low->setFixedSize(300, 60);
        grid->addWidget(low, 1, 0);
        auto* chat = new QWidget;
        auto* layout = new QVBoxLayout(chat);
        grid->addWidget(chat, 0, 1, 2, 1);
        auto* wide = new QWidget;
        wide->setFixedSize(520, 40);
        layout->addWidget(wide);
        layout->addWidget(new UserMessageBubble(QStringLiteral("How does the fog change the chase in chapter three?"),
                                                QDateTime::currentDateTime()));
        auto* bubble = new AIMessageBubble(QStringLiteral("**Fog** slows the chase:\n\n- Mara hears before she sees\n- the quay "
                                                          "turns into a maze"),
                                           QDateTime::currentDateTime(), true, [](const QString&) {}, [](const QString&) {});
        bubble->setShowActions(actions);
        layout->addWidget(bubble);
        layout->addWidget(new AIStreamingBubble);
        layout->addWidget(new AIStreamingBubble(QStringLiteral("The tide comes in *fast*")));
        column.resize(column.sizeHint());
        column.show();
        QApplication::processEvents();
        for (int round = 0; round < 3; ++round) {
            column.adjustSize();
            QApplication::processEvents();
        }
        auto* text = bubble->findChild<MarkdownMessageView*>();
        ASSERT_TRUE(text);
        ASSERT_TRUE(bubble->findChild<AIChatAvatar*>());
        EXPECT_TRUE(bubble->findChild<AIChatAvatar*>()->isFaint()); // the gradient at 20 %
        (void)text->heightForWidth(text->width()); // lays the text out at the width it has
        const int needed = int(std::ceil(text->document()->size().height()));
        const QRect inBubble(text->mapTo(bubble->bubble(), QPoint(0, 0)), text->size());
        EXPECT_GE(text->height(), needed) << "actions " << actions;
        EXPECT_TRUE(bubble->bubble()->rect().contains(inBubble)) << "actions " << actions;
        // A host short of room (a grid row sized from hints) cannot squeeze the text away.
        EXPECT_GE(bubble->minimumSizeHint().height(), needed + 20) << "actions " << actions; // with its padding
    }
}

TEST(UserMessageBubbleView, IsPlainTextWithANearlySquareCornerAndTheTimeWhenGiven)
{
    UserMessageBubble withoutTime(QStringLiteral("**not bold**"), std::nullopt);
    EXPECT_EQ(withoutTime.contentLabel()->text(), "**not bold**");
    EXPECT_EQ(withoutTime.timeLabel(), nullptr);

    UserMessageBubble bubble(QStringLiteral("Hello"), QDateTime(QDate(2026, 1, 2), QTime(9, 5)));
    ASSERT_TRUE(bubble.timeLabel());
    // Radius 16, then 4 on the bottom-trailing corner: both clips apply, so the outline is
    // their intersection and the larger rounding wins at that corner too.
    bubble.bubble()->resize(120, 60);
    const QPainterPath outline = bubble.bubble()->outline();
    const QPainterPath rounded = RoundedCornerMac{16, RectCorner::allCorners}.path(QRectF(0, 0, 120, 60));
    for (const QPointF& point : {QPointF(118.5, 58.5), QPointF(116, 56), QPointF(1.5, 58.5), QPointF(60, 30)})
        EXPECT_EQ(outline.contains(point), rounded.contains(point)) << point.x() << "," << point.y();
    EXPECT_TRUE(outline.contains(QPointF(60, 30)));
}

TEST(AIStreamingBubbleView, ThinksUntilTheFirstCharacterThenShowsTheTextWithACursor)
{
    AIStreamingBubble bubble;
    bubble.resize(400, 120);
    bubble.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&bubble));
    EXPECT_TRUE(bubble.thinkingRow()->isVisible());
    EXPECT_FALSE(bubble.textRow()->isVisible());

    bubble.setContent(QStringLiteral("F"));
    EXPECT_FALSE(bubble.thinkingRow()->isVisible());
    EXPECT_TRUE(bubble.textRow()->isVisible());
    EXPECT_TRUE(bubble.cursor()->isVisible());
    EXPECT_TRUE(bubble.cursor()->isBlinking());

    bubble.setContent(QString());
    EXPECT_TRUE(bubble.thinkingRow()->isVisible());
    EXPECT_FALSE(bubble.cursor()->isBlinking());
}

TEST(ImprovedQuickActionsBarView, PreviewsThirtyCharactersAndHandsOnTheChosenTask)
{
    const QString thirty(30, u'a');
    const QString family = QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467"); // one character
    const std::vector<std::pair<QString, QString>> cases{
        {thirty, thirty},
        {thirty + u'b', thirty + QStringLiteral("...")},
        {QString(), QString()},
        {family.repeated(31), family.repeated(30) + QStringLiteral("...")},
    };
    for (const auto& [selection, preview] : cases)
        EXPECT_EQ(ImprovedQuickActionsBar::previewText(selection), preview) << selection.size();

    QString chosen;
    ImprovedQuickActionsBar bar(QStringLiteral("The marsh"),
                                {{QStringLiteral("Improve"), QStringLiteral("sparkles"), QStringLiteral("improve")},
                                 {QStringLiteral("Shorten"), QStringLiteral("arrow.down.right.and.arrow.up.left"), QStringLiteral("shorten")}},
                                [&](const QString& task) { chosen = task; });
    EXPECT_EQ(bar.previewLabel()->text(), "The marsh");
    ASSERT_EQ(bar.chips().size(), 2u);
    bar.chips()[1]->click();
    EXPECT_EQ(chosen, "shorten");
}

TEST(ImprovedAIInputBarView, SendsAnyTextNotWhileStreamingAndStopsWhileStreaming)
{
    int sent = 0;
    int stopped = 0;
    ImprovedAIInputBar bar(QString(), false, [&] { ++sent; }, [&] { ++stopped; });
    bar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
    EXPECT_FALSE(bar.sendButton()->isEnabled());
    EXPECT_EQ(bar.buttonColor(), AppTheme::Colors::textTertiary.resolve(&bar));
    EXPECT_EQ(bar.field()->placeholderText(), "Ask anything...");
    bar.field()->setFocus();
    QTest::keyClick(bar.field(), Qt::Key_Return);
    EXPECT_EQ(sent, 0);

    // Spaces count as text; the bar leaves the text to its owner.
    QTest::keyClicks(bar.field(), QStringLiteral("  "));
    EXPECT_TRUE(bar.sendButton()->isEnabled());
    EXPECT_EQ(bar.buttonColor(), AppTheme::Colors::accent.resolve(&bar));
    QTest::keyClick(bar.field(), Qt::Key_Return);
    EXPECT_EQ(sent, 1);
    EXPECT_EQ(bar.text(), "  ");
    QTest::keyClick(bar.field(), Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(sent, 1);
    EXPECT_EQ(bar.text(), "  \n");

    bar.setText(QString());
    bar.setStreaming(true);
    EXPECT_TRUE(bar.sendButton()->isEnabled());
    EXPECT_EQ(bar.buttonColor(), AppTheme::Colors::error.resolve(&bar));
    QTest::mouseClick(bar.sendButton(), Qt::LeftButton);
    EXPECT_EQ(stopped, 1);
    QTest::keyClicks(bar.field(), QStringLiteral("more"));
    QTest::keyClick(bar.field(), Qt::Key_Return);
    EXPECT_EQ(sent, 1);
}

// Between sending and stopping, and between an empty field and text, the button fades with the
// theme's quick animation, which runs only while the change plays.
TEST(ImprovedAIInputBarView, TheButtonsChangesFadeWithTheQuickAnimation)
{
    ImprovedAIInputBar bar(QString(), false, {}, {});
    bar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
    auto* fade = bar.sendButton()->findChild<QVariantAnimation*>();
    ASSERT_TRUE(fade);
    EXPECT_EQ(fade->duration(), AppTheme::Animation::quick.durationMs());
    EXPECT_EQ(fade->state(), QAbstractAnimation::Stopped);
    for (const auto& change : std::vector<std::function<void()>>{[&] { bar.setStreaming(true); },
                                                                 [&] { bar.setStreaming(false); },
                                                                 [&] { bar.setText(QStringLiteral("Go")); }}) {
        change();
        EXPECT_EQ(fade->state(), QAbstractAnimation::Running);
        EXPECT_TRUE(test::pumpUntil([&] { return fade->state() == QAbstractAnimation::Stopped; }));
    }
    EXPECT_EQ(bar.buttonColor(), AppTheme::Colors::accent.resolve(&bar));
    // Text that stays text changes nothing that shows.
    bar.setText(QStringLiteral("Go on"));
    EXPECT_EQ(fade->state(), QAbstractAnimation::Stopped);
}

// The tile keeps its caption and its height whatever the chat text size.
TEST(MirefellActionButtonView, KeepsItsSizesAtEveryChatTextSize)
{
    QWidget chat;
    auto* layout = new QVBoxLayout(&chat);
    auto* tile = new MirefellActionButton(QStringLiteral("Characters"), QStringLiteral("person.2"), AppTheme::Colors::accent, {});
    layout->addWidget(tile);
    const QSize standard = tile->sizeHint();
    for (const AIChatTextSize size : {AIChatTextSize::extraLarge, AIChatTextSize::small, AIChatTextSize::standard}) {
        applyAIChatTextSize(&chat, size);
        EXPECT_EQ(tile->sizeHint(), standard) << int(size);
    }
}

TEST(AIReadinessBannerView, ShowsItsButtonOnlyWithATitleAndAnActionAndStacksWhenNarrow)
{
    const QColor tint(Qt::darkGreen);
    const QColor fill(230, 245, 230);
    AIReadinessBanner titleOnly(QStringLiteral("Ready"), QStringLiteral("The local model answers."), QStringLiteral("checkmark.circle"),
                                tint, fill, QStringLiteral("Open"), nullptr);
    EXPECT_EQ(titleOnly.actionButton(), nullptr);
    AIReadinessBanner actionOnly(QStringLiteral("Ready"), QStringLiteral("The local model answers."), QStringLiteral("checkmark.circle"),
                                 tint, fill, std::nullopt, [] {});
    EXPECT_EQ(actionOnly.actionButton(), nullptr);

    int opened = 0;
    AIReadinessBanner banner(QStringLiteral("Model not ready"),
                             QStringLiteral("Start the local model server in AI settings, then come back to the chat."),
                             QStringLiteral("exclamationmark.triangle"), tint, fill, QStringLiteral("Open Settings"),
                             [&] { ++opened; });
    banner.resize(900, 60);
    banner.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&banner));
    EXPECT_FALSE(banner.isStacked());
    // One row: the icon is centred on the text beside it, and so is the button.
    const auto textBlock = [&] { return banner.titleLabel()->geometry().united(banner.messageLabel()->geometry()); };
    EXPECT_NEAR(banner.iconView()->geometry().center().y(), textBlock().center().y(), 1);
    EXPECT_NEAR(banner.actionButton()->geometry().center().y(), textBlock().center().y(), 1);
    QTest::mouseClick(banner.actionButton(), Qt::LeftButton);
    EXPECT_EQ(opened, 1);
    banner.resize(220, 160);
    // The stacked rows are laid out on the turns after the resize.
    EXPECT_TRUE(test::pumpUntil([&] { return banner.isStacked() && banner.actionButton()->x() <= 20; }));
    EXPECT_TRUE(banner.isStacked());
    EXPECT_TRUE(banner.messageLabel()->wordWrap());
    EXPECT_LE(banner.actionButton()->x(), 20); // under the text, at the leading edge
    EXPECT_NEAR(banner.iconView()->y(), textBlock().top(), 1); // stacked, the icon keeps to the top
}

} // namespace
