/*
 * Builds the popup that picks which node types the graph shows. It keeps no filter state of its
 * own: a click on a type row or on one of the two bulk buttons calls into m_actions, and refresh
 * then reads the result back through isShown. The owner opens it with popUp and learns of its
 * closing from closed, which hideEvent emits.
 */
#include "views/worldbuilding/graph/GraphTypeFilterPopover.h"

#include "theme/AppTheme.h"
#include "theme/SymbolIcon.h"
#include "theme/ThemeColor.h"
#include "theme/ThemeLabel.h"
#include "viewmodels/worldbuilding/WorldbuildingCategory.h"
#include "views/components/DividerLine.h"
#include "views/components/WindowPlacement.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace mirefell {

namespace {
constexpr int filterPopoverWidth = 220;

QPushButton* filterTextButton(const QString& text, const QString& objectName, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(objectName);
    button->setFlat(true);
    button->setFont(AppTheme::Typography::caption());
    button->setCursor(Qt::PointingHandCursor);
    return button;
}
} // namespace

GraphTypeFilterPopover::GraphTypeFilterPopover(Actions actions, QWidget* parent)
    : QFrame(parent, Qt::Popup), m_actions(std::move(actions))
{
    setObjectName(QStringLiteral("graphFilterPopover"));
    setFrameShape(QFrame::StyledPanel);
    setFixedWidth(filterPopoverWidth);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(12);
    auto* title = new ThemeLabel(tr("Filter by Type"), AppTheme::Colors::textPrimary,
                                 AppTheme::Typography::headlineSemibold(), this);
    column->addWidget(title);
    column->addWidget(new DividerLine(Qt::Horizontal, this));
    for (WorldbuildingNodeType type : allCases<WorldbuildingNodeType>()) {
        auto* row = new QPushButton(this);
        row->setObjectName(QStringLiteral("filterType:") + toRaw(type));
        row->setFlat(true);
        // The label and symbol are child widgets and the button itself has no text, so screen
        // readers need the name set here.
        row->setAccessibleName(tr(qPrintable(displayName(type))));
        row->setCursor(Qt::PointingHandCursor);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(0);
        auto* symbol = new QLabel(row);
        symbol->setFixedWidth(24);
        symbol->setAlignment(Qt::AlignCenter);
        symbol->setPixmap(SymbolIcon::icon(symbolName(type), ThemeColor::named(storyColorName(colorName(type))))
                              .pixmap(16, 16));
        line->addWidget(symbol);
        line->addWidget(new ThemeLabel(tr(qPrintable(displayName(type))), AppTheme::Colors::textPrimary,
                                       AppTheme::Typography::body(), row));
        line->addStretch(1);
        auto* check = new QLabel(row);
        check->setObjectName(QStringLiteral("filterCheck"));
        check->setPixmap(SymbolIcon::icon(u"checkmark", ThemeColor::named(u"purple")).pixmap(14, 14));
        line->addWidget(check);
        row->setMinimumHeight(24);
        connect(row, &QPushButton::clicked, this, [this, type] {
            // The owner's filter has to change before refresh asks for it, or the mark would show
            // the old state.
            m_actions.toggle(type);
            refresh();
        });
        // Both maps get an entry for each type, which typeRow and showsCheckmark rely on, as at()
        // throws for a missing key.
        m_rows[type] = row;
        m_checks[type] = check;
        column->addWidget(row);
    }
    column->addWidget(new DividerLine(Qt::Horizontal, this));
    auto* ends = new QHBoxLayout;
    ends->setContentsMargins(0, 0, 0, 0);
    m_selectAll = filterTextButton(tr("Select All"), QStringLiteral("filterSelectAll"), this);
    m_clearAll = filterTextButton(tr("Clear All"), QStringLiteral("filterClearAll"), this);
    ends->addWidget(m_selectAll);
    ends->addStretch(1);
    ends->addWidget(m_clearAll);
    column->addLayout(ends);
    connect(m_selectAll, &QPushButton::clicked, this, [this] {
        m_actions.setAll(true);
        refresh();
    });
    connect(m_clearAll, &QPushButton::clicked, this, [this] {
        m_actions.setAll(false);
        refresh();
    });
    refresh();
}

void GraphTypeFilterPopover::refresh()
{
    for (const auto& [type, check] : m_checks)
        check->setVisible(m_actions.isShown(type));
}

bool GraphTypeFilterPopover::showsCheckmark(WorldbuildingNodeType type) const
{
    // isHidden tells what refresh set even while the popover is closed; isVisible would then be
    // false for every mark.
    return !m_checks.at(type)->isHidden();
}

void GraphTypeFilterPopover::popUp(QWidget* anchor)
{
    refresh();
    // The size has to be settled before the frame is worked out from it. With an anchor 80 wide,
    // the popover's 220 put its left edge at 80 - 220 = -140 from the anchor's, so the right edges
    // meet.
    adjustSize();
    // Below the anchor, its right edge on the anchor's; above it when the room ends first.
    QRect frame(anchor->mapToGlobal(QPoint(anchor->width() - width(), anchor->height() + 4)), size());
    const QRect room = WindowPlacement::availableRoom(this, anchor);
    // An empty room gives no bottom to compare with, so the popover then stays below.
    if (!room.isEmpty() && frame.y() + height() > room.bottom())
        frame.moveTop(anchor->mapToGlobal(QPoint()).y() - height() - 4);
    move(WindowPlacement::fitted(frame, room).topLeft());
    show();
}

void GraphTypeFilterPopover::hideEvent(QHideEvent* event)
{
    QFrame::hideEvent(event);
    // Sent however the popover closes: a click outside, Escape or hide called by the owner.
    emit closed();
}

} // namespace mirefell
