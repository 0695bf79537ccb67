#pragma once

// The assistant sheet's chat list: a column on the leading edge with "Chat History" and one
// SessionRow per chat of the sheet's assistant (or "No chat history"), beside a dimmed scrim.
// Choosing a chat, Close or a click on the scrim puts the list away. It slides in from the
// leading edge and back out (at once with reduce motion on); while it slides away it stays up.

#include <QWidget>

#include <vector>

class QLabel;
class QVBoxLayout;

namespace mirefell {

class AIAssistantViewModel;
class SessionRow;

class AIAssistantSheetSessionList : public QWidget {
    Q_OBJECT
public:
    // `over` is the part of the sheet the list covers; the list is a child of it.
    AIAssistantSheetSessionList(AIAssistantViewModel& model, QWidget* over);

    // Whether the list is meant to show (it may still be sliding away).
    bool showing() const { return m_showing; }
    void setShowing(bool show);
    // Makes the rows anew from the assistant's chats.
    void rebuild();
    // Covers the whole of what it lies over again (after a resize), where it is meant to be.
    void fitToHost();

    QWidget* panel() const { return m_panel; }
    std::vector<SessionRow*> rows() const;
    QLabel* emptyLabel() const { return m_empty; }
    QLabel* titleLabel() const { return m_title; }

private:
    QPoint hiddenPosition() const;

    AIAssistantViewModel& m_model;
    bool m_showing = false;
    QWidget* m_panel = nullptr;
    QVBoxLayout* m_rows = nullptr;
    QWidget* m_rowsScroll = nullptr;
    QLabel* m_empty = nullptr;
    QLabel* m_title = nullptr;
    QWidget* m_emptyState = nullptr;
};

} // namespace mirefell
