#pragma once

// One stored message of the assistant sheet's chat (the AI panel draws its own, see
// SidePanelMessageBubble): sender, summary badge and time, the text as Markdown in a bubble,
// and for replies Copy and an Insert menu (insert at the cursor or replace the selection), the
// early-end notice and a footer with the cancelled marker, tokens, cost and time. Copy and
// Insert are the row both chat surfaces share (MessageActionRow). It takes the chat text size of
// its parent when made and follows every later change of it in place (see applyAIChatTextSize).

#include "theme/AIChatTextSize.h"

#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QToolButton;

namespace mirefell {

class ChatMessage;
class MarkdownMessageView;
class MessageActionRow;
class SymbolView;

class MessageBubble : public QWidget {
    Q_OBJECT
public:
    using TextAction = std::function<void(const QString&)>;

    MessageBubble(ChatMessage* message, bool hasSelectedText, TextAction onInsertToDocument,
                  TextAction onReplaceSelection, QWidget* parent = nullptr);

    ChatMessage* message() const { return m_message; }
    void setHasSelectedText(bool value);
    // New insert and replace actions; false (nothing changed) when the bubble was made without
    // an insert menu and they would need one, or with one and they have none.
    bool setActions(bool hasSelectedText, TextAction onInsertToDocument, TextAction onReplaceSelection);
    // Re-reads the message (its content, usage, cancelled flag or finish reason changed).
    void refresh();

    // The badge text: "Ready to use" or "Response" for a reply, "Long prompt" for other
    // messages of more than 120 characters, else none.
    std::optional<QString> messageSummary() const;
    bool showingCopiedToast() const;
    void copyMessage();

    QPushButton* copyButton() const;
    QToolButton* insertButton() const;
    QLabel* footerLabel() const { return m_footer; }
    QLabel* noticeLabel() const { return m_notice; }
    QWidget* noticeRow() const { return m_noticeRow; }
    SymbolView* cancelledSymbol() const { return m_cancelledSymbol; }
    MarkdownMessageView* markdownView() const { return m_markdown; }

protected:
    bool event(QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void applyColors();

    ChatMessage* m_message = nullptr;
    bool m_repainting = false;
    AIChatTextSize m_textSize = AIChatTextSize::standard;

    QLabel* m_sender = nullptr;
    QLabel* m_badge = nullptr;
    QLabel* m_headerTime = nullptr;
    MarkdownMessageView* m_markdown = nullptr;
    MessageActionRow* m_actions = nullptr;
    QWidget* m_noticeRow = nullptr;
    QLabel* m_notice = nullptr;
    SymbolView* m_noticeSymbol = nullptr;
    SymbolView* m_cancelledSymbol = nullptr;
    QLabel* m_footer = nullptr;
};

} // namespace mirefell
