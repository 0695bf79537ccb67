/*
 * Paints a whole tile itself, with a tinted rounded background, a symbol and a caption below it,
 * and leaves pressing, focus and the clicked signal to QAbstractButton. The size hint and the
 * painting use the same constants and caption font, so a change to either must keep them in step.
 */
#include "views/ai/MirefellActionButton.h"

#include "theme/AppTheme.h"
#include "theme/SymbolIcon.h"

#include <QPainter>
#include <QPainterPath>

namespace mirefell {

namespace {
// From the top: 8 of padding, 18 of symbol and 6 of gap put the caption at 32. A caption 14 high
// makes the tile 54 high.
constexpr double tileSymbolSize = 18;
constexpr int tileSpacing = 6;
constexpr int tileVerticalPadding = 8;

// The caption keeps the theme's size: the tile does not follow the chat text size.
QFont tileCaptionFont() { return AppTheme::Typography::captionSmall(1.0); }
} // namespace

MirefellActionButton::MirefellActionButton(const QString& title, const QString& icon, ThemeColor color,
                                           std::function<void()> action, QWidget* parent)
    : QAbstractButton(parent)
    , m_icon(icon)
    , m_color(color)
{
    setText(title);
    setAccessibleName(title);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    // Tiles in a row share the spare width, while the height stays at the hint's.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Calling an empty std::function throws, so without an action nothing is connected.
    if (action)
        connect(this, &QAbstractButton::clicked, this, [action = std::move(action)] { action(); });
}

QSize MirefellActionButton::sizeHint() const
{
    const QFontMetrics metrics(tileCaptionFont());
    return QSize(metrics.horizontalAdvance(text()) + 16,
                 int(2 * tileVerticalPadding + tileSymbolSize + tileSpacing + metrics.height()));
}

QSize MirefellActionButton::minimumSizeHint() const
{
    // The small width lets a layout squeeze the tile; the caption is then elided rather than cut
    // off.
    return QSize(40, sizeHint().height());
}

void MirefellActionButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (isDown())
        painter.setOpacity(0.8);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 12, 12);
    painter.fillPath(path, m_color.withOpacity(0.1).resolve(this));
    // No style draws this button, so the keyboard focus has to be made visible here.
    if (hasFocus()) {
        painter.setPen(QPen(palette().color(QPalette::Highlight), 1.5));
        painter.drawPath(path);
    }
    const QFont font = tileCaptionFont();
    const QFontMetrics metrics(font);
    SymbolIcon::paint(painter, QRectF((width() - tileSymbolSize) / 2, tileVerticalPadding, tileSymbolSize, tileSymbolSize),
                      m_icon, m_color.resolve(this));
    painter.setFont(font);
    painter.setPen(AppTheme::Colors::textSecondary.resolve(this));
    painter.drawText(QRectF(2, tileVerticalPadding + tileSymbolSize + tileSpacing, width() - 4, metrics.height()),
                     Qt::AlignCenter, metrics.elidedText(text(), Qt::ElideRight, width() - 4));
}

} // namespace mirefell
