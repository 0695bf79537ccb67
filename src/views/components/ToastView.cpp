/*
 * Shows a message, with an optional symbol, on a capsule-shaped background. The row layout places
 * the symbol and label, paintEvent() fills only the shape behind them, and sizeHint() measures the
 * text itself. The constructor's font, spacing and padding therefore have to agree with that
 * measurement.
 */
#include "views/components/ToastView.h"

#include "theme/AppStyles.h"
#include "theme/SymbolView.h"
#include "theme/ThemeLabel.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace mirefell {

namespace {
constexpr int toastSpacing = 8;
constexpr int toastHorizontalPadding = 16;
constexpr int toastVerticalPadding = 12;
// Squeezed below its text, a toast ends its message in "…" rather than leaving its row.
constexpr int narrowest = 160;
} // namespace

ToastView::ToastView(const QString& message, const QString& icon, StatusBadge::Style style, QWidget* parent)
    : QWidget(parent)
    , m_message(message)
    , m_icon(icon)
    , m_style(style)
{
    // Set on the widget as well as passed to the label, because sizeHint() measures with font().
    QFont f = AppTheme::Typography::bodySmall();
    f.setWeight(QFont::Medium);
    setFont(f);
    setAccessibleName(message);
    // Maximum lets a layout shrink the toast towards minimumSizeHint() but not stretch it past
    // sizeHint(); the height stays fixed.
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(toastHorizontalPadding, toastVerticalPadding, toastHorizontalPadding, toastVerticalPadding);
    row->setSpacing(toastSpacing);
    if (!icon.isEmpty()) {
        auto* symbol = new SymbolView(icon, std::round(QFontMetricsF(f).height()), StatusBadge::color(style), this);
        row->addWidget(symbol, 0, Qt::AlignVCenter);
    }
    m_label = new ThemeLabel(message, AppTheme::Colors::textPrimary, f, this);
    row->addWidget(m_label, 1, Qt::AlignVCenter);
    applyShadow(this, AppTheme::Shadow::medium());
}

QSize ToastView::sizeHint() const
{
    const QFontMetricsF metrics(font());
    const double lineHeight = std::round(metrics.height());
    const double iconWidth = m_icon.isEmpty() ? 0 : lineHeight + toastSpacing;
    // With a 100.2 px message and 17 px line height, the icon adds 17 + 8 and the padding 32:
    // 157.2 rounds up to 158, plus one spare pixel gives 159.
    const int width = int(std::ceil(metrics.horizontalAdvance(m_message) + iconWidth + 2 * toastHorizontalPadding)) + 1;
    return QSize(width, int(lineHeight) + 2 * toastVerticalPadding);
}

QSize ToastView::minimumSizeHint() const
{
    const QSize hint = sizeHint();
    // A 300 px toast may shrink to 160, but one of 159 keeps its full width.
    return QSize(std::min(hint.width(), narrowest), hint.height());
}

void ToastView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = QRectF(rect());
    // A capsule on the primary background; the medium shadow lifts it off the screen below.
    const double radius = bounds.height() / 2;
    QPainterPath shape;
    shape.addRoundedRect(bounds, radius, radius);
    painter.fillPath(shape, AppTheme::Colors::backgroundPrimary.resolve(this));
}

} // namespace mirefell
