#pragma once

// A reply still being written, as a stand-alone chat bubble: the gradient avatar with a pulsing
// dot, and "Thinking..." with a typing indicator until the first character arrives (four equal
// corners), then the text so far as Markdown followed by a blinking cursor (the top-leading
// corner nearly square).

#include <QWidget>

class QLabel;

namespace mirefell {

class BlinkingCursor;
class MarkdownMessageView;
class RoundedCornerFrame;
class TypingIndicator;

class AIStreamingBubble : public QWidget {
    Q_OBJECT
public:
    explicit AIStreamingBubble(const QString& content = QString(), QWidget* parent = nullptr);

    void setContent(const QString& content);
    const QString& content() const { return m_content; }
    QWidget* thinkingRow() const { return m_thinking; }
    QWidget* textRow() const { return m_text; }
    BlinkingCursor* cursor() const { return m_cursor; }
    RoundedCornerFrame* bubble() const { return m_bubble; }

private:
    QString m_content;
    RoundedCornerFrame* m_bubble = nullptr;
    QWidget* m_thinking = nullptr;
    QWidget* m_text = nullptr;
    MarkdownMessageView* m_markdown = nullptr;
    BlinkingCursor* m_cursor = nullptr;
};

} // namespace mirefell
