#pragma once

// The chat history over the AI panel: a dimmed backdrop and a column on the leading edge with
// "Chat History", a Workspace / Home scope switch and one SessionRow per chat. Selecting a row
// opens that chat; deleting asks first; a delete or pin that could not be saved is reported.
// While it is open it holds the keys, and Escape closes it.

#include <QWidget>

#include <functional>
#include <vector>

class QLabel;
class QMessageBox;
class QPushButton;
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
    QMessageBox* pendingDeletion() const { return m_confirm; }

signals:
    void closeRequested();

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void askToDelete(ChatSession* session);
    void layoutColumn();

    std::function<AIChatCoordinator&()> m_chat;
    bool m_home = false;
    QWidget* m_column = nullptr;
    QPushButton* m_workspace = nullptr;
    QPushButton* m_homeButton = nullptr;
    QVBoxLayout* m_list = nullptr;
    QWidget* m_listScroll = nullptr;
    QWidget* m_emptyState = nullptr;
    SymbolView* m_emptySymbol = nullptr;
    ThemeLabel* m_empty = nullptr;
    QLabel* m_failure = nullptr;
    QMessageBox* m_confirm = nullptr;
};

} // namespace mirefell
