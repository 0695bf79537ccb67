#pragma once

// The main window's AI column: a header ("AI Assistant", Pop Out, AI Settings, Close) over the
// AI panel, fed with the window's chat coordinator, its open document and series, the draft
// text and the library. Its inputs follow the window's state.

#include <QWidget>

class QToolButton;

namespace mirefell {

class AISidePanelContent;
class MainAIChatState;
struct AISidePanelInputs;

class AIPanelColumn : public QWidget {
    Q_OBJECT
public:
    explicit AIPanelColumn(MainAIChatState& state, QWidget* parent = nullptr);

    AISidePanelContent* panel() const { return m_panel; }
    QToolButton* popOutButton() const { return m_popOut; }
    QToolButton* closeButton() const { return m_close; }
    // Hands the window's current document, series and draft to the panel.
    void refreshInputs();
    // What every host of the window's chat hands its panel: the chat, the open document and
    // series, the draft, the selection, and the actions that act on the main editor.
    static AISidePanelInputs windowInputs(MainAIChatState& state);
    // The "AI Settings" action of every host: the settings window, except during a restore.
    static void showSettings(MainAIChatState& state);

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    MainAIChatState& m_state;
    AISidePanelContent* m_panel = nullptr;
    QToolButton* m_popOut = nullptr;
    QToolButton* m_settings = nullptr;
    QToolButton* m_close = nullptr;
};

} // namespace mirefell
