#pragma once
// The main window's layouts. The regular layout: the sidebar column (or its icon strip), and the
// main column with the header bar, the destination's screen and the footer bar below an open
// document. In focus mode the main column stands alone; with a document open for writing it
// also drops its header and footer. The compact layout of a narrow window: the main column
// alone, under the compact bar (navigation menu, title, AI assistant, export, add document,
// settings), with the footer below an open document. Both show the same screens, so switching
// keeps the editor and everything in it. Follows the window state in MainWindowState.
//
// The AI assistant, once the window hands over its chat: the regular layout shows it as a
// column at the splitter's trailing end (not in focus mode; beside it a medium-width window
// folds the sidebar to its strip), the compact layout as a window-modal sheet. The header's
// and the compact bar's AI buttons and the editor's floating button all go through the
// window's toggle, and the editor's selection is handed to the chat.

#include <QPointer>
#include <QWidget>

#include <utility>

#include <optional>

class QSplitter;
class QVariantAnimation;
class QStackedWidget;
class QTimer;

namespace mirefell {

class AIAssistantModalContent;
class AIPanelColumn;
class AppSidebar;
class CollapsedSidebarStrip;
class MainAIChatState;
class CommandCenter;
class CompactToolbar;
class FooterBar;
class HeaderBar;
class MainWindowState;
class MainContentView;
class Settings;
class WorkspaceEditorHost;

class MainShellView : public QWidget {
    Q_OBJECT
public:
    MainShellView(MainWindowState& state, Settings& settings, CommandCenter& commands, QWidget* parent = nullptr);

    AppSidebar* sidebar() const { return m_sidebar; }
    HeaderBar* header() const { return m_header; }
    CompactToolbar* compactBar() const { return m_compactBar; }
    FooterBar* footer() const { return m_footer; }
    MainContentView* content() const { return m_content; }
    CollapsedSidebarStrip* collapsedStrip() const { return m_strip; }
    QSplitter* splitter() const { return m_splitter; }
    WorkspaceEditorHost* editorHost() const { return m_editorHost; }
    AIPanelColumn* aiColumn() const { return m_aiColumn; }
    AIAssistantModalContent* aiSheet() const;

    // Places the window's AI chat: the column, the compact sheet, the bars' AI buttons and the
    // editor's assistant actions.
    void setAIChat(MainAIChatState* chat);
    // The AI column is inline beside the main column now.
    bool showsInlineAIPanel() const;

    // Rebuilds what depends on the window state.
    void refresh();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeAIPanel();
    // The sidebar column's form (full sidebar or icon strip) and whether it is shown; the
    // author's toggles move it inside the standard animation.
    void placeSideColumn(bool shown, bool full, bool animate);
    void setSideColumnLimits(bool full);
    void setSideColumnWidth(int width);
    void applyPendingSidebarWidth();
    int idealSidebarWidth() const;
    void installEditorAssistant();
    // The header's inputs, which also name the window (its header hidden or not).
    void refreshHeader();
    void refreshFooter();
    void scheduleStatistics();
    void countStatistics();

    MainWindowState& m_state;
    Settings& m_settings;
    QSplitter* m_splitter;
    QStackedWidget* m_sideColumn;
    AppSidebar* m_sidebar;
    CollapsedSidebarStrip* m_strip;
    QWidget* m_mainColumn;
    CompactToolbar* m_compactBar;
    HeaderBar* m_header;
    MainContentView* m_content;
    FooterBar* m_footer;
    WorkspaceEditorHost* m_editorHost = nullptr;
    MainAIChatState* m_aiChat = nullptr;
    AIPanelColumn* m_aiColumn = nullptr;
    QPointer<AIAssistantModalContent> m_aiSheet;
    QTimer* m_statisticsTimer;
    quint64 m_statisticsGeneration = 0;
    // The full sidebar takes its ideal width when it first comes and after each expand;
    // a drag of the divider holds only until then.
    bool m_sidebarWidthPending = true;
    // The side column's width before focus mode hid it, for the way back.
    int m_sideWidthBeforeHiding = 0;
    QPointer<QVariantAnimation> m_sideAnimation;
    std::pair<bool, bool> m_sideAnimationTarget; // shown, full
    bool m_refreshing = false;
    bool m_refreshQueued = false;
};

} // namespace mirefell
