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
// A toast is a short note: longer messages wrap instead of stretching across the window.
constexpr int widest = 420;
// A one-line toast is a capsule; a wrapped one keeps this radius.
constexpr double wrappedRadius = 18;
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
    setAccessibleName(message);
    setMaximumWidth(widest);
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(toastHorizontalPadding, toastVerticalPadding, toastHorizontalPadding, toastVerticalPadding);
    row->setSpacing(toastSpacing);
    if (!icon.isEmpty()) {
        auto* symbol = new SymbolView(icon, std::round(QFontMetricsF(f).height()), StatusBadge::color(style), this);
        row->addWidget(symbol, 0, Qt::AlignTop);
    }
    m_label = new ThemeLabel(message, AppTheme::Colors::textPrimary, f, this);
    m_label->setWordWrap(true);
    row->addWidget(m_label, 1);
    applyShadow(this, AppTheme::Shadow::medium());
}

bool ToastView::hasHeightForWidth() const
{
    return true;
}

int ToastView::heightForWidth(int width) const
{
    return layout()->heightForWidth(width);
}

QSize ToastView::sizeHint() const
{
    const QFontMetricsF metrics(font());
    const double iconWidth = m_icon.isEmpty() ? 0 : std::round(metrics.height()) + toastSpacing;
    const int natural = int(std::ceil(metrics.horizontalAdvance(m_message) + iconWidth + 2 * toastHorizontalPadding)) + 1;
    const int width = std::min(natural, widest);
    return QSize(width, heightForWidth(width));
}

QSize ToastView::minimumSizeHint() const
{
    const QSize hint = sizeHint();
    return QSize(std::min(hint.width(), 160), heightForWidth(std::min(hint.width(), 160)));
}

void ToastView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = QRectF(rect());
    const double radius = std::min(bounds.height() / 2, wrappedRadius);
    QPainterPath shape;
    shape.addRoundedRect(bounds, radius, radius);
    // A raised surface: its own fill and a visible edge, so it stands out from the window in
    // both appearances.
    painter.fillPath(shape, AppTheme::Colors::backgroundRaised.resolve(this));
    painter.setPen(QPen(AppTheme::Colors::borderRaised.resolve(this), 1));
    painter.drawRoundedRect(bounds.adjusted(0.5, 0.5, -0.5, -0.5), radius - 0.5, radius - 0.5);
}

} // namespace mirefell
