#include "views/components/ToastView.h"

#include "theme/AppStyles.h"
#include "theme/SymbolIcon.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace mirefell {

namespace {
constexpr double spacing = 8;
constexpr double horizontalPadding = 16;
constexpr double verticalPadding = 12;
} // namespace

ToastView::ToastView(const QString& message, const QString& icon, StatusBadge::Style style, QWidget* parent)
    : QWidget(parent)
    , m_message(message)
    , m_icon(icon)
    , m_style(style)
{
    QFont f = AppTheme::Typography::bodySmall();
    f.setWeight(QFont::Medium);
    setFont(f);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(message);
    applyShadow(this, AppTheme::Shadow::medium());
}

QSize ToastView::sizeHint() const
{
    const QFontMetricsF metrics(font());
    const double iconWidth = m_icon.isEmpty() ? 0 : metrics.height() + spacing;
    return QSize(int(std::ceil(metrics.horizontalAdvance(m_message) + iconWidth + 2 * horizontalPadding)),
                 int(std::ceil(metrics.height() + 2 * verticalPadding)));
}

void ToastView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = QRectF(rect());
    const QPainterPath capsule = capsulePath(bounds);
    painter.fillPath(capsule, AppTheme::Colors::backgroundPrimary.resolve(this));

    const QFontMetricsF metrics(font());
    double x = horizontalPadding;
    if (!m_icon.isEmpty()) {
        const double side = metrics.height();
        SymbolIcon::paint(painter, QRectF(x, bounds.center().y() - side / 2, side, side), m_icon,
                          StatusBadge::color(m_style).resolve(this));
        x += side + spacing;
    }
    painter.setFont(font());
    painter.setPen(AppTheme::Colors::textPrimary.resolve(this));
    painter.drawText(QRectF(x, 0, bounds.width() - x, bounds.height()), Qt::AlignLeft | Qt::AlignVCenter, m_message);
}

} // namespace mirefell
