/*
 * Draws a button as a rounded card with a symbol beside two lines of text, and passes clicks to
 * the function given at construction. sizeHint and paintEvent work out the same geometry
 * separately from the shared constants and text styles, so a change to one needs the same change
 * in the other. A new chat text size arrives as an event that renews both the measured size and
 * the picture.
 */
#include "views/ai/AITaskShortcutChip.h"

#include "theme/AIChatTextSize.h"
#include "theme/AppTheme.h"
#include "theme/SymbolIcon.h"

#include <QPainter>
#include <QPainterPath>

namespace mirefell {

namespace {
constexpr int chipHorizontalPadding = 12;
constexpr int chipVerticalPadding = 8;
constexpr int chipSymbolSlot = 18;
constexpr int chipSpacing = 8;
} // namespace

AITaskShortcutChip::AITaskShortcutChip(const QString& title, const QString& subtitle, const QString& icon,
                                       std::function<void()> action, QWidget* parent)
    : QAbstractButton(parent)
    , m_subtitle(subtitle)
    , m_icon(icon)
{
    setText(title);
    setAccessibleName(title);
    setAccessibleDescription(subtitle);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    // Together with a minimum size equal to sizeHint, this keeps a layout from squeezing or
    // stretching the chip.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Calling an empty std::function throws, so without an action nothing is connected and a click
    // has no effect here.
    if (action)
        connect(this, &QAbstractButton::clicked, this, [action = std::move(action)] { action(); });
}

QSize AITaskShortcutChip::sizeHint() const
{
    const QFontMetrics titleMetrics(textStyleFont(this, AppTheme::Typography::captionSemibold));
    const QFontMetrics subtitleMetrics(textStyleFont(this, AppTheme::Typography::captionSmall));
    const int textWidth = std::max(titleMetrics.horizontalAdvance(text()), subtitleMetrics.horizontalAdvance(m_subtitle));
    const int textHeight = titleMetrics.height() + 1 + subtitleMetrics.height();
    return QSize(2 * chipHorizontalPadding + chipSymbolSlot + chipSpacing + textWidth + 2,
                 2 * chipVerticalPadding + std::max(textHeight, chipSymbolSlot));
}

bool AITaskShortcutChip::event(QEvent* event)
{
    // The texts are drawn in text styles, which follow the chat text size.
    if (event->type() == aiChatTextSizeChangeEvent()) {
        // updateGeometry makes the layout ask for sizeHint again; update alone would draw the new
        // text size into the old rectangle.
        updateGeometry();
        update();
    }
    return QAbstractButton::event(event);
}

void AITaskShortcutChip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (isDown())
        painter.setOpacity(0.8);
    QPainterPath path;
    // The half-pixel inset puts the outline on pixel centres and leaves room for part of the focus
    // stroke, which is drawn along this same path.
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    painter.fillPath(path, AppTheme::Colors::backgroundSecondary.resolve(this));
    if (hasFocus()) {
        painter.setPen(QPen(palette().color(QPalette::Highlight), 1.5));
        painter.drawPath(path);
    }
    const double symbolSide = 13;
    SymbolIcon::paint(painter,
                      QRectF(chipHorizontalPadding + (chipSymbolSlot - symbolSide) / 2, (height() - symbolSide) / 2,
                             symbolSide, symbolSide),
                      m_icon, AppTheme::Colors::accent.resolve(this));
    const QFont titleFont = textStyleFont(this, AppTheme::Typography::captionSemibold);
    const QFont subtitleFont = textStyleFont(this, AppTheme::Typography::captionSmall);
    const QFontMetrics titleMetrics(titleFont);
    const QFontMetrics subtitleMetrics(subtitleFont);
    const int textHeight = titleMetrics.height() + 1 + subtitleMetrics.height();
    // The text starts at 12 + 18 + 8 = 38. What remains to the right padding is its width, and
    // longer text is elided to that.
    const double x = chipHorizontalPadding + chipSymbolSlot + chipSpacing;
    // The two lines are centred as one block, so they stay in the middle when the symbol slot is
    // taller than the text.
    const double y = (height() - textHeight) / 2.0;
    const double width = this->width() - x - chipHorizontalPadding;
    painter.setFont(titleFont);
    painter.setPen(AppTheme::Colors::textPrimary.resolve(this));
    painter.drawText(QRectF(x, y, width, titleMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     titleMetrics.elidedText(text(), Qt::ElideRight, int(width)));
    painter.setFont(subtitleFont);
    painter.setPen(AppTheme::Colors::textTertiary.resolve(this));
    painter.drawText(QRectF(x, y + titleMetrics.height() + 1, width, subtitleMetrics.height()),
                     Qt::AlignLeft | Qt::AlignVCenter, subtitleMetrics.elidedText(m_subtitle, Qt::ElideRight, int(width)));
}

} // namespace mirefell
