#pragma once

// The author's message as a stand-alone chat bubble: plain text (never Markdown) on the primary
// action colour at the trailing side, its bottom-trailing corner nearly square, and the time
// under it when given. The leading 60 points stay free.

#include <QDateTime>
#include <QWidget>

#include <optional>

class QLabel;

namespace mirefell {

enum class AIChatFont;
enum class AIChatTextSize;

class RoundedCornerFrame;

class UserMessageBubble : public QWidget {
    Q_OBJECT
public:
    UserMessageBubble(const QString& content, std::optional<QDateTime> timestamp, QWidget* parent = nullptr);

    // Inside a chat surface: the text in the chat font `contentFont` and the time in the chat's
    // small caption, at `size` and at every size put into effect above the bubble.
    void useChatFonts(AIChatFont contentFont, AIChatTextSize size);

    QLabel* contentLabel() const { return m_content; }
    QLabel* timeLabel() const { return m_time; }
    RoundedCornerFrame* bubble() const { return m_bubble; }

    // A message's time of day without seconds, in the current locale.
    static QString timeText(const QDateTime& timestamp);

private:
    RoundedCornerFrame* m_bubble = nullptr;
    QLabel* m_content = nullptr;
    QLabel* m_time = nullptr;
};

} // namespace mirefell
