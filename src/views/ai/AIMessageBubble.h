#pragma once

// The assistant's reply as a stand-alone chat bubble: the gradient avatar, the reply rendered as
// Markdown (selectable) with its top-leading corner nearly square, and, after a click on the
// bubble, a row of actions: Copy, Insert (with an insert action) and Replace (with a selection
// and a replace action), with the time at the trailing end. Every action works on the reply's
// plain text, never on its Markdown source. The trailing 40 points stay free.

#include <QDateTime>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;

namespace mirefell {

class MarkdownMessageView;
class RoundedCornerFrame;

class AIMessageBubble : public QWidget {
    Q_OBJECT
public:
    AIMessageBubble(const QString& content, std::optional<QDateTime> timestamp, bool hasSelectedText,
                    std::function<void(const QString&)> onInsertToDocument,
                    std::function<void(const QString&)> onReplaceSelection, QWidget* parent = nullptr);

    void setShowActions(bool shown);
    QWidget* actionsRow() const { return m_actions; }
    QPushButton* copyButton() const { return m_copy; }
    QPushButton* insertButton() const { return m_insert; }
    QPushButton* replaceButton() const { return m_replace; }
    QLabel* timeLabel() const { return m_time; }
    RoundedCornerFrame* bubble() const { return m_bubble; }
    // What Copy, Insert and Replace hand on.
    QString plainText() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString m_content;
    bool m_showActions = false;
    quint64 m_lastClick = 0;
    RoundedCornerFrame* m_bubble = nullptr;
    MarkdownMessageView* m_markdown = nullptr;
    QWidget* m_actions = nullptr;
    QPushButton* m_copy = nullptr;
    QPushButton* m_insert = nullptr;
    QPushButton* m_replace = nullptr;
    QLabel* m_time = nullptr;
};

} // namespace mirefell
