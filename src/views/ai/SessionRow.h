#pragma once

// One chat in a list of chats: an icon tile (pin or chat bubbles), the title on one line with a
// pin mark, and the last change relative to now. Pressing the row selects the chat; Delete and
// Pin or Unpin are hover buttons at the trailing edge and items of the row's context menu.

#include <QWidget>

#include <functional>

class QHBoxLayout;
class QLabel;
class QToolButton;

namespace mirefell {

class ChatSession;

class SessionRow : public QWidget {
    Q_OBJECT
public:
    SessionRow(ChatSession* session, bool isSelected, std::function<void()> onSelect, std::function<void()> onDelete,
               std::function<void()> onPin, QWidget* parent = nullptr);

    ChatSession* session() const { return m_session; }
    bool isSelected() const { return m_isSelected; }
    void refresh();

    QToolButton* deleteButton() const { return m_delete; }
    QToolButton* pinButton() const { return m_pin; }
    QLabel* titleLabel() const { return m_title; }
    QLabel* pinMark() const { return m_pinMark; }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    ChatSession* m_session;
    bool m_isSelected;
    std::function<void()> m_onSelect;
    std::function<void()> m_onDelete;
    std::function<void()> m_onPin;
    QWidget* m_tile = nullptr;
    QLabel* m_title = nullptr;
    QHBoxLayout* m_titleRow = nullptr;
    QLabel* m_pinMark = nullptr;
    QLabel* m_updated = nullptr;
    QToolButton* m_delete = nullptr;
    QToolButton* m_pin = nullptr;
};

} // namespace mirefell
