#pragma once

// The assistant sheet's toolbar: the chat list button, the current chat's title, the options
// menu and Done. The menu is filled as it opens: New Chat; for a chat Compress Chat (while the
// chat can be compressed), Export Chat and Refresh Document Context (while there is a draft and
// the settings include it); the chat text size; Settings.

#include <QWidget>

#include <functional>

class QLabel;
class QMenu;
class QPushButton;
class QToolButton;

namespace mirefell {

class AIAssistantViewModel;

class AIAssistantSheetToolbar : public QWidget {
    Q_OBJECT
public:
    // What the sheet does for the toolbar's buttons and menu items.
    struct Actions {
        std::function<void()> toggleSessionList;
        std::function<void()> compressChat;
        std::function<void()> exportChat;
        std::function<void(const QString& raw)> applyTextSize;
        std::function<void()> openSettings;
        std::function<bool()> hasDraft;
    };

    AIAssistantSheetToolbar(AIAssistantViewModel& model, Actions actions);

    QToolButton* sessionsButton() const { return m_sessions; }
    QLabel* titleLabel() const { return m_title; }
    QToolButton* optionsButton() const { return m_options; }
    QMenu* optionsMenu() const { return m_menu; }
    QPushButton* doneButton() const { return m_done; }

private:
    void fillOptionsMenu();

    AIAssistantViewModel& m_model;
    Actions m_actions;
    QToolButton* m_sessions = nullptr;
    QLabel* m_title = nullptr;
    QToolButton* m_options = nullptr;
    QMenu* m_menu = nullptr;
    QPushButton* m_done = nullptr;
};

} // namespace mirefell
