#pragma once

// One stored message of the AI panel's conversation: the author and the time on one line, the
// text as Markdown in a rounded bubble (15-point body text at the standard size, 28-point
// avatars), Copy and an Insert menu under a reply, and a metadata area with the early-end
// notice, the cancelled marker and the token count and cost folded under "Usage details".
// Copy and Insert are the row both chat surfaces share (MessageActionRow). The editor callbacks
// are the only way the bubble reaches the editor; it neither confirms nor reports what they did.
// It takes the chat text size of its parent when made and follows every later change of it in
// place (see applyAIChatTextSize).

#include "theme/AIChatTextSize.h"

#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;
class QToolButton;

namespace mirefell {

class AIChatAvatar;
class ChatMessage;
class MarkdownMessageView;
class MessageActionRow;
class RoundedCornerFrame;
class SymbolView;
class ThemeLabel;

class SidePanelMessageBubble : public QWidget {
    Q_OBJECT
public:
    using TextAction = std::function<void(const QString&)>;

    SidePanelMessageBubble(ChatMessage* message, bool hasSelectedText, TextAction onInsertToDocument,
                           TextAction onReplaceSelection, QWidget* parent = nullptr);

    ChatMessage* message() const { return m_message; }
    // The panel hands these over again on every refresh: the selection comes and goes, and the
    // actions follow it.
    void setActions(bool hasSelectedText, TextAction onInsertToDocument, TextAction onReplaceSelection);
    void setHasSelectedText(bool value);
    bool hasSelectedText() const;
    // Re-reads the message (its content, usage, cancelled flag or finish reason changed).
    void refresh();

    bool showingCopiedToast() const;
    void copyMessage();
    bool usageExpanded() const { return m_usageExpanded; }

    AIChatAvatar* avatar() const { return m_avatar; }
    ThemeLabel* authorLabel() const { return m_author; }
    ThemeLabel* timeLabel() const { return m_time; }
    RoundedCornerFrame* bubble() const { return m_bubble; }
    MarkdownMessageView* markdownView() const { return m_markdown; }
    QWidget* actionRow() const;
    QPushButton* copyButton() const;
    QToolButton* insertButton() const;
    ThemeLabel* noticeLabel() const { return m_notice; }
    QWidget* cancelledMarker() const { return m_cancelled; }
    // The "Usage details" disclosure: its toggle, and the row it opens onto.
    QToolButton* usageToggle() const { return m_usageToggle; }
    QWidget* usageRow() const { return m_usageRow; }
    ThemeLabel* tokensLabel() const { return m_tokens; }
    ThemeLabel* costLabel() const { return m_cost; }

protected:
    bool event(QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void setUsageExpanded(bool expanded);
    void refreshIcons();

    ChatMessage* m_message = nullptr;
    bool m_usageExpanded = false;
    AIChatTextSize m_textSize = AIChatTextSize::standard;

    AIChatAvatar* m_avatar = nullptr;
    ThemeLabel* m_author = nullptr;
    ThemeLabel* m_time = nullptr;
    RoundedCornerFrame* m_bubble = nullptr;
    MarkdownMessageView* m_markdown = nullptr;
    MessageActionRow* m_actions = nullptr;
    QWidget* m_noticeRow = nullptr;
    SymbolView* m_noticeSymbol = nullptr;
    ThemeLabel* m_notice = nullptr;
    QWidget* m_metadataRow = nullptr;
    QWidget* m_cancelled = nullptr;
    QWidget* m_usage = nullptr;
    QToolButton* m_usageToggle = nullptr;
    QWidget* m_usageRow = nullptr;
    ThemeLabel* m_tokens = nullptr;
    ThemeLabel* m_cost = nullptr;
};

} // namespace mirefell
