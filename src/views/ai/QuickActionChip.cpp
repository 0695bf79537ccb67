/*
 * Paints a capsule button with its symbol and caption side by side, both in the chip's colour.
 * Everything is measured from the widget's own font, so the symbol, the width and the height grow
 * with it.
 */
#include "views/ai/QuickActionChip.h"

#include "theme/AIChatTextSize.h"
#include "theme/AppStyles.h"
#include "theme/SymbolIcon.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace mirefell {

namespace {
constexpr double horizontalPadding = 12;
constexpr double verticalPadding = 6;
constexpr double iconGap = 4;
} // namespace

QuickActionChip::QuickActionChip(const QString& title, const QString& icon, std::function<void()> action,
                                 ThemeColor color, QWidget* parent)
    : QAbstractButton(parent)
    , m_icon(icon)
    , m_color(color)
{
    setText(title);
    setTextStyleFont(this, AppTheme::Typography::captionSemibold);
    setCursor(Qt::PointingHandCursor);
    // The chip takes exactly its hinted size, so the hint has to leave room for the whole caption.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    if (action)
        connect(this, &QAbstractButton::clicked, this, [action] { action(); });
}

QSize QuickActionChip::sizeHint() const
{
    const QFontMetricsF metrics(font());
    // The symbol is a square as high as the font. With a height of 16 and a caption 50 wide this
    // gives 16 + 4 + 50 + 24 = 94, rounded up so that a fraction does not elide the text.
    const double width = metrics.height() + iconGap + metrics.horizontalAdvance(text()) + 2 * horizontalPadding;
    return QSize(int(std::ceil(width)), int(std::ceil(metrics.height() + 2 * verticalPadding)));
}

void QuickActionChip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = QRectF(rect());
    const QPainterPath capsule = capsulePath(bounds);
    if (isDown())
        painter.setOpacity(0.7);
    const QColor fill = m_color.withOpacity(0.12).resolve(this);
    painter.fillPath(capsule, fill);
    const QColor ink = m_color.resolve(this);
    const QFontMetricsF metrics(font());
    const double side = metrics.height();
    SymbolIcon::paint(painter, QRectF(horizontalPadding, bounds.center().y() - side / 2, side, side), m_icon, ink);
    painter.setPen(ink);
    painter.setFont(font());
    const double x = horizontalPadding + side + iconGap;
    // For that chip the caption starts at 12 + 16 + 4 = 32 and has 94 - 32 - 12 = 50 left.
    const double available = bounds.width() - x - horizontalPadding;
    // The rectangle is one unit wider than the eliding width, so rounding does not clip the last
    // letter.
    painter.drawText(QRectF(x, 0, available + 1, bounds.height()), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     metrics.elidedText(text(), Qt::ElideRight, available));
}

} // namespace mirefell
