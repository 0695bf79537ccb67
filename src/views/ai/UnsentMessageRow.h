#pragma once

// The offer under the chat to send the last message that did not go through again, or to take
// it back into the message field. The row keeps no state of its own: its owner decides when it
// shows and answers the two buttons.

#include "theme/AIChatTextSize.h"

#include <QWidget>

class QLabel;
class QPushButton;

namespace mirefell {

class UnsentMessageRow : public QWidget {
    Q_OBJECT
public:
    // The note shows in the chat caption at `size` (the size of the surface it joins) and at
    // every size put into effect above it.
    explicit UnsentMessageRow(AIChatTextSize size, QWidget* parent = nullptr);

    QWidget* offer() const { return m_offer; }
    QLabel* note() const { return m_note; }
    QPushButton* retryButton() const { return m_retry; }
    QPushButton* editButton() const { return m_edit; }

signals:
    void retryRequested();
    void editRequested();

private:
    QWidget* m_offer = nullptr;
    QLabel* m_note = nullptr;
    QPushButton* m_retry = nullptr;
    QPushButton* m_edit = nullptr;
};

} // namespace mirefell
