/*
 * Draws a button by hand from a symbol, a text and two theme colours, and reports a size that fits
 * them. sizeHint() and paintEvent() share the same spacing figures, so a change to one has to be
 * made in the other. Whatever alters the measurements calls updateGeometry() so that layouts ask
 * again.
 */
#include "views/ai/AICapsuleButton.h"

#include "theme/SymbolIcon.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>

namespace mirefell {

AICapsuleButton::AICapsuleButton(const QString& text, const QString& symbol, ThemeColor foreground,
                                 ThemeColor background, QWidget* parent)
    : QAbstractButton(parent)
    , m_symbol(symbol)
    , m_foreground(foreground)
    , m_background(background)
{
    setText(text);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    // Layouts give the button exactly its sizeHint().
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void AICapsuleButton::setSymbol(const QString& symbol)
{
    m_symbol = symbol;
    updateGeometry();
    update();
}

void AICapsuleButton::setPadding(int horizontal, int vertical)
{
    m_horizontalPadding = horizontal;
    m_verticalPadding = vertical;
    updateGeometry();
}

// With a font height of 16, a text 40 wide and the default padding, the size is 58 by 24; a symbol
// adds 16 + 4, making it 78 wide.
QSize AICapsuleButton::sizeHint() const
{
    const QFontMetrics metrics(font());
    const int symbolWidth = m_symbol.isEmpty() ? 0 : metrics.height() + 4;
    const int textWidth = metrics.horizontalAdvance(text());
    return QSize(symbolWidth + textWidth + 2 * m_horizontalPadding + 2, metrics.height() + 2 * m_verticalPadding);
}

void AICapsuleButton::changeEvent(QEvent* event)
{
    QAbstractButton::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        updateGeometry();
}

void AICapsuleButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // A negative radius means fully round ends: 24 high gives 23 / 2 = 11.5. Larger radii are
    // capped at that half height.
    const double radius = m_cornerRadius < 0 ? bounds.height() / 2 : std::min(m_cornerRadius, bounds.height() / 2);
    QPainterPath path;
    path.addRoundedRect(bounds, radius, radius);
    // The opacity applies to everything painted after it, symbol and text included.
    if (!isEnabled())
        painter.setOpacity(0.5);
    else if (isDown())
        painter.setOpacity(0.8);
    painter.fillPath(path, m_background.resolve(this));
    if (hasFocus()) {
        painter.setPen(QPen(palette().color(QPalette::Highlight), 1.5));
        painter.drawPath(path);
    }
    const QColor foreground = m_foreground.resolve(this);
    const QFontMetrics metrics(font());
    double x = m_horizontalPadding + 1;
    if (!m_symbol.isEmpty()) {
        const double side = metrics.height() * 0.9;
        SymbolIcon::paint(painter, QRectF(x, (height() - side) / 2, side, side), m_symbol, foreground);
        x += metrics.height() + 4;
    }
    painter.setPen(foreground);
    painter.setFont(font());
    // In the 78 wide example the text starts at 29 and has 41 pixels, with 42 allowed before
    // eliding, so a 40 wide text is not cut at the hinted size.
    painter.drawText(QRectF(x, 0, width() - x - m_horizontalPadding, height()), Qt::AlignVCenter | Qt::AlignLeft,
                     metrics.elidedText(text(), Qt::ElideRight, int(width() - x - m_horizontalPadding + 1)));
}

} // namespace mirefell
