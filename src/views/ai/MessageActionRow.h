#pragma once

// The row under a stored reply on both chat surfaces (MessageBubble in the assistant sheet,
// SidePanelMessageBubble in the AI panel): Copy, which puts the plain text of the reply's
// Markdown on the clipboard and reads "Copied!" for 1.5 s after each press, and Insert, a menu
// with Insert at Cursor and, while text is selected, Replace Selection, both handing on the
// plain text of the Markdown, never the raw text. The row shows only under a reply with text.

#include "theme/AIChatTextSize.h"
#include "theme/ThemeColor.h"

#include <QWidget>

#include <functional>

class QPushButton;
class QToolButton;

namespace mirefell {

class ChatMessage;

class MessageActionRow : public QWidget {
    Q_OBJECT
public:
    using TextAction = std::function<void(const QString&)>;

    // How a surface draws the row.
    struct Look {
        // The buttons' chat font, which follows the chat text size.
        AIChatFont font = AIChatFont::caption;
        QMargins margins;
        // Copy's icon until it has copied.
        ThemeColor copyColor;
        // The buttons' texts take their icons' colours, both resolved for the appearance in
        // force; otherwise the texts keep the palette's and the icons follow the appearance as
        // they are drawn.
        bool tintsText = false;
    };

    // Without `withInsertButton` the row has Copy alone, whatever actions it is given later.
    // `size` is the chat text size of the bubble it goes into.
    MessageActionRow(ChatMessage* message, Look look, AIChatTextSize size, bool withInsertButton);

    void setActions(bool hasSelectedText, TextAction onInsert, TextAction onReplace);
    void setHasSelectedText(bool value) { m_hasSelectedText = value; }
    bool hasSelectedText() const { return m_hasSelectedText; }
    bool hasActions() const { return m_onInsert || m_onReplace; }
    // Shown under a reply with text (its content may have changed).
    void refresh();

    bool showingCopiedToast() const { return m_showingCopiedToast; }
    void copyMessage();

    QPushButton* copyButton() const { return m_copyButton; }
    QToolButton* insertButton() const { return m_insertButton; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void setShowingCopiedToast(bool value);
    void applyColors();
    void populateInsertMenu();
    QIcon tinted(QStringView symbol, ThemeColor color) const;
    QString plainText() const;

    ChatMessage* m_message = nullptr;
    Look m_look;
    bool m_hasSelectedText = false;
    TextAction m_onInsert;
    TextAction m_onReplace;
    bool m_showingCopiedToast = false;
    QPushButton* m_copyButton = nullptr;
    QToolButton* m_insertButton = nullptr;
};

} // namespace mirefell
