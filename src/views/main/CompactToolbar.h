#pragma once
// The bar of the main window's compact layout: in a narrow window it takes over the sidebar's
// and the header's work. From leading to trailing: the "Navigation" menu (home, the library,
// the most recent series, new and open documents), the destination's title, then the AI
// assistant's show/hide button, "Export", the "Add Document" menu and "Settings". Every control is an icon with a tooltip and an
// accessible name, reachable with Tab and opened with Space.

#include <QWidget>

class QLabel;
class QMenu;
class QToolButton;

namespace mirefell {

class MainWindowState;

class CompactToolbar : public QWidget {
    Q_OBJECT
public:
    explicit CompactToolbar(MainWindowState& state, QWidget* parent = nullptr);

    QToolButton* aiAssistantButton() const { return m_aiAssistant; }
    QToolButton* exportButton() const { return m_export; }
    QToolButton* addDocumentButton() const { return m_addDocument; }
    QToolButton* settingsButton() const { return m_settings; }
    QLabel* titleLabel() const { return m_title; }

    // Fills `menu` with the navigation entries for the window's state now.
    static void fillNavigationMenu(QMenu& menu, MainWindowState& state);

    // Title and the export control follow the window's state.
    void refresh();
    // The AI control's label, symbol and accessible value follow whether the assistant shows.
    void setShowingAIPanel(bool shown);
    bool showingAIPanel() const { return m_showingAIPanel; }

signals:
    // The window decides what a press does (it may ask for the AI setup first).
    void toggleAIPanelRequested();

private:
    MainWindowState& m_state;
    QToolButton* m_navigation;
    QMenu* m_navigationMenu;
    QLabel* m_title;
    QToolButton* m_aiAssistant;
    bool m_showingAIPanel = false;
    QToolButton* m_export;
    QToolButton* m_addDocument;
    QToolButton* m_settings;
};

} // namespace mirefell
