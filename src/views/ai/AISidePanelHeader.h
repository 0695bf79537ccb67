#pragma once

// A stand-alone header for an AI chat column: "AI Assistant" with its connection status
// ("Connected" or "Offline"), New Chat, AI Settings and Close, and under it the session's title
// when one is given (an empty title still shows the row). Takes everything as inputs.

#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QToolButton;

namespace mirefell {

class SymbolView;

class AISidePanelHeader : public QWidget {
    Q_OBJECT
public:
    AISidePanelHeader(std::optional<QString> sessionTitle, bool isConnected, std::function<void()> onClose,
                      std::function<void()> onNewChat, std::function<void()> onShowSettings, QWidget* parent = nullptr);

    QLabel* statusLabel() const { return m_status; }
    SymbolView* statusDot() const { return m_dot; }
    QWidget* sessionRow() const { return m_sessionRow; }
    QLabel* sessionTitleLabel() const { return m_sessionTitle; }
    QToolButton* newChatButton() const { return m_newChat; }
    QToolButton* settingsButton() const { return m_settings; }
    QToolButton* closeButton() const { return m_close; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* m_status = nullptr;
    SymbolView* m_dot = nullptr;
    QWidget* m_sessionRow = nullptr;
    QLabel* m_sessionTitle = nullptr;
    QToolButton* m_newChat = nullptr;
    QToolButton* m_settings = nullptr;
    QToolButton* m_close = nullptr;
};

} // namespace mirefell
