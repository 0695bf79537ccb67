/*
 * Draws a status capsule whose look comes from three static lookups by style: ink, background and
 * symbol name. The text, style and icon choice are fixed at construction, and sizeHint and
 * paintEvent use the same spacing constants, so a change to the layout of one must be matched in
 * the other.
 */
#include "views/components/StatusBadge.h"

#include "theme/AppStyles.h"
#include "theme/SymbolIcon.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace mirefell {

namespace {
constexpr double iconSize = 12;
constexpr double badgeSpacing = 4;
constexpr double badgeHorizontalPadding = 8;
constexpr double badgeVerticalPadding = 4;
} // namespace

ThemeColor StatusBadge::color(Style style)
{
    namespace C = AppTheme::Colors;
    switch (style) {
    case Style::success: return C::success;
    case Style::warning: return C::warning;
    case Style::error: return C::error;
    case Style::info: return C::info;
    case Style::neutral: return C::textSecondary;
    }
    // Reached by a value outside the enumerators, which then looks neutral; the other two lookups
    // end the same way.
    return C::textSecondary;
}

ThemeColor StatusBadge::backgroundColor(Style style)
{
    namespace C = AppTheme::Colors;
    switch (style) {
    case Style::success: return C::successBackground;
    case Style::warning: return C::warningBackground;
    case Style::error: return C::errorBackground;
    case Style::info: return C::infoBackground;
    case Style::neutral: return C::backgroundSecondary;
    }
    return C::backgroundSecondary;
}

QString StatusBadge::icon(Style style)
{
    switch (style) {
    case Style::success: return QStringLiteral("checkmark.circle.fill");
    case Style::warning: return QStringLiteral("exclamationmark.triangle.fill");
    case Style::error: return QStringLiteral("xmark.circle.fill");
    case Style::info: return QStringLiteral("info.circle.fill");
    case Style::neutral: return QStringLiteral("circle.fill");
    }
    return QStringLiteral("circle.fill");
}

StatusBadge::StatusBadge(const QString& text, Style style, bool showIcon, QWidget* parent)
    : QWidget(parent)
    , m_text(text)
    , m_style(style)
    , m_showIcon(showIcon)
{
    setFont(AppTheme::Typography::captionSemibold());
    // Fixed in both directions, so layouts give the badge exactly its size hint.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The symbol and colours are not spoken, so assistive technologies get the text alone.
    setAccessibleName(text);
}

QSize StatusBadge::sizeHint() const
{
    const QFontMetricsF metrics(font());
    // With an icon and a text 40 wide and 14 high, content is 40 + 12 + 4 = 56; padding makes the
    // badge 72 by 22. Rounding up keeps a fractional text width from being cut.
    const double content = metrics.horizontalAdvance(m_text) + (m_showIcon ? iconSize + badgeSpacing : 0);
    const double height = std::max(metrics.height(), m_showIcon ? iconSize : 0.0);
    return QSize(int(std::ceil(content + 2 * badgeHorizontalPadding)), int(std::ceil(height + 2 * badgeVerticalPadding)));
}

void StatusBadge::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = QRectF(rect());
    const double radius = capsuleRadius(bounds);
    const QPainterPath capsule = capsulePath(bounds);
    // Colours are resolved at each paint rather than stored, so a repaint picks up the current
    // appearance.
    const QColor fill = backgroundColor(m_style).resolve(this);
    painter.fillPath(capsule, fill);
    const QColor ink = color(m_style).resolve(this);
    painter.setPen(QPen(ink, 1));
    // A one-pixel pen straddles its path, so the outline is moved in by half a pixel to stay
    // inside the widget; the radius shrinks with it.
    painter.drawRoundedRect(bounds.adjusted(0.5, 0.5, -0.5, -0.5), radius - 0.5, radius - 0.5);

    double x = badgeHorizontalPadding;
    if (m_showIcon) {
        SymbolIcon::paint(painter, QRectF(x, bounds.center().y() - iconSize / 2, iconSize, iconSize), icon(m_style), ink);
        x += iconSize + badgeSpacing;
    }
    painter.setFont(font());
    // For the 72-wide badge with an icon, x is 24 and 40 remain for the text. A narrower badge
    // elides at the right; the extra unit in the rectangle is slack for the drawn text.
    const double available = bounds.width() - x - badgeHorizontalPadding;
    painter.drawText(QRectF(x, 0, available + 1, bounds.height()), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     QFontMetricsF(font()).elidedText(m_text, Qt::ElideRight, available));
}

} // namespace mirefell
