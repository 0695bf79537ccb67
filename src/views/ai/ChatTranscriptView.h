#pragma once

// The scrolling message list of a chat surface (the AI panel and the editor's assistant sheet):
// rows above the messages (notices), one group of rows per message kept by the message's id
// (its bubble and what follows it, such as library-action reviews or series citations), rows
// below them (the pending submission, the unsent message, the reply being streamed, the
// suggestions) and a stretch that keeps a short chat at the top. Each surface chooses its own
// bubble and accessories through the row makers it hands to setMessages().
//
// It also owns the reply being streamed and the scrolling: the list goes to its bottom,
// without animation, 0.1 s after the last message changes, 0.1 s after streaming starts or
// ends and 0.2 s after the number of pending suggestions changes (a chat opened with messages
// counts as a change of the last one). Each trigger schedules its own scroll. A change of the
// chat text size keeps the place being read.

#include <QString>
#include <QWidget>

#include <functional>
#include <map>
#include <optional>
#include <vector>

class QScrollArea;
class QVBoxLayout;

namespace mirefell {

class ChatMessage;
class StreamingBubble;

class ChatTranscriptView : public QWidget {
    Q_OBJECT
public:
    struct Style {
        int margin = 16;
        // The bar shows only while the chat is taller than the view (settled before the
        // messages are laid out); otherwise it always shows.
        bool barOnlyWhenNeeded = false;
    };
    // One kind of row of a message: returns the row to show, `existing` (updated) or a new one
    // made with `parent`, or nullptr for none. A row it no longer returns is deleted.
    using RowMaker = std::function<QWidget*(ChatMessage* message, QWidget* existing, QWidget* parent)>;

    // `parent` is the chat surface: the reply's bubble takes the chat text size set there.
    explicit ChatTranscriptView(Style style, QWidget* parent = nullptr);

    QScrollArea* scrollArea() const { return m_scroll; }
    QVBoxLayout* list() const { return m_list; }
    QWidget* listWidget() const;

    // Rows above the messages and below them, in the order added.
    void addLeadingRow(QWidget* row);
    void addTrailingRow(QWidget* row);
    // Puts the streamed reply's bubble at this place among the trailing rows.
    void addStreamingRow();

    // Shows `messages` in order, each as the rows `kinds` make for it (the first kind is the
    // bubble). Rows keep their identity by message id, so a row's own state survives updates
    // of other messages.
    void setMessages(const std::vector<ChatMessage*>& messages, const std::vector<RowMaker>& kinds);
    // Deletes the rows of one kind, to be made anew on the next setMessages (for what a row
    // takes only when it is made, such as the actions it offers).
    void forgetRows(size_t kind);

    template <class Row>
    std::vector<Row*> rows() const
    {
        std::vector<Row*> found;
        forEachRow([&](QWidget* widget) {
            if (auto* row = qobject_cast<Row*>(widget))
                found.push_back(row);
        });
        return found;
    }

    StreamingBubble* streamingBubble() const { return m_streaming; }
    // Shows the reply being streamed (or hides it): `shown` is the text in the bubble,
    // `accessibleValue` what assistive technology reads for it.
    void showStreaming(bool streaming, const QString& shown, bool isDetectingProposals,
                       const QString& accessibleValue);

    // The values that scroll the list when they change.
    void noteScrollTriggers(const std::optional<QString>& lastMessageID, bool streaming);
    void noteProposalCount(size_t count);
    // Takes these as the values shown, without scrolling: the list as it is first shown stays
    // where it starts, and only later changes scroll it.
    void primeScrollTriggers(const std::optional<QString>& lastMessageID, bool streaming, size_t proposalCount);
    void scrollToBottomSoon(int delayMs);

protected:
    bool event(QEvent* event) override;

private:
    // The rows follow a new chat text size in place; the list keeps the place being read: the
    // end of the chat when it was in view, else the row at the top of the view.
    void keepPlaceThroughTextSizeChange();
    void forEachRow(const std::function<void(QWidget*)>& visit) const;
    StreamingBubble* makeStreamingBubble();

    QScrollArea* m_scroll = nullptr;
    QVBoxLayout* m_list = nullptr;
    int m_leadingRows = 0;
    std::map<QString, std::vector<QWidget*>> m_rows; // by message id, one slot per kind
    StreamingBubble* m_streaming = nullptr;
    std::optional<QString> m_lastMessageID;
    bool m_wasStreaming = false;
    size_t m_lastProposalCount = 0;
    bool m_keepEnd = false; // at the end through a change of the text size, until scrolled away
};

} // namespace mirefell
