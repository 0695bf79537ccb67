/*
 * Draws a capsule with a symbol and a name, both inked in the colour looked up from the type's raw
 * value. That colour is looked up and resolved again at each paint, so nothing about it is cached.
 * The size comes from the same constants and font that painting uses, so the two must change
 * together.
 */
#include "views/components/TypeBadge.h"

#include "theme/AppStyles.h"
#include "theme/AppTheme.h"
#include "theme/SymbolIcon.h"
#include "views/components/StoryBibleColors.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace mirefell {

namespace {
constexpr double typeBadgeIconSize = 10;
constexpr double typeBadgeSpacing = 4;
constexpr double typeBadgeHorizontalPadding = 8;
constexpr double typeBadgeVerticalPadding = 4;
} // namespace

TypeBadge::TypeBadge(const EntityTypeDisplay& type, QWidget* parent)
    : QWidget(parent)
    , m_type(type)
{
    setFont(AppTheme::Typography::captionSmall());
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(type.displayName);
}

// Gives the opaque result of laying the 12 % tint over the palette's Window colour, while
// paintEvent fills with the translucent tint itself.
QColor TypeBadge::resolvedBackground() const
{
    const ThemeColor color = StoryBibleColors::entityType(m_type.raw);
    return Contrast::composite(color.withOpacity(0.12).resolve(this), palette().color(QPalette::Window));
}

QColor TypeBadge::resolvedTextColor() const
{
    return StoryBibleColors::entityType(m_type.raw).resolve(this);
}

QSize TypeBadge::sizeHint() const
{
    const QFontMetricsF metrics(font());
    // Everything but the text takes 10 + 4 + 2 * 8 = 30, so a name 41.3 wide gives 71.3, rounded
    // up to 72 to keep its last letter from being cut.
    const double width = typeBadgeIconSize + typeBadgeSpacing + metrics.horizontalAdvance(m_type.displayName) + 2 * typeBadgeHorizontalPadding;
    const double height = std::max(typeBadgeIconSize, metrics.height()) + 2 * typeBadgeVerticalPadding;
    return QSize(int(std::ceil(width)), int(std::ceil(height)));
}

void TypeBadge::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = QRectF(rect());
    const ThemeColor color = StoryBibleColors::entityType(m_type.raw);
    const QPainterPath capsule = capsulePath(bounds);
    painter.fillPath(capsule, color.withOpacity(0.12).resolve(this));
    const QColor ink = resolvedTextColor();
    SymbolIcon::paint(painter, QRectF(typeBadgeHorizontalPadding, bounds.center().y() - typeBadgeIconSize / 2, typeBadgeIconSize, typeBadgeIconSize),
                      m_type.icon, ink);
    painter.setPen(ink);
    painter.setFont(font());
    // Text starts at 8 + 10 + 4 = 22, and its rectangle runs on through the right padding.
    const double x = typeBadgeHorizontalPadding + typeBadgeIconSize + typeBadgeSpacing;
    painter.drawText(QRectF(x, 0, bounds.width() - x, bounds.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     m_type.displayName);
}

} // namespace mirefell
