/*
 * Paints a text, optionally led by a symbol, centred in a fully rounded shape. The hints and the
 * painting work out the symbol's space in the same way, as the font's height plus a gap of 6, so a
 * change to one must be made in the others. Changing the symbol or the padding renews both the
 * layout and the picture.
 */
#include "views/components/CapsuleLabel.h"

#include "theme/SymbolIcon.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace mirefell {

CapsuleLabel::CapsuleLabel(const QString& text, const QFont& font, ThemeColor textColor, ThemeColor fill,
                           QWidget* parent)
    : QWidget(parent)
    , m_text(text)
    , m_textColor(textColor)
    , m_fill(fill)
{
    setFont(font);
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    // The text is painted by hand, so a screen reader learns it only from this name.
    setAccessibleName(text);
}

void CapsuleLabel::setSymbol(const QString& symbol)
{
    m_symbol = symbol;
    updateGeometry();
    update();
}

void CapsuleLabel::setPadding(int horizontal, int vertical)
{
    m_padX = horizontal;
    m_padY = vertical;
    updateGeometry();
    update();
}

// Gives the blended result as one colour; paintEvent fills with the unblended colour and lets the
// painter blend it.
QColor CapsuleLabel::resolvedBackground() const
{
    // The capsule's fill over the window colour it sits on.
    return Contrast::composite(m_fill.resolve(this), palette().color(QPalette::Window));
}

QColor CapsuleLabel::resolvedTextColor() const
{
    return m_textColor.resolve(this);
}

QSize CapsuleLabel::minimumSizeHint() const
{
    const QSize hint = sizeHint();
    const QFontMetricsF metrics(font());
    const double symbol = m_symbol.isEmpty() ? 0 : metrics.height() + 6;
    // Room for one wide letter and the ellipsis, but never more than the full hint, so a very
    // short text gets no needless minimum.
    return QSize(std::min(hint.width(), int(std::ceil(metrics.horizontalAdvance(QStringLiteral("M…")) + symbol + 2 * m_padX))),
                 hint.height());
}

QSize CapsuleLabel::sizeHint() const
{
    const QFontMetricsF metrics(font());
    const double symbol = m_symbol.isEmpty() ? 0 : metrics.height() + 6;
    // Rounded up, because a fraction lost here could cut the text.
    return QSize(int(std::ceil(metrics.horizontalAdvance(m_text) + symbol + 2 * m_padX)),
                 int(std::ceil(metrics.height() + 2 * m_padY)));
}

void CapsuleLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = QRectF(rect());
    QPainterPath capsule;
    capsule.addRoundedRect(bounds, bounds.height() / 2, bounds.height() / 2);
    painter.fillPath(capsule, m_fill.resolve(this));
    const QColor ink = resolvedTextColor();
    painter.setPen(ink);
    painter.setFont(font());
    const QFontMetricsF metrics(font());
    QRectF inner = bounds.adjusted(m_padX, 0, -m_padX, 0);
    if (!m_symbol.isEmpty()) {
        const double side = metrics.height();
        // With an inner width of 100, a font height of 16 and a text 50 wide, the symbol starts 14
        // in and the text 36 in, centring the pair. When space runs short, only the text shrinks.
        const double textWidth = std::min(metrics.horizontalAdvance(m_text), std::max(0.0, inner.width() - side - 6));
        const double left = inner.left() + std::max(0.0, (inner.width() - side - 6 - textWidth) / 2);
        painter.drawPixmap(QPointF(left, bounds.center().y() - side / 2), SymbolIcon::pixmap(m_symbol, side, ink, devicePixelRatioF()));
        // The extra 1 is slack against rounding when the text fits exactly.
        inner = QRectF(left + side + 6, bounds.top(), textWidth + 1, bounds.height());
    }
    const QString shown = metrics.elidedText(m_text, Qt::ElideRight, inner.width());
    painter.drawText(inner, Qt::AlignCenter | Qt::TextSingleLine, shown);
}

} // namespace mirefell
