#include "views/worldbuilding/graph/GraphFilterButton.h"

#include "theme/AppTheme.h"
#include "theme/SymbolIcon.h"
#include "theme/ThemeColor.h"

#include <QPainter>
#include <QPainterPath>

namespace mirefell {

namespace {
constexpr int filterButtonPaddingX = 12;
constexpr int filterButtonPaddingY = 8;
constexpr int filterButtonGap = 6;
} // namespace

GraphFilterButton::GraphFilterButton(QWidget* parent) : QToolButton(parent)
{
    setText(tr("Filter"));
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize GraphFilterButton::sizeHint() const
{
    const QFontMetrics metrics(font());
    return {2 * filterButtonPaddingX + metrics.height() + filterButtonGap + metrics.horizontalAdvance(text()) + 1,
            2 * filterButtonPaddingY + metrics.height()};
}

void GraphFilterButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath plate;
    plate.addRoundedRect(QRectF(rect()), 12, 12);
    const ThemeColor fill = isChecked() ? ThemeColor::named(u"pink").withOpacity(0.2) : AppTheme::Colors::backgroundSecondary;
    painter.fillPath(plate, fill.resolve(this));
    if (hasFocus()) {
        QColor ring = AppTheme::Colors::accent.resolve(this);
        ring.setAlphaF(0.6);
        painter.setPen(QPen(ring, 1.5));
        painter.drawPath(plate);
    }
    const QColor ink = AppTheme::Colors::textPrimary.resolve(this);
    const QFontMetrics metrics(font());
    const double side = metrics.height();
    SymbolIcon::paint(painter, QRectF(filterButtonPaddingX, (height() - side) / 2, side, side),
                      u"line.3.horizontal.decrease.circle", ink);
    painter.setPen(ink);
    painter.setFont(font());
    painter.drawText(QRectF(filterButtonPaddingX + side + filterButtonGap, 0,
                            width() - 2 * filterButtonPaddingX - side - filterButtonGap + 1, height()),
                     Qt::AlignVCenter | Qt::AlignLeft, text());
}

} // namespace mirefell
