#pragma once
// The narrow icon strip that stands in for the sidebar while it is hidden or the window is too
// narrow for it: expand and new document at the top; in a scrolling group the destinations
// (the current one marked), search, "Open Draft" while no book is open, and the story-bible
// tool windows, usable while a book is open; settings at the foot. Dividers part the groups.
// Follows the window state on refresh().

#include <QFrame>

#include <vector>

namespace mirefell {

class MainWindowState;
class SidebarIconButton;

class CollapsedSidebarStrip : public QFrame {
    Q_OBJECT
public:
    explicit CollapsedSidebarStrip(MainWindowState& state, QWidget* parent = nullptr);

    // The button whose tooltip is `tooltip`, or none.
    SidebarIconButton* button(const QString& tooltip) const;

    // Marks the current destination and enables what the window state allows now.
    void refresh();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    MainWindowState& m_state;
    SidebarIconButton* m_newDocument = nullptr;
    SidebarIconButton* m_home = nullptr;
    SidebarIconButton* m_library = nullptr;
    SidebarIconButton* m_insights = nullptr;
    SidebarIconButton* m_settings = nullptr;
    // "Open Draft" with the divider above it, shown only while no book is open.
    QWidget* m_openDraftDivider = nullptr;
    SidebarIconButton* m_openDraft = nullptr;
    std::vector<SidebarIconButton*> m_tools;
};

} // namespace mirefell
