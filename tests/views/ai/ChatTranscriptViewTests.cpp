// The message list both chat surfaces share: rows kept by message id in the order of the
// messages between the leading and trailing rows, rows a maker no longer returns deleted, and the
// streamed reply's bubble at the host's chat text size, following its changes.

#include "models/ai/ChatMessage.h"
#include "theme/AIChatTextSize.h"
#include "views/ai/ChatTranscriptView.h"
#include "views/ai/MarkdownMessageView.h"
#include "views/ai/StreamingBubble.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace mirefell;

namespace {

// The widgets of the list from top to bottom, by object name (unnamed ones left out).
QStringList transcriptOrder(const ChatTranscriptView& view)
{
    QStringList names;
    for (int index = 0; index < view.list()->count(); ++index)
        if (QWidget* widget = view.list()->itemAt(index)->widget(); widget && !widget->objectName().isEmpty())
            names << widget->objectName();
    return names;
}

TEST(ChatTranscriptViewTest, KeepsRowsByMessageIdBetweenTheLeadingAndTrailingRows)
{
    QWidget host;
    auto* transcript = new ChatTranscriptView(ChatTranscriptView::Style{12, true}, &host);
    auto* notice = new QLabel;
    notice->setObjectName(QStringLiteral("notice"));
    transcript->addLeadingRow(notice);
    transcript->addStreamingRow();
    auto* proposals = new QLabel;
    proposals->setObjectName(QStringLiteral("proposals"));
    transcript->addTrailingRow(proposals);

    auto first = ChatMessage::userMessage(QStringLiteral("One"));
    auto second = ChatMessage::assistantMessage(QStringLiteral("Two"));
    auto third = ChatMessage::userMessage(QStringLiteral("Three"));
    int made = 0;
    const ChatTranscriptView::RowMaker bubble = [&](ChatMessage* message, QWidget* existing, QWidget* parent) -> QWidget* {
        if (existing)
            return existing;
        ++made;
        return new QLabel(message->content(), parent);
    };
    // An accessory row only under replies.
    const ChatTranscriptView::RowMaker accessory = [](ChatMessage* message, QWidget* existing, QWidget* parent) -> QWidget* {
        if (!message->isAssistant())
            return nullptr;
        if (existing)
            return existing;
        auto* row = new QLabel(parent);
        row->setObjectName(QStringLiteral("accessory-") + message->content());
        return row;
    };

    transcript->setMessages({first.get(), second.get()}, {bubble, accessory});
    EXPECT_EQ(transcriptOrder(*transcript),
              (QStringList{"notice", first->id(), second->id(), "accessory-Two", "streaming", "proposals"}));
    const QPointer<QWidget> firstRow = transcript->rows<QLabel>()[1];
    EXPECT_EQ(firstRow->objectName(), first->id());

    // The first message leaves the window and a third arrives: the second keeps its rows.
    const QPointer<QWidget> secondRow = transcript->rows<QLabel>()[2];
    transcript->setMessages({second.get(), third.get()}, {bubble, accessory});
    EXPECT_EQ(made, 3);
    EXPECT_TRUE(firstRow.isNull());
    EXPECT_FALSE(secondRow.isNull());
    EXPECT_EQ(transcriptOrder(*transcript),
              (QStringList{"notice", second->id(), "accessory-Two", third->id(), "streaming", "proposals"}));

    // Forgotten bubbles are made anew in place; the accessories stay.
    transcript->forgetRows(0);
    EXPECT_TRUE(secondRow.isNull());
    transcript->setMessages({second.get(), third.get()}, {bubble, accessory});
    EXPECT_EQ(made, 5);
    EXPECT_EQ(transcriptOrder(*transcript),
              (QStringList{"notice", second->id(), "accessory-Two", third->id(), "streaming", "proposals"}));
}

TEST(ChatTranscriptViewTest, TheStreamedReplyTakesTheHostsTextSizeAndFollowsItsChanges)
{
    QWidget host;
    applyAIChatTextSize(&host, AIChatTextSize::large);
    auto* layout = new QVBoxLayout(&host);
    auto* transcript = new ChatTranscriptView(ChatTranscriptView::Style{16, false}, &host);
    layout->addWidget(transcript);
    transcript->addStreamingRow();
    host.resize(400, 500);
    host.show();
    const auto bodyPixels = [&] {
        const QFont font =
            transcript->streamingBubble()->markdownView()->document()->firstBlock().begin().fragment().charFormat().font();
        return font.pointSizeF() * QGuiApplication::primaryScreen()->logicalDotsPerInchY() / 72.0;
    };
    transcript->showStreaming(true, QStringLiteral("The tide"), false, QStringLiteral("The tide"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return transcript->streamingBubble()->renderedContent() == "The tide"; }, 2000));
    EXPECT_TRUE(transcript->streamingBubble()->isVisible());
    EXPECT_EQ(transcript->streamingBubble()->accessibleDescription(), "The tide");
    EXPECT_NEAR(bodyPixels(), 17 * 1.16, 0.01);

    // The same bubble, with what it has streamed so far, at the new size.
    const QPointer<StreamingBubble> streaming = transcript->streamingBubble();
    applyAIChatTextSize(&host, AIChatTextSize::small);
    ASSERT_EQ(transcript->streamingBubble(), streaming.data());
    EXPECT_EQ(streaming->renderedContent(), "The tide");
    EXPECT_NEAR(bodyPixels(), 17 * 0.9, 0.01);
    EXPECT_NEAR(streaming->markdownView()->minimumHeight(), QFontMetrics(AIChatFonts::forSize(AIChatTextSize::small).body).height(), 0);
}

} // namespace
