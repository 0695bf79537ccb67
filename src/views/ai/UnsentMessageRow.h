#pragma once

// The author's message that did not go through, kept in the chat where it was sent: the message
// as the author's bubble and, under it, the offer to send it again or to take it back into the
// message field. A failed turn never takes the author's words away. The row keeps no state of its
// own: its owner says which message it shows and answers the two buttons.

#include "theme/AIChatTextSize.h"

#include <QWidget>

#include <optional>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace mirefell {

class UserMessageBubble;

class UnsentMessageRow : public QWidget {
    Q_OBJECT
public:
    // The message shows in the chat font `messageFont` and the note in the chat caption, at
    // `size` (the size of the surface it joins) and at every size put into effect above it.
    UnsentMessageRow(AIChatFont messageFont, AIChatTextSize size, QWidget* parent = nullptr);

    // The message above the offer; none shows the offer alone (the message is in the chat).
    void setMessage(const std::optional<QString>& text);
    const std::optional<QString>& message() const { return m_message; }
    // What stopped the message, above the offer; none says only that it can be sent again.
    void setFailure(const std::optional<QString>& failure);
    // Whether the row carries its own Retry and Edit; a message offered elsewhere (the input bar
    // offers the last failure) shows as the author's message alone.
    void setOffered(bool offered);

    UserMessageBubble* bubble() const { return m_bubble; }
    QWidget* offer() const { return m_offer; }
    QLabel* note() const { return m_note; }
    QPushButton* retryButton() const { return m_retry; }
    QPushButton* editButton() const { return m_edit; }

signals:
    void retryRequested();
    void editRequested();

private:
    QVBoxLayout* m_column = nullptr;
    AIChatFont m_messageFont;
    std::optional<QString> m_message;
    UserMessageBubble* m_bubble = nullptr;
    QWidget* m_offer = nullptr;
    QLabel* m_note = nullptr;
    QPushButton* m_retry = nullptr;
    QPushButton* m_edit = nullptr;
};

} // namespace mirefell
