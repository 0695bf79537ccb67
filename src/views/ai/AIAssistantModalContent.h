#pragma once

// The compact window's AI assistant: a window-modal sheet titled "AI Assistant" holding the
// same AI panel as the regular layout's column, with the same inputs, and one "Done" button.
// Done, Escape and closing the sheet hide the assistant (the window's flag goes false); the
// window closes the sheet itself, without touching the flag, when it leaves the compact layout.

#include <QDialog>

class QPushButton;

namespace mirefell {

class AISidePanelContent;
class MainAIChatState;

class AIAssistantModalContent : public QDialog {
    Q_OBJECT
public:
    explicit AIAssistantModalContent(MainAIChatState& state, QWidget* parent = nullptr);

    AISidePanelContent* panel() const { return m_panel; }
    QPushButton* doneButton() const { return m_done; }
    // Closes the sheet while the assistant stays wanted (the layout changed under it).
    void closeKeepingAssistant();
    void refreshInputs();

private:
    MainAIChatState& m_state;
    AISidePanelContent* m_panel = nullptr;
    QPushButton* m_done = nullptr;
    bool m_keepAssistant = false;
};

} // namespace mirefell
