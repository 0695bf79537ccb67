/*
 * Paints a square icon button by hand and runs the given action on a click. Two flags held here,
 * selection and action state, decide the fill, tint and opacity, and their setters ask for a
 * repaint when a flag really changes. The focus events record whether focus came by Tab or
 * Shift+Tab, and paintEvent() reads that record when it decides on the ring.
 */
#include "views/main/SidebarIconButton.h"

#include "theme/AppTheme.h"
#include "theme/SymbolIcon.h"

#include <QFocusEvent>
#include <QPainter>
#include <QPainterPath>

namespace mirefell {

SidebarIconButton::SidebarIconButton(const QString& symbol, const QString& tooltip, ThemeColor color,
                                     std::function<void()> action, QWidget* parent)
    : QAbstractButton(parent), m_symbol(symbol), m_color(color), m_action(std::move(action))
{
    setFixedSize(36, 36);
    setCursor(Qt::ArrowCursor);
    setFocusPolicy(Qt::TabFocus);
    setToolTip(tooltip);
    setAccessibleName(tooltip);
    // The flag is checked at click time because the button stays enabled as far as Qt knows, so a
    // press with the action off still emits clicked. An empty action is skipped too.
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (m_actionEnabled && m_action)
            m_action();
    });
}

void SidebarIconButton::setSelected(bool selected)
{
    if (selected == m_selected)
        return;
    m_selected = selected;
    update();
}

void SidebarIconButton::setActionEnabled(bool enabled)
{
    if (enabled == m_actionEnabled)
        return;
    m_actionEnabled = enabled;
    update();
}

void SidebarIconButton::focusInEvent(QFocusEvent* event)
{
    m_keyboardFocus = event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason;
    QAbstractButton::focusInEvent(event);
}

void SidebarIconButton::focusOutEvent(QFocusEvent* event)
{
    m_keyboardFocus = false;
    QAbstractButton::focusOutEvent(event);
}

void SidebarIconButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!m_actionEnabled)
        painter.setOpacity(0.5);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    if (m_selected) {
        QPainterPath shape;
        shape.addRoundedRect(box, 8, 8);
        painter.fillPath(shape, m_color.withOpacity(0.15).resolve(this));
    }
    // Selection wins over the action flag: a selected button with its action off keeps its own
    // colour, drawn at half opacity.
    const ThemeColor tint = m_selected ? m_color
        : m_actionEnabled              ? AppTheme::Colors::textSecondary
                                       : AppTheme::Colors::textTertiary;
    const QRectF glyph(QPointF(0, 0), QSizeF(16, 16));
    // In the 36-pixel square the centre is (18, 18) and the glyph's own centre is (8, 8), so the
    // symbol's box starts at (10, 10).
    SymbolIcon::paint(painter, QRectF(box.center() - glyph.center(), glyph.size()), m_symbol, tint.resolve(this));
    if (m_keyboardFocus && hasFocus()) {
        QPen ring(AppTheme::Colors::accent.resolve(this), 1.5);
        painter.setPen(ring);
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(box.adjusted(1, 1, -1, -1), 7, 7);
    }
}

} // namespace mirefell
