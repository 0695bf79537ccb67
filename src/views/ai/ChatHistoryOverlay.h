#pragma once

// The chat history over the AI panel: a dimmed backdrop and a column on the leading edge with
// "Chat History", a Workspace / Home scope switch and one SessionRow per chat. Selecting a row
// opens that chat; Delete removes it at once; a delete or pin that could not be saved is reported.
// While it is open it holds the keys, and Escape closes it.

#include <QWidget>

#include <functional>
#include <vector>

class QAbstractButton;
class QFrame;
class QLabel;
class QVBoxLayout;

namespace mirefell {

class AIChatCoordinator;
class ChatSession;
class SessionRow;
class SymbolView;
class ThemeLabel;

class ChatHistoryOverlay : public QWidget {
    Q_OBJECT
public:
    ChatHistoryOverlay(std::function<AIChatCoordinator&()> chat, QWidget* parent = nullptr);

    void setShowingHomeHistory(bool home);
    std::vector<ChatSession*> historySessions() const;
    void rebuild();

    std::vector<SessionRow*> rows() const;
    QWidget* column() const { return m_column; }
    // The empty state: the symbol and "No chat history" below it.
    QWidget* emptyState() const { return m_emptyState; }
    SymbolView* emptySymbol() const { return m_emptySymbol; }
    ThemeLabel* emptyLabel() const { return m_empty; }
    QLabel* failureLabel() const { return m_failure; }
    QWidget* scopePicker() const { return m_scopePicker; }
    QAbstractButton* workspaceSegment() const { return m_workspace; }
    QAbstractButton* homeSegment() const { return m_homeButton; }
    QFrame* divider() const { return m_divider; }

signals:
    void closeRequested();

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void deleteSession(ChatSession* session);
    void layoutColumn();

    std::function<AIChatCoordinator&()> m_chat;
    bool m_home = false;
    QWidget* m_column = nullptr;
    QWidget* m_scopePicker = nullptr;
    QAbstractButton* m_workspace = nullptr;
    QAbstractButton* m_homeButton = nullptr;
    QFrame* m_divider = nullptr;
    QVBoxLayout* m_list = nullptr;
    QWidget* m_listScroll = nullptr;
    QWidget* m_emptyState = nullptr;
    SymbolView* m_emptySymbol = nullptr;
    ThemeLabel* m_empty = nullptr;
    QLabel* m_failure = nullptr;
};

} // namespace mirefell
