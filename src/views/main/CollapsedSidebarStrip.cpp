/*
 * Builds a fixed column of icon buttons once, in the constructor, and from then on only changes
 * the state of those widgets. A click goes to the shared MainWindowState as a call or a signal,
 * except search, which posts a command to the CommandCenter. No click handler marks a button
 * itself: the marks, the enabled states and the "Open Draft" row change when refresh() reads the
 * state again, so it has to be called after the state moves.
 */
#include "views/main/CollapsedSidebarStrip.h"

#include "services/CommandCenter.h"
#include "services/CommandNames.h"
#include "services/library/DocumentManager.h"
#include "services/windows/WindowScenes.h"
#include "theme/AppTheme.h"
#include "viewmodels/MainWindowState.h"
#include "views/components/DividerLine.h"
#include "views/main/SidebarIconButton.h"

#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include <optional>

namespace mirefell {

namespace {

using StripKind = NavigationDestination::Kind;

// The fixed 24 pixels are narrower than the strip, so callers add the line with AlignHCenter. All
// dividers share one object name, so a search by that name cannot tell them apart.
QWidget* stripDivider(QWidget* parent)
{
    auto* line = new DividerLine(Qt::Horizontal, parent);
    line->setObjectName(QStringLiteral("stripDivider"));
    line->setFixedWidth(24);
    return line;
}

} // namespace

CollapsedSidebarStrip::CollapsedSidebarStrip(MainWindowState& state, QWidget* parent)
    : QFrame(parent), m_state(state)
{
    setObjectName(QStringLiteral("collapsedSidebarStrip"));
    setFixedWidth(52);
    auto* column = new QVBoxLayout(this);
    // The 12-point spaces at the top and foot are items of the stack, so the stack's spacing
    // comes on top of them: the first button starts 28 below the strip's top edge. (A layout
    // puts no spacing beside its own spacer items, hence empty widgets.)
    column->setContentsMargins(0, 0, 1, 0);
    column->setSpacing(16);
    const auto addEnd = [column, this] {
        auto* space = new QWidget(this);
        space->setFixedSize(1, 12);
        column->addWidget(space);
    };
    addEnd();
    // The click handlers copy this pointer, and m_state is a reference, so the window state must
    // outlive the strip.
    MainWindowState* s = &m_state;
    // `into` places the button and `parent` owns it. The object name is the key that button()
    // looks up: the tip "Home" gives "strip:Home". Two buttons with the same tip could not be told
    // apart there.
    const auto add = [this](QBoxLayout* into, QWidget* parent, const char* symbol, const QString& tip,
                            ThemeColor color, std::function<void()> action) {
        auto* b = new SidebarIconButton(QString::fromLatin1(symbol), tip, color, std::move(action), parent);
        b->setObjectName(QStringLiteral("strip:") + tip);
        into->addWidget(b, 0, Qt::AlignHCenter);
        return b;
    };
    const ThemeColor plain = AppTheme::Colors::textSecondary;
    const ThemeColor accent = AppTheme::Colors::accent;

    add(column, this, "sidebar.left", tr("Expand Sidebar"), plain, [s] { s->expandSidebar(); });
    m_newDocument = add(column, this, "plus", tr("New Document"), plain, [s] { s->requestNewDocument(std::nullopt); });
    column->addWidget(stripDivider(this), 0, Qt::AlignHCenter);

    // The destinations and tools scroll when the window is too short for them all.
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("stripScrollGroup"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // With the bar hidden the wheel still scrolls the group, and no width is taken from the
    // buttons.
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidgetResizable(true);
    scroll->viewport()->setAutoFillBackground(false);
    auto* group = new QWidget(scroll);
    auto* items = new QVBoxLayout(group);
    items->setContentsMargins(0, 6, 0, 6);
    items->setSpacing(16);
    // Takes a kind and returns the click handler for it: go(StripKind::home) navigates nowhere
    // yet, but its result does so on each click.
    const auto go = [s](StripKind kind) { return [s, kind] { s->handleNavigation(NavigationDestination::of(kind)); }; };
    m_home = add(items, group, "house.fill", tr("Home"), accent, go(StripKind::home));
    m_library = add(items, group, "clock.fill", tr("Library"), accent, go(StripKind::library));
    m_insights = add(items, group, "chart.xyaxis.line", tr("Insights"), accent, go(StripKind::insights));
    add(items, group, "magnifyingglass", tr("Search — Ctrl+K"), plain,
        [] { CommandCenter::shared().post(QString(CommandNames::openCommandPalette)); });
    // Kept as a member because it hides together with "Open Draft". If it stayed, it would stand
    // directly above the next divider with nothing between them.
    m_openDraftDivider = stripDivider(group);
    items->addWidget(m_openDraftDivider, 0, Qt::AlignHCenter);
    m_openDraft = add(items, group, "folder", tr("Open Draft"), plain, [s] { emit s->documentPickerRequested(); });
    items->addWidget(stripDivider(group), 0, Qt::AlignHCenter);
    // The story-bible tool windows this program builds, each for the open book.
    const std::pair<const char*, QString> tools[] = {{"person.3.fill", WindowScenes::profiles},
                                                     {"calendar.day.timeline.left", WindowScenes::timeline},
                                                     {"point.3.connected.trianglepath.dotted", WindowScenes::relationships},
                                                     {"globe.europe.africa.fill", WindowScenes::worldbuilding}};
    // Scenes without content get no button. The handler copies `scene`, since the `tools` array is
    // gone once the constructor returns.
    for (const auto& [symbol, scene] : tools)
        if (WindowScenes::hasContent(scene))
            m_tools.push_back(add(items, group, symbol, WindowScenes::find(scene)->title, plain,
                                  [s, scene = scene] { s->openMirefellWindow(scene); }));
    items->addStretch(1);
    // setWidget() switches the group's background filling on, so the call that switches it off
    // must come after this one.
    scroll->setWidget(group);
    group->setAutoFillBackground(false); // the strip's colour shows through
    column->addWidget(scroll, 1);

    column->addWidget(stripDivider(this), 0, Qt::AlignHCenter);
    // The restoring check runs at the click, so the button stays enabled during a restore but does
    // nothing.
    m_settings = add(column, this, "gearshape.fill", tr("Settings"), accent, [s] {
        if (!s->library().isRestoringRevision())
            emit s->settingsRequested();
    });
    addEnd();
    // Comes last because refresh() uses the button pointers set above without checking them.
    refresh();
}

// The search goes through all descendants, so it also reaches the buttons inside the scroll area.
// The text must match the translated tooltip exactly, shortcut included, as in "Search — Ctrl+K".
SidebarIconButton* CollapsedSidebarStrip::button(const QString& tooltip) const
{
    return findChild<SidebarIconButton*>(QStringLiteral("strip:") + tooltip);
}

// A destination of any kind other than these four leaves all four buttons unmarked.
void CollapsedSidebarStrip::refresh()
{
    const StripKind kind = m_state.selectedDestination().kind;
    m_home->setSelected(kind == StripKind::home);
    m_library->setSelected(kind == StripKind::library);
    m_insights->setSelected(kind == StripKind::insights);
    m_settings->setSelected(kind == StripKind::settings);
    m_newDocument->setActionEnabled(m_state.canCreateDocuments());
    const bool context = m_state.hasActiveDocumentContext();
    m_openDraftDivider->setVisible(!context);
    m_openDraft->setVisible(!context);
    for (SidebarIconButton* tool : m_tools)
        tool->setActionEnabled(context);
}

void CollapsedSidebarStrip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), AppTheme::Colors::backgroundSecondary.resolve(this));
    // The trailing edge: a faint line between the strip and the main column.
    const QRect edge = layoutDirection() == Qt::RightToLeft ? QRect(0, 0, 1, height()) : QRect(width() - 1, 0, 1, height());
    // Drawn after the fill, which would otherwise cover it. At the fixed width of 52 the line is
    // at x = 51, or at x = 0 in a right-to-left layout.
    painter.fillRect(edge, AppTheme::Colors::textTertiary.withOpacity(0.2).resolve(this));
}

} // namespace mirefell
