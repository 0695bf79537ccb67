/*
 * Draws a rounded, focusable chip with a title, an optional icon and a check mark while selected.
 * setSelected() holds the state that both sizeHint() and the paint code read, and those two must
 * add up the same parts in the same way, or the title would be cut off or leave a gap.
 */
#include "views/components/FilterChip.h"

#include "theme/AppStyles.h"
#include "theme/AppTheme.h"
#include "theme/SymbolIcon.h"

#include <QAccessible>
#include <QPainter>
#include <QPainterPath>

namespace mirefell {

namespace {
constexpr int filterChipIconSize = 14;
constexpr int filterChipGap = 6;
constexpr int filterChipPadding = 10;
} // namespace

FilterChip::FilterChip(const QString& title, const QString& icon, ThemeColor color, QWidget* parent)
    : QAbstractButton(parent), m_icon(icon), m_color(color)
{
    setText(title);
    setAccessibleName(title);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setFont(AppTheme::Typography::bodySmall());
    accessibleControlTarget(this);
    // Checkable so that assistive tools read the selection; only setSelected() changes it.
    setCheckable(true);
}

void FilterChip::setSelected(bool selected)
{
    if (m_selected == selected)
        return;
    m_selected = selected;
    setChecked(selected);
    // The check mark widens the chip.
    updateGeometry();
    update();
}

// A title 50 pixels wide needs 10 + 50 + 10 = 70; the check mark and the icon add 14 + 6 each,
// giving 110 with both. The height is at least 28 and grows once the font is taller than 18.
QSize FilterChip::sizeHint() const
{
    const QFontMetrics metrics(font());
    int width = filterChipPadding * 2 + metrics.horizontalAdvance(text());
    if (m_selected)
        width += filterChipIconSize + filterChipGap;
    if (!m_icon.isEmpty())
        width += filterChipIconSize + filterChipGap;
    return {width, std::max(28, metrics.height() + 10)};
}

void FilterChip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor tint = (m_selected ? AppTheme::Colors::accent : AppTheme::Colors::textSecondary).resolve(this);
    // The half-pixel inset puts a one-pixel border on whole pixels, so it stays crisp under
    // antialiasing.
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(frame, 7, 7);
    QColor fill = tint;
    fill.setAlphaF(m_selected ? 0.16 : 0.08);
    painter.fillPath(shape, fill);
    QColor border = tint;
    border.setAlphaF(hasFocus() ? 0.9 : 0.35);
    painter.setPen(QPen(border, hasFocus() ? 2 : 1));
    painter.drawPath(shape);

    // x moves past each part drawn: with check mark and icon they start at 10 and 30, and the
    // title at 50.
    double x = filterChipPadding;
    const double iconTop = (height() - filterChipIconSize) / 2.0;
    if (m_selected) {
        SymbolIcon::paint(painter, QRectF(x, iconTop, filterChipIconSize, filterChipIconSize), u"checkmark", tint);
        x += filterChipIconSize + filterChipGap;
    }
    if (!m_icon.isEmpty()) {
        SymbolIcon::paint(painter, QRectF(x, iconTop, filterChipIconSize, filterChipIconSize), m_icon, m_color.resolve(this));
        x += filterChipIconSize + filterChipGap;
    }
    painter.setPen(tint);
    painter.setFont(font());
    // The title gets two pixels more than its measured width, taken from the right padding: in a
    // chip 110 wide, 110 - 50 - 10 + 2 = 52 for a title of 50.
    painter.drawText(QRectF(x, 0, width() - x - filterChipPadding + 2, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
}

} // namespace mirefell
