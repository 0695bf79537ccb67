#pragma once
// The main window's regular layout: the sidebar column (or its icon strip), and the main column
// with the header bar, the destination's screen and the footer bar below an open document. In
// focus mode the main column stands alone; with a document open for writing it also drops its
// header and footer. Follows the window state in MainAppView.

#include <QWidget>

#include <optional>

class QSplitter;
class QStackedWidget;
class QTimer;

namespace mirefell {

class AppSidebar;
class CommandCenter;
class FooterBar;
class HeaderBar;
class MainAppView;
class MainContentView;
class Settings;

class MainShellView : public QWidget {
    Q_OBJECT
public:
    MainShellView(MainAppView& state, Settings& settings, CommandCenter& commands, QWidget* parent = nullptr);

    AppSidebar* sidebar() const { return m_sidebar; }
    HeaderBar* header() const { return m_header; }
    FooterBar* footer() const { return m_footer; }
    MainContentView* content() const { return m_content; }
    QWidget* collapsedStrip() const { return m_strip; }
    QSplitter* splitter() const { return m_splitter; }

    // Rebuilds what depends on the window state.
    void refresh();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* buildStrip();
    void refreshFooter();
    void scheduleStatistics();
    void countStatistics();

    MainAppView& m_state;
    Settings& m_settings;
    QSplitter* m_splitter;
    QStackedWidget* m_sideColumn;
    AppSidebar* m_sidebar;
    QWidget* m_strip;
    QWidget* m_mainColumn;
    HeaderBar* m_header;
    MainContentView* m_content;
    FooterBar* m_footer;
    QTimer* m_statisticsTimer;
    quint64 m_statisticsGeneration = 0;
    bool m_refreshing = false;
    bool m_refreshQueued = false;
};

} // namespace mirefell
